/*
 * Keeps a one-column outline view in step with the outline and focus of its window. attachOutline
 * swaps the outline: it stops the old observers, starts new ones, then wires the view and builds
 * its column. A selection made in the view goes out through selectedNodesDidChange to the window
 * controller, and a change of the focused items comes back through selectAndRevealFocusedItems,
 * with a flag that stops the echo. Sort delays and the index of a new row are asked of the content
 * pane's tree controller, by matching nodes through their items. Paste and drop both end in
 * pasteAtModelLocation. invalidateSections takes everything apart, and the column map does not
 * exist after it.
 */
#include "App/Window/SectionsTreeController.h"

#include "App/Application/TandrelAppearance.h"
#include "App/Content/CommonContentItemTreeController.h"
#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/SectionsPane.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/DraggingInfo.h"
#include "Platform/Kit/Menu.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSet>

#include <algorithm>

// The column map exists from construction until invalidateSections, so the methods that use it
// test for null to cope with calls made after the teardown.
SectionsTreeController::SectionsTreeController()
    : m_columnMap(std::make_unique<ColumnMap>()) {}

// The teardown runs here, while the members still exist, because the view and the observers hold
// references to this object. An earlier explicit call does no harm: the second pass finds null
// pointers and empty tokens.
SectionsTreeController::~SectionsTreeController() {
    invalidateSections();
}

// Has to be called again when the outline changes, even for the same view, since the observer is
// tied to one outline's notification centre; attachOutline does that. Passing null drops the
// observer and leaves the controller without a view.
void SectionsTreeController::setOutlineView(TLOutlineView* outlineView) {
    m_selectionToken.reset();
    m_outlineView = outlineView;
    if (!outlineView)
        return;
    outlineView->setAllowOnlyDragOnFirstMouse(true);
    TLOutline* current = outline();
    kit::NotificationCenter& center =
        current ? current->notificationCenter() : kit::NotificationCenter::defaultCenter();
    m_selectionToken =
        center.addObserver(TLOutlineViewSelectionDidChangeNotification, outlineView, [this](const kit::Notification&) {
            // The outline is looked up when the notice arrives, not when the observer is made. It
            // travels in the user info as a void pointer, so a receiver must read it as void* and
            // cast it back to TLOutline*.
            if (TLOutline* o = outline())
                o->notificationCenter().post(
                    SectionsTreeControllerOutlineSelectionDidChangeNotification, this,
                    {{SectionsTreeControllerOutlineKey, QVariant::fromValue(static_cast<void*>(o))}});
        });
}

// A null window controller gives a null editor state. The focus and editor observers are then
// released without successors, and the outline column is kept but loses its column state.
void SectionsTreeController::setWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    TLEditorState* state = windowController ? windowController->editorState() : nullptr;
    setEditorState(state);
    m_focusToken.reset();
    m_editorChangeToken.reset();
    if (state) {
        m_focusToken = state->notificationCenter().addObserver(
            TLEditorStateFocusedItemIDsDidChangeNotification, state,
            [this](const kit::Notification&) { editorStateFocusItemIDsChanged(); });
        m_editorChangeToken = state->notificationCenter().addObserver(
            TLEditorDidChangeNotification, state,
            [this](const kit::Notification& notification) { editorStateDidChange(notification); });
    }
    // The column state of the outline column is the new editor state's.
    TLColumn* column = m_outlineColumn;
    // setOutlineColumn returns early when it is given the column it already holds. Clearing the
    // field first forces it through, so that the column state and the summary observer are taken
    // from the new editor state; otherwise they would stay with the old one.
    m_outlineColumn = nullptr;
    setOutlineColumn(column);
}

// The order matters: the observers of the old outline go before the switch, and the new ones come
// after it, because their callbacks ask outline() for the current one. The view is wired last,
// when the outline column is known.
void SectionsTreeController::attachOutline(TLOutline* newOutline) {
    if (newOutline == outline())
        return;
    // Styles belong to a style context. Two outlines that share one context keep the cached
    // styles, together with a background colour set earlier; with another context, or with no
    // outline, both styles are dropped and made again on demand.
    if (!newOutline || (m_baseStyle && m_baseStyle->context() != newOutline->styleContext())) {
        m_baseStyle.reset();
        m_selectedRowStyle.reset();
    }
    stopObservingOutline();
    // Must come before startObservingOutline: the initial notice of the column observer fires
    // during that call and reads outline(), so it would otherwise take the column of the previous
    // outline.
    setOutline(newOutline);
    if (newOutline)
        startObservingOutline(newOutline);
    if (m_outlineView) {
        // Re-observe the view's selection on the new outline's centre.
        setOutlineView(m_outlineView);
        if (newOutline) {
            setUpOutlineView();
        } else {
            // Without an outline the view must not go on asking this controller for rows or
            // styles, so both links are cut.
            m_outlineView->setTreeController(nullptr);
            m_outlineView->setDelegate(nullptr);
        }
        configureOutlineView();
    }
}

