#pragma once

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutNode.h"

#include <QPointer>

namespace kit {
class Menu;
class MenuItem;
} // namespace kit

// The shortcut of one item of the main menu: shipped with the item's key equivalent, archived under the item's menu
// path in untranslated titles ("File ▸ New"), and written back into the item when saved or reverted.
class MenuKeyboardShortcut : public KeyboardShortcut {
public:
    // Every eligible item of `menu` and its submenus, in order; submenus become groups.
    static std::vector<KeyboardShortcutNode> shortcutsForMenu(kit::Menu* menu, KeyboardShortcutContext* context);

    kit::MenuItem* menuItem() const { return m_menuItem.data(); }
    void setMenuItem(kit::MenuItem* item);

    QString archiveIdentifier() const override;
    QString localizedWarning() const override;
    bool isAvailable() const override;
    void save() override;
    void revert() override;

    QStringList keyPathsAffectingKey(const QString& key) const override;

private:
    void updateMenuItem();
    QPointer<kit::MenuItem> m_menuItem;
};
