// Cell editing commands of the outline view that need the model: joining two neighbouring rows, removing an empty
// row, the date and time commands, spell checking, drags and the clean-up of styled text pasted into an outline
// that keeps little or no formatting.

#include "App/Content/ContentTreeController.h"

#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"

namespace {

// Doubles as "no text junction" in the joins and as "append at the end" when children are moved.
constexpr int NotFound = -1;

// A null column or one without a type counts as not text, so callers may pass the result of a
// failed column lookup straight in.
bool isTextColumn(const TLColumn* column) {
    return column && column->type() && column->type()->valuesInheritFromClass(TLValueClass::TextStorage);
}

// Check boxes are recognised by their value class. The joins treat them apart because their state
// is compared between the two rows, whereas other cells are tested for emptiness.
bool isCheckboxColumn(const TLColumn* column) {
    return column && column->type() && column->type()->valuesInheritFromClass(TLValueClass::Population);
}

} // namespace

// --- Rows empty enough to delete, and joins

bool ContentTreeController::outlineViewIsEmptyEnoughToDeleteInNode(TLOutlineView*, TLItemTreeNode* node,
                                                                   TLTableColumn* viewColumn) {
    // A null node gives a null item, which ends in the answer false, so the row is kept.
    TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr;
    TLColumn* column = m_columnMap->modelColumnForViewColumn(viewColumn);
    // A cell of no model column tells nothing about the row: keep it.
    return item && column && item->isEmptyEnoughToDeleteInColumn(column);
}

// Calls the block once per column in rank order, passing the row whose cell has to give way in a
// join. With columns A, B, C and a merge at B, the block sees A with the subsequent row, then B
// and C with the preceding one. _canMergePrecedingItem and _mergeItem share this walk, so the
// cells tested are the cells later filled; change the rule here and both follow.
void ContentTreeController::_enumerateCellsFromPrecedingItem(
    TLItem* preceding, TLItem* subsequent, TLColumn* mergeColumn,
    const std::function<void(TLColumn*, TLItem*, bool*)>& block) const {
    TLOutline* o = outline();
    if (!o)
        return;
    // Read as one line, P's cells then S's: left of the merge column the cells that would end up there are S's.
    bool reachedMergeColumn = false;
    for (TLColumn* column : o->baseSchema()->columnsSortedByRankInEditorState(editorState(), false)) {
        // Once set, the flag stays set, so the merge column itself and the columns after it belong
        // to the preceding row. If the merge column is not in the list, the subsequent row is
        // passed throughout.
        reachedMergeColumn = reachedMergeColumn || column == mergeColumn;
        bool stop = false;
        block(column, reachedMergeColumn ? preceding : subsequent, &stop);
        if (stop)
            return;
    }
}

// Decides whether two rows can become one without losing a value. With columns A, B, C and a text
// merge at B, the subsequent row's A and the preceding row's C must be empty, while both B cells
// may hold text because they are joined.
bool ContentTreeController::_canMergePrecedingItem(TLItem* preceding, TLItem* subsequent, TLColumn* mergeColumn) const {
    if (!preceding || !subsequent || !mergeColumn)
        return false;
    bool canMerge = true;
    _enumerateCellsFromPrecedingItem(preceding, subsequent, mergeColumn, [&](TLColumn* column, TLItem* row, bool* stop) {
        if (isCheckboxColumn(column)) {
            // Both rows are read here, whichever one the walk passed, since a single row survives
            // and can show just one state.
            if (preceding->stateInColumn(column) != subsequent->stateInColumn(column)) {
                canMerge = false;
                *stop = true;
            }
            return;
        }
        // Text in the merge column is appended, so it needs no empty cell. A merge column of
        // another type falls through to the emptiness test.
        if (column == mergeColumn && isTextColumn(column))
            return;
        if (!column->type()->isEmptyValue(row->valueForColumn(column))) {
            canMerge = false;
            *stop = true;
        }
    });
    return canMerge;
}

