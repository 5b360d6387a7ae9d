#pragma once

#include "Frameworks/TLDataTypes/TLFormatter.h"

#include <QList>

#include <optional>
#include <utility>

// Numbers of a column, through ICU: a style (decimal, percent, scientific, currency) or a custom pattern
// of up to three sections, "positive;zero;negative" (an empty section falls back to the positive one).
// Values are doubles; percent formats show fractions (0.25 is "25%").
class TLNumberFormatter : public TLFormatter {
public:
    enum class Style { Decimal, Percent, Scientific, Currency, Custom };
    // Standard formats, by tag (-1: none).
    enum StandardTag {
        NotStandard = -1,
        ThousandsWithDecimal = 0,
        NoThousandsWithDecimal = 1,
        NoThousandsNoDecimal = 2,
        PercentNoDecimal = 3,
        PercentWithDecimal = 4,
        CurrencyTag = 5
    };

    TLNumberFormatter(); // decimal style
    TLNumberFormatter(const TLNumberFormatter& other);
    TLNumberFormatter& operator=(const TLNumberFormatter& other);
    ~TLNumberFormatter() override;

    Style numberStyle() const { return m_style; }
    void setNumberStyle(Style style); // Custom keeps the current pattern

    // The custom pattern (empty for a style). setFormat makes the formatter custom; false, and nothing
    // changes, for a pattern ICU can't use. An empty pattern goes back to the decimal style.
    QString format() const { return m_format; }
    bool setFormat(const QString& pattern, kit::Error* error = nullptr);
    // The shortest pattern that gives this formatter's output: the custom pattern, or the style's pattern
    // in the locale.
    QString minimalFormat() const;

    int standardFormatterTag() const { return m_standardTag; }

    // ISO 4217 code; empty: the locale's currency.
    QString currencyCode() const { return m_currencyCode; }
    bool setCurrencyCode(const QString& code, kit::Error* error = nullptr);
    QString locale() const { return m_locale; } // empty: the current locale
    void setLocale(const QString& identifier);

    // Values read outside these give an error; formatting is not limited.
    std::optional<double> minimum() const { return m_minimum; }
    std::optional<double> maximum() const { return m_maximum; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }

    QString stringFromNumber(double number) const;
    std::optional<double> numberFromString(const QString& string, kit::Error* error = nullptr) const;

    QString stringForObjectValue(const QVariant& value) const override;
    QVariant objectValueForString(const QString& string, kit::Error* error = nullptr) const override;
    std::shared_ptr<TLFormatter> copy() const override;
    bool isEqualToFormatter(const TLFormatter& other) const override;
    QVariantMap propertyList() const override;
    static std::shared_ptr<TLNumberFormatter> fromPropertyList(const QVariantMap& list, kit::Error* error = nullptr);

    static std::shared_ptr<TLNumberFormatter> standardNumberFormatterWithTag(int tag); // null for an unknown tag
    // Null for a code that is not an ISO 4217 currency.
    static std::shared_ptr<TLNumberFormatter> currencyFormatterWithCurrencyCode(const QString& code);
    static bool isKnownCurrencyCode(const QString& code);
    // The standard formatters in tag order with an example number each. The same list object is returned
    // until the current locale changes.
    using FormattersAndExamples = QList<std::pair<std::shared_ptr<TLNumberFormatter>, double>>;
    static std::shared_ptr<const FormattersAndExamples> standardNumberFormattersAndExampleNumbers();

private:
    struct Sections;
    const Sections* sections(kit::Error* error) const;
    void invalidate();

    Style m_style = Style::Decimal;
    int m_standardTag = NotStandard;
    QString m_format;
    QString m_currencyCode;
    QString m_locale;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    mutable std::unique_ptr<Sections> m_sections;
};

// Repairs a typed number pattern: surrounding white space goes and an unterminated quote is closed.
// Empty for an empty or blank pattern.
QString TLFixNumberFormatString(const QString& pattern);
