// The content pane's view state: switching between inline notes and the note pane, restoring the selection,
// scroll position and zoom when an outline is shown, writing them into the editor state before a save, and the
// note split view and scroll views' delegate answers.

#include "App/Content/ColumnMap.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentView.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Platform/Kit/Box.h"
#include "Platform/Kit/ScrollView.h"
#include "Platform/Kit/StackView.h"
#include "Platform/Kit/Window.h"

#include <QTextEdit>

#include <cmath>
#include <optional>

namespace {

// The note pane keeps at least this much of the split view for the outline and for itself.
constexpr double MinimumPaneHeight = TLContentViewController::MinimumNotePaneHeight;

// True when the responder is the view or lies inside it; a null on either side gives false. Qt's
// ancestor test stays within one window, so a widget in a separate window counts as outside.
bool isOrContains(const QWidget* view, const QWidget* responder) {
    return view && responder && (view == responder || view->isAncestorOf(responder));
}

} // namespace

// Whether the pane is shown is read from the split view's parent, not from a flag of its own.
// Moving the split view in or out of the content view is therefore what changes the answer, and
// documentSettingsDidChange relies on that to tell whether a swap is due.
bool TLContentViewController::notePaneIsShown() const {
    return m_splitView && m_tlContentView && m_splitView->parentWidget() == m_tlContentView.data();
}

// --- Inline notes or the note pane

void TLContentViewController::documentSettingsDidChange() {
    loadViewIfNeeded();
    if (!m_editorState || !m_splitView || !m_tlContentView || !m_outlineScrollView)
        return;
    // Remembered before anything moves, because taking a view out of the window can cost it the
    // focus.
    QWidget* firstResponder = windowFirstResponder();
    // While this is set, splitViewDidResizeSubviews ignores the resizes caused here. Without it
    // the passing sizes of the rearrangement would be stored as the user's note height.
    m_updatingSplitView = true;

    const bool notesInline = m_editorState->notesDisplayedInline();
    if (notesInline && notePaneIsShown()) {
        // The note text is about to leave the window, so the outline takes the focus while both
        // are still in place.
        if (isOrContains(m_noteTextView, firstResponder))
            makeOutlineViewFirstResponder();
        if (m_treeController && m_outlineView)
            m_treeController->updateInlineNoteColumnForRowLayout(m_outlineView->defaultRowLayout());
        // The outline scroll view takes the split view's place.
        m_splitView->hide();
        m_splitView->setParent(nullptr);
        // The scroll view is a child of the split view up to this point and has to be moved out to
        // stay on screen. Qt hides a widget when its parent changes, hence the explicit show
        // below.
        m_outlineScrollView->setParent(m_tlContentView);
        m_outlineScrollView->setGeometry(m_tlContentView->rect());
        m_outlineScrollView->show();
        if (m_outlineView)
            m_outlineView->viewport()->update();
    } else if (!notesInline && !notePaneIsShown()) {
        // Taken while the scroll view still fills the content view; the split view then starts out
        // in the same place.
        const QRect frame = m_outlineScrollView->geometry();
        m_splitView->setParent(m_tlContentView);
        m_splitView->setGeometry(frame);
        m_splitView->show();
        // The outline is the upper pane, just before the note.
        m_splitView->insertWidget(0, m_outlineScrollView);
        m_outlineScrollView->show();
        // These settings go by index, so they can come only after the outline has been inserted at
        // 0 and the note has become 1. The outline cannot be collapsed and takes up extra height,
        // while the note can be collapsed and keeps its height.
        m_splitView->setCollapsible(0, false);
        m_splitView->setCollapsible(1, true);
        m_splitView->setStretchFactor(0, 1);
        m_splitView->setStretchFactor(1, 0);
        m_splitView->setGeometry(m_tlContentView->rect());
        m_splitView->adjustSubviews();
        if (m_treeController && m_outlineView)
            m_treeController->updateInlineNoteColumnForRowLayout(m_outlineView->defaultRowLayout());
    }

    // Runs also when the pane was already shown, since the saved note height or its expanded state
    // may be what changed.
    if (!notesInline) {
        restoreNotePaneDivider();
        // The divider may have moved over the selected row, so a single selected row is brought
        // back into view. A larger selection is left where it is.
        if (m_outlineView && m_outlineView->selectedRowCount() == 1)
            m_outlineView->scrollSelectedRowsToVisible();
    }

    // Give the focus back where it was, or to the outline when that view left the window.
    if (TLWindowController* windowController = m_parentWindowController.data();
        windowController && windowController->isWindowLoaded()) {
        kit::Window* window = windowController->window();
        // Three cases: a view still in this window gets the focus back, one that has left it is
        // replaced by the outline, and when nothing had the focus nothing is done. If the window
        // refuses the chosen view, the outline is made first responder instead.
        QWidget* responder = firstResponder;
        if (responder && responder->window() != window)
            responder = m_outlineView;
        if (responder && responder != window->firstResponder() && !window->makeFirstResponder(responder))
            makeOutlineViewFirstResponder();
    }
    m_updatingSplitView = false;
}