// Brings the view's switches in line with the current outline and editor state. Without an outline
// the view gets no undo manager and may not change the structure; without an editor state spell
// checking is off.
void SectionsTreeController::configureOutlineView() {
    TLOutlineView* view = m_outlineView;
    TLOutline* current = outline();
    if (!view)
        return;
    TLEditorState* state = editorState();
    view->setContinuousSpellCheckingEnabled(state && state->continuousSpellCheckingEnabled());
    view->setUndoManager(current ? current->undoManager() : nullptr);
    // Navigation only: the rows' structure may change with the outline, never their contents or styles.
    view->setCanChangeOutlineStructure(current && current->isEditable());
    view->setShouldDrawFolded(true);
    view->setCanChangeOutlineContent(false);
    view->setCanSelectOutlineContent(false);
    view->setCanChangeOutlineStyle(false);
    view->setSelectsOnRightMouseDown(false);
    view->setSelectsPastedRows(false);
}

// --- Observing the outline, its outline column and the column's summary

void SectionsTreeController::startObservingOutline(TLOutline* observed) {
    m_observedOutline = observed;
    m_outlineChangeToken = observed->notificationCenter().addObserver(
        TLOutlineDidChangeNotification, observed,
        [this](const kit::Notification& notification) { outlineDidChangeNotification(notification); }, this);
    // Taken at once (the initial notice), then whenever the schema's outline column changes.
    m_outlineColumnToken =
        kit::observe(observed, TLOutlineOutlineColumnBinding, kit::KeyValueObservingOption::Initial,
                     [this](const kit::KeyValueChange&) {
                         // Without a base schema there is no outline column, and passing null also
                         // ends the observation of the old column's summary.
                         TLOutline* current = outline();
                         setOutlineColumn(current && current->baseSchema() ? current->baseSchema()->outlineColumn()
                                                                           : nullptr);
                     });
}

// Clearing the column is part of stopping: it releases the summary observer and the column state,
// which belong to the outline that is going away.
void SectionsTreeController::stopObservingOutline() {
    m_outlineChangeToken.reset();
    m_outlineColumnToken.reset();
    m_observedOutline = nullptr;
    setOutlineColumn(nullptr);
}

void SectionsTreeController::setOutlineColumn(TLColumn* column) {
    // The same column again is ignored. A null column on top of a null one is let through while a
    // column state is still held, so that the state and its observer are cleared.
    if (column == m_outlineColumn && (column || !m_outlineColumnEditorState))
        return;
    // The old observer is released before the column state it watches is replaced.
    m_summaryToken.reset();
    m_outlineColumn = column;
    TLEditorState* state = editorState();
    // With a column but no editor state, the column is remembered and no summary is observed.
    // setWindowController runs this method again once there is a state.
    m_outlineColumnEditorState = column && state ? state->editorStateForColumn(column) : nullptr;
    if (m_outlineColumnEditorState)
        m_summaryToken = kit::observe(m_outlineColumnEditorState, TLColumnEditorStateSummaryBinding, {},
                                      [this](const kit::KeyValueChange&) { reloadOutlineViewColumn(); });
}

// Does nothing until the view has a column for the current outline column, which updateViewColumns
// creates. A summary notice that comes before then is therefore harmless.
void SectionsTreeController::reloadOutlineViewColumn() {
    TLRowLayout* layout = m_outlineView ? m_outlineView->defaultRowLayout() : nullptr;
    if (!layout || !m_columnMap || !m_outlineColumn)
        return;
    TLTableColumn* viewColumn =
        layout->tableColumnWithIdentifier(m_columnMap->viewColumnIdentifierForModelColumn(m_outlineColumn));
    if (!viewColumn)
        return;
    updateTableColumn(viewColumn, m_outlineColumn);
    // Editing is ended before the reload, since updateTableColumn has just replaced the cell
    // creator that the cells are made with.
    m_outlineView->discardEditingIfNecessary();
    m_outlineView->reloadColumn(viewColumn);
}

