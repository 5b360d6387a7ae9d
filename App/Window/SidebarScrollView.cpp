/*
 * Shows a line at the top or bottom edge by comparing the document's rectangle with the
 * viewport's, both in this view's coordinates. Scroll bar signals, resizing of the view, and moves
 * or resizes of the document all lead to the same recalculation. That recalculation also moves the
 * event filter to a new document, so a replaced document is noticed the next time it runs.
 */
#include "App/Window/SidebarScrollView.h"

#include "App/Application/TandrelAppearance.h"
#include "Frameworks/VeskAppKit/VABoxSeparator.h"
#include "Frameworks/VeskAppKit/VAImageExtensions.h"

#include <QEvent>
#include <QScrollBar>

SidebarScrollView::SidebarScrollView(QWidget* parent)
    : kit::ScrollView(parent) {
    setFrameShape(QFrame::NoFrame);
    const QColor color = TandrelAppearance::appearance().colorForKeyPath(QStringLiteral("SidebarScrollEdgeColor"));
    // The view is the parent of both lines and so deletes them.
    m_topEdge = new VABoxSeparator(this);
    m_bottomEdge = new VABoxSeparator(this);
    for (VABoxSeparator* edge : {m_topEdge, m_bottomEdge}) {
        // This is a provisional place for both lines; tile() moves them to their edges on a
        // resize.
        edge->setGeometry(0, 0, width(), 1);
        edge->setLineColor(color);
    }
    // Scrolling moves the value; content that grows or shrinks moves the range.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { updateEdgeAlphas(); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { updateEdgeAlphas(); });
    }
    updateEdgeAlphas();
}

SidebarScrollView::~SidebarScrollView() = default;

void SidebarScrollView::setHasBottomEdge(bool has) {
    m_hasBottomEdge = has;
    updateEdgeAlphas();
}

void SidebarScrollView::setScrollerBackgroundColor(const QColor& color) {
    ::setScrollerBackgroundColor(this, color);
}

void SidebarScrollView::setBackgroundColor(const QColor& color) {
    setScrollerBackgroundColor(color);
    m_backgroundColor = color;
    // Qt paints the corner between the scrollers with the scroll area's own background.
    QPalette corner = palette();
    corner.setColor(QPalette::Window, color);
    setPalette(corner);
    // An invalid colour switches the fill off again.
    setAutoFillBackground(color.isValid());
}

void SidebarScrollView::tile() {
    const QRect bounds = rect();
    m_topEdge->setGeometry(0, bounds.top(), bounds.width(), 1);
    // The last visible row is one less than the height: a view 200 high has its line at y 199.
    m_bottomEdge->setGeometry(0, bounds.top() + bounds.height() - 1, bounds.width(), 1);
    // The lines share the view with the viewport, so they have to be on top to be seen.
    m_topEdge->raise();
    m_bottomEdge->raise();
}

void SidebarScrollView::updateEdgeAlphas() {
    QWidget* document = documentView();
    if (document != m_watchedDocument) {
        // The pointer is a QPointer and turns null when the document is deleted, so the filter is
        // removed only from a living widget.
        if (m_watchedDocument)
            m_watchedDocument->removeEventFilter(this);
        m_watchedDocument = document;
        if (document)
            document->installEventFilter(this);
    }
    // Take a viewport 200 high at y 0 and a document 500 high, scrolled by 100. The document's top
    // is -100 and its end 400, so both lines show. Scrolled by 300 it ends at exactly 200, and the
    // strict comparison hides the bottom line.
    const QRect visible(viewport()->mapTo(this, QPoint(0, 0)), viewport()->size());
    const QRect frame = document ? QRect(viewport()->mapTo(this, document->pos()), document->size()) : QRect();
    const bool hiddenAbove = visible.top() > frame.top();
    const bool hiddenBelow = frame.top() + frame.height() > visible.top() + visible.height();
    m_topEdge->setAlphaValue(document && hiddenAbove ? 1.0 : 0.0);
    m_bottomEdge->setAlphaValue(document && m_hasBottomEdge && hiddenBelow ? 1.0 : 0.0);
}

void SidebarScrollView::resizeEvent(QResizeEvent* event) {
    kit::ScrollView::resizeEvent(event);
    tile();
    updateEdgeAlphas();
}

bool SidebarScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedDocument && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updateEdgeAlphas();
    // The document's events are only observed here; the base class decides whether they go
    // further.
    return kit::ScrollView::eventFilter(watched, event);
}