// Places the divider from the saved note height. The split view and the editor state must exist;
// the callers test for both.
void TLContentViewController::restoreNotePaneDivider() {
    // A split view not laid out yet has no room to divide: the divider is placed when it first gets its size.
    m_pendingNotePaneDivider = m_splitView->height() <= m_splitView->handleWidth();
    if (m_pendingNotePaneDivider)
        return;
    const double maximum = m_splitView->maxPossiblePositionOfDividerAtIndex(0);
    const float noteHeight = float(m_editorState->noteHeight());
    // The position is measured from the top, so the note height is subtracted from the largest
    // position: with a maximum of 600 and a saved height of 150, the divider goes to 450. A saved
    // height below the minimum is raised to it. A note that is not expanded gets the maximum
    // itself, which leaves it no room.
    const double position = m_editorState->noteExpanded()
                                ? double(float(maximum) - std::max(noteHeight, float(MinimumPaneHeight)))
                                : maximum;
    m_splitView->setPositionOfDividerAtIndex(position, 0);
}

// --- Outline change

void TLContentViewController::outlineWillChange() {
    // The note is taken off display while the tree controller is still there. The selection update
    // comes last, so that it runs after the old controller has been released.
    _stopDisplayingNoteItem();
    _releaseContentTreeController();
    m_blankNoteTextStorage.reset();
    _outlineViewSelectionDidChange(nullptr);
}

