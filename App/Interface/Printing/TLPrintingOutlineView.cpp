/*
 * Lays the window's outline out again off screen with the print options applied, cuts it into
 * pages and draws the rows, borders and column titles of each. knowsPageRange() starts the work
 * through _updateFromPrintInfo(), which narrows the rows, copies the printing columns, settles the
 * scale and fills m_pageRects. The later calls for a page read that list and the scale.
 * locationOfPrintRect() stores the page number that border and title drawing use, so it has to
 * come before them on each page. endDocument() empties the list, which makes the next job start
 * over.
 */
#include "App/Interface/Printing/TLPrintingOutlineView.h"

#include "App/Content/TableColumn.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/Interface/Printing/TLPrintingTreeController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLVariableDomain.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLViewTypes/TLPageAdornment.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/PrintOperation.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>

namespace {

void markOrigin(QPainter& painter, const QPointF& origin, const QColor& color) {
    painter.fillRect(QRectF(origin.x() - 2, origin.y() - 2, 4, 4), color);
}

} // namespace

bool TLPrintingOutlineView::debugPageLayout() {
    static const bool flag = kit::UserDefaults::standard().boolValue(QStringLiteral("TLDebugPageLayout"));
    return flag;
}

// A null outlineView is accepted: m_outline then stays null, and _updateFromPrintInfo() stores the
// print info and stops, so no page rectangles are made.
TLPrintingOutlineView::TLPrintingOutlineView(const QRectF& frame, TLOutlineView* outlineView, QWidget* paperView,
                                             const kit::PrintInfo& printInfo,
                                             std::shared_ptr<TLPageAdornment> pageAdornment)
    : TLOutlineView(paperView)
    , m_printInfo(printInfo)
    , m_originalOutlineView(outlineView)
    , m_pageAdornment(pageAdornment)
    , m_originalPageAdornment(pageAdornment)
    , m_paperView(paperView) {
    setAttribute(Qt::WA_DontShowOnScreen);
    setIsPrinting(true);
    setShouldFillAvailableWidth(false);
    setGeometry(frame.toAlignedRect());
    m_effectiveScale = m_printInfo.scalingFactor();
    m_pageAdornmentPrintSupport = std::make_unique<TLPageAdornmentPrintSupport>(m_pageAdornment, this);

    // The paper widget owns this child through Qt's parent link. The QPointer turns null when the
    // child is deleted, which is why drawPageBorderWithSize() tests it before use.
    m_headerFooterView = new QWidget(paperView);
    m_headerFooterView->setAttribute(Qt::WA_DontShowOnScreen);
    m_headerFooterView->setGeometry(0, 0, 0, 0);

    TLEditorState* editorState = nullptr;
    if (outlineView) {
        setAlternateColor(outlineView->alternateColor());
        setHorizontalGridColor(outlineView->horizontalGridColor());
        setVerticalGridColor(outlineView->verticalGridColor());
        setHeaderDisplayMode(outlineView->headerDisplayMode());
        setIndentationPerLevel(outlineView->indentationPerLevel());
        setNotesDisplayedInline(outlineView->notesDisplayedInline());
        if (TLItemTreeController* windowTree = outlineView->treeController()) {
            m_outline = windowTree->outline();
            editorState = windowTree->editorState();
        }
    }
    // Built only now because it takes the outline and editor state found above, and its
    // constructor already puts columns into this view's default row layout. The base view receives
    // raw pointers to it, while the unique_ptr here keeps it alive.
    m_treeController = std::make_unique<TLPrintingTreeController>(this, outlineView, m_outline, editorState);
    setDelegate(m_treeController.get());
    setTreeController(m_treeController.get());
    if (m_outline)
        m_treeController->setContent(m_outline->rootItem());
}

TLPrintingOutlineView::~TLPrintingOutlineView() {
    invalidate();
}

void TLPrintingOutlineView::invalidate() {
    // A second call finds no controller and returns, so an explicit invalidate() followed by the
    // destructor does the work once.
    if (!m_treeController)
        return;
    // The delegate is cleared first, so the base view's teardown cannot call into a controller
    // that is about to be destroyed.
    setDelegate(nullptr);
    TLOutlineView::invalidate();
    m_treeController->invalidate();
    m_treeController.reset();
}

