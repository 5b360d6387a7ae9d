/*
 * Shows an outline controller's visible rows in a scrolling, zoomable view, and edits, selects,
 * drags and prints them. Rows are copied from the controller when the order is marked dirty, start
 * with estimated heights, and are measured as they come into sight; heights are remembered by
 * model row. Geometry is kept in unscaled layout points, with zoom and scrolling applied when
 * painting and hit testing. Changes go to the model inside undo groups, after an open edit has
 * been committed, and come back as notices that mark the order or single heights stale. A delegate
 * may answer or veto many of these steps.
 */
#include "Frameworks/TLView/TLOutlineView.h"

#include "Frameworks/TLView/TLBackgroundColor.h"

#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Platform/Kit/Window.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLDataTypes/TLTreeEditorPreferences.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLWriter.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLCheckboxCell.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLLiveTextFieldCell.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineViewCell.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardMemoryBackend.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/DraggingInfo.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SVGIcon.h"
#include "Platform/Kit/PasteboardMimeMapping.h"
#include "Platform/Kit/TouchBar.h"
#include "Platform/Kit/TouchBarItem.h"
#include "Platform/Text/TextAttributes.h"

#include <QApplication>
#include <limits>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Both paddings are in layout points, so they grow with the zoom. Row tops in m_geometry leave out
// the top padding: code that turns a y into a row subtracts it first, and code that turns a row
// into a y adds it.
constexpr double TopPadding = 10;
constexpr double BottomPadding = 40;
constexpr double CellGap = 4; // text inset from a column's edges

// Lays the attributes over the base font. A missing family, or a size or weight that is missing or
// zero, leaves the base's own; a weight of 950 is cut to 900. Italic is tested by presence,
// because false is a real value there: it turns off an italic base.
QFont fontFromAttributes(const kit::TextAttributes& attributes, const QFont& base) {
    QFont font = base;
    if (auto family = attributes.value(kit::TextAttribute::FontFamily).toString(); !family.isEmpty())
        font.setFamily(family);
    if (double size = attributes.value(kit::TextAttribute::FontSize).toDouble(); size > 0)
        font.setPointSizeF(size);
    if (int weight = attributes.value(kit::TextAttribute::FontWeight).toInt(); weight > 0)
        font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    if (attributes.contains(kit::TextAttribute::Italic))
        font.setItalic(attributes.value(kit::TextAttribute::Italic).toBool());
    return font;
}

// Rows of plain text, one per line, with leading tabs giving the depth.
struct TextRow {
    int depth;
    QString text;
};
// Turns pasted or dropped text into rows. The line "\t\tMilk" gives depth 2 and the text "Milk";
// leading spaces do not count as depth and stay in the text. A carriage return at the end of a
// line is cut, and blank lines make no row, so the result can be empty.
QList<TextRow> parseIndentedText(const QString& text) {
    QList<TextRow> rows;
    for (const QString& line : text.split(u'\n')) {
        QString content = line;
        if (content.endsWith(u'\r'))
            content.chop(1);
        if (content.trimmed().isEmpty())
            continue;
        int depth = 0;
        while (depth < content.size() && content[depth] == u'\t')
            ++depth;
        rows.append({depth, content.mid(depth)});
    }
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Set-up

TLOutlineView::TLOutlineView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_layout(std::make_unique<TLRowLayout>()) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    m_header = new TLOutlineHeaderView(this);
    m_header->sizeToFit();
    m_layout->setChangeCallback([this](bool geometry) {
        // Drop what refers to columns that left the layout.
        m_selectedColumns.removeIf([this](TLTableColumn* column) { return !displayColumns().contains(column); });
        // The inline note's column is not among the display columns, so a note being edited is
        // left out of this test; otherwise any change of the layout would throw the note edit
        // away.
        if (m_editingColumn && !m_editingNote && !displayColumns().contains(m_editingColumn))
            discardEditing();
        // A change of geometry makes the measured heights stale, because text wraps to the column
        // width, and can alter whether the header shows. Other changes need no more than a
        // repaint.
        if (geometry) {
            invalidateMeasurements();
            updateHeaderGeometry();
        }
        m_header->update();
        viewport()->update();
    });
    attachToWidget(this);
    registerActions();
    updateHeaderGeometry();
    VSHover::addTarget(this);
}

// Registers with the style context for as long as it lives and passes style changes to the view.
// It holds the context weakly, so it neither keeps the context alive nor unregisters from one that
// has already gone.
class TLOutlineView::StyleContextListener : public VSStyleListener {
public:
    StyleContextListener(TLOutlineView* view, const std::shared_ptr<VSStyleContext>& context)
        : m_view(view)
        , m_context(context) {
        context->addListener(this);
    }
    ~StyleContextListener() override {
        if (auto context = m_context.lock())
            context->removeListener(this);
    }
    void styleDidChange(VSStyle* style, const VSStyleChange&) override { m_view->styleOfOutlineDidChange(style); }

private:
    TLOutlineView* m_view;
    std::weak_ptr<VSStyleContext> m_context;
};

// What could call back into the view is cut off before the members are destroyed: the hover
// target, the style listener, the layout's callback, which captures this view, and the outline's
// observer entry. The layout is a member and outlives this body, so its callback has to be emptied
// here.
TLOutlineView::~TLOutlineView() {
    VSHover::removeTarget(this);
    m_styleListener.reset();
    m_layout->setChangeCallback({});
    if (m_observedOutline)
        m_observedOutline->removeObserver(this);
}

// Finds the smallest redo for a changed style. A row's own style stales that row, a named style or
// the outline's base style drops the whole height cache, and any other style returns without work.
// Only the first case can avoid rebuilding the row list.
void TLOutlineView::styleOfOutlineDidChange(VSStyle* style) {
    // A row's own style changes that row; a named style every row that may use it. The outline's own styles and the
    // run styles of text are followed where they change.
    if (!style)
        return;
    auto* outline = dynamic_cast<TLOutline*>(style->owner());
    if (auto* item = dynamic_cast<TLItem*>(style->owner())) {
        bool spacesChildren = false;
        if (auto found = m_heightCache.find(item); found != m_heightCache.end()) {
            // Read before the entry is erased. Whether the old style put space around the children
            // matters as much as the new one: taking such space away also changes the height of
            // neighbouring rows.
            spacesChildren = found->second.preChildSpace != 0 || found->second.postChildSpace != 0;
            m_heightCache.erase(found);
        }
        // Only this row's height changes unless it spaces its children (then its neighbours move too).
        TLItemTreeNode* node = m_treeController && !m_orderDirty ? m_treeController->nodeForObject(item) : nullptr;
        if (node && !spacesChildren) {
            const auto [pre, post] = childSpacingOfNode(node);
            spacesChildren = pre != 0 || post != 0;
        }
        const int row = node && !spacesChildren ? m_treeController->visibleIndexOfNode(node) : -1;
        // The controller's index is checked against the view's own copy of the rows before it is
        // used, since the two can differ until the next rebuild. On a match the old height stays
        // in the geometry as an estimate, and the row is marked for measuring.
        if (row >= 0 && row < m_rows.size() && m_rows.at(row) == node && row < int(m_measured.size())) {
            m_measured[size_t(row)] = false;
            m_pageRowsBuilt = false;
            m_needsMeasure = true;
            viewport()->update();
            return;
        }
    } else if (dynamic_cast<VSNamedStyle*>(style)) {
        m_heightCache.clear();
    } else if (outline && style == outline->baseStyle().get()) {
        m_heightCache.clear(); // the document's indentation per level moves and rewraps every row
    } else {
        return;
    }
    markOrderDirty();
    viewport()->update();
}

void TLOutlineView::setTreeController(TLItemTreeController* controller) {
    if (controller == m_treeController)
        return;
    // This runs while the old controller is still set, so whatever it does for an open edit still
    // finds the old rows. The observer, the listener and the caches are dropped after that,
    // because they point into the old outline.
    discardEditingIfNecessary();
    m_selectionToken.reset();
    if (m_observedOutline)
        m_observedOutline->removeObserver(this);
    m_observedOutline = nullptr;
    m_styleListener.reset();
    m_treeController = controller;
    m_rowObjects.clear();
    m_heightCache.clear();
    // Once a row with space around its children has been met, this flag stays set until another
    // controller arrives. While it is set, ensureVisibleOrder measures again instead of trusting
    // cached heights.
    m_childSpacingInUse = false;
    m_noteExpanded.clear();
    m_highlights.clear();
    m_highlightedNodeRows.clear();
    m_highlightedStyles.clear();
    m_selectedStylesHighlightRoot = nullptr;
    if (controller) {
        // The outline is remembered separately from the controller, so that the observer can be
        // removed from the right object later, whatever the controller answers by then.
        if ((m_observedOutline = controller->outline())) {
            m_observedOutline->addObserver(this);
            if (const auto& context = m_observedOutline->styleContext())
                m_styleListener = std::make_unique<StyleContextListener>(this, context);
        }
        m_selectionToken = kit::observe(controller, TLTreeControllerSelectedNodesBinding, {},
                                        [this](const kit::KeyValueChange&) { selectionDidChange(); });
        // Whether notes show inline is a setting of the editor state, so the view takes it over
        // with the controller.
        if (TLEditorState* state = controller->editorState())
            m_notesInline = state->notesDisplayedInline();
    }
    markOrderDirty();
}

// The delegate is dropped last, so it can still be told about anything that happens while the edit
// ends and the controller is let go.
void TLOutlineView::invalidate() {
    discardEditingIfNecessary();
    setTreeController(nullptr);
    m_delegate = nullptr;
}

// A manager set on the view comes before the outline's own. The answer is null when there is
// neither, and callers test for that before they open a group.
kit::UndoManager* TLOutlineView::undoManager() const {
    if (m_undoManager)
        return m_undoManager;
    TLOutline* o = outline();
    return o ? o->undoManager() : nullptr;
}

TLOutline* TLOutlineView::outline() const {
    // An invalidated controller counts as having no outline. Commands test this for null, so they
    // turn into no-ops once the document is closing.
    return m_treeController && !m_treeController->isInvalidated() ? m_treeController->outline() : nullptr;
}

void TLOutlineView::reloadData() {
    // Rows are made again, so the delegate gives them their state again.
    m_rowObjects.clear();
    m_heightCache.clear();
    markOrderDirty();
}

void TLOutlineView::reloadRowStates() {
    // This is the difference from reloadData, which leaves the set of open notes alone. Here the
    // delegate starts from closed notes when the rows are made again.
    m_noteExpanded.clear();
    reloadData();
}

void TLOutlineView::flushQueuedNotifications() {
    if (m_treeController && m_treeController->isQueuingChanges())
        return; // the controller applies them when its queue ends
    ensureVisibleOrder();
    layoutCellsIfNecessary();
}

// Runs a caller's changes to the tree as one batch. An open edit is committed first, because the
// block may move or delete its row; if the edit cannot end, the block does not run. Unlike
// performTreeEdit it opens no undo group and does not ask whether the outline is editable.
void TLOutlineView::performTreeEditsWithBlock(const std::function<void()>& block, bool preservingSelection) {
    if (!block || !commitEditing())
        return;
    // The selection is remembered as model rows and turned back into nodes afterwards, since the
    // controller may make new nodes while the block rearranges the tree. The batch has closed by
    // the time they are looked up.
    const QList<TLItem*> selected = m_treeController ? m_treeController->selectedItems() : QList<TLItem*>();
    if (TLOutline* o = outline()) {
        TLOutline::ChangeBatch batch(o);
        block();
    } else {
        block();
    }
    markOrderDirty();
    if (preservingSelection && m_treeController)
        m_treeController->setSelectedNodes(m_treeController->nodesForObjects(selected));
}

QList<TLTableColumn*> TLOutlineView::outlineTableColumns() const {
    QList<TLTableColumn*> columns;
    for (const auto& column : m_layout->tableColumns())
        columns << column.get();
    return columns;
}

TLItemTreeNode* TLOutlineView::rightClickedNode() const {
    // The clicked row is kept as a model row and looked up on each call, so a rearranged tree
    // still gives its present node, or null when none is shown for it.
    return m_rightClickedItem && m_treeController ? m_treeController->nodeForObject(m_rightClickedItem) : nullptr;
}

// The column is not looked at: a row is as tall as its tallest cell, so a change in one column can
// alter any row's height.
void TLOutlineView::reloadColumn(TLTableColumn*) {
    invalidateMeasurements();
}

// Finds the width at which no line of a visible row has to wrap, between the column's minimum and
// the general maximum. Rows inside collapsed parents are not counted. The title counts too, with
// its own padding of 2 * 4 + 4 = 12 points.
double TLOutlineView::bestWidthForColumn(const TLTableColumn* column) const {
    if (!column)
        return 0;
    double best = column->minimumWidth();
    if (!column->title().isEmpty())
        best = std::max(best, QFontMetricsF(font()).horizontalAdvance(column->title()) + 2 * CellGap + 4);
    const TLOutlineViewCell* cell = column->dataCell();
    if (!cell)
        return best;
    ensureVisibleOrder();
    const bool outlineColumn = column == m_layout->outlineColumn();
    for (TLItemTreeNode* node : m_rows) {
        const TLCellContext context = cellContext(node, column);
        const QString text = cell->displayString(objectValue(node, column), context);
        const QFontMetricsF metrics(context.font);
        double widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // A widest line of 83.2 becomes 84 and gets the gap of 4 on both sides, giving 92. In the
        // outline column the row's indentation, disclosure and heading are added, since they take
        // their room from the same width.
        double width = std::ceil(widest) + 2 * CellGap;
        if (outlineColumn)
            width += outlineIndentForNode(node) + rowHeadingWidthForNode(node);
        best = std::max(best, width);
    }
    return std::min(best, TLTableColumn::maximumWidth());
}

void TLOutlineView::layoutWithBestWidthForColumn(TLTableColumn* column) {
    if (!column)
        return;
    // The width is set before the invalidation, so the layout pass that follows wraps the text at
    // the new width.
    column->setWidth(bestWidthForColumn(column));
    invalidateMeasurements();
    layoutCells();
}

void TLOutlineView::updateBackgroundColorForColumn(TLTableColumn*) {
    viewport()->update();
}

void TLOutlineView::setContinuousSpellCheckingEnabled(bool enabled) {
    m_continuousSpellChecking = enabled;
    updateFieldEditor();
}

void TLOutlineView::updateFieldEditor() {
    // Formats without styling take plain text only.
    if (m_fieldEditor)
        m_fieldEditor->setAcceptRichText(m_canChangeStyle && !m_onlyLimitedStyling);
}

// Sets flags and asks for a repaint, nothing else: the rows are read again at the next
// ensureVisibleOrder. That makes it cheap to call many times during one change. Cached heights
// stay valid, so a caller that changed a row's content must erase its entry as well.
void TLOutlineView::markOrderDirty() {
    m_orderDirty = true;
    m_pageRowsBuilt = false;
    m_needsMeasure = true;
    viewport()->update();
}

void TLOutlineView::invalidateMeasurements() {
    // A new generation makes the cached heights estimates without throwing them away. The content
    // height and the scroll position therefore stay nearly still while rows are measured again as
    // they come into sight.
    ++m_measureGeneration;
    m_pageRowsBuilt = false;
    m_orderDirty = true; // rebuilds the geometry with estimates for every row
    m_needsMeasure = true;
    viewport()->update();
}

// Keeps the view's pointers to model rows in step with the outline. For a removal, the row itself
// and any row below it are matched through isDescendantOfItem, so the removed subtree must still
// be alive and linked together when this notice arrives.
void TLOutlineView::outlineDidChange(const TLOutlineChange& change) {
    if (change.kind == TLOutlineChange::Kind::ItemRemoved && change.item && m_rightClickedItem &&
        (m_rightClickedItem == change.item || m_rightClickedItem->isDescendantOfItem(change.item)))
        m_rightClickedItem = nullptr;
    if (change.kind == TLOutlineChange::Kind::ItemRemoved && change.item && m_menuTargetItem &&
        (m_menuTargetItem == change.item || m_menuTargetItem->isDescendantOfItem(change.item)))
        m_menuTargetItem = nullptr;
    switch (change.kind) {
    case TLOutlineChange::Kind::ItemRemoved:
        if (change.item)
            forgetItemSubtree(change.item);
        break;
    case TLOutlineChange::Kind::ValueChanged:
        // A changed value touches the height of its own row, so the rest of the cache stands.
        // Column changes can alter each row and clear the whole cache.
        if (change.item)
            m_heightCache.erase(change.item);
        break;
    case TLOutlineChange::Kind::ColumnsChanged:
    case TLOutlineChange::Kind::ColumnChanging:
        m_heightCache.clear();
        break;
    default:
        break;
    }
    // The edit is discarded rather than committed here, because the row it would write to is being
    // taken out of the outline.
    if (change.kind == TLOutlineChange::Kind::ItemRemoved && change.item && m_editingItem &&
        (m_editingItem == change.item || m_editingItem->isDescendantOfItem(change.item)))
        discardEditing();
    // While the view is closing, the clean-up above still runs but no new layout is asked for.
    if (!m_isClosing)
        markOrderDirty();
}

// Drops what is kept under the removed rows' addresses. An entry left behind would point at a
// destroyed row, or be taken for that of a later row made at the same address.
void TLOutlineView::forgetItemSubtree(const TLItem* item) {
    const_cast<TLItem*>(item)->apply([this](TLItem* each) {
        m_heightCache.erase(each);
        m_rowObjects.erase(each);
        m_noteExpanded.remove(each);
        return true;
    });
    // A plain highlight is a value and is removed with its node. A bar is shared with whoever
    // added it, so it stays in the list with a null node and can be given another row later.
    m_highlights.removeIf([this](const TLOutlineViewHighlight& h) { return isHighlightedNodeGone(h.node); });
    for (const auto& bar : m_barHighlights)
        if (bar->node && isHighlightedNodeGone(bar->node))
            bar->node = nullptr;
    // The map from node to model row is rebuilt with just the nodes that are still highlighted.
    // The lookups below may be dereferenced unchecked, because isHighlightedNodeGone counts a node
    // without an entry as gone, and those were removed above.
    std::unordered_map<const TLItemTreeNode*, const TLItem*> kept;
    for (const TLOutlineViewHighlight& h : std::as_const(m_highlights))
        kept.insert(*m_highlightedNodeRows.find(h.node));
    for (const auto& bar : std::as_const(m_barHighlights))
        if (bar->node)
            kept.insert(*m_highlightedNodeRows.find(bar->node));
    m_highlightedNodeRows.swap(kept);
    if (m_selectedStylesHighlightRoot &&
        (m_selectedStylesHighlightRoot == item || m_selectedStylesHighlightRoot->isDescendantOfItem(item))) {
        // A null root means the whole outline in isNodeHighlightedForSelectedStyles. The styles
        // are therefore emptied along with the root; otherwise deleting the root row would spread
        // the highlight to all the rows.
        m_selectedStylesHighlightRoot = nullptr;
        m_highlightedStyles.clear();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Appearance

void TLOutlineView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    viewport()->update();
}
// Replaces the background, text, note and highlight colours together. A colour set through its own
// setter must come after this call to survive it; setting the same appearance again returns early
// and keeps such a colour.
void TLOutlineView::setAppearance(kit::Appearance appearance) {
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    const bool dark = kit::isDarkAppearance(appearance);
    m_backgroundColor = dark ? QColor(30, 30, 30) : QColor(Qt::white);
    m_textColor = dark ? QColor(230, 230, 230) : QColor(Qt::black);
    m_noteTextColor = dark ? QColor(170, 170, 170) : QColor(90, 90, 90);
    m_highlightColor = dark ? QColor(38, 79, 120) : QColor(181, 213, 255);
    viewport()->update();
}


// Either the view's own switch or the delegate's wish is enough to leave the background unpainted.
// This affects drawing to the screen; pictures and pages still get a background.
bool TLOutlineView::drawsTransparentBackgroundColor() const {
    return m_drawTransparentBackground || (m_delegate && m_delegate->outlineViewWantsClearBackgroundColor(
                                                             const_cast<TLOutlineView*>(this)));
}

void TLOutlineView::setDrawTransparentBackgroundColor(bool transparent) {
    m_drawTransparentBackground = transparent;
    // Without this Qt would fill the viewport before paintEvent runs, and nothing behind the view
    // could show through.
    viewport()->setAutoFillBackground(!transparent);
    viewport()->update();
}

void TLOutlineView::setShouldAutomaticallyHideHorizontalScroller(bool hide) {
    m_autoHideHorizontalScroller = hide;
    updateScrollBars();
}

void TLOutlineView::updateVisibleCellsBasedOnVisibleRect() {
    const QRectF visible = visibleRect();
    for (int row : rowsIntersectingLayoutRect(visible))
        if (TLItemTreeNode* node = nodeAtRow(row))
            m_heightCache.erase(node->directlyRepresentedObject());
    m_needsMeasure = true;
    layoutCellsIfNecessary();
    viewport()->update();
}
void TLOutlineView::setAlternateColor(const QColor& color) {
    m_alternateColor = color;
    viewport()->update();
}
void TLOutlineView::setHorizontalGridColor(const QColor& color) {
    m_horizontalGridColor = color;
    viewport()->update();
}
void TLOutlineView::setVerticalGridColor(const QColor& color) {
    m_verticalGridColor = color;
    viewport()->update();
}
void TLOutlineView::setHighlightColor(const QColor& color) {
    m_highlightColor = color;
    viewport()->update();
}
QColor TLOutlineView::effectiveHighlightColor() const {
    // The highlight is paler when the window is not key or the view lacks the focus. m_inKeyWindow
    // is a stored answer, so updateHighLightColorForHighlightedRows has to run when the key window
    // changes.
    return m_inKeyWindow && hasFocus() ? m_highlightColor : m_highlightColor.lighter(115);
}

bool TLOutlineView::isInKeyWindow() const {
    // Key status is the kit's: a panel of another toolkit taking the activation leaves the document window key.
    const auto* host = qobject_cast<const kit::Window*>(window());
    return host ? host->isKeyWindow() : isActiveWindow();
}

// Reads the key state once for the painting that follows and repaints the selected rows alone, as
// no other row shows the colour that depends on it.
void TLOutlineView::updateHighLightColorForHighlightedRows() {
    m_inKeyWindow = isInKeyWindow();
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (m_treeController && m_treeController->isNodeSelected(m_rows.at(row)))
            viewport()->update(viewportRectOfRow(row));
}

void TLOutlineView::updateFieldEditorHighlight() {
    if (!m_fieldEditor)
        return;
    m_inKeyWindow = isInKeyWindow();
    // Both groups: the desktop's own inactive colour would not follow the outline's highlight.
    QPalette palette = m_fieldEditor->palette();
    const QColor colour = m_inKeyWindow ? m_highlightColor : m_highlightColor.lighter(115);
    palette.setColor(QPalette::Active, QPalette::Highlight, colour);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, colour);
    m_fieldEditor->setPalette(palette);
}

