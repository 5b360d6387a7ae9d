/*
 * Implements the scripting side of a document: its properties, its undo, redo, export and select
 * commands, its named style list and its selection. The outline and its schema hold the title,
 * colours and styles, the book holds how the file is written, and the front window's editor state,
 * tree controller and outline view hold what is shown and selected. The window's parts are looked
 * up afresh on each call; without them reads fall back to a default and valid writes have no
 * effect. Bad input is refused either by throwing or by setting an error on the running command.
 */
#include "App/Documents/TLDocument.h"

#include "App/AppleScript/TLColumnScriptability.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLScriptCell.h"
#include "App/AppleScript/TLScriptCommand.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Kit/Window.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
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
#include <QSet>

#include <algorithm>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDocumentScripting, "tandrel.applescript.document")

constexpr quint32 kNotesInline = kit::fourCharCode("Vnd1");
// These two codes are what scripts read and write for the note display; setNotesDisplayedInline
// raises on any other.
constexpr quint32 kNotesInPane = kit::fourCharCode("Vnd2");

// Sets the error without throwing, so the caller goes on running. With no script command in
// progress the report is dropped.
void reportOnCurrentCommand(int number, const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(number, text);
}

// Missing value clears; anything the coercion handler can't make a colour raises with the setter's own reason.
QColor scriptColor(const kit::ScriptValue& value, const char* reasonFormat) {
    // A default-built QColor is invalid, and that is what the outline's setter receives as "no
    // colour".
    if (value.isMissing())
        return QColor();
    const std::optional<kit::ScriptValue> color = kit::coerceValue(value, QStringLiteral("color"));
    // The result's type is checked as well as its presence. The exception leaves before the
    // outline's setter runs, so a bad value keeps the old colour.
    if (!color || color->type() != kit::ScriptValue::Type::Color)
        throw kit::Exception::invalidArgument(
            kit::formatString(QString::fromLatin1(reasonFormat), {value.debugDescription()}));
    return color->toColor();
}

ContentTreeController* frontTreeController(const TLDocument& document) {
    TLWindowController* front = document.windowController();
    return front ? front->treeController() : nullptr;
}

// Null when there is no front window or when its outline view isn't loaded yet, so callers have to
// test the view separately from the controller.
TLOutlineView* frontOutlineView(const TLDocument& document) {
    ContentTreeController* controller = frontTreeController(document);
    return controller ? controller->outlineViewIfLoaded() : nullptr;
}

} // namespace

// Null without a front window; the properties that depend on it have to test the pointer first.
TLEditorState* TLDocument::_scriptEditorState() const {
    TLWindowController* front = windowController();
    return front ? front->editorState() : nullptr;
}

// A document without an outline or a root item counts as having no children.
bool TLDocument::hasChildren() const {
    TLOutline* model = outline();
    return model && model->rootItem() && model->rootItem()->hasChildren();
}

// Sets one of the outline's colours for a script and names the undo action.
void TLDocument::setScriptColor(void (TLOutline::*setter)(const QColor&), const kit::ScriptValue& value,
                                const char* reasonFormat, const char* actionName) {
    (outline()->*setter)(scriptColor(value, reasonFormat));
    // Reached only when the colour was accepted: a value that can't be coerced throws above, and
    // then no undo action is named.
    setActionNameIfGrouped(*undoManager(), kit::localized(QString::fromLatin1(actionName)));
}

// The reason and the undo name are passed as source text; the shared setter localizes the undo
// name but leaves the reason as it is.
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

// Visibility is kept per schema in the window's editor state, so both the state and the outline
// are needed; if either is absent this reads false.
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
    // The && binds tighter than the ?:, so a document without a front window reads as 'Vnd2'.
    return state && state->notesDisplayedInline() ? kNotesInline : kNotesInPane;
}