// Moves the values and children of the subsequent row into the preceding one, then deletes the
// subsequent row. Expects a pair that _canMergePrecedingItem accepted: cells left of the merge
// column are not copied, and non-text cells from it onwards are overwritten. Returns the length of
// the kept text before the join, or NotFound when the merge column holds no text.
int ContentTreeController::_mergeItem(TLItem* subsequent, TLItem* preceding, TLColumn* mergeColumn) {
    int junction = NotFound;
    _enumerateCellsFromPrecedingItem(preceding, subsequent, mergeColumn, [&](TLColumn* column, TLItem* row, bool*) {
        // Left of the merge column the preceding row keeps its own values; the subsequent row's
        // cells there were required to be empty.
        if (row != preceding)
            return;
        // The check boxes agree (or no join is offered): there is nothing to take.
        if (isCheckboxColumn(column))
            return;
        if (!isTextColumn(column)) {
            preceding->setValue(subsequent->valueForColumn(column), column);
            return;
        }
        // Whether P had text is asked before the request that makes it some.
        const bool precedingHadText = preceding->valueForColumn(column).value<TLTextStoragePtr>() != nullptr;
        const TLTextStoragePtr kept = preceding->valueForColumn(column, true).value<TLTextStoragePtr>();
        // Measured before anything is appended: "abc" joined with "def" gives 3, the place between
        // the two in "abcdef".
        if (column == mergeColumn)
            junction = kept ? kept->length() : 0;
        const TLTextStoragePtr taken = subsequent->valueForColumn(column).value<TLTextStoragePtr>();
        if (!precedingHadText || !kept) {
            if (!taken) {
                preceding->setValue(subsequent->valueForColumn(column), column);
                return;
            }
            // A copy that shows in P's cell, so that S keeps its own text for undo.
            auto copy = std::make_shared<TLTextStorage>(*taken);
            // The copied text takes over the base style of the cell it moves into, while its runs
            // keep their own styling.
            if (kept)
                copy->setBaseStyle(kept->baseStyle());
            preceding->setValue(QVariant::fromValue(copy), column);
        } else if (taken && !taken->isEmpty()) {
            // The joined text is built in a new storage and then set as the value, so the storage
            // held so far is not altered.
            auto joined = std::make_shared<TLTextStorage>(*kept);
            joined->appendStyledText(*taken);
            preceding->setValue(QVariant::fromValue(joined), column);
        }
    });
    // The children are gathered in a separate list first, because moving them changes the
    // collection being walked.
    QList<TLItem*> children;
    for (const auto& child : subsequent->children())
        children << child.get();
    if (!children.isEmpty()) {
        // Below the kept row the children go last; when S was its child, they take S's place, keeping the order
        // they showed in.
        const int index = subsequent->parent() == preceding ? subsequent->indexInParent() : NotFound;
        preceding->moveExistingItems(children, index);
    }
    // Queued model changes are flushed before the node is looked up and expanded, so that the view
    // works on the rows as they are after the move.
    flushQueuedChanges();
    if (TLItemTreeNode* node = nodeForObject(preceding))
        if (TLOutlineView* view = outlineViewIfLoaded())
            view->setNodeExpanded(node, true);
    // Must come last: the children have to be moved out first, or they would go with their parent.
    subsequent->deleteFromParent();
    return junction;
}

// Offers the next visible row as a partner for joining, or null. Neighbours are taken in display
// order, so the two rows may be parent and child or lie at different levels.
TLItemTreeNode* ContentTreeController::outlineViewMergeableNodeAfterNode(TLOutlineView*, TLItemTreeNode* node,
                                                                        TLTableColumn* viewColumn) {
    TLItemTreeNode* next = node ? node->nextVisibleNode() : nullptr;
    if (!next)
        return nullptr;
    return _canMergePrecedingItem(node->transitivelyRepresentedObject(), next->transitivelyRepresentedObject(),
                                  m_columnMap->modelColumnForViewColumn(viewColumn))
               ? next
               : nullptr;
}

TLItemTreeNode* ContentTreeController::outlineViewMergeableNodeBeforeNode(TLOutlineView*, TLItemTreeNode* node,
                                                                         TLTableColumn* viewColumn) {
    TLItemTreeNode* previous = node ? node->previousVisibleNode() : nullptr;
    if (!previous)
        return nullptr;
    // The earlier row goes first here: the previous node is the one kept, and the node asked about
    // is the one merged away.
    return _canMergePrecedingItem(previous->transitivelyRepresentedObject(), node->transitivelyRepresentedObject(),
                                  m_columnMap->modelColumnForViewColumn(viewColumn))
               ? previous
               : nullptr;
}

