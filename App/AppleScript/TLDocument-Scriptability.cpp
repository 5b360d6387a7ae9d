#include "App/Documents/TLDocument.h"

#include "App/AppleScript/TLScriptCommand.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"
#include "Platform/Scripting/ScriptCommand.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDocumentScripting, "tandrel.applescript.document")

constexpr quint32 kNotesInline = kit::fourCharCode("Vnd1");
constexpr quint32 kNotesInPane = kit::fourCharCode("Vnd2");

void reportOnCurrentCommand(int number, const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(number, text);
}

// Missing value clears; anything the coercion handler can't make a colour raises with the setter's own reason.
QColor scriptColor(const kit::ScriptValue& value, const char* reasonFormat) {
    if (value.isMissing())
        return QColor();
    const std::optional<kit::ScriptValue> color = kit::coerceValue(value, QStringLiteral("color"));
    if (!color || color->type() != kit::ScriptValue::Type::Color)
        throw kit::Exception::invalidArgument(
            kit::formatString(QString::fromLatin1(reasonFormat), {value.debugDescription()}));
    return color->toColor();
}

} // namespace

TLEditorState* TLDocument::_scriptEditorState() const {
    TLWindowController* front = windowController();
    return front ? front->editorState() : nullptr;
}

bool TLDocument::hasChildren() const {
    TLOutline* model = outline();
    return model && model->rootItem() && model->rootItem()->hasChildren();
}

// Sets one of the outline's colours for a script and names the undo action.
void TLDocument::setScriptColor(void (TLOutline::*setter)(const QColor&), const kit::ScriptValue& value,
                                const char* reasonFormat, const char* actionName) {
    (outline()->*setter)(scriptColor(value, reasonFormat));
    setActionNameIfGrouped(*undoManager(), kit::localized(QString::fromLatin1(actionName)));
}

void TLDocument::setScriptBackgroundColor(const kit::ScriptValue& value) {
    setScriptColor(&TLOutline::setBackgroundColor, value, "Background color must be a color, but got %@",
                   "Set Background Color");
}

void TLDocument::setScriptAlternateColor(const kit::ScriptValue& value) {
    setScriptColor(&TLOutline::setAlternateColor, value, "Alternate row color must be a color, but got %@",
                   "Set Alternate Row Color");
}

void TLDocument::setScriptHorizontalGridColor(const kit::ScriptValue& value) {
    setScriptColor(&TLOutline::setHorizontalGridColor, value, "Grid color must be a color, but got %@",
                   "Set Horizontal Grid Color");
}

void TLDocument::setScriptVerticalGridColor(const kit::ScriptValue& value) {
    setScriptColor(&TLOutline::setVerticalGridColor, value, "Grid color must be a color, but got %@",
                   "Set Vertical Grid Color");
}

bool TLDocument::isStatusVisible() const {
    TLEditorState* state = _scriptEditorState();
    return state && outline() && state->isStatusColumnVisibleInSchema(outline()->baseSchema());
}

void TLDocument::setIsStatusVisible(bool visible) {
    if (TLEditorState* state = _scriptEditorState(); state && outline())
        state->setStatusColumnVisible(visible, outline()->baseSchema());
}

quint32 TLDocument::notesDisplayedInline() const {
    TLEditorState* state = _scriptEditorState();
    return state && state->notesDisplayedInline() ? kNotesInline : kNotesInPane;
}

void TLDocument::setNotesDisplayedInline(quint32 code) {
    if (code != kNotesInline && code != kNotesInPane) {
        static bool diagnosed = false;
        if (!diagnosed) {
            diagnosed = true;
            qCWarning(lcDocumentScripting, "%s:%d: a note display code other than 'Vnd1' or 'Vnd2' was set", __FILE__,
                      __LINE__);
        }
        throw kit::Exception(kit::OperationNotSupportedForKeyException,
                             kit::localizedFormat(QStringLiteral("Invalid note display type: %x"), {code}));
    }
    if (TLEditorState* state = _scriptEditorState())
        state->setNotesDisplayedInline(code == kNotesInline);
}

bool TLDocument::foldedEditingEnabled() const {
    TLEditorState* state = _scriptEditorState();
    return state && state->foldedEditingEnabled();
}

void TLDocument::setFoldedEditingEnabled(bool enabled) {
    if (TLEditorState* state = _scriptEditorState())
        state->setFoldedEditingEnabled(enabled);
}

bool TLDocument::storeCompressed() const {
    return book()->shouldStoreCompressed();
}

void TLDocument::setStoreCompressed(bool value) {
    book()->setShouldStoreCompressed(value);
    setActionNameIfGrouped(*undoManager(), TLBook::setShouldStoreCompressedUndoActionName());
}

void TLDocument::setScriptTitleTextStorage(const kit::ScriptValue&) {
    reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localized(QStringLiteral("Cannot currently edit the document title via AppleScript.")));
}

