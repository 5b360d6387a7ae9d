/*
 * A menu of MenuItems on top of QMenu, with validation, alternates and key equivalents. Showing
 * the menu runs update, which lets the delegate fill it, picks the alternates for the held
 * modifiers and then asks the application which items are enabled. A shortcut takes another path:
 * performKeyEquivalent searches closed menus as well and validates just the item it found.
 * Delegates and validators may change the menu while it is being walked, hence the snapshots and
 * guarded pointers.
 */
#include "Platform/Kit/Menu.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuDelegate.h"

#include <QActionEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include <algorithm>

namespace kit {

namespace {
// Masks out flags such as the keypad's, which would spoil the exact comparisons in
// updateAlternates.
constexpr Qt::KeyboardModifiers ModifierKeys =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

bool isModifierKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}
}

Menu::Menu(const QString& title, QWidget* parent)
    : QMenu(title, parent) {
    connect(this, &QMenu::aboutToShow, this, &Menu::handleAboutToShow);
    connect(this, &QMenu::aboutToHide, this, &Menu::handleAboutToHide);
}

Menu::~Menu() = default;

// --- Items ---

MenuItem* Menu::addItem(MenuItem* item) {
    return insertItem(item, numberOfItems());
}

MenuItem* Menu::addItem(const QString& title, const QString& action, const QString& keyEquivalent) {
    return addItem(new MenuItem(title, action, keyEquivalent));
}

MenuItem* Menu::addItem(const MenuItemTitle& title, const QString& action, const QString& keyEquivalent) {
    MenuItem* item = addItem(title.title, action, keyEquivalent);
    item->setSourceTitle(title.sourceTitle);
    return item;
}

MenuItem* Menu::addSeparatorItem() {
    return addItem(MenuItem::separatorItem());
}

MenuItem* Menu::insertItem(MenuItem* item, int index) {
    if (!item)
        return nullptr;
    // The menu becomes the item's owner.
    item->setParent(this);
    // An index out of range finds no item, so the new one goes to the end; addItem relies on this
    // by passing the item count.
    MenuItem* before = itemAtIndex(index);
    if (before && before != item)
        insertAction(before, item);
    else
        QMenu::addAction(item);
    return item;
}

void Menu::removeItem(MenuItem* item) {
    if (!item || !actions().contains(item))
        return;
    removeAction(item);
    // Deleted later: the item may be the one being chosen or validated right now.
    item->deleteLater();
}

void Menu::removeItemAtIndex(int index) {
    removeItem(itemAtIndex(index));
}

void Menu::removeAllItems() {
    // items() builds a new list, so removing while walking it is fine.
    for (MenuItem* item : items())
        removeItem(item);
}

// Plain QActions are left out, so indexes here count MenuItems and can differ from positions in
// actions().
QList<MenuItem*> Menu::items() const {
    QList<MenuItem*> list;
    for (QAction* action : actions()) {
        if (auto* item = qobject_cast<MenuItem*>(action))
            list.append(item);
    }
    return list;
}

MenuItem* Menu::itemAtIndex(int index) const {
    const QList<MenuItem*> list = items();
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

int Menu::indexOfItem(const MenuItem* item) const {
    return items().indexOf(const_cast<MenuItem*>(item));
}

int Menu::indexOfItemWithTag(int tag) const {
    const QList<MenuItem*> list = items();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->tag() == tag)
            return i;
    }
    return -1;
}

MenuItem* Menu::itemWithTag(int tag) const {
    // An unknown tag gives index -1, which itemAtIndex turns into null.
    return itemAtIndex(indexOfItemWithTag(tag));
}

MenuItem* Menu::itemWithTitle(const QString& title) const {
    for (MenuItem* item : items()) {
        if (item->title() == title)
            return item;
    }
    return nullptr;
}

MenuItem* Menu::itemWithAction(const QString& action) const {
    for (MenuItem* item : items()) {
        if (item->action() == action)
            return item;
    }
    return nullptr;
}