void TLOutlineView::setShouldDrawAlternateRowColors(bool draw) {
    m_drawAlternate = draw;
    viewport()->update();
}

void TLOutlineView::setShouldDrawFolded(bool folded) {
    if (folded == m_drawFolded)
        return;
    m_drawFolded = folded;
    // Folding limits the cells to one line, which alters row heights as well as drawing, so a
    // repaint would not be enough.
    invalidateMeasurements();
}

void TLOutlineView::setMarginColor(const QColor& color) {
    // The comparison keeps the notification for real changes, so an observer that sets the same
    // colour again does not start a loop.
    if (color == m_marginColor)
        return;
    m_marginColor = color;
    postNotification(TLOutlineViewMarginColorDidChangeNotification);
    viewport()->update();
}

void TLOutlineView::setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode mode) {
    m_headerMode = mode;
    updateHeaderGeometry();
}

bool TLOutlineView::isHeaderShown() const {
    switch (m_headerMode) {
    case TLOutlineViewHeaderDisplayMode::Visible:
        return true;
    case TLOutlineViewHeaderDisplayMode::Hidden:
        return false;
    case TLOutlineViewHeaderDisplayMode::Automatic:
        // The status column is counted on top of the table columns. An outline column alone hides
        // the header; with a check box column beside it the count is 2 and the header shows.
        return m_layout->countOfTableColumns() + (m_layout->statusColumn() ? 1 : 0) > 1;
    }
    return true;
}

// Reserves a strip above the viewport and puts the header into it. The margins must be set first,
// since they move the viewport whose geometry is then read. With a header 22 high and no frame the
// viewport starts at 22 and the header at 0.
void TLOutlineView::updateHeaderGeometry() {
    if (!m_header)
        return;
    const bool shown = isHeaderShown();
    const int height = shown ? int(m_header->headerHeight()) : 0;
    setViewportMargins(0, height, 0, 0);
    m_header->setVisible(shown);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
    updateScrollBars();
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry

void TLOutlineView::setUserScale(double scale) {
    // The scale is clamped before the comparison, so asking for 10 and then for 4 changes nothing
    // the second time. Row heights are kept in unscaled points and stay valid; the scroll ranges,
    // the header and the open editor depend on the zoom and are updated.
    scale = std::clamp(scale, 0.25, 4.0);
    if (scale == m_userScale)
        return;
    m_userScale = scale;
    updateScrollBars();
    m_header->update();
    viewport()->update();
    placeEditor();
}

void TLOutlineView::setSupportsMargins(bool supports) {
    m_supportsMargins = supports;
    invalidateMeasurements();
}

double TLOutlineView::leftMarginWidth() const {
    // The stored widths outlive a switch of m_supportsMargins. They read as 0 while margins are
    // off and return when margins are turned on.
    return m_supportsMargins ? m_leftMargin : 0;
}

double TLOutlineView::rightMarginWidth() const {
    return m_supportsMargins ? m_rightMargin : 0;
}

void TLOutlineView::setMarginWidths(double left, double right) {
    // Negative widths become 0. The delegate is told once both values are in place, and the
    // outline column is refitted after that, because the margins take their room from the width it
    // fills.
    m_leftMargin = std::max(0.0, left);
    m_rightMargin = std::max(0.0, right);
    if (m_delegate)
        m_delegate->outlineViewDidAdjustMarginWidths(this);
    if (m_fillWidth)
        sizeOutlineColumnToSpanWidth();
    invalidateMeasurements();
}

void TLOutlineView::setAddTopPadding(bool add) {
    m_addTopPadding = add;
    updateScrollBars();
    viewport()->update();
}

void TLOutlineView::setAddBottomPadding(bool add) {
    m_addBottomPadding = add;
    updateScrollBars();
    viewport()->update();
}

void TLOutlineView::setShouldFillAvailableWidth(bool fill) {
    m_fillWidth = fill;
    if (fill)
        sizeOutlineColumnToSpanWidth();
}

void TLOutlineView::setIndentationPerLevel(double points) {
    m_indentation = std::max(0.0, points);
    invalidateMeasurements();
}

double TLOutlineView::fillWidth() const {
    // Taken as if the vertical scroll bar showed: were it taken from the viewport, a bar appearing would narrow the
    // outline column, whose rows then measure taller or shorter, which hides or shows the bar again.
    int width = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
        !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar()))
        width -= verticalScrollBar()->sizeHint().width();
    // A widget 1000 wide with a scroll bar of 15, at scale 1.5 and with margins of 20 on both
    // sides, leaves 985 / 1.5 - 40, about 616.7 layout points.
    return width / m_userScale - leftMarginWidth() - rightMarginWidth();
}

void TLOutlineView::sizeOutlineColumnToSpanWidth() {
    // The user's drag of its edge is not undone under the pointer.
    if (m_header->resizingColumn() && m_header->resizingColumn() == m_layout->outlineColumn())
        return;
    const double available = fillWidth();
    // Rounded down, so 616.7 becomes 616 and the columns do not come out a fraction wider than the
    // room there is. A width of zero or less, as in a view not yet laid out, leaves the column
    // alone.
    if (available > 0)
        m_layout->sizeToWidthResizingOutlineColumn(std::floor(available));
}

void TLOutlineView::sizeToFit() {
    const QSizeF size = minimumSize();
    setMinimumWidth(int(std::ceil(size.width() * m_userScale)));
}

// In layout points, from the columns' minimum widths and one estimated row; sizeToFit applies the
// zoom when it turns the width into pixels.
QSizeF TLOutlineView::minimumSize() const {
    double width = leftMarginWidth() + rightMarginWidth();
    for (TLTableColumn* column : displayColumns())
        width += column->minimumWidth();
    return QSizeF(width, estimatedRowHeight());
}

double TLOutlineView::contentWidth() const {
    return leftMarginWidth() + m_layout->totalWidth() + rightMarginWidth();
}

// The sum mixes measured and estimated heights, so it can change as more rows are measured. Code
// that needs the final height, as paging does, measures the rows first. The result is in layout
// points and includes the paddings that are switched on.
double TLOutlineView::contentHeight() const {
    ensureVisibleOrder();
    return (m_addTopPadding ? TopPadding : 0) + m_geometry.totalHeight() + (m_addBottomPadding ? BottomPadding : 0);
}

QRectF TLOutlineView::boundsForOutlineInsideMargins() const {
    return QRectF(leftMarginWidth(), 0, m_layout->totalWidth(), contentHeight());
}

// The part of the layout now on screen. Scroll bar values are in pixels, so a value of 300 at
// scale 2 means that the visible part starts at 150 points.
QRectF TLOutlineView::visibleRect() const {
    return QRectF(horizontalScrollBar()->value() / m_userScale, verticalScrollBar()->value() / m_userScale,
                  viewport()->width() / m_userScale, viewport()->height() / m_userScale);
}

void TLOutlineView::updateScrollBars() {
    // Setting a range or a policy below can show or hide a bar. That resizes the viewport, and
    // resizeEvent leads back here through updateHeaderGeometry; the flag cuts off that second
    // entry.
    if (m_updatingScrollBars)
        return;
    m_updatingScrollBars = true;
    const int height = int(std::ceil(contentHeight() * m_userScale));
    const int width = int(std::ceil(contentWidth() * m_userScale));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(estimatedRowHeight() * m_userScale));
    // The range is what does not fit: content 1000 pixels high in a viewport of 400 scrolls from 0
    // to 600, and content that fits gives 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    // The horizontal bar is forced off only when hiding is asked for and the outline column also
    // fills the width. In other cases Qt shows it when the content is wider than the viewport.
    const Qt::ScrollBarPolicy horizontal =
        m_autoHideHorizontalScroller && m_fillWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != horizontal)
        setHorizontalScrollBarPolicy(horizontal);
    m_updatingScrollBars = false;
}

// The one left-to-right order that painting, hit testing and tabbing share: the status column
// first when there is one, then the table columns. The list is made anew on each call and does not
// include the inline note's column.
QList<TLTableColumn*> TLOutlineView::displayColumns() const {
    QList<TLTableColumn*> columns;
    if (TLTableColumn* status = m_layout->statusColumn())
        columns << status;
    for (const auto& column : m_layout->tableColumns())
        columns << column.get();
    return columns;
}

// Adds up the widths before the column, starting after the left margin. With a margin of 20 and
// columns of 24 and 300, the second spans 44 to 344.
std::pair<double, double> TLOutlineView::columnSpan(const TLTableColumn* column) const {
    double x = leftMarginWidth();
    for (TLTableColumn* each : displayColumns()) {
        if (each == column)
            return {x, x + each->width()};
        x += each->width();
    }
    // The inline note column has no place of its own and borrows the outline column's span.
    // Another column that is not displayed gets an empty span at the right end, so the callers
    // need no special case.
    if (column && column == m_layout->inlineNoteTextColumn() && m_layout->outlineColumn())
        return columnSpan(m_layout->outlineColumn());
    return {x, x};
}

double TLOutlineView::rowHeadingWidthForNode(TLItemTreeNode* node) const {
    TLTableColumn* heading = m_layout->rowHeadingColumn();
    if (!heading || !node)
        return 0;
    const QVariant value = objectValue(node, heading);
    if (value.toString().isEmpty())
        return 0;
    // The heading is measured in the outline column's context, which carries the row's own font.
    // The trailing gap keeps it apart from the row's text, and an empty heading takes no room, not
    // even the gap.
    const TLCellContext context = cellContext(node, m_layout->outlineColumn() ? m_layout->outlineColumn() : heading);
    const QString text = heading->dataCell() ? heading->dataCell()->displayString(value, context) : value.toString();
    return std::ceil(QFontMetricsF(context.font).horizontalAdvance(text)) + CellGap;
}

double TLOutlineView::outlineIndentForNode(const TLItemTreeNode* node) const {
    // Rows at depth 1 are not indented. With 20 points per level a row at depth 3 moves in by 40,
    // and the disclosure's width is added for leaves too, so that the texts of siblings line up.
    return std::max(0, node->depth() - 1) * effectiveChildIndentationForNode(node) + disclosureWidth();
}

double TLOutlineView::effectiveChildIndentationForNode(const TLItemTreeNode* node) const {
    // The document's indentation per level (its base style, as the display inspector sets it), else the view's.
    const QVariant spacing = attributeForNode(TLLayoutStyles::itemChildIndentation(), node);
    // The flag tells a real 0, which means no indentation, from a value that is not a number and
    // falls back to the view's setting. Negative numbers count as 0.
    bool isNumber = false;
    const double points = spacing.toDouble(&isNumber);
    return isNumber ? std::max(0.0, points) : m_indentation;
}

// Reads m_rows without bringing the order up to date, so a caller that kept a row number for a
// while may pass one that is out of range. Such a row gets the mode that draws the handle.
int TLOutlineView::handleDrawingModeForRow(int row) const {
    if (row < 0 || row >= int(m_rows.size()))
        return TLLayoutStyles::HandleAlways;
    const VSStyleAttribute* attribute = TLLayoutStyles::itemHandleDrawingModeAttribute();
    return attribute->enumForValue(attributeForNode(attribute, m_rows.at(size_t(row))));
}

void TLOutlineView::setShouldDrawOtherBackgroundColors(bool draw) {
    m_drawOtherBackgrounds = draw;
    viewport()->update();
}

// --- Pages

double TLOutlineView::maximumHeightForPage(int) const {
    // With no limit on height, pageRows starts a new band only at a row that asks for a page
    // break.
    return std::numeric_limits<double>::infinity();
}

// Groups consecutive rows into bands, one for each page, and keeps the result until the order or a
// measurement changes. Tops and heights come from measured rows, so the first call measures the
// whole outline.
const QList<TLOutlineView::PageRow>& TLOutlineView::pageRows() const {
    if (m_pageRowsBuilt)
        return m_pageRows;
    // Set before measuring, so that a call back into this method returns instead of starting
    // again. It is set once more after the loop, because markOrderDirty clears it when a new row
    // opens its children.
    m_pageRowsBuilt = true;
    m_pageRows.clear();
    // Rows being made may open their children (the delegate's answer): measure until the order holds.
    do {
        ensureVisibleOrder();
        measureRowsInLayoutRange(0, std::numeric_limits<double>::infinity());
    } while (m_orderDirty);
    m_pageRowsBuilt = true;
    const int count = int(m_rows.size());
    int row = 0;
    while (row < count) {
        PageRow band;
        band.firstRow = row;
        band.top = rectOfRow(row).top();
        const double limit = maximumHeightForPage(int(m_pageRows.size()) + 1);
        while (row < count) {
            const QRectF rect = rectOfRow(row);
            const double height = rect.bottom() - band.top;
            // A band takes at least one row, so a row taller than the page gets a band to itself
            // and the loop moves on. With a limit of 100 and three rows of 40, the first two share
            // a band and the third starts the next.
            if (band.rowCount > 0 && (height > limit || forcesPageBreakBeforeRow(row)))
                break;
            band.height = height;
            ++band.rowCount;
            ++row;
        }
        m_pageRows << band;
    }
    return m_pageRows;
}

// Cuts the list at the index and marks it unfinished; the next pageRows call works the bands out
// from the first row again. An index at or past the end of the list changes nothing.
void TLOutlineView::clearPageRowsFromIndex(int index) {
    if (index <= 0) {
        m_pageRows.clear();
        m_pageRowsBuilt = false;
    } else if (index < m_pageRows.size()) {
        m_pageRows.resize(index);
        m_pageRowsBuilt = false;
    }
}

// Splits the columns into page-wide runs without cutting a column. With a page of 300, a left edge
// of 0 and widths of 200, 150 and 100, the runs are 0 to 200 and 200 to 450.
QList<std::pair<double, double>> TLOutlineView::calculatePrintingWidths(const QList<TLTableColumn*>& columns,
                                                                        double pageWidth, double left) {
    QList<std::pair<double, double>> ranges;
    double start = left;
    double width = 0;
    for (TLTableColumn* column : columns) {
        const double w = column->width();
        // The test for a width above 0 lets a column wider than the page into an empty run, where
        // it stands alone and is wider than the page. An empty column list still yields one run,
        // of width 0.
        if (width > 0 && width + w > pageWidth) {
            ranges.append({start, width});
            start += width;
            width = 0;
        }
        width += w;
    }
    if (width > 0 || ranges.isEmpty())
        ranges.append({start, width});
    return ranges;
}

// One line of the view's font plus padding. Besides being the height of rows not yet measured, it
// sets the scroll bar's single step and the number of rows Page Up and Page Down move by.
double TLOutlineView::estimatedRowHeight() const {
    return std::ceil(QFontMetricsF(font()).height()) + 2 * m_rowPadding;
}

TLItemTreeNode* TLOutlineView::editingNode() const {
    // The order is refreshed first because the controller may have made new nodes, and the refresh
    // is what replaces m_editingNode by the edited row's present node.
    ensureVisibleOrder();
    return m_editingNode;
}

// Brings m_rows and the arrays beside it in line with the controller, and returns quickly when
// nothing has changed. Nearly all row access goes through here first. It is const because getters
// need it, so what it fills in is a cache; after it, m_rows, m_geometry and m_measured have the
// same length.
void TLOutlineView::ensureVisibleOrder() const {
    if (!m_treeController || m_treeController->isInvalidated()) {
        // Without a usable controller the view has no rows. The arrays are emptied together, so
        // that no row number passes one check and fails in another array.
        if (!m_rows.isEmpty() || m_orderDirty) {
            m_rows.clear();
            m_geometry.reset(0, 0);
            m_measured.clear();
            m_orderDirty = false;
        }
        return;
    }
    const QList<TLItemTreeNode*>& current = m_treeController->visibleNodes();
    // The controller recomputes its list into a fresh buffer; sharing ours tells us whether it changed (so m_rows
    // is only ever read through at(): a write would detach it).
    if (!m_orderDirty && current.constData() == m_rows.constData() && current.size() == m_rows.size())
        return;
    m_orderDirty = false;
    m_rows = current;
    // The controller makes new nodes when it rearranges; the edited row is found again by its model row.
    if (m_editingItem)
        m_editingNode = m_treeController->nodeForObject(m_editingItem);
    const double estimate = estimatedRowHeight();
    std::vector<double> heights(size_t(m_rows.size()), estimate);
    m_measured.assign(size_t(m_rows.size()), false);
    // A height measured before a width or style change is still the best estimate: the content height and the
    // scroll position stay put until the row is measured again.
    const auto reuse = [&](int row, const RowCache& cached) {
        heights[size_t(row)] = cached.height;
        // Spaces around children follow the neighbours, which may have changed.
        m_measured[size_t(row)] = cached.generation == m_measureGeneration && !m_childSpacingInUse;
    };
    // Picks the shorter walk. With 10000 rows and 200 cached heights, 800 is below 10000 and the
    // cache is walked; with 3000 cached heights, 12000 is not, and the rows are walked.
    if (m_heightCache.size() * 4 < size_t(m_rows.size())) {
        // Fewer rows measured than shown (a long outline): each finds its row by its node's visible index.
        for (const auto& [item, cached] : m_heightCache) {
            // A cached row may be inside a collapsed parent or no longer have a node, so the index
            // is checked against the new row list before its height is used.
            TLItemTreeNode* node = m_treeController->nodeForObject(item);
            const int row = node ? m_treeController->visibleIndexOfNode(node) : -1;
            if (row >= 0 && row < m_rows.size() && m_rows.at(row) == node)
                reuse(row, cached);
        }
    } else {
        for (int i = 0; i < m_rows.size(); ++i) {
            auto found = m_heightCache.find(m_rows.at(i)->directlyRepresentedObject());
            if (found != m_heightCache.end())
                reuse(i, found->second);
        }
    }
    m_geometry.reset(std::move(heights));
    m_needsMeasure = true;
    // Scroll bars follow at the next layout pass (layoutCells): changing them here can resize the viewport and
    // with it the outline column, which starts this again.
    const_cast<TLOutlineView*>(this)->viewport()->update();
}

int TLOutlineView::numberOfRows() const {
    ensureVisibleOrder();
    return int(m_rows.size());
}

// Null for a row number out of range, so callers can pass a computed number and test the node
// alone.
TLItemTreeNode* TLOutlineView::nodeAtRow(int row) const {
    ensureVisibleOrder();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

int TLOutlineView::rowForNode(const TLItemTreeNode* node) const {
    ensureVisibleOrder();
    if (!node || !m_treeController)
        return -1;
    // The index comes from the controller, after the view's own copy has been brought up to date,
    // so the answer fits m_rows. A node inside a collapsed parent has no row, which callers read
    // as a negative number.
    return m_treeController->visibleIndexOfNode(node);
}

// Finds the row object by the node's model row, so it outlives a change of nodes. With
// createIfNecessary the delegate may supply its own kind of row, and a plain one is made when it
// gives none. The view keeps ownership; callers get a borrowed pointer.
TLOutlineRow* TLOutlineView::rowForNode(TLItemTreeNode* node, bool createIfNecessary) {
    if (!node)
        return nullptr;
    const TLItem* item = node->directlyRepresentedObject();
    auto found = m_rowObjects.find(item);
    if (found != m_rowObjects.end())
        return found->second.get();
    if (!createIfNecessary)
        return nullptr;
    std::unique_ptr<TLOutlineRow> row(m_delegate ? m_delegate->outlineViewMakeRowForNode(this, node) : nullptr);
    if (!row)
        row = std::make_unique<TLOutlineRow>(this, const_cast<TLItem*>(item));
    TLOutlineRow* result = row.get();
    // Stored before the delegate hears of it: a delegate that asks for this row while setting it
    // up then finds this object, instead of starting a second one.
    m_rowObjects.emplace(item, std::move(row));
    if (m_delegate)
        m_delegate->outlineViewWillAddRow(this, result);
    return result;
}

QString TLOutlineView::noteText(TLItemTreeNode* node) const {
    TLItem* item = node->directlyRepresentedObject();
    return item ? TLColumnType::plainString(item->valueForNoteColumn()) : QString();
}

// The height of the tallest cell in the row, without padding. When noteHeight is given it also
// receives the inline note's height, or -1 when no note shows, which measureRow must tell apart
// from a note of height 0.
double TLOutlineView::cellsHeight(int row, double* noteHeight) const {
    TLItemTreeNode* node = m_rows.at(row);
    double height = 0;
    for (TLTableColumn* column : displayColumns()) {
        TLOutlineViewCell* cell = column->dataCell();
        if (!cell)
            continue;
        const auto [left, right] = columnSpan(column);
        // The cell heights depend on the same width the cell is drawn at: the span less the gap on
        // both sides and, in the outline column, less the indentation and the heading. If this
        // drifts from frameOfCellAtColumn, text wraps differently from its measured height.
        double width = right - left - 2 * CellGap;
        if (column == m_layout->outlineColumn()) {
            width -= outlineIndentForNode(node) + rowHeadingWidthForNode(node);
        }
        const TLCellContext context = cellContext(node, column);
        double cellHeight = cell->heightForValue(objectValue(node, column), std::max(1.0, width), context);
        // The cell being edited is as tall as its editor's text, even in folded drawing, where
        // other cells are cut to one line. That lets the row grow while the user types.
        const bool editingCell = m_fieldEditor && editingNode() == node && m_editingColumn == column && !m_editingNote;
        if (editingCell)
            cellHeight = std::max(cellHeight, m_fieldEditor->documentHeight());
        else if (m_drawFolded)
            cellHeight = std::min(cellHeight, std::ceil(QFontMetricsF(context.font).height()));
        height = std::max(height, cellHeight);
    }
    // A row without cells, or with cells that need no height, still gets one line, so it can be
    // seen and clicked.
    if (height <= 0)
        height = estimatedRowHeight() - 2 * m_rowPadding;
    if (!noteHeight)
        return height;
    double note = -1; // no note shows
    const bool editingNote = m_fieldEditor && editingNode() == node && m_editingNote;
    // A note under edit counts even when it is closed or still empty; without that a new note
    // would have no room for its editor.
    if (m_notesInline && (isNodeNoteExpanded(node) || editingNote)) {
        TLItem* item = node->directlyRepresentedObject();
        if (item && (item->hasNonEmptyNote() || editingNote)) {
            const auto [left, right] = noteSpan(row);
            const double width = std::max(1.0, right - left);
            TLTableColumn* noteColumn = m_layout->inlineNoteTextColumn();
            const TLCellContext context = cellContext(node, noteColumn);
            // Measured with the note column's cell so rich notes wrap as drawn.
            if (noteColumn && noteColumn->dataCell())
                note = noteColumn->dataCell()->heightForValue(item->valueForNoteColumn(), width, context);
            else
                note = QFontMetricsF(context.font)
                           .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, noteText(node))
                           .height();
            if (editingNote)
                note = std::max(note, m_fieldEditor->documentHeight());
            note = std::max(note, 0.0);
        }
    }
    *noteHeight = note;
    return height;
}

