/*
 * Supplies the printing view with rows and columns from the window's outline and editor state,
 * under the print options. Filter, note and expansion options are read from the view's print info
 * at the moment a row is judged or added, so the view has to store new options before it rebuilds
 * the tree. Item expansion set through this controller stays in its own set, apart from the
 * window's. Page variables pass through to the book of the document that holds the outline.
 */
#include "App/Interface/Printing/TLPrintingTreeController.h"

#include "App/Documents/TLDocument.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/Interface/Printing/TLPrintingOutlineView.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"

TLPrintingTreeController::TLPrintingTreeController(TLPrintingOutlineView* printingOutlineView,
                                                   TLOutlineView* originalOutlineView, TLOutline* outline,
                                                   TLEditorState* editorState)
    : m_printingOutlineView(printingOutlineView)
    , m_originalOutlineView(originalOutlineView)
    , m_columnMap(std::make_unique<ColumnMap>()) {
    // Editor state and outline have to be set before updateColumns(), which does nothing if either
    // is null.
    setEditorState(editorState);
    setOutline(outline);
    if (outline)
        updateColumns();
    // A filtered window prints filtered.
    if (m_originalOutlineView && m_originalOutlineView->treeController())
        setOutlineFilter(m_originalOutlineView->treeController()->outlineFilter());
}

TLPrintingTreeController::~TLPrintingTreeController() = default;

void TLPrintingTreeController::invalidate() {
    // With the view pointer null, updateColumns(), visibilityForItem() and outlineViewWillAddRow()
    // fall back to their early returns, so a late call no longer reaches the view.
    m_printingOutlineView = nullptr;
    m_originalOutlineView = nullptr;
    m_columnMap.reset();
    CommonContentItemTreeController::invalidate();
}

TLPrintingOutlineView* TLPrintingTreeController::printingOutlineView() const {
    return m_printingOutlineView;
}

void TLPrintingTreeController::updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) {
    CommonContentItemTreeController::updateTableColumn(tableColumn, modelColumn, m_printingOutlineView, true);
}

TLTableColumnCellCreator::Ptr TLPrintingTreeController::dataCellCreatorForModelColumn(const TLColumn* column,
                                                                                      TLOutlineView* outlineView) {
    return CommonContentItemTreeController::dataCellCreatorForModelColumn(column, outlineView, true);
}

void TLPrintingTreeController::updateColumns() {
    TLOutline* o = outline();
    TLEditorState* state = editorState();
    if (!m_printingOutlineView || !o || !state || !m_columnMap)
        return;
    TLSchema* schema = o->baseSchema();
    TLRowLayout* layout = m_printingOutlineView->defaultRowLayout();
    // Reads and clears the flag in one step, so an earlier column removal counts as a change once.
    // The |= below does not short-circuit, so the columns are synchronized even when the flag was
    // already set.
    bool changed = std::exchange(m_hasPerformedColumnRemoval, false);
    changed |= synchronizeLayoutColumns(
        layout, [&](TLColumn* column) { return !state->editorStateForColumn(column)->hidden(); },
        [&](TLColumn* column, int position) {
            m_columnMap->makeTableColumnFromItemTreeColumn(itemTreeColumnForColumn(column), layout, position, *this);
        });
    TLTableColumn* inlineNote = layout->inlineNoteTextColumn();
    // The note column follows the window's inline notes setting. It is rebuilt only when absent or
    // made for another model column; if the schema has no note column, the old one is removed and
    // none replaces it.
    if (!state->notesDisplayedInline()) {
        if (inlineNote)
            m_columnMap->removeInlineNoteTextColumnFromLayout(layout, this);
    } else if (TLColumn* noteColumn = schema->noteColumn();
               !inlineNote || m_columnMap->modelColumnForViewColumn(inlineNote) != noteColumn) {
        if (inlineNote)
            m_columnMap->removeInlineNoteTextColumnFromLayout(layout, this);
        if (noteColumn)
            m_columnMap->makeInlineNoteTextColumnFromModelColumn(noteColumn, layout, *this);
    }
    if (changed) {
        // The one write printing makes to the window's state.
        if (TLTableColumn* outlineColumn = layout->outlineColumn())
            state->editorStateForColumn(schema->outlineColumn())->setWidth(outlineColumn->width());
        m_printingOutlineView->layoutCells();
        m_printingOutlineView->scheduleTile();
    }
}

