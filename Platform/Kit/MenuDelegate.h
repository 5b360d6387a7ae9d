#pragma once

class QKeySequence;

namespace kit {

class Menu;

// Told about a menu's life; menuNeedsUpdate runs before the menu's items are validated for display.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(Menu& /*menu*/) {}
    virtual void menuWillOpen(Menu& /*menu*/) {}
    virtual void menuDidClose(Menu& /*menu*/) {}
    // Answering false keeps the menu from being filled to match a key equivalent.
    virtual bool menuHasKeyEquivalent(Menu& /*menu*/, const QKeySequence& /*key*/) { return true; }
};

} // namespace kit
