#pragma once

#include "Frameworks/ShortcutRecorder/SRShortcut.h"

#include <Qt>

// A shortcut as a kit menu item's key equivalent: the character (letters in lower case; Shift goes to the mask)
// and the modifier mask (command as Ctrl). A shortcut without a key gives an empty key equivalent.
class SRKeyEquivalentTransformer {
public:
    static const SRKeyEquivalentTransformer& shared();
    QString transformedValue(const SRShortcut& shortcut) const;
};

class SRKeyEquivalentModifierMaskTransformer {
public:
    static const SRKeyEquivalentModifierMaskTransformer& shared();
    Qt::KeyboardModifiers transformedValue(const SRShortcut& shortcut) const;
};
