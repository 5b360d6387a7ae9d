/*
 * Shows a menu's items behind a push button and keeps the chosen one as the selection. A choice,
 * whether by the user or through chooseItem, arrives from the menu's triggered signal in
 * itemTriggered, which selects in pop-up mode and then sends the button's action if the item has
 * none of its own. The button text is a copy of an item's title, which synchronizeTitle must
 * refresh after the items, mode or selection change.
 */
#include "Platform/Kit/PopUpButton.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace kit {

PopUpButton::PopUpButton(bool pullsDown, QWidget* parent)
    : QPushButton(parent)
    , m_pullsDown(pullsDown) {
    setMenu(new Menu);
}

PopUpButton::~PopUpButton() {
    delete m_menu;
}

void PopUpButton::setPullsDown(bool pullsDown) {
    m_pullsDown = pullsDown;
    synchronizeTitle();
}

void PopUpButton::setMenu(Menu* menu) {
    if (m_menu == menu)
        return;
    // QPushButton::setMenu does not take ownership, so the old menu is deleted here and the last
    // one in the destructor.
    delete m_menu;
    m_menu = menu;
    m_selected = nullptr;
    QPushButton::setMenu(menu);
    if (!menu)
        return;
    connect(menu, &Menu::willUpdate, this, [this] { willPopUp(); });
    // After the menu's own update: a pull-down's title item stays out of the list.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (m_pullsDown) {
            if (MenuItem* first = itemAtIndex(0))
                first->QAction::setVisible(false);
        }
    });
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { itemTriggered(action); });
    if (!m_pullsDown)
        m_selected = itemAtIndex(0);
    synchronizeTitle();
}

MenuItem* PopUpButton::addItemWithTitle(const QString& title) {
    MenuItem* item = m_menu->addItem(title, {});
    // The first item added to a pop-up without a selection becomes the selection, so the button
    // gets a title at once.
    if (!m_pullsDown && !m_selected)
        m_selected = item;
    synchronizeTitle();
    return item;
}

void PopUpButton::addItemsWithTitles(const QStringList& titles) {
    for (const QString& title : titles)
        addItemWithTitle(title);
}

void PopUpButton::removeAllItems() {
    m_menu->removeAllItems();
    m_selected = nullptr;
    synchronizeTitle();
}

QStringList PopUpButton::itemTitles() const {
    QStringList titles;
    for (MenuItem* item : m_menu->items())
        titles.append(item->title());
    return titles;
}

int PopUpButton::numberOfItems() const {
    return m_menu->numberOfItems();
}

MenuItem* PopUpButton::itemAtIndex(int index) const {
    return m_menu ? m_menu->itemAtIndex(index) : nullptr;
}

MenuItem* PopUpButton::selectedItem() const {
    // The pointer turns null when the item is destroyed; the index test also rejects one that is
    // no longer in this menu.
    return m_selected && m_menu->indexOfItem(m_selected) >= 0 ? m_selected.data() : nullptr;
}

int PopUpButton::indexOfSelectedItem() const {
    MenuItem* item = selectedItem();
    return item ? m_menu->indexOfItem(item) : -1;
}

QString PopUpButton::titleOfSelectedItem() const {
    MenuItem* item = selectedItem();
    return item ? item->title() : QString();
}

void PopUpButton::selectItem(MenuItem* item) {
    // Null or an item of another menu clears the selection. selectItemWithTag differs: without a
    // match it returns false and keeps the old selection.
    m_selected = item && m_menu->indexOfItem(item) >= 0 ? item : nullptr;
    if (!m_pullsDown) {
        // The selected item shows as on, the others off.
        for (MenuItem* each : m_menu->items())
            each->setState(each == m_selected ? ControlState::On : ControlState::Off);
    }
    synchronizeTitle();
}

void PopUpButton::selectItemAtIndex(int index) {
    selectItem(itemAtIndex(index));
}

bool PopUpButton::selectItemWithTag(int tag) {
    MenuItem* item = m_menu->itemWithTag(tag);
    if (!item)
        return false;
    selectItem(item);
    return true;
}

void PopUpButton::selectItemWithTitle(const QString& title) {
    selectItem(m_menu->itemWithTitle(title));
}

void PopUpButton::chooseItem(MenuItem* item) {
    if (!item || !item->isEnabled() || m_menu->indexOfItem(item) < 0)
        return;
    item->trigger(); // the item's own action, then itemTriggered through the menu
}

void PopUpButton::itemTriggered(QAction* action) {
    auto* item = qobject_cast<MenuItem*>(action);
    if (!item)
        return;
    // If the button is destroyed during the selection, self turns null and m_control, one of its
    // members, is not used.
    const QPointer<PopUpButton> self(this);
    if (!m_pullsDown)
        selectItem(item);
    if (item->action().isEmpty() && self)
        m_control.send(this);
}

void PopUpButton::synchronizeTitle() {
    MenuItem* shown = m_pullsDown ? itemAtIndex(0) : selectedItem();
    // A single ampersand would mark a keyboard shortcut on a push button, so "Cut & Paste" is set
    // as "Cut && Paste". The replacement works on a copy, leaving the item's title as it is.
    setText(shown ? QString(shown->title()).replace(QLatin1Char('&'), QLatin1String("&&")) : QString());
}

void PopUpButton::willPopUp() {
    NotificationCenter::defaultCenter().post(PopUpButtonWillPopUpNotification, this);
}

} // namespace kit
