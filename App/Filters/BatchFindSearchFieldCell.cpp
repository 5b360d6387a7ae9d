/*
 * Draws a search field as a capsule in layers: the filled interior, the base class's text and
 * buttons, then the outline and, with focus, a ring. The shapes all come from the same capsule
 * function. The constructor turns off the frame and clears the Base colour, so that the base class
 * does not paint over the fill.
 */
#include "App/Filters/BatchFindSearchFieldCell.h"

#include "App/Window/SidebarRoundedButtonCell.h"

#include <QApplication>
#include <QPainter>

void BatchFindSearchFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame) const {
    if (!m_bezeled)
        return;
    const SidebarRoundedButtonCell::BezelPath capsule = SidebarRoundedButtonCell::capsuleBezelPath(1.0, frame);
    // The caller goes on using this painter for the focus ring, so its pen, brush and hints are
    // put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(SidebarRoundedButtonCell::bezelColorForBackgroundStyle(m_backgroundStyle));
    pen.setWidthF(capsule.lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule.path);
    painter.restore();
}

QPainterPath BatchFindSearchFieldCell::focusRingMaskWithFrame(const QRectF& frame) {
    return SidebarRoundedButtonCell::capsuleBezelPath(0.0, frame).path;
}

BatchFindSearchField::BatchFindSearchField(QWidget* parent)
    : kit::SearchField(parent) {
    setFrame(false);
    // Round ends: keep the text and the buttons clear of the curve.
    setTextMargins(4, 0, 4, 0);
    setMinimumHeight(22);
    // The platform's square panel stays clear; the interior is filled inside the capsule.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
}

void BatchFindSearchField::paintEvent(QPaintEvent* event) {
    const QRectF frame(rect());
    {
        // The interior inside the capsule, so the square panel the platform draws shows nowhere.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour comes from the application's palette because the field's own Base is
        // transparent.
        painter.fillPath(BatchFindSearchFieldCell::focusRingMaskWithFrame(frame),
                         QApplication::palette(this).color(QPalette::Base));
    }
    // The first painter has ended with its block: a widget takes one active painter at a time, and
    // the base class needs its own.
    kit::SearchField::paintEvent(event);
    QPainter painter(this);
    m_cell.drawWithFrame(painter, frame);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        QPen pen(ring);
        pen.setWidthF(2.0);
        painter.setPen(pen);
        // A pen 2 wide reaches 1 beyond its path; the inset of 1.5 leaves room for that inside the
        // widget.
        painter.drawPath(BatchFindSearchFieldCell::focusRingMaskWithFrame(frame.adjusted(1.5, 1.5, -1.5, -1.5)));
    }
}
