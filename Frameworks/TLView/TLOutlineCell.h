#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"

// The outline column's cell: a wrapper that leaves room for indentation and the disclosure (the view draws those)
// and draws its content cell in the rest.
class TLOutlineCell : public TLOutlineViewCell {
public:
    explicit TLOutlineCell(TLOutlineViewCellPtr content);
    static QString className() { return QStringLiteral("TLOutlineCell"); }
    static double minimumWidthForCell(const TLOutlineViewCell* cell);

    QString cellClassName() const override { return className(); }
    const TLOutlineViewCell* contentCell() const override { return m_content ? m_content.get() : this; }
    TLOutlineViewCell* mutableContentCell() { return m_content.get(); }

    double heightForValue(const QVariant& value, double width, const TLCellContext& context) const override;
    void drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                   const TLCellContext& context) const override;
    QString displayString(const QVariant& value, const TLCellContext& context) const override;
    EditKind editKind() const override;
    QWidget* newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const override;
    QVariant valueFromEditor(QWidget* editor, const TLCellContext& context) const override;
    QVariant toggledValue(const QVariant& value, const TLCellContext& context) const override;

private:
    TLOutlineViewCellPtr m_content;
};