// --- The print options

bool TLPrintingTreeController::isItemExpanded(const TLItem* item) const {
    // Looks only in the controller's own set, keyed by item pointer, so expanding an item for
    // print does not expand it in the window.
    return m_expanded.contains(item);
}

void TLPrintingTreeController::setItemExpanded(const TLItem* item, bool expanded) {
    if (expanded)
        m_expanded.insert(item);
    else
        m_expanded.remove(item);
}

void TLPrintingTreeController::setItemsExpanded(const QList<const TLItem*>& items, bool expanded) {
    for (const TLItem* item : items)
        setItemExpanded(item, expanded);
}

int TLPrintingTreeController::visibilityForItem(const TLItem* item) const {
    const int base = CommonContentItemTreeController::visibilityForItem(item);
    // An item the base already hides stays hidden: the status option can only take rows away,
    // never bring one back.
    if (base == 0 || !m_printingOutlineView || !outline())
        return base;
    const kit::PrintInfo& printInfo = m_printingOutlineView->printInfo();
    if (!filterRowsByStatus(printInfo))
        return base;
    const TLColumn* status = outline()->baseSchema()->statusColumn();
    // Without a status column there is no state to judge by, so the option has no effect.
    if (!status)
        return base;
    const int state = item->stateInColumn(status);
    // Checked rows with mask 2, unchecked ones with any other; a partly checked parent prints under both.
    const bool stays = statusFilterMask(printInfo) == 2
                           ? (state == TLCheckboxStateChecked || state == TLCheckboxStateIndeterminate)
                           : (state == TLCheckboxStateUnchecked || state == TLCheckboxStateNone ||
                              state == TLCheckboxStateIndeterminate);
    // With mask 2 a checked row keeps the base value and an unchecked one becomes 0; with mask 1
    // it is the other way round.
    return stays ? base : 0;
}

void TLPrintingTreeController::outlineViewWillAddRow(TLOutlineView*, TLOutlineRow* row) {
    if (!m_printingOutlineView || !row || !row->item())
        return;
    const kit::PrintInfo& printInfo = m_printingOutlineView->printInfo();
    TLItem* item = row->item();
    // The root is left out of the lookups in the saved editor state, but the options that open
    // everything apply to it as well.
    const bool isRoot = outline() && item == outline()->rootItem();
    TLEditorState* state = editorState();
    // Notes and rows are only ever opened here, never closed. Value 1 opens every note; with other
    // values a note opens if the window's editor state has it open.
    if (includeNotes(printInfo)) {
        if (noteExpansion(printInfo) == 1)
            row->setNoteExpanded(true);
        else if (!isRoot && state && state->itemNoteWithIDExpanded(item->identifier()))
            row->setNoteExpanded(true);
    }
    const TLOutlineFilter::Ptr& filter = outlineFilter();
    // A flat-list filter skips row expansion altogether, while the notes above are still opened.
    // In other cases expansion 1 opens each row that can open, and other values follow the editor
    // state.
    if (!filter || filter->displayStyle() != FilterDisplayStyle::FlatList) {
        if (itemExpansion(printInfo) == 1) {
            if (row->isExpandable())
                row->setIsExpanded(true);
        } else if (!isRoot && state && state->itemWithIDExpanded(item->identifier())) {
            row->setIsExpanded(true);
        }
    }
}

// --- Answers from the outline and the window

std::shared_ptr<VSStyle> TLPrintingTreeController::outlineViewBaseStyle(TLOutlineView*) {
    return outline() ? outline()->baseStyle() : nullptr;
}

std::shared_ptr<VSStyleContext> TLPrintingTreeController::styleContextForOutlineView(TLOutlineView*) {
    return outline() ? outline()->styleContext() : nullptr;
}

TLBook* TLPrintingTreeController::book() const {
    // The book is found through the document that holds the outline, so it is null when there is
    // no such document.
    const auto document = TLDocument::documentWithOutline(outline());
    return document ? document->book() : nullptr;
}

void TLPrintingTreeController::takeValue(const QVariant& value, const QString& variableIdentifier) {
    // Without a book the value is dropped silently, so callers need not check first.
    if (TLBook* b = book())
        b->variableDomain().takeValue(value, variableIdentifier);
}