// Shared end of both merge commands. Returns nothing, and changes nothing, when a row or the
// column cannot be resolved; otherwise the selection to show in the kept row.
std::optional<TLSelection> ContentTreeController::mergeIntoPrecedingNode(TLItemTreeNode* preceding,
                                                                         TLItemTreeNode* subsequent,
                                                                         TLTableColumn* viewColumn) {
    TLItem* kept = preceding ? preceding->transitivelyRepresentedObject() : nullptr;
    TLItem* merged = subsequent ? subsequent->transitivelyRepresentedObject() : nullptr;
    TLColumn* column = m_columnMap->modelColumnForViewColumn(viewColumn);
    if (!kept || !merged || !column || !viewColumn)
        return std::nullopt;
    const int junction = _mergeItem(merged, kept, column);
    // With a text junction the selection is an empty range at the seam, so typing goes on where
    // the two texts meet. Without one, the range carries NotFound as its location.
    return TLSelection::withNode(preceding, viewColumn->identifier(),
                                 junction != NotFound ? kit::TextRange(junction, 0) : kit::TextRange(NotFound, 2));
}

std::optional<TLSelection> ContentTreeController::outlineViewMergeNodeWithNextNode(TLOutlineView*, TLItemTreeNode* node,
                                                                                   TLItemTreeNode* next,
                                                                                   TLTableColumn* viewColumn) {
    return mergeIntoPrecedingNode(node, next, viewColumn);
}

std::optional<TLSelection> ContentTreeController::outlineViewMergeNodeWithPreviousNode(TLOutlineView*,
                                                                                       TLItemTreeNode* node,
                                                                                       TLItemTreeNode* previous,
                                                                                       TLTableColumn* viewColumn) {
    // The arguments swap places compared with the command above: here the edited node is merged
    // away and its predecessor stays.
    return mergeIntoPrecedingNode(previous, node, viewColumn);
}

// --- Field editor commands

bool ContentTreeController::outlineViewValidateAction(TLOutlineView* view, const QString& action) {
    // Actions other than the date commands are not restricted here.
    if (!TLFieldEditor::dateInsertionCommands().contains(action))
        return true;
    // No column here holds calendar dates as text values: the commands type into text cells only.
    return view && isTextColumn(m_columnMap->modelColumnForViewColumn(view->editingColumn()));
}

bool ContentTreeController::outlineViewTextViewDoCommandBySelector(TLOutlineView*, QTextEdit*, const QString&) {
    // The date commands insert their text through the field editor itself; nothing else is taken here.
    return false;
}

bool ContentTreeController::outlineViewDoCommandBySelector(TLOutlineView*, const QString& selector) {
    if (selector == QLatin1String("checkSpelling:")) {
        if (TLWindowController* controller = windowController())
            controller->tryToPerform(selector, nullptr);
        // The selector counts as handled even when there is no window controller to pass it to.
        return true;
    }
    return false;
}

// The three drag callbacks pass the event on to the window controller and do nothing without one.
void ContentTreeController::outlineViewDraggingEntered(TLOutlineView* view, QDropEvent* info) {
    if (TLWindowController* controller = windowController())
        controller->outlineViewDraggingEntered(view, info);
}

void ContentTreeController::outlineViewDraggingExited(TLOutlineView* view, QDropEvent* info) {
    if (TLWindowController* controller = windowController())
        controller->outlineViewDraggingExited(view, info);
}

void ContentTreeController::outlineViewDraggingPerformed(TLOutlineView* view, QDropEvent* info) {
    if (TLWindowController* controller = windowController())
        controller->outlineViewDraggingPerformed(view, info);
}

// Strips pasted styling down to what the outline permits, changing the styles of the given text in
// place before it is inserted.
void ContentTreeController::outlineViewWillPasteStyledTextStorage(TLOutlineView*, VSStyledTextStorage& text,
                                                                  QTextEdit*) {
    TLOutline* o = outline();
    if (!o)
        return;
    const auto& features = o->supportedFeatures();
    // Cleaning goes ahead when styling is unsupported or limited. An outline with full styling, or
    // one without a feature description, takes the text unchanged.
    if (!features || (features->supportsStyling() && !features->supportsOnlyLimitedStyling()))
        return;
    const QSet<const VSStyleAttribute*>& allowed = o->limitedStylingAttributes();
    for (const std::shared_ptr<VSStyle>& style : text.stylesForRange(kit::TextRange(0, text.length()))) {
        // The base style is the cell's own (the row's): only the pasted runs are cleaned.
        if (!style || style == text.baseStyle() || !style->hasLocallyDefinedAttributes() ||
            style->copyLocallyDefinedAttributes().isEmpty())
            continue;
        // The predicate accepts an attribute if it is in the outline's limited set; a null
        // attribute is rejected.
        style->filterLocallyDefinedAttributesUsingPredicate(
            [&](const VSStyleAttribute* attribute, const QVariant&) { return attribute && allowed.contains(attribute); },
            false);
    }
}
