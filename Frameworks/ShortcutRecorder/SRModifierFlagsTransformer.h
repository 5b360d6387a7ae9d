#pragma once

#include <QString>

// Modifier flags as text. Archives and set files keep the glyphs ("⌃⌥⇧⌘", in that order); people on this platform
// read the display form ("Meta+Ctrl+Alt+Shift+", the order and names of QKeySequence's portable text).
class SRModifierFlagsTransformer {
public:
    static const SRModifierFlagsTransformer& shared();
    QString transformedValue(quint32 modifierFlags) const;
    QString displayValue(quint32 modifierFlags) const;
};