// Builds the tree controller for the new outline and then replays the view state that
// documentWillSaveWithAutosaving stored. The two methods have to agree on what the saved
// identifiers mean.
void TLContentViewController::outlineDidChangeTo(TLOutline* outline) {
    TLWindowController* windowController = m_parentWindowController.data();
    if (!windowController)
        return;
    if (outline != windowController->outline())
        VBAssertionFailed("outline == parentWindowController.outline", __FILE__, __LINE__);
    // The tree controller follows the window controller's outline; the view state is restored against it.
    outline = windowController->outline();
    if (!outline)
        return;

    _createContentTreeController();
    _outlineViewSelectionDidChange(nullptr);
    // Fetched only now, since the call above creates it.
    ContentTreeController* treeController = m_treeController.get();
    TLOutlineView* outlineView = m_outlineView.data();
    if (!treeController || !outlineView || !m_editorState)
        return;
    makeOutlineViewFirstResponder();

    const QStringList rowIDs = m_editorState->selectedItemIDs();
    const QStringList columnIDs = m_editorState->selectedColumnIDs();
    TLSchema* schema = outline->baseSchema();
    ColumnMap* columnMap = treeController->columnMap();
    // Turns a model column into the identifier used by the view, falling back to the column's own
    // identifier when the map is absent or has no entry.
    auto viewColumnIdentifier = [&](TLColumn* column) {
        const QString identifier = columnMap ? columnMap->viewColumnIdentifierForModelColumn(column) : QString();
        return identifier.isEmpty() ? column->identifier() : identifier;
    };
    // The saved identifiers have three readings: exactly one row and one column mean an edit in
    // progress, columns without rows mean selected columns, and any other set with rows is
    // restored as a row selection.
    if (rowIDs.size() == 1 && columnIDs.size() == 1) {
        // A cell (or note) was being edited: editing resumes with the same characters selected.
        if (outline->isEditable()) {
            TLItem* item = outline->itemForIdentifier(rowIDs.first());
            TLItemTreeNode* node = item ? treeController->nodeForObject(item) : nullptr;
            const QList<TLColumn*> columns = schema->columnsForIdentifiers(columnIDs);
            // The character range travels as a point, with the location in x and the length in y:
            // (3, 5) selects five characters starting at offset 3.
            const QPointF saved = m_editorState->selectedCharacterRange();
            const kit::TextRange range(int(saved.x()), int(saved.y()));
            if (node && !columns.isEmpty()) {
                TLColumn* column = columns.first();
                if (column == schema->noteColumn()) {
                    if (m_editorState->notesDisplayedInline()) {
                        outlineView->editNote(node, range);
                    } else {
                        // The row has to be selected and the note view updated before the focus
                        // moves. m_noteItem is tested afterwards, so the text view is focused only
                        // when it has a note to show.
                        treeController->setSelectedNodes({node});
                        _updateNoteView();
                        if (m_noteTextView && m_noteItem) {
                            makeWindowFirstResponder(m_noteTextView);
                            m_noteTextView->setSelectedRange(range);
                        }
                    }
                } else {
                    outlineView->editNode(node, viewColumnIdentifier(column), range);
                }
            }
        }
    } else if (rowIDs.isEmpty() && !columnIDs.isEmpty()) {
        // Clears the present selection first, because the saved columns are added one at a time.
        outlineView->deselectAll();
        for (TLColumn* column : schema->columnsForIdentifiers(columnIDs)) {
            if (TLTableColumn* viewColumn =
                    outlineView->defaultRowLayout()->tableColumnWithIdentifier(viewColumnIdentifier(column)))
                outlineView->selectColumn(viewColumn, true);
        }
    } else if (!rowIDs.isEmpty()) {
        treeController->setSelectedNodes(treeController->nodesForObjects(outline->itemsForIdentifiers(rowIDs)));
    }
    // Done before the scrolling below, which depends on where the rows lie.
    outlineView->layoutCellsIfNecessary();

    // A saved row identifier is preferred to the saved point, because it still finds the row when
    // heights above it have changed. The point is used only when no identifier was stored; if the
    // stored row is not found, the scroll position is left alone.
    const QString topMost = m_editorState->topMostVisibleItemIdentifier();
    if (!topMost.isEmpty()) {
        TLItem* item = outline->itemForIdentifier(topMost);
        TLItemTreeNode* node = item ? treeController->nodeForObject(item) : nullptr;
        const int row = node ? outlineView->rowForNode(node) : -1;
        if (row >= 0)
            outlineView->scrollRowToTop(row);
    } else {
        outlineView->scrollPoint(m_editorState->scrollPosition());
    }
    outlineView->setUserScale(m_editorState->scaleForMac());

    if (!m_editorState->notesDisplayedInline()) {
        _updateNoteView();
        // Only the vertical position of the note is restored, which matches what is saved.
        if (m_noteTextView)
            m_noteTextView->scrollToPoint(QPointF(0, m_editorState->notesScrollPosition().y()));
    }
    // Called directly, so the new outline's counts appear at once and a waiting update is
    // cancelled.
    _updateStatusTextField();
}

// --- Saving

