#pragma once

#include "Frameworks/TLDataTypes/TLDateFormatterBasicSettings.h"
#include "Frameworks/TLDataTypes/TLFormatter.h"

#include <QDateTime>
#include <QList>

// Dates of a column, through ICU: either date and time styles (localized by the locale) or a specific
// Unicode date pattern. Values are QDateTime.
class TLDateFormatter : public TLFormatter {
public:
    enum Style { NoStyle = 0, ShortStyle = 1, MediumStyle = 2, LongStyle = 3, FullStyle = 4 };

    TLDateFormatter(int dateStyle = MediumStyle, int timeStyle = NoStyle);
    TLDateFormatter(const TLDateFormatter& other);
    TLDateFormatter& operator=(const TLDateFormatter& other);
    ~TLDateFormatter() override;

    // Styles beyond FullStyle read as NoStyle. Setting a style drops a specific format.
    int dateStyle() const { return m_dateStyle; }
    int timeStyle() const { return m_timeStyle; }
    void setDateStyle(int style);
    void setTimeStyle(int style);

    bool hasSpecificFormat() const { return !m_format.isEmpty(); }
    // The specific pattern, or the pattern the styles give in the locale.
    QString dateFormat() const;
    // A specific pattern; an empty one goes back to the styles. False, and nothing changes, for a pattern
    // ICU can't use.
    bool setDateFormat(const QString& pattern, kit::Error* error = nullptr);

    const TLDateFormatterBasicSettings& settings() const { return m_settings; }
    void setSettings(const TLDateFormatterBasicSettings& settings);
    QString locale() const { return m_settings.locale(); } // empty: the current locale
    void setLocale(const QString& identifier);
    QString calendar() const { return m_settings.calendar(); }
    QString timeZone() const { return m_settings.timeZone(); }
    // Whether locale, calendar and time zone can be used (an unknown time zone or calendar can't).
    bool isValid(kit::Error* error = nullptr) const;

    QString stringFromDate(const QDateTime& date) const;
    QDateTime dateFromString(const QString& string, kit::Error* error = nullptr) const;

    QString stringForObjectValue(const QVariant& value) const override;
    QVariant objectValueForString(const QString& string, kit::Error* error = nullptr) const override;
    std::shared_ptr<TLFormatter> copy() const override;
    bool isEqualToFormatter(const TLFormatter& other) const override;
    QVariantMap propertyList() const override;
    static std::shared_ptr<TLDateFormatter> fromPropertyList(const QVariantMap& list, kit::Error* error = nullptr);

    // The technical formats (ISO 8601, RFC 822, ...): descriptions with Identifier, Name, Format, Locale.
    static const QList<QVariantMap>& specificFormatterDescriptions();
    static QString nameFromFormatterDescription(const QVariantMap& description);
    // A formatter with the description's format, calendar, locale and time zone; null without a format or
    // with a format ICU can't use.
    static std::shared_ptr<TLDateFormatter> newSpecificFormatterFromDescription(const QVariantMap& description,
                                                                                kit::Error* error = nullptr);
    static std::shared_ptr<TLDateFormatter> newSpecificFormatterWithIdentifier(const QString& identifier);
    static std::shared_ptr<TLDateFormatter>
    newSpecificFormatterWithSettings(const TLDateFormatterBasicSettings& settings, const QString& format,
                                     kit::Error* error = nullptr);
    static std::shared_ptr<TLDateFormatter>
    newUserPreferenceFormatterWithSettings(const TLDateFormatterBasicSettings& settings, int dateStyle, int timeStyle);
    // The identifier of the user's locale (what an empty locale stands for), and a locale's name as the user's
    // locale spells it (the identifier itself when ICU has none).
    static QString currentLocaleIdentifier();
    static QString displayNameForLocaleIdentifier(const QString& identifier);
    // A date that shows every field distinctly (month > 12 days, afternoon hour) in the calendar.
    static QDateTime sampleDateForCalendar(const QString& calendar);

private:
    struct Icu;
    Icu* icuFormat(kit::Error* error) const;
    void invalidate();

    int m_dateStyle = MediumStyle;
    int m_timeStyle = NoStyle;
    QString m_format;
    TLDateFormatterBasicSettings m_settings;
    mutable std::unique_ptr<Icu> m_icu;
};
