/*
 * Wraps QScrollArea around a single owned document view and turns three flags (vertical,
 * horizontal, autohide) into Qt scroll bar policies. The flag setters store their value and then
 * call applyPolicies, which sets both bars anew. The scroll bars' values are the only record of
 * the scroll position: documentVisibleRect reads them, scrollToPoint writes them, and their
 * changes are relayed as didScroll.
 */
#include "Platform/Kit/ScrollView.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

namespace kit {

ScrollView::ScrollView(QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(false);
    applyPolicies();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::didScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::didScroll);
}

ScrollView::~ScrollView() = default;

void ScrollView::setDocumentView(QWidget* view) {
    // Setting the current view again must stop here, as the next step would delete the very widget
    // being installed.
    if (widget() == view)
        return;
    // takeWidget hands ownership back, so the old view has to be deleted here; with no view it
    // returns null and the delete does nothing.
    delete takeWidget();
    if (view)
        setWidget(view);
}

bool ScrollView::hasVerticalScroller() const {
    return m_vertical;
}

void ScrollView::setHasVerticalScroller(bool has) {
    m_vertical = has;
    applyPolicies();
}

bool ScrollView::hasHorizontalScroller() const {
    return m_horizontal;
}

void ScrollView::setHasHorizontalScroller(bool has) {
    m_horizontal = has;
    applyPolicies();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
    m_autohides = autohides;
    applyPolicies();
}

void ScrollView::applyPolicies() {
    const auto policy = [this](bool has) {
        if (!has)
            return Qt::ScrollBarAlwaysOff;
        return m_autohides ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    };
    setVerticalScrollBarPolicy(policy(m_vertical));
    setHorizontalScrollBarPolicy(policy(m_horizontal));
}

void ScrollView::setContentInsets(const QMargins& insets) {
    m_insets = insets;
    setViewportMargins(insets);
}

QRect ScrollView::documentVisibleRect() const {
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

// Each bar clamps its value to its range. didScroll is emitted once for each axis that really
// changes, so a diagonal move emits it twice and a move to the current position not at all.
void ScrollView::scrollToPoint(const QPoint& point) {
    horizontalScrollBar()->setValue(point.x());
    verticalScrollBar()->setValue(point.y());
}

QSize ScrollView::frameSizeForContentSize(const QSize& contentSize, bool hasHorizontalScroller,
                                          bool hasVerticalScroller, bool bordered) {
    // A vertical bar takes width and a horizontal one takes height. With an extent of 16 and a
    // frame width of 1, bordered 200x100 content with only a vertical scroller needs 218x102.
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = bordered ? 2 * QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    return QSize(contentSize.width() + frame + (hasVerticalScroller ? extent : 0),
                 contentSize.height() + frame + (hasHorizontalScroller ? extent : 0));
}

} // namespace kit