void TLDocument::setNotesDisplayedInline(quint32 code) {
    // Checked before the window is looked up, so a bad code raises even when there is no front
    // window to change.
    if (code != kNotesInline && code != kNotesInPane) {
        // The static flag limits the log to the first bad code in the process; the exception below
        // is still raised each time.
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

// The value is ignored and an error is put on the command. The title can be changed through
// setScriptTitle or by editing the storage from lendScriptTextStorage.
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
    // Stops a repeated "off" from clearing the undo stack again, and keeps the enable and disable
    // calls made here strictly alternating.
    if (enabled == undo->isUndoRegistrationEnabled())
        return;
    if (enabled) {
        undo->enableUndoRegistration();
        return;
    }
    // The order matters: open groups are closed, then the stack is emptied, and registration stops
    // last. Edits made while it is off aren't recorded, so actions kept from before would later be
    // undone against a document that has moved on.
    endAnyOpenUndoGroups();
    undo->removeAllActions();
    undo->disableUndoRegistration();
}

// Visible means having at least one window controller; whether its window is on screen is not
// asked.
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
    // A document with a file keeps its type and just the book's flag changes. For an unsaved one
    // the type follows: tl3Package with false becomes tl3, tl3 with true becomes tl3Package, and
    // another type is left alone.
    if (!fileURL().isEmpty())
        return;
    // A document never saved takes the form of its type too.
    if (!value && fileType() == TLUTI::tl3Package())
        setFileType(TLUTI::tl3());
    else if (value && fileType() == TLUTI::tl3())
        setFileType(TLUTI::tl3Package());
}

void TLDocument::setDeprecatedAutomaticLevelStyles(bool value) {
    // False matches the fixed state and is accepted silently; only true is reported as an error.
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
    // Unhoisting is focusing on an empty list. Without a front window the command ends without an
    // error.
    if (TLWindowController* front = windowController())
        front->setFocusItems({});
    return {};
}

// Checks the destination, then the type, then starts a save that finishes in a completion. Each
// failed check sets its error and returns before the command is suspended, so none of these paths
// needs to resume it.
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
    // Without an "As" argument the type comes from the last extension of the destination:
    // "plan.v2.txt" is looked up as "txt". A type given by the script is used as written, whatever
    // the extension.
    const QString type = as.isMissing() ? VFUTIForFileExtensionPreferringNative(QFileInfo(url.toLocalFile()).suffix())
                                        : as.toText();
    // Tests the script's type and the one derived from the extension alike, so an extension with
    // no writable type ends here too.
    if (!writableTypes().contains(type)) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong,
                               kit::localizedFormat(QStringLiteral("\"%@\" is not a writable file type."), {type}));
        return {};
    }
    // Suspended before the save starts, so that the completion finds the command suspended
    // whenever it runs.
    command.suspendExecution();
    // The completion keeps this plain pointer, so the command has to stay alive until it has been
    // resumed.
    kit::ScriptCommand* suspended = &command;
    saveToURL(url, type, kit::SaveOperation::SaveTo, [suspended, url](const kit::Error& error) {
        if (!error.isNull()) {
            qCWarning(lcDocumentScripting).noquote()
                << kit::formatString(QStringLiteral("Export command failed to write to %@"), {url.toLocalFile()})
                << error.localizedDescription();
            suspended->setScriptError(kit::ScriptError::UnknownKey, error.localizedDescription());
        }
        // Runs after failure as well as success, or the script would be left waiting. The error is
        // set before this call so that it is in place when the command goes on.
        suspended->resumeExecutionWithResult({});
    });
    return {};
}

// --- Title

