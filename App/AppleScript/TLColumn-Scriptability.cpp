#include "App/AppleScript/TLColumnScriptability.h"

#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

namespace TLColumnScriptability {

std::shared_ptr<TLDocument> scriptDocument(const TLColumn& column) {
    return TLDocument::documentWithOutline(column.schema() ? column.schema()->outline() : nullptr);
}

kit::ScriptObjectSpecifier::Ptr objectSpecifier(const TLColumn& column) {
    std::shared_ptr<TLDocument> document = scriptDocument(column);
    kit::ScriptObjectSpecifier::Ptr container = document ? kit::objectSpecifier(kit::ScriptObject::of(document)) : nullptr;
    if (!container)
        return nullptr;
    return kit::ScriptObjectSpecifier::uniqueID(container->keyClassDescription(), container,
                                                QStringLiteral("scriptColumns"), kit::ScriptValue(column.identifier()));
}

QString scriptTitle(const TLColumn& column) {
    return column.title();
}

void setScriptTitle(TLColumn& column, const kit::ScriptValue& value) {
    if (value.type() != kit::ScriptValue::Type::Text)
        throw kit::Exception::invalidArgument(QStringLiteral("Title must be a string"));
    column.setTitle(value.toText());
    if (kit::UndoManager* undo = column.undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Change Column Title")));
}

kit::ScriptObject scriptObject(TLColumn* column) {
    return column ? kit::ScriptObject::of(column->shared_from_this()) : kit::ScriptObject();
}

void bind() {
    kit::ScriptClassBinding<TLColumn>(QStringLiteral("TLColumn"))
        .property(QStringLiteral("scriptIdentifier"), [](TLColumn& column) { return column.identifier(); })
        .property(QStringLiteral("scriptDocument"), [](TLColumn& column) { return kit::ScriptObject::of(scriptDocument(column)); })
        .property(QStringLiteral("scriptName"), [](TLColumn& column) { return scriptName(column); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setScriptTitle(column, value); })
        .property(QStringLiteral("scriptTitle"), [](TLColumn& column) { return scriptTitle(column); },
                  [](TLColumn& column, const kit::ScriptValue& value) { setScriptTitle(column, value); })
        .objectSpecifier([](TLColumn& column) { return objectSpecifier(column); });
}

} // namespace TLColumnScriptability