// The print support is made for one adornment, so both are replaced together.
// m_originalPageAdornment keeps the one given at construction.
void TLPrintingOutlineView::setPageAdornment(std::shared_ptr<TLPageAdornment> adornment) {
    m_pageAdornment = std::move(adornment);
    m_pageAdornmentPrintSupport = std::make_unique<TLPageAdornmentPrintSupport>(m_pageAdornment, this);
}

// --- Taking the print options

void TLPrintingOutlineView::_updateFromPrintInfo(const kit::PrintInfo& printInfo, bool resizeWindow) {
    // Stored before anything else because the tree controller reads its filter, note and expansion
    // options back through printInfo() while the rows are rebuilt below.
    m_printInfo = printInfo;
    if (!m_treeController || !m_outline)
        return;
    TLItemTreeController* windowTree = m_originalOutlineView ? m_originalOutlineView->treeController() : nullptr;

    // Rows: the selected ones, or as the window shows them. The window's own state is never written.
    m_treeController->resetExpansion();
    // Print scope 1 means the selection, and it wins over a focus set in the window. Nodes that
    // stand for no item are left out.
    if (printScope(m_printInfo) == 1 && m_originalOutlineView) {
        QList<TLItem*> items;
        for (TLItemTreeNode* node : m_originalOutlineView->topSelectedNodes())
            if (TLItem* item = node->directlyRepresentedObject())
                items << item;
        m_treeController->focusOnItems(items);
    } else if (windowTree && windowTree->focusItemSet().isFocused()) {
        m_treeController->focusOnItems(windowTree->focusItemSet().currentTopItems(m_outline->rootItem()));
    } else {
        m_treeController->unfocus();
    }
    m_treeController->rebuildTree();

    setShouldDrawAlternateRowColors(printAlternateRowColors(m_printInfo));
    setShouldDrawOtherBackgroundColors(printOtherBackgroundColors(m_printInfo));
    m_flattenRowIndentation = ::flattenRowIndentation(m_printInfo);
    m_shouldPrintPageHeaders = pageHeaderPrintBehavior(m_printInfo) == 0;
    m_shouldPrintColumnHeaders = columnHeaderPrintBehavior(m_printInfo) == 0;
    m_shouldPrintHandles = !hideHandles(m_printInfo);
    setShouldDrawFolded(printFolded(m_printInfo));

    // sizeToFit() returns at once while there is no delegate, so it cannot measure a half-replaced
    // set of columns. The delegate has to be back before the call further down, or the size and
    // scale would stay as they were.
    setDelegate(nullptr);
    TLRowLayout* layout = defaultRowLayout();
    int taken = 0;
    if (m_originalOutlineView) {
        TLRowLayout* windowLayout = m_originalOutlineView->defaultRowLayout();
        QList<TLTableColumn::Ptr> columns;
        TLTableColumn* outlineColumn = nullptr;
        // Columns are copied so that changes made for the page leave the window's own columns
        // alone. The user scale goes back to 1.0 because the page is scaled as a whole by
        // m_effectiveScale.
        auto copyOf = [layout](const TLTableColumn* column) {
            TLTableColumn::Ptr copy = column->newCopyInLayout(layout);
            copy->setBackgroundColor(column->backgroundColor());
            copy->setUserScale(1.0);
            return copy;
        };
        for (const TLTableColumn::Ptr& column : windowLayout->tableColumns()) {
            if (!column->prints())
                continue;
            TLTableColumn::Ptr copy = copyOf(column.get());
            // The layout needs its own copy as outline column, not the window's object, so the
            // match is noted while copying. It stays null when the outline column does not print
            // but others do.
            if (column.get() == windowLayout->outlineColumn())
                outlineColumn = copy.get();
            columns << copy;
        }
        taken = int(columns.size());
        // If no column is set to print, the outline column is used alone, so the rows still have
        // something to show.
        if (columns.isEmpty() && windowLayout->outlineColumn()) {
            columns << copyOf(windowLayout->outlineColumn());
            outlineColumn = columns.first().get();
        }
        layout->setTableColumns(columns);
        layout->setOutlineColumn(outlineColumn);
        // The status column is copied whatever its prints() says; only the ordinary table columns
        // are tested for that.
        layout->setStatusColumn(windowLayout->statusColumn() ? copyOf(windowLayout->statusColumn()) : nullptr);

        TLTableColumn::Ptr noteColumn;
        // Note expansion 2 leaves the note column null, which also turns inline notes off below.
        // With other values the window's inline note column is copied, or, if it shows none, one
        // is made from the schema's note column, so notes can print although the window hides
        // them.
        if (noteExpansion(m_printInfo) != 2) {
            if (TLTableColumn* windowNote = windowLayout->inlineNoteTextColumn()) {
                noteColumn = copyOf(windowNote);
            } else if (TLColumn* modelNote = m_outline->baseSchema()->noteColumn(); modelNote && windowTree) {
                noteColumn = TableColumn::initNoteTextColumn(layout, modelNote->identifier(),
                                                             TLTableColumnValueClass::String,
                                                             windowTree->itemTreeColumnForColumn(modelNote));
                noteColumn->setUserScale(1.0);
            }
        }
        layout->setInlineNoteTextColumn(noteColumn);
        setNotesDisplayedInline(noteColumn != nullptr);
        layout->setRowHeadingColumn(windowLayout->rowHeadingColumn()
                                        ? windowLayout->rowHeadingColumn()->newCopyInLayout(layout)
                                        : nullptr);
        layout->setInlineNotesSpanView(windowLayout->inlineNotesSpanView());
    }
    // The print option can only be narrowed here by the window's header mode. In automatic mode
    // titles need at least two printing columns: with one taken they are dropped, with two they
    // print.
    if (m_shouldPrintColumnHeaders) {
        switch (headerDisplayMode()) {
        case TLOutlineViewHeaderDisplayMode::Visible:
            break;
        case TLOutlineViewHeaderDisplayMode::Hidden:
            m_shouldPrintColumnHeaders = false;
            break;
        case TLOutlineViewHeaderDisplayMode::Automatic:
            m_shouldPrintColumnHeaders = taken >= 2;
            break;
        }
    }
    // Page bands cut for the earlier columns and rows no longer fit the new layout, so all are
    // dropped from the first on.
    clearPageRowsFromIndex(0);
    // Rows are made again: the delegate opens notes and rows by these options.
    reloadRowStates();
    setDelegate(m_treeController.get());

    layout->updateTableColumnHeaderCells();
    if (TLOutlineHeaderView* header = headerView())
        header->sizeToFit();
    // Zero marks the cached width as unknown, so totalColumnWidth() measures the new columns
    // instead of returning the old sum.
    m_totalColumnWidth = 0;
    sizeToFit();
    if (resizeWindow && m_paperView)
        m_paperView->resize(size());

    // Has to follow sizeToFit(), since the width ranges and the page heights depend on the column
    // widths and the effective scale. The page count is published last because it is the length of
    // the list made here.
    _calculatePageRects();
    takeVariable(QDateTime::currentDateTime(), TLPrintJobTimestampVariableIdentifier);
    takeVariable(int(m_pageRects.size()), TLPageCountVariableIdentifier);
}

