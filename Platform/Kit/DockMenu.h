#pragma once

#include <QList>
#include <QString>

namespace kit {

class Menu;

// One dock-menu command as a desktop action of the program's .desktop entry.
struct DesktopAction {
    QString identifier; // the action's name without the colon: "newDocument"
    QString name;       // the item's title
    QString action;     // the action message: "newDocument:"
};

// The dock menu on Linux: the application delegate's dock menu offered as desktop actions. A launch with
// "--action <message>" sends the message (the application layer does that).
class DockMenu {
public:
    // The visible items with an action, in menu order; separators, submenus and hidden items are left out.
    static QList<DesktopAction> desktopActions(const Menu& menu);
    // The "Actions=" line and one "[Desktop Action id]" group per action, with Exec running the program with
    // "--action"; values are escaped as the desktop-entry format requires.
    static QString desktopEntryText(const QList<DesktopAction>& actions, const QString& executable);
};

} // namespace kit