void TLContentViewController::documentWillSaveWithAutosaving(bool autosaving) {
    TLOutlineView* outlineView = m_outlineView.data();
    kit::Window* window = view() ? qobject_cast<kit::Window*>(view()->window()) : nullptr;
    if (!autosaving && outlineView) {
        // A column title still being typed is committed before the cell edits are pushed.
        if (TLOutlineHeaderView* header = outlineView->headerView(); header && header->isEditing())
            header->commitEditing();
        outlineView->pushPartialEditsForSaving();
        // The note pane writes each edit into its row at once; only a control elsewhere has edits to end.
        QWidget* firstResponder = window ? window->firstResponder() : nullptr;
        if (window && !isOrContains(outlineView, firstResponder) && !isOrContains(m_noteTextView, firstResponder))
            window->endEditingFor(this);
    }
    // Edits reach the model's undo manager one event at a time, so a save needs no break in coalescing here.
    if (!window || !m_editorState)
        return;

    // Measures the split view or the outline's scroll view alone, leaving out the status bar.
    // viewSizeForPreferredContentSize adds that height back, so the two must keep to the same
    // area.
    QWidget* shownArea = notePaneIsShown() ? static_cast<QWidget*>(m_splitView.data()) : m_outlineScrollView.data();
    if (shownArea)
        m_editorState->setPreferredContentSize(QSizeF(shownArea->size()));
    m_editorState->setWindowOrigin(QPointF(window->frame().topLeft()));
    if (!outlineView)
        return;

    const QRectF visible = outlineView->visibleRect();
    TLItemTreeNode* topNode = outlineView->nodeAtRow(outlineView->hitRowForPoint(visible.topLeft()));
    TLItem* topItem = topNode ? topNode->directlyRepresentedObject() : nullptr;
    // When no row lies at the top, an empty identifier is stored, which makes outlineDidChangeTo
    // fall back to the scroll point saved next.
    m_editorState->setTopMostVisibleItemIdentifier(topItem ? topItem->identifier() : QString());
    m_editorState->setScrollPosition(visible.topLeft());

    const bool notesInline = m_editorState->notesDisplayedInline();
    // The position is held at 0 or above and rounded down: 41.7 is stored as 41 and -3.2 as 0.
    if (!notesInline && m_noteTextView)
        m_editorState->setNotesScrollPosition(QPointF(0, std::floor(std::max(0.0, m_noteTextView->visibleRect().y()))));

    QStringList rowIDs;
    for (TLItemTreeNode* node : outlineView->sortedSelectedNodes()) {
        // Selected nodes that stand for no item are left out, as they have no identifier to save.
        if (TLItem* item = node->transitivelyRepresentedObject())
            rowIDs.append(item->identifier());
    }
    m_editorState->setSelectedItemIDs(rowIDs);

    QList<TLTableColumn*> viewColumns;
    // Stays true when the columns come from the view and need translating to model columns. The
    // two note cases store the note column directly and turn it off; otherwise the empty list of
    // view columns would overwrite what they stored.
    bool convertColumns = true;
    std::optional<kit::TextRange> textSelection;
    if (outlineView->isEditing()) {
        if (outlineView->isEditingNote() && m_treeController && m_treeController->outline()) {
            // An inline note being edited: the note column stands for it.
            convertColumns = false;
            m_editorState->setSelectedColumnIDs(
                {m_treeController->outline()->baseSchema()->noteColumn()->identifier()});
        } else if (TLTableColumn* editing = outlineView->editingColumn()) {
            viewColumns.append(editing);
        }
        if (QTextEdit* fieldEditor = outlineView->fieldEditor()) {
            const QTextCursor cursor = fieldEditor->textCursor();
            // A text cursor knows a start and an end, the saved form a start and a length: 4 to 9
            // becomes (4, 5), and a bare caret has length 0.
            textSelection = kit::TextRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
        }
    } else if (!notesInline && m_noteTextView && window->firstResponder() == m_noteTextView.data() &&
               m_treeController && m_treeController->outline()) {
        // The note pane has the focus, so the note column is saved together with the selected
        // text. With one row selected this is the pair that outlineDidChangeTo reads as an edit to
        // resume.
        convertColumns = false;
        m_editorState->setSelectedColumnIDs({m_treeController->outline()->baseSchema()->noteColumn()->identifier()});
        textSelection = m_noteTextView->selectedRange();
    } else {
        // Nothing is being edited: the selected columns are saved, and no character range.
        viewColumns = outlineView->selectedColumns();
    }
    if (convertColumns) {
        QStringList columnIDs;
        ColumnMap* columnMap = m_treeController ? m_treeController->columnMap() : nullptr;
        for (TLTableColumn* viewColumn : viewColumns) {
            // View columns without a model column have nothing to be saved under and are skipped.
            if (TLColumn* column = columnMap ? columnMap->modelColumnForViewColumn(viewColumn) : nullptr)
                columnIDs.append(column->identifier());
        }
        m_editorState->setSelectedColumnIDs(columnIDs);
    }
    // Written on each pass that gets this far, with a special value for no range, so a range from
    // an earlier save does not linger.
    m_editorState->setSelectedCharacterRange(textSelection ? QPointF(textSelection->location, textSelection->length)
                                                           : TLContentViewControllerNoCharacterRange);
}

