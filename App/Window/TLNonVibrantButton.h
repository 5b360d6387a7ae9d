#pragma once

#include "Platform/Kit/Appearance.h"
#include "Platform/Kit/Button.h"

// A button that never takes a light vibrant look: it keeps the plain light appearance unless the appearance it
// inherits is dark, which it follows.
class TLNonVibrantButton : public kit::Button {
    Q_OBJECT
public:
    using kit::Button::Button;

    // There is no vibrancy on this desktop; the answer only says the button refuses it.
    bool allowsVibrancy() const { return false; }
    kit::Appearance effectiveAppearance() const;
};