void SectionsTreeController::outlineDidChangeNotification(const kit::Notification& notification) {
    const QVariantMap& info = notification.userInfo();
    const QString operation = info.value(TLOutlineChangeOperationKey).toString();
    // This class uses the outline's title just for the column's title, and setUpOutlineView hides
    // the header, so a new title needs no redraw.
    if (operation == TLOutlineChangeTitle)
        return;
    // The new value is read from the notification itself. configureOutlineView sets the same
    // switch from isEditable() when an outline is attached, so both places must keep the same
    // meaning.
    if (operation == TLOutlineChangeIsEditable) {
        if (m_outlineView)
            m_outlineView->setCanChangeOutlineStructure(info.value(TLOutlineIsEditableUserInfoKey).toBool());
        return;
    }
    // Row numbering, colours and the rest do not show here.
    if (operation == TLOutlineChangeStatusColumn || operation == TLOutlineChangeItems ||
        operation == TLOutlineChangeValues || operation == TLOutlineChangeColumns)
        return;
    // An operation not named above is recorded with a backtrace and otherwise ignored. A new kind
    // of outline change has to be added to one of the tests above, even if it needs no action
    // here.
    VBRecordBacktrace(VBNotReachedMessage);
}

void SectionsTreeController::editorStateDidChange(const kit::Notification& notification) {
    const QString operation = notification.userInfo().value(TLEditorChangeOperationKey).toString();
    if (operation == TLEditorContinuousSpellChecking) {
        if (m_outlineView && editorState())
            m_outlineView->setContinuousSpellCheckingEnabled(editorState()->continuousSpellCheckingEnabled());
        return;
    }
    // Editor changes with no effect on this view. They are listed so that an operation nobody has
    // considered stands out in the record below instead of passing unnoticed.
    static const QSet<QString> ignored = {TLEditorNotesDisplayedInline,    TLEditorNoteHeight,
                                          TLEditorFoldedEditingEnabled,    TLEditorInlineNotesSpanDocument,
                                          TLEditorToolbarConfiguration,    TLEditorRulerVisible,
                                          TLEditorOutlineColumnShouldAutosize};
    if (!ignored.contains(operation))
        VBRecordBacktrace(VBNotReachedMessage);
}

// The sort descriptors are rebuilt from the new set of columns before the cells are laid out.
void SectionsTreeController::itemTreeColumnsDidChange() {
    TLItemTreeController::itemTreeColumnsDidChange();
    updateSortDescriptors();
    if (m_outlineView)
        m_outlineView->layoutCells();
}

void SectionsTreeController::itemTreeColumnChangingType(TLItemTreeColumn* column, bool before) {
    TLItemTreeController::itemTreeColumnChangingType(column, before);
    // The base class is told both before and after the change; the work below waits for the second
    // call, when the column already has its new type.
    if (before)
        return;
    updateSortDescriptors();
    // The cell creator and the value class are derived from the model column, so a new type of the
    // outline column needs both again. Other columns have no view column here and affect sorting
    // alone.
    if (column && column->column() && column->column() == m_outlineColumn)
        reloadOutlineViewColumn();
}

// Acts on the call made after the change, because the sort descriptors must be built from the new
// order.
void SectionsTreeController::itemTreeColumnChangingSortOrder(TLItemTreeColumn*, bool before) {
    if (before)
        return;
    updateSortDescriptors();
    if (m_outlineView)
        m_outlineView->layoutCells();
}

void SectionsTreeController::itemTreeColumnChangingRank(TLItemTreeColumn*, bool before) {
    if (before)
        return;
    updateSortDescriptors();
    if (m_outlineView)
        m_outlineView->layoutCells();
}

void SectionsTreeController::itemTreeColumnEnumerationMemberChangingRank(TLItemTreeColumn* column,
                                                                         TLEnumerationMember* member, bool before) {
    TLItemTreeController::itemTreeColumnEnumerationMemberChangingRank(column, member, before);
    TLColumnEditorState* state = column ? column->columnEditorState() : nullptr;
    // The rank of an enumeration member affects the order of rows just when the column is sorted
    // by. A sort order of 0 means that it is not, and the rows then stay as they are.
    if (!before && state && state->sortOrder() != 0)
        didChangeArrangementCriteria();
}

// Stores the vertical position alone, with 0 for the horizontal one. If there is no view, 0 is
// stored, which is the top.
void SectionsTreeController::documentWillSave() {
    if (TLEditorState* state = editorState())
        state->setSectionsScrollPosition(QPointF(0, m_outlineView ? m_outlineView->visibleRect().top() : 0));
}

// The delegate and the tree controller are set before the columns are built, and the width is
// fitted after that, when there is a column to fit. Selecting comes last, so that the rows to
// reveal belong to the finished setup.
void SectionsTreeController::setUpOutlineView() {
    TLOutlineView* view = m_outlineView;
    TLOutline* current = outline();
    if (!view || !current)
        return;
    view->setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode::Hidden);
    view->setSupportsMargins(false);
    view->setShouldFillAvailableWidth(true);
    view->setShouldEditOnFirstMouse(false);
    view->setDelegate(this);
    view->setTreeController(this);
    updateViewColumns();
    // A view without a parent has no pane whose width the column could span.
    if (view->parentWidget())
        view->sizeOutlineColumnToSpanWidth();
    selectAndRevealFocusedItems();
}

