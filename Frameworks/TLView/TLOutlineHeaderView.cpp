/*
 * Paints the column titles above an outline view and turns mouse work on them into column changes.
 * Positions come from the view's column spans, scaled and shifted by its horizontal scroll. A
 * press chooses either a column to resize or one to move, the following moves update that choice,
 * and the release reports the result to the delegate or, when the pointer hardly moved, selects
 * the column. A title is edited in a text field laid over it, whose end is handled by
 * commitEditing or discardEditing.
 */
#include "Frameworks/TLView/TLOutlineHeaderView.h"

#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/TextField.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>

TLOutlineHeaderView::TLOutlineHeaderView(TLOutlineView* outlineView)
    : QWidget(outlineView)
    , m_view(outlineView) {
    // Moves must arrive with no button held, because the resize cursor over a title's edge is set
    // from them.
    setMouseTracking(true);
    setObjectName(QStringLiteral("TLOutlineHeaderView"));
}

double TLOutlineHeaderView::scale() const {
    return m_view->userScale();
}

double TLOutlineHeaderView::headerHeight() const {
    return std::ceil(QFontMetrics(font()).height() * 1.0 + 6);
}

void TLOutlineHeaderView::sizeToFit() {
    setFixedHeight(int(headerHeight()));
}

// Turns a span in layout points into header pixels. A span of 100 to 250 at scale 2 with the view
// scrolled by 30 starts at 100 * 2 - 30 = 170 and is 300 wide.
QRect TLOutlineHeaderView::titleRect(const TLTableColumn* column) const {
    const auto [left, right] = m_view->columnSpan(column);
    const double offset = m_view->horizontalScrollBar()->value();
    return QRect(int(left * scale() - offset), 0, int((right - left) * scale()), height());
}

TLTableColumn* TLOutlineHeaderView::columnAtX(int x) const {
    for (TLTableColumn* column : m_view->displayColumns()) {
        const QRect rect = titleRect(column);
        if (x >= rect.left() && x < rect.right())
            return column;
    }
    return nullptr;
}

// An edge can be caught up to 3 pixels on either side. Where two edges are that close together,
// the column first in display order wins.
TLTableColumn* TLOutlineHeaderView::resizableColumnAtX(int x) const {
    if (!m_view->canResizeColumns())
        return nullptr;
    for (TLTableColumn* column : m_view->displayColumns())
        if (std::abs(titleRect(column).right() - x) <= 3)
            return column;
    return nullptr;
}

void TLOutlineHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(246, 246, 246));
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * scale());
    painter.setFont(titleFont);
    for (TLTableColumn* column : m_view->displayColumns()) {
        const QRect rect = titleRect(column);
        // The text field covers this title while it is edited, so nothing is painted beneath it.
        if (column == m_editedColumn && m_editor)
            continue;
        if (m_view->selectedColumns().contains(column))
            painter.fillRect(rect, palette().color(QPalette::Highlight).lighter(170));
        painter.setPen(QColor(60, 60, 60));
        const QRect indicator = sortIndicatorRect(column);
        // Room kept for the sort triangle, so that a long title is elided before it reaches the
        // triangle.
        const int reserved = indicator.isNull() ? 0 : indicator.width() + 2;
        const QString title =
            painter.fontMetrics().elidedText(column->title(), Qt::ElideRight, rect.width() - 8 - reserved);
        painter.drawText(rect.adjusted(4, 0, -4 - reserved, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        if (!indicator.isNull()) {
            // A small triangle: up for ascending, down for descending.
            const QPointF c = QRectF(indicator).center();
            const double h = indicator.height() / 4.0;
            const bool ascending = sortOrderOfColumn(column) < 0;
            const QPointF tip(c.x(), ascending ? c.y() - h : c.y() + h);
            const QPointF left(c.x() - h, ascending ? c.y() + h : c.y() - h);
            const QPointF right(c.x() + h, left.y());
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(90, 90, 90));
            painter.setPen(Qt::NoPen);
            painter.drawPolygon(QPolygonF{tip, left, right});
            painter.restore();
        }
        painter.setPen(m_gridColor.isValid() ? m_gridColor : QColor(210, 210, 210));
        painter.drawLine(rect.right(), 3, rect.right(), height() - 4);
    }
}

double TLOutlineHeaderView::unscaledHeaderHeight() const {
    return headerHeight();
}

