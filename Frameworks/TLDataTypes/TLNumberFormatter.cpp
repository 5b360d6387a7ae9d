/*
 * Formats and parses numbers with ICU, from either a built-in style or a custom pattern of up to
 * three sections: positive, zero and negative. Changing the style, format, currency or locale
 * drops the cached ICU formats; sections() builds them again on the next use, and both writing and
 * reading go through it. A bad setting can therefore stay unnoticed until then, which is why
 * setFormat() tries a pattern on a copy and fromPropertyList() ends with a call to sections().
 * Writing answers bad input with an empty string, reading with an error.
 */
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"

#include "Frameworks/TLDataTypes/IcuSupport.h"
#include "Platform/Foundation/Error.h"

#include <QCoreApplication>
#include <QSet>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>
#include <unicode/ucurr.h>

#include <cmath>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TLNumberFormatter", text);
}

// Patterns of the standard tags 0 to 4; 5 is the locale's currency style.
const char* const standardPatterns[] = {"#,##0.00", "0.00", "0", "0%", "0.00%"};

// Splits a pattern at the semicolons that are not quoted.
QStringList splitSections(const QString& pattern) {
    QStringList sections{QString()};
    bool quoted = false;
    for (QChar c : pattern) {
        // A doubled quote flips the flag twice and so leaves it as it was. The quotes stay in the
        // text, because ICU and literalText() still need them. The pattern "0;';';-0" gives three
        // sections, the middle one being ';' with its quotes.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted)
            sections.append(QString());
        else
            sections.last() += c;
    }
    return sections;
}

// Tells a number pattern from plain text. The digits 1 to 9 count as well, since ICU reads them as
// a rounding increment, while a digit inside quotes is text and does not count.
bool hasDigitPlaceholder(const QString& section) {
    bool quoted = false;
    for (QChar c : section) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('@') ||
                             (c >= QLatin1Char('1') && c <= QLatin1Char('9'))))
            return true;
    }
    return false;
}

// The text of a section without digits: quotes removed, a doubled quote kept as one.
QString literalText(const QString& section) {
    QString text;
    // Single quotes go wherever they stand: 'nil' gives nil, and o''clock gives o'clock, the
    // second quote being skipped by the extra step.
    for (int i = 0; i < section.size(); ++i) {
        if (section[i] == QLatin1Char('\'')) {
            if (i + 1 < section.size() && section[i + 1] == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                ++i;
            }
            continue;
        }
        text += section[i];
    }
    return text;
}

} // namespace

// In a cached Sections main is set, and it handles negative numbers too. At most one of zero and
// zeroLiteral is set; with neither, main also writes zero.
struct TLNumberFormatter::Sections {
    std::unique_ptr<icu::DecimalFormat> main;
    std::unique_ptr<icu::DecimalFormat> zero;
    std::optional<QString> zeroLiteral;
};

TLNumberFormatter::TLNumberFormatter() = default;

// The cached formats are left out, so a copy builds its own on first use. setFormat() depends on
// this: a trial that took over the old formats would not test the new pattern. A new setting has
// to be added here, in operator= and in isEqualToFormatter(), or copies would lose it unnoticed.
TLNumberFormatter::TLNumberFormatter(const TLNumberFormatter& other)
    : TLFormatter()
    , m_style(other.m_style)
    , m_standardTag(other.m_standardTag)
    , m_format(other.m_format)
    , m_currencyCode(other.m_currencyCode)
    , m_locale(other.m_locale)
    , m_minimum(other.m_minimum)
    , m_maximum(other.m_maximum) {}

TLNumberFormatter& TLNumberFormatter::operator=(const TLNumberFormatter& other) {
    if (this != &other) {
        m_style = other.m_style;
        m_standardTag = other.m_standardTag;
        m_format = other.m_format;
        m_currencyCode = other.m_currencyCode;
        m_locale = other.m_locale;
        m_minimum = other.m_minimum;
        m_maximum = other.m_maximum;
        invalidate();
    }
    return *this;
}

TLNumberFormatter::~TLNumberFormatter() = default;

// Has to follow each change to a setting that sections() reads, or the old formats would stay in
// use. The limits are not among them, as they are checked only after parsing.
void TLNumberFormatter::invalidate() {
    m_sections.reset();
}

void TLNumberFormatter::setNumberStyle(Style style) {
    m_style = style;
    if (style != Style::Custom)
        m_format.clear();
    m_standardTag = style == Style::Currency ? CurrencyTag : NotStandard;
    invalidate();
}

