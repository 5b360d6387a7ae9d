#pragma once

#include <QString>

namespace kit {

// An appearance a window or the application may ask for; System follows the desktop's colour scheme.
enum class Appearance { System, Light, Dark };

// The appearance in effect: Light or Dark, never System.
inline bool isDarkAppearance(Appearance appearance) {
    return appearance == Appearance::Dark;
}

} // namespace kit
