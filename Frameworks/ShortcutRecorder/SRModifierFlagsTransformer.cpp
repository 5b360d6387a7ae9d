/*
 * Writes modifier flags as text by testing one bit after another and appending its glyph or name,
 * so the order of the tests is the order of the output.
 */
#include "Frameworks/ShortcutRecorder/SRModifierFlagsTransformer.h"

#include "Frameworks/ShortcutRecorder/SRCommon.h"

const SRModifierFlagsTransformer& SRModifierFlagsTransformer::shared() {
    static const SRModifierFlagsTransformer transformer;
    return transformer;
}

// Bits without a glyph are skipped: 0x120000 gives "⇧⌘".
QString SRModifierFlagsTransformer::transformedValue(quint32 flags) const {
    QString glyphs;
    if (flags & SRControlModifierFlag)
        glyphs += u'⌃';
    if (flags & SROptionModifierFlag)
        glyphs += u'⌥';
    if (flags & SRShiftModifierFlag)
        glyphs += u'⇧';
    if (flags & SRCommandModifierFlag)
        glyphs += u'⌘';
    return glyphs;
}

// Every name ends in "+", so a key can be appended directly: 0x120000 gives "Ctrl+Shift+", and no
// flags give "".
QString SRModifierFlagsTransformer::displayValue(quint32 flags) const {
    QString text;
    if (flags & SRControlModifierFlag)
        text += QStringLiteral("Meta+");
    if (flags & SRCommandModifierFlag)
        text += QStringLiteral("Ctrl+");
    if (flags & SROptionModifierFlag)
        text += QStringLiteral("Alt+");
    if (flags & SRShiftModifierFlag)
        text += QStringLiteral("Shift+");
    return text;
}
