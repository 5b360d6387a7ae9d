#pragma once

#include <Qt>
#include <QtGlobal>

// Modifier flags as archives and set files keep them (one bit per modifier key).
enum SRModifierFlag : quint32 {
    SRShiftModifierFlag = 0x20000,
    SRControlModifierFlag = 0x40000,
    SROptionModifierFlag = 0x80000,
    SRCommandModifierFlag = 0x100000,
    SRFunctionModifierFlag = 0x800000,
};
inline constexpr quint32 SRCocoaModifierFlagsMask =
    SRShiftModifierFlag | SRControlModifierFlag | SROptionModifierFlag | SRCommandModifierFlag;

// Key codes: the numbering archives and shipped bindings are written in, one code per physical key. Only the
// codes the layer refers to by name are listed; SRKeyCodeFromXkbKeyCode maps every key of a PC keyboard.
enum SRKeyCode : quint16 {
    SRKeyCodeA = 0,
    SRKeyCodeK = 40,
    SRKeyCodeReturn = 36,
    SRKeyCodeTab = 48,
    SRKeyCodeSpace = 49,
    SRKeyCodeDelete = 51,
    SRKeyCodeEscape = 53,
    SRKeyCodeFunction = 63,
    SRKeyCodeKeypadClear = 71,
    SRKeyCodeKeypadEnter = 76,
    SRKeyCodeHelp = 114,
    SRKeyCodeHome = 115,
    SRKeyCodePageUp = 116,
    SRKeyCodeForwardDelete = 117,
    SRKeyCodeEnd = 119,
    SRKeyCodePageDown = 121,
    SRKeyCodeLeftArrow = 123,
    SRKeyCodeRightArrow = 124,
    SRKeyCodeDownArrow = 125,
    SRKeyCodeUpArrow = 126,
    SRKeyCodeNone = 0xFFFF,
};

// The physical key behind an XKB key code (Qt's native scan code: evdev + 8); -1 for keys without a code.
int SRKeyCodeFromXkbKeyCode(quint32 xkbKeyCode);
// The XKB key code of a key code; 0 when no PC key has it.
quint32 SRXkbKeyCodeFromKeyCode(quint16 keyCode);
// Function keys F1..F20 answer their number, other keys 0.
int SRFunctionKeyNumber(quint16 keyCode);

// Modifier flags and Qt's modifiers: command is Ctrl, control is Meta, option is Alt, as the kit's menus map them.
Qt::KeyboardModifiers SRQtModifiersFromFlags(quint32 flags);
quint32 SRFlagsFromQtModifiers(Qt::KeyboardModifiers modifiers);