void SectionsTreeController::updateViewColumns() {
    TLOutline* current = outline();
    TLRowLayout* layout = m_outlineView ? m_outlineView->defaultRowLayout() : nullptr;
    TLColumn* wanted = current && current->baseSchema() ? current->baseSchema()->outlineColumn() : nullptr;
    if (!layout || !wanted || !m_columnMap)
        return;
    const QList<TLTableColumn::Ptr>& columns = layout->tableColumns();
    // If the first view column already stands for the wanted model column, it is kept with its
    // width and cells. This makes repeated calls cheap.
    if (!columns.isEmpty() && m_columnMap->modelColumnForViewColumn(columns.first().get()) == wanted)
        return;
    // The old column is removed first because the new one goes in at the same index, 0. If both
    // were present, the layout would show two columns.
    if (!columns.isEmpty())
        m_columnMap->removeColumnFromLayout(layout, 0, this);
    if (TLItemTreeColumn* itemTreeColumn = itemTreeColumnForColumn(wanted))
        m_columnMap->makeTableColumnFromItemTreeColumn(itemTreeColumn, layout, 0, *this);
    m_columnMap->createHeadingTableColumnIfNeededForLayout(layout, this);
    m_outlineView->scheduleTile();
}

void SectionsTreeController::updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) {
    if (!tableColumn || !modelColumn)
        return;
    TLOutline* current = outline();
    tableColumn->setTitle(current ? current->outlineTitle() : QString());
    tableColumn->setCellCreator(
        CommonContentItemTreeController::dataCellCreatorForModelColumn(modelColumn, m_outlineView, false));
    if (m_columnMap)
        tableColumn->setValueClass(m_columnMap->valueClassForModelColumn(modelColumn));
    // The column spans the pane; it starts at least as wide as its cells need.
    const auto& creator = tableColumn->cellCreator();
    // The cell creator set above knows how much room its cells need; the column's own minimum is
    // the fallback. With a minimum of 150 and a default width of 120 the column gets 150; with a
    // minimum of 40 it gets 120.
    const double minimumWidth = creator ? creator->minimumWidthForCell() : tableColumn->minimumWidth();
    tableColumn->setWidth(std::max(minimumWidth, modelColumn->defaultWidth()));
    tableColumn->setShouldEditDynamically(false);
    tableColumn->setShouldAllowRichText(false);
    tableColumn->setUsesFieldEditor(modelColumn->usesFieldEditor());
    tableColumn->setAlignment(modelColumn->alignment());
    tableColumn->setCanBeRemoved(false);
}

// --- Sorting in step with the content pane

TLItemTreeNode* SectionsTreeController::nodeInTreeControllerForNode(const TLItemTreeController* other,
                                                                   const TLItemTreeNode* node) const {
    if (!other || !node)
        return nullptr;
    // The roots are matched with each other directly, whatever item each tree is rooted on. A
    // lookup by item could miss, since the other tree may show just a part of the outline.
    if (node == rootNode())
        return other->rootNode();
    // Nodes belong to one tree controller, but the items behind them are shared, so the item is
    // what links a row here to its row there.
    return other->nodeForObject(node->transitivelyRepresentedObject());
}

TLItemTreeNode* SectionsTreeController::contentNodeForNode(const TLItemTreeNode* node) const {
    return nodeInTreeControllerForNode(m_windowController ? m_windowController->treeController() : nullptr, node);
}

bool SectionsTreeController::shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode* node) const {
    // While setContentItem fills the tree, the rows must be sorted straight away, whatever is
    // being edited in the content pane.
    if (m_isSettingContent)
        return false;
    // This tree never delays on its own (it is never edited in place); the content pane decides.
    if (TLItemTreeController::shouldDelaySortingOfChildrenOfNode(node)) {
        // A delay from the base class is unexpected and is recorded, but it is still obeyed.
        VBRecordBacktrace(VBNotReachedMessage);
        return true;
    }
    ContentTreeController* content = m_windowController ? m_windowController->treeController() : nullptr;
    TLItemTreeNode* contentNode = contentNodeForNode(node);
    return content && contentNode ? content->shouldDelaySortingOfChildrenOfNode(contentNode) : false;
}

