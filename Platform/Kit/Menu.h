#pragma once

#include "Platform/Kit/MenuItem.h"

#include <QList>
#include <QMenu>
#include <QPoint>

#include <memory>

class QMenuBar;

namespace kit {

class MenuDelegate;
class RunLoopModeScope;

// A menu on QMenu. Before it is shown (and before a key equivalent is matched) the delegate updates it and, while
// automatic enabling is on, every item with an action is enabled by validation at the item's target: an item that
// nobody handles is disabled. Items may be added or removed during the update or validation.
// Ownership: items are Qt children of the menu; a submenu belongs to its item; the delegate is not owned.
class Menu : public QMenu {
    Q_OBJECT
public:
    explicit Menu(const QString& title = {}, QWidget* parent = nullptr);
    ~Menu() override;

    QString title() const { return QMenu::title(); }

    // --- Items ---
    MenuItem* addItem(MenuItem* item);
    MenuItem* addItem(const QString& title, const QString& action, const QString& keyEquivalent = {});
    MenuItem* addItem(const MenuItemTitle& title, const QString& action, const QString& keyEquivalent = {});
    MenuItem* addSeparatorItem();
    MenuItem* insertItem(MenuItem* item, int index);
    void removeItem(MenuItem* item); // deletes it
    void removeItemAtIndex(int index);
    void removeAllItems();
    QList<MenuItem*> items() const;
    int numberOfItems() const { return items().size(); }
    MenuItem* itemAtIndex(int index) const;
    int indexOfItem(const MenuItem* item) const;
    int indexOfItemWithTag(int tag) const;
    MenuItem* itemWithTag(int tag) const;
    MenuItem* itemWithTitle(const QString& title) const;
    MenuItem* itemWithAction(const QString& action) const;
    Menu* supermenu() const;
    MenuItem* itemInSupermenu() const; // the item whose submenu this is

    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool autoenables) { m_autoenables = autoenables; }
    MenuDelegate* delegate() const { return m_delegate; }
    void setDelegate(MenuDelegate* delegate) { m_delegate = delegate; }

    // The delegate's update, then validation of every item with an action (R6); alternates are chosen by the
    // modifiers held now (or the given ones), and follow the modifier keys pressed while the menu is open.
    void update();
    void update(Qt::KeyboardModifiers heldModifiers);
    // Finds a visible item with this key equivalent (submenus included), validates it and, when enabled, sends its
    // action. Answers whether an item matched and was sent.
    bool performKeyEquivalent(const QKeySequence& key);

    // Context menus and pop-ups: updates, then shows at a global position (no blocking in tests: the offscreen
    // platform returns at once when nothing is chosen).
    void popUpContextMenu(const QPoint& globalPosition);
    // Whether the menu is being shown now (between its opening and closing).
    bool isOpen() const { return m_open; }

    // The main menu bar, filled from a menu's submenus (each submenu becomes one bar menu).
    void fillMenuBar(QMenuBar* bar) const;
    QList<QAction*> menuBarActions() const;

signals:
    // Emitted when the menu is about to open, before the delegate's update and validation (pop-up buttons post
    // their will-pop-up notice from here so that observers can refill the menu).
    void willUpdate();

protected:
    void actionEvent(QActionEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class MenuItem;
    void handleAboutToShow();
    void handleAboutToHide();
    void updateAlternates(Qt::KeyboardModifiers heldModifiers);
    bool hasAlternates() const;
    MenuItem* findKeyEquivalent(const QKeySequence& key);

    MenuDelegate* m_delegate = nullptr;
    std::unique_ptr<RunLoopModeScope> m_tracking; // while open
    QPointer<MenuItem> m_supermenuItem;
    bool m_autoenables = true;
    bool m_open = false;
};

} // namespace kit