// A note starts under the row's text, indented like it, also when notes may run across all the
// columns. The right edge is kept at least 1 point beyond the left, so deep indentation in a
// narrow column cannot give a negative width.
std::pair<double, double> TLOutlineView::noteSpan(int row) const {
    double left, right;
    if (m_layout->inlineNotesSpanView()) {
        left = leftMarginWidth();
        right = left + m_layout->totalWidth();
    } else {
        std::tie(left, right) = columnSpan(m_layout->outlineColumn());
    }
    left += outlineIndentForNode(m_rows.at(row)) + CellGap;
    return {left, std::max(left + 1, right - CellGap)};
}

// Works out a row's full height and stores it in three places that must agree: the geometry, the
// measured flag and the cache kept by model row. The row number must be valid for the present
// m_rows; there is no check here.
double TLOutlineView::measureRow(int row) const {
    ++m_statistics.rowsMeasured;
    // A row comes into being when it is first laid out: the delegate gives it its expansion and note state now.
    if (m_delegate) {
        auto* self = const_cast<TLOutlineView*>(this);
        // While this is set, setNodeNoteExpanded does not mark the order dirty for a note the
        // delegate opens, as the row is measured just below anyway. Children opened by the
        // delegate do mark it, which is why pageRows repeats its pass.
        self->m_addingRow = true;
        self->rowForNode(m_rows.at(row), true);
        self->m_addingRow = false;
    }
    TLItemTreeNode* node = m_rows.at(row);
    RowCache entry;
    readRowLayout(node, entry);
    double note = 0;
    entry.cellsHeight = cellsHeight(row, &note);
    note = note >= 0 ? note + entry.noteSpace : 0;
    // The spaces rows ask for around their children: above the first child, below the last visible descendant.
    TLItemTreeNode* parent = node->parentNode();
    // The space above the children belongs to the first child's row, recognised by its parent
    // standing directly above it.
    if (parent && row > 0 && m_rows.at(row - 1) == parent)
        entry.extraTop = float(childSpacingOfNode(parent).first);
    // The space below the children belongs to the last visible row of the subtree. That is a row
    // with no child of its own below it, and the next row's depth tells how many ancestors end
    // here.
    if (parent && parent->parentNode() && (row + 1 == m_rows.size() || m_rows.at(row + 1)->parentNode() != node)) {
        const int nextDepth = row + 1 < m_rows.size() ? m_rows.at(row + 1)->depth() : 1;
        int depth = node->depth() - 1;
        // With this row at depth 4 and the next at depth 2, the ancestors at depths 3 and 2 end
        // here and both add their space. A next row at depth 4 ends none. After the very last row
        // the next depth counts as 1, so all ancestors down to depth 1 end.
        for (TLItemTreeNode* ancestor = parent; ancestor && depth >= std::max(1, nextDepth);
             ancestor = ancestor->parentNode(), --depth)
            entry.extraBottom += float(childSpacingOfNode(ancestor).second);
    }
    // Cells of 17.2, a note of 30 with 2 above it and padding of 3 make 55.2, rounded up to 56; a
    // top space of 4 gives 60. The spaces can be negative, so the result is held at 1 or more and
    // the row tops keep increasing.
    const double height =
        std::max(1.0, std::ceil(entry.cellsHeight + note + 2 * entry.padding) + entry.extraTop + entry.extraBottom);
    entry.height = height;
    entry.generation = m_measureGeneration;
    m_geometry.setHeight(row, height);
    m_measured[size_t(row)] = true;
    m_heightCache[node->directlyRepresentedObject()] = entry;
    return height;
}

// Reads the style values that shape the row once, so that painting can take them from the cache. A
// missing value falls back to the view's padding, to the entry's own note space, or to 0. Padding
// and note space cannot be negative, while the child spaces can.
void TLOutlineView::readRowLayout(const TLItemTreeNode* node, RowCache& entry) const {
    const auto number = [&](const VSStyleAttribute* attribute, float fallback) {
        const QVariant value = attributeForNode(attribute, node);
        return value.isValid() ? float(value.toDouble()) : fallback;
    };
    entry.padding = std::max(0.0f, number(TLLayoutStyles::rowPadding(), float(m_rowPadding)));
    entry.noteSpace = std::max(0.0f, number(TLLayoutStyles::itemToNoteSpace(), entry.noteSpace));
    entry.preChildSpace = number(TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute(), 0);
    entry.postChildSpace = number(TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), 0);
    if (entry.preChildSpace != 0 || entry.postChildSpace != 0)
        m_childSpacingInUse = true;
    const QColor gutter = attributeForNode(TLLayoutStyles::itemGutterColor(), node).value<QColor>();
    // 0 stands for no gutter. It cannot clash with a real colour, since one with an alpha above 0
    // has a value other than 0.
    entry.gutter = gutter.isValid() && gutter.alpha() > 0 ? gutter.rgba() : 0;
}

// Answers from the cache when the row has been measured and from the style otherwise, without
// making an entry: parents are asked about while their children are measured, and may not have
// been laid out themselves.
std::pair<double, double> TLOutlineView::childSpacingOfNode(const TLItemTreeNode* node) const {
    if (const auto found = m_heightCache.find(node->directlyRepresentedObject()); found != m_heightCache.end())
        return {found->second.preChildSpace, found->second.postChildSpace};
    const double pre = attributeForNode(TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute(), node).toDouble();
    const double post = attributeForNode(TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), node).toDouble();
    if (pre != 0 || post != 0)
        m_childSpacingInUse = true;
    return {pre, post};
}

// Measures the row if needed and returns its cache entry, or null for a row that does not exist.
// The pointer leads into m_heightCache, so it must be used before anything that erases the entry.
const TLOutlineView::RowCache* TLOutlineView::layoutOfRow(int row) const {
    ensureVisibleOrder();
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    if (!m_measured[size_t(row)])
        measureRow(row);
    const auto found = m_heightCache.find(m_rows.at(row)->directlyRepresentedObject());
    return found != m_heightCache.end() ? &found->second : nullptr;
}

// The row without the spaces it carries for its ancestors' children. Backgrounds, selection and
// gutter fill this rectangle, so those spaces stay bare. The bottom is kept from rising above the
// top.
QRectF TLOutlineView::rowBodyRect(int row) const {
    QRectF rect = rectOfRow(row);
    if (const RowCache* entry = layoutOfRow(row); entry && (entry->extraTop != 0 || entry->extraBottom != 0)) {
        rect.setTop(rect.top() + entry->extraTop);
        rect.setBottom(std::max(rect.top(), rect.bottom() - entry->extraBottom));
    }
    return rect;
}

double TLOutlineView::rowPaddingForRow(int row) const {
    const RowCache* entry = layoutOfRow(row);
    return entry ? entry->padding : m_rowPadding;
}

QColor TLOutlineView::gutterColorForRow(int row) const {
    const RowCache* entry = layoutOfRow(row);
    return entry && entry->gutter ? QColor::fromRgba(entry->gutter) : QColor();
}

QRectF TLOutlineView::gutterRectOfRow(int row) const {
    TLTableColumn* outlineColumn = m_layout->outlineColumn();
    if (!outlineColumn || row < 0 || row >= numberOfRows())
        return {};
    const QRectF body = rowBodyRect(row);
    double left = columnSpan(outlineColumn).first;
    // The check box sits in the gutter when its column stands just before the outline's.
    const QList<TLTableColumn*> columns = displayColumns();
    if (TLTableColumn* status = m_layout->statusColumn();
        status && columns.indexOf(outlineColumn) == columns.indexOf(status) + 1)
        left = columnSpan(status).first;
    // The gutter ends where the text of the outline cell begins, after the indentation, disclosure
    // and heading, so it gets wider for deeper rows.
    const double right = frameOfCellAtColumn(outlineColumn, row).left();
    return QRectF(left, body.top(), std::max(0.0, right - left), body.height());
}

bool TLOutlineView::forcesPageBreakBeforeRow(int row) const {
    ensureVisibleOrder();
    if (row < 0 || row >= m_rows.size())
        return false;
    return attributeForNode(TLLayoutStyles::itemForcePageBreak(), m_rows.at(row)).toBool();
}

double TLOutlineView::measuredCellsHeight(int row) const {
    // Painting asks for every cell of a row: the height found when the row was measured serves while it stands
    // (the edited row grows with its editor, so it is measured afresh).
    TLItemTreeNode* node = m_rows.at(row);
    if (m_measured[size_t(row)] && !(m_fieldEditor && editingNode() == node)) {
        const auto found = m_heightCache.find(node->directlyRepresentedObject());
        if (found != m_heightCache.end() && found->second.generation == m_measureGeneration &&
            found->second.cellsHeight >= 0)
            return found->second.cellsHeight;
    }
    return cellsHeight(row, nullptr);
}

// Measures the rows between two heights, and none beyond. The top of the next row is read again on
// each turn, because measuring a row moves everything below it: where rows turn out taller than
// estimated, fewer of them are needed to reach the bottom.
void TLOutlineView::measureRowsInLayoutRange(double top, double bottom) const {
    ensureVisibleOrder();
    if (m_rows.isEmpty())
        return;
    const double offset = m_addTopPadding ? TopPadding : 0;
    int row = std::max(0, m_geometry.rowAtY(top - offset));
    for (; row < m_rows.size(); ++row) {
        if (m_geometry.top(row) + offset > bottom)
            break;
        if (!m_measured[size_t(row)])
            measureRow(row);
    }
}

void TLOutlineView::layoutCells() {
    ++m_statistics.layoutPasses;
    ensureVisibleOrder();
    if (m_fillWidth)
        sizeOutlineColumnToSpanWidth();
    // Asked a second time because fitting the outline column can change its width, which marks the
    // order dirty through the layout's callback. The scroll bars come last, when the heights of
    // the visible rows are known.
    ensureVisibleOrder();
    const QRectF visible = visibleRect();
    measureRowsInLayoutRange(visible.top(), visible.bottom());
    m_needsMeasure = false;
    updateScrollBars();
}

void TLOutlineView::layoutCellsIfNecessary() {
    ensureVisibleOrder();
    if (m_needsMeasure)
        layoutCells();
}

// The row's whole strip, margins and child spaces included, in layout points. The row itself is
// measured, but those above it may still be estimates, so its top can move once they have been
// measured. A row that does not exist gives a null rectangle, which callers test for.
QRectF TLOutlineView::rectOfRow(int row) const {
    ensureVisibleOrder();
    if (row < 0 || row >= m_rows.size())
        return {};
    if (!m_measured[size_t(row)])
        measureRow(row);
    const double offset = m_addTopPadding ? TopPadding : 0;
    return QRectF(0, offset + m_geometry.top(row), contentWidth(), m_geometry.height(row));
}

// Where a cell's content is drawn and edited. All the cells of a row start at the same top and
// share the height of the tallest one. The width is at least 1, so a narrow column with deep
// indentation still gives a usable frame.
QRectF TLOutlineView::frameOfCellAtColumn(const TLTableColumn* column, int row) const {
    const QRectF rowRect = rectOfRow(row);
    if (rowRect.isNull())
        return {};
    auto [left, right] = columnSpan(column);
    if (column == m_layout->outlineColumn()) {
        left += outlineIndentForNode(m_rows.at(row)) + rowHeadingWidthForNode(m_rows.at(row));
    }
    const double height = measuredCellsHeight(row);
    const RowCache* entry = layoutOfRow(row);
    const double top = rowRect.top() + (entry ? entry->extraTop + entry->padding : m_rowPadding);
    return QRectF(left + CellGap, top, std::max(1.0, right - left - 2 * CellGap), height);
}

QRectF TLOutlineView::frameOfNoteInRow(int row) const {
    const QRectF rowRect = rectOfRow(row);
    if (rowRect.isNull())
        return {};
    const auto [left, right] = noteSpan(row);
    // The note sits under the cells.
    const RowCache* entry = layoutOfRow(row);
    const double padding = entry ? entry->padding : m_rowPadding;
    const QRectF body = rowBodyRect(row);
    // Counted down from the body's top: padding, cells, then the space before the note. The bottom
    // comes from the row's measured height, so the note gets what is left above the lower padding,
    // and 0 when nothing is.
    const double top = body.top() + padding + measuredCellsHeight(row) + (entry ? entry->noteSpace : 2.0);
    return QRectF(left, top, right - left, std::max(0.0, body.bottom() - padding - top));
}

// The box for the handle, one line of the view's font high, so it stays beside the first line when
// the row's text wraps. The row must exist, because its node is read without a check.
QRectF TLOutlineView::disclosureRect(int row) const {
    const QRectF rowRect = rectOfRow(row);
    const auto [left, right] = columnSpan(m_layout->outlineColumn());
    Q_UNUSED(right);
    const double x = left + std::max(0, m_rows.at(row)->depth() - 1) * effectiveChildIndentationForNode(m_rows.at(row));
    const double lineHeight = std::ceil(QFontMetricsF(font()).height());
    const RowCache* entry = layoutOfRow(row);
    const double top = rowRect.top() + (entry ? entry->extraTop + entry->padding : m_rowPadding);
    return QRectF(x, top, disclosureWidth(), lineHeight);
}

int TLOutlineView::hitRowForPoint(const QPointF& point) const {
    ensureVisibleOrder();
    const double offset = m_addTopPadding ? TopPadding : 0;
    const int row = m_geometry.rowAtY(point.y() - offset);
    // A point above the first row or below the last one answers -1, which mouse handling takes as
    // a click on empty space.
    return row >= 0 && row < m_rows.size() ? row : -1;
}

int TLOutlineView::hitRowAbovePoint(const QPointF& point) const {
    ensureVisibleOrder();
    if (m_rows.isEmpty())
        return -1;
    const double offset = m_addTopPadding ? TopPadding : 0;
    const int row = m_geometry.rowAtY(point.y() - offset);
    // Unlike hitRowForPoint, a number past the end is pulled back to the last row, so a page that
    // reaches beyond the rows still finds one to break at.
    return std::clamp(row, -1, int(m_rows.size()) - 1);
}

QList<int> TLOutlineView::rowsIntersectingLayoutRect(const QRectF& rect) const {
    ensureVisibleOrder();
    QList<int> rows;
    if (m_rows.isEmpty())
        return rows;
    // Measured before the rows are collected, as the tops and heights compared below would
    // otherwise be estimates and the wrong rows might be listed. A row that merely touches an edge
    // of the rectangle is not included.
    measureRowsInLayoutRange(rect.top(), rect.bottom());
    const double offset = m_addTopPadding ? TopPadding : 0;
    for (int row = std::max(0, m_geometry.rowAtY(rect.top() - offset)); row < m_rows.size(); ++row) {
        const double top = offset + m_geometry.top(row);
        if (top >= rect.bottom())
            break;
        if (top + m_geometry.height(row) > rect.top())
            rows << row;
    }
    return rows;
}

TLTableColumn* TLOutlineView::columnAtX(double x, int) const {
    for (TLTableColumn* column : displayColumns()) {
        const auto [left, right] = columnSpan(column);
        // The right edge belongs to the next column: with spans of 20 to 44 and 44 to 344, an x of
        // 44 is in the second. The margins belong to no column.
        if (x >= left && x < right)
            return column;
    }
    return nullptr;
}

// Viewport pixels to layout points: scroll first, then zoom. An x of 100 with the view scrolled by
// 50 at scale 2 is (100 + 50) / 2 = 75. viewportPoint goes the other way.
QPointF TLOutlineView::layoutPoint(const QPoint& point) const {
    return QPointF((point.x() + horizontalScrollBar()->value()) / m_userScale,
                   (point.y() + verticalScrollBar()->value()) / m_userScale);
}

QRect TLOutlineView::viewportRectOfRow(int row) const {
    const QRectF rect = rectOfRow(row);
    if (rect.isNull())
        return {};
    const QPoint topLeft = viewportPoint(rect.topLeft());
    // Rounded up and one pixel larger, so a repaint also covers the pixels an edge touches when
    // the zoom puts it between two.
    return QRect(topLeft, QSize(int(std::ceil(rect.width() * m_userScale)) + 1,
                                int(std::ceil(rect.height() * m_userScale)) + 1));
}

QPoint TLOutlineView::viewportPoint(const QPointF& point) const {
    return QPoint(int(std::round(point.x() * m_userScale)) - horizontalScrollBar()->value(),
                  int(std::round(point.y() * m_userScale)) - verticalScrollBar()->value());
}

// ---------------------------------------------------------------------------------------------------------------
// Values

TLColumn* TLOutlineView::modelColumnFor(const TLTableColumn* column) const {
    TLOutline* o = outline();
    if (!o || !column)
        return nullptr;
    // The status and note columns are asked of the schema directly, and the others find their
    // model column through their own reference. Null means the column has no stored values behind
    // it, which makes it read-only in setObjectValue.
    if (column == m_layout->statusColumn())
        return o->baseSchema()->statusColumn();
    if (column->isNoteTextColumn())
        return o->baseSchema()->noteColumn();
    return column->modelColumnInSchema(o->baseSchema());
}

QVariant TLOutlineView::objectValue(TLItemTreeNode* node, const TLTableColumn* column) const {
    TLItem* item = node ? node->directlyRepresentedObject() : nullptr;
    if (!item || !column)
        return {};
    // The note flag and the heading are worked out from the row, so they are answered before a
    // model column is looked for.
    if (column->valueKey() == TLHasNonEmptyNoteKey)
        return item->hasNonEmptyNote();
    if (column->valueKey() == TLItemHeading)
        return item->heading();
    TLColumn* model = modelColumnFor(column);
    if (!model)
        return {};
    // Columns of this class hold a check state rather than a plain value, so it is turned into
    // what the check box cell draws. setObjectValue makes the opposite conversion.
    if (model->valueClass() == TLValueClass::Population)
        return TLColumnType::checkboxValue(item->stateInColumn(model));
    // The tree controller answers a parent's summary of its children where the column has one.
    return m_treeController ? m_treeController->valueForColumnInNode(node, model) : item->valueForColumn(model);
}

// Writes one cell's value as one undo step. False means nothing was written: the node has no row,
// the column has no stored values, or the view may not change content. It does not compare with
// the old value; commitEditing does that before calling.
bool TLOutlineView::setObjectValue(const QVariant& value, TLItemTreeNode* node, const TLTableColumn* column) {
    TLItem* item = node ? node->directlyRepresentedObject() : nullptr;
    TLColumn* model = modelColumnFor(column);
    if (!item || !model || !m_canChangeContent)
        return false;
    kit::UndoManager* undo = undoManager();
    if (undo)
        undo->beginUndoGrouping();
    if (model->valueClass() == TLValueClass::Population) {
        item->setStateInColumn(TLColumnType::checkboxState(value), model);
        if (undo)
            undo->setActionName(TLOutline::changeStateInColumnUndoActionName(model));
    } else {
        item->setValue(value, model);
    }
    if (undo)
        undo->endUndoGrouping();
    // The cached height is dropped as well as the order marked dirty; markOrderDirty alone would
    // let the old height count as measured.
    m_heightCache.erase(item);
    markOrderDirty();
    return true;
}

// The delegate's answer comes first, then the row's own style, then that of its level. The result
// is null without a row or an outline, and callers must allow for that.
std::shared_ptr<VSStyle> TLOutlineView::styleForNode(const TLItemTreeNode* node) const {
    if (!node)
        return {};
    std::shared_ptr<VSStyle> style;
    if (m_delegate)
        style = m_delegate->outlineViewStyleForNode(const_cast<TLOutlineView*>(this), const_cast<TLItemTreeNode*>(node));
    const TLItem* item = node->directlyRepresentedObject();
    if (!style && item) {
        // Rows without a style of their own take their level's: asking a row for its style would make one.
        if (item->hasStyle())
            style = item->style();
        else if (TLOutline* o = outline())
            style = o->levelStyleForDepth(std::max(1, item->level()));
    }
    return style;
}

// Three sources in order: the delegate, the row's style, the attribute's default. An invalid
// answer from the delegate means it has no opinion, so it can override single attributes.
QVariant TLOutlineView::attributeForNode(const VSStyleAttribute* attribute, const TLItemTreeNode* node) const {
    if (!attribute || !node)
        return {};
    if (m_delegate) {
        if (QVariant answer = m_delegate->outlineViewGetAttribute(const_cast<TLOutlineView*>(this), attribute, node);
            answer.isValid())
            return answer;
    }
    const std::shared_ptr<VSStyle> style = styleForNode(node);
    return style ? style->valueForAttribute(attribute) : attribute->defaultValue();
}

// Gathers what a cell needs to measure, draw or edit one value. Measuring and drawing both start
// from here, which keeps the wrapped height and the painted text in agreement. The view's font and
// colour are the base, and the row's style is laid over them.
TLCellContext TLOutlineView::cellContext(TLItemTreeNode* node, const TLTableColumn* column) const {
    TLCellContext context;
    context.view = this;
    context.node = node;
    context.item = node ? node->directlyRepresentedObject() : nullptr;
    context.tableColumn = column;
    context.modelColumn = modelColumnFor(column);
    context.scale = m_userScale;
    context.printing = m_isPrinting;
    context.selected = node && m_treeController && m_treeController->isNodeSelected(node);
    context.font = font();
    context.textColor = m_textColor;
    if (const std::shared_ptr<VSStyle> style = styleForNode(node)) {
        const kit::TextAttributes attributes = style->textAttributes();
        context.font = fontFromAttributes(attributes, context.font);
        // The styles' default text colour is the light appearance's; a dark view keeps its own light one.
        static const QColor defaultColor = VSStyleAttribute::fontFillColor()->defaultValue().value<QColor>();
        if (QColor color = attributes.value(kit::TextAttribute::ForegroundColor).value<QColor>();
            color.isValid() && !(kit::isDarkAppearance(m_appearance) && color == defaultColor))
            context.textColor = color;
        context.underline = attributes.value(kit::TextAttribute::Underline).toInt();
        context.underlineColor = attributes.value(kit::TextAttribute::UnderlineColor).value<QColor>();
        context.strikethrough = attributes.value(kit::TextAttribute::Strikethrough).toInt();
        context.strikethroughColor = attributes.value(kit::TextAttribute::StrikethroughColor).value<QColor>();
        const VSStyleAttribute* alignment = VSStyleAttribute::paragraphAlignment();
        // A value outside these four leaves the context's own alignment in place, so the cell can
        // choose one for itself.
        switch (alignment->enumForValue(style->valueForAttribute(alignment))) {
        case VSStyleAttribute::AlignLeft:
            context.paragraphAlignment = Qt::AlignLeft;
            break;
        case VSStyleAttribute::AlignRight:
            context.paragraphAlignment = Qt::AlignRight;
            break;
        case VSStyleAttribute::AlignCenter:
            context.paragraphAlignment = Qt::AlignHCenter;
            break;
        case VSStyleAttribute::AlignJustified:
            context.paragraphAlignment = Qt::AlignJustify;
            break;
        default:
            break;
        }
        const VSStyleAttribute* direction = VSStyleAttribute::paragraphBaseWritingDirection();
        const int base = direction->enumForValue(style->valueForAttribute(direction));
        context.direction = base == VSStyleAttribute::DirectionRightToLeft   ? Qt::RightToLeft
                            : base == VSStyleAttribute::DirectionLeftToRight ? Qt::LeftToRight
                                                                             : Qt::LayoutDirectionAuto;
    }
    // Set after the row's style has been applied, so the note colour wins over the style's text
    // colour in note columns.
    if (column && column->isNoteTextColumn())
        context.textColor = m_noteTextColor;
    // Layout points are the screen's pixels: on a printer a point size would be scaled by its resolution again.
    if (m_isPrinting && context.font.pixelSize() <= 0)
        context.font.setPixelSize(std::max(1, QFontInfo(context.font).pixelSize()));
    return context;
}