int SectionsTreeController::initialIndexForChildNode(const TLItemTreeNode* child, const TLItemTreeNode* parent) const {
    ContentTreeController* content = m_windowController ? m_windowController->treeController() : nullptr;
    TLItemTreeNode* contentChild = contentNodeForNode(child);
    TLItemTreeNode* contentParent = contentNodeForNode(parent);
    // With no content pane, or a parent that it does not show, there is no position to copy and
    // the base class decides.
    if (!content || !contentParent)
        return TLItemTreeController::initialIndexForChildNode(child, parent);
    // -1 marks a child that the content pane has no node for; unless the insertion location below
    // supplies an index, the base class places such a row.
    int index = contentChild ? content->initialIndexForChildNode(contentChild, contentParent) : -1;
    // While sorting waits, the sorted position would differ from the place where the user made the
    // row, so a valid insertion location of the content pane replaces the index found above.
    if (shouldDelaySortingOfChildrenOfNode(parent))
        if (const TLItemTreeInsertionLocation location = content->insertionLocation(); location.isValid())
            index = location.effectiveChildIndex();
    // The two trees can show different numbers of children. If the content pane answers 5 and the
    // parent has 3 children here, the row goes in at 3, the end; an answer of 1 is used as it is.
    if (index >= 0)
        return std::min(index, parent ? parent->countOfChildNodes() : 0);
    return TLItemTreeController::initialIndexForChildNode(child, parent);
}

void SectionsTreeController::setContentItem(TLItem* content) {
    // The flag spans the whole setContent call, because the nodes are built and sorted inside it
    // and shouldDelaySortingOfChildrenOfNode reads the flag then.
    m_isSettingContent = true;
    setContent(content);
    m_isSettingContent = false;
}

// --- Selection and focus

void SectionsTreeController::selectAndRevealFocusedItems() {
    TLOutline* current = outline();
    TLEditorState* state = TLItemTreeController::editorState();
    if (!current)
        return;
    // Tells selectedNodesDidChange that the selection follows the focus. Without it the window
    // would be told to focus the rows it has just focused.
    m_selectionChangeWasInitiatedElsewhere = true;
    const QList<TLItem*> focused = state ? current->itemsForIdentifiers(state->focusedItemIDs()) : QList<TLItem*>();
    // No focused items, no editor state, or identifiers that match no item of this outline all
    // lead to an empty selection.
    if (focused.isEmpty())
        setSelectedNodes({});
    else
        selectAndRevealItems(focused);
    // selectedNodesDidChange restyles just the rows whose selection changed. This pass also
    // reaches rows that were selected before and still are.
    if (m_outlineView)
        for (TLItemTreeNode* node : selectedNodes())
            if (TLOutlineRow* row = m_outlineView->rowForNode(node, false))
                row->styleChanged();
    m_selectionChangeWasInitiatedElsewhere = false;
}

void SectionsTreeController::editorStateFocusItemIDsChanged() {
    selectAndRevealFocusedItems();
}

void SectionsTreeController::selectedNodesDidChange() {
    const QList<TLItem*> current = selectedItems();
    // Reports the selection to the window when it was made here, and not when it merely mirrors
    // the focus.
    if (!m_selectionChangeWasInitiatedElsewhere && m_windowController)
        m_windowController->sidebarSetFocusedNodes(selectedNodes(), false);
    if (m_outlineView) {
        // Only the rows whose selection changed take the other style.
        const QSet<TLItem*> before(m_previousSelection.begin(), m_previousSelection.end());
        const QSet<TLItem*> after(current.begin(), current.end());
        // The two differences added together are the rows that changed sides. If A and B were
        // selected and now B and C are, A and C are restyled and B is left alone. Items without a
        // node or a row at present are skipped.
        for (TLItem* item : (before - after) + (after - before))
            if (TLItemTreeNode* node = nodeForObject(item))
                if (TLOutlineRow* row = m_outlineView->rowForNode(node, false))
                    row->styleChanged();
    }
    // Replaced after the comparison above, which needs the earlier selection.
    m_previousSelection = current;
}

// --- Styles

std::shared_ptr<VSStyle> SectionsTreeController::baseStyle() {
    TLOutline* current = outline();
    const std::shared_ptr<VSStyleContext> context = current ? current->styleContext() : nullptr;
    // The selected row style is made from the base style, so both are dropped together when the
    // outline brings another style context.
    if (m_baseStyle && m_baseStyle->context() != context) {
        m_baseStyle.reset();
        m_selectedRowStyle.reset();
    }
    // Returns null while there is no outline or its context is invalidated. Nothing is cached in
    // that case, so a later call tries again.
    if (!m_baseStyle && context && !context->isInvalidated()) {
        m_baseStyle = VSStyle::create(context);
        // The system font at the style's size: the sidebar reads like the rest of the desktop.
        const double size = m_baseStyle->valueForAttribute(VSStyleAttribute::fontSize()).toDouble();
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // A style size of 13 gives the system font at 13 points. Without a positive size the
        // system font keeps its own, and that size is written to the style below.
        if (size > 0)
            font.setPointSizeF(size);
        m_baseStyle->setValue(font.family(), VSStyleAttribute::fontFamilyName(), false);
        m_baseStyle->setValue(font.pointSizeF(), VSStyleAttribute::fontSize(), false);
        m_baseStyle->setValue(TandrelAppearance::sidebarTextColorForView(m_outlineView),
                              VSStyleAttribute::fontFillColor(), false);
    }
    return m_baseStyle;
}

