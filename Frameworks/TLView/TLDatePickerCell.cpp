/*
 * Shows a date through an optional formatter and edits it in a QDateTimeEdit, which newEditor
 * fills from the value and valueFromEditor reads back.
 */
#include "Frameworks/TLView/TLDatePickerCell.h"

#include "Frameworks/TLDataTypes/TLFormatter.h"

#include <QDateTimeEdit>

TLDatePickerCell::TLDatePickerCell()
    : m_defaultDate(QDateTime::currentDateTime()) {}

double TLDatePickerCell::minimumWidthForCell(const TLOutlineViewCell*) {
    return 60;
}

QString TLDatePickerCell::displayString(const QVariant& value, const TLCellContext& context) const {
    // The formatter is used only for a value that converts to a valid date; an empty cell or other
    // text falls back to the base class.
    if (auto formatter = m_formatter.value<TLFormatterPtr>(); formatter && value.toDateTime().isValid())
        return formatter->stringForObjectValue(value);
    return TLOutlineViewCell::displayString(value, context);
}

QWidget* TLDatePickerCell::newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const {
    auto* editor = new QDateTimeEdit(parent);
    editor->setCalendarPopup(true);
    editor->setFrame(false);
    editor->setFont(context.font);
    const QDateTime date = value.toDateTime();
    // An invalid date would leave the field without a sensible start, so the default date stands
    // in for it.
    editor->setDateTime(date.isValid() ? date : m_defaultDate);
    return editor;
}

QVariant TLDatePickerCell::valueFromEditor(QWidget* editor, const TLCellContext&) const {
    if (auto* edit = qobject_cast<QDateTimeEdit*>(editor))
        return edit->dateTime();
    return {};
}
