/*
 * Turns a key code into text in four forms: plain, literal, symbolic and ASCII. Each looks first
 * in a table of fixed keys, then among the function keys, and falls back on the current keyboard
 * layout for the rest. The literal form refines the plain one by upper-casing, and the ASCII form
 * ends in the literal one. The transformers hold no state, so a layout change shows in the next
 * call.
 */
#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"

#include "Frameworks/ShortcutRecorder/SRCommon.h"
#include "Platform/Kit/KeyboardLayout.h"

namespace {

// One key with its three fixed texts: the character serves the plain and literal forms, the glyph
// the symbolic form and the name the ASCII form.
struct FixedKey {
    quint16 code;
    char16_t character; // the key equivalent's character
    const char16_t* glyph;
    const char* name;
};

// Keys whose text does not come from the layout.
constexpr FixedKey FixedKeys[] = {
    {SRKeyCodeReturn, u'\r', u"↩", "Return"},
    {SRKeyCodeTab, u'\t', u"⇥", "Tab"},
    {SRKeyCodeDelete, 0x08, u"⌫", "Backspace"},
    {SRKeyCodeEscape, 0x1b, u"⎋", "Esc"},
    {SRKeyCodeKeypadClear, 0xF739, u"⌧", "Clear"},
    {SRKeyCodeKeypadEnter, 0x03, u"⌤", "Enter"},
    {SRKeyCodeHelp, 0xF746, u"?⃝", "Help"},
    {SRKeyCodeHome, 0xF729, u"↖", "Home"},
    {SRKeyCodePageUp, 0xF72C, u"⇞", "PgUp"},
    {SRKeyCodeForwardDelete, 0xF728, u"⌦", "Del"},
    {SRKeyCodeEnd, 0xF72B, u"↘", "End"},
    {SRKeyCodePageDown, 0xF72D, u"⇟", "PgDown"},
    {SRKeyCodeLeftArrow, 0xF702, u"←", "Left"},
    {SRKeyCodeRightArrow, 0xF703, u"→", "Right"},
    {SRKeyCodeDownArrow, 0xF701, u"↓", "Down"},
    {SRKeyCodeUpArrow, 0xF700, u"↑", "Up"},
};

// The result points into the static table, so callers neither free it nor have to copy it. Null
// sends them on to the other sources.
const FixedKey* fixedKey(quint16 code) {
    for (const FixedKey& key : FixedKeys) {
        if (key.code == code)
            return &key;
    }
    return nullptr;
}

// Modifier and media keys type nothing and have no name of their own here.
bool typesNothing(quint16 code) {
    // The first range ends at 63 because 64 is F17, which has a text of its own.
    return (code >= 54 && code <= 63) || (code >= 72 && code <= 74);
}

QString layoutText(quint16 code, bool shift) {
    if (typesNothing(code))
        return {};
    const quint32 xkb = SRXkbKeyCodeFromKeyCode(code);
    kit::KeyboardLayoutProvider* layout = kit::KeyboardLayout::current();
    // Code 0 means the key has no place on a PC keyboard, and without a layout provider there is
    // nobody to ask. Both end as "no text".
    if (!xkb || !layout)
        return {};
    const QString text = layout->text(xkb, shift);
    // Control characters (a layout's Return or Escape) are not key texts.
    if (text.size() == 1 && text.at(0).unicode() < 0x20)
        return {};
    return text;
}

// The order matters: fixed and function keys must be settled before the layout is asked, since it
// may give a control character or nothing for them.
QString plainText(quint16 code, bool shift) {
    if (const FixedKey* key = fixedKey(code))
        return QString(QChar(key->character));
    // Function keys have consecutive characters starting at U+F704 for F1: F5 gives U+F708 and F20
    // gives U+F717.
    if (const int f = SRFunctionKeyNumber(code))
        return QString(QChar(char16_t(0xF704 + f - 1)));
    return layoutText(code, shift);
}

} // namespace

const SRKeyCodeTransformer& SRKeyCodeTransformer::shared() {
    static const SRKeyCodeTransformer transformer;
    return transformer;
}

QString SRKeyCodeTransformer::transformedValue(quint16 keyCode) const {
    return plainText(keyCode, false);
}

const SRLiteralKeyCodeTransformer& SRLiteralKeyCodeTransformer::shared() {
    static const SRLiteralKeyCodeTransformer transformer;
    return transformer;
}

// Of the flags just Shift counts, and it selects the layout's shifted text. Upper-casing comes
// after that: "k" becomes "K", while "ß" stays because its single-character upper case is itself.
QString SRLiteralKeyCodeTransformer::transformedValue(quint16 keyCode, quint32 implicitModifierFlags) const {
    QString text = plainText(keyCode, implicitModifierFlags & SRShiftModifierFlag);
    // One letter in upper case, as a menu shows its key; longer texts (and letters without one) stay as typed.
    if (text.size() == 1 && text.at(0).isLower() && text.at(0).toUpper() != text.at(0))
        text = text.at(0).toUpper();
    return text;
}

const SRSymbolicKeyCodeTransformer& SRSymbolicKeyCodeTransformer::shared() {
    static const SRSymbolicKeyCodeTransformer transformer;
    return transformer;
}

// The explicit flags have no effect on the result. Right-to-left direction swaps the glyphs of the
// two horizontal arrows and leaves the other keys alone.
QString SRSymbolicKeyCodeTransformer::transformedValue(quint16 keyCode, quint32 implicitModifierFlags, quint32,
                                                       SRLayoutDirection direction) const {
    if (const FixedKey* key = fixedKey(keyCode)) {
        if (direction == SRLayoutDirection::RightToLeft && keyCode == SRKeyCodeLeftArrow)
            return QStringLiteral("→");
        if (direction == SRLayoutDirection::RightToLeft && keyCode == SRKeyCodeRightArrow)
            return QStringLiteral("←");
        return QString::fromUtf16(key->glyph);
    }
    // Space is not in FixedKeys because its plain text is what the layout types. It is caught
    // here, or the symbol would be an invisible blank.
    if (keyCode == SRKeyCodeSpace)
        return QStringLiteral("␣");
    if (const int f = SRFunctionKeyNumber(keyCode))
        return QStringLiteral("F%1").arg(f);
    return plainText(keyCode, implicitModifierFlags & SRShiftModifierFlag);
}

const SRASCIILiteralKeyCodeTransformer& SRASCIILiteralKeyCodeTransformer::shared() {
    static const SRASCIILiteralKeyCodeTransformer transformer;
    return transformer;
}

QString SRASCIILiteralKeyCodeTransformer::transformedValue(quint16 keyCode) const {
    if (const FixedKey* key = fixedKey(keyCode))
        return QString::fromLatin1(key->name);
    if (keyCode == SRKeyCodeSpace)
        return QStringLiteral("Space");
    if (const int f = SRFunctionKeyNumber(keyCode))
        return QStringLiteral("F%1").arg(f);
    // No flags are passed, so the text is the unshifted one: the 1 key gives "1" and the K key
    // gives "K".
    return SRLiteralKeyCodeTransformer::shared().transformedValue(keyCode);
}