// --- Sizing

double TLPrintingOutlineView::totalColumnWidth() {
    if (m_totalColumnWidth <= 0)
        m_totalColumnWidth = leftMarginWidth() + defaultRowLayout()->totalWidth() + rightMarginWidth();
    return m_totalColumnWidth;
}

void TLPrintingOutlineView::sizeToFit() {
    if (!m_outline || !delegate())
        return;
    TLRowLayout* layout = defaultRowLayout();
    const bool fit = scaleDocumentToFitPageWidth(m_printInfo);
    // Without fitting, the chosen scaling factor applies and several columns keep their widths,
    // running over onto further pages across. A single column is sized to the page instead.
    if (!fit) {
        m_effectiveScale = m_printInfo.scalingFactor();
        if (layout->countOfTableColumns() == 1)
            _resizeColumnsToFitPageWidth();
    }
    // Columns are repositioned and the cached width dropped before measuring, because the resizing
    // above may have changed them.
    layout->repositionColumns();
    m_totalColumnWidth = 0;
    const double total = totalColumnWidth();
    if (fit && total > 0) {
        // Only shrinks: paper 612 wide with margins of 36 leaves 540, so columns totalling 720
        // give a scale of 0.75, while a total of 400 gives 1.35 and is capped at 1.0.
        const double page = m_printInfo.paperSize().width() - (m_printInfo.leftMargin() + m_printInfo.rightMargin());
        m_effectiveScale = std::min(page / total, 1.0);
    }
    layoutCells();
    resize(int(std::ceil(total)), int(std::ceil(std::max(1.0, contentHeight()))));
}

