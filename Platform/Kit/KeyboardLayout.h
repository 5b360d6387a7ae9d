#pragma once

#include <QString>

#include <memory>

namespace kit {

// What the keys of the keyboard layout in force type. Keys are XKB key codes (evdev code + 8), the numbers Qt
// reports as a key event's native scan code on X11 and Wayland alike.
class KeyboardLayoutProvider {
public:
    virtual ~KeyboardLayoutProvider() = default;
    // Names the layout in force; it changes when the user switches layouts. Empty when there is no layout.
    virtual QString identifier() = 0;
    // The text the key types with no modifier, or with Shift alone; empty when it types none (dead keys too).
    virtual QString text(quint32 xkbKeyCode, bool shift) = 0;
};

class KeyboardLayout {
public:
    // The provider in force: one set by setProvider, else the system's. On X11 the system's follows the display's
    // keymap and its layout switches; elsewhere (Wayland, offscreen) it is the configured layout (the XKB_DEFAULT_*
    // variables, else /etc/default/keyboard), and layout switches are not seen. Null when XKB has no keymap at all.
    static KeyboardLayoutProvider* current();
    // Replaces the system's provider (tests); null brings it back.
    static void setProvider(std::shared_ptr<KeyboardLayoutProvider> provider);

    // A layout compiled from XKB names ("us", "de" with an optional variant); null when XKB cannot compile them.
    static std::unique_ptr<KeyboardLayoutProvider> fromNames(const QString& layout, const QString& variant = {},
                                                             const QString& model = {}, const QString& options = {});
};

} // namespace kit
