#pragma once

#include <QMetaType>
#include <QVariant>

#include <memory>

namespace kit {
class Error;
}
class VSStyle;
class VSStyleAttribute;

// A value on its way into one attribute of one style (scripts build one, fill it and hand it to the style's
// setValue). The value is checked against the attribute when it is set.
class VSStyleAttributeReference {
public:
    VSStyleAttributeReference() = default;
    VSStyleAttributeReference(std::shared_ptr<VSStyle> style, const VSStyleAttribute* attribute);

    const std::shared_ptr<VSStyle>& style() const { return m_style; }
    const VSStyleAttribute* attribute() const { return m_attribute; }

    // False, with an error, for a value the attribute can't take; null clears.
    bool setValue(const QVariant& value, kit::Error* error = nullptr);
    const QVariant& value() const { return m_value; }
    // The style's current value of the attribute.
    QVariant currentValue() const;

    bool operator==(const VSStyleAttributeReference& other) const {
        return m_style == other.m_style && m_attribute == other.m_attribute && m_value == other.m_value;
    }

private:
    std::shared_ptr<VSStyle> m_style;
    const VSStyleAttribute* m_attribute = nullptr;
    QVariant m_value;
};

Q_DECLARE_METATYPE(VSStyleAttributeReference)