bool TLDocument::canUndo() const {
    return undoManager()->canUndo();
}

bool TLDocument::canRedo() const {
    return undoManager()->canRedo();
}

bool TLDocument::scriptIsUndoEnabled() const {
    return undoManager()->isUndoRegistrationEnabled();
}

void TLDocument::setScriptIsUndoEnabled(bool enabled) {
    kit::UndoManager* undo = undoManager();
    if (enabled == undo->isUndoRegistrationEnabled())
        return;
    if (enabled) {
        undo->enableUndoRegistration();
        return;
    }
    endAnyOpenUndoGroups();
    undo->removeAllActions();
    undo->disableUndoRegistration();
}

bool TLDocument::scriptIsVisible() const {
    return !tlWindowControllers().isEmpty();
}

bool TLDocument::scriptIsEditable() const {
    return outline() && outline()->isEditable();
}

bool TLDocument::scriptShouldWriteAsWrapper() const {
    return book()->shouldWriteAsWrapper();
}

void TLDocument::setScriptShouldWriteAsWrapper(bool value) {
    book()->setShouldWriteAsWrapper(value);
    if (!fileURL().isEmpty())
        return;
    // A document never saved takes the form of its type too.
    if (!value && fileType() == TLUTI::tl3Package())
        setFileType(TLUTI::tl3());
    else if (value && fileType() == TLUTI::tl3())
        setFileType(TLUTI::tl3Package());
}

void TLDocument::setDeprecatedAutomaticLevelStyles(bool value) {
    if (value)
        reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("Automatic level styles are always off in Tandrel 4.")));
}

kit::ScriptValue TLDocument::handleUndoCommand(kit::ScriptCommand&) {
    if (kit::UndoManager* undo = outline() ? outline()->undoManager() : nullptr)
        undo->undo();
    return {};
}

kit::ScriptValue TLDocument::handleRedoCommand(kit::ScriptCommand&) {
    if (kit::UndoManager* undo = outline() ? outline()->undoManager() : nullptr)
        undo->redo();
    endAnyOpenUndoGroups();
    return {};
}

kit::ScriptValue TLDocument::handleUnhoistScriptCommand(kit::ScriptCommand&) {
    if (TLWindowController* front = windowController())
        front->setFocusItems({});
    return {};
}

kit::ScriptValue TLDocument::handleExportScriptCommand(kit::ScriptCommand& command) {
    const std::optional<kit::ScriptValue> to = kit::coerceValue(command.argument(QStringLiteral("To")), QStringLiteral("file"));
    if (!to || to->type() != kit::ScriptValue::Type::File) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong, kit::localized(QStringLiteral("Must specify a destination.")));
        return {};
    }
    const QUrl url = to->toFile();
    const kit::ScriptValue as = command.argument(QStringLiteral("As"));
    if (!as.isMissing() && as.type() != kit::ScriptValue::Type::Text) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong,
                               kit::localized(QStringLiteral("Must specify a writable file type.")));
        return {};
    }
    const QString type = as.isMissing() ? VFUTIForFileExtensionPreferringNative(QFileInfo(url.toLocalFile()).suffix())
                                        : as.toText();
    if (!writableTypes().contains(type)) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong,
                               kit::localizedFormat(QStringLiteral("\"%@\" is not a writable file type."), {type}));
        return {};
    }
    command.suspendExecution();
    kit::ScriptCommand* suspended = &command;
    saveToURL(url, type, kit::SaveOperation::SaveTo, [suspended, url](const kit::Error& error) {
        if (!error.isNull()) {
            qCWarning(lcDocumentScripting).noquote()
                << kit::formatString(QStringLiteral("Export command failed to write to %@"), {url.toLocalFile()})
                << error.localizedDescription();
            suspended->setScriptError(kit::ScriptError::UnknownKey, error.localizedDescription());
        }
        suspended->resumeExecutionWithResult({});
    });
    return {};
}

QString TLDocument::scriptTitle() const {
    return outline() ? outline()->outlineTitle() : QString();
}

void TLDocument::setScriptTitle(const kit::ScriptValue& value) {
    if (value.isMissing() || value.type() == kit::ScriptValue::Type::Text) {
        outline()->setOutlineTitle(value.toText());
        return;
    }
    reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                           kit::localizedFormat(QStringLiteral("Cannot set document title from an instance of \"%@\"."),
                                                {value.className()}));
}

QString TLDocument::noteColumnId() const {
    TLColumn* column = outline() ? outline()->baseSchema()->noteColumn() : nullptr;
    return column ? column->identifier() : QString();
}

QString TLDocument::topicColumnId() const {
    TLColumn* column = outline() ? outline()->baseSchema()->outlineColumn() : nullptr;
    return column ? column->identifier() : QString();
}