std::shared_ptr<VSScriptText> TLDocument::scriptTitle() {
    if (!outline())
        return nullptr;
    auto self = std::static_pointer_cast<TLDocument>(shared_from_this());
    // The closure holds the document weakly, so it doesn't keep it alive by itself. Each time it
    // runs it locks the pointer again and checks that the outline is still there.
    std::weak_ptr<TLDocument> weakSelf = self;
    return VSPropertyScriptText::instanceForObject(
        self, QStringLiteral("scriptTitleTextStorage"),
        [weakSelf](const VSPropertyScriptText::Constructor& construct) -> std::shared_ptr<VSScriptText> {
            std::shared_ptr<TLDocument> document = weakSelf.lock();
            if (!document || !document->outline())
                return nullptr;
            // Builds the specifier "scriptTitle of this document". If the document has no
            // specifier the text is still constructed, with a null one.
            kit::ScriptObjectSpecifier::Ptr container = kit::objectSpecifier(kit::ScriptObject::of(document));
            kit::ScriptObjectSpecifier::Ptr specifier =
                container ? kit::ScriptObjectSpecifier::property(container->keyClassDescription(), container,
                                                                 QStringLiteral("scriptTitle"))
                          : nullptr;
            return construct(document->undoManager(), document->book(), document->outline()->baseStyle(), specifier);
        });
}

std::shared_ptr<VSStyledTextStorage> TLDocument::newTextStorageForScriptText(const VSScriptText& text,
                                                                             const QByteArray& xmlPasteboardData) const {
    // The base style is that of the script text being asked about, not one fetched from the
    // outline.
    return TLTextStorage::fromXMLPasteboardData(xmlPasteboardData, text.baseStyle());
}

std::shared_ptr<VSStyledTextStorage> TLDocument::lendScriptTextStorage(const QString&) {
    // A script may still hold the earlier storage; cutting its delegate stops its edits from
    // reaching the title. The delegate is cleared only if it is still this document.
    if (m_lentTitle && m_lentTitle->delegate() == this)
        m_lentTitle->setDelegate(nullptr);
    m_lentTitle.reset();
    if (!outline())
        return nullptr;
    // A new storage is filled from the plain title on each call. Keeping it in the member also
    // marks it as the latest, which textStorageDidProcessEditing compares against.
    m_lentTitle = std::make_shared<TLTextStorage>(outline()->outlineTitle(), outline()->baseStyle());
    // Set after the storage is filled, so that only later edits are written back.
    m_lentTitle->setDelegate(this);
    return m_lentTitle;
}

void TLDocument::textStorageDidProcessEditing(VSStyledTextStorage* storage, int, kit::TextRange, int) {
    // Only the latest lent title writes back; the outline keeps the title's characters.
    if (m_writingBackTitle || storage != m_lentTitle.get() || !outline())
        return;
    // Guards against re-entry: if setting the outline's title leads to another edit of the lent
    // storage, the nested call returns at the test above.
    m_writingBackTitle = true;
    // An edit that changes only attributes leaves the characters equal, so the outline isn't
    // touched.
    if (storage->string() != outline()->outlineTitle())
        outline()->setOutlineTitle(storage->string());
    m_writingBackTitle = false;
}

void TLDocument::setScriptTitle(const kit::ScriptValue& value) {
    // Missing value takes the same path as text and isn't reported as a wrong type.
    if (value.isMissing() || value.type() == kit::ScriptValue::Type::Text) {
        // The outline's title is plain text: its look comes from the base style, so only the characters change.
        outline()->setOutlineTitle(value.toText());
        return;
    }
    reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                           kit::localizedFormat(QStringLiteral("Cannot set document title from an instance of \"%@\"."),
                                                {value.className()}));
}

// --- Sorting and the save identifier

bool TLDocument::scriptSortingPostponed() const {
    // The flag belongs to the front window's tree controller and not to the document, so it reads
    // false when there is no window.
    ContentTreeController* controller = frontTreeController(*this);
    return controller && controller->delaySorting();
}

void TLDocument::setScriptSortingPostponed(bool postponed) {
    if (ContentTreeController* controller = frontTreeController(*this))
        controller->setDelaySorting(postponed);
}

quint32 TLDocument::scriptStatusSortOrder() const {
    TLColumn* status = outline() ? outline()->baseSchema()->statusColumn() : nullptr;
    const kit::ScriptObject column = TLColumnScriptability::scriptObject(status);
    // Read through the column's own script key, so the status column yields the same codes as
    // other columns. Without a status column the result is 0, which is none of the sort order
    // codes.
    return column ? quint32(kit::valueForKey(column, QStringLiteral("scriptSortOrder")).toCode()) : 0;
}