void TLPrintingOutlineView::_resizeColumnsToFitPageWidth() {
    TLRowLayout* layout = defaultRowLayout();
    TLTableColumn* outlineColumn = layout->outlineColumn();
    if (!outlineColumn)
        return;
    const double paper = m_printInfo.paperSize().width();
    const double s = m_effectiveScale > 0 ? m_effectiveScale : 1.0;
    // W is the usable page width in layout points, less 2 points of slack. Paper 612 with margins
    // of 36 gives 538 at scale 1 and 1076 at scale 0.5. R0 is the room an empty page offers, 536
    // in the first case.
    const double W = (paper - m_printInfo.leftMargin() - m_printInfo.rightMargin() - 2.0) / s;
    const double R0 = W - 2.0;
    // Packs the columns from one end onto pages until it meets a springy one. It leaves the room
    // still free on the last page used in remainder, and the total width, with one point for each
    // column, in sum.
    auto walk = [&](bool reverse, double& remainder, double& sum) {
        remainder = R0;
        sum = 1.0;
        const int count = layout->countOfTableColumns();
        for (int i = 0; i < count; ++i) {
            TLTableColumn* column = layout->tableColumnAtIndex(reverse ? count - 1 - i : i);
            if (column->isSpringy())
                break;
            double w = column->width() + 1.0;
            // A column wider than a page is counted by what spills onto its last page: 600 with W
            // at 538 leaves 62.
            if (w >= W)
                w = std::fmod(float(w), float(W));
            if (remainder < w)
                remainder = R0;
            remainder -= w;
            sum += w;
        }
    };
    double r1, s1, r2, s2;
    walk(false, r1, s1);
    walk(true, r2, s2);
    // When everything fits on one page, the outline column simply takes up the rest of W.
    if (outlineColumn->minimumWidth() + s1 + s2 <= W) {
        layout->sizeToWidthResizingOutlineColumn(W);
        return;
    }
    // A remainder still equal to R0 means that side used no room on a page, so it offers no partly
    // filled page to share and counts as 0.
    const double a = r1 < R0 ? r1 : 0;
    const double b = r2 < R0 ? r2 : 0;
    const double minimum = outlineColumn->minimumWidth();
    // Takes the larger leftover if the minimum width fits in it, otherwise a page's full width.
    // With W 538, a springy outline column, widths 200 and 150 before it and 300 after it, the
    // leftovers are 184 and 235: a minimum of 100 gives 234, a minimum of 250 gives 536.
    const double width = (minimum <= a || minimum <= b) ? std::max(a, b) - 1.0 : R0;
    outlineColumn->setWidth(std::floor(width));
}

void TLPrintingOutlineView::forceLayout() {
    // Widths and scale are settled first, so the base layout works from the new sizes.
    sizeToFit();
    TLOutlineView::forceLayout();
}

// --- Drawing answers

double TLPrintingOutlineView::effectiveChildIndentationForNode(const TLItemTreeNode* node) const {
    return m_flattenRowIndentation ? 0 : TLOutlineView::effectiveChildIndentationForNode(node);
}

int TLPrintingOutlineView::handleDrawingModeForRow(int row) const {
    return m_shouldPrintHandles ? TLOutlineView::handleDrawingModeForRow(row) : 1;
}

// --- Pagination

void TLPrintingOutlineView::_prepareForPrintOperation() {
    // With a print operation running, its print info is the current one and the paper widget is
    // resized to match. Otherwise the stored info is applied again and the paper widget keeps its
    // size.
    if (kit::PrintOperation* operation = kit::PrintOperation::currentOperation())
        _updateFromPrintInfo(operation->printInfo(), true);
    else
        _updateFromPrintInfo(m_printInfo, false);
    m_prepared = true;
    const QDateTime now = QDateTime::currentDateTime();
    takeVariable(now, TLPrintJobTimestampVariableIdentifier);
    if (m_shouldUsePrintTimeForDocumentTimestamp)
        takeVariable(now, TLDocumentTimestampVariableIdentifier);
}

double TLPrintingOutlineView::_leftMarginForPage(int page) const {
    // Even pages swap the two margins: with left 72 and right 36, page 2 starts at 36. The sum
    // stays the same, so one set of width ranges serves odd and even pages.
    const bool mirrored = m_pageAdornment && m_pageAdornment->shouldMirrorMargins() && page % 2 == 0;
    return mirrored ? m_printInfo.rightMargin() : m_printInfo.leftMargin();
}

