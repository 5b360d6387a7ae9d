/*
 * Draws text that is too wide for the label with an ellipsis at its end, and can offer the whole
 * text as a tool tip. Painting and the tool tip both rely on isTruncated.
 */
#include "Frameworks/VeskAppKit/VALabelField.h"

#include <QPainter>

VALabelField::VALabelField(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VALabelField::setLabelAsToolTipIfTruncated(bool enabled) {
    m_toolTipIfTruncated = enabled;
    updateToolTip();
}

bool VALabelField::isTruncated() const {
    // Measures the text as one line: 120 pixels of text in a 100 pixel wide contents rectangle is
    // truncated, exactly 100 is not.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void VALabelField::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

void VALabelField::paintEvent(QPaintEvent* event) {
    if (!isTruncated()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

void VALabelField::updateToolTip() {
    // With the option off, the tool tip is left alone.
    if (m_toolTipIfTruncated)
        setToolTip(isTruncated() ? text() : QString());
}
