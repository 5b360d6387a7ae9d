#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"

// A check box: checked, unchecked or mixed (a parent whose children differ). A click toggles: checked becomes
// unchecked, anything else checked.
class TLCheckboxCell : public TLOutlineViewCell {
public:
    static QString className() { return QStringLiteral("TLCheckboxCell"); }
    static double minimumWidthForCell(const TLOutlineViewCell* cell);

    QString cellClassName() const override { return className(); }
    double heightForValue(const QVariant& value, double width, const TLCellContext& context) const override;
    void drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                   const TLCellContext& context) const override;
    QString displayString(const QVariant& value, const TLCellContext& context) const override;
    EditKind editKind() const override { return EditKind::Toggle; }
    QVariant toggledValue(const QVariant& value, const TLCellContext& context) const override;
    // The rectangle of the box inside a cell frame (clicks outside it do not toggle in wide cells).
    static QRectF boxRect(const QRectF& frame, const TLCellContext& context);
};
