#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"

// The note icon: drawn when the row has a non-empty note (the value is that flag); a click is reported to the view,
// which expands or collapses the note and tells its delegate.
class TLNoteIconCell : public TLOutlineViewCell {
public:
    static QString className() { return QStringLiteral("TLNoteIconCell"); }
    static double minimumWidthForCell(const TLOutlineViewCell* cell);

    QString cellClassName() const override { return className(); }
    double heightForValue(const QVariant& value, double width, const TLCellContext& context) const override;
    void drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                   const TLCellContext& context) const override;
    QString displayString(const QVariant& value, const TLCellContext& context) const override;
    EditKind editKind() const override { return EditKind::Click; }
};
