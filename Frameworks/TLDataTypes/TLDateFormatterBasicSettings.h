#pragma once

#include <QString>
#include <QVariantMap>

// Keys of a date formatter description (TLDateFormatter::newSpecificFormatterFromDescription).
inline const QString TLDateFormatterSpecificFormatFormat = QStringLiteral("format");
inline const QString TLDateFormatterSpecificFormatCalendar = QStringLiteral("calendar");
inline const QString TLDateFormatterSpecificFormatLocale = QStringLiteral("locale");
inline const QString TLDateFormatterSpecificFormatTimeZone = QStringLiteral("timeZone");
inline const QString TLDateFormatterSpecificFormatName = QStringLiteral("name");
inline const QString TLDateFormatterSpecificFormatIdentifier = QStringLiteral("identifier");

// The calendar, locale and time zone of a date formatter. Empty means the current one: the locale's own
// calendar, the user's locale, the default time zone.
class TLDateFormatterBasicSettings {
public:
    TLDateFormatterBasicSettings() = default;
    TLDateFormatterBasicSettings(QString calendar, QString locale, QString timeZone)
        : m_calendar(std::move(calendar))
        , m_locale(std::move(locale))
        , m_timeZone(std::move(timeZone)) {}
    // From the Calendar, Locale and TimeZone entries of a description; other entries are ignored.
    explicit TLDateFormatterBasicSettings(const QVariantMap& description);

    const QString& calendar() const { return m_calendar; } // an ICU calendar name: "gregorian", "buddhist", ...
    const QString& locale() const { return m_locale; }     // a locale identifier: "en_US", "de_DE", ...
    const QString& timeZone() const { return m_timeZone; } // an IANA name: "Europe/Berlin", "UTC", ...
    void setCalendar(const QString& calendar) { m_calendar = calendar; }
    void setLocale(const QString& locale) { m_locale = locale; }
    void setTimeZone(const QString& timeZone) { m_timeZone = timeZone; }

    QVariantMap description() const; // only the settings that are not empty

    bool operator==(const TLDateFormatterBasicSettings& other) const = default;

private:
    QString m_calendar;
    QString m_locale;
    QString m_timeZone;
};