// ---------------------------------------------------------------------------------------------------------------
// Expansion

bool TLOutlineView::isNodeExpanded(const TLItemTreeNode* node) const {
    return node && m_treeController && m_treeController->isNodeExpanded(node);
}

void TLOutlineView::setNodeExpanded(TLItemTreeNode* node, bool expanded, bool recursively) {
    if (!node || !m_treeController)
        return;
    // Closing a row hides the rows below it. An edit in one of those is stored first, while its
    // row is still shown; an edit in the closed row itself may go on.
    if (!expanded && editingNode() && editingNode()->isDescendantOfNode(node))
        commitEditing();
    // Compared before the controller is told. A recursive call counts as a change in any case,
    // since rows further down may open or close while this one stays as it was.
    const bool changed = isNodeExpanded(node) != expanded;
    m_treeController->setNodeExpanded(node, expanded, recursively);
    if (changed || recursively)
        markOrderDirty();
    // The row object is made if there is none yet, so the delegate hears of the change even for a
    // row that has not been laid out.
    if ((changed || recursively) && m_delegate)
        if (TLOutlineRow* row = rowForNode(node, true))
            m_delegate->outlineViewRowDidSetIsExpanded(this, row, expanded);
}

bool TLOutlineView::isNodeNoteExpanded(const TLItemTreeNode* node) const {
    return node && m_noteExpanded.contains(node->directlyRepresentedObject());
}

// The open state is kept by model row, so it survives new nodes. A call that changes nothing
// returns early, so the delegate hears of real changes alone and may set the same state again
// without a loop.
void TLOutlineView::setNodeNoteExpanded(TLItemTreeNode* node, bool expanded) {
    if (!node || isNodeNoteExpanded(node) == expanded)
        return;
    if (expanded)
        m_noteExpanded.insert(node->directlyRepresentedObject());
    else
        m_noteExpanded.remove(node->directlyRepresentedObject());
    m_heightCache.erase(node->directlyRepresentedObject());
    // A row being laid out for the first time is measured next anyway.
    if (!m_addingRow)
        markOrderDirty();
    if (m_delegate)
        if (TLOutlineRow* row = rowForNode(node, true))
            m_delegate->outlineViewRowDidSetNoteExpanded(this, row, expanded);
}

void TLOutlineView::setNotesDisplayedInline(bool inlineNotes) {
    if (inlineNotes == m_notesInline)
        return;
    // Measured again as a whole, because each row with an open note gains or loses the height of
    // that note.
    m_notesInline = inlineNotes;
    invalidateMeasurements();
}

void TLOutlineView::revealNode(TLItemTreeNode* node) {
    if (node && m_treeController) {
        m_treeController->revealNode(node);
        markOrderDirty();
    }
}

void TLOutlineView::revealNodes(const QList<TLItemTreeNode*>& nodes) {
    for (TLItemTreeNode* node : nodes)
        revealNode(node);
}

// Kept as a model row and looked up here, so no pointer to a row object dangles after reloadData
// has dropped them all. The answer is null until that row is made again.
TLOutlineRow* TLOutlineView::autoExpandedNoteRow() const {
    auto found = m_autoExpandedNoteItem ? m_rowObjects.find(m_autoExpandedNoteItem) : m_rowObjects.end();
    return found != m_rowObjects.end() ? found->second.get() : nullptr;
}

void TLOutlineView::setAutoExpandedNoteRow(TLOutlineRow* row) {
    if (autoExpandedNoteRow() == row)
        return;
    // The note opened before is closed first, so at most one note is open through this route at a
    // time. Null closes it and opens none.
    if (TLOutlineRow* previous = autoExpandedNoteRow())
        previous->setNoteExpanded(false);
    m_autoExpandedNoteItem = row ? row->item() : nullptr;
    if (row)
        row->setNoteExpanded(true);
}

void TLOutlineView::revealSelectAndScrollNodeToVisible(TLItemTreeNode* node) {
    if (!node)
        return;
    // A row inside a collapsed parent has no row number, so its parents are opened before it is
    // selected and scrolled to.
    revealNode(node);
    selectNodes({node});
    scrollRowToVisible(rowForNode(node));
}

// The route for clicks and keys. The delegate may refuse, and hears of the user's change before
// and after it; setNodeExpanded reports the change itself in between. Calls from code go to
// setNodeExpanded directly and are not vetoed.
void TLOutlineView::toggleExpansionByUser(TLItemTreeNode* node, bool recursively) {
    if (m_delegate && !m_delegate->outlineViewCanNodeHaveExpansion(this, node, !isNodeExpanded(node)))
        return;
    TLOutlineRow* row = rowForNode(node, true);
    if (m_delegate)
        m_delegate->outlineViewUserWillChangeExpansionForRow(this, row);
    setNodeExpanded(node, !isNodeExpanded(node), recursively);
    if (m_delegate)
        m_delegate->outlineViewUserDidChangeExpansionForRow(this, row);
}

// ---------------------------------------------------------------------------------------------------------------
// Selection

TLItemTreeNode* TLOutlineView::selectedNode() const {
    // With several rows selected, the first in the sorted order stands for the selection.
    const QList<TLItemTreeNode*> nodes = sortedSelectedNodes();
    return nodes.isEmpty() ? nullptr : nodes.first();
}

TLItemTreeNode* TLOutlineView::singleSelectedNode() const {
    const QList<TLItemTreeNode*> nodes = selectedNodeArray();
    return nodes.size() == 1 ? nodes.first() : nullptr;
}

// The row a context menu was opened on without selecting it. While it is set, the methods below
// that return the selection answer with this row alone, so the menu's commands act on it without
// knowing about it.
TLItemTreeNode* TLOutlineView::menuTargetNode() const {
    return m_menuTargetItem && m_treeController ? m_treeController->nodeForObject(m_menuTargetItem) : nullptr;
}

QList<TLItemTreeNode*> TLOutlineView::selectedNodeArray() const {
    if (TLItemTreeNode* target = menuTargetNode())
        return {target};
    return m_treeController ? m_treeController->selectedNodes() : QList<TLItemTreeNode*>();
}

QList<TLItemTreeNode*> TLOutlineView::sortedSelectedNodes() const {
    if (TLItemTreeNode* target = menuTargetNode())
        return {target};
    return m_treeController ? m_treeController->sortedSelectedNodes() : QList<TLItemTreeNode*>();
}

QList<TLItemTreeNode*> TLOutlineView::topSelectedNodes() const {
    if (TLItemTreeNode* target = menuTargetNode())
        return {target};
    return m_treeController ? m_treeController->topSelectedNodes() : QList<TLItemTreeNode*>();
}

QSet<int> TLOutlineView::selectedRowSet() const {
    QSet<int> rows;
    // Selected rows that are not visible have no row number and are left out, so this set can be
    // smaller than selectedNodeArray.
    for (TLItemTreeNode* node : selectedNodeArray())
        if (int row = rowForNode(node); row >= 0)
            rows.insert(row);
    return rows;
}

int TLOutlineView::selectedRow() const {
    int first = -1;
    // A set has no order, so the smallest number is searched for. The answer is -1 when no
    // selected row is visible.
    for (int row : selectedRowSet())
        if (first < 0 || row < first)
            first = row;
    return first;
}

int TLOutlineView::selectedRowCount() const {
    return int(selectedRowSet().size());
}

void TLOutlineView::selectNodes(const QList<TLItemTreeNode*>& nodes) {
    if (!m_treeController)
        return;
    // An edit goes on only when its own row is the whole new selection; otherwise it is committed
    // before the selection moves.
    if (editingNode() && (nodes.size() != 1 || nodes.first() != editingNode()))
        commitEditing();
    // Choosing rows ends a column selection, so that delete: acts on the rows again.
    if (!nodes.isEmpty() && !m_selectedColumns.isEmpty()) {
        m_selectedColumns.clear();
        m_header->update();
    }
    m_treeController->setSelectedNodes(nodes);
    // The last node becomes both ends of a later Shift selection. Callers that need another anchor
    // set it after this call.
    if (!nodes.isEmpty())
        m_anchorRow = m_leadRow = rowForNode(nodes.last());
}

void TLOutlineView::selectRow(int row, bool extendSelection) {
    selectRows({row}, extendSelection);
}

// Row numbers that do not exist and rows already selected are skipped, so the list holds no node
// twice. The last number given becomes the anchor, even after selectNodes has set one.
void TLOutlineView::selectRows(const QList<int>& rows, bool extendSelection) {
    QList<TLItemTreeNode*> nodes = extendSelection ? selectedNodeArray() : QList<TLItemTreeNode*>();
    for (int row : rows)
        if (TLItemTreeNode* node = nodeAtRow(row); node && !nodes.contains(node))
            nodes << node;
    selectNodes(nodes);
    if (!rows.isEmpty())
        m_anchorRow = m_leadRow = rows.last();
}

void TLOutlineView::selectAll() {
    // Takes the visible rows: those inside collapsed parents are not selected.
    ensureVisibleOrder();
    selectNodes(m_rows);
}

void TLOutlineView::deselectAll() {
    m_selectedColumns.clear();
    selectNodes({});
}

QList<TLTableColumn*> TLOutlineView::selectedColumns() const {
    return m_selectedColumns;
}

// In the order on screen, whereas selectedColumns keeps the order in which the columns were
// chosen.
QList<TLTableColumn*> TLOutlineView::sortedSelectedColumns() const {
    QList<TLTableColumn*> sorted;
    for (TLTableColumn* column : displayColumns())
        if (m_selectedColumns.contains(column))
            sorted << column;
    return sorted;
}

void TLOutlineView::selectColumn(TLTableColumn* column, bool extendSelection) {
    selectColumns(column ? QList<TLTableColumn*>{column} : QList<TLTableColumn*>{}, extendSelection);
}

// The selected rows are left as they are. While columns are selected, deleteSelection acts on them
// first, and selecting rows clears them again.
void TLOutlineView::selectColumns(const QList<TLTableColumn*>& columns, bool extendSelection) {
    if (!extendSelection)
        m_selectedColumns.clear();
    for (TLTableColumn* column : columns)
        if (column && !m_selectedColumns.contains(column))
            m_selectedColumns << column;
    m_header->update();
    viewport()->update();
    updateTouchBarForCurrentState();
    postNotification(TLOutlineViewSelectionDidChangeNotification);
}

// The controller's selection has changed, whoever changed it. The notification serves observers of
// the document, and the signal serves objects connected to this view.
void TLOutlineView::selectionDidChange() {
    updateTouchBarForCurrentState();
    viewport()->update();
    postNotification(TLOutlineViewSelectionDidChangeNotification);
    emit selectionChanged();
}

void TLOutlineView::postNotification(const QString& name) {
    TLOutline* o = outline();
    // Posted to the document's own centre when there is an outline, so observers there hear of
    // their document alone; a view without one uses the shared centre.
    kit::NotificationCenter& center = o ? o->notificationCenter() : kit::NotificationCenter::defaultCenter();
    center.post(name, this);
}

void TLOutlineView::moveSelection(int delta, bool extend) {
    const int count = numberOfRows();
    if (count == 0)
        return;
    const QSet<int> selected = selectedRowSet();
    if (selected.isEmpty()) {
        // With nothing selected, Down starts at the first row and Up at the last.
        const int to = delta > 0 ? 0 : count - 1;
        selectRow(to);
        scrollRowToVisible(to);
        return;
    }
    // The anchor stays where a plain selection put it; Shift moves the other end (the lead).
    const bool leadValid = selected.contains(m_leadRow) && selected.contains(m_anchorRow);
    if (extend && leadValid) {
        // With the anchor at row 3 and the lead at 5, Shift-Down selects 3 to 6 and Shift-Up
        // selects 3 to 4. At either end of the outline the lead stays put.
        const int lead = std::clamp(m_leadRow + delta, 0, count - 1);
        QList<int> rows;
        for (int r = std::min(m_anchorRow, lead); r <= std::max(m_anchorRow, lead); ++r)
            rows << r;
        // selectRows moves anchor and lead to the last row of the list, so the anchor is kept
        // aside and both are put back. Without this the next Shift step would start from the wrong
        // end.
        const int anchor = m_anchorRow;
        selectRows(rows);
        m_anchorRow = anchor;
        m_leadRow = lead;
        scrollRowToVisible(lead);
        return;
    }
    // A plain move leaves from the end that lies in its direction: with rows 2 and 7 selected,
    // Down goes to 8 and Up to 1. Shift comes here as well when the anchor or lead is no longer
    // selected.
    const int from = delta > 0 ? *std::max_element(selected.begin(), selected.end())
                               : *std::min_element(selected.begin(), selected.end());
    const int to = std::clamp(from + delta, 0, count - 1);
    selectRow(to);
    scrollRowToVisible(to);
}

// ---------------------------------------------------------------------------------------------------------------
// Scrolling

void TLOutlineView::scrollRowToTop(int row) {
    const QRectF rect = rectOfRow(row);
    if (rect.isNull())
        return;
    // A scroll bar cuts a value to its range. Measuring the row may have made the content taller,
    // so the range is brought up to date before the value is set.
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::round(rect.top() * m_userScale)));
}

void TLOutlineView::measureRowsEndingAtRow(int row, double height) const {
    // Upwards from the row until they fill the height: these are the rows that show above it once it is at the
    // bottom, and their measured heights decide where that is.
    double filled = 0;
    for (int r = row; r >= 0 && filled < height; --r) {
        if (!m_measured[size_t(r)])
            measureRow(r);
        filled += m_geometry.height(r);
    }
}

void TLOutlineView::scrollRowToVisible(int row) {
    QRectF rect = rectOfRow(row);
    if (rect.isNull())
        return;
    const QRectF visible = visibleRect();
    if (rect.bottom() > visible.bottom()) {
        measureRowsEndingAtRow(row, visible.height());
        // Measuring the rows above can push this one down, so its rectangle is read again; the
        // first one may rest on estimates.
        rect = rectOfRow(row);
    }
    updateScrollBars();
    if (useTypewriterMode() && isEditing()) {
        // Typewriter mode keeps the edited row in the middle of the view, except near the top,
        // where the position cannot go below 0.
        const double top = rect.center().y() - visible.height() / 2;
        verticalScrollBar()->setValue(int(std::round(std::max(0.0, top) * m_userScale)));
        return;
    }
    // The smallest move that shows the row. In a view 400 high, a row from 900 to 950 scrolls to
    // 550; one from 900 to 1500 is taller than the view and scrolls to 900, so its beginning
    // shows. Rounding goes outwards, so no edge pixel is lost.
    if (rect.top() < visible.top())
        verticalScrollBar()->setValue(int(std::floor(rect.top() * m_userScale)));
    else if (rect.bottom() > visible.bottom())
        verticalScrollBar()->setValue(
            int(std::ceil(std::min(rect.top(), rect.bottom() - visible.height()) * m_userScale)));
}

void TLOutlineView::scrollColumnToVisible(TLTableColumn* column) {
    const auto [left, right] = columnSpan(column);
    const QRectF visible = visibleRect();
    // As with rows: a column wider than the view is aligned at its left edge.
    if (left < visible.left())
        horizontalScrollBar()->setValue(int(left * m_userScale));
    else if (right > visible.right())
        horizontalScrollBar()->setValue(int(std::min(left, right - visible.width()) * m_userScale));
}

void TLOutlineView::scrollSelectedRowsToVisible() {
    if (int row = selectedRow(); row >= 0)
        scrollRowToVisible(row);
}

void TLOutlineView::scrollPoint(const QPointF& point) {
    updateScrollBars();
    horizontalScrollBar()->setValue(int(std::round(point.x() * m_userScale)));
    verticalScrollBar()->setValue(int(std::round(point.y() * m_userScale)));
}

std::shared_ptr<VFPreference> TLOutlineView::useTypewriterModePreference() {
    // A single preference under one key, off by default, so the switch is shared by all the views
    // that read it.
    return VFPreference::preferenceForKey(QStringLiteral("TLOutlineViewUseTypewriterMode"), false);
}

bool TLOutlineView::useTypewriterMode() {
    return useTypewriterModePreference()->boolValue();
}

void TLOutlineView::setUseTypewriterMode(bool use) {
    useTypewriterModePreference()->setBoolValue(use);
}

void TLOutlineView::scrollContentsBy(int, int) {
    // Rows coming into sight may still carry estimated heights, so the next paint measures them.
    // The row under a resting pointer changes as well, and the editor is a widget that must be
    // moved along with its row.
    m_needsMeasure = true;
    if (VSHover::currentTarget() == this)
        VSHover::updateHover();
    placeEditor();
    m_header->update();
    viewport()->update();
}

void TLOutlineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The column is fitted before the header and the scroll bars are updated, since both depend on
    // the column widths.
    if (m_fillWidth)
        sizeOutlineColumnToSpanWidth();
    updateHeaderGeometry();
    m_needsMeasure = true;
    placeEditor();
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

int TLOutlineView::editingRow() const {
    return isEditing() ? rowForNode(editingNode()) : -1;
}

QTextEdit* TLOutlineView::fieldEditor() const {
    return m_fieldEditor;
}

// Chooses the cell to edit when none was named. The outline column comes first if its cell can be
// edited at all; among the others only cells with a text editor or a widget count, so that Return
// does not flip a check box.
TLTableColumn* TLOutlineView::firstEditableColumnInRow(int row) const {
    if (!nodeAtRow(row))
        return nullptr;
    if (TLTableColumn* outlineColumn = m_layout->outlineColumn();
        outlineColumn && outlineColumn->dataCell() &&
        outlineColumn->dataCell()->editKind() != TLOutlineViewCell::EditKind::None)
        return outlineColumn;
    for (const auto& column : m_layout->tableColumns()) {
        TLOutlineViewCell* cell = column->dataCell();
        if (cell && (cell->editKind() == TLOutlineViewCell::EditKind::FieldEditor ||
                     cell->editKind() == TLOutlineViewCell::EditKind::Widget))
            return column.get();
    }
    return nullptr;
}

bool TLOutlineView::editRow(int row, TLTableColumn* column, const QPoint*) {
    return editRow(row, column, std::function<void(QTextEdit*)>());
}

// The common entry for editing a cell. It refuses when the view or the outline does not allow
// changes. A toggling cell writes its new value at once and opens no editor; cells that answer to
// clicks alone are not edited here.
bool TLOutlineView::editRow(int row, TLTableColumn* column, const std::function<void(QTextEdit*)>& configure) {
    TLItemTreeNode* node = nodeAtRow(row);
    if (!node || !column || !m_canChangeContent || !m_canSelectContent || (outline() && !outline()->isEditable()))
        return false;
    TLOutlineViewCell* cell = column->dataCell();
    if (!cell)
        return false;
    switch (cell->editKind()) {
    case TLOutlineViewCell::EditKind::None:
    case TLOutlineViewCell::EditKind::Click:
        return false;
    case TLOutlineViewCell::EditKind::Toggle: {
        commitEditing();
        const TLCellContext context = cellContext(node, column);
        return setObjectValue(cell->toggledValue(objectValue(node, column), context), node, column);
    }
    case TLOutlineViewCell::EditKind::FieldEditor:
    case TLOutlineViewCell::EditKind::Widget:
        break;
    }
    // A range with a negative length puts the caret at the end of the text. The result is read
    // from isEditing, since beginEditingCell returns quietly when an earlier edit cannot end or
    // the cell makes no editor.
    beginEditingCell(row, column, false, kit::TextRange(0, -1), configure);
    return isEditing();
}

bool TLOutlineView::editNode(TLItemTreeNode* node, const QString& columnIdentifier, kit::TextRange range) {
    // Revealed before the row number is asked for, because a node inside a collapsed parent has
    // none. The range applies to note and field editor columns; other kinds of cell open as
    // editRow opens them.
    revealNode(node);
    const int row = rowForNode(node);
    TLTableColumn* column = m_layout->tableColumnWithIdentifier(columnIdentifier);
    if (row < 0 || !column)
        return false;
    if (column->isNoteTextColumn())
        return editNote(node, range);
    TLOutlineViewCell* cell = column->dataCell();
    if (!cell || cell->editKind() != TLOutlineViewCell::EditKind::FieldEditor)
        return editRow(row, column, nullptr);
    beginEditingCell(row, column, false, range, {});
    return isEditing();
}

bool TLOutlineView::editNote(TLItemTreeNode* node, kit::TextRange range) {
    if (!node || !m_canChangeContent)
        return false;
    revealNode(node);
    const int row = rowForNode(node);
    if (row < 0)
        return false;
    // Inline notes are switched on and this note is opened before the edit starts, since the
    // editor is placed in the frame the open note has in its row.
    if (!m_notesInline)
        setNotesDisplayedInline(true);
    setNodeNoteExpanded(node, true);
    beginEditingCell(row, m_layout->inlineNoteTextColumn(), true, range, {});
    return isEditing();
}

