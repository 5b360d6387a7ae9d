/*
 * Paints a colour swatch, for the widget itself and for callers that bring their own painter.
 * paintEvent hands the stored colours to the static paintSwatch, which leaves the painter's state
 * as it found it.
 */
#include "Frameworks/VeskUI/VUIColorWell.h"

#include <QPainter>
#include <QPainterPath>

VUIColorWell::VUIColorWell(QWidget* parent)
    : QWidget(parent) {}

void VUIColorWell::setColors(const QList<QColor>& colors) {
    m_colors = colors;
    update();
}

void VUIColorWell::paintSwatch(QPainter& painter, const QRect& rect, const QList<QColor>& colors) {
    painter.save();
    // One pixel smaller, because drawRect with a pen of width 1 reaches one pixel past the
    // rectangle at right and bottom.
    const QRect box = rect.adjusted(0, 0, -1, -1);
    // A checkerboard shows through translucent colours.
    painter.fillRect(box, Qt::white);
    const int cell = 4;
    // Odd rows of cells start one cell further right: at 4 below the top, 4 / 4 % 2 is 1, so x
    // shifts by 4.
    for (int y = box.top(); y < box.bottom(); y += cell)
        for (int x = box.left() + ((y - box.top()) / cell % 2) * cell; x < box.right(); x += 2 * cell)
            painter.fillRect(QRect(x, y, cell, cell).intersected(box), QColor(220, 220, 220));
    if (colors.size() == 1) {
        painter.fillRect(box, colors.first());
    } else if (colors.size() > 1) {
        QPainterPath first;
        first.moveTo(box.topLeft());
        first.lineTo(box.topRight());
        first.lineTo(box.bottomLeft());
        first.closeSubpath();
        // The last colour fills the box and the first then covers the top-left half; colours
        // between them are not shown.
        painter.fillRect(box, colors.last());
        painter.fillPath(first, colors.first());
    } else {
        painter.setPen(QPen(QColor(200, 0, 0), 1));
        painter.drawLine(box.bottomLeft(), box.topRight());
    }
    painter.setPen(QPen(QColor(0, 0, 0, 110), 1));
    painter.drawRect(box);
    painter.restore();
}

void VUIColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSwatch(painter, rect(), m_colors);
}
