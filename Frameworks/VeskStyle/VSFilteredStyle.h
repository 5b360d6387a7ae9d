#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"

#include <QSet>

// Another style seen through a filter: it reads as that style and passes on writes to the attributes
// it allows (limited styling); other writes are refused.
class VSFilteredStyle : public VSStyle {
public:
    VSFilteredStyle(std::shared_ptr<VSStyle> filteredStyle, QSet<const VSStyleAttribute*> allowedAttributes);

    const std::shared_ptr<VSStyle>& filteredStyle() const { return m_filtered; }
    bool allowsAttribute(const VSStyleAttribute* attribute) const { return m_allowed.contains(attribute); }

    bool setValue(const QVariant& value, const VSStyleAttribute* attribute, bool isExplicitUserAction) override;

private:
    std::shared_ptr<VSStyle> m_filtered;
    QSet<const VSStyleAttribute*> m_allowed;
};
