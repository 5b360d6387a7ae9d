#pragma once

#include <QString>

// The texts of a key code on the keyboard layout in force (kit::KeyboardLayout). Keys that type no character
// (Return, the arrows, function keys...) have fixed texts: their key-equivalent character for the plain and literal
// forms, a glyph for the symbolic form and a name for the ASCII form. An empty text means the key has none.

enum class SRLayoutDirection { LeftToRight, RightToLeft };

// What the key types without modifiers, as a menu's key equivalent holds it ("k", "\r", U+F700 for Up).
class SRKeyCodeTransformer {
public:
    static const SRKeyCodeTransformer& shared();
    QString transformedValue(quint16 keyCode) const;
};

// The key's character as shortcuts store it: letters in upper case, as menus show them; with Shift among the
// implicit flags, what the key types with Shift ("!" for the 1 key).
class SRLiteralKeyCodeTransformer {
public:
    static const SRLiteralKeyCodeTransformer& shared();
    QString transformedValue(quint16 keyCode, quint32 implicitModifierFlags = 0) const;
};

// The key as a symbol: glyphs for keys without a character ("↩", "⇥", "←"), else what it types ("k").
class SRSymbolicKeyCodeTransformer {
public:
    static const SRSymbolicKeyCodeTransformer& shared();
    QString transformedValue(quint16 keyCode, quint32 implicitModifierFlags = 0, quint32 explicitModifierFlags = 0,
                             SRLayoutDirection direction = SRLayoutDirection::LeftToRight) const;
};

// The key in ASCII: names for keys without a character ("Return", "Left", "F5"), in the portable key names of
// QKeySequence, else the literal text.
class SRASCIILiteralKeyCodeTransformer {
public:
    static const SRASCIILiteralKeyCodeTransformer& shared();
    QString transformedValue(quint16 keyCode) const;
};
