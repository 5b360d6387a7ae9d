/*
 * Makes one shortcut per outline view command and passes its binding to TLOutlineView. Defaults
 * arrive as portable text, are turned into glyph form and parsed into key and flags; save() and
 * revert() send the result back as portable text through updateOutlineShortcut(). The identifier
 * ties the two sides together, so it is set before any default is loaded.
 */
#include "App/KeyboardShortcuts/OutlineKeyboardShortcut.h"

#include "Frameworks/ShortcutRecorder/SRKeyBinding.h"
#include "Frameworks/ShortcutRecorder/SRKeyEquivalentTransformer.h"
#include "Frameworks/TLView/TLOutlineView.h"

std::vector<KeyboardShortcutNode> OutlineKeyboardShortcut::outlineShortcutsForContext(
    KeyboardShortcutContext* context) {
    const QHash<QString, QString> defaults = TLOutlineView::defaultKeyboardShortcutBindings();
    std::vector<KeyboardShortcutNode> nodes;
    for (const QString& identifier : TLOutlineView::keyboardShortcutIdentifiers()) {
        auto shortcut = std::make_shared<OutlineKeyboardShortcut>();
        shortcut->setName(TLOutlineView::localizedNameForKeyboardShortcutIdentifier(identifier));
        shortcut->setIdentifier(identifier);
        shortcut->setShortcutContext(context);
        OutlineKeyboardShortcut* raw = shortcut.get();
        // The block refers to locals of this loop, so it must run before the iteration ends. A
        // command without a default gets an empty string, which leaves it without a key; save()
        // then sends that state to the outline view as well.
        shortcut->loadFactorySettingsUsingBlock([raw, &defaults, &identifier] {
            const auto it = defaults.constFind(identifier);
            raw->setDefaultKeyShortcut(it == defaults.cend() ? QString()
                                                             : SRKeyBinding::glyphStringFromPortableText(*it));
            raw->save();
        });
        nodes.push_back({shortcut, {}, {}});
    }
    return nodes;
}

void OutlineKeyboardShortcut::setIdentifier(const QString& identifier) {
    setAndAnnounce(QStringLiteral("identifier"), m_identifier, identifier);
}

void OutlineKeyboardShortcut::setDefaultKeyShortcut(const QString& binding) {
    setArchiveString(binding);
    // An empty binding clears the current key but leaves the remembered default unchanged.
    if (!binding.isEmpty())
        m_defaultKeyShortcut = binding;
}

void OutlineKeyboardShortcut::save() {
    KeyboardShortcut::save();
    updateOutlineShortcut();
}

void OutlineKeyboardShortcut::revert() {
    KeyboardShortcut::revert();
    updateOutlineShortcut();
}

// Runs after the base class has saved or reverted, since it reads the settings that step leaves
// behind.
void OutlineKeyboardShortcut::updateOutlineShortcut() {
    const SRShortcut settings = shortcutRecorderSettings();
    const SRKeyBinding binding{SRKeyEquivalentTransformer::shared().transformedValue(settings),
                               settings.modifierFlags};
    const QString key = binding.characters.value_or(QString());
    // The key alone decides whether there is a binding: without one, an empty string is sent even
    // if modifier flags are set, so a lone modifier never becomes a shortcut.
    TLOutlineView::setKeyboardShortcut(
        key.isEmpty() ? QString() : SRKeyBinding::portableTextFromGlyphString(binding.glyphString()), m_identifier);
}

QStringList OutlineKeyboardShortcut::keyPathsAffectingKey(const QString& key) const {
    if (key == u"archiveIdentifier")
        return {QStringLiteral("identifier")};
    return KeyboardShortcut::keyPathsAffectingKey(key);
}
