/*
 * Puts the automation menu into the main menu and passes documentation requests to the delegate.
 */
#include "Frameworks/VeskJS/VJSMenuController.h"

#include "Frameworks/VeskJS/VJSContext.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"

VJSMenuController& VJSMenuController::shared() {
    static VJSMenuController controller;
    return controller;
}

QString VJSMenuController::menuTitle() {
    return kit::localized(QStringLiteral("Automation"));
}

void VJSMenuController::installMenuInMainMenu() {
    VJSMenuController& self = shared();
    kit::Menu* mainMenu = kit::Application::shared().mainMenu();
    // m_menu is a QPointer and turns null when the menu is deleted. Comparing the supermenu as
    // well means a new main menu gets its own automation menu.
    if (!mainMenu || (self.m_menu && self.m_menu->supermenu() == mainMenu))
        return;
    auto* item = new kit::MenuItem(menuTitle());
    auto* menu = new kit::Menu(menuTitle());
    item->setSubmenu(menu);
    // The end is the fallback; with File, Edit, Help the index becomes 2 and Help moves to 3.
    int index = mainMenu->numberOfItems();
    if (kit::MenuItem* help = mainMenu->itemWithTitle(kit::localized(QStringLiteral("Help"))))
        index = mainMenu->indexOfItem(help);
    mainMenu->insertItem(item, index);
    self.m_menu = menu;
}

std::unique_ptr<VJSContext> VJSMenuController::documentationContext() const {
    return m_delegate ? m_delegate->menuControllerDocumentationContext() : nullptr;
}
