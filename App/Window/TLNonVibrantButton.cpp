#include "App/Window/TLNonVibrantButton.h"

#include "Frameworks/VeskAppKit/VAAppearance.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

kit::Appearance TLNonVibrantButton::effectiveAppearance() const {
    const auto* window = qobject_cast<const kit::Window*>(this->window());
    const kit::Appearance inherited =
        window ? window->effectiveAppearance() : kit::Application::shared().effectiveAppearance();
    return VA_isDarkAppearance(inherited) ? inherited : kit::Appearance::Light;
}
