/*
 * Gives a script-visible document type its display text, its by-name reference under the
 * application and its equality, all taken from the one raw type string it holds.
 */
#include "App/AppleScript/TLDocumentTypeDescription.h"

#include "App/Application/TLApplication.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Scripting/ScriptClassDescription.h"

QString TLDocumentTypeDescription::localizedDescription() const {
    const QString description = kit::TypeIdentifierRegistry::shared().localizedDescription(m_rawType);
    return description.isEmpty() ? m_rawType : description;
}

kit::ScriptObjectSpecifier::Ptr TLDocumentTypeDescription::objectSpecifier() const {
    const kit::ScriptClassDescription* application = kit::ScriptClassDescription::forType<TLApplication>();
    if (!application)
        return nullptr;
    return kit::ScriptObjectSpecifier::name(application, nullptr, QStringLiteral("scriptDocumentTypes"), m_rawType);
}

bool TLDocumentTypeDescription::operator==(const TLDocumentTypeDescription& other) const {
    // Case is ignored, so "public.Text" equals "public.text", though each keeps its own spelling
    // in rawType() and in its specifier.
    return m_rawType.compare(other.m_rawType, Qt::CaseInsensitive) == 0;
}