double TLPrintingOutlineView::_rightMarginForPage(int page) const {
    const bool mirrored = m_pageAdornment && m_pageAdornment->shouldMirrorMargins() && page % 2 == 0;
    return mirrored ? m_printInfo.leftMargin() : m_printInfo.rightMargin();
}

double TLPrintingOutlineView::_contentFrameOffsetForPage(int) const {
    return m_printInfo.topMargin();
}

double TLPrintingOutlineView::_columnTitlesFrameHeight() const {
    if (!m_shouldPrintColumnHeaders || !headerView())
        return 0;
    // The titles print at the same scale as the rows.
    return headerView()->unscaledHeaderHeight() * m_effectiveScale;
}

double TLPrintingOutlineView::maximumHeightForPage(int page) const {
    const double s = m_effectiveScale > 0 ? m_effectiveScale : 1.0;
    // The titles' height is already scaled, so it is taken off in paper points before dividing.
    // Paper 792 high with margins of 36, titles of 20 and scale 0.5 gives 700 / 0.5 = 1400 layout
    // points for rows.
    return (m_printInfo.paperSize().height() - _contentFrameOffsetForPage(page) - _columnTitlesFrameHeight() -
            m_printInfo.bottomMargin()) /
           s;
}

QList<double> TLPrintingOutlineView::_calculatePageHeights() const {
    QList<double> heights;
    for (const PageRow& band : pageRows())
        heights << band.height;
    return heights;
}

void TLPrintingOutlineView::_calculateWidthRanges() {
    m_widthRanges.clear();
    const QRectF area = bounds();
    // When the document is fitted to the width, the scale already brings all columns onto one
    // page, so a single range covers the whole view.
    if (scaleDocumentToFitPageWidth(m_printInfo)) {
        m_widthRanges.append({area.x(), area.width()});
        return;
    }
    const double s = m_effectiveScale > 0 ? m_effectiveScale : 1.0;
    const double pageWidth = (m_printInfo.paperSize().width() - m_printInfo.leftMargin() - m_printInfo.rightMargin()) / s;
    m_widthRanges = calculatePrintingWidths(printingDisplayColumns(), pageWidth, leftMarginWidth());
}

void TLPrintingOutlineView::_calculatePageRects() {
    m_pageRects.clear();
    _calculateWidthRanges();
    // The order of this list is the page order: across first, then down. Two bands and two width
    // ranges give pages 1 and 2 for the first band, 3 and 4 for the second.
    for (const PageRow& band : pageRows())
        for (const auto& [x, width] : m_widthRanges)
            m_pageRects.append(QRectF(x, band.top, width, band.height));
}

QRectF TLPrintingOutlineView::bounds() const {
    return QRectF(0, 0, leftMarginWidth() + defaultRowLayout()->totalWidth() + rightMarginWidth(), contentHeight());
}

bool TLPrintingOutlineView::knowsPageRange(int& first, int& last) {
    // Options changed in the print panel since the pages were made: they are made again.
    if (kit::PrintOperation* operation = kit::PrintOperation::currentOperation();
        operation && m_prepared && !(operation->printInfo() == m_printInfo))
        m_pageRects.clear(), m_prepared = false;
    // Preparing copies the operation's print info into m_printInfo, so the comparison above
    // matches on the next call and the pages are kept until an option changes.
    if (!m_prepared)
        _prepareForPrintOperation();
    first = 1;
    last = int(m_pageRects.size());
    return true;
}

QRectF TLPrintingOutlineView::rectForPage(int page) {
    // Asking for a page also publishes its number as a variable. Where assertions are compiled
    // out, a page outside the list yields an empty rectangle.
    takeVariable(page, TLPageNumberVariableIdentifier);
    Q_ASSERT(page >= 1 && page <= m_pageRects.size());
    return m_pageRects.value(page - 1);
}

QPointF TLPrintingOutlineView::locationOfPrintRect(const QRectF&) {
    // The page number is remembered here for the border and title drawing, which are not told it
    // themselves. Without an operation the last number stays.
    if (kit::PrintOperation* operation = kit::PrintOperation::currentOperation())
        m_currentPage = operation->currentPage();
    // Rows hang from the top margin, below the column titles (Qt's y grows downwards).
    return {_leftMarginForPage(m_currentPage), _contentFrameOffsetForPage(m_currentPage) + _columnTitlesFrameHeight()};
}