// Opens the editor for a cell or note. The steps build on each other: end the old edit, select the
// row, record what is edited, make and fill the editor, measure the row with it, then place it and
// scroll. The caller has checked the permissions.
void TLOutlineView::beginEditingCell(int row, TLTableColumn* column, bool note, kit::TextRange range,
                                     const std::function<void(QTextEdit*)>& configure) {
    if (isEditing() && !commitEditing())
        return;
    TLItemTreeNode* node = nodeAtRow(row);
    if (!node)
        return;
    postNotification(TLOutlineViewWillBeginEditingNotification);
    // The edited row becomes the whole selection, so commands used during the edit act on the row
    // the user sees being edited.
    if (!m_treeController->isNodeSelected(node) || selectedNodeArray().size() != 1)
        selectNodes({node});
    m_editingNode = node;
    m_editingItem = node->directlyRepresentedObject();
    m_editingColumn = column;
    m_editingNote = note;
    const TLCellContext context = cellContext(node, column);
    TLOutlineViewCell* cell = column ? column->dataCell() : nullptr;
    // Text cells of rich-text columns edit in the field editor; formatted values (numbers, durations) in the cell's
    // own line edit.
    const bool useFieldEditor =
        note || !cell ||
        (cell->editKind() == TLOutlineViewCell::EditKind::FieldEditor &&
         (column->usesFieldEditor() || column->valueClass() == TLTableColumnValueClass::TextStorage));
    if (useFieldEditor) {
        m_fieldEditor = new TLFieldEditor(this, viewport());
        updateFieldEditor();
        QTextDocument* document = m_fieldEditor->document();
        document->setDefaultFont(context.font);
        const QVariant value = note ? m_editingItem->valueForNoteColumn() : objectValue(node, column);
        std::shared_ptr<VSStyle> baseStyle;
        if (auto storage = value.value<TLTextStoragePtr>()) {
            storage->attributedString().writeToTextDocument(document);
            baseStyle = storage->baseStyle();
        } else {
            document->setPlainText(TLColumnType::plainString(value));
        }
        // Without the document's own margin the text starts at the corner of the frame the editor
        // is given.
        document->setDocumentMargin(0);
        QTextCursor cursor(document);
        // Qt counts the closing paragraph mark as a character, so an empty document has 1 and the
        // text is one shorter.
        const int length = document->characterCount() - 1;
        // In a text of 10 characters, a range from 4 to 15 selects 4 to 10. A negative length, or
        // a start beyond the end, puts the caret at the end; moveEditingToNextCell relies on that
        // when it passes INT_MAX.
        if (range.length < 0 || range.location > length) {
            cursor.movePosition(QTextCursor::End);
        } else {
            cursor.setPosition(std::clamp(range.location, 0, length));
            cursor.setPosition(std::clamp(range.end(), 0, length), QTextCursor::KeepAnchor);
        }
        m_fieldEditor->setTextCursor(cursor);
        // Undo in the editor takes back typing only, never the text the row had.
        document->clearUndoRedoStacks();
        // Tracking begins and the signals are connected after the text is in, so loading it is not
        // taken for typing.
        m_fieldEditor->beginTrackingText(baseStyle);
        connect(m_fieldEditor, &TLFieldEditor::commitRequested, this, [this] { returnInFieldEditor(); });
        connect(m_fieldEditor, &TLFieldEditor::escapeRequested, this, [this] {
            if (commitEditing())
                setFocus();
        });
        connect(m_fieldEditor, &TLFieldEditor::tabRequested, this,
                [this](bool backwards) { moveEditingToNextCell(backwards); });
        // As the text grows the row must grow with it: the old height is dropped, the row is
        // measured with the editor in it, and the editor is placed again. Rows below move by
        // themselves, because their tops follow from the heights above.
        connect(document, &QTextDocument::contentsChanged, this, [this] {
            if (m_editingItem)
                m_heightCache.erase(m_editingItem);
            if (int r = editingRow(); r >= 0) {
                measureRow(r);
                updateScrollBars();
            }
            placeEditor();
            viewport()->update();
        });
        connect(m_fieldEditor, &QTextEdit::selectionChanged, this, [this] {
            if (m_delegate)
                m_delegate->outlineViewTextSelectionChanged(this);
        });
        if (configure)
            configure(m_fieldEditor);
        m_fieldEditor->show();
        m_fieldEditor->setFocus();
    } else {
        QWidget* editor = cell->newEditor(viewport(), objectValue(node, column), context);
        // The cell may decline to make an editor. The fields set above are cleared again, so the
        // view does not count as editing without one. The note flag is already false here, as
        // notes use the field editor.
        if (!editor) {
            m_editingNode = nullptr;
            m_editingItem = nullptr;
            m_editingColumn = nullptr;
            return;
        }
        m_cellEditor = editor;
        // An editor can be made of several widgets, and the one with the focus gets the keys. The
        // filter is put on the children too, so Return, Escape and Tab work in any of them.
        editor->installEventFilter(this);
        for (QWidget* child : editor->findChildren<QWidget*>())
            child->installEventFilter(this);
        editor->show();
        editor->setFocus();
    }
    // Measured again now that the editor exists, since it can be taller than the drawn cell.
    // Scrolling comes last, so it sees the final height.
    measureRow(row);
    placeEditor();
    scrollRowToVisible(row);
    updateTouchBarForCurrentState();
    postNotification(TLOutlineViewDidBeginEditingNotification);
}

// Lays the open editor over its cell or note in viewport pixels. It is called after scrolling,
// zooming, resizing, painting and typing, as each of these can move the row. Nothing happens when
// no editor is open or the row is not shown.
void TLOutlineView::placeEditor() {
    QWidget* editor = m_fieldEditor ? static_cast<QWidget*>(m_fieldEditor) : m_cellEditor.data();
    if (!editor || !editingNode())
        return;
    const int row = rowForNode(editingNode());
    if (row < 0)
        return;
    QRectF frame;
    if (m_editingNote) {
        frame = frameOfNoteInRow(row);
        // At least one line high, so an empty note still has room for the caret.
        frame.setHeight(std::max(m_fieldEditor->documentHeight(), QFontMetricsF(font()).height()));
    } else {
        frame = frameOfCellAtColumn(m_editingColumn, row);
        // A size hint is in pixels and the frame in layout points, so the hint is divided by the
        // scale here and comes out right when the frame is multiplied by it below.
        if (m_cellEditor)
            frame.setHeight(std::max(frame.height(), double(m_cellEditor->sizeHint().height()) / m_userScale));
    }
    const QPoint topLeft = viewportPoint(frame.topLeft());
    editor->setGeometry(QRect(
        topLeft, QSize(int(std::ceil(frame.width() * m_userScale)), int(std::ceil(frame.height() * m_userScale)) + 1)));
    if (m_fieldEditor)
        m_fieldEditor->setZoomFactorIfNeeded(m_userScale);
}

// Stores what was typed and closes the editor. True means that no edit is left open, also when
// there was none. False comes from a value the cell cannot read: the editor then stays, and
// callers must give up what they were about to do.
bool TLOutlineView::commitEditing() {
    // endEditing hides the editor, which can move the focus and lead back here. The flag makes
    // that inner call return at once.
    if (!isEditing() || m_endingEdit)
        return true;
    if (m_header->isEditing())
        m_header->commitEditing();
    // Fetched before endEditing clears it, because the delegate is told which row was edited.
    TLItemTreeNode* node = editingNode();
    if (m_fieldEditor) {
        pushPartialEditsForSaving();
    } else if (m_cellEditor && m_editingColumn) {
        TLOutlineViewCell* cell = m_editingColumn->dataCell();
        const TLCellContext context = cellContext(node, m_editingColumn);
        const QVariant value = cell ? cell->valueFromEditor(m_cellEditor, context) : QVariant();
        if (!value.isValid()) {
            // A text that fits no value keeps the editor open: nothing typed is lost.
            QApplication::beep();
            return false;
        }
        // An unchanged value is not written, so opening and closing an editor leaves no undo step
        // behind.
        if (value != objectValue(node, m_editingColumn))
            setObjectValue(value, node, m_editingColumn);
    }
    endEditing();
    if (m_delegate)
        m_delegate->outlineViewDidEndEditing(this, node);
    return true;
}

// Copies the field editor's text into the model and leaves the editor open, so a save can include
// text still being typed. commitEditing uses it for its final write. Text equal to the stored one
// is not written and makes no undo step.
void TLOutlineView::pushPartialEditsForSaving() {
    if (!m_fieldEditor || !m_editingItem || !outline())
        return;
    const kit::AttributedString edited = kit::AttributedString::fromTextDocument(*m_fieldEditor->document());
    TLColumn* model = m_editingNote ? outline()->baseSchema()->noteColumn() : modelColumnFor(m_editingColumn);
    if (!model)
        return;
    const QVariant current = m_editingItem->valueForColumn(model);
    if (auto storage = current.value<TLTextStoragePtr>(); storage && storage->attributedString() == edited)
        return;
    // An empty text over a cell that holds no text is no change; without this test, opening and
    // leaving such a cell would give it an empty text value.
    if (!current.value<TLTextStoragePtr>() && edited.isEmpty())
        return;
    std::shared_ptr<VSStyle> baseStyle;
    // The new text keeps the base style of the old one, which is not part of the edited characters
    // and would otherwise be lost.
    if (auto storage = current.value<TLTextStoragePtr>())
        baseStyle = storage->baseStyle();
    auto storage = std::make_shared<TLTextStorage>(edited, baseStyle);
    kit::UndoManager* undo = undoManager();
    if (undo)
        undo->beginUndoGrouping();
    m_editingItem->setValue(QVariant::fromValue(storage), model);
    if (undo) {
        undo->setActionName(kit::localized(QStringLiteral("Typing")));
        undo->endUndoGrouping();
    }
    m_heightCache.erase(m_editingItem);
}

void TLOutlineView::discardEditing() {
    if (!isEditing())
        return;
    // Read before the edit is taken down, for the delegate's notice. Nothing is written to the
    // model on this path, though text pushed earlier by pushPartialEditsForSaving stays there.
    TLItemTreeNode* node = editingNode();
    endEditing();
    if (m_delegate)
        m_delegate->outlineViewDidEndEditing(this, node);
}

// Takes the editor down without storing anything; commitEditing and discardEditing share it. The
// member pointers are cleared before the widgets are hidden, so code called during the hiding
// finds no editor.
void TLOutlineView::endEditing() {
    m_endingEdit = true;
    // Asked before the editors are hidden, since hiding takes the focus from them. The view takes
    // the focus back only if the editor had it, so ending an edit does not pull it from another
    // widget.
    const bool hadFocus = (m_fieldEditor && m_fieldEditor->hasFocus()) || (m_cellEditor && m_cellEditor->hasFocus());
    if (m_fieldEditor) {
        TLFieldEditor* editor = m_fieldEditor;
        m_fieldEditor = nullptr;
        editor->disconnect(this);
        // The handler for typing is connected to the document, a separate object, so it needs its
        // own disconnect. The widget is deleted later because this can be running inside one of
        // its own signals.
        editor->document()->disconnect(this);
        editor->hide();
        editor->deleteLater();
    }
    if (m_cellEditor) {
        QWidget* editor = m_cellEditor;
        m_cellEditor = nullptr;
        editor->hide();
        editor->deleteLater();
    }
    // The row was measured with the editor in it; its height without the editor has to be found
    // afresh.
    if (m_editingItem)
        m_heightCache.erase(m_editingItem);
    m_editingNode = nullptr;
    m_editingItem = nullptr;
    m_editingColumn = nullptr;
    m_editingNote = false;
    m_endingEdit = false;
    markOrderDirty();
    updateTouchBarForCurrentState();
    if (hadFocus)
        setFocus();
}

namespace {
struct Shortcut {
    const char* identifier;
    const char* name;
    const char* binding;
};
// The identifier with a colon added is the name of the command that keyPressEvent performs.
// Bindings are written in Qt's portable form, and the names are localized when they are asked for.
const Shortcut kShortcuts[] = {
    {"indent", "Indent", "Ctrl+]"},
    {"outdent", "Outdent", "Ctrl+["},
    {"group", "Group", "Ctrl+Alt+G"},
    {"ungroup", "Ungroup", "Ctrl+Alt+Shift+G"},
    {"expandSelectionCompletely", "Expand Completely", "Ctrl+Shift+Down"},
    {"collapseSelectionCompletely", "Collapse Completely", "Ctrl+Shift+Up"},
    {"checkSelection", "Check", "Ctrl+Alt+K"},
    {"uncheckSelection", "Uncheck", "Ctrl+Alt+Shift+K"},
};
// The installed bindings, by identifier; made from the defaults on first use.
QHash<QString, QKeySequence>& installedShortcuts() {
    // One table for the whole program, filled on the first call. It is returned by reference, so a
    // change made by setKeyboardShortcut reaches each view at its next key press.
    static QHash<QString, QKeySequence> shortcuts = [] {
        QHash<QString, QKeySequence> defaults;
        for (const Shortcut& shortcut : kShortcuts)
            defaults.insert(
                QString::fromLatin1(shortcut.identifier),
                QKeySequence::fromString(QString::fromLatin1(shortcut.binding), QKeySequence::PortableText));
        return defaults;
    }();
    return shortcuts;
}
} // namespace

QStringList TLOutlineView::keyboardShortcutIdentifiers() {
    QStringList identifiers;
    for (const Shortcut& shortcut : kShortcuts)
        identifiers << QString::fromLatin1(shortcut.identifier);
    return identifiers;
}

QHash<QString, QString> TLOutlineView::defaultKeyboardShortcutBindings() {
    QHash<QString, QString> bindings;
    for (const Shortcut& shortcut : kShortcuts)
        bindings.insert(QString::fromLatin1(shortcut.identifier), QString::fromLatin1(shortcut.binding));
    return bindings;
}

QString TLOutlineView::localizedNameForKeyboardShortcutIdentifier(const QString& identifier) {
    for (const Shortcut& shortcut : kShortcuts)
        if (identifier == QLatin1String(shortcut.identifier))
            return kit::localized(QString::fromLatin1(shortcut.name));
    // An unknown identifier is returned as its own name, so a list of shortcuts has something to
    // show for it.
    return identifier;
}

QString TLOutlineView::keyboardShortcutForIdentifier(const QString& identifier) {
    return installedShortcuts().value(identifier).toString(QKeySequence::PortableText);
}

// An identifier outside the table is ignored. An empty binding removes the shortcut, and
// keyboardShortcutForIdentifier then answers an empty string.
void TLOutlineView::setKeyboardShortcut(const QString& binding, const QString& identifier) {
    if (!keyboardShortcutIdentifiers().contains(identifier))
        return;
    const QKeySequence sequence = QKeySequence::fromString(binding, QKeySequence::PortableText);
    if (sequence.isEmpty())
        installedShortcuts().remove(identifier);
    else
        installedShortcuts().insert(identifier, sequence);
}

