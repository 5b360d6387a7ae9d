/*
 * Converts lengths held as plain numbers in a native unit to text in a display unit, and typed
 * text back to native numbers. The constructor parses the format and settles both units once, and
 * both directions rely on those results. Conversion goes through the units' sizes in points.
 * Writing answers bad input with an empty string, while reading returns an invalid QVariant and
 * sets an error.
 */
#include "Frameworks/TLDataTypes/TLLengthFormatter.h"

#include "Platform/Foundation/Error.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TLLengthFormatter", text);
}

TLLengthUnit findUnit(const QList<TLLengthUnit>& units, const QString& name, const TLLengthUnit& fallback) {
    for (const TLLengthUnit& unit : units)
        if (unit.name == name)
            return unit;
    return fallback;
}

} // namespace

QList<TLLengthUnit> TLLengthFormatter::lengthUnitDescriptors() {
    // Sizes are in points at 72 to the inch, so a centimetre is 72 / 2.54, about 28.35.
    return {{TLInchesUnitName, tr("in"), 72},
            {TLCentimetersUnitName, tr("cm"), 72 / 2.54},
            {TLMillimetersUnitName, tr("mm"), 72 / 25.4},
            {TLPointsUnitName, tr("pt"), 1},
            {TLPicasUnitName, tr("pc"), 12}};
}

QString TLLengthFormatter::defaultDisplayUnit() {
    return QLocale().measurementSystem() == QLocale::MetricSystem ? TLCentimetersUnitName : TLInchesUnitName;
}

TLLengthFormatter::TLLengthFormatter(const QString& format, QList<TLLengthUnit> units, const QString& nativeUnit,
                                     const QString& displayUnit)
    : m_format(format)
    , m_units(units.isEmpty() ? lengthUnitDescriptors() : std::move(units)) {
    // A part that is missing or not a number gives its default: "2" means at least 2 integer
    // digits and at most 3 decimals, while "2.15" is clamped to 10 decimals.
    const QStringList parts = format.split(QLatin1Char('.'));
    bool ok = false;
    const int integers = parts.value(0).toInt(&ok);
    m_minimumIntegerDigits = ok ? std::clamp(integers, 0, 20) : 0;
    const int fractions = parts.value(1).toInt(&ok);
    m_maximumFractionDigits = ok ? std::clamp(fractions, 0, 10) : 3;
    // The native unit comes first because an unknown display unit falls back to it.
    m_native = findUnit(m_units, nativeUnit, m_units.first());
    m_display = findUnit(m_units, displayUnit.isEmpty() ? defaultDisplayUnit() : displayUnit, m_native);
}

// Typed units match by abbreviation or full name in either case, so "IN" finds the unit shown as
// "in". The pointer leads into m_units and must not outlive it.
const TLLengthUnit* TLLengthFormatter::unitForAbbreviation(const QString& abbreviation) const {
    for (const TLLengthUnit& unit : m_units)
        if (unit.abbreviation.compare(abbreviation, Qt::CaseInsensitive) == 0 ||
            unit.name.compare(abbreviation, Qt::CaseInsensitive) == 0)
            return &unit;
    return nullptr;
}

QString TLLengthFormatter::stringForObjectValue(const QVariant& value) const {
    bool ok = false;
    const double native = value.toDouble(&ok);
    if (!ok || value.metaType().id() == QMetaType::QString || !std::isfinite(native))
        return {};
    // With inches native and centimetres shown the scale is about 0.3937, so 1 becomes 2.54.
    const double shown = native / displayUnitScale();
    QString number = QLocale().toString(shown, 'f', m_maximumFractionDigits);
    // Trailing zeros of the decimals go; "at most F decimals".
    const QString point = QLocale().decimalPoint();
    // Without this test a whole number such as 100 would lose its own zeros.
    if (number.contains(point)) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    // The sign is set aside so that padding goes behind it: with two integer digits, -1.5 becomes
    // -01.5.
    const bool negative = number.startsWith(QLocale().negativeSign());
    QString digits = negative ? number.mid(QLocale().negativeSign().size()) : number;
    const qsizetype integerLength = digits.contains(point) ? digits.indexOf(point) : digits.size();
    if (integerLength < m_minimumIntegerDigits)
        digits.prepend(QString(m_minimumIntegerDigits - integerLength, QLocale().zeroDigit().at(0)));
    return (negative ? QLocale().negativeSign() : QString()) + digits + QLatin1Char(' ') + m_display.abbreviation;
}

QVariant TLLengthFormatter::objectValueForString(const QString& string, kit::Error* error) const {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([-+]?[\\d.,\\s]*\\d[\\d.,]*|[-+]?[.,]\\d+)\\s*(\\p{L}*)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(string);
    auto fail = [&]() {
        kit::Error::assign(
            error, makeError(TLFormatterError::UnparsableValue, tr("\u201c%1\u201d is not a length.").arg(string)));
        return QVariant();
    };
    if (!match.hasMatch())
        return fail();
    bool ok = false;
    // The user's locale is tried first, then the C locale, so "1.5" can still be read where the
    // decimal point is a comma.
    double number = QLocale().toDouble(match.captured(1).trimmed(), &ok);
    if (!ok)
        number = QLocale::c().toDouble(match.captured(1).trimmed(), &ok);
    if (!ok)
        return fail();
    const TLLengthUnit* unit = match.captured(2).isEmpty() ? &m_display : unitForAbbreviation(match.captured(2));
    if (!unit)
        return fail();
    double native = number * unit->points / m_native.points;
    // Both limits are inclusive and compared in native units, after conversion. With inches native
    // and a maximum of 10, "20 in" becomes 10 when clipping and an OutOfRange error when not.
    const bool tooSmall = m_minimum && native < *m_minimum;
    const bool tooLarge = m_maximum && native > *m_maximum;
    if ((tooSmall || tooLarge) && !m_clips) {
        kit::Error::assign(error, makeError(TLFormatterError::OutOfRange,
                                            tr("The length \u201c%1\u201d is out of range.").arg(string)));
        return {};
    }
    if (tooSmall)
        native = *m_minimum;
    if (tooLarge)
        native = *m_maximum;
    return native;
}

std::shared_ptr<TLFormatter> TLLengthFormatter::copy() const {
    return std::make_shared<TLLengthFormatter>(*this);
}

// The format is compared as text, so "0.3" and "00.3" differ though they show lengths alike.
bool TLLengthFormatter::isEqualToFormatter(const TLFormatter& other) const {
    auto* length = dynamic_cast<const TLLengthFormatter*>(&other);
    return length && length->m_format == m_format && length->m_native.name == m_native.name &&
           length->m_display.name == m_display.name && length->m_minimum == m_minimum &&
           length->m_maximum == m_maximum && length->m_clips == m_clips;
}

QVariantMap TLLengthFormatter::propertyList() const {
    QVariantMap list{{QStringLiteral("kind"), QStringLiteral("length")},
                     {QStringLiteral("format"), m_format},
                     {QStringLiteral("nativeUnit"), m_native.name},
                     {QStringLiteral("displayUnit"), m_display.name},
                     {QStringLiteral("clips"), m_clips}};
    if (m_minimum)
        list.insert(QStringLiteral("minimum"), *m_minimum);
    if (m_maximum)
        list.insert(QStringLiteral("maximum"), *m_maximum);
    return list;
}