void TLDocument::setScriptStatusSortOrder(quint32 code) {
    TLColumn* status = outline() ? outline()->baseSchema()->statusColumn() : nullptr;
    // Goes through the column's own setter, so the handling of an unknown code stays in one place.
    if (const kit::ScriptObject column = TLColumnScriptability::scriptObject(status))
        kit::setValueForKey(column, QStringLiteral("scriptSortOrder"), kit::ScriptValue::code(code));
}

bool TLDocument::scriptSaveIdentifierEnabled() const {
    return outline() && outline()->saveIdentifierEnabled();
}

void TLDocument::setScriptSaveIdentifierEnabled(bool enabled) {
    if (outline())
        outline()->setSaveIdentifierEnabled(enabled);
}

kit::ScriptValue TLDocument::scriptSaveIdentifier() const {
    // An empty identifier means none, so it reads as missing value, as does a document without an
    // outline.
    if (!outline() || outline()->previousSaveIdentifier().isEmpty())
        return {};
    return outline()->previousSaveIdentifier();
}

// --- Columns and named styles

std::optional<TLItemLocation> TLDocument::convertDescendentIndexToItemLocation(int index) const {
    // The index is taken relative to the root item, so it counts through the whole outline;
    // without a root there is no location.
    TLItem* root = outline() ? outline()->rootItem() : nullptr;
    return root ? TLItemScriptability::convertDescendentIndexToItemLocation(*root, index) : std::nullopt;
}

namespace {

// Null when there is no outline or it has no style context. The pointer leads into the context's
// own list, so look it up for each use and don't store it.
VSNamedStyleList* namedStyleList(const TLDocument& document) {
    TLOutline* outline = document.outline();
    return outline && outline->styleContext() ? &outline->styleContext()->namedStyleList() : nullptr;
}

// A named style a script made (its placeholder) or gave; made in the document's own style context.
std::shared_ptr<VSNamedStyle> namedStyleForValue(const TLDocument& document, const kit::ScriptObject& value) {
    // There are two cases: a placeholder from a make is turned into a new style, while an existing
    // style is checked and passed through. The callers run this before changing the list, so an
    // exception here leaves the list as it was.
    if (const std::shared_ptr<kit::ScriptPlaceholder>& placeholder = value.placeholder()) {
        kit::ScriptValue::Record properties = placeholder->scriptingProperties();
        // take() removes the name and the identifier from this copy because create() uses them up;
        // only what remains is applied as ordinary properties.
        const QString name = properties.take(QStringLiteral("name")).toText();
        const QString identifier = properties.take(QStringLiteral("scriptIdentifier")).toText();
        auto style = VSNamedStyle::create(document.outline()->styleContext(),
                                          name.isEmpty() ? kit::localized(QStringLiteral("Untitled Style")) : name, identifier);
        const kit::ScriptObject made = kit::ScriptObject::of(style);
        // The placeholder is pointed at the real style before the remaining properties are
        // applied, so it already leads to the style while they are being set.
        placeholder->setTarget(made);
        if (!properties.isEmpty())
            kit::setScriptingProperties(made, properties);
        return style;
    }
    std::shared_ptr<VSNamedStyle> style = value.shared<VSNamedStyle>();
    if (!style)
        throw kit::Exception::invalidArgument(
            kit::formatString(QStringLiteral("Only named styles can be named styles, but got %@"), {kit::ScriptValue(value).debugDescription()}));
    // Contexts are compared by pointer, so a style from another document is refused even if its
    // name matches one here.
    if (style->context() != document.outline()->styleContext())
        throw kit::Exception::invalidArgument(QStringLiteral("A named style belongs to its own document."));
    return style;
}

void nameUndo(const TLDocument& document, const char* name) {
    if (kit::UndoManager* undo = document.undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QString::fromLatin1(name)));
}

} // namespace