bool TLNumberFormatter::setFormat(const QString& pattern, kit::Error* error) {
    if (pattern.isEmpty()) {
        setNumberStyle(Style::Decimal);
        return true;
    }
    // The pattern is tried on a copy with this formatter's locale and currency, so a failure
    // leaves this object as it was. An unknown locale makes the trial fail too, even for a good
    // pattern.
    TLNumberFormatter trial(*this);
    trial.m_style = Style::Custom;
    trial.m_format = pattern;
    kit::Error failure;
    if (!trial.sections(&failure)) {
        kit::Error::assign(error, failure);
        return false;
    }
    m_style = Style::Custom;
    m_format = pattern;
    m_standardTag = NotStandard;
    // Recognises a standard pattern given as text: "0%" is entry 3 and gets tag 3, while "0.0%"
    // stays NotStandard.
    for (int tag = 0; tag < int(std::size(standardPatterns)); ++tag)
        if (pattern == QLatin1String(standardPatterns[tag]))
            m_standardTag = tag;
    invalidate();
    return true;
}

bool TLNumberFormatter::setCurrencyCode(const QString& code, kit::Error* error) {
    if (!code.isEmpty() && !isKnownCurrencyCode(code)) {
        kit::Error::assign(
            error, makeError(TLFormatterError::InvalidFormat, tr("\u201c%1\u201d is not a known currency.").arg(code)));
        return false;
    }
    m_currencyCode = code;
    invalidate();
    return true;
}

void TLNumberFormatter::setLocale(const QString& identifier) {
    // The identifier is not checked here. An unknown one makes sections() fail, after which
    // numbers are written as empty strings.
    m_locale = identifier;
    invalidate();
}

// A failed build caches nothing, so the next call tries again and reports the error anew. The
// returned pointer belongs to this object and is good until the next invalidate().
const TLNumberFormatter::Sections* TLNumberFormatter::sections(kit::Error* error) const {
    if (m_sections)
        return m_sections.get();
    auto invalid = [&](const QString& what) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                            tr("The number format \u201c%1\u201d is not valid.").arg(what)));
        return nullptr;
    };
    if (!m_locale.isEmpty() && !tlicu::isKnownLocale(m_locale)) {
        kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                            tr("The locale \u201c%1\u201d is not known.").arg(m_locale)));
        return nullptr;
    }
    const icu::Locale locale = tlicu::locale(m_locale);
    UErrorCode status = U_ZERO_ERROR;
    auto result = std::make_unique<Sections>();
    auto fromPattern = [&](const QString& pattern) -> std::unique_ptr<icu::DecimalFormat> {
        UErrorCode s = U_ZERO_ERROR;
        // ICU's DecimalFormat takes ownership of the symbols, so they are not freed here.
        auto symbols = new icu::DecimalFormatSymbols(locale, s);
        auto format = std::make_unique<icu::DecimalFormat>(tlicu::toUnicode(pattern), symbols, s);
        if (U_FAILURE(s))
            return nullptr;
        return format;
    };

    if (m_style == Style::Custom) {
        const QStringList parts = splitSections(m_format);
        if (parts.size() > 3 || parts[0].trimmed().isEmpty() || !hasDigitPlaceholder(parts[0]))
            return invalid(m_format);
        // ICU patterns know only positive and negative sections, so the middle one of three is
        // taken out: "0.0;-;(0.0)" gives main "0.0;(0.0)" and the zero text "-". An empty section
        // is skipped, so "0.0;" means the same as "0.0".
        QString main = parts[0];
        if (parts.size() == 2 && !parts[1].isEmpty())
            main += QLatin1Char(';') + parts[1];
        if (parts.size() == 3 && !parts[2].isEmpty())
            main += QLatin1Char(';') + parts[2];
        result->main = fromPattern(main);
        if (!result->main)
            return invalid(m_format);
        if (parts.size() == 3 && !parts[1].isEmpty()) {
            if (hasDigitPlaceholder(parts[1])) {
                result->zero = fromPattern(parts[1]);
                if (!result->zero)
                    return invalid(m_format);
            } else {
                result->zeroLiteral = literalText(parts[1]);
            }
        }
    } else {
        const UNumberFormatStyle style = m_style == Style::Percent      ? UNUM_PERCENT
                                         : m_style == Style::Scientific ? UNUM_SCIENTIFIC
                                         : m_style == Style::Currency   ? UNUM_CURRENCY
                                                                        : UNUM_DECIMAL;
        std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, style, status));
        auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
        if (U_FAILURE(status) || !decimal)
            return invalid(m_format);
        // Released only after the cast has succeeded, so that on the failing path above format
        // still frees the object.
        format.release();
        result->main.reset(decimal);
    }
    if (!m_currencyCode.isEmpty()) {
        const std::u16string code = m_currencyCode.toStdU16String();
        for (auto* format : {result->main.get(), result->zero.get()})
            if (format)
                format->setCurrency(code.c_str(), status);
        if (U_FAILURE(status))
            return invalid(m_currencyCode);
    }
    m_sections = std::move(result);
    return m_sections.get();
}

