/*
 * Turns a number of seconds into text such as "1w 2d 3h" and reads such text back into seconds.
 * Both directions take the month, week and day lengths from units() and the names from one table,
 * and their size arrays follow the order of UnitIndex, so the enum, the table and both arrays must
 * change together. The QVariant methods wrap the two conversions, and the property list restores
 * its hours through the setters, so their lower limit applies to stored values too.
 */
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"

#include "Platform/Foundation/Error.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// With n at -1 Qt applies no plural rule; stringFromSeconds picks the singular or plural word
// itself.
QString tr(const char* text, int n = -1) {
    return QCoreApplication::translate("TLTimeSpanFormatter", text, nullptr, n);
}

struct Unit {
    const char* abbreviation;
    const char* singular;
    const char* plural;
    // In lower case, because secondsFromString lowers the typed name before it looks here.
    QStringList readNames;
};

// From largest to smallest: stringFromSeconds takes out the big units first and leaves the
// remainder to the later ones.
enum UnitIndex { Month, Week, Day, Hour, Minute, Second, UnitCount };

// The index isn't checked and must lie from 0 to UnitCount - 1. The table is built once, on the
// first call.
const Unit& unit(int index) {
    static const Unit units[UnitCount] = {
        {"mo", "month", "months", {"mo", "mos", "month", "months"}},
        {"w", "week", "weeks", {"w", "wk", "wks", "week", "weeks"}},
        {"d", "day", "days", {"d", "day", "days"}},
        {"h", "hour", "hours", {"h", "hr", "hrs", "hour", "hours"}},
        {"m", "minute", "minutes", {"m", "min", "mins", "minute", "minutes"}},
        {"s", "second", "seconds", {"s", "sec", "secs", "second", "seconds"}},
    };
    return units[index];
}

} // namespace

TLTimeSpanFormatter::TLTimeSpanFormatter() = default;

// The lower limit keeps a unit's size from being zero, which stringFromSeconds divides by. With
// 1.0f as the first argument, NaN also becomes 1.
void TLTimeSpanFormatter::setHoursPerDay(float hours) {
    m_hoursPerDay = std::max(1.0f, hours);
}
void TLTimeSpanFormatter::setHoursPerWeek(float hours) {
    m_hoursPerWeek = std::max(1.0f, hours);
}
void TLTimeSpanFormatter::setHoursPerMonth(float hours) {
    m_hoursPerMonth = std::max(1.0f, hours);
}

bool TLTimeSpanFormatter::isStandardWorkTime() const {
    return m_hoursPerDay == 8 && m_hoursPerWeek == 40 && m_hoursPerMonth == 160;
}

void TLTimeSpanFormatter::setStandardWorkTime() {
    m_hoursPerDay = 8;
    m_hoursPerWeek = 40;
    m_hoursPerMonth = 160;
}

bool TLTimeSpanFormatter::isStandardCalendarTime() const {
    return m_hoursPerDay == 24 && m_hoursPerWeek == 168 && m_hoursPerMonth == 720;
}

void TLTimeSpanFormatter::setStandardCalendarTime() {
    m_hoursPerDay = 24;
    m_hoursPerWeek = 168;
    m_hoursPerMonth = 720;
}

// Raises a period to the one below it without touching the stored hours: with 10 hours a day and 5
// a week, day and week are both 36000 seconds, while hoursPerWeek() still answers 5.
TLTimeSpanFormatter::Units TLTimeSpanFormatter::units() const {
    const double day = double(m_hoursPerDay) * 3600;
    const double week = std::max(day, double(m_hoursPerWeek) * 3600);
    const double month = std::max(week, double(m_hoursPerMonth) * 3600);
    return {month, week, day};
}

// Takes as many whole units as fit, largest first. In standard work time 214200 seconds hold no
// month (576000) but one week (144000), leaving 70200; then two days of 28800, three hours and 30
// minutes: "1w 2d 3h 30m". Infinity and NaN give a null string.
QString TLTimeSpanFormatter::stringFromSeconds(double seconds) const {
    if (!std::isfinite(seconds))
        return {};
    const Units u = units();
    const double sizes[UnitCount] = {u.month, u.week, u.day, 3600, 60, 1};
    // Rounded before it is split, so that 59.6 seconds become "1m" and not "60s". The sign is put
    // back at the end.
    double rest = std::round(std::fabs(seconds));
    QStringList parts;
    for (int i = 0; i < UnitCount; ++i) {
        // A unit no larger than the next smaller one (a week of one day) is not shown.
        if (i < Day && sizes[i] <= sizes[i + 1])
            continue;
        // Hours may be fractional, so a quotient can fall just short of a whole number; the small
        // addition keeps that unit from being lost.
        const double count = std::floor(rest / sizes[i] + 1e-9);
        if (count < 1)
            continue;
        rest -= count * sizes[i];
        const qlonglong n = qlonglong(count);
        if (m_verbose)
            parts << QStringLiteral("%1 %2").arg(n).arg(tr(n == 1 ? unit(i).singular : unit(i).plural));
        else
            parts << QStringLiteral("%1%2").arg(n).arg(tr(unit(i).abbreviation));
    }
    // Zero, or anything that rounds to it, is shown in hours and without a minus sign, even for
    // -0.4.
    if (parts.isEmpty())
        return m_verbose ? QStringLiteral("0 %1").arg(tr(unit(Hour).plural)) : QStringLiteral("0%1").arg(tr("h"));
    const QString text = parts.join(QLatin1Char(' '));
    return seconds < 0 ? QStringLiteral("-") + text : text;
}

