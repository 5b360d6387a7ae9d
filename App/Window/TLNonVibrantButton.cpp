/*
 * An inherited dark appearance passes through unchanged; whatever else is inherited becomes plain
 * Light.
 */
#include "App/Window/TLNonVibrantButton.h"

#include "Frameworks/VeskAppKit/VAAppearance.h"

kit::Appearance TLNonVibrantButton::effectiveAppearance() const {
    const kit::Appearance inherited = VA_inheritedAppearance(this);
    return VA_isDarkAppearance(inherited) ? inherited : kit::Appearance::Light;
}
