#pragma once

#include <QPointer>

class TLHeadingController;
namespace kit {
class Menu;
class MenuItem;
} // namespace kit

// The main menu, built in code, and the items the application delegate works with.
struct TLMainMenu {
    QPointer<kit::Menu> mainMenu;
    QPointer<kit::Menu> fileMenu;
    QPointer<kit::MenuItem> shareMenuItem;
    QPointer<kit::Menu> keepSortedMenu;
    QPointer<kit::Menu> sortOnceMenu;
    QPointer<kit::Menu> showColumnsMenu;
    QPointer<kit::Menu> filtersMenu;
    QPointer<kit::Menu> fontMenu;
    QPointer<kit::MenuItem> collaborateMenuItem;
    QPointer<kit::MenuItem> linkBackEditMenuItem;
    QPointer<kit::MenuItem> linkBackBreakMenuItem;
    QPointer<kit::MenuItem> pluginHelpPlaceholderMenuItem;
    QPointer<kit::MenuItem> clearStylesMenuItem;
    QPointer<kit::Menu> windowsMenu;
    QPointer<kit::Menu> rowNumberingMenu;
    QPointer<TLHeadingController> headingController; // a child of rowNumberingMenu

    // A new main menu; the caller owns mainMenu.
    static TLMainMenu make();
};
