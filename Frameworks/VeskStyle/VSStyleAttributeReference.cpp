/*
 * Holds a checked value for one attribute of one style; setting it changes only this object, and
 * the style is merely read.
 */
#include "Frameworks/VeskStyle/VSStyleAttributeReference.h"

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Error.h"

VSStyleAttributeReference::VSStyleAttributeReference(std::shared_ptr<VSStyle> style, const VSStyleAttribute* attribute)
    : m_style(std::move(style))
    , m_attribute(attribute) {}

bool VSStyleAttributeReference::setValue(const QVariant& value, kit::Error* error) {
    bool ok = false;
    // Without an attribute ok stays false, so even null is refused.
    const QVariant validated = m_attribute ? m_attribute->validatedValue(value, &ok) : QVariant();
    if (!ok) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                                   QStringLiteral("The value is not valid for the style attribute "
                                                                  "\u201c%1\u201d.")
                                                       .arg(m_attribute ? m_attribute->key() : QString())));
        // The value set earlier is kept on failure.
        return false;
    }
    m_value = validated;
    return true;
}

// Asks the style each time and ignores the value held here; null if either the style or the
// attribute is missing.
QVariant VSStyleAttributeReference::currentValue() const {
    return m_style && m_attribute ? m_style->valueForAttribute(m_attribute) : QVariant();
}
