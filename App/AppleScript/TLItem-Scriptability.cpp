/*
 * Lets scripts read, change and command outline rows: bind() connects TLItem's script properties,
 * elements and handlers to the functions here. New rows, whether made or duplicated, pass through
 * resolveNewRow(), which turns a placeholder into a row before or while it is placed. Selection,
 * expansion and other per-window state is reached from the row to its open document and on to that
 * document's window, and either may be absent. Two static values outlive a call: the cached
 * descendant order and the serial number of the last command run. Edits are made first and their
 * undo step is named afterwards.
 */
#include "App/AppleScript/TLItemScriptability.h"

#include "App/AppleScript/TLConduitSettingsDomainScriptProxy.h"
#include "App/AppleScript/TLScriptCell.h"
#include "App/AppleScript/TLScriptCommand.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "Platform/Kit/DocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLFindPattern.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemCopyPlaceholder.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLScriptingItemTreeController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Frameworks/VeskFoundation/VFScriptPlaceholder.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

#include <QSet>

namespace TLItemScriptability {

namespace {

// Property setters have no command argument, so the error goes to whichever command is running.
// Outside a command the report is dropped.
void reportOnCurrentCommand(int number, const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(number, text);
}

// Accepts a null manager, so callers can pass a row's undoManager() unchecked. The literal serves
// as the localisation key.
void nameUndo(kit::UndoManager* undoManager, const char* name) {
    if (undoManager)
        setActionNameIfGrouped(*undoManager, kit::localized(QString::fromLatin1(name)));
}

// A copy to be placed by the container: what a duplicate command inserts.
class TLItemCopyScriptPlaceholder : public VFScriptPlaceholder {
public:
    // Takes the original row and the editor state of its window when the copy is asked for. The
    // row itself is made later, in resolveNewRow(), once the destination is known.
    TLItemCopyScriptPlaceholder(const kit::ScriptClassDescription* targetClass, const TLItem& original,
                                const TLEditorState* editorState)
        : VFScriptPlaceholder(targetClass)
        , m_copy(&original, editorState)
        , m_schema(original.schema()) {}
    const TLItemCopyPlaceholder& copy() const { return m_copy; }
    TLSchema* schema() const { return m_schema; }

private:
    TLItemCopyPlaceholder m_copy;
    // Not owned, and used here only to compare with the destination's schema.
    TLSchema* m_schema;
};

// Depth-first order of one row's descendants, made again when the outline's tree changes.
struct DescendentOrder {
    // Weak, so the cache keeps no row alive. A new row at a freed row's address isn't mistaken for
    // the old one, because the expired pointer locks to null.
    std::weak_ptr<const TLItem> container;
    const TLOutline* outline = nullptr;
    quint64 generation = 0;
    // Borrowed pointers, good only while the container, outline and generation above still match.
    std::vector<TLItem*> rows;
};

// There is a single cache entry, and the result refers straight into it. Finish with it, or copy
// it, before asking for another row's order or changing the tree. Reading one row's descendants by
// index, one after another, walks the tree once rather than once per index.
const std::vector<TLItem*>& descendentOrder(const TLItem& item) {
    static DescendentOrder cache;
    const TLOutline* outline = item.outline();
    const quint64 generation = outline ? outline->structureGeneration() : 0;
    // A row outside an outline has no generation to show that its tree changed, so its order is
    // made again on each call.
    if (cache.container.lock().get() != &item || cache.outline != outline || cache.generation != generation ||
        !outline) {
        cache.container = item.shared_from_this();
        cache.outline = outline;
        cache.generation = generation;
        cache.rows.clear();
        const_cast<TLItem&>(item).apply([&item](TLItem* row) {
            // The row is not its own descendant. For a row with children B and D, where B holds C,
            // the order is B, C, D, and index 0 is B.
            if (row != &item)
                cache.rows.push_back(row);
            return true;
        });
    }
    return cache.rows;
}

// Resolves what an insertion gives into the row to place (Algorithms 2); *placed when a copy already went there.
TLItem::Ptr resolveNewRow(const kit::ScriptObject& value, const TLItemLocation& location, bool* placed) {
    *placed = false;
    // An existing row is returned as it is, with no schema check and no properties applied, and
    // the caller still has to place it.
    if (TLItem* item = value.as<TLItem>())
        return item->shared_from_this();
    const std::shared_ptr<kit::ScriptPlaceholder> placeholder = value.placeholder();
    TLItem* parent = location.parent();
    // Without a parent there is neither a schema to make a row from nor a place to put a copy, so
    // both cases end in the same exception.
    if (!placeholder || !parent)
        throw kit::Exception::invalidArgument(QStringLiteral("Only rows can be inserted among rows."));
    kit::ScriptValue::Record properties = placeholder->scriptingProperties();
    // The identifier is used up when the row is created. It has to be taken out of the record
    // later, since bind() gives scriptIdentifier no setter.
    const bool hadIdentifier = properties.contains(QStringLiteral("scriptIdentifier"));
    QString identifier = properties.value(QStringLiteral("scriptIdentifier")).toText();
    TLItem::Ptr made;
    if (auto* copy = dynamic_cast<TLItemCopyScriptPlaceholder*>(placeholder.get())) {
        // Values are kept by the schema's column slots: a row can't move between outlines as it is.
        if (copy->schema() != parent->schema())
            throw kit::Exception::invalidArgument(QStringLiteral("Rows can only be duplicated within their own document."));
        std::shared_ptr<TLDocument> document = scriptDocument(*parent);
        TLWindowController* front = document ? document->windowController() : nullptr;
        // The copy is made directly at its destination, which is why *placed tells the caller not
        // to insert it again. The editor state is that of the destination's window, or null
        // without one.
        made = copy->copy().copyWithDestination(location, front ? front->editorState() : nullptr);
        *placed = made != nullptr;
    } else {
        TLOutline* outline = parent->outline();
        if (!identifier.isEmpty() && outline && outline->itemForIdentifier(identifier)) {
            // Two rows of one identifier would make look-ups, links and saved expansion find the wrong row.
            VBRecordBacktrace("A script made a row with an identifier the outline already uses");
            // The script still gets its row, under a fresh identifier, instead of an error. An
            // empty identifier never reaches this check.
            identifier = VFXMLCreateID();
        }
        made = TLItem::create(parent->schema(), identifier);
    }
    if (!made)
        throw kit::Exception::invalidArgument(QStringLiteral("The row could not be made."));
    const kit::ScriptObject object = scriptObject(made.get());
    // Tied to the finished row before the properties are set, and they are set on the row rather
    // than on the placeholder.
    placeholder->setTarget(object);
    if (hadIdentifier)
        properties.remove(QStringLiteral("scriptIdentifier"));
    // A copy is already in the tree here, but a new row is not. Setters therefore have to cope
    // with a row that has no parent: setScriptStateInColumn() stores the value directly, and
    // setScriptIndex() does nothing.
    if (!properties.isEmpty())
        kit::setScriptingProperties(object, properties);
    return made;
}

// Both positions are needed: a copy goes to the location, while any other row goes to modelIndex,
// which may be negative for an append. The style clean-up runs after insertion and is skipped for
// copies.
void placeNewRow(const kit::ScriptObject& value, const TLItemLocation& location, int modelIndex) {
    bool placed = false;
    TLItem::Ptr row = resolveNewRow(value, location, &placed);
    if (!placed) {
        location.parent()->scriptInsertChildItem(row, modelIndex);
        row->recursivelyCleanupStylesAfterImport();
    }
}

// The row serves only to find the window. The result is the whole selection there, which may not
// include the row, and it is empty when there is no window or outline view.
QList<TLItem*> selectedItemSet(const TLItem& item) {
    QList<TLItem*> selected;
    TLWindowController* front = frontWindow(item);
    TLContentViewController* content = front ? front->tlContentViewController() : nullptr;
    TLOutlineView* view = content ? content->outlineView() : nullptr;
    if (!view)
        return selected;
    for (int row : view->selectedRowSet())
        if (TLItemTreeNode* node = view->nodeAtRow(row))
            selected.append(node->directlyRepresentedObject());
    return selected;
}

void setScriptSelected(TLItem& item, bool selected) {
    TLWindowController* front = frontWindow(item);
    TLContentViewController* content = front ? front->tlContentViewController() : nullptr;
    TLOutlineView* view = content ? content->outlineView() : nullptr;
    TLItemTreeController* controller = view ? view->treeController() : nullptr;
    TLItemTreeNode* node = controller ? controller->nodeForObject(&item) : nullptr;
    // A script error rather than a silent skip: a row the view's tree has no node for can't be
    // part of the selection.
    if (!node)
        throw kit::Exception::invalidArgument(QStringLiteral("Cannot select an item which is not visible in the outline"));
    // Leaves early when nothing would change, so an edit in progress isn't committed for no
    // reason.
    if (controller->isNodeSelected(node) == selected)
        return;
    QList<TLItemTreeNode*> nodes = controller->selectedNodes();
    // Selecting a row commits an edit open anywhere in the view. Deselecting commits only when the
    // edited row is the one being dropped.
    if (selected ? view->isEditing() : view->editingNode() == node)
        view->commitEditing();
    if (selected)
        nodes.append(node);
    else
        nodes.removeAll(node);
    // The controller takes a complete selection, so the current one is extended or trimmed rather
    // than replaced by this row. With A and B selected, selecting C sets A, B, C.
    controller->setSelectedNodes(nodes);
}

// A null column gives a null cell, so callers can pass a schema's topic or note column unchecked.
// cellText() then yields an empty value and setCellText() does nothing.
std::shared_ptr<TLScriptCell> cellInColumn(TLItem& item, TLColumn* column) {
    return column ? TLScriptCell::make(&item, column) : nullptr;
}

kit::ScriptValue cellText(TLItem& item, TLColumn* column) {
    std::shared_ptr<TLScriptCell> cell = cellInColumn(item, column);
    return cell ? kit::ScriptValue(kit::ScriptObject::of(cell->text())) : kit::ScriptValue();
}

void setCellText(TLItem& item, TLColumn* column, const kit::ScriptValue& value, const char* actionName) {
    std::shared_ptr<TLScriptCell> cell = cellInColumn(item, column);
    if (!cell)
        return;
    cell->setText(value);
    nameUndo(item.undoManager(), actionName);
}

// An unset result means the parameters could not be collected; an empty list means no rows were
// named. The rows are returned as plain pointers, so they rely on their outline to stay alive
// while the command uses them.
std::optional<QList<TLItem*>> commandRows(kit::ScriptCommand& command) {
    const auto rows = collectFlattenedParametersRequiringClass<TLItem>(command);
    if (!rows)
        return std::nullopt;
    QList<TLItem*> items;
    for (const auto& row : *rows)
        items.append(row.get());
    return items;
}

// No rows, or a read-only outline: error 100 and nothing happens.
std::optional<QList<TLItem*>> editableCommandRows(kit::ScriptCommand& command) {
    std::optional<QList<TLItem*>> rows = commandRows(command);
    // Failed collection and an empty list are treated alike, so callers may use first() on
    // whatever is returned.
    if (!rows || rows->isEmpty()) {
        command.setScriptError(TLScriptCommand::ErrorNumber, kit::localized(QStringLiteral("No rows specified.")));
        return std::nullopt;
    }
    // The first row's outline is the one tested, and the group and ungroup handlers go on to work
    // in that same outline.
    TLOutline* outline = rows->first()->outline();
    if (!outline || !outline->isEditable()) {
        command.setScriptError(TLScriptCommand::ErrorNumber, kit::localized(QStringLiteral("This document is not editable.")));
        return std::nullopt;
    }
    return rows;
}

// Commands that act on all the rows they name run once, though the platform calls each receiving row.
bool isFirstCallOfCommand(const kit::ScriptCommand& command) {
    // If a command with serial number 7 names three rows, the first call stores 7 and goes on, and
    // the other two find 7 and return. The starting value assumes that no command is numbered 0.
    static quint64 last = 0;
    if (command.serialNumber() == last)
        return false;
    last = command.serialNumber();
    return true;
}

kit::ScriptObjectSpecifier::Ptr specifierOf(const kit::ScriptObject& object) {
    return object ? kit::objectSpecifier(object) : nullptr;
}

} // namespace

// The script object shares ownership, so a script can hold the row longer than the outline does.
// The row must already be owned by a shared pointer.
kit::ScriptObject scriptObject(TLItem* item) {
    return item ? kit::ScriptObject::of(item->shared_from_this()) : kit::ScriptObject();
}

std::shared_ptr<TLDocument> scriptDocument(const TLItem& item) {
    // A script may hold a row after its document closed, when its schema is gone with the outline: the row's
    // document is the open one whose schema it has, compared and never read.
    if (!kit::DocumentController::exists())
        return nullptr;
    for (const auto& document : kit::DocumentController::shared().documents()) {
        auto typed = std::dynamic_pointer_cast<TLDocument>(document);
        if (typed && typed->outline() && typed->outline()->baseSchema() == item.schema())
            return typed;
    }
    return nullptr;
}

TLWindowController* frontWindow(const TLItem& item) {
    std::shared_ptr<TLDocument> document = scriptDocument(item);
    return document ? document->windowController() : nullptr;
}

ContentTreeController* contentTreeController(const TLItem& item) {
    TLWindowController* front = frontWindow(item);
    return front ? front->treeController() : nullptr;
}

kit::ScriptObjectSpecifier::Ptr objectSpecifier(const TLItem& item) {
    TLItem* parent = item.parent();
    // The root row has no place in a parent, so it is specified as its document. This also ends
    // the recursion below.
    if (!parent) {
        std::shared_ptr<TLDocument> document = scriptDocument(item);
        return document ? specifierOf(kit::ScriptObject::of(document)) : nullptr;
    }
    const int index = parent->indexOfChild(&item);
    if (index < 0)
        return nullptr;
    const kit::ScriptObject parentObject = scriptObject(parent);
    // Builds the path from the parent's specifier outwards. The second child of the first top row
    // becomes index 1 in index 0 in the document. These indexes start at 0, unlike the scriptIndex
    // property.
    return kit::ScriptObjectSpecifier::index(parentObject.classDescription(), objectSpecifier(*parent),
                                             QStringLiteral("scriptChildren"), index);
}

// The window's own tree is asked first, so a row it shows is read and written through the node on
// screen. The scripting tree is the fallback for rows that the first has no node for.
TLItemTreeNode* scriptingValueNode(const TLItem& item) {
    if (ContentTreeController* controller = contentTreeController(item))
        if (TLItemTreeNode* node = controller->nodeForObject(&item))
            return node;
    TLWindowController* front = frontWindow(item);
    TLScriptingItemTreeController* scripting = front ? front->scriptTreeController() : nullptr;
    return scripting ? scripting->nodeForObject(&item) : nullptr;
}

// Scripts count from 1. A row without a parent also answers 1, the same as a first child.
int scriptIndex(const TLItem& item) {
    const int index = item.parent() ? item.parent()->indexOfChild(&item) : -1;
    return index < 0 ? 1 : index + 1;
}

void setScriptIndex(TLItem& item, qint64 n) {
    TLItem* parent = item.parent();
    if (!parent)
        return;
    const qint64 count = parent->countOfChildren();
    // Turns a script's number into an index from 0 and keeps it in range. With 5 children, 2 gives
    // 1, 9 gives 4, -1 gives 4 and -9 gives 0; 0 also gives 0.
    qint64 target = 0;
    if (n >= 1)
        target = std::min(count, n) - 1;
    else if (n < 0)
        target = std::max<qint64>(count + n, 0);
    const int current = parent->indexOfChild(&item);
    // The destination is counted with the row still in its old place, so a move downwards needs
    // one more. Going from index 1 to 3 passes 4; going from 3 to 1 passes 1.
    parent->moveExistingItem(&item, int(current < target ? target + 1 : target));
    nameUndo(item.undoManager(), "Change Row Order");
}

namespace {

// A null column fails in the same way as one of the wrong type. The getter then answers 0 and the
// setter changes nothing, with the error left on the running command.
bool checkCheckboxColumn(const TLColumn* column) {
    if (column && column->valuesInheritFromClass(TLValueClass::Population))
        return true;
    reportOnCurrentCommand(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::localized(QStringLiteral("The \"state\" property is only valid for checkbox columns.")));
    return false;
}

} // namespace

quint32 scriptStateInColumn(const TLItem& item, const TLColumn* column) {
    if (!checkCheckboxColumn(column))
        return 0;
    TLItemTreeNode* node = scriptingValueNode(item);
    // The node gives the value as its tree controller presents it. Without a node the row's own
    // state is wrapped in a population, so checkboxState() can decode either result.
    const QVariant value = node ? node->valueForKey(node->controller()->valueKeyForColumn(column))
                                : QVariant::fromValue(TLPopulation::newPopulationWithState(item.stateInColumn(column)));
    return TLCheckboxStateCodeForState(unsigned(TLColumnType::checkboxState(value)));
}

void setScriptStateInColumn(TLItem& item, quint32 code, const TLColumn* column) {
    if (!checkCheckboxColumn(column))
        return;
    const unsigned state = TLCheckboxStateForStateCode(code);
    // Refused before a value is built, so the row keeps the state it had.
    if (state == TLCheckboxStateIndeterminate) {
        reportOnCurrentCommand(kit::ScriptError::ArgumentsWrong,
                               kit::localized(QStringLiteral("Cannot set a checkbox to the \"indeterminate\" state.")));
        return;
    }
    const TLPopulation population = TLPopulation::newPopulationWithState(state);
    // The root row, and a new row whose properties are set before it is inserted, take the value
    // directly. No undo step is named on this path.
    if (!item.parent()) {
        item.setValue(QVariant::fromValue(population), column);
        return;
    }
    TLItemTreeNode* node = scriptingValueNode(item);
    if (!node) {
        VBRecordBacktrace("No tree node shows the row whose state a script sets");
        item.setStateInColumn(TLCheckboxState(state), column);
    } else {
        TLItemTreeController* controller = node->controller();
        TLEditorState* editorState = controller->editorState();
        TLColumnEditorState* columnState = editorState ? editorState->editorStateForColumn(column) : nullptr;
        TLItemTreeColumn* treeColumn = controller->itemTreeColumnForColumn(column);
        // The tree column's key is preferred when the window has such a column; otherwise the
        // controller works out a key from the model column.
        const QString key = treeColumn ? treeColumn->valueKey() : controller->valueKeyForColumn(column);
        // When this window summarises the column by state, the change goes through the
        // controller's state setter. With any other summary, or none, the value is written to this
        // one node.
        if (columnState && columnState->summary() && columnState->summary()->kind() == TLSummary::Kind::State)
            controller->setStateOnNodes(TLCheckboxState(state), {node}, key);
        else
            node->setValueForKey(QVariant::fromValue(population), key);
    }
    // The undo name depends on the column, so nameUndo() with its fixed literals doesn't fit here.
    if (kit::UndoManager* undo = item.undoManager())
        setActionNameIfGrouped(*undo, TLOutline::changeStateInColumnUndoActionName(column));
}

int countOfDescendents(const TLItem& item) {
    return int(descendentOrder(item).size());
}

TLItem* valueInDescendentsAtIndex(const TLItem& item, int index) {
    const std::vector<TLItem*>& rows = descendentOrder(item);
    // An index of -1 or one equal to the count gives null, which scriptObject() turns into an
    // empty object.
    return index >= 0 && size_t(index) < rows.size() ? rows[size_t(index)] : nullptr;
}

std::optional<TLItemLocation> convertDescendentIndexToItemLocation(const TLItem& item, int index) {
    TLItem* row = valueInDescendentsAtIndex(item, index);
    if (!row || !row->parent())
        return std::nullopt;
    // Turns a flat position into a parent and child index. With children B and D, and C inside B,
    // flat index 1 is C at place 0 in B, and flat index 2 is D at place 1 in the row itself.
    return TLItemLocation(row->parent()->shared_from_this(), row->parent()->indexOfChild(row));
}

QList<TLColumn*> scriptColumns(const TLDocument& document) {
    TLOutline* outline = document.outline();
    if (!outline)
        return {};
    // The columns follow the order in the document's script editor state. Cell listing and cell
    // look-up by index both use this list, so an index taken from one fits the other until that
    // order changes.
    return outline->baseSchema()->columnsSortedByRankInEditorState(document._scriptEditorState(), false, true);
}

void insertInScriptChildren(TLItem& item, const kit::ScriptObject& value, int index) {
    // No index: resolved for the last place, appended after the last child.
    const TLItemLocation location(item.shared_from_this(), index < 0 ? item.countOfChildren() : index);
    placeNewRow(value, location, index);
    nameUndo(item.undoManager(), "Insert Row");
}

// Removal comes first, so the old row's index is free for the new one: replacing index 1 of A, B,
// C goes through A, C to A, X, C. The last name given wins, so the undo step reads "Replace Row"
// and not the names set by the two calls.
void replaceInScriptChildren(TLItem& item, const kit::ScriptObject& value, int index) {
    removeFromScriptChildrenAtIndex(item, index);
    insertInScriptChildren(item, value, index);
    nameUndo(item.undoManager(), "Replace Row");
}

void removeFromScriptChildrenAtIndex(TLItem& item, int index) {
    if (TLItem* child = item.childAtIndex(index)) {
        child->deleteFromParent();
        // The undo manager comes from the parent, since the child has just left the tree.
        nameUndo(item.undoManager(), "Remove Row");
    }
}

void insertInDescendents(TLItem& item, const kit::ScriptObject& value, int index) {
    // An index names the row that the new one goes in front of, at whatever depth that row lies. A
    // negative index, or one past the last descendant, falls back to the end of this row's direct
    // children.
    std::optional<TLItemLocation> location = index < 0 ? std::nullopt : convertDescendentIndexToItemLocation(item, index);
    if (!location)
        location.emplace(item.shared_from_this(), item.countOfChildren());
    placeNewRow(value, *location, location->childIndex());
    nameUndo(item.undoManager(), "Insert Row");
}

void replaceInDescendents(TLItem& item, const kit::ScriptObject& value, int index) {
    std::optional<TLItemLocation> location = convertDescendentIndexToItemLocation(item, index);
    if (!location)
        return;
    // Made first (a copy may be of the row being replaced, and goes in front of it), then the old row goes.
    TLItem* old = location->resolvedItem();
    TLItem* parent = location->parent();
    bool placed = false;
    TLItem::Ptr row = resolveNewRow(value, *location, &placed);
    // A row replacing itself must not be deleted. In the case of a copy, replacing B in A, B, C
    // passes through A, B', B, C and ends as A, B', C.
    if (old && old != row.get())
        old->deleteFromParent();
    if (!placed) {
        // The old row is gone by now, so its former index in the parent is the free place.
        parent->scriptInsertChildItem(row, location->childIndex());
        row->recursivelyCleanupStylesAfterImport();
    }
}

// The index is flat, as in the descendants list, so the deleted row may lie several levels down.
// An index out of range does nothing.
void removeFromDescendentsAtIndex(TLItem& item, int index) {
    if (TLItem* row = valueInDescendentsAtIndex(item, index)) {
        row->deleteFromParent();
        nameUndo(item.undoManager(), "Remove Row");
    }
}

// The receiving row is left unnamed because the rows to group come from the command, not from the
// receiver.
kit::ScriptValue handleGroupScriptCommand(TLItem&, kit::ScriptCommand& command) {
    if (!isFirstCallOfCommand(command))
        return {};
    std::optional<QList<TLItem*>> rows = editableCommandRows(command);
    if (!rows)
        return {};
    TLOutline* outline = rows->first()->outline();
    TLItem* group = outline->groupItems(*rows);
    nameUndo(outline->undoManager(), "Group");
    // The undo name is already set here, and a null group simply gives the script an empty result.
    if (!group)
        return {};
    // Opens the new group so its rows stay in view. The last argument is false here and true in
    // the expand-all handler, which includes the rows below.
    if (ContentTreeController* controller = contentTreeController(*group))
        controller->setScriptExpanded(true, group, false);
    return scriptObject(group);
}

kit::ScriptValue handleUngroupScriptCommand(TLItem&, kit::ScriptCommand& command) {
    if (!isFirstCallOfCommand(command))
        return {};
    std::optional<QList<TLItem*>> rows = editableCommandRows(command);
    if (!rows)
        return {};
    // Fetched before the change, so naming the undo step doesn't depend on the first row still
    // being in the outline afterwards.
    TLOutline* outline = rows->first()->outline();
    outline->ungroupItems(*rows);
    nameUndo(outline->undoManager(), "Ungroup");
    return {};
}

kit::ScriptValue handleHoistScriptCommand(TLItem& item, kit::ScriptCommand& command) {
    if (!isFirstCallOfCommand(command))
        return {};
    std::optional<QList<TLItem*>> rows = commandRows(command);
    if (!rows)
        return {};
    // Hoisting changes only what the window shows, so the outline need not be editable. An empty
    // list is no error here, unlike in the group command, and is passed on to the window.
    if (TLWindowController* front = frontWindow(item))
        front->setFocusItems(*rows);
    return {};
}

// There is no first-call check, because each receiving row expands its own subtree. One run for
// the whole command would leave the other receivers closed.
kit::ScriptValue handleExpandAllCommand(TLItem& item, kit::ScriptCommand&) {
    if (ContentTreeController* controller = contentTreeController(item))
        controller->setScriptExpanded(true, &item, true);
    return {};
}

// As with expanding, each receiving row is handled in its own call.
kit::ScriptValue handleCollapseAllCommand(TLItem& item, kit::ScriptCommand&) {
    if (ContentTreeController* controller = contentTreeController(item))
        controller->setScriptExpanded(false, &item, true);
    return {};
}

kit::ScriptValue handleCopyScriptCommand(TLItem& item, kit::ScriptCommand& command) {
    // The controller takes the whole command at once, so running it for each receiver would repeat
    // the same copy.
    if (!isFirstCallOfCommand(command))
        return {};
    ContentTreeController* controller = contentTreeController(item);
    return controller ? controller->handleCopyScriptCommand(command) : kit::ScriptValue();
}

kit::ScriptValue handlePasteScriptCommand(TLItem& item, kit::ScriptCommand& command) {
    ContentTreeController* controller = contentTreeController(item);
    return controller ? controller->handlePasteScriptCommand(command) : kit::ScriptValue();
}

kit::ScriptValue handleSelectScriptCommand(TLItem& item, kit::ScriptCommand& command) {
    if (!isFirstCallOfCommand(command))
        return {};
    // The null class lets objects of any kind through, since both rows and cells may be named.
    // They are told apart below.
    const std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(command, nullptr);
    ContentTreeController* controller = contentTreeController(item);
    if (!objects || !controller)
        return {};
    // When everything named is a cell, the first one is opened for editing instead of selecting
    // rows. An empty list is left to the controller.
    if (!objects->isEmpty() && requireObjectsInArray(*objects, {kit::ScriptClassDescription::forType<TLScriptCell>()})) {
        const TLScriptCell* cell = objects->first().as<TLScriptCell>();
        controller->scriptEditItem(cell->item(), cell->column(), kit::TextRange(-1, 1));
        return {};
    }
    return controller->handleSelectScriptCommand(command);
}

kit::ScriptValue handleReplaceScriptCommand(TLItem& item, kit::ScriptCommand& command) {
    // Works on one receiver per call, so there is no first-call check. The command is decoded into
    // the text system's pattern and then copied into the outline's own pattern type.
    VSScriptText::FindPattern found;
    TLOutline* outline = item.outline();
    if (!outline || !VSScriptText::findPatternForReplaceCommand(command, &found))
        return {};
    TLFindPattern pattern;
    pattern.findString = found.findString;
    pattern.replaceString = found.replaceString;
    pattern.caseSensitive = found.caseSensitive;
    QList<TLColumn*> columns;
    // The columns come from the schema rather than scriptColumns(), so no window's column order
    // enters into it.
    for (const TLColumn::Ptr& column : item.schema()->columns())
        columns.append(column.get());
    outline->replaceAllOfPattern(pattern, {&item}, columns, {});
    return {};
}

namespace {

using Binding = kit::ScriptClassBinding<TLItem>;

// A list as a property value; objectsOf() gives the same rows in the form that element accessors
// return.
kit::ScriptValue listOf(const QList<TLItem*>& rows) {
    kit::ScriptValue::List list;
    for (TLItem* row : rows)
        list.append(scriptObject(row));
    return list;
}

QList<kit::ScriptObject> objectsOf(const QList<TLItem*>& rows) {
    QList<kit::ScriptObject> objects;
    objects.reserve(rows.size());
    for (TLItem* row : rows)
        objects.append(scriptObject(row));
    return objects;
}

QList<kit::ScriptObject> cellsOf(TLItem& item) {
    QList<kit::ScriptObject> cells;
    std::shared_ptr<TLDocument> document = scriptDocument(item);
    // The root row has no cells, and without an open document there is no column order to list
    // them in.
    if (!item.parent() || !document)
        return cells;
    for (TLColumn* column : scriptColumns(*document))
        cells.append(kit::ScriptObject::of(TLScriptCell::make(&item, column)));
    return cells;
}

TLColumn* scriptColumnAt(TLItem& item, int index) {
    std::shared_ptr<TLDocument> document = scriptDocument(item);
    const QList<TLColumn*> columns = document ? scriptColumns(*document) : QList<TLColumn*>();
    return index >= 0 && index < columns.size() ? columns.at(index) : nullptr;
}

// Writes another cell's value into the column at the index (converted to that column's type).
void setCellFrom(TLItem& item, const TLScriptCell& cell, int index) {
    TLColumn* column = scriptColumnAt(item, index);
    if (!column)
        return;
    const QVariant value = cell.item()->valueForColumn(cell.column());
    // Equal types are compared by pointer and the value is stored unchanged. Otherwise the target
    // column's type converts it, as when a text cell is written into a date column.
    item.setValue(column->type() == cell.column()->type() ? value
                                                          : column->type()->convertedValue(value, cell.column()->type(), column),
                  column);
    nameUndo(item.undoManager(), "Change Cell Contents");
}

} // namespace

// A property given two functions can be read and set; one given a single function, such as
// scriptIdentifier or scriptLevel, is read-only. The element tables are called with an untyped
// object that Binding::self() turns back into the row.
void bind() {
    // Looked up once and captured by the copy function at the end, so the description has to
    // outlive the binding.
    const kit::ScriptClassDescription* rowClass = kit::ScriptClassDescription::classDescriptionForClass(QStringLiteral("TLItem"));
    Binding binding(QStringLiteral("TLItem"));
    binding
        .property(QStringLiteral("scriptIdentifier"), [](TLItem& item) { return item.identifier(); })
        .property(QStringLiteral("scriptName"), [](TLItem& item) { return item.displayStringForOutlineColumn(); })
        .property(QStringLiteral("scriptIndex"), [](TLItem& item) { return scriptIndex(item); },
                  [](TLItem& item, const kit::ScriptValue& value) { setScriptIndex(item, value.toInteger()); })
        .property(QStringLiteral("scriptLevel"), [](TLItem& item) { return item.level(); })
        .property(QStringLiteral("scriptStyle"), [](TLItem& item) { return kit::ScriptObject::of(item.style()); },
                  [](TLItem& item, const kit::ScriptValue& value) {
                      // The row's existing style object is changed in place rather than exchanged.
                      // A row without one ignores the assignment.
                      if (std::shared_ptr<VSStyle> style = item.style())
                          _TLScriptSetStyle(*style, value, QStringLiteral("a row"));
                  })
        .property(QStringLiteral("scriptDocument"), [](TLItem& item) { return kit::ScriptObject::of(scriptDocument(item)); })
        .property(QStringLiteral("scriptTopic"), [](TLItem& item) { return cellText(item, item.schema()->outlineColumn()); },
                  [](TLItem& item, const kit::ScriptValue& value) {
                      setCellText(item, item.schema()->outlineColumn(), value, "Change Topic");
                  })
        .property(QStringLiteral("scriptNote"), [](TLItem& item) { return cellText(item, item.schema()->noteColumn()); },
                  [](TLItem& item, const kit::ScriptValue& value) {
                      setCellText(item, item.schema()->noteColumn(), value, "Change Note");
                  })
        .property(QStringLiteral("topicCell"),
                  [](TLItem& item) { return kit::ScriptObject::of(cellInColumn(item, item.schema()->outlineColumn())); })
        .property(QStringLiteral("noteCell"),
                  [](TLItem& item) { return kit::ScriptObject::of(cellInColumn(item, item.schema()->noteColumn())); })
        .property(QStringLiteral("scriptState"),
                  [](TLItem& item) { return kit::ScriptValue::code(scriptStateInColumn(item, item.schema()->statusColumn())); },
                  [](TLItem& item, const kit::ScriptValue& value) {
                      // A null status column is caught by checkCheckboxColumn(), which reports the
                      // error to the script.
                      setScriptStateInColumn(item, value.toCode(), item.schema()->statusColumn());
                  })
        .property(QStringLiteral("scriptExpanded"),
                  [](TLItem& item) {
                      ContentTreeController* controller = contentTreeController(item);
                      // Expansion belongs to the window, so without one the property reads false,
                      // and setting it below has no effect.
                      return controller && controller->scriptExpandedForItem(&item);
                  },
                  [](TLItem& item, const kit::ScriptValue& value) {
                      if (ContentTreeController* controller = contentTreeController(item))
                          controller->setScriptExpanded(value.toBool(), &item, false);
                  })
        .property(QStringLiteral("scriptNoteExpanded"),
                  [](TLItem& item) {
                      ContentTreeController* controller = contentTreeController(item);
                      return controller && controller->scriptNoteExpandedForItem(&item);
                  },
                  [](TLItem& item, const kit::ScriptValue& value) {
                      if (ContentTreeController* controller = contentTreeController(item))
                          controller->setScriptNoteExpanded(value.toBool(), &item);
                  })
        .property(QStringLiteral("scriptIsVisible"),
                  [](TLItem& item) {
                      ContentTreeController* controller = contentTreeController(item);
                      return controller && controller->scriptVisibleForItem(&item);
                  })
        .property(QStringLiteral("scriptSelected"), [](TLItem& item) { return selectedItemSet(item).contains(&item); },
                  [](TLItem& item, const kit::ScriptValue& value) { setScriptSelected(item, value.toBool()); })
        .property(QStringLiteral("scriptSelectedRows"),
                  [](TLItem& item) {
                      const QList<TLItem*> selected = selectedItemSet(item);
                      // A set keeps the test quick for each descendant. Going through the
                      // descendants rather than the selection gives the result in outline order
                      // and leaves out the row itself.
                      const QSet<TLItem*> set(selected.begin(), selected.end());
                      QList<TLItem*> below;
                      for (TLItem* row : descendentOrder(item))
                          if (set.contains(row))
                              below.append(row);
                      return listOf(below);
                  })
        .property(QStringLiteral("scriptEmptyParagraphs"), [](TLItem&) { return kit::ScriptValue(kit::ScriptValue::List{}); })
        .elements(QStringLiteral("scriptChildren"),
                  {.valuesFor =
                       [](void* object) {
                           QList<TLItem*> children;
                           for (const TLItem::Ptr& child : Binding::self(object).children())
                               children.append(child.get());
                           return objectsOf(children);
                       },
                   .valueInAtIndex = [](void* object, int index) { return scriptObject(Binding::self(object).childAtIndex(index)); },
                   .valueInWithUniqueID =
                       [](void* object, const kit::ScriptValue& identifier) {
                           TLItem& item = Binding::self(object);
                           // Looks among direct children only; the descendants element below
                           // covers the whole subtree.
                           return scriptObject(item.childAtIndex(item.indexOfChildWithIdentifier(identifier.toText())));
                       },
                   .insertIn = [](void* object, const kit::ScriptObject& value,
                                  int index) { insertInScriptChildren(Binding::self(object), value, index); },
                   .removeFromAtIndex = [](void* object, int index) { removeFromScriptChildrenAtIndex(Binding::self(object), index); },
                   .replaceIn = [](void* object, const kit::ScriptObject& value,
                                   int index) { replaceInScriptChildren(Binding::self(object), value, index); }})
        .elements(QStringLiteral("descendents"),
                  {.valuesFor =
                       [](void* object) {
                           const std::vector<TLItem*>& rows = descendentOrder(Binding::self(object));
                           // Copied out of the shared cache, so a later call for another row can't
                           // change this list.
                           return objectsOf(QList<TLItem*>(rows.begin(), rows.end()));
                       },
                   .valueInAtIndex =
                       [](void* object, int index) { return scriptObject(valueInDescendentsAtIndex(Binding::self(object), index)); },
                   .valueInWithUniqueID =
                       [](void* object, const kit::ScriptValue& identifier) {
                           TLItem& item = Binding::self(object);
                           TLOutline* outline = item.outline();
                           TLItem* row = outline ? outline->itemForIdentifier(identifier.toText()) : nullptr;
                           // The look-up covers the whole outline, so a match elsewhere has to be
                           // turned away. Without this test a script could reach a row through one
                           // that doesn't contain it.
                           return row && row->isDescendantOfItem(&item) ? scriptObject(row) : kit::ScriptObject();
                       },
                   .insertIn = [](void* object, const kit::ScriptObject& value,
                                  int index) { insertInDescendents(Binding::self(object), value, index); },
                   .removeFromAtIndex = [](void* object, int index) { removeFromDescendentsAtIndex(Binding::self(object), index); },
                   .replaceIn = [](void* object, const kit::ScriptObject& value,
                                   int index) { replaceInDescendents(Binding::self(object), value, index); }})
        .elements(QStringLiteral("columnValueArray"),
                  {.valuesFor = [](void* object) { return cellsOf(Binding::self(object)); },
                   .valueInAtIndex =
                       [](void* object, int index) {
                           TLItem& item = Binding::self(object);
                           // The root row is excluded, in line with cellsOf().
                           TLColumn* column = item.parent() ? scriptColumnAt(item, index) : nullptr;
                           return column ? kit::ScriptObject::of(TLScriptCell::make(&item, column)) : kit::ScriptObject();
                       },
                   .valueInWithUniqueID =
                       [](void* object, const kit::ScriptValue& identifier) {
                           TLItem& item = Binding::self(object);
                           TLColumn* column = item.schema()->valueInColumnsWithUniqueID(identifier.toText());
                           // The status column is not offered as a cell by identifier or by name;
                           // scripts reach its value through scriptState.
                           return column && !column->isStatusColumn() && item.parent()
                                      ? kit::ScriptObject::of(TLScriptCell::make(&item, column))
                                      : kit::ScriptObject();
                       },
                   .valueInWithName =
                       [](void* object, const QString& name) {
                           TLItem& item = Binding::self(object);
                           TLColumn* column = item.schema()->valueInColumnsWithName(name);
                           return column && !column->isStatusColumn() && item.parent()
                                      ? kit::ScriptObject::of(TLScriptCell::make(&item, column))
                                      : kit::ScriptObject();
                       },
                   .insertIn =
                       [](void* object, const kit::ScriptObject& value, int index) {
                           const TLScriptCell* cell = value.as<TLScriptCell>();
                           if (!cell)
                               throw kit::Exception::invalidArgument(QStringLiteral("Argument must be a cell"));
                           // Inserting a cell adds no column. It overwrites this row's value in
                           // the column already at that index, just as replacing a cell does.
                           setCellFrom(Binding::self(object), *cell, index);
                       },
                   .removeFromAtIndex =
                       [](void* object, int index) {
                           TLItem& item = Binding::self(object);
                           if (TLColumn* column = scriptColumnAt(item, index)) {
                               // Removing a cell empties this row's value, while the column stays
                               // for all rows. An index without a column does nothing.
                               item.setValue(QVariant(), column);
                               nameUndo(item.undoManager(), "Change Cell Contents");
                           }
                       },
                   .replaceIn =
                       [](void* object, const kit::ScriptObject& value, int index) {
                           const TLScriptCell* cell = value.as<TLScriptCell>();
                           if (!cell)
                               throw kit::Exception::invalidArgument(QStringLiteral("Can only replace cells with other cells"));
                           setCellFrom(Binding::self(object), *cell, index);
                       }})
        .elements(QStringLiteral("scriptConduitSettingDomains"),
                  {.valuesFor =
                       [](void* object) {
                           TLItem& item = Binding::self(object);
                           QList<kit::ScriptObject> domains;
                           // A fresh proxy is made on each access, holding the row and the
                           // domain's name. Two look-ups of one domain therefore give different
                           // objects for the same settings.
                           for (const QString& name : item.conduitSettingDomainNames())
                               domains.append(kit::ScriptObject::of(
                                   std::make_shared<TLConduitSettingsDomainScriptProxy>(item.shared_from_this(), name)));
                           return domains;
                       },
                   .valueInAtIndex =
                       [](void* object, int index) {
                           TLItem& item = Binding::self(object);
                           const QStringList names = item.conduitSettingDomainNames();
                           // Indexes follow the order of conduitSettingDomainNames(), the same as
                           // the full list above. Unlike look-up by identifier, an index only
                           // reaches domains that are already there.
                           return index >= 0 && index < names.size()
                                      ? kit::ScriptObject::of(std::make_shared<TLConduitSettingsDomainScriptProxy>(
                                            item.shared_from_this(), names.at(index)))
                                      : kit::ScriptObject();
                       },
                   .valueInWithUniqueID =
                       [](void* object, const kit::ScriptValue& identifier) {
                           // A domain named here exists as soon as a script writes through it.
                           return kit::ScriptObject::of(std::make_shared<TLConduitSettingsDomainScriptProxy>(
                               Binding::self(object).shared_from_this(), identifier.toText()));
                       },
                   .insertIn =
                       [](void*, const kit::ScriptObject&, int) {
                           _TLConduitSettingDomainAccessError(QStringLiteral(
                               "Conduit setting domains may not be explicitly inserted.  Instead, just refer to the domain "
                               "you want by 'id' and it will be created implicitly."));
                       },
                   .removeFromAtIndex =
                       [](void*, int) {
                           _TLConduitSettingDomainAccessError(
                               QStringLiteral("Conduit setting domains may not be explicitly removed or replaced."));
                       },
                   .replaceIn =
                       [](void*, const kit::ScriptObject&, int) {
                           _TLConduitSettingDomainAccessError(
                               QStringLiteral("Conduit setting domains may not be explicitly removed or replaced."));
                       }})
        .handler(QStringLiteral("handleGroupScriptCommand"), &handleGroupScriptCommand)
        .handler(QStringLiteral("handleUngroupScriptCommand"), &handleUngroupScriptCommand)
        .handler(QStringLiteral("handleHoistScriptCommand"), &handleHoistScriptCommand)
        .handler(QStringLiteral("handleExpandAllCommand"), &handleExpandAllCommand)
        .handler(QStringLiteral("handleCollapseAllCommand"), &handleCollapseAllCommand)
        .handler(QStringLiteral("handleCopyScriptCommand"), &handleCopyScriptCommand)
        .handler(QStringLiteral("handlePasteScriptCommand"), &handlePasteScriptCommand)
        .handler(QStringLiteral("handleSelectScriptCommand"), &handleSelectScriptCommand)
        .handler(QStringLiteral("handleReplaceScriptCommand"), &handleReplaceScriptCommand)
        .objectSpecifier([](TLItem& item) { return objectSpecifier(item); })
        .newPlaceholder([](const kit::ScriptClassDescription* targetClass) { return VFScriptPlaceholder::make(targetClass); })
        .copy([rowClass](TLItem& item) {
            // The source window's editor state is taken now, when the script asks for the copy,
            // while the destination's is looked up when the copy is placed. It is null for a row
            // whose document has no window.
            TLWindowController* front = frontWindow(item);
            return kit::ScriptObject(std::make_shared<TLItemCopyScriptPlaceholder>(
                rowClass, item, front ? front->editorState() : nullptr));
        });
    // Cells and setting domains are reached through rows, so their bindings are registered along
    // with this one.
    TLScriptCell::bind();
    TLConduitSettingsDomainScriptProxy::bind();
}

} // namespace TLItemScriptability

void _TLScriptSetStyle(VSStyle& style, const kit::ScriptValue& value, const QString& noun) {
    // A missing value clears the style: local attributes and inherited named styles both go. It is
    // tested first, so it isn't mistaken for something that isn't a style.
    if (value.isMissing()) {
        style.removeLocallyDefinedAttributesAndInheritedNamedStyles();
        return;
    }
    if (const VSStyle* given = value.toObject().as<VSStyle>()) {
        // The given style is applied to the existing object, so whoever holds that object keeps it
        // and sees the change.
        style.setStyle(*given);
        return;
    }
    // The noun completes the message, as in "Attempt to set a row style to something that isn't a
    // style", so each caller passes it with its article.
    throw kit::Exception::invalidArgument(
        kit::localizedFormat(QStringLiteral("Attempt to set %@ style to something that isn't a style"), {noun}));
}
