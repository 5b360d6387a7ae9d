/*
 * Reads reach the filtered style by inheritance, as its only cascade style, while permitted writes
 * are forwarded to it and so never land in the filter itself.
 */
#include "Frameworks/VeskStyle/VSFilteredStyle.h"

// The base class is initialized before the members, so filteredStyle is still intact there and is
// moved from only afterwards.
VSFilteredStyle::VSFilteredStyle(std::shared_ptr<VSStyle> filteredStyle,
                                 QSet<const VSStyleAttribute*> allowedAttributes)
    : VSStyle(filteredStyle ? filteredStyle->context() : nullptr, filteredStyle ? filteredStyle->owner() : nullptr)
    , m_filtered(std::move(filteredStyle))
    , m_allowed(std::move(allowedAttributes)) {
    if (m_filtered)
        setCascadeStyles({m_filtered});
}

bool VSFilteredStyle::setValue(const QVariant& value, const VSStyleAttribute* attribute, bool isExplicitUserAction) {
    if (!m_filtered || !allowsAttribute(attribute))
        return false;
    return m_filtered->setValue(value, attribute, isExplicitUserAction);
}