// --- Sizing

QSizeF TLContentViewController::preferredViewSizeForWindowContentSize(const QSizeF&) const {
    TLOutlineView* outlineView = m_outlineView.data();
    // The default QSizeF has a width and height of -1, so a caller can tell this answer from a
    // real size with isValid.
    if (!outlineView)
        return {};
    TLOutlineHeaderView* header = outlineView->headerView();
    const double headerHeight = header && outlineView->isHeaderShown() ? header->height() : 0;
    const double height = std::max(outlineView->minimumSize().height() + headerHeight, outlineView->contentHeight());
    const QSize frame = kit::ScrollView::frameSizeForContentSize(QSize(outlineView->width(), int(std::ceil(height))),
                                                                 false, true, outlineView->frameWidth() > 0);
    const double divider = m_splitView ? m_splitView->dividerThickness() : 0;
    const double noteHeight = m_noteTextScrollView ? m_noteTextScrollView->height() : 0;
    return QSizeF(frame.width(), frame.height() + headerHeight + divider + noteHeight);
}

// Turns the saved content size into a size for the whole view by adding the status bar and the
// stack's spacing: 700 x 500 with a status bar of 22 and a spacing of 1 gives 700 x 523. Without
// an editor state the result is an invalid size.
QSizeF TLContentViewController::viewSizeForPreferredContentSize() const {
    if (!m_editorState)
        return {};
    QSizeF size = m_editorState->preferredContentSize();
    const double status = m_statusBarBox ? m_statusBarBox->height() : 0;
    const double spacing = m_contentStackView ? m_contentStackView->spacing() : 0;
    size.setHeight(size.height() + status + spacing);
    return size;
}

bool TLContentViewController::canChangeOutlineContent() const {
    return m_outlineView && m_outlineView->canChangeOutlineContent();
}

// Reloads just the columns whose formatter writes numbers or dates, as their text depends on the
// locale. A column without a formatter yields a null pointer, fails both casts and is passed over.
void TLContentViewController::updateLocaleSpecificSettings() {
    if (!m_outlineView || !m_treeController)
        return;
    TLRowLayout* layout = m_outlineView->defaultRowLayout();
    ColumnMap* columnMap = m_treeController->columnMap();
    for (int index = layout->countOfTableColumns() - 1; index >= 0; --index) {
        TLTableColumn* viewColumn = layout->tableColumnAtIndex(index);
        TLColumn* column = columnMap ? columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
        if (!column)
            continue;
        const TLFormatterPtr formatter = column->formatter().value<TLFormatterPtr>();
        if (std::dynamic_pointer_cast<TLNumberFormatter>(formatter) ||
            std::dynamic_pointer_cast<TLDateFormatter>(formatter))
            m_treeController->reloadViewColumn(viewColumn);
    }
}

// --- Keeping selection and scroll position

void TLContentViewController::_restoreSelectionAfterBlock(const std::function<void()>& block) {
    // Remembers the items behind the selected nodes rather than the nodes, since the block may
    // rebuild the tree. The items are held by plain pointers and have to outlive the block; their
    // nodes are looked up afresh afterwards.
    QList<TLItem*> items;
    if (m_outlineView) {
        for (TLItemTreeNode* node : m_outlineView->sortedSelectedNodes())
            items.append(node->transitivelyRepresentedObject());
    }
    if (block)
        block();
    if (m_treeController)
        m_treeController->setSelectedNodes(m_treeController->nodesForObjects(items));
}

// Keeps the same row at the top while the block changes the tree. As with the selection, the model
// item is remembered and its node and row are found again afterwards. If the item no longer has a
// row, the scroll position stays as the block left it.
void TLContentViewController::_restoreScrollPositionAfterBlock(const std::function<void()>& block) {
    TLItem* topItem = nullptr;
    if (m_outlineView) {
        TLItemTreeNode* node =
            m_outlineView->nodeAtRow(m_outlineView->hitRowForPoint(m_outlineView->visibleRect().topLeft()));
        topItem = node ? node->directlyRepresentedObject() : nullptr;
    }
    if (block)
        block();
    if (!topItem || !m_treeController || !m_outlineView)
        return;
    TLItemTreeNode* node = m_treeController->nodeForObject(topItem);
    const int row = node ? m_outlineView->rowForNode(node) : -1;
    if (row >= 0)
        m_outlineView->scrollRowToTop(row);
}

