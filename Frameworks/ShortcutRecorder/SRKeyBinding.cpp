/*
 * Converts key bindings between glyph text, a struct of key characters and modifier flags, and
 * QKeySequence's portable text. Glyph text is split into a run of leading modifier glyphs and the
 * key after it. Both portable text conversions go through that struct: one parses the glyphs and
 * then looks up a Qt key, the other looks up the character and then writes the glyphs. A
 * conversion that finds no single key returns empty text instead of a partial binding.
 */
#include "Frameworks/ShortcutRecorder/SRKeyBinding.h"

#include "Frameworks/ShortcutRecorder/SRCommon.h"
#include "Frameworks/ShortcutRecorder/SRModifierFlagsTransformer.h"
#include "Platform/Kit/MenuItem.h"

#include <QKeySequence>
#include <QLoggingCategory>
#include <QStringView>

Q_LOGGING_CATEGORY(lcKeyBinding, "tandrel.shortcutrecorder.binding")

namespace {

// Decides where the modifiers end and the key begins. A new glyph must be added both here and in
// flagForGlyph, or it would be read as part of the key.
const QString GlyphCharacters = QStringLiteral("⌃⌥⇧⌘^~$@");

quint32 flagForGlyph(QStringView glyph) {
    if (glyph == u"⇧" || glyph == u"$")
        return SRShiftModifierFlag;
    if (glyph == u"⌃" || glyph == u"^")
        return SRControlModifierFlag;
    if (glyph == u"⌥" || glyph == u"~")
        return SROptionModifierFlag;
    if (glyph == u"⌘" || glyph == u"@")
        return SRCommandModifierFlag;
    return 0;
}

} // namespace

SRKeyBinding SRKeyBinding::parse(const QString& text) {
    SRKeyBinding binding;
    if (text.isEmpty())
        return binding;
    const qsizetype n = text.size();
    // Starting at the last character keeps it out of the modifier run. In "⌥⌘G" the loop passes
    // both glyphs and the split stays at 2; in "⌘F5" it stops at the F, so the split is 1 and the
    // key is "F5".
    qsizetype split = n - 1;
    for (qsizetype i = 0; i < n - 1; ++i) {
        if (!GlyphCharacters.contains(text.at(i))) {
            split = i;
            break;
        }
    }
    const QStringView prefix = QStringView(text).left(split);
    for (qsizetype i = 0; i < prefix.size();) {
        // Composed sequences: a character with its combining marks, or a surrogate pair.
        qsizetype end = i + (prefix.at(i).isHighSurrogate() && i + 1 < prefix.size() ? 2 : 1);
        while (end < prefix.size() && prefix.at(end).isMark())
            ++end;
        const QStringView sequence = prefix.mid(i, end - i);
        if (const quint32 flag = flagForGlyph(sequence))
            binding.modifierFlags |= flag;
        else
            qCWarning(lcKeyBinding).noquote()
                << QStringLiteral("Ignoring unknown key command modifier flag \"%1\".").arg(sequence.toString());
        i = end;
    }
    binding.characters = text.mid(split);
    return binding;
}

// Modifiers come out in the transformer's fixed order and as its glyphs, so "@~G" parses and
// returns as "⌥⌘G".
QString SRKeyBinding::glyphString() const {
    if (!characters)
        return {};
    return SRModifierFlagsTransformer::shared().transformedValue(modifierFlags) + *characters;
}

QString SRKeyBinding::portableTextFromGlyphString(const QString& glyphs) {
    const SRKeyBinding binding = parse(glyphs);
    // The kit looks up one UTF-16 unit, so a longer key such as "F5" has no portable text here.
    if (!binding.characters || binding.characters->size() != 1)
        return {};
    const std::optional<Qt::Key> key = kit::keyForKeyEquivalentCharacter(binding.characters->at(0));
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(SRQtModifiersFromFlags(binding.modifierFlags), *key))
        .toString(QKeySequence::PortableText);
}

QString SRKeyBinding::glyphStringFromPortableText(const QString& portableText) {
    const QKeySequence sequence = QKeySequence::fromString(portableText, QKeySequence::PortableText);
    // Rejects empty text as well as chords of several steps, such as "Ctrl+K, Ctrl+C", which a
    // single binding cannot hold.
    if (sequence.count() != 1)
        return {};
    const QKeyCombination combination = sequence[0];
    const std::optional<QChar> character = kit::keyEquivalentCharacterForKey(combination.key());
    if (!character)
        return {};
    SRKeyBinding binding;
    binding.characters = QString(*character);
    binding.modifierFlags = SRFlagsFromQtModifiers(combination.keyboardModifiers());
    return binding.glyphString();
}