// Return while typing has three outcomes by preference: a line break in the text, a split of the
// row at the caret, or a new row. Notes take the line break whatever the preference says.
void TLOutlineView::returnInFieldEditor() {
    if (!m_fieldEditor)
        return;
    // Notes take line breaks; so do rows when the user's Return makes new lines.
    const int action = TLTreeEditorPreferences::returnKeyAction();
    if (m_editingNote || action == 1) {
        m_fieldEditor->textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    if (action == 2 && m_editingColumn == m_layout->outlineColumn()) {
        // Split: the text after the caret becomes the next row.
        QTextCursor cursor = m_fieldEditor->textCursor();
        // The selection is dropped and then stretched from the caret to the end of the text. With
        // "Buy milk" and the caret before the m, the row keeps "Buy " and "milk" goes to the new
        // row.
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextDocument tail;
        QTextCursor(&tail).insertFragment(cursor.selection());
        const kit::AttributedString rest = kit::AttributedString::fromTextDocument(tail);
        cursor.removeSelectedText();
        // The tail has been copied and cut by now, so the commit inside this call stores the
        // shortened text. Afterwards m_fieldEditor is the new row's editor, and the tail is
        // written into that one, with the caret at its start.
        TLItemTreeNode* node = insertNewlineWithEvent(nullptr);
        if (node && m_fieldEditor && !rest.isEmpty()) {
            rest.writeToTextDocument(m_fieldEditor->document());
            QTextCursor start(m_fieldEditor->document());
            m_fieldEditor->setTextCursor(start);
        }
        return;
    }
    insertNewline();
}

void TLOutlineView::insertNewline() {
    // A true answer means the delegate has handled the command itself, so no row is added here.
    if (m_delegate && m_delegate->outlineViewDoCommandBySelector(this, QStringLiteral("insertNewline:")))
        return;
    insertNewlineWithEvent(nullptr);
}

bool TLOutlineView::editSelectedRow() {
    TLItemTreeNode* node = selectedNode();
    const int row = node ? rowForNode(node) : -1;
    // False when nothing is selected or the row has no cell to edit; keyPressEvent then makes a
    // new row instead.
    return row >= 0 && editRow(row, firstEditableColumnInRow(row), nullptr);
}

TLItemTreeNode* TLOutlineView::insertNewlineWithEvent(const QKeyEvent*) {
    TLOutline* o = outline();
    // Taken before commitEditing, which clears the edited node.
    TLItemTreeNode* anchor = editingNode() ? editingNode() : selectedNode();
    // A view that may add rows but not edit them (a navigator) makes the row without editing it.
    if (!commitEditing() || !o || !o->isEditable() || !m_canChangeStructure)
        return nullptr;
    TLItem* parent = m_treeController->content() ? m_treeController->content() : o->rootItem();
    int index = parent->countOfChildren();
    if (anchor) {
        TLItem* item = anchor->directlyRepresentedObject();
        // An open row with children takes the new row as its first child when the preference
        // allows it. Otherwise the new row follows the anchor: after a row at index 2 it gets
        // index 3. Without an anchor it goes to the end of the content.
        if (!anchor->isLeaf() && isNodeExpanded(anchor) && TLTreeEditorPreferences::returnShouldPossiblyIndent()) {
            parent = item;
            index = 0;
        } else if (item->parent()) {
            parent = item->parent();
            index = item->indexInParent() + 1;
        }
    }
    // While sorting waits, the new row's node stays where it was made, in every view of the outline.
    TLItemTreeNode* parentNode = parent == m_treeController->content() ? m_treeController->rootNode()
                                                                       : m_treeController->nodeForObject(parent);
    if (parentNode) {
        // The place among the shown nodes is worked out apart from the model index, since a sorted
        // view can list siblings in another order than the outline keeps them.
        const int viewIndex = index == 0 ? 0
                              : anchor && anchor->parentNode() == parentNode ? anchor->indexInParent() + 1
                                                                             : parentNode->countOfChildNodes();
        m_treeController->setInsertionLocation({parentNode, viewIndex});
    }
    TLItem* made = nullptr;
    TLItem* previous = anchor ? anchor->directlyRepresentedObject() : nullptr;
    performTreeEdit(QStringLiteral("New Row"), [&] {
        made = parent->makeChildAtIndex(index);
        // The style is copied inside the same edit, so one undo takes back both the row and its
        // style.
        if (made && previous && previous->hasStyle() && TLItem::shouldPropagateStylesOnItemCreation()->boolValue())
            made->style()->setStyle(*previous->style());
    });
    TLItemTreeNode* node = made ? m_treeController->nodeForObject(made) : nullptr;
    if (!node)
        return nullptr;
    // The row must be visible and selected before its cell can be edited. The delegate is told
    // last, when the editor is already open.
    revealNode(node);
    selectNodes({node});
    if (TLTableColumn* column = m_layout->outlineColumn(); column && m_canChangeContent)
        editRow(rowForNode(node), column, nullptr);
    if (m_delegate)
        m_delegate->outlineViewDidAddNode(this, node, QStringLiteral("insertNewline:"));
    return node;
}

bool TLOutlineView::tabShouldNavigateCellsWithEvent(const QKeyEvent*) const {
    return TLTreeEditorPreferences::tabShouldNavigateCells();
}

// Tab and Shift-Tab while editing. In a note they just end the edit. Otherwise the preference
// decides between moving to the next editable cell and moving the row itself a level in or out.
void TLOutlineView::moveEditingToNextCell(bool backwards) {
    TLItemTreeNode* node = editingNode();
    // Column and node are copied here, because committing the edit clears the members.
    TLTableColumn* column = m_editingColumn;
    if (!node || m_editingNote) {
        commitEditing();
        return;
    }
    // The preference is asked through a method that takes a key event, so one is made to match the
    // direction.
    const QKeyEvent tab(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
    if (!tabShouldNavigateCellsWithEvent(&tab)) {
        // Tab indents (Shift-Tab outdents) the edited row and goes on editing it.
        TLItem* item = m_editingItem;
        // The model row is kept across the move, since indenting can give it a new node. The edit
        // is opened again with a start far beyond the text, which puts the caret at its end.
        if (!commitEditing())
            return;
        if (backwards)
            outdent();
        else
            indent();
        if (TLItemTreeNode* moved = m_treeController ? m_treeController->nodeForObject(item) : nullptr)
            editNode(moved, column->identifier(), kit::TextRange(INT_MAX, 0));
        return;
    }
    if (!commitEditing())
        return;
    const QList<TLTableColumn*> columns = displayColumns();
    QList<TLTableColumn*> editable;
    for (TLTableColumn* each : columns)
        if (TLOutlineViewCell* cell = each->dataCell();
            cell && (cell->editKind() == TLOutlineViewCell::EditKind::FieldEditor ||
                     cell->editKind() == TLOutlineViewCell::EditKind::Widget))
            editable << each;
    int row = rowForNode(node);
    int index = int(editable.indexOf(column)) + (backwards ? -1 : 1);
    // Past either end the edit goes on in the neighbouring row. With three editable columns, Tab
    // in the third goes to the first of the next row, and Shift-Tab in the first goes to the third
    // of the row above.
    if (index < 0) {
        row -= 1;
        index = int(editable.size()) - 1;
    } else if (index >= editable.size()) {
        row += 1;
        index = 0;
    }
    // Before the first row or after the last there is nothing more to edit, so the view itself
    // takes the focus and its own keys work again.
    if (row >= 0 && row < numberOfRows() && index >= 0 && index < editable.size())
        editRow(row, editable[index], nullptr);
    else
        setFocus();
}

// Sees the keys typed into a cell's own editor, or into a widget inside it, before the editor
// does. The rich-text field editor reports the same keys through its signals instead.
bool TLOutlineView::eventFilter(QObject* watched, QEvent* event) {
    if (m_cellEditor && (watched == m_cellEditor || m_cellEditor->isAncestorOf(qobject_cast<QWidget*>(watched))) &&
        event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key is used up even when the value is refused, so it does not reach the widget
            // while the editor stays open.
            if (commitEditing())
                setFocus();
            return true;
        case Qt::Key_Escape:
            discardEditing();
            setFocus();
            return true;
        case Qt::Key_Tab:
            moveEditingToNextCell(false);
            return true;
        case Qt::Key_Backtab:
            moveEditingToNextCell(true);
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // At the start (Backspace) or end (Delete) of a value typed in its own line, as in the field editor.
            if (auto* line = qobject_cast<QLineEdit*>(watched);
                line && watched == m_cellEditor && !line->hasSelectedText() &&
                !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                const bool backward = key->key() == Qt::Key_Backspace;
                // Backspace at the start or Delete at the end has nothing to remove in the line
                // itself, so it is offered to the row. When joinOrDeleteEditedRow declines, the
                // editor gets the key as usual.
                if ((backward ? line->cursorPosition() == 0 : line->cursorPosition() == line->text().size()) &&
                    joinOrDeleteEditedRow(backward))
                    return true;
            }
            break;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// Highlights

void TLOutlineView::noteHighlightedNode(const TLItemTreeNode* node) {
    // Notes which model row the node stood for, so that later checks can ask the controller about
    // the row and need not touch a node that may have been destroyed.
    if (node)
        m_highlightedNodeRows[node] = node->directlyRepresentedObject();
}

// Uses the node as a key and does not read from it. It counts as gone when it was not noted down,
// when there is no controller, or when its row now has a different node.
bool TLOutlineView::isHighlightedNodeGone(const TLItemTreeNode* node) const {
    const auto row = node ? m_highlightedNodeRows.find(node) : m_highlightedNodeRows.end();
    return row == m_highlightedNodeRows.end() || !m_treeController ||
           m_treeController->nodeForObject(row->second) != node;
}

void TLOutlineView::addHighlight(const TLOutlineViewHighlight& highlight) {
    noteHighlightedNode(highlight.node);
    // The same highlight is kept once, so a single removeHighlight is enough to undo repeated
    // calls.
    if (!m_highlights.contains(highlight))
        m_highlights << highlight;
    viewport()->update();
}

bool TLOutlineView::isNodeHighlightedForSelectedStyles(const TLItemTreeNode* node) const {
    if (m_highlightedStyles.isEmpty() || !node)
        return false;
    const TLItem* item = node->directlyRepresentedObject();
    const std::shared_ptr<VSStyle> style = item ? item->style() : nullptr;
    // The highlight reaches the root row and the rows below it. A null root sets no limit, which
    // is how the whole outline is meant.
    if (!style || (m_selectedStylesHighlightRoot && item != m_selectedStylesHighlightRoot &&
                   !item->isDescendantOfItem(m_selectedStylesHighlightRoot)))
        return false;
    return std::any_of(m_highlightedStyles.cbegin(), m_highlightedStyles.cend(),
                       [&](const std::shared_ptr<VSStyle>& chosen) { return style->isInfluencedByStyle(chosen.get()); });
}

QColor TLOutlineView::newHighlightColorForSelectedStyles() const {
    // A warm tint, apart from the selection's blue in either appearance.
    return kit::isDarkAppearance(m_appearance) ? QColor(255, 196, 0, 56) : QColor(255, 196, 0, 72);
}

void TLOutlineView::movedHighlight(const TLOutlineViewHighlight&) {
    viewport()->update();
}

// The bar is shared, not copied: its owner may change its node or column later and then calls
// movedHighlight. Null and a bar already in the list are not added.
void TLOutlineView::addHighlight(const std::shared_ptr<TLOutlineViewAdditionalBarHighlight>& highlight) {
    if (highlight)
        noteHighlightedNode(highlight->node);
    if (highlight && !m_barHighlights.contains(highlight))
        m_barHighlights << highlight;
    viewport()->update();
}

void TLOutlineView::movedHighlight(const std::shared_ptr<TLOutlineViewAdditionalBarHighlight>& highlight) {
    if (highlight)
        noteHighlightedNode(highlight->node);
    viewport()->update();
}

void TLOutlineView::removeHighlight(const std::shared_ptr<TLOutlineViewAdditionalBarHighlight>& highlight) {
    m_barHighlights.removeAll(highlight);
    viewport()->update();
}

// Gives the cell each bar belongs to a faint tint and a solid strip 3 points wide at its left
// edge. The second bar on a row starts at 3 and the third at 6, so they stay apart. A bar without
// a layer is passed over.
void TLOutlineView::drawBarHighlights(QPainter& painter, const TLItemTreeNode* node, const QRectF& rowRect) {
    const QList<TLTableColumn*> columns = displayColumns();
    int onRow = 0;
    for (const auto& bar : m_barHighlights) {
        if (bar->node != node || !bar->layer)
            continue;
        // A column the view no longer shows: the bar goes to the row's first cell.
        TLTableColumn* column = columns.contains(bar->column) ? bar->column : m_layout->outlineColumn();
        const auto [left, right] = column ? columnSpan(column) : std::pair<double, double>(leftMarginWidth(), leftMarginWidth());
        QColor tint = bar->layer->barColor();
        tint.setAlpha(40);
        painter.fillRect(QRectF(left, rowRect.top(), right - left, rowRect.height()), tint);
        // Side by side when several share a row.
        painter.fillRect(QRectF(left + 3.0 * onRow, rowRect.top(), 3.0, rowRect.height()), bar->layer->barColor());
        ++onRow;
    }
}

void TLOutlineView::removeHighlight(const TLOutlineViewHighlight& highlight) {
    m_highlights.removeAll(highlight);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void TLOutlineView::registerActions() {
    // Pairs action names with the view's methods. The names are what menus, touch bar buttons and
    // keyPressEvent send, so changing one here cuts off whatever still sends the old name.
    const QList<std::pair<QString, void (TLOutlineView::*)()>> actions = {
        {QStringLiteral("cut:"), &TLOutlineView::cut},
        {QStringLiteral("copy:"), &TLOutlineView::copy},
        {QStringLiteral("paste:"), &TLOutlineView::paste},
        {QStringLiteral("indent:"), &TLOutlineView::indent},
        {QStringLiteral("outdent:"), &TLOutlineView::outdent},
        {QStringLiteral("group:"), &TLOutlineView::group},
        {QStringLiteral("ungroup:"), &TLOutlineView::ungroup},
        {QStringLiteral("delete:"), &TLOutlineView::deleteSelection},
        {QStringLiteral("expandSelectionCompletely:"), &TLOutlineView::expandSelectionCompletely},
        {QStringLiteral("collapseSelectionCompletely:"), &TLOutlineView::collapseSelectionCompletely},
        {QStringLiteral("expandAll:"), &TLOutlineView::expandAll},
        {QStringLiteral("collapseAll:"), &TLOutlineView::collapseAll},
        {QStringLiteral("checkSelection:"), &TLOutlineView::checkSelection},
        {QStringLiteral("uncheckSelection:"), &TLOutlineView::uncheckSelection},
        {QStringLiteral("removeStatusFromSelection:"), &TLOutlineView::removeStatusFromSelection},
        {QStringLiteral("selectAll:"), &TLOutlineView::selectAll},
        {QStringLiteral("edit:"), &TLOutlineView::editSelectedRowAction},
    };
    registerCommands(actions, &TLOutlineView::validateAction);
    registerCellEditingActions();
    registerColumnActions();
    registerStyleActions();
}

// Registers the commands together with a validator for both menu and toolbar items, so the two
// agree on when a command is available. Name and method are captured by value because the loop's
// own variables are gone when the command runs.
void TLOutlineView::registerCommands(const QList<Command>& commands,
                                     bool (TLOutlineView::*validate)(const QString&) const) {
    for (const auto& [name, method] : commands) {
        const QString action = name;
        auto member = method;
        Responder::addAction(action, [this, member](QObject*) { (this->*member)(); });
        for (const auto kind : {kit::UserInterfaceItem::Kind::MenuItem, kit::UserInterfaceItem::Kind::ToolbarItem})
            addValidator(derivedValidatorName(action, kind),
                         [this, action, validate](kit::UserInterfaceItem&) { return (this->*validate)(action); });
    }
}

bool TLOutlineViewDelegate::actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                                          const QList<TLItemTreeNode*>& nodes) {
    // The delegate's default goes back to the view's rules, so a delegate can override some
    // actions and leave the rest to this.
    return view->defaultValidateAction(action, nodes);
}

// The delegate has the last word when there is one. Commands that need the view's own rules, as
// cut does, call defaultValidateAction directly.
bool TLOutlineView::validateAction(const QString& action) const {
    const QList<TLItemTreeNode*> nodes = selectedNodeArray();
    if (m_delegate)
        return m_delegate->actionValidatorValidateAction(const_cast<TLOutlineView*>(this), action, nodes);
    return defaultValidateAction(action, nodes);
}

// Says whether a command would do something now. Changes to rows need the structure permission,
// changes to check states the content permission, and both need an editable outline. A name that
// is not listed is allowed.
bool TLOutlineView::defaultValidateAction(const QString& action, const QList<TLItemTreeNode*>& nodes) const {
    TLOutline* o = outline();
    const bool editable = o && o->isEditable();
    const bool structure = editable && m_canChangeStructure;
    const bool content = editable && m_canChangeContent;
    const bool any = !nodes.isEmpty();
    if (action == QLatin1String("copy:"))
        return any;
    // Delete acts on columns while some are selected, so it is judged as a removal of columns;
    // deleteSelection makes the same choice.
    if (action == QLatin1String("delete:") && !m_selectedColumns.isEmpty())
        return defaultValidateAction(QStringLiteral("removeColumn:"), nodes);
    if (action == QLatin1String("cut:") || action == QLatin1String("delete:") || action == QLatin1String("group:"))
        return structure && any;
    if (action == QLatin1String("addColumn:"))
        return structure && m_delegate;
    if (action == QLatin1String("removeColumn:"))
        return structure && m_delegate &&
               std::any_of(m_selectedColumns.begin(), m_selectedColumns.end(),
                           [](TLTableColumn* column) { return column->canBeRemoved(); });
    if (action == QLatin1String("paste:"))
        return structure && (isEditing() || !pasteboard().types().isEmpty());
    if (action == QLatin1String("indent:")) {
        // One row with a sibling before it is enough, because indent passes over the rows that
        // have none.
        for (TLItemTreeNode* node : nodes)
            if (TLItem* item = node->directlyRepresentedObject(); item && item->indexInParent() > 0)
                return structure;
        return false;
    }
    if (action == QLatin1String("outdent:")) {
        // Rows at depth 1 are already at the top and cannot move out, so at least one deeper row
        // is needed.
        for (TLItemTreeNode* node : nodes)
            if (node->depth() > 1)
                return structure;
        return false;
    }
    if (action == QLatin1String("ungroup:")) {
        for (TLItemTreeNode* node : nodes)
            if (TLItem* item = node->directlyRepresentedObject(); item && item->hasChildren())
                return structure;
        return false;
    }
    if (action == QLatin1String("expandSelectionCompletely:") ||
        action == QLatin1String("collapseSelectionCompletely:"))
        return any;
    if (action == QLatin1String("checkSelection:") || action == QLatin1String("uncheckSelection:") ||
        action == QLatin1String("removeStatusFromSelection:"))
        return content && any;
    // Traits go into the edited text only where it may carry formatting of its own.
    if (action == QLatin1String("addFontTrait:"))
        return editable && m_canChangeStyle && (m_fieldEditor ? m_fieldEditor->acceptRichText() : any);
    return true;
}

kit::Pasteboard& TLOutlineView::pasteboard() const {
    // The general pasteboard is fetched on first use unless another one has been set before.
    if (!m_pasteboard)
        const_cast<TLOutlineView*>(this)->m_pasteboard = kit::Pasteboard::generalPasteboard();
    return *m_pasteboard;
}

// The frame for commands that change the tree: it commits an open edit, checks the permissions,
// then runs the change as one batch and one named undo step. It may return without running the
// change, so what the change was to produce must have a sensible value before the call, such as a
// null pointer.
void TLOutlineView::performTreeEdit(const QString& actionName, const std::function<void()>& edit) {
    if (!commitEditing())
        return;
    TLOutline* o = outline();
    if (!o || !o->isEditable() || !m_canChangeStructure)
        return;
    kit::UndoManager* undo = o->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    {
        // The inner block closes the batch before the undo group, so what the batch does as it
        // ends still falls inside the group.
        TLOutline::ChangeBatch batch(o);
        edit();
    }
    if (undo) {
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
    markOrderDirty();
}

void TLOutlineView::indent() {
    // The top selected rows are enough: a selected child moves along with its selected parent and
    // keeps its place under it.
    const QList<TLItemTreeNode*> nodes = topSelectedNodes();
    QList<TLItem*> items;
    for (TLItemTreeNode* node : nodes)
        items << node->directlyRepresentedObject();
    performTreeEdit(QStringLiteral("Indent"), [&] {
        QSet<TLItem*> newParents;
        for (TLItem* item : items) {
            const int index = item->indexInParent();
            if (index <= 0)
                continue;
            // With siblings A, B and C and the last two selected, B goes under A; C then has A
            // before it and follows as A's second child. So a run of rows stays together in its
            // order.
            TLItem* newParent = item->parent()->childAtIndex(index - 1);
            newParent->moveExistingItem(item, newParent->countOfChildren());
            newParents.insert(newParent);
        }
        // The new parents are opened, or the moved rows would vanish into a collapsed row.
        for (TLItem* parent : newParents)
            if (TLItemTreeNode* node = m_treeController->nodeForObject(parent))
                m_treeController->setNodeExpanded(node, true);
    });
    // The nodes are looked up again after the move, since those from before may no longer stand
    // for these rows.
    m_treeController->setSelectedNodes(m_treeController->nodesForObjects(items));
}

void TLOutlineView::outdent() {
    const QList<TLItemTreeNode*> nodes = topSelectedNodes();
    QList<TLItem*> items;
    for (TLItemTreeNode* node : nodes)
        if (node->depth() > 1)
            items << node->directlyRepresentedObject();
    performTreeEdit(QStringLiteral("Outdent"), [&] {
        // Last first, so each lands right after its old parent in the original order.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            TLItem* item = *it;
            TLItem* parent = item->parent();
            TLItem* grandParent = parent ? parent->parent() : nullptr;
            if (!grandParent)
                continue;
            // With X and Y under P at index 0, Y moves first to index 1; X then moves to index 1
            // as well and pushes Y to 2, which gives P, X, Y.
            grandParent->moveExistingItem(item, parent->indexInParent() + 1);
        }
    });
    m_treeController->setSelectedNodes(m_treeController->nodesForObjects(items));
}

void TLOutlineView::group() {
    QList<TLItem*> items;
    for (TLItemTreeNode* node : topSelectedNodes())
        items << node->directlyRepresentedObject();
    if (items.isEmpty())
        return;
    // Stays null when performTreeEdit does not run the change, and then the expansion and
    // selection are left alone.
    TLItem* groupItem = nullptr;
    performTreeEdit(QStringLiteral("Group"), [&] { groupItem = outline()->groupItems(items); });
    if (TLItemTreeNode* node = groupItem ? m_treeController->nodeForObject(groupItem) : nullptr) {
        setNodeExpanded(node, true);
        selectNodes({node});
    }
}

void TLOutlineView::ungroup() {
    // The children are listed before the edit, while they still hang under their parents, because
    // they become the selection once the parents are gone.
    QList<TLItem*> items;
    QList<TLItem*> children;
    for (TLItemTreeNode* node : topSelectedNodes())
        if (TLItem* item = node->directlyRepresentedObject(); item->hasChildren()) {
            items << item;
            for (const auto& child : item->children())
                children << child.get();
        }
    if (items.isEmpty())
        return;
    performTreeEdit(QStringLiteral("Ungroup"), [&] { outline()->ungroupItems(items); });
    m_treeController->setSelectedNodes(m_treeController->nodesForObjects(children));
}

void TLOutlineView::deleteSelection() {
    if (!m_selectedColumns.isEmpty()) {
        removeSelectedColumns();
        return;
    }
    const QList<TLItemTreeNode*> nodes = topSelectedNodes();
    if (nodes.isEmpty())
        return;
    // The row after the last deleted one (or before the first) keeps the selection.
    const int firstRow = rowForNode(nodes.first());
    QList<TLItem*> items;
    for (TLItemTreeNode* node : nodes)
        items << node->directlyRepresentedObject();
    performTreeEdit(QStringLiteral("Delete"), [&] {
        for (TLItem* item : items)
            item->deleteFromParent();
    });
    const int count = numberOfRows();
    if (count > 0)
        selectRow(std::clamp(firstRow, 0, count - 1));
    else
        deselectAll();
}

void TLOutlineView::expandSelectionCompletely() {
    // Only the top selected rows are visited, since the recursive flag takes in the rows below
    // them.
    for (TLItemTreeNode* node : topSelectedNodes())
        setNodeExpanded(node, true, true);
}

void TLOutlineView::collapseSelectionCompletely() {
    for (TLItemTreeNode* node : topSelectedNodes())
        setNodeExpanded(node, false, true);
}

void TLOutlineView::expandAll() {
    if (!m_treeController)
        return;
    // The top rows are handed to the controller in one call, so the order is marked dirty once,
    // and the per-row notice that setNodeExpanded sends is not sent from here.
    const auto& tops = m_treeController->rootNode()->childNodes();
    m_treeController->setNodesExpanded(QList<TLItemTreeNode*>(tops.begin(), tops.end()), true, true);
    markOrderDirty();
}

void TLOutlineView::collapseAll() {
    if (!m_treeController)
        return;
    // An edit below the top level is about to lose its visible row, so it is stored first.
    commitEditing();
    const auto& tops = m_treeController->rootNode()->childNodes();
    m_treeController->setNodesExpanded(QList<TLItemTreeNode*>(tops.begin(), tops.end()), false, true);
    markOrderDirty();
}

// Opens its own undo group and does not go through performTreeEdit, which asks for permission to
// change the structure; a check state is content. The rows change in one batch and are undone in
// one step.
void TLOutlineView::setCheckStateOfSelection(int state) {
    TLOutline* o = outline();
    if (!o || !o->isEditable() || !m_canChangeContent || !commitEditing())
        return;
    TLColumn* status = o->baseSchema()->statusColumn();
    const QList<TLItemTreeNode*> nodes = selectedNodeArray();
    if (!status || nodes.isEmpty())
        return;
    kit::UndoManager* undo = o->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    {
        TLOutline::ChangeBatch batch(o);
        for (TLItemTreeNode* node : nodes)
            node->directlyRepresentedObject()->setStateInColumn(TLCheckboxState(state), status);
    }
    if (undo) {
        undo->setActionName(TLOutline::changeStateInColumnUndoActionName(status));
        undo->endUndoGrouping();
    }
    markOrderDirty();
}

void TLOutlineView::checkSelection() {
    setCheckStateOfSelection(TLCheckboxStateChecked);
}

void TLOutlineView::uncheckSelection() {
    setCheckStateOfSelection(TLCheckboxStateUnchecked);
}

void TLOutlineView::removeStatusFromSelection() {
    setCheckStateOfSelection(TLCheckboxStateNone);
}

// One state for the whole selection: the common one when the rows agree, indeterminate when two
// differ, none when nothing is selected. The start value -1 marks that no row has been read yet.
int TLOutlineView::calculatedStatusForSelection() const {
    TLOutline* o = outline();
    TLColumn* status = o ? o->baseSchema()->statusColumn() : nullptr;
    if (!status)
        return TLCheckboxStateNone;
    int result = -1;
    for (TLItemTreeNode* node : selectedNodeArray()) {
        const int state = node->directlyRepresentedObject()->stateInColumn(status);
        if (result < 0)
            result = state;
        else if (result != state)
            return TLCheckboxStateIndeterminate;
    }
    return result < 0 ? TLCheckboxStateNone : result;
}

// Topics with one tab per level, children included even when their parent is collapsed. Depth is
// counted from the first node, so a row at depth 3 starts without tabs and its child gets one; a
// later node that lies higher up is held at 0.
QString TLOutlineView::plainTextOfNodes(const QList<TLItemTreeNode*>& nodes) const {
    QStringList lines;
    const int baseDepth = nodes.isEmpty() ? 1 : nodes.first()->depth();
    std::function<void(TLItem*, int)> add = [&](TLItem* item, int depth) {
        lines << QString(depth, u'\t') + item->displayStringForOutlineColumn();
        for (const auto& child : item->children())
            add(child.get(), depth + 1);
    };
    for (TLItemTreeNode* node : nodes)
        add(node->directlyRepresentedObject(), std::max(0, node->depth() - baseDepth));
    return lines.join(u'\n');
}

void TLOutlineView::writeNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& board) {
    if (m_delegate && m_delegate->outlineViewWriteNodesToPasteboard(this, nodes, board))
        return;
    // The rows themselves (with every column) for outlines, their topics as indented text for everything else.
    QList<TLItem*> items;
    for (TLItemTreeNode* node : nodes)
        items.append(node->directlyRepresentedObject());
    TLOutline* o = outline();
    // The types are declared before any data is set for them. Without an outline the row format
    // cannot be written, so plain text is offered alone.
    if (o)
        board.declareTypes({TLUTI::tlXMLItemPboardType(), kit::TypeIdentifiers::UTF8PlainText}, this);
    else
        board.declareTypes({kit::TypeIdentifiers::UTF8PlainText}, this);
    if (o)
        board.setData(TLOutlineXMLWriter::itemsData(*o, items), TLUTI::tlXMLItemPboardType());
    board.setString(plainTextOfNodes(nodes), kit::TypeIdentifiers::UTF8PlainText);
}

void TLOutlineView::copy() {
    // While text is being edited, cut, copy and paste belong to the editor and the rows are left
    // alone.
    if (m_fieldEditor) {
        m_fieldEditor->copy();
        return;
    }
    const QList<TLItemTreeNode*> nodes = topSelectedNodes();
    if (!nodes.isEmpty())
        writeNodesToPasteboard(nodes, pasteboard());
}

void TLOutlineView::cut() {
    if (m_fieldEditor) {
        m_fieldEditor->cut();
        return;
    }
    // Checked before copying, so a cut that may not delete does not replace what is on the
    // pasteboard either.
    if (!defaultValidateAction(QStringLiteral("cut:"), selectedNodeArray()))
        return;
    copy();
    deleteSelection();
}

void TLOutlineView::paste() {
    if (m_fieldEditor) {
        m_fieldEditor->paste();
        return;
    }
    TLOutline* o = outline();
    if (!o || !o->isEditable() || !m_canChangeStructure)
        return;
    // The delegate is tried first, as it may know richer formats; plain indented text is what
    // remains when it declines.
    if (m_delegate && m_delegate->outlineViewReadFromPasteboard(this, pasteboard()))
        return;
    const QList<TextRow> rows = parseIndentedText(pasteboard().stringForType(kit::TypeIdentifiers::UTF8PlainText));
    if (rows.isEmpty())
        return;
    // After the last selected row, as its sibling; at the end of the content without a selection.
    TLItem* parent = m_treeController->content() ? m_treeController->content() : o->rootItem();
    int index = parent->countOfChildren();
    const QList<TLItemTreeNode*> selected = sortedSelectedNodes();
    if (!selected.isEmpty()) {
        TLItem* anchor = selected.last()->directlyRepresentedObject();
        if (anchor->parent()) {
            parent = anchor->parent();
            index = anchor->indexInParent() + 1;
        }
    }
    QList<TLItem*> made;
    performTreeEdit(QStringLiteral("Paste"), [&] {
        // Holds the chain of open parents for the next line. For depths 0, 1, 2, 1 the fourth line
        // removes the second and third entries and becomes a child of the first row.
        QList<std::pair<int, TLItem*>> stack; // depth, row
        int topIndex = index;
        const int baseDepth = rows.first().depth;
        for (const TextRow& row : rows) {
            // Depth is counted from the first line, so a block copied from deep inside a text
            // starts at the top level. Lines that lie further out than the first are held at 0.
            const int depth = std::max(0, row.depth - baseDepth);
            while (!stack.isEmpty() && stack.last().first >= depth)
                stack.removeLast();
            TLItem* item;
            if (stack.isEmpty())
                item = parent->makeChildAtIndex(topIndex++, TLColumnType::richTextValue(row.text));
            else
                item = stack.last().second->makeChildAtIndex(stack.last().second->countOfChildren(),
                                                             TLColumnType::richTextValue(row.text));
            // Only rows at the top of the pasted block are listed, and they become the selection;
            // their children come with them.
            if (stack.isEmpty())
                made << item;
            stack.append({depth, item});
        }
    });
    if (m_selectsPastedRows)
        m_treeController->setSelectedNodes(m_treeController->nodesForObjects(made));
}

// Takes over a paste in the text editor when the delegate recognises rows in it. True claims the
// paste, and false leaves it to the caller.
bool TLOutlineView::pasteStructureFromFieldEditor(const QMimeData* source) {
    if (!m_delegate || !source || !isEditing())
        return false;
    const QStringList structureTypes = m_delegate->outlineViewStructurePasteboardTypesForFieldEditor(this);
    if (structureTypes.isEmpty())
        return false;
    // The data is copied into a pasteboard of its own, which the delayed call below shares,
    // because the source need not live beyond the present paste.
    auto board = std::make_shared<kit::Pasteboard>(kit::PasteboardName::Drag,
                                                   std::make_shared<kit::PasteboardMemoryBackend>());
    board->writeObjects(kit::PasteboardMimeMapping::itemsFromMimeData(source));
    if (board->availableTypeFromArray(structureTypes).isEmpty())
        return false;
    // The rows go in once the edit has ended; the editor is still inside its paste now.
    QTimer::singleShot(0, this, [this, board] {
        // Conditions are tested again here, since the event loop has run in between: the edit may
        // refuse to end, or the delegate may have gone.
        if (commitEditing() && m_delegate)
            m_delegate->outlineViewReadFromPasteboard(this, *board);
    });
    return true;
}

const void* TLOutlineView::attachmentOwner() const {
    TLItemTreeNode* node = editingNode() ? editingNode() : selectedNode();
    return m_delegate ? m_delegate->outlineViewAttachmentReadingOwnerForRow(const_cast<TLOutlineView*>(this), node, {})
                      : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Touch bar

QString TLOutlineView::currentTouchBarIdentifier() const {
    // The first match wins: editing, then selected columns, then selected rows. Editing selects
    // its row as well, so the order of these tests matters.
    if (isEditing())
        return OutlineViewEditingTouchBarItemIdentifier;
    if (!m_selectedColumns.isEmpty())
        return OutlineViewSelectedColumnTouchBarItemIdentifier;
    if (!selectedNodeArray().isEmpty())
        return OutlineViewSelectedRowTouchBarItemIdentifier;
    return OutlineViewGeneralTouchBarItemIdentifier;
}

std::shared_ptr<kit::TouchBarItem>
TLOutlineView::buttonTouchBarItemWithIdentifier(const QString& identifier, const QString& imageName,
                                                const kit::Bundle* bundle, const QString& label, kit::Responder* target,
                                                const QString& action) {
    auto item = std::make_shared<kit::TouchBarItem>(identifier, kit::TouchBarItem::Kind::Button);
    item->setCustomizationLabel(label);
    item->setTitle(label);
    item->setImageName(imageName);
    if (bundle)
        item->setImage(kit::imageNamedInBundle(*bundle, imageName));
    item->setTarget(target);
    item->setAction(action);
    return item;
}

void TLOutlineView::updateTouchBarForCurrentState(bool forceUpdate) {
    // The bar is rebuilt when its kind changes or when forced. The delegate's validation call
    // comes before that test, so existing items can be refreshed even while the bar stays.
    const QString identifier = currentTouchBarIdentifier();
    if (m_delegate)
        m_delegate->outlineViewWillValidateTouchBar(this);
    if (m_touchBar && m_touchBar->identifier() == identifier && !forceUpdate)
        return;
    if (m_delegate)
        m_delegate->outlineViewWillUpdateTouchBar(this);
    // The view's own items: column commands on the column bar.
    QStringList own;
    if (identifier == OutlineViewSelectedColumnTouchBarItemIdentifier)
        own = {OutlineViewAddColumnTouchBarItemIdentifier, OutlineViewRemoveColumnTouchBarItemIdentifier};
    auto bar = std::make_unique<kit::TouchBar>(identifier);
    bar->setCustomizationIdentifier(identifier);
    // The delegate sees the view's own items and returns the list to use, so it can add, reorder
    // or drop them. Without a delegate the view's own list stands.
    bar->setCustomizationAllowedItemIdentifiers(
        m_delegate ? m_delegate->customizationAllowedItemIdentifiersForOutlineView(this, identifier, own) : own);
    bar->setDefaultItemIdentifiers(m_delegate ? m_delegate->defaultItemIdentifiersForOutlineView(this, identifier, own)
                                              : own);
    bar->setItemMaker([this](kit::TouchBar& touchBar, const QString& item) -> std::shared_ptr<kit::TouchBarItem> {
        if (item == OutlineViewAddColumnTouchBarItemIdentifier)
            return buttonTouchBarItemWithIdentifier(item, QStringLiteral("AddColumn-TouchBarTemplate"), nullptr,
                                                    QStringLiteral("Add Column"), nullptr,
                                                    QStringLiteral("addColumn:"));
        if (item == OutlineViewRemoveColumnTouchBarItemIdentifier)
            return buttonTouchBarItemWithIdentifier(item, QStringLiteral("RemoveColumn-TouchBarTemplate"), nullptr,
                                                    QStringLiteral("Remove Column"), nullptr,
                                                    QStringLiteral("removeColumn:"));
        // Items the view does not know are made by the delegate, read when the item is needed and
        // not when the bar was built.
        return m_delegate ? m_delegate->outlineViewMakeTouchBarItem(this, touchBar, item) : nullptr;
    });
    m_touchBar = std::move(bar);
    if (m_delegate)
        m_delegate->outlineViewDidUpdateTouchBar(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void TLOutlineView::paintEvent(QPaintEvent*) {
    ++m_statistics.paints;
    // Rows are measured before the painter is opened, because measuring can change the scroll bars
    // and, through them, the viewport.
    layoutCellsIfNecessary();
    QPainter painter(viewport());
    // Moved in pixels first and zoomed second, so a layout point lands at point * scale - scroll,
    // the same place viewportPoint gives for the editor.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.scale(m_userScale, m_userScale);
    drawLayoutRect(painter, visibleRect(), true);
    // Drawing measured the rows above the edited one as they show (a wrapped row is taller than the estimate the
    // editor may have been placed with).
    placeEditor();
}

// Takes a rectangle in viewport pixels and turns it into layout points; the picture comes out in
// the same pixel size, as the zoom is applied again when drawing. While the flag is set, drawRow
// leaves out selection and highlights.
QImage TLOutlineView::imageForViewportRect(const QRectF& rect) {
    if (rect.isEmpty())
        return {};
    const QPointF origin(rect.left() + horizontalScrollBar()->value(), rect.top() + verticalScrollBar()->value());
    m_drawingPicture = true;
    QImage image = imageForLayoutRect(QRectF(origin / m_userScale, rect.size() / m_userScale));
    m_drawingPicture = false;
    return image;
}

// Paints from back to front: background, margins, column colours, rows, column lines, then the
// drop mark. The painter must already map layout points to the target. toScreen separates the live
// view from pictures and pages, which show neither the drop mark nor the hover handle.
void TLOutlineView::drawLayoutRect(QPainter& painter, const QRectF& rect, bool toScreen) {
    ensureVisibleOrder();
    if (!(toScreen && drawsTransparentBackgroundColor()))
        painter.fillRect(rect, m_drawOtherBackgrounds ? m_backgroundColor : QColor(Qt::white));
    if (m_drawOtherBackgrounds && m_supportsMargins && m_marginColor.isValid()) {
        painter.fillRect(QRectF(rect.left(), rect.top(), leftMarginWidth() - rect.left(), rect.height()),
                         m_marginColor);
        const double right = leftMarginWidth() + m_layout->totalWidth();
        painter.fillRect(QRectF(right, rect.top(), std::max(0.0, rect.right() - right), rect.height()), m_marginColor);
    }
    // Column backgrounds.
    for (TLTableColumn* column : displayColumns())
        if (m_drawOtherBackgrounds && column->backgroundColor().isValid() && column->backgroundColor().alpha() > 0) {
            const auto [left, right] = columnSpan(column);
            painter.fillRect(QRectF(left, rect.top(), right - left, rect.height()), column->backgroundColor());
        }
    for (int row : rowsIntersectingLayoutRect(rect))
        drawRow(painter, row, toScreen);
    if (m_verticalGridColor.isValid()) {
        painter.setPen(QPen(m_verticalGridColor, 0));
        const QList<TLTableColumn*> columns = displayColumns();
        // Lines go between columns, so the last one gets none, and they end with the content when
        // it is shorter than the rectangle.
        for (int i = 0; i + 1 < columns.size(); ++i) {
            const double x = columnSpan(columns[i]).second;
            painter.drawLine(QPointF(x, rect.top()), QPointF(x, std::min(rect.bottom(), contentHeight())));
        }
    }
    if (toScreen)
        drawDropIndicator(painter);
}

void TLOutlineView::drawRow(QPainter& painter, int row, bool toScreen) {
    ++m_statistics.rowsDrawn;
    // The row must exist, and m_rows must be up to date; drawLayoutRect sees to both before
    // calling.
    TLItemTreeNode* node = m_rows.at(row);
    const QRectF rowRect = rowBodyRect(row);
    const QRectF inner(leftMarginWidth(), rowRect.top(), m_layout->totalWidth(), rowRect.height());
    const bool selected = m_treeController->isNodeSelected(node);
    const auto rowObject = m_rowObjects.find(node->directlyRepresentedObject());
    // A row object is not made just for drawing: a row without one paints its background like a
    // plain row.
    const bool rowBackground = rowObject == m_rowObjects.end() || !rowObject->second->isBackgroundColorDisabled();
    // Numbering starts at 0, so the second, fourth and sixth rows get the alternate colour. The
    // later fills go over it: selection first, then highlights, bars and the style tint.
    if (rowBackground && m_drawAlternate && m_alternateColor.isValid() && row % 2 == 1)
        painter.fillRect(inner, m_alternateColor);
    if (selected && !m_drawingPicture && (toScreen || m_isPrinting == false) &&
        !(toScreen && TLBackgroundColor::isHighlightColorDisabled()))
        painter.fillRect(inner, toScreen ? effectiveHighlightColor() : m_highlightColor);
    for (const TLOutlineViewHighlight& highlight : m_highlights)
        if (highlight.node == node && !m_drawingPicture)
            painter.fillRect(inner, highlight.color);
    if (!m_barHighlights.isEmpty() && !m_drawingPicture)
        drawBarHighlights(painter, node, rowRect);
    if (!m_drawingPicture && toScreen && isNodeHighlightedForSelectedStyles(node))
        painter.fillRect(inner, m_selectedStylesHighlightColor);
    if (const QColor gutter = gutterColorForRow(row); gutter.isValid())
        painter.fillRect(gutterRectOfRow(row), gutter);
    if (m_horizontalGridColor.isValid()) {
        painter.setPen(QPen(m_horizontalGridColor, 0));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    }
    // Disclosure.
    const int handleMode = handleDrawingModeForRow(row);
    if (TLTableColumn* outlineColumn = m_layout->outlineColumn();
        outlineColumn && (handleMode == TLLayoutStyles::HandleAlways ||
                          (handleMode == TLLayoutStyles::HandleOnHover && row == m_hoverRow && toScreen))) {
        // A parent gets a triangle, pointing down when open and right when closed, and a leaf gets
        // a small dot. In the hover mode the handle is drawn on screen for the row under the
        // pointer alone.
        const QRectF disclosure = disclosureRect(row);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QPointF center = disclosure.center();
        if (!node->isLeaf()) {
            painter.setBrush(QColor(110, 110, 110));
            const double s = 4;
            if (isNodeExpanded(node)) {
                const QPointF points[] = {{center.x() - s, center.y() - s / 2},
                                          {center.x() + s, center.y() - s / 2},
                                          {center.x(), center.y() + s * 0.8}};
                painter.drawPolygon(points, 3);
            } else {
                const QPointF points[] = {{center.x() - s / 2, center.y() - s},
                                          {center.x() - s / 2, center.y() + s},
                                          {center.x() + s * 0.8, center.y()}};
                painter.drawPolygon(points, 3);
            }
        } else {
            painter.setBrush(QColor(150, 150, 150));
            painter.drawEllipse(center, 2.2, 2.2);
        }
        painter.restore();
    }
    for (TLTableColumn* column : displayColumns()) {
        // On screen the editor covers this cell, and the stored text would show around or behind
        // it. Pictures and pages have no editor widget, so there the stored value is drawn.
        if (editingNode() == node && m_editingColumn == column && !m_editingNote && toScreen)
            continue;
        drawCell(painter, frameOfCellAtColumn(column, row), node, column, selected);
    }
    if (TLTableColumn* heading = m_layout->rowHeadingColumn(); heading && rowHeadingWidthForNode(node) > 0) {
        QRectF frame = frameOfCellAtColumn(m_layout->outlineColumn(), row);
        // The outline cell's frame starts after the heading, so the heading's frame is the strip
        // of its own width just before it.
        frame.moveLeft(frame.left() - rowHeadingWidthForNode(node));
        frame.setWidth(rowHeadingWidthForNode(node));
        drawCell(painter, frame, node, heading, selected);
    }
    // Inline note.
    const bool editingNote = editingNode() == node && m_editingNote;
    TLItem* item = node->directlyRepresentedObject();
    // The note is left out on screen while its editor stands in its place, and drawn as usual in
    // pictures and pages.
    if (m_notesInline && isNodeNoteExpanded(node) && item->hasNonEmptyNote() && !(editingNote && toScreen)) {
        QRectF frame = frameOfNoteInRow(row);
        frame.setBottom(rowRect.bottom() - rowPaddingForRow(row));
        TLTableColumn* noteColumn = m_layout->inlineNoteTextColumn();
        if (noteColumn && noteColumn->dataCell()) {
            drawCell(painter, frame, node, noteColumn, selected);
        } else {
            TLCellContext context = cellContext(node, noteColumn);
            painter.save();
            painter.setFont(context.font);
            painter.setPen(QColor(90, 90, 90));
            painter.drawText(frame, Qt::TextWordWrap, noteText(node));
            painter.restore();
        }
    }
}

void TLOutlineView::drawCell(QPainter& painter, const QRectF& frame, TLItemTreeNode* node, TLTableColumn* column,
                             bool selected) {
    TLOutlineViewCell* cell = column ? column->dataCell() : nullptr;
    if (!cell || frame.width() <= 0)
        return;
    TLCellContext context = cellContext(node, column);
    // The caller's answer is used, so all the cells of a row agree with the background that was
    // painted for it.
    context.selected = selected;
    QVariant value = column->isNoteTextColumn() ? node->directlyRepresentedObject()->valueForNoteColumn()
                                                : objectValue(node, column);
    cell->drawValue(painter, frame, value, context);
}

// Shows where a drop would go: a frame around a row that would take the rows as children, or a
// line above the row they would come before. Row -1 puts the line after the last row.
void TLOutlineView::drawDropIndicator(QPainter& painter) {
    if (!m_dropShown || m_dropTarget.row < -1)
        return;
    painter.save();
    painter.setPen(QPen(QColor(40, 110, 230), 2));
    if (m_dropTarget.on && m_dropTarget.row >= 0) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rectOfRow(m_dropTarget.row).adjusted(leftMarginWidth() + 1, 1, -1, -1), 3, 3);
    } else {
        double y;
        if (m_dropTarget.row < 0)
            y = contentHeight() - (m_addBottomPadding ? BottomPadding : 0);
        else
            y = rectOfRow(m_dropTarget.row).top();
        painter.drawLine(QPointF(leftMarginWidth(), y), QPointF(leftMarginWidth() + m_layout->totalWidth(), y));
    }
    painter.restore();
}

QImage TLOutlineView::imageForLayoutRect(const QRectF& layoutRect, double devicePixelRatio) {
    layoutCellsIfNecessary();
    QRectF rect = layoutRect;
    // An empty rectangle asks for the whole content.
    if (rect.isEmpty())
        rect = QRectF(0, 0, contentWidth(), contentHeight());
    measureRowsInLayoutRange(rect.top(), rect.bottom());
    // A part of 100 by 50 points at scale 2 and a pixel ratio of 2 makes an image of 400 by 200.
    // Qt applies the ratio to painters on the image, so the painter below is scaled by the zoom
    // alone.
    const QSize size(int(std::ceil(rect.width() * m_userScale * devicePixelRatio)),
                     int(std::ceil(rect.height() * m_userScale * devicePixelRatio)));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(m_backgroundColor);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_userScale, m_userScale);
    painter.translate(-rect.topLeft());
    drawLayoutRect(painter, rect, false);
    return image;
}

// Prints the outline row by row onto pages and returns how many were used, or 0 when the device
// cannot be painted on. An outline without content still gives one page.
int TLOutlineView::drawOntoPagedDevice(QPagedPaintDevice& device) {
    layoutCellsIfNecessary();
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Points to device pixels, and the outline's width fitted to the page when wider.
    const double pointsToPixels = device.logicalDpiX() / 72.0;
    // A layout point is taken as 1/72 inch, so at 144 dots per inch it covers 2 pixels. When the
    // columns are wider than the page the scale shrinks: content 800 wide on 500 pixels gets
    // 0.625.
    double scale = pointsToPixels * m_userScale;
    if (contentWidth() * scale > page.width())
        scale = page.width() / contentWidth();
    const double pageHeight = page.height() / scale;
    const double total = contentHeight();
    // All the rows are measured first, since page breaks are placed by row edges and estimates
    // would put them inside rows.
    measureRowsInLayoutRange(0, total);
    int pages = 0;
    double top = 0;
    const bool wasPrinting = m_isPrinting;
    m_isPrinting = true;
    while (top < total || pages == 0) {
        if (pages > 0)
            device.newPage();
        // Break pages between rows: the last row that starts on the page and fits ends it.
        double bottom = top + pageHeight;
        if (bottom < total) {
            const int row = hitRowAbovePoint(QPointF(0, bottom));
            const QRectF rowRect = rectOfRow(row);
            // A row cut by the page's end moves to the next page as a whole. A row that already
            // starts at the top of this page is taller than a page; it is cut here and goes on
            // overleaf, so the loop still advances.
            if (rowRect.bottom() > bottom && rowRect.top() > top)
                bottom = rowRect.top();
        }
        // A row that asks for a new page ends the page before it.
        for (int row = std::max(0, hitRowForPoint(QPointF(0, top))); row >= 0 && row < numberOfRows(); ++row) {
            const double rowTop = rectOfRow(row).top();
            if (rowTop >= bottom - 0.5)
                break;
            // The first row on the page is left out by the half point: its own request was met by
            // the page break before it, and obeying it again would give an empty page without end.
            if (rowTop > top + 0.5 && forcesPageBreakBeforeRow(row)) {
                bottom = rowTop;
                break;
            }
        }
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -top);
        // Clipped, because a row that crosses the edge is drawn in full and would otherwise run
        // into the page's margin.
        painter.setClipRect(QRectF(0, top, contentWidth(), bottom - top));
        drawLayoutRect(painter, QRectF(0, top, contentWidth(), bottom - top), false);
        painter.restore();
        ++pages;
        top = bottom;
        if (total <= 0)
            break;
    }
    // The old value is put back rather than false, so a caller that had set printing itself finds
    // it unchanged.
    m_isPrinting = wasPrinting;
    return pages;
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse and keyboard

bool TLOutlineView::viewportEvent(QEvent* event) {
    // A pointer that leaves the viewport sends no further moves, so the hover would otherwise stay
    // on the last row.
    if (event->type() == QEvent::Leave && VSHover::currentTarget() == this)
        VSHover::invalidateHover();
    return QAbstractScrollArea::viewportEvent(event);
}

bool TLOutlineView::hoverTargetContainsGlobalPoint(const QPointF& globalPoint) const {
    if (!viewport()->isVisible())
        return false;
    // Another window or a cell editor's popup in front of the rows keeps the hover from them.
    QWidget* under = QApplication::widgetAt(globalPoint.toPoint());
    return under && (under == viewport() || viewport()->isAncestorOf(under));
}

void TLOutlineView::setHoverGlobalPoint(const std::optional<QPointF>& globalPoint) {
    // No point means no row. The row number is stored, and handleDrawingModeForRow and the range
    // test below cope with one that has since become too large.
    const int row =
        globalPoint ? hitRowForPoint(layoutPoint(viewport()->mapFromGlobal(globalPoint->toPoint()))) : -1;
    if (row == m_hoverRow)
        return;
    const int old = std::exchange(m_hoverRow, row);
    // Only rows whose handles follow the pointer look different.
    for (const int r : {old, row})
        if (r >= 0 && r < int(m_rows.size()) && handleDrawingModeForRow(r) == TLLayoutStyles::HandleOnHover)
            viewport()->update(viewportRectOfRow(r));
}

// Decides in a fixed order what a press means: empty space, disclosure, check box or note icon,
// then selection with Shift, Control or plain. Setting m_pressRow to -1 marks the press as used
// up, and the move and release handlers then ignore it.
void TLOutlineView::mousePressEvent(QMouseEvent* event) {
    // Asked before setFocus, which would make it false each time. The release uses it to tell a
    // click that merely brought the view into focus.
    m_pressWasFirstMouse = !hasFocus();
    setFocus();
    const QPointF point = layoutPoint(event->position().toPoint());
    const int row = hitRowForPoint(point);
    m_pressPoint = event->position().toPoint();
    m_pressRow = row;
    m_dragStarted = false;
    if (event->button() != Qt::LeftButton)
        return;
    if (row < 0) {
        if (!commitEditing())
            return;
        deselectAll();
        return;
    }
    TLItemTreeNode* node = m_rows.at(row);
    // Recorded before this press changes the selection, so the release can tell a second click on
    // a selected row, which edits, from the first, which selects.
    m_pressWasSelected = m_treeController->isNodeSelected(node) && selectedNodeArray().size() == 1;
    // The handle can be hit 2 points outside its box. Alt opens or closes the rows below it too.
    if (!node->isLeaf() && disclosureRect(row).adjusted(-2, -2, 2, 2).contains(point)) {
        toggleExpansionByUser(node, event->modifiers() & Qt::AltModifier);
        m_pressRow = -1;
        return;
    }
    TLTableColumn* column = columnAtX(point.x(), row);
    TLOutlineViewCell* cell = column ? column->dataCell() : nullptr;
    // Widened by the gap on both sides, so a click between a check box and its column's edge
    // counts.
    if (cell && frameOfCellAtColumn(column, row).adjusted(-CellGap, 0, CellGap, 0).contains(point)) {
        if (cell->editKind() == TLOutlineViewCell::EditKind::Toggle) {
            editRow(row, column, nullptr);
            m_pressRow = -1;
            return;
        }
        if (cell->editKind() == TLOutlineViewCell::EditKind::Click && column->isNoteIconColumn()) {
            // A delegate decides what the click does; without one it opens or closes the note.
            if (m_delegate)
                m_delegate->outlineViewNoteIconCellClickedInRow(this, row, event->modifiers());
            else if (node->directlyRepresentedObject()->hasNonEmptyNote() || m_canChangeContent)
                setNodeNoteExpanded(node, !isNodeNoteExpanded(node));
            m_pressRow = -1;
            return;
        }
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        const int anchor = m_anchorRow >= 0 ? m_anchorRow : row;
        QList<int> rows;
        for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
            rows << r;
        // selectRows moves the anchor, so it is put back. With the anchor at 3, Shift-click on 6
        // selects 3 to 6, and another on 1 then selects 1 to 3.
        const int keep = m_anchorRow;
        selectRows(rows);
        m_anchorRow = keep >= 0 ? keep : row;
        m_pressRow = -1;
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        QList<TLItemTreeNode*> nodes = selectedNodeArray();
        // Control adds a row or takes it out and leaves the others selected; the clicked row
        // becomes the anchor for a later Shift click.
        if (nodes.contains(node))
            nodes.removeAll(node);
        else
            nodes << node;
        selectNodes(nodes);
        m_anchorRow = row;
        m_pressRow = -1;
        return;
    }
    // A plain press on a row that is already selected keeps the whole selection, so that several
    // rows can be dragged together.
    if (!m_treeController->isNodeSelected(node) || isEditing())
        selectRow(row);
    m_anchorRow = row;
}

void TLOutlineView::mouseMoveEvent(QMouseEvent* event) {
    VSHover::updateHoverFromMouseMovedEvent(*event);
    if (!(event->buttons() & Qt::LeftButton) || m_pressRow < 0 || m_dragStarted)
        return;
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set even when a drag is not allowed: the release then knows that the pointer travelled and
    // does not take it for a click.
    m_dragStarted = true;
    if (m_canChangeStructure && !isEditing())
        startRowDrag();
}

void TLOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pressRow < 0 || m_dragStarted) {
        m_pressRow = -1;
        return;
    }
    const QPointF point = layoutPoint(event->position().toPoint());
    const int row = hitRowForPoint(point);
    // A click counts when it ends on the row it began on; released over another row it does
    // nothing.
    if (row != m_pressRow) {
        m_pressRow = -1;
        return;
    }
    const bool wasSelected = m_pressWasSelected;
    m_pressRow = -1;
    if (isEditing() || (m_allowOnlyDragOnFirstMouse && m_pressWasFirstMouse))
        return;
    // A click on the only selected row edits the cell under it; a first click edits when the view allows it.
    if (!wasSelected && !m_editOnFirstMouse)
        return;
    // From the note's top downwards the click belongs to the note, so it is tested before the
    // cells above it.
    if (m_notesInline && isNodeNoteExpanded(m_rows.at(row)) && point.y() >= frameOfNoteInRow(row).top() &&
        m_rows.at(row)->directlyRepresentedObject()->hasNonEmptyNote()) {
        editNote(m_rows.at(row), kit::TextRange(0, -1));
        return;
    }
    TLTableColumn* column = columnAtX(point.x(), row);
    if (column && frameOfCellAtColumn(column, row).contains(point)) {
        if (editRow(row, column, nullptr) && m_fieldEditor) {
            // Put the caret where the click was.
            const QPoint local = m_fieldEditor->mapFrom(viewport(), event->position().toPoint());
            // The editor has been created and placed by editRow, so the click can be mapped into
            // it; otherwise the caret would stand at the end of the text.
            m_fieldEditor->setTextCursor(m_fieldEditor->cursorForPosition(local));
        }
    }
}

// An attachment under the pointer is opened before editing is considered. Otherwise the cell is
// edited, or the first editable one when the click lay beside the columns.
void TLOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF point = layoutPoint(event->position().toPoint());
    const int row = hitRowForPoint(point);
    if (row < 0 || isEditing())
        return;
    TLTableColumn* column = columnAtX(point.x(), row);
    if (column && column->valueClass() == TLTableColumnValueClass::TextStorage) {
        const QRectF frame = frameOfCellAtColumn(column, row);
        const TLCellContext context = cellContext(m_rows.at(row), column);
        const kit::TextAttachment attachment =
            TLLiveTextFieldCell::attachmentAtPoint(objectValue(m_rows.at(row), column), frame, point, context);
        if (!attachment.isNull() && VSTextAttachment::open(attachment, attachmentOwner()))
            return;
    }
    if (!column)
        column = firstEditableColumnInRow(row);
    editRow(row, column, nullptr);
}

