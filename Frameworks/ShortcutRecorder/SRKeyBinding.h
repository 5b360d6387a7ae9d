#pragma once

#include <QString>

#include <optional>

// A key binding in its glyph form: modifier glyphs, then the key ("⌥⌘G"; the glyphs are "⌃⌥⇧⌘" or the
// key-binding symbols "^~$@"). Archives, set files and shipped bindings use it.
struct SRKeyBinding {
    std::optional<QString> characters; // none: no key
    quint32 modifierFlags = 0;

    // Parses the glyph form. The last character always belongs to the key, so "⌘^" is command with the key "^";
    // a lone glyph is a key of its own. Empty text gives no key and no flags.
    static SRKeyBinding parse(const QString& text);
    // The glyph form back; flags without a key give empty text (they would read back as a key of their own).
    QString glyphString() const;

    // The same binding in QKeySequence's portable text ("Ctrl+Alt+G"), and back. Keys are the kit's key-equivalent
    // characters (U+F700 for Up, "\r" for Return); empty text when there is no such key.
    static QString portableTextFromGlyphString(const QString& glyphs);
    static QString glyphStringFromPortableText(const QString& portableText);
};
