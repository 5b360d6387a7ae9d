#pragma once

#include "App/KeyboardShortcuts/KeyboardShortcutNode.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/WindowController.h"
#include "Platform/Kit/WindowDelegate.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class KeyboardShortcut;
class KeyboardShortcutsController;
class KeyboardShortcutsItemDelegate;
class KeyboardShortcutsListModel;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeView;
class VFPreference;

namespace kit {
class UndoManager;
class UserDefaults;
} // namespace kit

// The Keyboard Shortcuts window: every customisable shortcut in a list, recorded in place, searched, narrowed to
// the conflicting ones, and the named sets (choose, rename, delete, import, export). Editing while a built-in set
// is active makes a custom copy of it. Import and delete are undone through the window's own undo manager.
class KeyboardShortcutsWindowController : public kit::WindowController, public kit::WindowDelegate {
    Q_OBJECT
public:
    using Predicate = std::function<bool(const KeyboardShortcut&)>;

    // The application's controller and the standard defaults unless given.
    explicit KeyboardShortcutsWindowController(KeyboardShortcutsController* controller = nullptr,
                                               kit::UserDefaults* defaults = nullptr);
    ~KeyboardShortcutsWindowController() override;

    // The user's full name (the first field of the account's GECOS entry, else the login name). Tests set one.
    static QString fullUserName();
    static void setFullUserNameForTesting(const QString& name);
    // "%@'s %@" made unique among the names: then " 2", " 3"...
    static QString copyNameForSet(const QString& setName, const QStringList& takenNames);

    // --- Sets
    QVariantMap customSetsArchive() const;
    void setCustomSetsArchive(const QVariantMap& archive);
    QString activeKeyboardShortcutSet() const;
    void setActiveKeyboardShortcutSet(const QString& name);
    QVariantMap allSetsArchive() const;
    QStringList customSetNames() const;
    bool isActiveSetCustom() const;

    // --- Filtering
    bool isShowingConflicts() const;
    void setIsShowingConflicts(bool showing);
    QString searchText() const { return m_searchText; }
    void setShortcutFilterText(const QString& text);
    // Null when nothing narrows the list.
    Predicate effectiveFilterPredicate() const;
    static Predicate effectivePredicate(bool showingConflicts, const QString& searchText);
    std::vector<KeyboardShortcutNode> filteredShortcuts() const;

    // --- Actions
    void shortcutsChanged();
    void fillPopUp();
    void selectShortcuts(const QString& name);
    void startRenamingCustomShortcut(bool fromNotification = false);
    void stopRenamingCustomShortcut(bool fromNotification = false);
    bool isRenamingCustomShortcut() const { return m_isRenamingCustomShortcut; }
    void deleteCustomShortcuts();
    bool validateDeleteCustomShortcuts() const { return isActiveSetCustom(); }
    void importShortcuts();
    void importShortcutsFromURLs(const QList<QUrl>& urls);
    void exportShortcuts();
    // Writes the active set's archive; false with the error when it could not be written.
    bool writeActiveSetToURL(const QUrl& url, kit::Error* error) const;
    // Built anew each time the gear menu opens.
    QMenu* gearMenu();

    kit::UndoManager* undoManager() const override;
    kit::UndoManager* windowWillReturnUndoManager(kit::Window&) override { return undoManager(); }
    // A rename cut short by another window going key goes on when this one is key again.
    void windowDidResignKey(kit::Window&) override { stopRenamingCustomShortcut(true); }
    void windowDidBecomeKey(kit::Window&) override { startRenamingCustomShortcut(true); }

    KeyboardShortcutsController& controller() const { return *m_controller; }
    QTreeView* shortcutOutlineView() const { return m_shortcutOutlineView; }
    KeyboardShortcutsListModel* shortcutTreeController() const { return m_model; }
    QComboBox* keyboardShortcutsPopUpButton() const { return m_keyboardShortcutsPopUpButton; }
    QLineEdit* renameField() const { return m_renameField; }
    QLineEdit* searchField() const { return m_searchField; }
    QToolButton* conflictsButton() const { return m_conflictsButton; }
    QToolButton* gearButton() const { return m_gearButton; }
    QSet<QList<int>> currentCollapsedIndexPaths() const { return m_currentCollapsedIndexPaths; }
    KeyboardShortcut* fakeShortcutToUseForFooterTableViewCell();

protected:
    kit::Window* loadWindow() override;
    void windowDidLoad() override;
    void windowWillClose() override;

private:
    void renameClashingCustomSets();
    void filteredShortcutsWillChange();
    void filteredShortcutsDidChange();
    void restoreViewState();
    void applyActiveSet();
    void restoreCustomSetsArchive(const QVariantMap& sets, const QString& active);
    void registerRestore(const QString& actionName);
    // One file; false when it was refused (its reason in *failure) or the user stopped.
    bool importFile(const QUrl& url, bool mayChangeActiveSet, QString* failure);
    void installSet(const QString& name, const QVariantMap& archive, bool mayChangeActiveSet);
    void updateConflictButton();

    KeyboardShortcutsController* m_controller;
    kit::UserDefaults* m_defaults;
    std::unique_ptr<VFPreference> m_customSetsArchivePreference;
    std::unique_ptr<VFPreference> m_activeKeyboardShortcutSetPreference;
    std::unique_ptr<VFPreference> m_customShortcutsPreference;
    mutable std::unique_ptr<kit::UndoManager> m_undoManager;
    std::shared_ptr<KeyboardShortcut> m_footer;

    bool m_observingFilteredShortcuts = false;
    double m_savedScrollPosition = 0;
    QSet<QList<int>> m_currentCollapsedIndexPaths;
    QSet<QList<int>> m_savedCollapsedIndexPaths;
    bool m_buttonShowsConflicts = false;
    bool m_isRenamingCustomShortcut = false;
    bool m_editingCustomNameOnWindowResign = false;
    bool m_restoringViewState = false;
    bool m_viewStateRestorePending = false;
    QString m_searchText;

    QTreeView* m_shortcutOutlineView = nullptr;
    KeyboardShortcutsListModel* m_model = nullptr;
    KeyboardShortcutsItemDelegate* m_delegate = nullptr;
    QComboBox* m_keyboardShortcutsPopUpButton = nullptr;
    QLineEdit* m_renameField = nullptr;
    QLineEdit* m_searchField = nullptr;
    QToolButton* m_conflictsButton = nullptr;
    QToolButton* m_gearButton = nullptr;
    QMenu* m_gearMenu = nullptr;

    kit::ObserverToken m_customShortcutsObservation;
    kit::ObserverToken m_conflictObservation;
    kit::ObserverToken m_shortcutsObservation;
};
