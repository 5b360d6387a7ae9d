/*
 * Turns a Qt key event into a shortcut value, keeping the physical key apart from the text it
 * typed.
 */
#include "Frameworks/ShortcutRecorder/SRShortcut.h"

#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"

#include <QKeyEvent>

SRShortcut SRShortcut::fromKeyEvent(const QKeyEvent& event) {
    SRShortcut shortcut;
    const int code = SRKeyCodeFromXkbKeyCode(event.nativeScanCode());
    // A negative code means no match: it becomes SRKeyCodeNone, and the plain characters below
    // stay unset.
    shortcut.keyCode = code < 0 ? quint16(SRKeyCodeNone) : quint16(code);
    shortcut.modifierFlags = SRFlagsFromQtModifiers(event.modifiers());
    if (!event.text().isEmpty())
        shortcut.characters = event.text();
    if (code >= 0) {
        const QString plain = SRKeyCodeTransformer::shared().transformedValue(quint16(code));
        if (!plain.isEmpty())
            shortcut.charactersIgnoringModifiers = plain;
    }
    return shortcut;
}
