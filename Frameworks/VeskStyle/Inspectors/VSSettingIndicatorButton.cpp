/*
 * Draws a small dot from an integer state, where any non-zero value counts as set.
 */
#include "Frameworks/VeskStyle/Inspectors/VSSettingIndicatorButton.h"

#include <QPainter>

VSSettingIndicatorButton::VSSettingIndicatorButton(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(10, 10);
    setToolTip(tr("Set by the selection"));
}

void VSSettingIndicatorButton::setState(int state) {
    // An unchanged state returns early and causes no repaint.
    if (m_state == state)
        return;
    m_state = state;
    setToolTip(state ? tr("Set by the selection") : tr("Inherited"));
    update();
}

void VSSettingIndicatorButton::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette().color(QPalette::Highlight);
    painter.setPen(QPen(m_state ? color : palette().color(QPalette::Mid), 1));
    painter.setBrush(m_state ? QBrush(color) : Qt::NoBrush);
    // The 10 by 10 widget less 2 on each side leaves a 6 by 6 circle, with room for its outline.
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
}
