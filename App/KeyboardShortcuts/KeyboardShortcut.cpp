/*
 * Resolves the characters a shortcut stores to key codes, flags and display text, and moves its
 * values between current, saved and factory settings. One map per process, rebuilt when the layout
 * identifier changes, answers the lookups, so the same characters can give another key code after
 * a layout switch. Edits from the recorder, an archive or key-value access change the current
 * settings; save() copies them to the saved ones, and setSavedSettings() re-indexes the shortcut
 * in its context. Conflicts are looked up there by the saved text and return as a flag on which
 * the warning and the display string depend.
 */
#include "App/KeyboardShortcuts/KeyboardShortcut.h"

#include "App/KeyboardShortcuts/KeyboardShortcutContext.h"
#include "Frameworks/ShortcutRecorder/SRKeyBinding.h"
#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"
#include "Frameworks/ShortcutRecorder/SRModifierFlagsTransformer.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/KeyboardLayout.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QSet>

#include <array>

namespace {

// Key codes 36..126 that count as special keys (Return, Tab, Space, Delete, Escape, Function, F1-F20, Keypad Clear
// and Enter, Help, Home, End, the page keys, Forward Delete and the arrows).
constexpr std::array<quint8, 91> specialKeyTable() {
    // One entry for each code from 36 to 126, so the size is 126 - 36 + 1 = 91. Entries start at
    // zero, which means not special.
    std::array<quint8, 91> table{};
    constexpr quint16 codes[] = {36, 48, 49, 51, 53, 63, 64, 71, 76, 79, 80, 90, 96, 97, 98, 99, 100, 101, 103,
                                 105, 106, 107, 109, 111, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
                                 124, 125, 126};
    // Code 36 lands at index 0 and code 126 at index 90. Because isKeyCodeSpecial() evaluates this
    // at compile time, a listed code outside that range would not compile; widening the range
    // means changing the array size, the offset and the test there together.
    for (quint16 code : codes)
        table[code - 36] = 1;
    return table;
}

// The process-wide key-code map of one keyboard layout.
struct KeyCodeMap {
    bool built = false;
    // The layout the two tables were built for; a different identifier makes them stale.
    QString layoutIdentifier;
    // Text to the key code that types it, both as a symbol and as a literal, with and without
    // Shift.
    QHash<QString, qint16> codes;
    // Texts whose stored code types them only with Shift; a subset of the keys of `codes`.
    QSet<QString> shifted;
};

// A function-local static, built on first use and shared by the callers without a lock, which is
// why lookups belong on the main thread.
KeyCodeMap& keyCodeMap() {
    static KeyCodeMap map;
    return map;
}

// The map in force for the layout in force, rebuilt when the layout changed; null without a layout.
const KeyCodeMap* currentKeyCodeMap() {
    kit::KeyboardLayoutProvider* layout = kit::KeyboardLayout::current();
    if (!layout) {
        VBAssertionFailed("TISCopyCurrentKeyboardLayoutInputSource returned NULL", __FILE__, __LINE__);
        return nullptr;
    }
    // The identifier decides whether the map is still good, so a layout without one cannot be
    // cached and counts as no layout.
    const QString identifier = layout->identifier();
    if (identifier.isEmpty()) {
        VBAssertionFailed("TISGetInputSourceProperty(kTISPropertyInputSourceID) returned NULL", __FILE__, __LINE__);
        return nullptr;
    }
    KeyCodeMap& map = keyCodeMap();
    if (map.built && map.layoutIdentifier == identifier)
        return &map;
    // Filled apart and moved into place at the end, so the shared map is replaced whole, together
    // with its identifier.
    KeyCodeMap rebuilt;
    const auto& symbolic = SRSymbolicKeyCodeTransformer::shared();
    const auto& literal = SRLiteralKeyCodeTransformer::shared();
    // Ascending order lets the first code that types a text keep it. For one code the symbolic
    // form goes in first, then the plain literal, then the shifted one; a repeat of the same text
    // for the same code changes nothing.
    for (int code = 0; code <= 254; ++code) {
        const quint16 key = quint16(code);
        SRKeyCodeMapAddEntry(rebuilt.codes, symbolic.transformedValue(key), qint16(code));
        const QString plain = literal.transformedValue(key);
        SRKeyCodeMapAddEntry(rebuilt.codes, plain, qint16(code));
        // Letters are upper case in both forms, so they never count as shifted.
        const QString withShift = literal.transformedValue(key, SRShiftModifierFlag);
        // A text is marked as shifted only if this entry was stored. If "!" already belongs to a
        // lower code that types it without Shift, a later key typing it with Shift leaves both
        // tables alone.
        if (withShift.toLower() != plain.toLower() && SRKeyCodeMapAddEntry(rebuilt.codes, withShift, qint16(code)))
            rebuilt.shifted.insert(withShift);
    }
    rebuilt.built = true;
    rebuilt.layoutIdentifier = identifier;
    map = std::move(rebuilt);
    return &map;
}

} // namespace

