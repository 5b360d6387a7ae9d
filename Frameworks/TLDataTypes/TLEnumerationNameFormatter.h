#pragma once

#include "Frameworks/TLDataTypes/TLFormatter.h"

#include <functional>

// Values of a pop-up list column shown by their names. The list belongs to the model: the formatter is
// given how to name a value and how to find the value for a name (null when there is none).
class TLEnumerationNameFormatter : public TLFormatter {
public:
    using NameForValue = std::function<QString(const QVariant&)>;
    using ValueForName = std::function<QVariant(const QString&)>;

    TLEnumerationNameFormatter(NameForValue nameForValue, ValueForName valueForName);

    QString stringForObjectValue(const QVariant& value) const override;
    // Blank text reads as no value (a null QVariant without an error); an unknown name is an error.
    QVariant objectValueForString(const QString& string, kit::Error* error = nullptr) const override;
    std::shared_ptr<TLFormatter> copy() const override;
    // Formatters of the same list (the same functions) are not comparable; only identity counts.
    bool isEqualToFormatter(const TLFormatter& other) const override { return &other == this; }
    QVariantMap propertyList() const override;

private:
    NameForValue m_nameForValue;
    ValueForName m_valueForName;
};