// Adds up number and unit pairs from left to right, in any order and with repeats: "30m 1h 30m" is
// 7200. A leading minus applies to the whole sum, as stringFromSeconds writes it, so "-1h 30m" is
// -5400. One unreadable part fails the entire text.
std::optional<double> TLTimeSpanFormatter::secondsFromString(const QString& string, kit::Error* error) const {
    auto fail = [&]() -> std::optional<double> {
        kit::Error::assign(
            error, makeError(TLFormatterError::UnparsableValue, tr("\u201c%1\u201d is not a duration.").arg(string)));
        return std::nullopt;
    };
    QString text = string.trimmed();
    if (text.isEmpty())
        return fail();
    double sign = 1;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = -1;
        text = text.mid(1).trimmed();
    }
    const QLocale locale = m_locale.isEmpty() ? QLocale() : QLocale(m_locale);
    const QString decimal = locale.decimalPoint();
    // \G ties each match to the offset; without it the search would skip unreadable text to reach
    // a later number. A comma directly before a digit belongs to the number, otherwise it
    // separates: "1,5" is one number, "1, 5" is two.
    static const QRegularExpression part(QStringLiteral("\\G(\\d+(?:[.,]\\d+)?)\\s*(\\p{L}*)[\\s,;]*"));
    const Units u = units();
    const double sizes[UnitCount] = {u.month, u.week, u.day, 3600, 60, 1};
    double total = 0;
    qsizetype offset = 0;
    while (offset < text.size()) {
        const QRegularExpressionMatch match = part.match(text, offset);
        if (!match.hasMatch() || match.capturedLength() == 0)
            return fail();
        QString number = match.captured(1);
        if (number.contains(QLatin1Char('.')) || number.contains(QLatin1Char(','))) {
            // With a decimal comma "1,5h" gives 5400, and "1.5h" is refused rather than guessed
            // at.
            if (!number.contains(decimal))
                return fail(); // a separator that is not this locale's decimal point
            number.replace(decimal, QStringLiteral("."));
        }
        bool ok = false;
        // The C locale fits here because the separator has just been turned into a point.
        const double value = QLocale::c().toDouble(number, &ok);
        if (!ok)
            return fail();
        const QString name = match.captured(2).toLower();
        // A bare number starts with its index set, which skips the search. Otherwise the first
        // matching unit ends it; "m" means minutes, since months are listed from "mo" on.
        int index = name.isEmpty() ? int(Hour) : -1;
        for (int i = 0; i < UnitCount && index < 0; ++i)
            if (unit(i).readNames.contains(name) || tr(unit(i).abbreviation) == name || tr(unit(i).singular) == name ||
                tr(unit(i).plural) == name)
                index = i;
        if (index < 0)
            return fail();
        total += value * sizes[index];
        // The match includes trailing spaces and separators, so the next one starts at a digit or
        // fails.
        offset = match.capturedEnd(0);
    }
    return sign * total;
}

QString TLTimeSpanFormatter::stringForObjectValue(const QVariant& value) const {
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // QVariant would convert a string such as "5" to a number, so strings are ruled out by type
    // and give a null string.
    return ok && value.metaType().id() != QMetaType::QString ? stringFromSeconds(seconds) : QString();
}

QVariant TLTimeSpanFormatter::objectValueForString(const QString& string, kit::Error* error) const {
    const std::optional<double> seconds = secondsFromString(string, error);
    // Tests whether there is a value, not what it is: "0h" gives a valid 0.0, and only a failed
    // reading gives a null QVariant.
    return seconds ? QVariant(*seconds) : QVariant();
}

std::shared_ptr<TLFormatter> TLTimeSpanFormatter::copy() const {
    return std::make_shared<TLTimeSpanFormatter>(*this);
}

// Compares the hours as set, not the lengths from units(): with 8 hours a day, weeks of 4 and 8
// hours differ here though they format alike.
bool TLTimeSpanFormatter::isEqualToFormatter(const TLFormatter& other) const {
    auto* span = dynamic_cast<const TLTimeSpanFormatter*>(&other);
    return span && span->m_verbose == m_verbose && span->m_hoursPerDay == m_hoursPerDay &&
           span->m_hoursPerWeek == m_hoursPerWeek && span->m_hoursPerMonth == m_hoursPerMonth &&
           span->m_locale == m_locale;
}

QVariantMap TLTimeSpanFormatter::propertyList() const {
    QVariantMap list{{QStringLiteral("kind"), QStringLiteral("duration")},
                     {QStringLiteral("shouldUseVerboseFormat"), m_verbose},
                     {QStringLiteral("hoursPerDay"), double(m_hoursPerDay)},
                     {QStringLiteral("hoursPerWeek"), double(m_hoursPerWeek)},
                     {QStringLiteral("hoursPerMonth"), double(m_hoursPerMonth)}};
    // Left out when empty, which fromPropertyList reads back as the current locale.
    if (!m_locale.isEmpty())
        list.insert(QStringLiteral("locale"), m_locale);
    return list;
}

// Missing hours fall back to standard work time. A present value that doesn't convert reads as 0,
// which the setters raise to 1.
std::shared_ptr<TLTimeSpanFormatter> TLTimeSpanFormatter::fromPropertyList(const QVariantMap& list, kit::Error*) {
    auto formatter = std::make_shared<TLTimeSpanFormatter>();
    formatter->setUseVerboseFormat(list.value(QStringLiteral("shouldUseVerboseFormat")).toBool());
    formatter->setHoursPerDay(list.value(QStringLiteral("hoursPerDay"), 8.0).toFloat());
    formatter->setHoursPerWeek(list.value(QStringLiteral("hoursPerWeek"), 40.0).toFloat());
    formatter->setHoursPerMonth(list.value(QStringLiteral("hoursPerMonth"), 160.0).toFloat());
    formatter->setLocale(list.value(QStringLiteral("locale")).toString());
    return formatter;
}
