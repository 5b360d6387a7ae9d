#pragma once

#include "Platform/Foundation/Error.h"

#include <QPointer>
#include <QString>

#include <memory>

class VJSContext;
namespace kit {
class Menu;
}

// What the automation menu asks of the application.
class VJSMenuControllerDelegate {
public:
    virtual ~VJSMenuControllerDelegate() = default;
    // An action of the menu ended; a null error means it succeeded.
    virtual void menuControllerDidPerformAction(const QString& action, const kit::Error& error) = 0;
    // A context with no global object, in which the menu documents the classes and members scripts see.
    virtual std::unique_ptr<VJSContext> menuControllerDocumentationContext() = 0;
};

// The automation menu: one "Automation" menu in the main menu, before the Help menu (or last), holding the script
// actions of installed plug-ins. One per process; the delegate is not owned.
class VJSMenuController {
public:
    static VJSMenuController& shared();

    VJSMenuControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VJSMenuControllerDelegate* delegate) { m_delegate = delegate; }

    // Adds the menu to the application's main menu once; nothing when there is no main menu.
    static void installMenuInMainMenu();
    kit::Menu* menu() const { return m_menu.data(); }
    static QString menuTitle();
    // The delegate's documentation context; null without a delegate.
    std::unique_ptr<VJSContext> documentationContext() const;

private:
    VJSMenuController() = default;
    VJSMenuControllerDelegate* m_delegate = nullptr;
    QPointer<kit::Menu> m_menu;
};