bool SRKeyCodeMapAddEntry(QHash<QString, qint16>& codes, const QString& text, qint16 code) {
    if (text.isEmpty() || text.at(0).unicode() == 0xE3A7 || text.at(0).unicode() == 0xFFFF)
        return false;
    auto it = codes.find(text);
    // For a text held by 52, code 76 takes over although it is higher. If the text already belongs
    // to 36, neither 52 nor 76 displaces it, since the exception looks at the stored code and not
    // at the text.
    if (it == codes.end() || *it > code || (code == 76 && *it == 52)) {
        codes.insert(text, code);
        return true;
    }
    return false;
}

// The lookup is exact and case-sensitive, so the text must be spelled as the transformers give it.
// Without a usable layout the answer is -1, the same as for a text no key types.
qint16 SRKeyCodeForCharacterString(const QString& characters) {
    if (characters.isEmpty())
        return -1;
    const KeyCodeMap* map = currentKeyCodeMap();
    return map ? map->codes.value(characters, -1) : -1;
}

// False also when there is no layout or the text is unknown, so false does not prove that a key
// types it.
bool SRCharactersNeedShift(const QString& characters) {
    const KeyCodeMap* map = currentKeyCodeMap();
    return map && map->shifted.contains(characters);
}

KeyboardShortcut::KeyboardShortcut() = default;

KeyboardShortcut::~KeyboardShortcut() {
    // The context watches this object through a plain pointer, so its observations must end before
    // the object goes. A context destroyed first has already set m_context to null.
    if (m_context)
        m_context->removeShortcut(this);
}

bool KeyboardShortcut::isKeyCodeSpecial(quint16 keyCode) {
    static constexpr auto table = specialKeyTable();
    // The range test has to come first: it keeps the subtraction from giving an index outside the
    // table.
    return keyCode >= 36 && keyCode <= 126 && table[keyCode - 36];
}

int KeyboardShortcut::keyCodeForCharacters(const std::optional<QString>& characters) {
    if (!characters || characters->isEmpty())
        return -1;
    return SRKeyCodeForCharacterString(*characters);
}

// Builds the text that is both shown and used as the context's index key, so two shortcuts
// conflict when these strings match. Modifiers come first, then the key. Without characters the
// result is empty even if flags are set, and the context ignores empty strings.
QString KeyboardShortcut::shortcutStringForSettings(const std::optional<SRShortcut>& settings) {
    if (!settings || !settings->characters)
        return {};
    const QString modifiers = SRModifierFlagsTransformer::shared().transformedValue(settings->modifierFlags);
    // Special keys get their name from the key code; for other keys the stored characters are the
    // label.
    const QString key = isKeyCodeSpecial(settings->keyCode)
                            ? SRASCIILiteralKeyCodeTransformer::shared().transformedValue(settings->keyCode)
                            : *settings->characters;
    return modifiers + key;
}

void KeyboardShortcut::setHasConflictsInContext(bool conflicts) {
    setAndAnnounce(QStringLiteral("hasConflictsInContext"), m_hasConflictsInContext, conflicts);
}

void KeyboardShortcut::setName(const QString& name) {
    setAndAnnounce(QStringLiteral("name"), m_name, name);
}

void KeyboardShortcut::setShortcutContext(KeyboardShortcutContext* context) {
    // Leaving comes first even if the context is the same one, because addShortcut() refuses a
    // shortcut it already watches.
    if (m_context)
        m_context->removeShortcut(this);
    m_context = context;
    if (m_context)
        m_context->addShortcut(this);
}

