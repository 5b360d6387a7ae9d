/*
 * Draws a separator by filling the widget with one colour; the alpha is clamped to 0...1, used as
 * opacity, and hides the widget at zero.
 */
#include "Frameworks/VeskAppKit/VABoxSeparator.h"

#include <QPainter>

#include <algorithm>

VABoxSeparator::VABoxSeparator(QWidget* parent)
    : QWidget(parent) {
    // Clicks pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VABoxSeparator::setLineColor(const QColor& color) {
    m_color = color;
    update();
}

void VABoxSeparator::setAlphaValue(double alpha) {
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    setVisible(m_alpha > 0.0);
    update();
}

void VABoxSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.fillRect(rect(), m_color);
}