void TLOutlineView::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped, so arrow keys that carry it behave like the others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool command = modifiers & Qt::ControlModifier;
    const QKeySequence pressed(event->keyCombination());
    // Installed shortcuts come before the built-in keys, so a user's binding can replace one of
    // them. The command's name is the identifier with a colon: "indent" performs "indent:".
    for (auto it = installedShortcuts().cbegin(); it != installedShortcuts().cend(); ++it)
        if (it.value() == pressed) {
            tryToPerform(it.key() + u':', this);
            return;
        }
    TLItemTreeNode* node = selectedNode();
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        moveSelection(-1, shift);
        return;
    case Qt::Key_Down:
        moveSelection(1, shift);
        return;
    case Qt::Key_Home:
        selectRow(0);
        scrollRowToVisible(0);
        return;
    case Qt::Key_End:
        selectRow(numberOfRows() - 1);
        scrollRowToVisible(numberOfRows() - 1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One row less than fits, so a row of the old page stays in sight: a view 400 high with
        // rows of 20 moves by 19. At least one row is moved.
        const int rows = std::max(1, int(visibleRect().height() / estimatedRowHeight()) - 1);
        moveSelection(event->key() == Qt::Key_PageUp ? -rows : rows, shift);
        return;
    }
    case Qt::Key_Left:
        if (!node)
            return;
        // Left closes an open parent, with Control the rows below it too. On a closed row or a
        // leaf it goes to the parent, unless the row is at the top level.
        if (isNodeExpanded(node) && !node->isLeaf()) {
            if (command)
                setNodeExpanded(node, false, true);
            else
                toggleExpansionByUser(node, false);
        } else if (node->depth() > 1) {
            selectNodes({node->parentNode()});
            scrollRowToVisible(rowForNode(node->parentNode()));
        }
        return;
    case Qt::Key_Right:
        if (!node)
            return;
        // Right opens a closed parent, with Control all the way down. On an open one it goes to
        // the first child, and on a leaf it does nothing.
        if (!node->isLeaf() && !isNodeExpanded(node))
            toggleExpansionByUser(node, command);
        else if (!node->isLeaf()) {
            selectNodes({node->childNodes().front()});
            scrollRowToVisible(rowForNode(node->childNodes().front()));
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A selected row is edited; with none (an empty outline among them) Return makes a row to type into.
        if (m_delegate && m_delegate->outlineViewDoCommandBySelector(this, QStringLiteral("insertNewline:")))
            return;
        if (!node || !editSelectedRow())
            insertNewlineWithEvent(nullptr);
        return;
    case Qt::Key_Tab:
        indent();
        return;
    case Qt::Key_Backtab:
        outdent();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteSelection();
        return;
    case Qt::Key_Escape:
        deselectAll();
        return;
    default:
        break;
    }
    // Typing on a selected row edits it, the keys going on at the end of its text; typing into an empty outline
    // makes its first row.
    const QString text = event->text();
    // Control and Alt combinations are not typing, and keys without a printable character are
    // passed on to the base class.
    if (!command && !(modifiers & Qt::AltModifier) && !text.isEmpty() && text.at(0).isPrint()) {
        const bool editing = numberOfRows() == 0 ? insertNewlineWithEvent(nullptr) != nullptr : editSelectedRow();
        if (editing && m_fieldEditor) {
            // The first key has to be put in by hand, as it went to the view before there was an
            // editor. It is added at the end, so the row's text is kept.
            m_fieldEditor->moveCursor(QTextCursor::End);
            m_fieldEditor->insertPlainText(text);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TLOutlineView::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_delegate || !m_treeController)
        return;
    const int row = hitRowForPoint(layoutPoint(event->pos()));
    m_rightClickedItem = row >= 0 ? m_rows.at(row)->directlyRepresentedObject() : nullptr;
    // A right click on a row that is already selected keeps the selection, and the menu then
    // serves all the selected rows.
    const bool unselected = row >= 0 && !m_treeController->isNodeSelected(m_rows.at(row));
    if (m_selectsOnRightMouseDown && unselected)
        selectRow(row);
    // Without selecting it, the menu's commands act on the row clicked while the menu is open.
    m_menuTargetItem = !m_selectsOnRightMouseDown && unselected ? m_rightClickedItem : nullptr;
    if (kit::Menu* menu = m_delegate->outlineViewMenuForRows(this, selectedNodeArray())) {
        // exec returns when the menu closes, so the target row stays set for as long as commands
        // can be chosen. It is cleared right after, or later commands would keep acting on it
        // instead of the selection.
        menu->exec(event->globalPos());
        delete menu;
    }
    m_menuTargetItem = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Drag and drop

void TLOutlineView::startRowDrag() {
    // Children are not listed beside a dragged parent, since they travel with it.
    const QList<TLItemTreeNode*> nodes = topSelectedNodes();
    if (nodes.isEmpty())
        return;
    QStringList identifiers;
    for (TLItemTreeNode* node : nodes)
        identifiers << node->directlyRepresentedObject()->identifier();
    // What a copy writes, so that another window (or program) takes the rows as a paste would.
    kit::Pasteboard board(kit::PasteboardName::Drag, std::make_shared<kit::PasteboardMemoryBackend>());
    writeNodesToPasteboard(nodes, board);
    QMimeData* mime = kit::PasteboardMimeMapping::mimeDataForItems(board.pasteboardItems());
    // The identifiers go along for a drop in a view of the same outline, which moves these very
    // rows instead of making copies. Other targets use the pasteboard formats or the text.
    mime->setData(TLOutlineViewRowsMimeType, identifiers.join(u'\n').toUtf8());
    if (!mime->hasText())
        mime->setText(plainTextOfNodes(nodes));
    // QDrag takes over the mime data, and Qt deletes the drag object when it is done, so neither
    // is deleted here.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Turns a point into a place for dropped rows. A null parent means the top of the content, and a
// child index of -1 means after the last child. The row is kept for the drop mark and can differ
// from the row that was hit.
TLOutlineView::DropTarget TLOutlineView::dropTargetAt(const QPointF& point) const {
    DropTarget target;
    const int row = hitRowForPoint(point);
    if (row < 0) {
        target.row = -1;
        target.parent = nullptr;
        target.childIndex = -1; // the end of the content
        return target;
    }
    TLItemTreeNode* node = m_rows.at(row);
    const QRectF rect = rectOfRow(row);
    const double fraction = (point.y() - rect.top()) / std::max(1.0, rect.height());
    target.row = row;
    // In a row 40 high the middle 20 points drop onto the row, the upper 10 before it and the
    // lower 10 after it.
    if (fraction > 0.25 && fraction < 0.75) {
        target.on = true;
        target.parent = node;
        target.childIndex = -1;
    } else if (fraction <= 0.25) {
        target.parent = node->depth() > 1 ? node->parentNode() : nullptr;
        target.childIndex = node->directlyRepresentedObject()->indexInParent();
    } else {
        // Below an open parent the next row shown is its first child, so a drop there goes in
        // front of that child and not behind the whole subtree.
        if (isNodeExpanded(node) && !node->isLeaf()) {
            target.parent = node;
            target.childIndex = 0;
        } else {
            target.parent = node->depth() > 1 ? node->parentNode() : nullptr;
            target.childIndex = node->directlyRepresentedObject()->indexInParent() + 1;
        }
        // The mark is a line above a row, so a place after this row is shown on the next one; -1
        // draws it at the end of the content.
        target.row = row + 1 < m_rows.size() ? row + 1 : -1;
    }
    return target;
}

bool TLOutlineView::isOwnRowDrag(const QDropEvent& event) const {
    // A drag from another window of this program names its source; rows from elsewhere resolve only when their
    // identifiers name rows here.
    const auto* source = qobject_cast<const TLOutlineView*>(event.source());
    return (!event.source() || (source && source->outline() == outline())) &&
           event.mimeData()->hasFormat(TLOutlineViewRowsMimeType);
}

void TLOutlineView::dragEnterEvent(QDragEnterEvent* event) {
    if (m_delegate)
        m_delegate->outlineViewDraggingEntered(this, event);
    // Accepted here without looking at the place; dragMoveEvent judges each position.
    if (outline() && outline()->isEditable() && m_canChangeStructure)
        event->acceptProposedAction();
}

void TLOutlineView::dragMoveEvent(QDragMoveEvent* event) {
    if (!outline() || !outline()->isEditable() || !m_canChangeStructure) {
        event->ignore();
        return;
    }
    m_dropTarget = dropTargetAt(layoutPoint(event->position().toPoint()));
    m_dropShown = true;
    viewport()->update();
    // Rows of this outline are moved by the view itself and need no leave from the delegate. Other
    // data is offered to it with the exact place, where -1 under a parent becomes the number of
    // its children.
    if (m_delegate && !isOwnRowDrag(*event)) {
        TLItem* parent = m_dropTarget.parent ? m_dropTarget.parent->directlyRepresentedObject() : nullptr;
        const int childIndex = m_dropTarget.childIndex < 0 && parent ? parent->countOfChildren() : m_dropTarget.childIndex;
        const Qt::DropActions allowed = m_delegate->outlineViewValidateDrop(
            this, kit::DraggingInfo::fromEvent(*event), event->possibleActions(), m_dropTarget.parent, childIndex);
        if (!allowed) {
            m_dropShown = false;
            event->ignore();
            return;
        }
        if (!(allowed & event->proposedAction())) {
            // When the proposed action is not allowed, the first allowed one is taken, copying
            // before linking before moving.
            for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction, Qt::MoveAction})
                if (allowed & action) {
                    event->setDropAction(action);
                    break;
                }
            event->accept();
            return;
        }
    }
    event->acceptProposedAction();
}