MenuItem* Menu::itemInSupermenu() const {
    return m_supermenuItem.data();
}

Menu* Menu::supermenu() const {
    MenuItem* item = itemInSupermenu();
    return item ? item->menu() : nullptr;
}

// --- Update and validation ---

void Menu::update() {
    update(QGuiApplication::queryKeyboardModifiers());
}

void Menu::update(Qt::KeyboardModifiers heldModifiers) {
    // The delegate goes first because it may replace the items that the steps below look at.
    if (m_delegate)
        m_delegate->menuNeedsUpdate(*this);

    updateAlternates(heldModifiers);

    if (!m_autoenables)
        return;
    // Validation may add or remove items: walk a snapshot and skip the dead.
    QList<QPointer<MenuItem>> snapshot;
    for (MenuItem* item : items())
        snapshot.append(item);
    Application& app = Application::shared();
    for (const QPointer<MenuItem>& item : snapshot) {
        if (!item || item->isSeparator())
            continue;
        // An item that only opens a submenu has nothing to validate and stays reachable.
        if (item->hasSubmenu() && item->action().isEmpty()) {
            item->setEnabled(true);
            continue;
        }
        // Without an action there is nobody to ask, so the enabled state set by hand stands.
        if (item->action().isEmpty())
            continue;
        // An item whose target has gone is disabled without asking the application.
        const bool enabled =
            !item->m_target.isExpired() && app.validateUserInterfaceItemAtTarget(*item, item->target());
        // Validation can delete the item, so the pointer is tested again.
        if (item)
            item->setEnabled(enabled);
    }
}

void Menu::updateAlternates(Qt::KeyboardModifiers heldModifiers) {
    // An alternate whose mask adds keys to its base item's shows while those keys are held.
    MenuItem* base = nullptr;
    for (MenuItem* item : items()) {
        if (!item->isAlternate()) {
            // Each ordinary item starts out shown and becomes the base for the alternates after
            // it; a matching alternate then hides it.
            item->setShownAsAlternate(true);
            base = item;
            continue;
        }
        const Qt::KeyboardModifiers mask = item->keyEquivalentModifierMask() & ModifierKeys;
        const Qt::KeyboardModifiers baseMask =
            base ? base->keyEquivalentModifierMask() & ModifierKeys : Qt::KeyboardModifiers();
        // With a base on Ctrl+W and an alternate on Ctrl+Alt+W, the alternate shows while Ctrl and
        // Alt are both held; Alt alone is not enough. An alternate with an equal mask, or with no
        // base before it, stays hidden.
        const bool addsKeys = (mask & baseMask) == baseMask && mask != baseMask;
        const bool show = base && addsKeys && (heldModifiers & ModifierKeys & mask) == mask;
        item->setShownAsAlternate(show);
        if (show)
            base->setShownAsAlternate(false);
    }
}

bool Menu::hasAlternates() const {
    const QList<MenuItem*> all = items();
    return std::any_of(all.begin(), all.end(), [](const MenuItem* item) { return item->isAlternate(); });
}