std::shared_ptr<VSStyle> SectionsTreeController::selectedRowStyle() {
    // Built once from the base style, so the text colour is the one value to set here. When the
    // base style cannot be made, null is returned and the next call tries again.
    if (!m_selectedRowStyle)
        if (std::shared_ptr<VSStyle> base = baseStyle(); base && base->context() && !base->context()->isInvalidated()) {
            m_selectedRowStyle = VSStyle::createWithStyle(*base);
            // Not a user's edit: the pane's own styles would otherwise register undo and mark the document edited.
            m_selectedRowStyle->setValue(QColor(Qt::white), VSStyleAttribute::fontFillColor(), false);
        }
    return m_selectedRowStyle;
}

// Depends on the selection at the time of the call, which is why rows must be told with
// styleChanged when their selection changes.
std::shared_ptr<VSStyle> SectionsTreeController::outlineViewStyleForNode(TLOutlineView*, TLItemTreeNode* node) {
    return node && isNodeSelected(node) ? selectedRowStyle() : baseStyle();
}

std::shared_ptr<VSStyleContext> SectionsTreeController::styleContextForOutlineView(TLOutlineView*) {
    TLOutline* current = outline();
    return current ? current->styleContext() : nullptr;
}

kit::Menu* SectionsTreeController::outlineViewMenuForRows(TLOutlineView*, const QList<TLItemTreeNode*>&) {
    // No targets: the items travel the responder chain.
    auto* menu = new kit::Menu;
    menu->addItem(kit::localized(QStringLiteral("Cut")), QStringLiteral("cut:"));
    menu->addItem(kit::localized(QStringLiteral("Copy")), QStringLiteral("copy:"));
    menu->addItem(kit::localized(QStringLiteral("Paste")), QStringLiteral("paste:"));
    menu->addItem(kit::localized(QStringLiteral("Delete")), QStringLiteral("delete:"));
    menu->addSeparatorItem();
    menu->addItem(kit::localized(QStringLiteral("Focus")), QStringLiteral("focus:"));
    menu->addItem(kit::localized(QStringLiteral("Unfocus")), QStringLiteral("unfocus:"));
    menu->addSeparatorItem();
    return menu;
}

bool SectionsTreeController::actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                                           const QList<TLItemTreeNode*>& nodes) {
    static const QSet<QString> structureActions = {
        QStringLiteral("copy:"),           QStringLiteral("cut:"),           QStringLiteral("delete:"),
        QStringLiteral("deleteBackward:"), QStringLiteral("deleteForward:"), QStringLiteral("deleteItem:"),
        QStringLiteral("deselectAll:"),    QStringLiteral("paste:"),         QStringLiteral("addItem:")};
    if (!structureActions.contains(action))
        return false;
    // The action's section: the right-clicked row, else the only row acted on; none (several or no rows) counts
    // as another row than the root.
    TLItemTreeNode* clicked = view ? view->rightClickedNode() : nullptr;
    TLItemTreeNode* only = nodes.size() == 1 ? nodes.first() : nullptr;
    TLItemTreeNode* node = clicked ? clicked : only;
    TLItem* section = node ? node->transitivelyRepresentedObject() : nullptr;
    TLOutline* current = outline();
    // A right click on the root row gives false even if another row is selected. A right click on
    // another row gives true, and so does a selection of several rows without a right click.
    return !(section && current && section == current->rootItem());
}

// May be called more than once. The observers are released first so that no notice arrives
// halfway, the view's columns go while the column map can still remove them, and the pointers are
// cleared at the end.
void SectionsTreeController::invalidateSections() {
    m_selectionToken.reset();
    m_focusToken.reset();
    m_editorChangeToken.reset();
    stopObservingOutline();
    if (m_outlineView) {
        // Goes from the last column to the first, since removing a column shifts the ones behind
        // it. Counting upwards would skip every second one.
        if (TLRowLayout* layout = m_outlineView->defaultRowLayout(); layout && m_columnMap)
            for (int i = int(layout->tableColumns().size()) - 1; i >= 0; --i)
                m_columnMap->removeColumnFromLayout(layout, i, this);
    }
    m_columnMap.reset();
    if (m_outlineView) {
        m_outlineView->setTreeController(nullptr);
        m_outlineView->setDelegate(nullptr);
        // The pane keeps the widget: a replaced outline comes back to it through a new tree controller.
        m_outlineView->invalidate();
    }
    m_outlineView = nullptr;
    m_windowController = nullptr;
    m_baseStyle.reset();
    m_selectedRowStyle.reset();
    m_previousSelection.clear();
    // The test keeps the base class from being invalidated twice when the destructor runs after an
    // explicit call.
    if (!isInvalidated())
        invalidate();
}