void TLOutlineView::dragLeaveEvent(QDragLeaveEvent*) {
    if (m_delegate)
        m_delegate->outlineViewDraggingExited(this, nullptr);
    m_dropShown = false;
    viewport()->update();
}

void TLOutlineView::dropEvent(QDropEvent* event) {
    m_dropShown = false;
    viewport()->update();
    // The delegate hears of every drop the view took, whichever kind it was.
    const auto performed = qScopeGuard([this, event] {
        // Runs on each way out of this method, after the action has been settled, and stays silent
        // for a drop that was ignored.
        if (m_delegate && event->isAccepted())
            m_delegate->outlineViewDraggingPerformed(this, event);
    });
    TLOutline* o = outline();
    if (!o || !o->isEditable() || !m_canChangeStructure) {
        event->ignore();
        return;
    }
    const DropTarget target = dropTargetAt(layoutPoint(event->position().toPoint()));
    // Without a parent the rows go to the controller's content, which is the top of what this view
    // shows, or to the outline's root when it has none.
    TLItem* parent = target.parent ? target.parent->directlyRepresentedObject()
                                   : (m_treeController->content() ? m_treeController->content() : o->rootItem());
    const int childIndex = target.childIndex < 0 ? parent->countOfChildren() : target.childIndex;
    const QMimeData* mime = event->mimeData();
    // Rows dragged from a view of this outline: their identifiers name rows here.
    if (isOwnRowDrag(*event)) {
        const QStringList identifiers = QString::fromUtf8(mime->data(TLOutlineViewRowsMimeType)).split(u'\n');
        // Identifiers that name no row here give nothing to move; when the list ends up empty, the
        // drop is tried as foreign data below.
        QList<TLItem*> items = o->itemsForIdentifiers(identifiers);
        // A row cannot go inside itself.
        items.removeIf([parent](TLItem* item) { return item == parent || parent->isDescendantOfItem(item); });
        if (!items.isEmpty()) {
            {
                // The flag marks the rearranging as the user's own while the rows move, and the
                // earlier value is put back, so nested changes do not clear it too soon.
                const bool wasReordering = std::exchange(m_explicitlyChangingRowOrdering, true);
                performTreeEdit(QStringLiteral("Move"), [&] { parent->moveExistingItems(items, childIndex); });
                m_explicitlyChangingRowOrdering = wasReordering;
            }
            // The target is opened so the dropped rows can be seen, and they become the selection.
            if (target.parent)
                setNodeExpanded(target.parent, true);
            m_treeController->setSelectedNodes(m_treeController->nodesForObjects(items));
            event->setDropAction(Qt::MoveAction);
            event->accept();
            return;
        }
    }
    if (m_delegate) {
        const kit::DraggingInfo info = kit::DraggingInfo::fromEvent(*event);
        // Asked again at the drop, since the place or the modifiers may differ from those of the
        // last move.
        const Qt::DropActions allowed =
            m_delegate->outlineViewValidateDrop(this, info, event->possibleActions(), target.parent, childIndex);
        if (!allowed) {
            event->ignore();
            return;
        }
        if (m_delegate->outlineViewAcceptDrop(this, info, target.parent, childIndex)) {
            // A move from another program must not delete what was only copied in.
            event->setDropAction(allowed & Qt::CopyAction ? Qt::CopyAction
                                                          : (allowed & Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction));
            event->accept();
            return;
        }
    }
    if (mime->hasText()) {
        const QList<TextRow> rows = parseIndentedText(mime->text());
        QList<TLItem*> made;
        performTreeEdit(QStringLiteral("Drop"), [&] {
            int index = childIndex;
            for (const TextRow& row : rows)
                made << parent->makeChildAtIndex(index++, TLColumnType::richTextValue(row.text));
        });
        if (m_selectsPastedRows)
        m_treeController->setSelectedNodes(m_treeController->nodesForObjects(made));
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

// ---------------------------------------------------------------------------------------------------------------
// TLOutlineRow

TLItemTreeNode* TLOutlineRow::node() const {
    // Looked up on each call, because the controller replaces nodes; a node kept from an earlier
    // call may no longer stand for this row.
    TLItemTreeController* controller = m_view->treeController();
    return controller ? controller->nodeForObject(m_item) : nullptr;
}

bool TLOutlineRow::isExpandable() const {
    TLItemTreeNode* n = node();
    return n && !n->isLeaf();
}

bool TLOutlineRow::isExpanded() const {
    return m_view->isNodeExpanded(node());
}

void TLOutlineRow::setIsExpanded(bool expanded) {
    m_view->setNodeExpanded(node(), expanded);
}

bool TLOutlineRow::isNoteExpanded() const {
    return m_view->m_noteExpanded.contains(m_item);
}

void TLOutlineRow::setNoteExpanded(bool expanded) {
    // With a node the change goes through the view, which measures the row again and tells the
    // delegate. A row that has no node now just has its state recorded, and shows it when it comes
    // back.
    if (TLItemTreeNode* n = node())
        m_view->setNodeNoteExpanded(n, expanded);
    else if (expanded)
        m_view->m_noteExpanded.insert(m_item);
    else
        m_view->m_noteExpanded.remove(m_item);
}

bool TLOutlineRow::isHidden() const {
    // A row without a node also counts as hidden, since rowForNode answers -1 for null.
    return m_view->rowForNode(node()) < 0;
}

double TLOutlineRow::heightForAllComponents() const {
    const int row = m_view->rowForNode(node());
    // Taken from the measured row rectangle, so it includes the space the row carries for its
    // ancestors' children. A hidden row has no height.
    return row >= 0 ? m_view->rectOfRow(row).height() : 0;
}

QList<TLOutlineRow*> TLOutlineRow::childrenIfExpanded() const {
    QList<TLOutlineRow*> rows;
    TLItemTreeNode* n = node();
    if (!n || !isExpanded())
        return rows;
    // Row objects for the children are made here if they do not exist, so the delegate may be
    // asked to set them up during this call.
    for (TLItemTreeNode* child : n->childNodes())
        rows << m_view->rowForNode(child, true);
    return rows;
}

void TLOutlineRow::recursivelyUpdateHighlightForSelectedStyles(const QList<std::shared_ptr<VSStyle>>& styles,
                                                              const QColor& highlightColor, TLOutlineView* view) {
    if (!view)
        return;
    // Nothing is marked on the rows themselves: styles, colour and root are stored in the view,
    // and isNodeHighlightedForSelectedStyles tests each row as it is drawn. A later call therefore
    // replaces the earlier highlight instead of adding to it.
    view->m_highlightedStyles = styles;
    view->m_selectedStylesHighlightColor = highlightColor;
    // The outline's root row stands for every row.
    TLItemTreeNode* root = view->m_treeController ? view->m_treeController->rootNode() : nullptr;
    view->m_selectedStylesHighlightRoot = root && root->directlyRepresentedObject() == m_item ? nullptr : m_item;
    view->viewport()->update();
}

void TLOutlineRow::logGeometry(int depth) const {
    TLItemTreeNode* n = node();
    const QString indent(depth * 2, QLatin1Char(' '));
    // The outline's root and hidden rows have no number, so the root takes the branch for a
    // negative index. Each level below is indented by two more spaces.
    const int index = n ? m_view->rowForNode(n) : -1;
    if (index < 0) {
        qInfo().noquote() << indent + QStringLiteral("root: %1 rows shown, content height %2")
                                          .arg(m_view->numberOfRows())
                                          .arg(m_view->viewport()->height());
    } else {
        const QRectF frame = m_view->rectOfRow(index);
        qInfo().noquote() << indent + QStringLiteral("row %1 \"%2\": x %3 y %4 width %5 height %6%7")
                                          .arg(index)
                                          .arg(m_item ? m_item->identifier() : QString())
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(frame.width())
                                          .arg(heightForAllComponents())
                                          .arg(isExpanded() ? QStringLiteral(", expanded") : QString());
    }
    // The root shows its children whatever its own expansion says.
    if (!n || (index >= 0 && !isExpanded()))
        return;
    for (TLItemTreeNode* child : n->childNodes())
        if (const TLOutlineRow* row = m_view->rowForNode(child, true))
            row->logGeometry(depth + 1);
}

void TLOutlineRow::styleChanged() {
    layoutChanged();
}

void TLOutlineRow::layoutChanged() {
    // The height is forgotten before the order is marked dirty; otherwise the rebuild would take
    // the cached height as still measured and the change would not show.
    m_view->m_heightCache.erase(m_item);
    m_view->markOrderDirty();
}
