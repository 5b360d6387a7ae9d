/*
 * Formats and parses dates through one ICU formatter, built on demand from two styles or a pattern
 * plus locale, calendar and time zone. icuFormat() builds, checks and caches that object in m_icu,
 * and formatting, parsing and validation go through it. A change to the settings has to call
 * invalidate(), or the next call would still use the old object. A non-empty m_format takes
 * precedence over the styles. The cache is mutable, so even const methods may write to it.
 */
#include "Frameworks/TLDataTypes/TLDateFormatter.h"

#include "Frameworks/TLDataTypes/IcuSupport.h"
#include "Platform/Foundation/Error.h"

#include <QCoreApplication>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// Negative values become NoStyle as well, so both 7 and -1 give 0.
int clampStyle(int style) {
    return style >= TLDateFormatter::NoStyle && style <= TLDateFormatter::FullStyle ? style : 0;
}

icu::DateFormat::EStyle icuStyle(int style) {
    switch (style) {
    case TLDateFormatter::ShortStyle:
        return icu::DateFormat::kShort;
    case TLDateFormatter::MediumStyle:
        return icu::DateFormat::kMedium;
    case TLDateFormatter::LongStyle:
        return icu::DateFormat::kLong;
    case TLDateFormatter::FullStyle:
        return icu::DateFormat::kFull;
    default:
        return icu::DateFormat::kNone;
    }
}

QString tr(const char* text) {
    return QCoreApplication::translate("TLDateFormatter", text);
}

// ICU formats unknown pattern letters and unclosed quotes without complaint; a column would then show
// garbage, so such patterns are refused here.
bool isUsablePattern(const QString& pattern) {
    static const QString letters = QStringLiteral("GyYuUrQqMLlwWdDFgEecabBhHKkmsSAzZOvVXx");
    bool quoted = false;
    for (QChar c : pattern) {
        // A doubled quote flips the flag twice and so changes nothing, which suits ICU's '' for a
        // literal quote. In yyyy-MM-dd'T'HH the T is skipped as quoted text; without the quotes it
        // is refused, as T is not among the letters. Letters beyond ASCII pass, since ICU takes
        // them as literal text.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c.isLetter() && c.unicode() < 128 && !letters.contains(c))
            return false;
    }
    return !quoted;
}

} // namespace

struct TLDateFormatter::Icu {
    std::unique_ptr<icu::DateFormat> format;
};

TLDateFormatter::TLDateFormatter(int dateStyle, int timeStyle)
    : m_dateStyle(clampStyle(dateStyle))
    , m_timeStyle(clampStyle(timeStyle)) {}

// m_icu stays empty because a unique_ptr can't be copied; the copy builds its own ICU object when
// first needed. setDateFormat() relies on this for its trial.
TLDateFormatter::TLDateFormatter(const TLDateFormatter& other)
    : TLFormatter()
    , m_dateStyle(other.m_dateStyle)
    , m_timeStyle(other.m_timeStyle)
    , m_format(other.m_format)
    , m_settings(other.m_settings) {}

TLDateFormatter& TLDateFormatter::operator=(const TLDateFormatter& other) {
    if (this != &other) {
        m_dateStyle = other.m_dateStyle;
        m_timeStyle = other.m_timeStyle;
        m_format = other.m_format;
        m_settings = other.m_settings;
        invalidate();
    }
    return *this;
}

// Defined here because unique_ptr needs the complete Icu to delete it, and the header only
// declares that struct.
TLDateFormatter::~TLDateFormatter() = default;

void TLDateFormatter::invalidate() {
    m_icu.reset();
}

// The pattern has to go too: icuFormat() prefers it, so the new style would otherwise have no
// effect.
void TLDateFormatter::setDateStyle(int style) {
    m_dateStyle = clampStyle(style);
    m_format.clear();
    invalidate();
}

void TLDateFormatter::setTimeStyle(int style) {
    m_timeStyle = clampStyle(style);
    m_format.clear();
    invalidate();
}

void TLDateFormatter::setSettings(const TLDateFormatterBasicSettings& settings) {
    m_settings = settings;
    invalidate();
}

void TLDateFormatter::setLocale(const QString& identifier) {
    m_settings.setLocale(identifier);
    invalidate();
}

