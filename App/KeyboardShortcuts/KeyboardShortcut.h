#pragma once

#include "Frameworks/ShortcutRecorder/SRShortcut.h"
#include "Platform/Foundation/Observable.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class KeyboardShortcutContext;

// The key paths of the two editable fields.
inline const QString KeyboardShortcutKeyFlagsProperty = QStringLiteral("keyFlags");
inline const QString KeyboardShortcutCharactersProperty = QStringLiteral("characters");

// One customisable keyboard shortcut: a key, held as the characters it types on the layout in force, and modifier
// flags (shift 0x20000, control 0x40000, option 0x80000, command 0x100000). Current settings are what is being
// recorded; saved settings are in force, indexed by the context and archived; factory settings are what ships.
// Main thread only.
class KeyboardShortcut : public kit::Observable {
public:
    KeyboardShortcut();
    ~KeyboardShortcut() override;
    KeyboardShortcut(const KeyboardShortcut&) = delete;
    KeyboardShortcut& operator=(const KeyboardShortcut&) = delete;

    bool hasConflictsInContext() const { return m_hasConflictsInContext; }
    void setHasConflictsInContext(bool conflicts); // by the context only

    QString name() const { return m_name; }
    void setName(const QString& name);

    // The context that indexes this shortcut (not owned). Setting it leaves the old context and joins the new one.
    KeyboardShortcutContext* shortcutContext() const { return m_context; }
    void setShortcutContext(KeyboardShortcutContext* context);

    std::optional<QString> characters() const { return m_characters; }
    void setCharacters(const std::optional<QString>& characters);
    quint32 keyFlags() const { return m_keyFlags; }
    void setKeyFlags(quint32 flags);

    std::optional<SRShortcut> savedSettings() const { return m_savedSettings; }
    void setSavedSettings(const std::optional<SRShortcut>& settings);
    std::optional<SRShortcut> factorySettings() const { return m_factorySettings; }
    void setFactorySettings(const std::optional<SRShortcut>& settings);

    SRShortcut currentSettings() const;
    void setCurrentSettings(const SRShortcut& settings);
    // What the recorder control shows and records (the current settings).
    SRShortcut shortcutRecorderSettings() const { return currentSettings(); }
    // Takes a recorded value (none: the recorder was cleared). The key kept is the unshifted character the key
    // types on the layout in force; a recorded key the layout cannot type leaves the shortcut as it was.
    void setShortcutRecorderSettings(const std::optional<SRShortcut>& recorded);

    int derivedKeyCode() const;
    quint32 derivedKeyFlags() const;
    bool isSpecial() const;
    bool hasCustomSettings() const;
    virtual QString archiveIdentifier() const;
    QString archiveString() const;
    void setArchiveString(const QString& archive);
    // The older dictionary form: "characters" or "keyCode", and "keyFlags".
    void loadArchiveDictionary(const QVariantMap& dictionary);

    QString shortcutString() const;
    QString savedShortcutString() const;
    QString factoryShortcutString() const;
    virtual QString localizedWarning() const;
    virtual bool isAvailable() const;
    QColor textColor() const;

    virtual void save();
    virtual void revert();
    void loadFactorySettingsUsingBlock(const std::function<void()>& block);
    void resetToFactorySettings();
    // The shortcuts of the context saved with this one's string, this one included; empty when it has none.
    QList<KeyboardShortcut*> conflictingShortcuts() const;

    static bool isKeyCodeSpecial(quint16 keyCode);
    static int keyCodeForCharacters(const std::optional<QString>& characters);
    static QString shortcutStringForSettings(const std::optional<SRShortcut>& settings);

    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;
    QStringList keyPathsAffectingKey(const QString& key) const override;

private:
    friend class KeyboardShortcutContext;

    bool m_hasConflictsInContext = false;
    QString m_name;
    KeyboardShortcutContext* m_context = nullptr;
    std::optional<QString> m_characters;
    quint32 m_keyFlags = 0;
    std::optional<SRShortcut> m_savedSettings;
    std::optional<SRShortcut> m_factorySettings;
};

// The key code that types `characters` on the layout in force, -1 when none does. The map behind it is built once
// per layout: every text goes to the lowest code that types it, but Keypad Enter replaces code 52.
qint16 SRKeyCodeForCharacterString(const QString& characters);
// The map's entry rule: no empty text nor one beginning with U+E3A7 or U+FFFF; the lower code wins, but code 76
// replaces 52. True when the entry was stored.
bool SRKeyCodeMapAddEntry(QHash<QString, qint16>& map, const QString& text, qint16 code);
// Whether the layout in force types `characters` only with Shift.
bool SRCharactersNeedShift(const QString& characters);