void TLOutlineHeaderView::drawTitles(QPainter& painter, const QColor& background) const {
    const double height = unscaledHeaderHeight();
    const double width = m_view->leftMarginWidth() + m_view->defaultRowLayout()->totalWidth();
    painter.save();
    if (background.isValid() && background.alpha() > 0)
        painter.fillRect(QRectF(0, 0, width, height), background);
    // A pen of width 0 is one device pixel wide at any painter scale, so the line stays thin on a
    // printer.
    painter.setPen(QPen(QColor(200, 200, 200), 0));
    painter.drawLine(QPointF(0, height), QPointF(width, height));
    // In layout pixels whatever the device: a printer's resolution would scale a point size again.
    QFont layoutFont = font();
    layoutFont.setPixelSize(QFontInfo(font()).pixelSize());
    painter.setFont(layoutFont);
    for (TLTableColumn* column : m_view->displayColumns()) {
        const auto [left, right] = m_view->columnSpan(column);
        const QRectF rect(left, 0, right - left, height);
        painter.setPen(QColor(60, 60, 60));
        // Layout metrics, not the device's: a printer's resolution would elide every title.
        const QString title = QFontMetricsF(font()).elidedText(column->title(), Qt::ElideRight, rect.width() - 8);
        const QFontMetricsF metrics(font());
        // The point is the text's baseline. With height 22, ascent 12 and descent 4 it lies at 15,
        // so the text reaches from 3 to 19 and is centred.
        painter.drawText(QPointF(rect.left() + 4, (height + metrics.ascent() - metrics.descent()) / 2), title);
        painter.setPen(QPen(m_gridColor.isValid() ? m_gridColor : QColor(210, 210, 210), 0));
        painter.drawLine(QPointF(rect.right(), 3), QPointF(rect.right(), height - 4));
    }
    painter.restore();
}

void TLOutlineHeaderView::updateGridColorWithView(TLOutlineView* view) {
    m_gridColor = view ? view->verticalGridColor() : QColor();
    update();
}

void TLOutlineHeaderView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // An open title edit is stored before the press is acted on. The edge is tested before the
    // title, so a press near a border resizes and does not start a column move.
    commitEditing();
    m_pressX = int(event->position().x());
    m_moved = false;
    if ((m_resizing = resizableColumnAtX(m_pressX))) {
        m_startWidth = m_resizing->width();
        return;
    }
    m_moving = columnAtX(m_pressX);
}

void TLOutlineHeaderView::mouseMoveEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(resizableColumnAtX(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (m_resizing) {
        // The width is worked out from the width at the press, not from the last move, so rounding
        // does not add up. A drag of 40 pixels at scale 2 adds 20 points.
        m_resizing->setWidth(m_startWidth + (x - m_pressX) / scale());
        if (TLOutlineViewDelegate* delegate = m_view->delegate())
            delegate->outlineViewSetColumnWidth(m_view, m_resizing->width(), m_resizing->identifier(), true);
        m_moved = true;
        return;
    }
    // Up to 4 pixels of movement still count as a click, which selects the column on release.
    if (m_moving && std::abs(x - m_pressX) > 4)
        m_moved = true;
}

void TLOutlineHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_resizing) {
        if (m_moved)
            if (TLOutlineViewDelegate* delegate = m_view->delegate())
                delegate->outlineViewDidFinishResizingColumn(m_view, m_resizing);
        m_resizing = nullptr;
        return;
    }
    TLRowLayout* layout = m_view->defaultRowLayout();
    if (m_moving && m_moved && layout->indexOfTableColumn(m_moving) >= 0) {
        // The drop index: the column whose span holds the release point.
        TLTableColumn* target = columnAtX(int(event->position().x()));
        // A release over no column goes to the first place when it is left of the header and to
        // the last place otherwise. A target the layout has no index for gives a negative number
        // and moves nothing.
        int to = target ? layout->indexOfTableColumn(target)
                        : (event->position().x() < 0 ? 0 : layout->countOfTableColumns() - 1);
        if (to >= 0 && to != layout->indexOfTableColumn(m_moving)) {
            const QString identifier = m_moving->identifier();
            layout->moveColumnAtIndex(layout->indexOfTableColumn(m_moving), to);
            if (TLOutlineViewDelegate* delegate = m_view->delegate())
                delegate->outlineViewMovedColumnWithIdentifier(m_view, identifier, to);
        }
    } else if (m_moving && !m_moved) {
        m_view->selectColumn(m_moving, event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    }
    m_moving = nullptr;
    update();
}

void TLOutlineHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (TLTableColumn* column = columnAtX(int(event->position().x()));
        column && !resizableColumnAtX(int(event->position().x())))
        editTitleOfColumn(column);
}

int TLOutlineHeaderView::sortOrderOfColumn(const TLTableColumn* column) const {
    TLOutlineViewDelegate* delegate = m_view->delegate();
    return delegate && column ? delegate->outlineViewSortOrderForColumnIdentifier(m_view, column->identifier()) : 0;
}

// An empty rectangle means there is no indicator, and painting and the context menu both rely on
// that. In a header 22 high the side is 14, so a title narrower than 42 shows none.
QRect TLOutlineHeaderView::sortIndicatorRect(const TLTableColumn* column) const {
    if (sortOrderOfColumn(column) == 0)
        return {};
    const QRect title = titleRect(column);
    const int side = std::min(title.height(), 14);
    if (title.width() < side * 3)
        return {};
    return QRect(title.right() - side - 3, title.center().y() - side / 2, side, side);
}

void TLOutlineHeaderView::contextMenuEvent(QContextMenuEvent* event) {
    TLOutlineViewDelegate* delegate = m_view->delegate();
    TLTableColumn* column = columnAtX(event->pos().x());
    if (!delegate || !column)
        return;
    // Over a sort indicator: the column's sorting choices.
    if (sortIndicatorRect(column).adjusted(-3, -3, 3, 3).contains(event->pos())) {
        if (kit::Menu* menu = delegate->outlineViewMenuForSortIndicatorOfColumn(m_view, column)) {
            menu->exec(event->globalPos());
            // The delegate hands the menu over: it is deleted here once exec returns.
            delete menu;
        }
        return;
    }
    // The menu's commands act on the selected columns: the one clicked joins them, or replaces them.
    if (!m_view->selectedColumns().contains(column))
        m_view->selectColumn(column, false);
    if (kit::Menu* menu = delegate->outlineViewMenuForHeaderOfColumn(m_view, column)) {
        menu->exec(event->globalPos());
        delete menu;
    }
}

// An edit in progress is stored first, so there is at most one title field. The delegate can
// refuse the edit after the view's own permission has been checked.
void TLOutlineHeaderView::editTitleOfColumn(TLTableColumn* column) {
    commitEditing();
    if (!column || !m_view->canChangeOutlineStructure())
        return;
    if (TLOutlineViewDelegate* delegate = m_view->delegate();
        delegate && !delegate->outlineViewShouldEditColumnHeaderForColumn(m_view, column))
        return;
    m_editedColumn = column;
    // A text field of the kit, so that the Edit menu's commands (Select All, Cut, Undo) act on the title.
    m_editor = new kit::TextField(QString(), this);
    m_editor->setFrame(false);
    m_editor->setText(column->title());
    m_editor->setGeometry(titleRect(column).adjusted(2, 2, -2, -2));
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    update();
}

bool TLOutlineHeaderView::commitEditing() {
    if (!m_editor)
        return true;
    const QString title = m_editor->text();
    TLTableColumn* column = m_editedColumn;
    // Title and column are copied before this call because it clears both. Ending the edit before
    // reporting also means that a call back into commitEditing finds no editor and returns at
    // once.
    discardEditing();
    if (column && title != column->title()) {
        if (TLOutlineViewDelegate* delegate = m_view->delegate())
            delegate->outlineViewSetTitleForColumn(m_view, title, column->identifier());
        else
            column->setTitle(title);
    }
    return true;
}

void TLOutlineHeaderView::discardEditing() {
    if (m_editor) {
        QLineEdit* editor = m_editor;
        // Cleared before the field is hidden: hiding takes the focus away, and the focus-out would
        // otherwise commit the text being discarded. The field is deleted later because this can
        // run inside one of its own events.
        m_editor = nullptr;
        editor->removeEventFilter(this);
        editor->hide();
        editor->deleteLater();
    }
    m_editedColumn = nullptr;
    update();
}

bool TLOutlineHeaderView::eventFilter(QObject* watched, QEvent* event) {
    // Return and Escape end the title edit here: they must not reach the outline view (a new row) behind it.
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (key == Qt::Key_Escape)
                discardEditing();
            else
                commitEditing();
            m_view->setFocus();
            return true;
        }
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        commitEditing();
        // The event is passed on, so the field still does its own focus-out work.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