void KeyboardShortcut::setCharacters(const std::optional<QString>& characters) {
    setAndAnnounce(KeyboardShortcutCharactersProperty, m_characters, characters);
}

void KeyboardShortcut::setKeyFlags(quint32 flags) {
    setAndAnnounce(KeyboardShortcutKeyFlagsProperty, m_keyFlags, flags);
}

// Announces by hand because the context's index has to change between the two notices. The context
// observes this key and passes both on as a change of its archive, so didChange() must wait until
// value and index agree.
void KeyboardShortcut::setSavedSettings(const std::optional<SRShortcut>& settings) {
    const QString key = QStringLiteral("savedSettings");
    willChange(key);
    // The index key is computed from the saved settings, so the old entry has to go while they
    // still hold the old value.
    if (m_context)
        m_context->removeShortcutForString(this, savedShortcutString());
    m_savedSettings = settings;
    if (m_context)
        m_context->addShortcutForString(this, savedShortcutString());
    didChange(key);
}

void KeyboardShortcut::setFactorySettings(const std::optional<SRShortcut>& settings) {
    setAndAnnounce(QStringLiteral("factorySettings"), m_factorySettings, settings);
}

// The key code is not stored but looked up anew on the layout in force; only characters and flags
// are kept. Characters no key types give SRKeyCodeNone, while the characters themselves stay in
// the result.
SRShortcut KeyboardShortcut::currentSettings() const {
    SRShortcut settings;
    const int code = derivedKeyCode();
    settings.keyCode = code < 0 ? quint16(SRKeyCodeNone) : quint16(code);
    settings.modifierFlags = m_keyFlags;
    settings.characters = m_characters;
    return settings;
}

// The key code in `settings` is ignored, as it follows from the characters.
void KeyboardShortcut::setCurrentSettings(const SRShortcut& settings) {
    setCharacters(settings.characters);
    setKeyFlags(settings.modifierFlags);
}