QString TLNumberFormatter::minimalFormat() const {
    if (m_style == Style::Custom)
        return m_format;
    const Sections* s = sections(nullptr);
    if (!s)
        return {};
    icu::UnicodeString pattern;
    s->main->toPattern(pattern);
    return tlicu::fromUnicode(pattern);
}

QString TLNumberFormatter::stringFromNumber(double number) const {
    const Sections* s = std::isfinite(number) ? sections(nullptr) : nullptr;
    if (!s)
        return {};
    // Only an exact zero takes the zero section: with "0.00;none;-0.00", 0 gives "none", but 0.001
    // goes to main and gives "0.00".
    if (number == 0 && s->zeroLiteral)
        return *s->zeroLiteral;
    icu::UnicodeString text;
    (number == 0 && s->zero ? s->zero : s->main)->format(number, text);
    return tlicu::fromUnicode(text);
}

std::optional<double> TLNumberFormatter::numberFromString(const QString& string, kit::Error* error) const {
    kit::Error failure;
    const Sections* s = sections(&failure);
    if (!s) {
        kit::Error::assign(error, failure);
        return std::nullopt;
    }
    const QString trimmed = string.trimmed();
    // The zero text is compared with outer spaces removed on both sides. A blank one is not
    // accepted as input, or an empty field would read as zero.
    if (s->zeroLiteral && trimmed == s->zeroLiteral->trimmed() && !trimmed.isEmpty())
        return 0.0;
    auto parseWith = [&](const icu::DecimalFormat* format) -> std::optional<double> {
        icu::Formattable value;
        icu::ParsePosition position(0);
        format->parse(tlicu::toUnicode(trimmed), value, position);
        // The whole text has to be used up: "12abc" stops at index 2 of 5 and is refused. Both
        // counts are in UTF-16 units, so they can be compared directly.
        if (position.getErrorIndex() >= 0 || position.getIndex() == 0 || position.getIndex() != trimmed.size())
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        const double number = value.getDouble(status);
        return U_SUCCESS(status) ? std::optional<double>(number) : std::nullopt;
    };
    // The zero pattern is tried only when main fails, and it serves just to recognise the text:
    // whatever number it reads, the result is 0.
    std::optional<double> number = parseWith(s->main.get());
    if (!number && s->zero && parseWith(s->zero.get()))
        number = 0.0;
    if (!number) {
        kit::Error::assign(
            error, makeError(TLFormatterError::UnparsableValue, tr("\u201c%1\u201d is not a number.").arg(string)));
        return std::nullopt;
    }
    // The limits are inclusive: with a maximum of 100, 100 passes and 100.5 is refused. Nothing is
    // clipped to the range here.
    if ((m_minimum && *number < *m_minimum) || (m_maximum && *number > *m_maximum)) {
        kit::Error::assign(error, makeError(TLFormatterError::OutOfRange,
                                            tr("The value \u201c%1\u201d is out of range.").arg(string)));
        return std::nullopt;
    }
    return number;
}

QString TLNumberFormatter::stringForObjectValue(const QVariant& value) const {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return stringFromNumber(value.toDouble());
    default:
        return {};
    }
}

QVariant TLNumberFormatter::objectValueForString(const QString& string, kit::Error* error) const {
    const std::optional<double> number = numberFromString(string, error);
    return number ? QVariant(*number) : QVariant();
}

std::shared_ptr<TLFormatter> TLNumberFormatter::copy() const {
    return std::make_shared<TLNumberFormatter>(*this);
}

bool TLNumberFormatter::isEqualToFormatter(const TLFormatter& other) const {
    auto* number = dynamic_cast<const TLNumberFormatter*>(&other);
    return number && number->m_style == m_style && number->m_standardTag == m_standardTag &&
           number->m_format == m_format && number->m_currencyCode == m_currencyCode && number->m_locale == m_locale &&
           number->m_minimum == m_minimum && number->m_maximum == m_maximum;
}

namespace {
// Indexed by the Style value, so the order has to follow the enum. Property lists hold these names
// too, and a list with a name that is no longer here is refused by fromPropertyList().
const char* const styleNames[] = {"decimal", "percent", "scientific", "currency", "custom"};
}

QVariantMap TLNumberFormatter::propertyList() const {
    QVariantMap list{{QStringLiteral("kind"), QStringLiteral("number")},
                     {QStringLiteral("style"), QString::fromLatin1(styleNames[int(m_style)])}};
    if (m_style == Style::Custom)
        list.insert(QStringLiteral("format"), m_format);
    if (!m_currencyCode.isEmpty())
        list.insert(QStringLiteral("currency"), m_currencyCode);
    if (!m_locale.isEmpty())
        list.insert(QStringLiteral("locale"), m_locale);
    if (m_minimum)
        list.insert(QStringLiteral("minimum"), *m_minimum);
    if (m_maximum)
        list.insert(QStringLiteral("maximum"), *m_maximum);
    return list;
}

