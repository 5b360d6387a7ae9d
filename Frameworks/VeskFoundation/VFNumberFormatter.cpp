/*
 * Wraps one ICU number format, made in the constructor for the locale and then used for both
 * formatting and parsing. Parsed numbers pass through clamped(), while stringForNumber formats its
 * argument without applying the range. When ICU supplies no format at all, formatting falls back
 * on QString::number and parsing gives no number.
 */
#include "Frameworks/VeskFoundation/VFNumberFormatter.h"

#include <QLocale>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>

struct VFNumberFormatter::Icu {
    std::unique_ptr<icu::NumberFormat> format;
};

namespace {
icu::UnicodeString toUnicode(const QString& string) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(string.utf16()), int32_t(string.size()));
}
QString fromUnicode(const icu::UnicodeString& string) {
    return QString(reinterpret_cast<const QChar*>(string.getBuffer()), string.length());
}
} // namespace

VFNumberFormatter::VFNumberFormatter(const QString& localeIdentifier)
    : m_icu(std::make_unique<Icu>()) {
    const QByteArray name = (localeIdentifier.isEmpty() ? QLocale().name() : localeIdentifier).toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    m_icu->format.reset(icu::NumberFormat::createInstance(icu::Locale::createFromName(name.constData()), status));
    if (U_FAILURE(status) || !m_icu->format) {
        // ICU functions return at once when handed a failed status, so it must be reset before the
        // root locale is tried.
        status = U_ZERO_ERROR;
        m_icu->format.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), status));
    }
    if (m_icu->format) {
        m_icu->format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
        m_icu->format->setMinimumFractionDigits(0);
        m_icu->format->setMaximumFractionDigits(m_maximumFractionDigits);
    }
}

// Defaulted here because unique_ptr needs the complete Icu type to delete it.
VFNumberFormatter::~VFNumberFormatter() = default;

void VFNumberFormatter::setMaximumFractionDigits(int digits) {
    m_maximumFractionDigits = std::max(0, digits);
    if (m_icu->format)
        m_icu->format->setMaximumFractionDigits(m_allowsFloats ? m_maximumFractionDigits : 0);
}

double VFNumberFormatter::clamped(double number) const {
    if (m_clampsToRange) {
        if (m_minimum && number < *m_minimum)
            number = *m_minimum;
        if (m_maximum && number > *m_maximum)
            number = *m_maximum;
    }
    // Without floats the number is rounded to a whole one even when m_clampsToPrecision is off.
    if (m_clampsToPrecision || !m_allowsFloats) {
        const int digits = m_allowsFloats ? m_maximumFractionDigits : 0;
        // With 2 digits the scale is 100: -1.236 gives floor(123.6 + 0.5) = 124, then -1.24.
        const double scale = std::pow(10.0, digits);
        // Half up, away from zero at the midpoint.
        number = std::copysign(std::floor(std::fabs(number) * scale + 0.5), number) / scale;
    }
    return number;
}

QString VFNumberFormatter::stringForNumber(double number) const {
    if (!m_icu->format)
        return QString::number(number);
    // setAllowsFloats only stores its flag, so the ICU format is brought into line here, before
    // use.
    if (m_icu->format->getMaximumFractionDigits() != (m_allowsFloats ? m_maximumFractionDigits : 0))
        m_icu->format->setMaximumFractionDigits(m_allowsFloats ? m_maximumFractionDigits : 0);
    icu::UnicodeString text;
    m_icu->format->format(number, text);
    return fromUnicode(text);
}

std::optional<double> VFNumberFormatter::numberForString(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_icu->format)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Formattable result;
    icu::ParsePosition position(0);
    const icu::UnicodeString unicode = toUnicode(trimmed);
    m_icu->format->parse(unicode, result, position);
    // ICU stops quietly at the first character it can't read, so "12abc" would pass as 12 without
    // this test of the end position.
    if (position.getIndex() != unicode.length() || position.getErrorIndex() >= 0)
        return std::nullopt;
    // Whole numbers may come back from ICU as integers; getDouble converts those too.
    const double number = result.getDouble(status);
    if (U_FAILURE(status) || !std::isfinite(number))
        return std::nullopt;
    return clamped(number);
}