// Tries the pattern on a copy with the same settings, so a refusal leaves this formatter and its
// cache as they were. The settings are tested along with it: a good pattern also fails if the
// locale or time zone is unknown. An empty pattern skips the trial.
bool TLDateFormatter::setDateFormat(const QString& pattern, kit::Error* error) {
    TLDateFormatter trial(*this);
    trial.m_format = pattern;
    kit::Error failure;
    if (!pattern.isEmpty() && !trial.icuFormat(&failure)) {
        kit::Error::assign(error, failure);
        return false;
    }
    m_format = pattern;
    invalidate();
    return true;
}

// Null has two meanings: with an error the settings are unusable, without one both styles are
// NoStyle and there is nothing to show. Only a fully checked object is cached, so a failing
// formatter repeats the work and the error on each call. The pointer stays owned by m_icu and must
// not be used after invalidate().
TLDateFormatter::Icu* TLDateFormatter::icuFormat(kit::Error* error) const {
    if (m_icu)
        return m_icu.get();
    if (!hasSpecificFormat() && m_dateStyle == NoStyle && m_timeStyle == NoStyle)
        return nullptr; // shows nothing; not an error
    if (!m_settings.locale().isEmpty() && !tlicu::isKnownLocale(m_settings.locale())) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                            tr("The locale \u201c%1\u201d is not known.").arg(m_settings.locale())));
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = tlicu::locale(m_settings.locale(), m_settings.calendar());
    std::unique_ptr<icu::DateFormat> format;
    if (hasSpecificFormat() && !isUsablePattern(m_format)) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                            tr("The date format \u201c%1\u201d is not valid.").arg(m_format)));
        return nullptr;
    }
    if (hasSpecificFormat())
        format = std::make_unique<icu::SimpleDateFormat>(tlicu::toUnicode(m_format), locale, status);
    else
        format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(m_dateStyle), icuStyle(m_timeStyle), locale));
    if (U_FAILURE(status) || !format) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                            tr("The date format \u201c%1\u201d is not valid.").arg(m_format)));
        return nullptr;
    }
    // ICU doesn't fail on an unknown calendar name but picks another calendar, so the type
    // actually in use is compared with the one asked for.
    if (!m_settings.calendar().isEmpty() &&
        QString::fromLatin1(format->getCalendar()->getType()) != m_settings.calendar()) {
        kit::Error::assign(error,
                           makeError(TLFormatterError::InvalidFormat,
                                     tr("The calendar \u201c%1\u201d is not known.").arg(m_settings.calendar())));
        return nullptr;
    }
    if (!m_settings.timeZone().isEmpty()) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(tlicu::toUnicode(m_settings.timeZone())));
        // For an unknown name createTimeZone() returns ICU's unknown zone, which behaves like GMT,
        // instead of failing; without the comparison times would silently shift.
        if (!zone || *zone == icu::TimeZone::getUnknown()) {
            kit::Error::assign(error,
                               makeError(TLFormatterError::InvalidFormat,
                                         tr("The time zone \u201c%1\u201d is not known.").arg(m_settings.timeZone())));
            return nullptr;
        }
        format->adoptTimeZone(zone.release());
    }
    // ICU checks pattern letters only when formatting.
    icu::UnicodeString probe;
    icu::FieldPosition position;
    format->format(0.0, probe, position, status);
    if (U_FAILURE(status)) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                            tr("The date format \u201c%1\u201d is not valid.").arg(m_format)));
        return nullptr;
    }
    m_icu = std::make_unique<Icu>(Icu{std::move(format)});
    return m_icu.get();
}

// Valid means that no error came up, not that an ICU object exists: with both styles NoStyle the
// result is true. A successful check leaves any object it built cached for the next call.
bool TLDateFormatter::isValid(kit::Error* error) const {
    kit::Error failure;
    icuFormat(&failure);
    kit::Error::assign(error, failure);
    return failure.isNull();
}

QString TLDateFormatter::dateFormat() const {
    if (hasSpecificFormat())
        return m_format;
    Icu* cache = icuFormat(nullptr);
    // The pattern can be read only from a SimpleDateFormat; with any other class, or no ICU
    // object, the result is empty.
    auto* simple = cache ? dynamic_cast<icu::SimpleDateFormat*>(cache->format.get()) : nullptr;
    if (!simple)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return tlicu::fromUnicode(pattern);
}

