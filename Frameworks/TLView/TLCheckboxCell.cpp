/*
 * Shows a tri-state value as a check box that a click can flip. Drawing, display text and toggling
 * each first turn the value into a TLCheckboxState through TLColumnType, so they agree on what a
 * value means. Toggling converts the new state back to a value the same way and leaves storing it
 * to the caller. The cell keeps no state of its own.
 */
#include "Frameworks/TLView/TLCheckboxCell.h"

#include "Frameworks/TLModel/TLColumnType.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

double TLCheckboxCell::minimumWidthForCell(const TLOutlineViewCell*) {
    // The same 20 that boxRect centres the box in, so the narrowest cell holds a 14-wide box with
    // 3 on either side.
    return 20;
}

double TLCheckboxCell::heightForValue(const QVariant&, double, const TLCellContext& context) const {
    return std::max(14.0, lineHeight(context));
}

QRectF TLCheckboxCell::boxRect(const QRectF& frame, const TLCellContext& context) {
    // The side is the line height less 2, held between 10 and 14: a line height of 13 gives 11,
    // and 18 gives 14. A wide cell keeps the box in its first 20 units instead of centring it in
    // the whole frame.
    const double side = std::min(14.0, std::max(10.0, lineHeight(context) - 2));
    return QRectF(frame.left() + (std::min(frame.width(), 20.0) - side) / 2, frame.top() + 1, side, side);
}

void TLCheckboxCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                               const TLCellContext& context) const {
    const TLCheckboxState state = TLColumnType::checkboxState(value);
    const QRectF box = boxRect(frame, context);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(110, 110, 110), 1));
    painter.setBrush(Qt::white);
    // A stroke is centred on its path, so the half-unit inset keeps the 1-wide outline inside the
    // box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.setPen(QPen(QColor(30, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Unchecked and None have no branch here: both leave the box empty.
    if (state == TLCheckboxStateChecked) {
        const QPointF points[] = {{box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
                                  {box.left() + box.width() * 0.42, box.top() + box.height() * 0.74},
                                  {box.left() + box.width() * 0.78, box.top() + box.height() * 0.28}};
        painter.drawPolyline(points, 3);
    } else if (state == TLCheckboxStateIndeterminate) {
        const double y = box.center().y();
        painter.drawLine(QPointF(box.left() + box.width() * 0.25, y), QPointF(box.right() - box.width() * 0.25, y));
    }
    painter.restore();
}

QString TLCheckboxCell::displayString(const QVariant& value, const TLCellContext&) const {
    switch (TLColumnType::checkboxState(value)) {
    case TLCheckboxStateChecked:
        return QStringLiteral("checked");
    case TLCheckboxStateIndeterminate:
        return QStringLiteral("indeterminate");
    case TLCheckboxStateUnchecked:
        return QStringLiteral("unchecked");
    case TLCheckboxStateNone:
        break;
    }
    return {};
}

QVariant TLCheckboxCell::toggledValue(const QVariant& value, const TLCellContext&) const {
    const TLCheckboxState state = TLColumnType::checkboxState(value);
    return TLColumnType::checkboxValue(state == TLCheckboxStateChecked ? TLCheckboxStateUnchecked
                                                                       : TLCheckboxStateChecked);
}
