/*
 * Moves calendar, locale and time zone between a settings object and the map form shared with
 * formatter descriptions.
 */
#include "Frameworks/TLDataTypes/TLDateFormatterBasicSettings.h"

TLDateFormatterBasicSettings::TLDateFormatterBasicSettings(const QVariantMap& description)
    : m_calendar(description.value(TLDateFormatterSpecificFormatCalendar).toString())
    , m_locale(description.value(TLDateFormatterSpecificFormatLocale).toString())
    , m_timeZone(description.value(TLDateFormatterSpecificFormatTimeZone).toString()) {}

// Leaving out empty settings loses nothing, because the constructor above reads a missing key as
// an empty string again.
QVariantMap TLDateFormatterBasicSettings::description() const {
    QVariantMap map;
    if (!m_calendar.isEmpty())
        map.insert(TLDateFormatterSpecificFormatCalendar, m_calendar);
    if (!m_locale.isEmpty())
        map.insert(TLDateFormatterSpecificFormatLocale, m_locale);
    if (!m_timeZone.isEmpty())
        map.insert(TLDateFormatterSpecificFormatTimeZone, m_timeZone);
    return map;
}
