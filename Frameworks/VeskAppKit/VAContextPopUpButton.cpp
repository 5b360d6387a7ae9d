#include "Frameworks/VeskAppKit/VAContextPopUpButton.h"

#include "Platform/Kit/Menu.h"

namespace {
bool opensMenus = true;
}

VAContextPopUpButton::VAContextPopUpButton(QWidget* parent)
    : QPushButton(parent) {
    // The pull-down's arrow, drawn like any other menu button.
    setText(QStringLiteral("\u22EF"));
    setFlat(false);
    connect(this, &QPushButton::pressed, this, [this] { popUpContextMenu(); });
}

void VAContextPopUpButton::setOpensMenus(bool opens) {
    opensMenus = opens;
}

kit::Menu* VAContextPopUpButton::popUpContextMenu() {
    kit::Menu* menu = m_delegate ? m_delegate->menuForContextControl(this) : nullptr;
    if (menu && opensMenus) {
        // Opening the menu runs a nested loop: the press ends before it, so the button does not stay down.
        setDown(false);
        menu->popUpContextMenu(mapToGlobal(rect().bottomLeft()));
    }
    return menu;
}