void TLDocument::insertInNamedStyles(const kit::ScriptObject& value, int index) {
    VSNamedStyleList* list = namedStyleList(*this);
    if (!list)
        return;
    std::shared_ptr<VSNamedStyle> style = namedStyleForValue(*this, value);
    // A negative index or one past the end appends: with 3 styles, -1 and 7 both insert at 3,
    // while 1 inserts at 1.
    list->insertStyle(style, index < 0 ? list->count() : std::min(index, list->count()));
    nameUndo(*this, "Insert Named Style");
}

void TLDocument::replaceInNamedStyles(const kit::ScriptObject& value, int index) {
    VSNamedStyleList* list = namedStyleList(*this);
    if (!list)
        return;
    // Unlike insertion, the index is passed on as given, without clamping, so it has to name an
    // existing style. The new style is resolved before the list is changed.
    list->replaceStyleAtIndex(index, namedStyleForValue(*this, value));
    nameUndo(*this, "Replace Named Style");
}

void TLDocument::removeFromNamedStylesAtIndex(int index) {
    VSNamedStyleList* list = namedStyleList(*this);
    if (!list)
        return;
    list->removeStyleAtIndex(index);
    nameUndo(*this, "Remove Named Style");
}

// --- Focus and selection

QList<TLItem*> TLDocument::scriptFocusedItems() const {
    ContentTreeController* controller = frontTreeController(*this);
    return controller ? controller->focusItemSet().rankPathSortedTopItems() : QList<TLItem*>();
}

QList<TLItem*> TLDocument::scriptSelectedRows() const {
    QList<TLItem*> rows;
    TLOutlineView* view = frontOutlineView(*this);
    if (!view)
        return rows;
    // The selection comes as a set without a useful order; sorting the row numbers returns the
    // rows from top to bottom.
    QList<int> selected = view->selectedRowSet().values();
    std::sort(selected.begin(), selected.end());
    // A row without a node, or whose node leads to no model item, is skipped, so the result can be
    // shorter than the selection.
    for (int row : selected)
        if (TLItemTreeNode* node = view->nodeAtRow(row))
            if (TLItem* item = node->transitivelyRepresentedObject())
                rows.append(item);
    return rows;
}

void TLDocument::setScriptSelectedRows(const QList<kit::ScriptObject>& objects) {
    ContentTreeController* controller = frontTreeController(*this);
    TLOutlineView* view = frontOutlineView(*this);
    if (!controller || !view)
        return;
    // Keyboard focus goes to the outline before the rows are selected. The isWindowLoaded() test
    // comes first, so window() is called only on a loaded window.
    if (TLWindowController* front = windowController(); front && front->isWindowLoaded())
        front->window()->makeFirstResponder(view);
    QList<int> rows;
    for (const kit::ScriptObject& object : objects) {
        TLItemTreeNode* node = object.as<TLItem>() ? controller->nodeForObject(object.as<TLItem>()) : nullptr;
        // -1 stands for an object that isn't a row or has no node here. Such objects are skipped
        // silently and the others are still selected.
        const int row = node ? view->rowForNode(node) : -1;
        if (row >= 0)
            rows.append(row);
    }
    // Replaces the selection and does not add to it; if none of the objects has a row, an empty
    // list is passed.
    view->selectRows(rows);
}

QList<TLColumn*> TLDocument::scriptSelectedColumns() const {
    ContentTreeController* controller = frontTreeController(*this);
    return controller ? controller->scriptSelectedColumns() : QList<TLColumn*>();
}

