#pragma once

#include "Frameworks/VeskJS/VJSProxy.h"
#include "Platform/Kit/Document.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"

#include <QString>

// A toolbar item and a menu item that run a plug-in's script action.
class ActionToolbarItem : public kit::ToolbarItem {
    Q_OBJECT
public:
    ActionToolbarItem(const QString& itemIdentifier, QString actionIdentifier, QObject* parent = nullptr)
        : kit::ToolbarItem(itemIdentifier, parent)
        , m_actionIdentifier(std::move(actionIdentifier)) {}
    QString actionIdentifier() const { return m_actionIdentifier; }

private:
    QString m_actionIdentifier;
};

class ActionMenuItem : public kit::MenuItem {
    Q_OBJECT
public:
    ActionMenuItem(const QString& title, QString actionIdentifier, QObject* parent = nullptr)
        : kit::MenuItem(title, {}, {}, parent)
        , m_actionIdentifier(std::move(actionIdentifier)) {}
    QString actionIdentifier() const { return m_actionIdentifier; }

private:
    QString m_actionIdentifier;
};

namespace VeskJS {

// The running program and a mail message as scripts see them: script objects of their own, with no members, so a
// script can neither send mail nor open files or run programs through them.
class Application {
public:
    virtual ~Application() = default;
};
class Email {
public:
    virtual ~Email() = default;
};

// The script objects of documents and of plug-in action items. They add no members.
class NSDocumentProxy : public ProxyObject<kit::Document> {
public:
    using ProxyObject::ProxyObject;
};
class ToolbarItemProxy : public ProxyObject<ActionToolbarItem> {
public:
    using ProxyObject::ProxyObject;
};
class MenuItemProxy : public ProxyObject<ActionMenuItem> {
public:
    using ProxyObject::ProxyObject;
};

// A closed document is no scripting target any more, even while something still holds it.
inline bool isOpenDocument(const kit::Document& document) {
    return !document.isClosed();
}

} // namespace VeskJS

VJS_DECLARE_TYPE_WITH_VALIDITY(kit::Document, "Document", void, VeskJS::isOpenDocument)
VJS_DECLARE_TYPE(kit::Window, "Window", void)
VJS_DECLARE_TYPE(kit::ToolbarItem, "ToolbarItem", void)
VJS_DECLARE_TYPE(ActionToolbarItem, "ActionToolbarItem", kit::ToolbarItem)
VJS_DECLARE_TYPE(kit::MenuItem, "MenuItem", void)
VJS_DECLARE_TYPE(ActionMenuItem, "ActionMenuItem", kit::MenuItem)
VJS_DECLARE_TYPE(VeskJS::Application, "Application", void)
VJS_DECLARE_TYPE(VeskJS::Email, "Email", void)
VJS_DECLARE_TYPE(VeskJS::NSDocumentProxy, "NSDocumentProxy", void)
VJS_DECLARE_TYPE(VeskJS::ToolbarItemProxy, "ToolbarItemProxy", void)
VJS_DECLARE_TYPE(VeskJS::MenuItemProxy, "MenuItemProxy", void)
