/*
 * Answers scripts that read or change the outline: row visibility and expansion, cell editing,
 * column selection, and the select, copy and paste commands. Scripts speak of model items and
 * columns, so the methods first translate these into tree nodes and view columns and then act on
 * the outline view. Copy and paste run through the same pasteboard methods as the user's own
 * actions. The commands report failure by setting an error on the script command and return an
 * empty value either way. Expansion falls back on the inherited behaviour when there is no node or
 * loaded view.
 */
#include "App/Content/ContentTreeController.h"

#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Kit/Window.h"
#include "Platform/Scripting/ScriptCommand.h"

namespace {

// Outside a running script there is no current command and the report is dropped, so callers must
// also signal failure through their return value.
void reportOnCurrentCommand(int number, const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(number, text);
}

// Checks each ancestor except the root, which is recognised by having no parent. For root > A > B
// > C, asking about C tests B and then A. Whether C itself is expanded does not matter.
bool isVisibleFromRoot(const TLItemTreeNode* node, const TLItemTreeController& controller) {
    if (!node || !node->inTree())
        return false;
    for (const TLItemTreeNode* parent = node->parentNode(); parent && parent->parentNode(); parent = parent->parentNode())
        if (!controller.isNodeExpanded(parent))
            return false;
    return true;
}

} // namespace

bool ContentTreeController::isNodeVisibleFromRoot(const TLItemTreeNode* node) const {
    return isVisibleFromRoot(node, *this);
}

// Expanded ancestors are not enough: the row must also exist in a loaded view. Without a view the
// answer is false.
bool ContentTreeController::scriptVisibleForItem(const TLItem* item) {
    TLItemTreeNode* node = nodeForObject(item);
    if (!isVisibleFromRoot(node, *this))
        return false;
    TLOutlineView* view = outlineViewIfLoaded();
    return view && view->rowForNode(node) >= 0;
}

bool ContentTreeController::scriptEditItem(TLItem* item, TLColumn* column, kit::TextRange range) {
    // A focus that hides the row gives way to the row alone.
    if (item && focusItemSet().isFocused() && !focusItemSet().focusContainsItem(item)) {
        if (TLWindowController* window = windowController())
            window->setFocusItems({item});
        // The tree has to be rebuilt for the new focus before the node is looked up below, or a
        // row hidden until now could still have no node.
        arrangeTree();
    }
    TLItemTreeNode* node = nodeForObject(item);
    TLOutlineView* view = outlineView();
    if (!node || !view) {
        reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                               kit::localized(QStringLiteral("Cannot find the row containing the cell to select.")));
        return false;
    }
    const QString identifier = columnMap() ? columnMap()->viewColumnIdentifierForModelColumn(column) : QString();
    // A missing column map, an unknown column and a refusal by the view all end in the same error.
    // The empty identifier is caught first so that the view is not asked to edit it.
    if (identifier.isEmpty() || !view->editNode(node, identifier, range)) {
        reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("Cannot select the cell.")));
        return false;
    }
    return true;
}

// View columns with no model counterpart are left out, so the result can be shorter than the
// view's selection, and its indexes need not match the view's.
QList<TLColumn*> ContentTreeController::scriptSelectedColumns() const {
    QList<TLColumn*> columns;
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view || !columnMap())
        return columns;
    for (const TLTableColumn* viewColumn : view->selectedColumns())
        if (TLColumn* column = columnMap()->modelColumnForViewColumn(viewColumn))
            columns.append(column);
    return columns;
}

TLColumn* ContentTreeController::valueInScriptSelectedColumnsAtIndex(int index) const {
    const QList<TLColumn*> columns = scriptSelectedColumns();
    // With two selected columns, 0 and 1 are valid while -1 and 2 give null.
    return index >= 0 && index < columns.size() ? columns.at(index) : nullptr;
}

// Goes from model column to identifier to table column, and a gap anywhere along that path gives
// null. Each such miss also records a backtrace, so this is not meant for casual probing.
TLTableColumn* ContentTreeController::scriptTableColumnForModelColumn(const TLColumn* column) const {
    TLOutlineView* view = outlineViewIfLoaded();
    const QString identifier = columnMap() && column ? columnMap()->viewColumnIdentifierForModelColumn(column) : QString();
    TLTableColumn* tableColumn =
        view && view->defaultRowLayout() && !identifier.isEmpty() ? view->defaultRowLayout()->tableColumnWithIdentifier(identifier)
                                                                  : nullptr;
    if (!tableColumn)
        VBRecordBacktrace(VBNotReachedMessage);
    return tableColumn;
}