void KeyboardShortcut::setShortcutRecorderSettings(const std::optional<SRShortcut>& recorded) {
    // Goes from text to key code and back to the text that key types without Shift. Where one key
    // types "1" and "!", both come out as "1"; a text without a key gives no value.
    const auto literalText = [](const std::optional<QString>& characters) -> std::optional<QString> {
        const int code = keyCodeForCharacters(characters);
        if (code < 0)
            return std::nullopt;
        const QString text = SRLiteralKeyCodeTransformer::shared().transformedValue(quint16(code));
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    const std::optional<QString> newText = recorded ? literalText(recorded->charactersIgnoringModifiers)
                                                    : std::nullopt;
    // Keeping the recorder's flags without its key would store a different shortcut than the one recorded.
    if (recorded && !newText)
        return;
    // The stored characters are reduced the same way, so the comparison is between keys and not
    // between spellings.
    const std::optional<QString> oldText = literalText(m_characters);
    if (newText != oldText)
        setCharacters(newText);
    // A cleared recorder gives no text and flags 0, which empties the shortcut.
    const quint32 flags = recorded ? recorded->modifierFlags : 0;
    if (m_keyFlags != flags)
        setKeyFlags(flags);
}

int KeyboardShortcut::derivedKeyCode() const {
    return keyCodeForCharacters(m_characters);
}

quint32 KeyboardShortcut::derivedKeyFlags() const {
    // Characters that need Shift imply it even when the flags lack it: "!" with command alone,
    // 0x100000, gives 0x120000 where "!" is a shifted character. The stored flags stay as they
    // are.
    if (m_characters && SRCharactersNeedShift(*m_characters))
        return m_keyFlags | SRShiftModifierFlag;
    return m_keyFlags;
}

bool KeyboardShortcut::isSpecial() const {
    const int code = derivedKeyCode();
    return code >= 0 && isKeyCodeSpecial(quint16(code));
}

// Compares saved with factory settings, so edits count only after save(). The context archives
// just the shortcuts for which this is true.
bool KeyboardShortcut::hasCustomSettings() const {
    return m_savedSettings != m_factorySettings;
}

QString KeyboardShortcut::archiveIdentifier() const {
    return m_name;
}

QString KeyboardShortcut::archiveString() const {
    // Flags without a key would read back as a key of their own ("⌘" is the key ⌘), so they are not written.
    return SRKeyBinding{m_characters, m_keyFlags}.glyphString();
}

// Changes the current settings only; the caller has to call save() to put them in force, as the
// context does after loading.
void KeyboardShortcut::setArchiveString(const QString& archive) {
    const SRKeyBinding binding = SRKeyBinding::parse(archive);
    setCharacters(binding.characters);
    setKeyFlags(binding.modifierFlags);
}

void KeyboardShortcut::loadArchiveDictionary(const QVariantMap& dictionary) {
    std::optional<QString> characters;
    const QVariant chars = dictionary.value(QStringLiteral("characters"));
    const QVariant keyCode = dictionary.value(QStringLiteral("keyCode"));
    // Characters win over a key code if both are present. Text is refused as a key code because a
    // QVariant holding a string also reports that it converts to a number.
    if (chars.typeId() == QMetaType::QString) {
        characters = chars.toString();
    } else if (keyCode.isValid() && keyCode.canConvert<int>() && keyCode.typeId() != QMetaType::QString) {
        const int code = keyCode.toInt();
        // The bounds are tested on the int, before the cast to 16 bits could wrap a negative or
        // large number into a valid-looking code.
        if (code >= 0 && code < SRKeyCodeNone) {
            const QString text = SRKeyCodeTransformer::shared().transformedValue(quint16(code)).toUpper();
            if (!text.isEmpty())
                characters = text;
        }
    }
    quint32 flags = 0;
    const QVariant keyFlags = dictionary.value(QStringLiteral("keyFlags"));
    if (keyFlags.isValid() && keyFlags.typeId() != QMetaType::QString && keyFlags.canConvert<qulonglong>())
        flags = quint32(keyFlags.toULongLong());
    // Both fields are set even if the dictionary lacked them, so a missing key clears the
    // characters and missing flags become 0.
    setCharacters(characters);
    setKeyFlags(flags);
}

// The text comes from the current settings, but the warning mark goes by the saved ones, since
// conflicts are looked up by the saved string.
QString KeyboardShortcut::shortcutString() const {
    const QString text = shortcutStringForSettings(currentSettings());
    return localizedWarning().isEmpty() ? text : QStringLiteral("⚠️") + text;
}

QString KeyboardShortcut::savedShortcutString() const {
    return shortcutStringForSettings(m_savedSettings);
}

QString KeyboardShortcut::factoryShortcutString() const {
    return shortcutStringForSettings(m_factorySettings);
}

QString KeyboardShortcut::localizedWarning() const {
    const QList<KeyboardShortcut*> conflicts = conflictingShortcuts();
    if (conflicts.isEmpty())
        return {};
    // The list includes this shortcut's own name, as the context returns everything saved under
    // the string.
    QString warning = kit::localized(QStringLiteral("⚠️ The following items share this keyboard shortcut:\n\n"));
    for (const KeyboardShortcut* shortcut : conflicts)
        warning += kit::localizedFormat(QStringLiteral("•\u00A0%@\n"), {shortcut->name()});
    return warning;
}

// Subclasses can override this; here it is constant, so textColor() takes its disabled colour only
// for an override that returns false.
bool KeyboardShortcut::isAvailable() const {
    return true;
}

QColor KeyboardShortcut::textColor() const {
    const QPalette palette = QGuiApplication::palette();
    return isAvailable() ? palette.color(QPalette::Active, QPalette::Text)
                         : palette.color(QPalette::Disabled, QPalette::Text);
}

void KeyboardShortcut::save() {
    setSavedSettings(currentSettings());
}

// Discards unsaved edits; with nothing saved, the shortcut becomes empty.
void KeyboardShortcut::revert() {
    if (m_savedSettings) {
        setCurrentSettings(*m_savedSettings);
    } else {
        setCharacters(std::nullopt);
        setKeyFlags(0);
    }
}

// The block is expected to set up the current settings, which then become both saved and factory
// values. Using one snapshot for both leaves hasCustomSettings() false afterwards.
void KeyboardShortcut::loadFactorySettingsUsingBlock(const std::function<void()>& block) {
    if (block)
        block();
    const SRShortcut settings = currentSettings();
    setSavedSettings(settings);
    setFactorySettings(settings);
}

void KeyboardShortcut::resetToFactorySettings() {
    if (std::optional<SRShortcut>(currentSettings()) == m_factorySettings)
        return;
    if (m_factorySettings)
        setCurrentSettings(*m_factorySettings);
    else
        setCurrentSettings(SRShortcut{});
    // Without this step the context would keep indexing the shortcut under its former string.
    save();
}

QList<KeyboardShortcut*> KeyboardShortcut::conflictingShortcuts() const {
    const QString saved = savedShortcutString();
    if (saved.isEmpty() || !m_context)
        return {};
    const QList<KeyboardShortcut*> shortcuts = m_context->shortcutsForString(saved);
    // The list contains this shortcut too, so a single entry means that nobody else uses the
    // string.
    return shortcuts.size() >= 2 ? shortcuts : QList<KeyboardShortcut*>();
}

QVariant KeyboardShortcut::valueForKey(const QString& key) const {
    // An absent optional becomes an invalid QVariant, which lets observers tell "none" from an
    // empty value.
    const auto optionalValue = [](const auto& value) {
        return value ? QVariant::fromValue(*value) : QVariant();
    };
    if (key == u"name")
        return m_name;
    if (key == KeyboardShortcutCharactersProperty)
        return optionalValue(m_characters);
    if (key == KeyboardShortcutKeyFlagsProperty)
        return m_keyFlags;
    if (key == u"hasConflictsInContext")
        return m_hasConflictsInContext;
    if (key == u"savedSettings")
        return optionalValue(m_savedSettings);
    if (key == u"factorySettings")
        return optionalValue(m_factorySettings);
    if (key == u"currentSettings" || key == u"shortcutRecorderSettings")
        return QVariant::fromValue(currentSettings());
    if (key == u"archiveIdentifier")
        return archiveIdentifier();
    if (key == u"shortcutString")
        return shortcutString();
    if (key == u"hasCustomSettings")
        return hasCustomSettings();
    if (key == u"localizedWarning") {
        const QString warning = localizedWarning();
        return warning.isEmpty() ? QVariant() : QVariant(warning);
    }
    if (key == u"isAvailable")
        return isAvailable();
    return kit::Observable::valueForKey(key);
}

// Only these four keys can be written; others return false. A characters value that is not text
// clears the key, and a recorder value of another type counts as a cleared recorder.
bool KeyboardShortcut::setValueForKey(const QString& key, const QVariant& value) {
    if (key == KeyboardShortcutCharactersProperty) {
        setCharacters(value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString())
                                                           : std::nullopt);
        return true;
    }
    if (key == KeyboardShortcutKeyFlagsProperty) {
        setKeyFlags(quint32(value.toULongLong()));
        return true;
    }
    if (key == u"name") {
        setName(value.toString());
        return true;
    }
    if (key == u"shortcutRecorderSettings") {
        setShortcutRecorderSettings(value.canConvert<SRShortcut>() ? std::optional<SRShortcut>(value.value<SRShortcut>())
                                                                   : std::nullopt);
        return true;
    }
    return false;
}

// Dependencies chain: when the context flips hasConflictsInContext, localizedWarning changes, and
// through it shortcutString. A new computed key needs its sources listed here, or its observers
// miss changes.
QStringList KeyboardShortcut::keyPathsAffectingKey(const QString& key) const {
    if (key == u"shortcutString")
        return {KeyboardShortcutKeyFlagsProperty, KeyboardShortcutCharactersProperty,
                QStringLiteral("localizedWarning")};
    if (key == u"shortcutRecorderSettings" || key == u"currentSettings")
        return {KeyboardShortcutKeyFlagsProperty, KeyboardShortcutCharactersProperty};
    if (key == u"archiveIdentifier")
        return {QStringLiteral("name")};
    if (key == u"hasCustomSettings")
        return {QStringLiteral("savedSettings"), QStringLiteral("factorySettings")};
    if (key == u"localizedWarning")
        return {QStringLiteral("hasConflictsInContext")};
    return {};
}
