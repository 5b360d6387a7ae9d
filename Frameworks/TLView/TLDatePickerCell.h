#pragma once

#include "Frameworks/TLView/TLOutlineViewCell.h"

#include <QDateTime>

// A date: shown through the column's formatter, edited in a date and time field with a calendar pop-up. An empty
// cell's editor starts at the cell's default date (the moment the cell was made).
class TLDatePickerCell : public TLOutlineViewCell {
public:
    TLDatePickerCell();
    static QString className() { return QStringLiteral("TLDatePickerCell"); }
    static double minimumWidthForCell(const TLOutlineViewCell* cell);

    const QDateTime& defaultDate() const { return m_defaultDate; }
    void setDefaultDate(const QDateTime& date) { m_defaultDate = date; }
    const QVariant& formatter() const { return m_formatter; }
    void setFormatter(const QVariant& formatter) { m_formatter = formatter; }

    QString cellClassName() const override { return className(); }
    QString displayString(const QVariant& value, const TLCellContext& context) const override;
    EditKind editKind() const override { return EditKind::Widget; }
    QWidget* newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const override;
    QVariant valueFromEditor(QWidget* editor, const TLCellContext& context) const override;

private:
    QDateTime m_defaultDate;
    QVariant m_formatter;
};
