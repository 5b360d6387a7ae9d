/*
 * Keeps two indexes over a set of shortcuts it does not own: by archive identifier, for storing
 * customisations, and by saved string, for finding conflicts. Adding a shortcut starts
 * observations that maintain the first index and announce archive changes; the second is fed by
 * the shortcut itself whenever its saved settings change. Loading an archive resets the watched
 * shortcuts, then applies and saves each entry whose identifier is known, so shortcuts have to be
 * added before the archive is loaded.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutContext.h"

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "Frameworks/VeskBase/VBAssertions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShortcutContext, "tandrel.keyboardshortcuts.context")

namespace {
// Names the observable archive; the notices sent from addShortcut() and the lookup in
// valueForKey() must use the same key.
const QString ArchiveDictionariesKey = QStringLiteral("archiveDictionaries");
}

KeyboardShortcutContext::KeyboardShortcutContext() = default;

KeyboardShortcutContext::~KeyboardShortcutContext() {
    // Observations end first, so no callback reaches a half-destroyed context. Clearing the back
    // pointers then keeps a shortcut that outlives the context from calling it in its own
    // destructor.
    m_observations.clear();
    for (KeyboardShortcut* shortcut : std::as_const(m_watchedOrder))
        shortcut->m_context = nullptr;
}

void KeyboardShortcutContext::addShortcut(KeyboardShortcut* shortcut) {
    if (!shortcut)
        return;
    // An entry in m_observations is what marks a shortcut as watched.
    if (m_observations.count(shortcut)) {
        VBAssertionFailed("![_watchedShortcuts containsObject:shortcut]", __FILE__, __LINE__);
        return;
    }
    m_watchedOrder.append(shortcut);
    std::vector<kit::ObserverToken>& tokens = m_observations[shortcut];
    using Option = kit::KeyValueObservingOption;
    // Initial runs the callback during this call, without an old value, so the shortcut's
    // identifier is registered before addShortcut() returns. Later renames arrive with both
    // values.
    tokens.push_back(kit::observe(shortcut, QStringLiteral("archiveIdentifier"),
                                  Option::New | Option::Old | Option::Initial,
                                  [this, shortcut](const kit::KeyValueChange& change) {
                                      archiveIdentifierChanged(shortcut, change.oldValue, change.newValue);
                                  }));
    // Prior asks for one call before the change and one after it. Passing them on as willChange
    // and didChange makes a saved shortcut appear as a change of the whole archive.
    tokens.push_back(kit::observe(shortcut, QStringLiteral("savedSettings"), Option::Prior,
                                  [this](const kit::KeyValueChange& change) {
                                      if (change.isPrior)
                                          willChange(ArchiveDictionariesKey);
                                      else
                                          didChange(ArchiveDictionariesKey);
                                  }));
}

void KeyboardShortcutContext::removeShortcut(KeyboardShortcut* shortcut) {
    if (!shortcut || !m_observations.count(shortcut))
        return;
    const QString identifier = shortcut->archiveIdentifier();
    // The entry goes only if it points to this shortcut; another one with the same identifier may
    // own it.
    if (m_archiveIdentifierToShortcut.value(identifier) == shortcut)
        m_archiveIdentifierToShortcut.remove(identifier);
    m_observations.erase(shortcut);
    m_watchedOrder.removeOne(shortcut);
}

void KeyboardShortcutContext::archiveIdentifierChanged(KeyboardShortcut* shortcut, const QVariant& oldValue,
                                                       const QVariant& newValue) {
    // Only the owner of an identifier gives it up: a later claimant that changes must not drop the first one's
    // entry, whose customisation would then never be saved.
    if (oldValue.typeId() == QMetaType::QString) {
        const QString old = oldValue.toString();
        if (m_archiveIdentifierToShortcut.value(old) == shortcut)
            m_archiveIdentifierToShortcut.remove(old);
    }
    if (newValue.typeId() == QMetaType::QString) {
        const QString identifier = newValue.toString();
        // The first claimant keeps an identifier. If two shortcuts are both called "Copy", the
        // archive reads and writes only the one registered first.
        if (!m_archiveIdentifierToShortcut.contains(identifier))
            m_archiveIdentifierToShortcut.insert(identifier, shortcut);
    }
}

// Called after the saved settings have changed; the new member can turn a lone shortcut into a
// conflicting pair, so the flags are worked out again.
void KeyboardShortcutContext::addShortcutForString(KeyboardShortcut* shortcut, const QString& string) {
    if (string.isEmpty())
        return;
    m_shortcutDictionary.addObjectForKey(shortcut, string);
    updateConflictsForString(string);
}

void KeyboardShortcutContext::removeShortcutForString(KeyboardShortcut* shortcut, const QString& string) {
    if (string.isEmpty())
        return;
    m_shortcutDictionary.removeObjectForKey(shortcut, string);
    // The shortcut is no longer in the list that updateConflictsForString() visits, so its own
    // flag has to be cleared here.
    shortcut->setHasConflictsInContext(false);
    updateConflictsForString(string);
}

QList<KeyboardShortcut*> KeyboardShortcutContext::shortcutsForString(const QString& string) const {
    return m_shortcutDictionary.arrayForKey(string);
}

// Sets the flag on those sharing the string, then the one for the context. If two share a string
// and one leaves, the remaining one is alone and its flag drops to false.
void KeyboardShortcutContext::updateConflictsForString(const QString& string) {
    const QList<KeyboardShortcut*> shortcuts = m_shortcutDictionary.arrayForKey(string);
    const bool conflict = shortcuts.size() >= 2;
    for (KeyboardShortcut* shortcut : shortcuts)
        shortcut->setHasConflictsInContext(conflict);
    if (conflict) {
        setContextHasConflict(true);
        return;
    }
    // This string is free of conflict, but another may not be, so the context's flag can fall only
    // after a look at all indexed shortcuts.
    bool any = false;
    for (const KeyboardShortcut* shortcut : m_shortcutDictionary.allValues())
        any = any || shortcut->hasConflictsInContext();
    setContextHasConflict(any);
}

void KeyboardShortcutContext::setContextHasConflict(bool conflict) {
    setAndAnnounce(QStringLiteral("contextHasConflict"), m_contextHasConflict, conflict);
}

QVariantMap KeyboardShortcutContext::archiveDictionary() const {
    QVariantMap archive;
    for (auto it = m_archiveIdentifierToShortcut.cbegin(); it != m_archiveIdentifierToShortcut.cend(); ++it) {
        // Shortcuts at their factory settings are left out; loading restores them through the
        // reset.
        if (it.value()->hasCustomSettings())
            archive.insert(it.key(), it.value()->archiveString());
    }
    return archive;
}

void KeyboardShortcutContext::setArchiveDictionary(const QVariantMap& dictionary) {
    // The archive holds only customisations, so a shortcut it does not mention must return to its
    // factory settings first.
    resetAllShortcutSettings();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        KeyboardShortcut* shortcut = m_archiveIdentifierToShortcut.value(it.key());
        // Entries for unknown identifiers are skipped and not kept for later.
        if (!shortcut)
            continue;
        const QVariant& value = it.value();
        if (value.typeId() == QMetaType::QString) {
            shortcut->setArchiveString(value.toString());
        } else if (value.typeId() == QMetaType::QVariantMap) {
            shortcut->loadArchiveDictionary(value.toMap());
        } else {
            qCWarning(lcShortcutContext).noquote()
                << QStringLiteral("Skipping the shortcut of \"%1\": its value is neither text nor a dictionary.")
                       .arg(it.key());
            // Skips the save as well, leaving this shortcut as the reset left it.
            continue;
        }
        // Loading touched only the current settings; saving puts them in force and updates the
        // conflict index.
        shortcut->save();
    }
}

// Reads the list form, where each element is a map with a text "id" and a map "shortcut". Elements
// of another shape are passed over, and if an id occurs twice the later element wins.
void KeyboardShortcutContext::setOldArchiveDictionaries(const QVariantList& dictionaries) {
    resetAllShortcutSettings();
    for (const QVariant& element : dictionaries) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        const QVariant identifier = entry.value(QStringLiteral("id"));
        const QVariant shortcutValue = entry.value(QStringLiteral("shortcut"));
        if (identifier.typeId() != QMetaType::QString || shortcutValue.typeId() != QMetaType::QVariantMap)
            continue;
        KeyboardShortcut* shortcut = m_archiveIdentifierToShortcut.value(identifier.toString());
        if (!shortcut)
            continue;
        shortcut->loadArchiveDictionary(shortcutValue.toMap());
        shortcut->save();
    }
}

void KeyboardShortcutContext::resetAllShortcutSettings() {
    // Iterates over a copy because each reset can notify observers, and one that adds or removes a
    // shortcut would change m_watchedOrder during the loop.
    for (KeyboardShortcut* shortcut : QList<KeyboardShortcut*>(m_watchedOrder))
        shortcut->resetToFactorySettings();
}

QVariant KeyboardShortcutContext::valueForKey(const QString& key) const {
    if (key == u"contextHasConflict")
        return m_contextHasConflict;
    // The map is built anew on each request, so it reflects the saved settings at that moment.
    if (key == ArchiveDictionariesKey)
        return archiveDictionary();
    return kit::Observable::valueForKey(key);
}
