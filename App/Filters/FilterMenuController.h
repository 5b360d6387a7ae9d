#pragma once

#include "Platform/Kit/MenuDelegate.h"
#include "Platform/Kit/Responder.h"

#include <QObject>

class TLWindowController;
namespace kit {
class MenuItem;
}

// The application's Filters menu: rebuilt each time it opens from the filters of the document in the main window
// (the one in force checked), then "New Filter…". Choosing a filter applies it in that window, or opens its sheet
// with Alt held. It changes nothing itself: it asks the window's filter chooser delegate.
//
// Ownership: a child of the Filters menu, which is its delegate's and its items' target; lives with the menu.
class FilterMenuController : public QObject, public kit::MenuDelegate, public kit::Responder {
    Q_OBJECT
public:
    explicit FilterMenuController(QObject* parent = nullptr);

    // The main window's document window controller, or null.
    static TLWindowController* documentWindowController();

    void menuNeedsUpdate(kit::Menu& menu) override;
    bool validateMenuItem(kit::MenuItem& item) override;

    void filterUsing(QObject* sender);
    void addFilter(QObject* sender = nullptr);

    QString responderName() const override { return QStringLiteral("FilterMenuController"); }
};
