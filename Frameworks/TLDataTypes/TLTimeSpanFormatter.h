#pragma once

#include "Frameworks/TLDataTypes/TLFormatter.h"

#include <optional>

// Durations of a column, in seconds: "1w 2d 3h 30m", or verbose "1 week 2 days 3 hours 30 minutes". Days,
// weeks and months are working periods of the configured hours. Reading accepts either form, unit names
// in full or abbreviated, decimals in the locale's form, and a bare number as hours.
class TLTimeSpanFormatter : public TLFormatter {
public:
    TLTimeSpanFormatter(); // standard work time

    bool shouldUseVerboseFormat() const { return m_verbose; }
    void setUseVerboseFormat(bool verbose) { m_verbose = verbose; }

    // Each at least 1 hour; a week at least a day and a month at least a week (larger values win).
    float hoursPerDay() const { return m_hoursPerDay; }
    float hoursPerWeek() const { return m_hoursPerWeek; }
    float hoursPerMonth() const { return m_hoursPerMonth; }
    void setHoursPerDay(float hours);
    void setHoursPerWeek(float hours);
    void setHoursPerMonth(float hours);

    // 8 hours a day, 40 a week, 160 a month.
    bool isStandardWorkTime() const;
    void setStandardWorkTime();
    // 24 hours a day, 168 a week, 720 (30 days) a month.
    bool isStandardCalendarTime() const;
    void setStandardCalendarTime();

    QString locale() const { return m_locale; } // empty: the current locale
    void setLocale(const QString& identifier) { m_locale = identifier; }

    QString stringFromSeconds(double seconds) const;
    std::optional<double> secondsFromString(const QString& string, kit::Error* error = nullptr) const;

    QString stringForObjectValue(const QVariant& value) const override;
    QVariant objectValueForString(const QString& string, kit::Error* error = nullptr) const override;
    std::shared_ptr<TLFormatter> copy() const override;
    bool isEqualToFormatter(const TLFormatter& other) const override;
    QVariantMap propertyList() const override;
    static std::shared_ptr<TLTimeSpanFormatter> fromPropertyList(const QVariantMap& list, kit::Error* error = nullptr);

private:
    struct Units {
        double month, week, day;
    };
    Units units() const; // in seconds, with the ordering rule applied

    bool m_verbose = false;
    float m_hoursPerDay = 8;
    float m_hoursPerWeek = 40;
    float m_hoursPerMonth = 160;
    QString m_locale;
};
