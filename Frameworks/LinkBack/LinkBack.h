#pragma once

#include <QList>
#include <QString>

// Links to items being edited in other applications. On this platform no other application serves LinkBack
// edits, so a link exists only when the application opens one itself; owners are the documents holding them.
class LinkBack {
public:
    // Registers an open link held by owner; closeLink ends it.
    static void openLink(const void* owner, const QString& itemKey);
    static void closeLink(const void* owner, const QString& itemKey);
    static void closeAllLinks(const void* owner);
    static int numberOfOpenLinks(const void* owner);
};

// The Edit LinkBack item's title while no LinkBack item is selected.
QString LinkBackEditNoneMenuTitle();