double TLPrintingOutlineView::adjustPageHeightNew(double, double proposedBottom, double bottomLimit) {
    const int row = hitRowAbovePoint(QPointF(0, proposedBottom));
    if (row < 0)
        return proposedBottom;
    const QRectF rect = rectOfRow(row);
    // Moves the cut up to the top of a row it would split: a row at 690, 20 high, turns a cut at
    // 700 into one at 690. A row starting above bottomLimit is cut through instead, as the page
    // may not end that early.
    if (rect.top() + rect.height() > proposedBottom && rect.top() >= bottomLimit && rect.top() <= proposedBottom)
        return rect.top();
    return proposedBottom;
}

double TLPrintingOutlineView::adjustPageWidthNew(double, double proposedRight, double) {
    // Cuts between columns come from _calculateWidthRanges(), so the proposed edge is kept.
    return proposedRight;
}

void TLPrintingOutlineView::drawRect(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    drawLayoutRect(painter, rect, false);
    painter.restore();
    // Drawn after the restore, so the page outlines are not clipped to the part being drawn.
    if (debugPageLayout()) {
        painter.save();
        painter.setPen(QPen(Qt::green, 0));
        for (const QRectF& page : m_pageRects) {
            painter.drawRect(page);
            markOrigin(painter, page.topLeft(), Qt::green);
        }
        painter.restore();
    }
}

void TLPrintingOutlineView::drawPageBorderWithSize(QPainter& painter, const QSizeF& borderSize) {
    if (m_pageAdornmentPrintSupport)
        m_pageAdornmentPrintSupport->drawPageBorderWithSize(painter, borderSize, m_currentPage);
    if (m_headerFooterView)
        m_headerFooterView->setGeometry(QRectF(QPointF(0, 0), borderSize).toAlignedRect());
    const bool debug = debugPageLayout();
    if (debug) {
        painter.save();
        painter.setPen(QPen(QColor(128, 0, 128), 0));
        painter.drawRect(QRectF(QPointF(0, 0), borderSize));
        markOrigin(painter, QPointF(0, 0), QColor(128, 0, 128));
        painter.setPen(QPen(Qt::red, 0));
        const QRectF inset = QRectF(QPointF(0, 0), borderSize).adjusted(1, 1, -1, -1);
        painter.drawRect(inset);
        markOrigin(painter, inset.topLeft(), Qt::red);
        painter.restore();
    }
    // Titles are drawn with the border, in paper coordinates, so _drawColumnHeaders() applies the
    // margins and scale itself.
    if (m_shouldPrintColumnHeaders)
        _drawColumnHeaders(painter);
}

void TLPrintingOutlineView::_drawColumnHeaders(QPainter& painter) {
    TLOutlineHeaderView* header = headerView();
    // The range test comes before rectForPage(), which asserts on a page outside the list, as any
    // page is once endDocument() has emptied it.
    if (!header || m_currentPage < 1 || m_currentPage > m_pageRects.size())
        return;
    const QRectF page = rectForPage(m_currentPage);
    const double s = m_effectiveScale > 0 ? m_effectiveScale : 1.0;
    painter.save();
    // Read from the last step back: shift the page's first column to 0, scale, then move to the
    // margins. For a page starting at x 540 with scale 0.5 and margin 36, a column at 600 lands at
    // 66. The clip is set after these steps, so it is in layout points.
    painter.translate(_leftMarginForPage(m_currentPage), _contentFrameOffsetForPage(m_currentPage));
    painter.scale(s, s);
    painter.translate(-page.x(), 0);
    painter.setClipRect(QRectF(page.x(), 0, page.width(), header->unscaledHeaderHeight()));
    header->drawTitles(painter, shouldDrawOtherBackgroundColors() ? QColor(246, 246, 246) : QColor(Qt::transparent));
    painter.restore();
}

void TLPrintingOutlineView::endDocument() {
    m_pageRects.clear();
    m_prepared = false;
}

// --- Variables

void TLPrintingOutlineView::takeVariable(const QVariant& value, const QString& identifier) {
    // Values go to the book through the tree controller, so after invalidate() they are dropped,
    // and valueForVariable() returns an invalid QVariant.
    if (m_treeController)
        m_treeController->takeValue(value, identifier);
}

QVariant TLPrintingOutlineView::valueForVariable(const QString& identifier) const {
    TLBook* book = m_treeController ? m_treeController->book() : nullptr;
    return book ? book->variableDomain().valueForIdentifier(identifier) : QVariant();
}
