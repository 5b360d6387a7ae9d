#pragma once

#include "Platform/Kit/Control.h"
#include "Platform/Kit/Menu.h"

#include <QPushButton>

namespace kit {

inline const QString PopUpButtonWillPopUpNotification = QStringLiteral("NSPopUpButtonWillPopUpNotification");

// A pop-up button (shows the selected item's title; choosing selects and sends) or a pull-down (item 0 is the
// button's title and is not shown in the menu; choosing sends without selecting). An item with its own action sends
// that; other items send the button's action. PopUpButtonWillPopUpNotification is posted before the menu is
// updated and validated. Ownership: the button owns its menu.
class PopUpButton : public QPushButton, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit PopUpButton(bool pullsDown = false, QWidget* parent = nullptr);
    ~PopUpButton() override;

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);
    Menu* menu() const { return m_menu; }
    void setMenu(Menu* menu); // takes ownership

    MenuItem* addItemWithTitle(const QString& title);
    void addItemsWithTitles(const QStringList& titles);
    void removeAllItems();
    QStringList itemTitles() const;
    int numberOfItems() const;
    MenuItem* itemAtIndex(int index) const;

    MenuItem* selectedItem() const;
    int indexOfSelectedItem() const;
    QString titleOfSelectedItem() const;
    void selectItem(MenuItem* item);
    void selectItemAtIndex(int index);
    bool selectItemWithTag(int tag);
    void selectItemWithTitle(const QString& title);

    QString action() const override { return m_control.action(); }
    void setAction(const QString& action) { m_control.setAction(action); }
    Responder* target() const { return m_control.target(); }
    void setTarget(Responder* target) { m_control.setTarget(target); }
    int tag() const override { return m_control.tag(); }
    void setTag(int tag) { m_control.setTag(tag); }

    // Chooses an item as the user would: selects it (pop-up) and sends.
    void chooseItem(MenuItem* item);

    Kind itemKind() const override { return Kind::Control; }
    QObject* itemObject() override { return this; }

private:
    void itemTriggered(QAction* action);
    void synchronizeTitle();
    void willPopUp();

    ControlAction m_control;
    Menu* m_menu = nullptr;
    QPointer<MenuItem> m_selected;
    bool m_pullsDown = false;
};

} // namespace kit
