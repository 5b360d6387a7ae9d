#pragma once

#include "Frameworks/VeskFoundation/VFMultiValueDictionary.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <unordered_map>
#include <vector>

class KeyboardShortcut;

// The space within which shortcuts must not collide (the main menu's, the outline view's). Indexes its shortcuts
// by saved shortcut string, marks those that share one as conflicting and reads and writes the archive of the
// customised ones. Observable keys: "contextHasConflict"; "archiveDictionaries" is announced around every change of
// a shortcut's saved settings. Shortcuts are not owned; one destroyed leaves the context first.
class KeyboardShortcutContext : public kit::Observable {
public:
    KeyboardShortcutContext();
    ~KeyboardShortcutContext() override;
    KeyboardShortcutContext(const KeyboardShortcutContext&) = delete;
    KeyboardShortcutContext& operator=(const KeyboardShortcutContext&) = delete;

    bool contextHasConflict() const { return m_contextHasConflict; }

    // By KeyboardShortcut::setShortcutContext.
    void addShortcut(KeyboardShortcut* shortcut);
    void removeShortcut(KeyboardShortcut* shortcut);
    // By the shortcut's saved-settings setter; empty strings are never indexed.
    void addShortcutForString(KeyboardShortcut* shortcut, const QString& string);
    void removeShortcutForString(KeyboardShortcut* shortcut, const QString& string);
    QList<KeyboardShortcut*> shortcutsForString(const QString& string) const;

    // Archive identifier -> archive string of every shortcut whose saved settings are not its factory settings.
    QVariantMap archiveDictionary() const;
    // Resets every shortcut to its factory settings, then loads and saves each known entry (a string, or the older
    // dictionary form); entries of another type are skipped.
    void setArchiveDictionary(const QVariantMap& dictionary);
    // The oldest form: a list of {"id": identifier, "shortcut": older dictionary}.
    void setOldArchiveDictionaries(const QVariantList& dictionaries);
    void resetAllShortcutSettings();

    QList<KeyboardShortcut*> watchedShortcuts() const { return m_watchedOrder; }

    QVariant valueForKey(const QString& key) const override;

private:
    void setContextHasConflict(bool conflict);
    void updateConflictsForString(const QString& string);
    void archiveIdentifierChanged(KeyboardShortcut* shortcut, const QVariant& oldValue, const QVariant& newValue);

    bool m_contextHasConflict = false;
    VFMultiValueDictionary<QString, KeyboardShortcut*> m_shortcutDictionary;
    QHash<QString, KeyboardShortcut*> m_archiveIdentifierToShortcut;
    QList<KeyboardShortcut*> m_watchedOrder;
    std::unordered_map<KeyboardShortcut*, std::vector<kit::ObserverToken>> m_observations;
};
