/*
 * Draws a small page icon for a row whose value is true and leaves the cell blank otherwise; the
 * shape is built from fixed sizes in layout points, and its text form is empty.
 */
#include "Frameworks/TLView/TLNoteIconCell.h"

#include <QPainter>
#include <QPainterPath>

double TLNoteIconCell::minimumWidthForCell(const TLOutlineViewCell*) {
    return 18;
}

double TLNoteIconCell::heightForValue(const QVariant&, double, const TLCellContext& context) const {
    return std::max(12.0, lineHeight(context));
}

void TLNoteIconCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                               const TLCellContext&) const {
    if (!value.toBool())
        return;
    // A page with a folded corner and two lines of text.
    const QRectF page(frame.left() + (frame.width() - 10) / 2, frame.top() + 2, 10, 12);
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - 3, page.top());
    path.lineTo(page.right(), page.top() + 3);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    // Pen, brush and antialiasing are put back at the end, since the painter goes on to draw other
    // cells.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(QColor(255, 250, 220));
    painter.drawPath(path);
    painter.drawLine(QPointF(page.left() + 2, page.top() + 5), QPointF(page.right() - 2, page.top() + 5));
    painter.drawLine(QPointF(page.left() + 2, page.top() + 8), QPointF(page.right() - 2, page.top() + 8));
    painter.restore();
}

QString TLNoteIconCell::displayString(const QVariant&, const TLCellContext&) const {
    return {};
}
