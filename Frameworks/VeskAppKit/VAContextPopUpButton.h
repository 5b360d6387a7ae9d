#pragma once

#include <QPointer>
#include <QPushButton>

class VAContextPopUpButton;
class QObject;
namespace kit {
class Menu;
}

// Supplies the context pop-up's menu when it opens, and the view the menu acts on.
class VAContextPopUpButtonDelegate {
public:
    virtual ~VAContextPopUpButtonDelegate() = default;
    virtual QObject* targetViewForContextControl(VAContextPopUpButton* control) = 0;
    virtual kit::Menu* menuForContextControl(VAContextPopUpButton* control) = 0;
};

// A pull-down button whose menu is asked for each time it opens (the actions of whatever has the focus).
// Ownership: the delegate is not owned; the menu belongs to whoever answered it.
class VAContextPopUpButton : public QPushButton {
    Q_OBJECT
public:
    explicit VAContextPopUpButton(QWidget* parent = nullptr);

    VAContextPopUpButtonDelegate* delegate() const { return m_delegate; }
    void setDelegate(VAContextPopUpButtonDelegate* delegate) { m_delegate = delegate; }

    // Asks the delegate for the menu and opens it under the button; answers the menu, or null when there is none.
    kit::Menu* popUpContextMenu();
    // Tests: the menu is looked up but not opened.
    static void setOpensMenus(bool opens);

private:
    VAContextPopUpButtonDelegate* m_delegate = nullptr;
};