namespace {

// Adds to or removes from the selection by editing a copy of the current one and setting it back
// in a single call. The window is tested inside each branch, so an unknown key raises even when
// there is no window.
void changeSelection(TLDocument& document, const QList<kit::ScriptObject>& objects, const QString& key, bool adding) {
    ContentTreeController* controller = frontTreeController(document);
    TLOutlineView* view = frontOutlineView(document);
    if (key == QStringLiteral("scriptSelectedRows")) {
        if (!controller || !view)
            return;
        // Committing comes before any row number is read, since ending an edit may change the
        // rows. When adding, queued notifications are delivered as well, so that the tree can
        // catch up with rows just made.
        view->commitEditing();
        if (adding)
            view->flushQueuedNotifications();
        // Starts from what is selected now: with rows 2 and 5 selected, adding 3 and 5 gives 2, 3,
        // 5, and removing 5 leaves 2. The set makes duplicates harmless.
        QSet<int> rows = view->selectedRowSet();
        for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
            TLItem* item = it->as<TLItem>();
            TLItemTreeNode* node = item ? controller->nodeForObject(item) : nullptr;
            // Not expected, so a backtrace is recorded, but the remaining objects are still
            // handled.
            if (!node) {
                VBRecordBacktrace(VBNotReachedMessage);
                continue;
            }
            // Tested only when adding; removal relies on the row lookup below alone.
            if (adding && !controller->isNodeVisibleFromRoot(node))
                continue;
            const int row = view->rowForNode(node);
            if (row < 0)
                continue;
            if (adding)
                rows.insert(row);
            else
                rows.remove(row);
        }
        QList<int> sorted = rows.values();
        std::sort(sorted.begin(), sorted.end());
        view->selectRows(sorted);
        return;
    }
    if (key == QStringLiteral("scriptSelectedColumns")) {
        if (!controller || !view)
            return;
        view->commitEditing();
        // The list set at the end is the whole new selection, so it has to begin with the columns
        // already selected.
        QList<TLTableColumn*> columns = view->selectedColumns();
        // Walking backwards decides the order of new columns: with A selected, adding B and C
        // gives A, C, B.
        for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
            TLColumn* column = it->as<TLColumn>();
            TLTableColumn* tableColumn = column ? controller->scriptTableColumnForModelColumn(column) : nullptr;
            if (!tableColumn)
                continue;
            if (adding && !columns.contains(tableColumn))
                columns.append(tableColumn);
            else if (!adding)
                columns.removeAll(tableColumn);
        }
        view->selectColumns(columns, false);
        return;
    }
    throw kit::Exception::invalidArgument(kit::formatString(QStringLiteral("Unrecognized container property '%@'"), {key}));
}

} // namespace

void TLDocument::addObjects(const QList<kit::ScriptObject>& objects, const QString& key, kit::ScriptCommand*) {
    changeSelection(*this, objects, key, true);
}

void TLDocument::removeObjects(const QList<kit::ScriptObject>& objects, const QString& key) {
    changeSelection(*this, objects, key, false);
}

void TLDocument::selectObjects(const QList<kit::ScriptObject>& objects, bool extending) {
    ContentTreeController* controller = frontTreeController(*this);
    TLOutlineView* view = frontOutlineView(*this);
    if (!controller || !view)
        return;
    view->commitEditing();
    // Rows and columns are both cleared, so the addObjects calls below start from nothing. With an
    // empty list this clearing is all that happens.
    if (!extending) {
        view->deselectAll();
        view->selectColumns({}, false);
    }
    if (objects.isEmpty())
        return;
    // The first object decides for the whole list. Later objects of another kind are skipped by
    // changeSelection, and of several cells only the first is used.
    const kit::ScriptObject& first = objects.first();
    if (first.as<TLItem>()) {
        addObjects(objects, QStringLiteral("scriptSelectedRows"), kit::ScriptCommand::currentCommand());
        return;
    }
    if (first.as<TLColumn>()) {
        addObjects(objects, QStringLiteral("scriptSelectedColumns"), kit::ScriptCommand::currentCommand());
        return;
    }
    if (const TLScriptCell* cell = first.as<TLScriptCell>()) {
        TLItemTreeNode* node = controller->nodeForObject(cell->item());
        // The cell's row is revealed and the window refocused for it before its position is asked
        // for, since a row that isn't shown has no row number to edit.
        if (node)
            view->revealNode(node);
        if (TLWindowController* front = windowController())
            front->refocusForItem(cell->item());
        view->layoutCells();
        // Looked up again because revealing and refocusing may have changed the tree; the earlier
        // node must not be relied on.
        node = controller->nodeForObject(cell->item());
        const int row = node ? view->rowForNode(node) : -1;
        TLTableColumn* tableColumn = controller->scriptTableColumnForModelColumn(cell->column());
        if (row >= 0 && tableColumn) {
            // Selecting a cell means starting to edit it.
            view->editRow(row, tableColumn);
            return;
        }
        // The logged values tell which lookup failed: row -1 for the row, an empty identifier for
        // the column.
        qCWarning(lcDocumentScripting).noquote()
            << kit::formatString(QStringLiteral("Unable to select cell %@, row:%@ tableColumn:%@"),
                                 {kit::ScriptValue(first).debugDescription(), row, tableColumn ? tableColumn->identifier() : QString()});
        throw kit::Exception::invalidArgument(QStringLiteral("Don't know how to select the given object."));
    }
    qCWarning(lcDocumentScripting).noquote()
        << kit::formatString(QStringLiteral("Unable to select object %@"), {kit::ScriptValue(first).debugDescription()});
    throw kit::Exception::invalidArgument(QStringLiteral("Don't know how to select the given object."));
}