// Columns that cannot be translated are skipped. The view is called even if none remain, with an
// empty list.
void ContentTreeController::scriptSelectModelColumns(const QList<TLColumn*>& columns, bool extending) {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view)
        return;
    QList<TLTableColumn*> tableColumns;
    for (const TLColumn* column : columns)
        if (TLTableColumn* tableColumn = scriptTableColumnForModelColumn(column))
            tableColumns.append(tableColumn);
    view->selectColumns(tableColumns, extending);
}

void ContentTreeController::scriptScrollNodeToVisible(TLItemTreeNode* node) {
    // A node that is null, detached or owned by another controller is treated as a programming
    // error and recorded. A valid node that merely has no row is ignored quietly by the row test
    // below.
    if (!node || !node->inTree() || node->controller() != this) {
        VBRecordBacktrace(VBNotReachedMessage);
        return;
    }
    TLOutlineView* view = outlineViewIfLoaded();
    const int row = view ? view->rowForNode(node) : -1;
    if (row >= 0)
        view->scrollRowToVisible(row);
}

// Starts from the window's first responder, so the copied selection follows the keyboard focus,
// and falls back on the window itself. The window is fetched only once isWindowLoaded() says it
// exists.
VIInspectionSet ContentTreeController::scriptCopySelectionSet() {
    TLWindowController* window = windowController();
    kit::Window* host = window && window->isWindowLoaded() ? window->window() : nullptr;
    kit::Responder* responder = host ? kit::Responder::nearestResponder(host->firstResponder()) : nullptr;
    if (!responder)
        responder = host;
    return VIInspectorRegistry::newInspectionSetForResponder(responder);
}

bool ContentTreeController::scriptExpandedForItem(const TLItem* item) const {
    return TLItemTreeController::scriptExpandedForItem(item);
}

// The outline's content item stands for the root, which is not a row to open or close. For it, a
// recursive request goes to each top-level child in the view, while a non-recursive one goes to
// the inherited method. The children are walked through a copy of the list, so changes to the
// original during expansion do not disturb the loop.
void ContentTreeController::setScriptExpanded(bool expanded, TLItem* item, bool recursively) {
    TLItemTreeNode* node = nodeForObject(item);
    TLOutlineView* view = outlineViewIfLoaded();
    if (node && view && item != content())
        view->setNodeExpanded(node, expanded, recursively);
    else if (node && view && recursively)
        for (TLItemTreeNode* child : std::vector<TLItemTreeNode*>(node->childNodes()))
            view->setNodeExpanded(child, expanded, true);
    else
        TLItemTreeController::setScriptExpanded(expanded, item, recursively);
}

// Where a node and a view exist, the view's state is the answer. setScriptNoteExpanded chooses by
// the same test, so a value is read from the side it was written to.
bool ContentTreeController::scriptNoteExpandedForItem(const TLItem* item) const {
    TLItemTreeNode* node = nodeForObject(item);
    TLOutlineView* view = outlineViewIfLoaded();
    if (node && view)
        return view->isNodeNoteExpanded(node);
    return TLItemTreeController::scriptNoteExpandedForItem(item);
}

void ContentTreeController::setScriptNoteExpanded(bool expanded, TLItem* item) {
    TLItemTreeNode* node = nodeForObject(item);
    TLOutlineView* view = outlineViewIfLoaded();
    if (node && view)
        view->setNodeNoteExpanded(node, expanded);
    else
        TLItemTreeController::setScriptNoteExpanded(expanded, item);
}

kit::ScriptValue ContentTreeController::handleSelectScriptCommand(kit::ScriptCommand& command) {
    // The null class lets objects of other kinds through, so that the next method can reject them
    // with its own message.
    const std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(command, nullptr);
    if (!objects)
        return {};
    return handleSelectCommandWithNodesOrObjects(*objects, command);
}