TLWindowController* SectionsTreeController::windowController() const {
    return m_windowController;
}

// --- Commands

void SectionsTreeController::cut() {
    if (m_outlineView)
        m_outlineView->cut();
}

void SectionsTreeController::copy() {
    if (m_outlineView)
        m_outlineView->copy();
}

void SectionsTreeController::paste() {
    if (m_outlineView)
        m_outlineView->paste();
}

TLItem* SectionsTreeController::actionSection() const {
    if (!m_outlineView)
        return nullptr;
    if (TLItemTreeNode* clicked = m_outlineView->rightClickedNode())
        return clicked->transitivelyRepresentedObject();
    const QList<TLItemTreeNode*> selected = m_outlineView->selectedNodeArray();
    return selected.size() == 1 ? selected.first()->transitivelyRepresentedObject() : nullptr;
}

bool SectionsTreeController::validateAction(const QString& action) const {
    static const QSet<QString> actions = {QStringLiteral("copy:"), QStringLiteral("cut:"), QStringLiteral("delete:"),
                                          QStringLiteral("paste:")};
    if (!actions.contains(action) || !m_outlineView)
        return false;
    TLItem* section = actionSection();
    TLOutline* current = outline();
    // The root is ruled out before the view is asked. With no single section to act on, the view's
    // answer alone counts.
    if (section && current && section == current->rootItem())
        return false;
    return m_outlineView->validateAction(action);
}

// --- Pasting

QStringList
SectionsTreeController::acceptedPasteboardTypesForTreeNodeInsertionLocation(const TLItemTreeInsertionLocation&) const {
    // The location is not looked at, which is why pasteAtModelLocation can ask with an empty one.
    return {TLUTI::tlXMLItemPboardType(), TLUTI::tl3XMLItemPboardType(), VSExcelTabbedText1PboardType};
}

// The shared end of paste and drop. The parent and the index are in terms of the outline's items,
// not of the rows shown, and info is null for a paste. Without an outline it returns an empty list
// and leaves error as it was.
QList<TLItem*> SectionsTreeController::pasteAtModelLocation(const kit::Pasteboard& pasteboard,
                                                            const kit::DraggingInfo* info, TLItem* parent,
                                                            int childIndex, int pasteKind, kit::Error* error) {
    TLOutline* current = outline();
    if (!current)
        return {};
    const QString type =
        pasteboard.availableTypeFromArray(acceptedPasteboardTypesForTreeNodeInsertionLocation({}));
    TLDocument* document = m_windowController ? m_windowController->document() : nullptr;
    // Generic (4): a paste or drop of rows, never a link to files.
    const QList<TLItem*> pasted =
        current->pasteItemsFromPasteboard(pasteboard, info, 4, type, parent, childIndex, editorState(),
                                          document ? document->book() : nullptr, pasteKind, error);
    if (kit::UndoManager* undo = current->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Paste Items")));
    return pasted;
}

QList<TLItem*> SectionsTreeController::pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard,
                                                                const kit::DraggingInfo* info,
                                                                const TLItemTreeInsertionLocation& location,
                                                                int pasteKind, kit::Error* error) {
    TLItem* parent = location.parentNode ? location.parentNode->transitivelyRepresentedObject() : nullptr;
    // The location counts the nodes shown, while the outline counts an item's children, so the
    // index is converted before it is handed on.
    const int childIndex = TLTreeNodeInsertionLocationGetChildIndex(modelLocationFromViewLocation(location));
    return pasteAtModelLocation(pasteboard, info, parent, childIndex, pasteKind, error);
}

TLItemTreeInsertionLocation SectionsTreeController::pasteLocation() const {
    // The view's answer: the row a context menu is open over, else the selection.
    const QList<TLItemTreeNode*> selected = m_outlineView ? m_outlineView->sortedSelectedNodes() : sortedSelectedNodes();
    // With the third child of a parent as the last selected row, its index is 2 and the paste goes
    // to index 3 of the same parent. The root has no parent, so selecting it alone leads to the
    // end of the root's children below.
    if (!selected.isEmpty())
        if (TLItemTreeNode* parent = selected.last()->parentNode())
            return {parent, selected.last()->indexInParent() + 1};
    return {rootNode(), rootNode() ? rootNode()->countOfChildNodes() : 0};
}

