#include "Frameworks/ShortcutRecorder/SRKeyEquivalentTransformer.h"

#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"

const SRKeyEquivalentTransformer& SRKeyEquivalentTransformer::shared() {
    static const SRKeyEquivalentTransformer transformer;
    return transformer;
}

QString SRKeyEquivalentTransformer::transformedValue(const SRShortcut& shortcut) const {
    // The characters when there are some (a shifted "!" stays "!"), else what the key types.
    QString key = shortcut.characters.value_or(QString());
    if (key.isEmpty() && shortcut.keyCode != SRKeyCodeNone)
        key = SRKeyCodeTransformer::shared().transformedValue(shortcut.keyCode);
    if (key.size() == 1 && key.at(0).isUpper())
        key = key.toLower(); // an upper-case key equivalent would add Shift by itself
    return key;
}

const SRKeyEquivalentModifierMaskTransformer& SRKeyEquivalentModifierMaskTransformer::shared() {
    static const SRKeyEquivalentModifierMaskTransformer transformer;
    return transformer;
}

Qt::KeyboardModifiers SRKeyEquivalentModifierMaskTransformer::transformedValue(const SRShortcut& shortcut) const {
    return SRQtModifiersFromFlags(shortcut.modifierFlags);
}