QString TLDateFormatter::stringFromDate(const QDateTime& date) const {
    Icu* cache = date.isValid() ? icuFormat(nullptr) : nullptr;
    if (!cache)
        return {};
    icu::UnicodeString text;
    // Both sides count milliseconds from 1970 in UTC, so the zone of the QDateTime plays no part;
    // the text shows the formatter's zone.
    cache->format->format(UDate(date.toMSecsSinceEpoch()), text);
    return tlicu::fromUnicode(text);
}

QDateTime TLDateFormatter::dateFromString(const QString& string, kit::Error* error) const {
    kit::Error failure;
    Icu* cache = icuFormat(&failure);
    // With both styles NoStyle there is no ICU object and no error either, so one is made here;
    // otherwise the null date would come back unexplained.
    if (!cache) {
        kit::Error::assign(error, failure ? failure
                                          : makeError(TLFormatterError::UnparsableValue,
                                                      tr("\u201c%1\u201d is not a date.").arg(string)));
        return {};
    }
    icu::ParsePosition position(0);
    const UDate date = cache->format->parse(tlicu::toUnicode(string), position);
    // ICU stops at the first text it can't use and may still report success, so the rest is
    // checked here: with yyyy-MM-dd, trailing spaces after 2006-12-25 pass but a trailing x
    // doesn't. ICU and QString both index by UTF-16 units, which lets the position serve in mid().
    if (position.getErrorIndex() >= 0 || position.getIndex() == 0 ||
        !string.mid(position.getIndex()).trimmed().isEmpty()) {
        kit::Error::assign(
            error, makeError(TLFormatterError::UnparsableValue, tr("\u201c%1\u201d is not a date.").arg(string)));
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
}

QString TLDateFormatter::stringForObjectValue(const QVariant& value) const {
    if (value.metaType().id() == QMetaType::QDateTime)
        return stringFromDate(value.toDateTime());
    if (value.metaType().id() == QMetaType::QDate)
        return stringFromDate(value.toDate().startOfDay());
    return {};
}

QVariant TLDateFormatter::objectValueForString(const QString& string, kit::Error* error) const {
    const QDateTime date = dateFromString(string, error);
    return date.isValid() ? QVariant(date) : QVariant();
}

std::shared_ptr<TLFormatter> TLDateFormatter::copy() const {
    return std::make_shared<TLDateFormatter>(*this);
}

// The cache is not compared, so a used formatter still equals a fresh copy.
bool TLDateFormatter::isEqualToFormatter(const TLFormatter& other) const {
    auto* date = dynamic_cast<const TLDateFormatter*>(&other);
    return date && date->m_dateStyle == m_dateStyle && date->m_timeStyle == m_timeStyle && date->m_format == m_format &&
           date->m_settings == m_settings;
}

// Writes the pattern or the styles, never both, to match fromPropertyList(), which ignores the
// styles once it finds a pattern.
QVariantMap TLDateFormatter::propertyList() const {
    QVariantMap list = m_settings.description();
    list.insert(QStringLiteral("kind"), QStringLiteral("date"));
    if (hasSpecificFormat()) {
        list.insert(TLDateFormatterSpecificFormatFormat, m_format);
    } else {
        list.insert(QStringLiteral("dateStyle"), m_dateStyle);
        list.insert(QStringLiteral("timeStyle"), m_timeStyle);
    }
    return list;
}

// A missing style reads as 0, which is NoStyle, not as the constructor's MediumStyle default. A
// list with neither pattern nor styles therefore gives a valid formatter that shows nothing.
std::shared_ptr<TLDateFormatter> TLDateFormatter::fromPropertyList(const QVariantMap& list, kit::Error* error) {
    const TLDateFormatterBasicSettings settings(list);
    const QString format = list.value(TLDateFormatterSpecificFormatFormat).toString();
    if (!format.isEmpty())
        return newSpecificFormatterWithSettings(settings, format, error);
    auto formatter = newUserPreferenceFormatterWithSettings(settings, list.value(QStringLiteral("dateStyle")).toInt(),
                                                            list.value(QStringLiteral("timeStyle")).toInt());
    kit::Error failure;
    if (!formatter->isValid(&failure)) {
        kit::Error::assign(error, failure);
        return nullptr;
    }
    return formatter;
}

const QList<QVariantMap>& TLDateFormatter::specificFormatterDescriptions() {
    // Built once, so the translated names keep the language in force at the first call. The fixed
    // locale keeps EEE and MMM in English whatever the user's locale; without a time zone entry,
    // times are in the default zone.
    static const QList<QVariantMap> descriptions = [] {
        auto entry = [](const char* identifier, const char* name, const char* format) {
            return QVariantMap{{TLDateFormatterSpecificFormatIdentifier, QString::fromLatin1(identifier)},
                               {TLDateFormatterSpecificFormatName, tr(name)},
                               {TLDateFormatterSpecificFormatFormat, QString::fromLatin1(format)},
                               {TLDateFormatterSpecificFormatLocale, QStringLiteral("en_US_POSIX")}};
        };
        return QList<QVariantMap>{entry("iso8601", "ISO 8601", "yyyy-MM-dd'T'HH:mm:ssZZZZZ"),
                                  entry("iso8601-date", "ISO 8601 Date", "yyyy-MM-dd"),
                                  entry("rfc822", "RFC 822", "EEE, dd MMM yyyy HH:mm:ss Z")};
    }();
    return descriptions;
}

QString TLDateFormatter::nameFromFormatterDescription(const QVariantMap& description) {
    return description.value(TLDateFormatterSpecificFormatName).toString();
}

std::shared_ptr<TLDateFormatter> TLDateFormatter::newSpecificFormatterFromDescription(const QVariantMap& description,
                                                                                      kit::Error* error) {
    return newSpecificFormatterWithSettings(TLDateFormatterBasicSettings(description),
                                            description.value(TLDateFormatterSpecificFormatFormat).toString(), error);
}

std::shared_ptr<TLDateFormatter> TLDateFormatter::newSpecificFormatterWithIdentifier(const QString& identifier) {
    for (const QVariantMap& description : specificFormatterDescriptions())
        if (description.value(TLDateFormatterSpecificFormatIdentifier).toString() == identifier)
            return newSpecificFormatterFromDescription(description);
    return nullptr;
}

std::shared_ptr<TLDateFormatter>
TLDateFormatter::newSpecificFormatterWithSettings(const TLDateFormatterBasicSettings& settings, const QString& format,
                                                  kit::Error* error) {
    if (format.isEmpty()) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat, tr("No format string specified.")));
        return nullptr;
    }
    // The members are set directly because a new formatter has no cache to invalidate. isValid()
    // then fills the cache, so the first use doesn't build the ICU object again.
    auto formatter = std::make_shared<TLDateFormatter>();
    formatter->m_settings = settings;
    formatter->m_format = format;
    kit::Error failure;
    if (!formatter->isValid(&failure)) {
        kit::Error::assign(error, failure);
        return nullptr;
    }
    return formatter;
}

// Doesn't check the settings; fromPropertyList() calls isValid() on the result for that.
std::shared_ptr<TLDateFormatter>
TLDateFormatter::newUserPreferenceFormatterWithSettings(const TLDateFormatterBasicSettings& settings, int dateStyle,
                                                        int timeStyle) {
    auto formatter = std::make_shared<TLDateFormatter>(dateStyle, timeStyle);
    formatter->m_settings = settings;
    return formatter;
}

QDateTime TLDateFormatter::sampleDateForCalendar(const QString&) {
    // 25 December, 3:45:30 in the afternoon: day, month and hour can't be mistaken for one another.
    return QDateTime(QDate(2006, 12, 25), QTime(15, 45, 30));
}

QString TLDateFormatter::currentLocaleIdentifier() {
    return tlicu::localeName({});
}

QString TLDateFormatter::displayNameForLocaleIdentifier(const QString& identifier) {
    if (identifier.isEmpty() || !tlicu::isKnownLocale(identifier))
        return identifier;
    icu::UnicodeString name;
    tlicu::locale(identifier).getDisplayName(tlicu::locale({}), name);
    const QString display = tlicu::fromUnicode(name);
    return display.isEmpty() ? identifier : display;
}