void Menu::keyPressEvent(QKeyEvent* event) {
    // An open menu with alternates follows the modifier keys as they go down and up (and Alt does not close it).
    if (isModifierKey(event->key()) && hasAlternates()) {
        updateAlternates(event->modifiers());
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

void Menu::keyReleaseEvent(QKeyEvent* event) {
    if (isModifierKey(event->key()) && hasAlternates()) {
        // The event reports the modifiers as they stand after the release, so the key just let go
        // no longer counts.
        updateAlternates(event->modifiers());
        event->accept();
        return;
    }
    QMenu::keyReleaseEvent(event);
}

void Menu::handleAboutToShow() {
    m_open = true;
    // Holds the run loop in tracking mode while the menu is open; a scope already held is kept,
    // not nested.
    if (!m_tracking)
        m_tracking = std::make_unique<RunLoopModeScope>(RunLoopMode::Tracking);
    emit willUpdate();
    // Runs after willUpdate, so changes made by its listeners are validated too, and before
    // menuWillOpen, so the delegate sees the finished menu.
    update();
    if (m_delegate)
        m_delegate->menuWillOpen(*this);
}

void Menu::handleAboutToHide() {
    m_open = false;
    m_tracking.reset();
    if (m_delegate)
        m_delegate->menuDidClose(*this);
}

// --- Key equivalents ---

MenuItem* Menu::findKeyEquivalent(const QKeySequence& key) {
    if (m_delegate) {
        // The delegate can rule the key out, which saves filling and searching this menu and its
        // submenus.
        if (!m_delegate->menuHasKeyEquivalent(*this, key))
            return nullptr;
        m_delegate->menuNeedsUpdate(*this);
    }
    // Depth first in item order, so the first match wins. Disabled items are returned too;
    // performKeyEquivalent checks that.
    for (MenuItem* item : items()) {
        if (item->isSeparator() || item->isHidden())
            continue;
        if (item->hasSubmenu()) {
            if (MenuItem* found = item->submenu()->findKeyEquivalent(key))
                return found;
            continue;
        }
        if (!item->keySequence().isEmpty() && item->keySequence() == key)
            return item;
    }
    return nullptr;
}

bool Menu::performKeyEquivalent(const QKeySequence& key) {
    if (key.isEmpty())
        return false;
    QPointer<MenuItem> item = findKeyEquivalent(key);
    // A symbol typed with Shift ("+" is Shift-= on many layouts) is the symbol's own equivalent, as the character
    // typed decides; letters and the named keys keep Shift as part of the equivalent.
    const QKeyCombination combination = key[0];
    const int code = int(combination.key());
    // Qt's named keys, such as Escape, start at 0x01000000, so symbols lie below it.
    const bool symbol = code < 0x01000000 && !(code >= Qt::Key_A && code <= Qt::Key_Z) && code != Qt::Key_Space;
    // Only tried when the exact key found nothing: Ctrl+Shift+"+" falls back to Ctrl+"+", while
    // Ctrl+Shift+S does not fall back.
    if (!item && symbol && combination.keyboardModifiers().testFlag(Qt::ShiftModifier))
        item = findKeyEquivalent(
            QKeySequence(QKeyCombination(combination.keyboardModifiers() & ~Qt::ShiftModifier, combination.key())));
    if (!item)
        return false;
    Menu* owner = item->menu();
    // The menu may not have been opened since things changed, so the enabled state is worked out
    // afresh by the same rules as update. A menu that does not autoenable keeps the state it was
    // given.
    if (!owner || owner->autoenablesItems()) {
        const bool enabled = item->action().isEmpty()
                                 ? item->isEnabled()
                                 : !item->m_target.isExpired() &&
                                       Application::shared().validateUserInterfaceItemAtTarget(*item, item->target());
        // Validation may have deleted the item.
        if (!item)
            return false;
        item->setEnabled(enabled);
    }
    if (!item->isEnabled())
        return false;
    return item->performAction();
}

// --- Showing ---

void Menu::popUpContextMenu(const QPoint& globalPosition) {
    popup(globalPosition); // aboutToShow updates and validates
}

void Menu::fillMenuBar(QMenuBar* bar) const {
    bar->addActions(menuBarActions());
}

QList<QAction*> Menu::menuBarActions() const {
    QList<QAction*> actions;
    // The bar gets each submenu's own menu action, the one QMenuBar opens a menu from. Items
    // without a submenu do not appear there.
    for (MenuItem* item : items()) {
        if (item->hasSubmenu() && !item->isHidden())
            actions.append(item->submenu()->menuAction());
    }
    return actions;
}

void Menu::actionEvent(QActionEvent* event) {
    // The base class handles the change first, so the application rebuilds from an up-to-date
    // menu.
    QMenu::actionEvent(event);
    // Menus added to the main menu after a window showed (by plug-ins, at the end of launching) reach its bar.
    if (Application::exists() && Application::shared().mainMenu() == this)
        Application::shared().mainMenuDidChange();
}

} // namespace kit
