#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"

// A responder that knows the styles editing commands act on (the selected rows' styles, or the edited text's).
class TLEffectiveStyleSelection {
public:
    virtual ~TLEffectiveStyleSelection() = default;
    virtual VSStyleList effectiveSelectedStyles() const = 0;
};
