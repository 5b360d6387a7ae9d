#pragma once

#include "Frameworks/ShortcutRecorder/SRCommon.h"

#include <QMetaType>
#include <QString>

#include <optional>

class QKeyEvent;

// Keys of a shortcut in its dictionary form.
inline const QString SRShortcutKeyKeyCode = QStringLiteral("keyCode");
inline const QString SRShortcutKeyModifierFlags = QStringLiteral("modifierFlags");
inline const QString SRShortcutKeyCharacters = QStringLiteral("characters");
inline const QString SRShortcutKeyCharactersIgnoringModifiers = QStringLiteral("charactersIgnoringModifiers");

// One shortcut value: a key (its code, and the characters it typed) and modifier flags. Two values are equal when
// key code, flags and characters are; what the key typed without modifiers is only a record of the event.
struct SRShortcut {
    quint16 keyCode = SRKeyCodeNone;
    quint32 modifierFlags = 0;
    std::optional<QString> characters;
    std::optional<QString> charactersIgnoringModifiers;

    // The value of a key press: the physical key from the native scan code, the characters the event typed and
    // those the key types on the layout in force without modifiers.
    static SRShortcut fromKeyEvent(const QKeyEvent& event);

    friend bool operator==(const SRShortcut& a, const SRShortcut& b) {
        return a.keyCode == b.keyCode && a.modifierFlags == b.modifierFlags && a.characters == b.characters;
    }
    friend bool operator!=(const SRShortcut& a, const SRShortcut& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(SRShortcut)
