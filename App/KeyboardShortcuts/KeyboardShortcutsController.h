#pragma once

#include "App/KeyboardShortcuts/KeyboardShortcutNode.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class KeyboardShortcut;
class KeyboardShortcutContext;
class VFPreference;

namespace kit {
class Bundle;
class Menu;
class UserDefaults;
} // namespace kit

// The key of a built-in set's display name in its archive.
inline const QString BuiltinSetLocalizedNameKey = QStringLiteral("localizedName");

// The one owner of the application's customisable shortcuts: the tree [OUTLINE, MENUS] in two contexts, the
// built-in sets shipped as "korvel-shortcuts" resources, the set in force at start-up, and "CustomShortcuts"
// written once per main-loop pass after changes. Observable keys: "conflictExists", "shortcuts",
// "archivedShortcutsDictionary". Main thread only.
class KeyboardShortcutsController : public kit::Observable {
public:
    // The application's: made on first use from the main menu, the standard defaults and the main bundle.
    static KeyboardShortcutsController& sharedController();

    KeyboardShortcutsController(kit::Menu* mainMenu, kit::UserDefaults& defaults, std::shared_ptr<kit::Bundle> bundle);
    ~KeyboardShortcutsController() override;
    KeyboardShortcutsController(const KeyboardShortcutsController&) = delete;
    KeyboardShortcutsController& operator=(const KeyboardShortcutsController&) = delete;

    const std::vector<KeyboardShortcutNode>& shortcuts() const { return m_shortcuts; }
    void setShortcuts(std::vector<KeyboardShortcutNode> shortcuts);
    KeyboardShortcutContext* menuContext() const { return m_menuContext.get(); }
    KeyboardShortcutContext* outlineContext() const { return m_outlineContext.get(); }
    bool conflictExists() const { return m_conflictExists; }

    QStringList builtinSetNames() const { return m_builtinSetNames; }
    QVariantMap builtinSetsArchive() const { return m_builtinSetsArchive; }

    // {"menu": ..., "outline": ...} of the live shortcuts.
    QVariantMap archivedShortcutsDictionary() const;
    // Applies a set archive (empty: every factory setting); applying writes nothing by itself.
    void setArchivedShortcutsDictionary(const QVariantMap& archive);
    // The oldest form, given to both contexts.
    void setFlattenedArchivedShortcuts(const QVariantList& archive);

    // Every leaf of the tree for which the predicate holds, depth first in tree order.
    std::vector<std::shared_ptr<KeyboardShortcut>> shortcutsMatchingPredicate(
        const std::function<bool(const KeyboardShortcut&)>& predicate) const;

    QVariant valueForKey(const QString& key) const override;
    kit::Observable* observableForKey(const QString& key) const override;
    QStringList keyPathsAffectingKey(const QString& key) const override;

private:
    void loadBuiltinSets(const kit::Bundle* bundle);
    void applyStartingSet();
    void observeLeaves();
    void stopObservingLeaves();
    void scheduleSave();
    void updateConflictState();

    kit::UserDefaults& m_defaults;
    QVariantMap m_builtinSetsArchive;
    QStringList m_builtinSetNames;
    std::unique_ptr<VFPreference> m_archivePreference;
    std::unique_ptr<KeyboardShortcutContext> m_menuContext;
    std::unique_ptr<KeyboardShortcutContext> m_outlineContext;
    std::vector<KeyboardShortcutNode> m_shortcuts;
    std::unordered_map<KeyboardShortcut*, kit::ObserverToken> m_watchedShortcuts;
    std::vector<kit::ObserverToken> m_contextObservations;
    bool m_menuContextHasConflict = false;
    bool m_outlineContextHasConflict = false;
    bool m_conflictExists = false;
    bool m_needsSave = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