std::shared_ptr<TLNumberFormatter> TLNumberFormatter::fromPropertyList(const QVariantMap& list, kit::Error* error) {
    auto formatter = std::make_shared<TLNumberFormatter>();
    const QString style = list.value(QStringLiteral("style"), QStringLiteral("decimal")).toString();
    int index = -1;
    for (int i = 0; i < int(std::size(styleNames)); ++i)
        if (style == QLatin1String(styleNames[i]))
            index = i;
    if (index < 0) {
        kit::Error::assign(
            error, makeError(TLFormatterError::InvalidFormat, tr("Unknown number style \u201c%1\u201d.").arg(style)));
        return nullptr;
    }
    // Locale and currency go in before the format, because setFormat() tries the pattern with
    // both.
    formatter->setLocale(list.value(QStringLiteral("locale")).toString());
    if (!formatter->setCurrencyCode(list.value(QStringLiteral("currency")).toString(), error))
        return nullptr;
    if (Style(index) == Style::Custom) {
        if (!formatter->setFormat(list.value(QStringLiteral("format")).toString(), error))
            return nullptr;
    } else {
        formatter->setNumberStyle(Style(index));
    }
    if (list.contains(QStringLiteral("minimum")))
        formatter->setMinimum(list.value(QStringLiteral("minimum")).toDouble());
    if (list.contains(QStringLiteral("maximum")))
        formatter->setMaximum(list.value(QStringLiteral("maximum")).toDouble());
    // setNumberStyle() checks nothing, so an unknown locale with a built-in style is first found
    // here.
    kit::Error failure;
    if (!formatter->sections(&failure)) {
        kit::Error::assign(error, failure);
        return nullptr;
    }
    return formatter;
}

std::shared_ptr<TLNumberFormatter> TLNumberFormatter::standardNumberFormatterWithTag(int tag) {
    if (tag == CurrencyTag) {
        auto formatter = std::make_shared<TLNumberFormatter>();
        formatter->setNumberStyle(Style::Currency);
        return formatter;
    }
    if (tag < 0 || tag >= int(std::size(standardPatterns)))
        return nullptr;
    // setFormat() finds the tag again by matching the pattern, so tag 4 gives a custom "0.00%"
    // formatter that carries tag 4.
    auto formatter = std::make_shared<TLNumberFormatter>();
    formatter->setFormat(QString::fromLatin1(standardPatterns[tag]));
    return formatter;
}

std::shared_ptr<TLNumberFormatter> TLNumberFormatter::currencyFormatterWithCurrencyCode(const QString& code) {
    if (!isKnownCurrencyCode(code))
        return nullptr;
    auto formatter = std::make_shared<TLNumberFormatter>();
    formatter->setNumberStyle(Style::Currency);
    formatter->setCurrencyCode(code);
    return formatter;
}

bool TLNumberFormatter::isKnownCurrencyCode(const QString& code) {
    // Filled once, on the first call. The codes are upper case and compared exactly, so "usd" is
    // unknown. If ICU can't list them, the set stays empty and no code is known.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* all = ucurr_openISOCurrencies(UCURR_ALL, &status);
        if (U_FAILURE(status))
            return set;
        int32_t length = 0;
        while (const char* next = uenum_next(all, &length, &status))
            set.insert(QString::fromLatin1(next, length));
        uenum_close(all);
        return set;
    }();
    return codes.contains(code);
}

std::shared_ptr<const TLNumberFormatter::FormattersAndExamples>
TLNumberFormatter::standardNumberFormattersAndExampleNumbers() {
    static std::shared_ptr<const FormattersAndExamples> list;
    static QString listLocale;
    const QString current = QLocale().name();
    // The list is made anew when the default locale's name changes, since its formatters may have
    // cached formats for the old one. A caller still holding the earlier list keeps it alive
    // through its own pointer.
    if (!list || listLocale != current) {
        const double examples[] = {1234.56, 1234.56, 1234, 0.25, 0.2567, 1234.56};
        auto fresh = std::make_shared<FormattersAndExamples>();
        for (int tag = 0; tag <= CurrencyTag; ++tag)
            fresh->append({standardNumberFormatterWithTag(tag), examples[tag]});
        list = fresh;
        listLocale = current;
    }
    return list;
}

QString TLFixNumberFormatString(const QString& pattern) {
    QString fixed = pattern.trimmed();
    // An odd count means a quote was left open: "0 'pcs" becomes "0 'pcs'". A doubled quote adds
    // two and so does not upset the test.
    if (fixed.count(QLatin1Char('\'')) % 2 != 0)
        fixed += QLatin1Char('\'');
    return fixed;
}