void TLContentViewController::setColumnHeaderModeToAutomatic() {
    if (m_editorState)
        m_editorState->setColumnHeaderDisplayMode(int(TLOutlineViewHeaderDisplayMode::Automatic));
}

// --- The note split view

double TLContentViewController::splitViewConstrainSplitPosition(QSplitter*, double proposed, int) const {
    // Keeps the divider on whole units. A tie goes to the even neighbour in the usual rounding
    // mode: 100.5 becomes 100 and 101.5 becomes 102.
    return std::rint(proposed);
}

// The outline's smallest share is the minimum pane height below its column header, so the header's
// height is added while it is shown.
double TLContentViewController::splitViewConstrainMinCoordinate(QSplitter*, double, int) const {
    TLOutlineHeaderView* header = m_outlineView ? m_outlineView->headerView() : nullptr;
    const double headerHeight = header && m_outlineView->isHeaderShown() ? header->height() : 0;
    return headerHeight + MinimumPaneHeight;
}

double TLContentViewController::splitViewConstrainMaxCoordinate(QSplitter* splitView, double, int) const {
    return (splitView ? splitView->height() : 0) - MinimumPaneHeight;
}

// Agrees with the collapsible settings made in documentSettingsDidChange: anything but the outline
// may collapse. A change in one place needs the same change in the other.
bool TLContentViewController::splitViewCanCollapseSubview(QSplitter*, QWidget* subview) const {
    return subview != m_outlineScrollView.data();
}

// Gives a change in total height to the outline, while the note keeps its own, in line with the
// stretch factors set when the pane is installed.
bool TLContentViewController::splitViewShouldAdjustSizeOfSubview(QSplitter*, QWidget* subview) const {
    return subview == m_outlineScrollView.data();
}

// Records the note's height and expanded state after a resize. Resizes of another split view,
// those made by this class itself and those while the pane is not installed are ignored.
void TLContentViewController::splitViewDidResizeSubviews(QSplitter* splitView) {
    if (splitView != m_splitView.data() || m_updatingSplitView || !m_editorState || !notePaneIsShown())
        return;
    // The divider could not be placed earlier for lack of height, so this resize is used to
    // restore the saved position instead of recording the present one. The flag around the call
    // keeps the resulting resize from being recorded too.
    if (m_pendingNotePaneDivider && !m_editorState->notesDisplayedInline()) {
        m_updatingSplitView = true;
        restoreNotePaneDivider();
        m_updatingSplitView = false;
        return;
    }
    if (!m_outlineView)
        return;
    if (m_splitView->isSubviewCollapsed(m_noteTextScrollView)) {
        // A collapsed note must not keep the focus, or typing would go into text that cannot be
        // seen.
        if (m_noteTextView && m_noteTextView->isOrContainsFirstResponder())
            makeOutlineViewFirstResponder();
        // The stored height is left untouched, so expanding the note again brings back its former
        // size.
        m_editorState->setNoteExpanded(false);
    } else {
        m_editorState->setNoteExpanded(true);
        m_editorState->setNoteHeight(std::floor(double(m_noteTextScrollView->height())));
    }
    if (m_outlineView->selectedRowCount() == 1)
        m_outlineView->scrollSelectedRowsToVisible();
}

// --- Scrolling

void TLContentViewController::scrollViewWillScrollToPoint(TLContentScrollView* scrollView, const QPointF& point) {
    if (!m_editorState || !m_parentWindowController)
        return;
    if (scrollView == m_outlineScrollView.data()) {
        if (point != m_editorState->scrollPosition())
            m_parentWindowController->metadataChanged();
    } else if (scrollView == m_noteTextScrollView.data()) {
        // Only the vertical position is compared, since the note's horizontal one is saved as 0.
        if (point.y() != m_editorState->notesScrollPosition().y())
            m_parentWindowController->metadataChanged();
    }
}