bool SectionsTreeController::outlineViewReadFromPasteboard(TLOutlineView* view, kit::Pasteboard& pasteboard) {
    kit::Error error;
    const QList<TLItem*> pasted = pasteItemsFromPasteboard(pasteboard, nullptr, pasteLocation(), 0, &error);
    // An empty result is signalled by a beep. configureOutlineView turns selectsPastedRows off, so
    // a successful paste leaves the selection alone unless the view is set otherwise.
    if (pasted.isEmpty())
        QApplication::beep();
    else if (view && view->selectsPastedRows())
        setSelectedNodes(nodesForObjects(pasted));
    // Whatever the pasteboard holds, the sections read no other way.
    return true;
}

bool SectionsTreeController::outlineViewAcceptDrop(TLOutlineView* view, const QMimeData* mime, TLItemTreeNode* parent,
                                                   int childIndex) {
    TLOutline* current = outline();
    if (!mime || !current)
        return false;
    // Wraps the dropped data so that it can be read through the same pasteboard interface as a
    // paste.
    const kit::DraggingInfo info(mime, {}, Qt::CopyAction, nullptr);
    // A drop that names no parent row goes into the item that this tree shows as its content.
    TLItem* parentItem = parent ? parent->transitivelyRepresentedObject() : content();
    kit::Error error;
    const QList<TLItem*> pasted =
        pasteAtModelLocation(*info.draggingPasteboard(), &info, parentItem, childIndex, 0, &error);
    if (!pasted.isEmpty() && view && view->selectsPastedRows())
        setSelectedNodes(nodesForObjects(pasted));
    // The result tells the caller whether any rows were taken; unlike a paste, an empty drop makes
    // no sound.
    return !pasted.isEmpty();
}

// --- Delegate answers

TLOutlineRow* SectionsTreeController::outlineViewMakeRowForNode(TLOutlineView* view, TLItemTreeNode* node) {
    return node ? new TLSectionsRow(view, node->directlyRepresentedObject()) : nullptr;
}

bool SectionsTreeController::outlineViewCanNodeHaveExpansion(TLOutlineView*, TLItemTreeNode* node, bool expand) {
    if (!expand)
        return true;
    TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr;
    if (!item || !item->hasChildren())
        return false;
    // The item may have children that this tree has no nodes for; a row with nothing to show below
    // it does not expand.
    return node->countOfChildNodes() > 0;
}

kit::Document* SectionsTreeController::outlineViewDocument(TLOutlineView*) {
    return m_windowController ? m_windowController->document() : nullptr;
}

TLBook* SectionsTreeController::outlineViewAttachmentReadingOwnerForRow(TLOutlineView*, TLItemTreeNode*,
                                                                        const QString&) {
    TLDocument* document = m_windowController ? m_windowController->document() : nullptr;
    return document ? document->book() : nullptr;
}

void SectionsTreeController::outlineViewSetTitleForColumn(TLOutlineView*, const QString&, const QString&) {
    VB_ASSERT(false && "the sections outline has no column titles to edit");
}

void SectionsTreeController::takeValueForVariableIdentifier(const QVariant&, const QString&) {
    VB_ASSERT(false && "the sections outline shows no text variables");
}

void SectionsTreeController::setContinuousSpellCheckingEnabled(bool) {
    VB_ASSERT(false && "the sections outline follows the window's spell checking");
}

// This is the window's undo manager, whereas configureOutlineView gives the outline view the
// outline's own.
kit::UndoManager* SectionsTreeController::undoManager() const {
    return m_windowController ? m_windowController->undoManager() : nullptr;
}

// Reads the cached style without making one, so the colour is invalid until baseStyle has run.
QColor SectionsTreeController::backgroundColor() const {
    return m_baseStyle ? m_baseStyle->valueForAttribute(VSStyleAttribute::backgroundColor()).value<QColor>()
                       : QColor();
}

// The colour lives in the cached base style. When the style is dropped for another context, the
// next one is made without it, and the colour has to be set again.
void SectionsTreeController::setBackgroundColor(const QColor& color) {
    if (m_baseStyle)
        m_baseStyle->setValue(color, VSStyleAttribute::backgroundColor(), false);
}

// Handles the Return key command and leaves other selectors to the caller. Once a view is given,
// the command counts as handled even if no row was added.
bool SectionsTreeController::outlineViewDoCommandBySelector(TLOutlineView* view, const QString& selector) {
    if (selector != QLatin1String("insertNewline:") || !view)
        return false;
    if (TLItemTreeNode* node = view->insertNewlineWithEvent(nullptr)) {
        // The new row is selected before the notification goes out, so its observers already find
        // it selected. It is posted on the default centre, unlike the selection notification,
        // which uses the outline's.
        setSelectedNodes({node});
        kit::NotificationCenter::defaultCenter().post(SectionsTreeControllerDidAddNewlineNotification, this);
    }
    return true;
}
