#pragma once

#include "Frameworks/TLDataTypes/TLFormatter.h"

#include <QList>

#include <optional>

inline const QString TLInchesUnitName = QStringLiteral("inches");
inline const QString TLCentimetersUnitName = QStringLiteral("centimeters");
inline const QString TLMillimetersUnitName = QStringLiteral("millimeters");
inline const QString TLPointsUnitName = QStringLiteral("points");
inline const QString TLPicasUnitName = QStringLiteral("picas");

// A unit of length: its name, the abbreviation shown after numbers, and its size in points.
struct TLLengthUnit {
    QString name;
    QString abbreviation;
    double points = 1;
};

// Lengths held in a native unit and shown in a display unit ("1.25 in", "3.2 cm"). The format "I.F" asks
// for at least I integer digits and at most F decimals. Reading accepts any known unit's abbreviation (or
// none: the display unit) and, by default, clips values outside the minimum and maximum instead of refusing
// them.
class TLLengthFormatter : public TLFormatter {
public:
    explicit TLLengthFormatter(const QString& format = QStringLiteral("0.3"),
                               QList<TLLengthUnit> units = lengthUnitDescriptors(),
                               const QString& nativeUnit = TLInchesUnitName, const QString& displayUnit = {});

    // Inches, centimetres, millimetres, points and picas.
    static QList<TLLengthUnit> lengthUnitDescriptors();
    // Centimetres where the user's locale measures in metric, inches elsewhere.
    static QString defaultDisplayUnit();

    QString format() const { return m_format; }
    QString nativeUnit() const { return m_native.name; }
    QString displayUnit() const { return m_display.name; }
    // Native units in one display unit.
    double displayUnitScale() const { return m_display.points / m_native.points; }

    // In native units.
    std::optional<double> minimum() const { return m_minimum; }
    std::optional<double> maximum() const { return m_maximum; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }
    bool clipsToRange() const { return m_clips; }
    void setClipsToRange(bool clips) { m_clips = clips; }

    QString stringForObjectValue(const QVariant& value) const override;
    QVariant objectValueForString(const QString& string, kit::Error* error = nullptr) const override;
    std::shared_ptr<TLFormatter> copy() const override;
    bool isEqualToFormatter(const TLFormatter& other) const override;
    QVariantMap propertyList() const override;

private:
    const TLLengthUnit* unitForAbbreviation(const QString& abbreviation) const;

    QString m_format;
    int m_minimumIntegerDigits = 0;
    int m_maximumFractionDigits = 3;
    QList<TLLengthUnit> m_units;
    TLLengthUnit m_native;
    TLLengthUnit m_display;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    bool m_clips = true;
};
