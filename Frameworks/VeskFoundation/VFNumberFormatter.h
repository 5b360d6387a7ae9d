#pragma once

#include <QString>

#include <memory>
#include <optional>

// A decimal number formatter on ICU: formats and parses in a locale (empty: the user's), rounds half up to its
// fraction digits, and clamps parsed numbers to its range when asked. Not thread-safe.
class VFNumberFormatter {
public:
    explicit VFNumberFormatter(const QString& localeIdentifier = {});
    ~VFNumberFormatter();
    VFNumberFormatter(const VFNumberFormatter&) = delete;
    VFNumberFormatter& operator=(const VFNumberFormatter&) = delete;

    bool allowsFloats() const { return m_allowsFloats; }
    void setAllowsFloats(bool allows) { m_allowsFloats = allows; }
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits);
    std::optional<double> minimum() const { return m_minimum; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    std::optional<double> maximum() const { return m_maximum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }
    bool clampsToRange() const { return m_clampsToRange; }
    void setClampsToRange(bool clamps) { m_clampsToRange = clamps; }
    bool clampsToPrecision() const { return m_clampsToPrecision; }
    void setClampsToPrecision(bool clamps) { m_clampsToPrecision = clamps; }

    QString stringForNumber(double number) const;
    // None for an empty or unreadable text; else the number, clamped and rounded as set.
    std::optional<double> numberForString(const QString& text) const;
    // The number as this formatter would keep it (clamped to the range, rounded to the precision).
    double clamped(double number) const;

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
    bool m_allowsFloats = true;
    int m_maximumFractionDigits = 3;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    bool m_clampsToRange = false;
    bool m_clampsToPrecision = false;
};
