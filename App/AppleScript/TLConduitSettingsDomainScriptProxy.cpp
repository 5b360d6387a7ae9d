#include "App/AppleScript/TLConduitSettingsDomainScriptProxy.h"

#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLScriptCommand.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

kit::ScriptObjectSpecifier::Ptr TLConduitSettingsDomainScriptProxy::objectSpecifier() const {
    kit::ScriptObjectSpecifier::Ptr row = m_item ? TLItemScriptability::objectSpecifier(*m_item) : nullptr;
    if (!row)
        return nullptr;
    return kit::ScriptObjectSpecifier::uniqueID(TLItemScriptability::scriptObject(m_item.get()).classDescription(), row,
                                                QStringLiteral("scriptConduitSettingDomains"), kit::ScriptValue(m_identifier));
}

void TLConduitSettingsDomainScriptProxy::bind() {
    kit::ScriptClassBinding<TLConduitSettingsDomainScriptProxy>(QStringLiteral("TLConduitSettingsDomainScriptProxy"))
        .property(QStringLiteral("identifier"), [](TLConduitSettingsDomainScriptProxy& proxy) { return proxy.identifier(); })
        .objectSpecifier([](TLConduitSettingsDomainScriptProxy& proxy) { return proxy.objectSpecifier(); });
}

void _TLConduitSettingDomainAccessError(const QString& message) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(TLScriptCommand::ErrorNumber, message);
}