// Every object is checked before the selection is touched, so one unsuitable object leaves the
// selection as it was. Items without a node in the tree are skipped without an error.
kit::ScriptValue ContentTreeController::handleSelectCommandWithNodesOrObjects(const QList<kit::ScriptObject>& objects,
                                                                             kit::ScriptCommand& command) {
    QList<TLItemTreeNode*> nodes;
    for (const kit::ScriptObject& object : objects) {
        TLItem* item = object.as<TLItem>();
        if (!item) {
            command.setScriptError(kit::ScriptError::ArgumentsWrong,
                                   kit::localized(QStringLiteral("Don't know how to select objects of this type")));
            return {};
        }
        if (TLItemTreeNode* node = nodeForObject(item))
            nodes.append(node);
    }
    QList<TLItemTreeNode*> selection;
    if (command.argument(QStringLiteral("ExtendSelection")).toBool())
        selection = selectedNodes();
    // Guards against duplicates: extending a selection of A and B with B and C gives A, B, C.
    // Without ExtendSelection the selection starts empty and is replaced.
    for (TLItemTreeNode* node : nodes)
        if (!selection.contains(node))
            selection.append(node);
    if (TLOutlineView* view = outlineViewIfLoaded()) {
        // Pending edits are committed before the selection moves away from them. Revealing comes
        // before the scroll below because rowForNode needs the node to have a row.
        view->commitEditing();
        view->revealNodes(nodes);
    }
    setSelectedNodes(selection);
    if (TLOutlineView* view = outlineViewIfLoaded(); view && !nodes.isEmpty())
        view->scrollRowToVisible(view->rowForNode(nodes.first()));
    return {};
}

// Copies the rows named in the command, or the selected rows if none could be collected or the
// sole object is the outline's content item. Named rows that have no node do not fall back on the
// selection; if none is left, the command reports an error.
kit::ScriptValue ContentTreeController::handleCopyScriptCommand(kit::ScriptCommand& command) {
    QList<TLItemTreeNode*> nodes;
    const std::optional<QList<std::shared_ptr<TLItem>>> rows = collectFlattenedParametersRequiringClass<TLItem>(command);
    if (rows)
        for (const auto& row : *rows)
            if (TLItemTreeNode* node = nodeForObject(row.get()))
                nodes.append(node);
    if (!rows || (rows->size() == 1 && rows->first().get() == content()))
        nodes = sortedSelectedNodes();
    TLOutlineView* view = outlineView();
    std::shared_ptr<kit::Pasteboard> pasteboard = kit::Pasteboard::generalPasteboard();
    // The order of the tests matters, since the pasteboard is dereferenced in the last one. A
    // failed write gives the same message as an empty list.
    if (nodes.isEmpty() || !view || !pasteboard || !outlineViewWriteNodesToPasteboard(view, nodes, *pasteboard))
        command.setScriptError(kit::ScriptError::ReceiversCantHandleCommand, kit::localized(QStringLiteral("No rows to copy.")));
    return {};
}

kit::ScriptValue ContentTreeController::handlePasteScriptCommand(kit::ScriptCommand& command) {
    TLItem* parent = command.evaluatedReceivers().toObject().as<TLItem>();
    if (!parent)
        parent = content();
    // The content item is mapped to the root node directly; any other parent must have a node in
    // the tree.
    TLItemTreeNode* parentNode = parent == content() ? rootNode() : nodeForObject(parent);
    std::shared_ptr<kit::Pasteboard> pasteboard = kit::Pasteboard::generalPasteboard();
    if (!parentNode || !pasteboard) {
        command.setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("Cannot paste there.")));
        return {};
    }
    // The child count is one past the last index, so rows are appended: a parent with four
    // children gives index 4. The selection plays no part, unlike in insertionLocationForPaste.
    const TLItemTreeNodeInsertionLocation location{parentNode, parent->countOfChildren()};
    // Checked beforehand because pasteItemsFromPasteboard returns an empty list without an error
    // in this case, and the script would get no explanation.
    if (_availableTypeFromPasteboard(*pasteboard, location, VUIPasteKindDefault).isEmpty()) {
        command.setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("The pasteboard holds nothing that can be pasted.")));
        return {};
    }
    kit::Error error;
    const QList<TLItem*> pasted = pasteItemsFromPasteboard(*pasteboard, nullptr, location, VUIPasteKindDefault, &error);
    // The error reaches the script only if no rows were pasted; if some arrived, the command
    // counts as done.
    if (pasted.isEmpty() && !error.isNull())
        setScriptError(command, error);
    return {};
}