kit::ScriptValue TLDocument::handleSelectScriptCommand(kit::ScriptCommand& command) {
    const std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(command, nullptr);
    ContentTreeController* controller = frontTreeController(*this);
    // No value and an empty list differ: the first ends the command here, while the second clears
    // the selection below unless the script is extending it.
    if (!objects || !controller)
        return {};
    const bool extending = command.argument(QStringLiteral("ExtendSelection")).toBool();
    if (objects->isEmpty()) {
        if (!extending)
            if (TLOutlineView* view = frontOutlineView(*this))
                view->deselectAll();
        return {};
    }
    const kit::ScriptClassDescription* rowClass = kit::ScriptClassDescription::forType<TLItem>();
    const kit::ScriptClassDescription* columnClass = kit::ScriptClassDescription::forType<TLColumn>();
    const kit::ScriptClassDescription* kind = requireObjectsInArray(*objects, {rowClass, columnClass});
    // The test of kind itself matters: if a class description were null too, a null kind would
    // compare equal to it and the wrong branch would be taken.
    if (kind && kind == rowClass)
        return controller->handleSelectCommandWithNodesOrObjects(*objects, command);
    if (kind && kind == columnClass) {
        // The casts rely on the check above having found the column class for the objects.
        QList<TLColumn*> columns;
        for (const kit::ScriptObject& object : *objects)
            columns.append(object.as<TLColumn>());
        controller->scriptSelectModelColumns(columns, extending);
        return {};
    }
    command.setScriptError(kit::ScriptError::ArgumentsWrong,
                           kit::localized(QStringLiteral("Don't know how to select objects of this type")));
    return {};
}

// Redirects an insertion of rows addressed to the document to the outline's root item. The key and
// the index are left alone, and the result is true whether or not the container was replaced.
bool TLDocument::getAlternateInsertionContainer(kit::ScriptObject* container, QString* key, int* index) const {
    Q_UNUSED(index);
    const kit::ScriptClassDescription* rowClass = kit::ScriptClassDescription::forType<TLItem>();
    const kit::ScriptClassDescription* self = kit::ScriptClassDescription::forType<TLDocument>();
    // The class of the key's elements decides, so keys that hold something other than rows, such
    // as columns, keep the document as their container.
    const kit::ScriptClassDescription* elements = self && key ? self->classDescriptionForKey(*key) : nullptr;
    if (container && rowClass && elements && elements->isKindOfScriptClassDescription(rowClass) && outline())
        *container = TLItemScriptability::scriptObject(outline()->rootItem());
    return true;
}

// Empty when there is no outline or its schema has no note column.
QString TLDocument::noteColumnId() const {
    TLColumn* column = outline() ? outline()->baseSchema()->noteColumn() : nullptr;
    return column ? column->identifier() : QString();
}

QString TLDocument::topicColumnId() const {
    // The topic column is the schema's outline column; without one the identifier is empty.
    TLColumn* column = outline() ? outline()->baseSchema()->outlineColumn() : nullptr;
    return column ? column->identifier() : QString();
}
