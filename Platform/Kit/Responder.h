#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace kit {

class MenuItem;
class Responder;
class ToolbarItem;
class UserInterfaceItem;

// A non-owning handle to a responder that turns null when the responder is destroyed. Menus, toolbars and the
// chain hold responders through it, so removing a responder while a menu is open is safe.
class ResponderRef {
public:
    ResponderRef() = default;
    ResponderRef(Responder* responder); // NOLINT(google-explicit-constructor)
    Responder* get() const { return m_alive.expired() ? nullptr : m_responder; }
    // Set to a responder that has since been destroyed (as opposed to never set).
    bool isExpired() const { return m_responder && m_alive.expired(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ResponderRef& other) const { return get() == other.get(); }

private:
    Responder* m_responder = nullptr;
    std::weak_ptr<void> m_alive;
};

// The item (menu item, toolbar item, control) that validation asks about: enough to decide and to retitle.
class UserInterfaceItem {
public:
    enum class Kind { MenuItem, ToolbarItem, Control };
    virtual ~UserInterfaceItem() = default;
    virtual Kind itemKind() const = 0;
    virtual QString action() const = 0;
    virtual int tag() const = 0;
    virtual QObject* itemObject() = 0; // the sender passed with the action
};

// One link of the responder chain (a view, view controller, window, window controller, document, the application).
// A responder declares the actions it handles in a table filled by its constructors; a subclass's table adds to its
// base's. Action names keep their selector spelling with the trailing colon ("focus:").
//
// Ownership: a responder is owned by whoever made it (a Qt parent for widgets); its next responder is never owned.
class Responder {
public:
    using ActionHandler = std::function<void(QObject* sender)>;
    using Validator = std::function<bool(UserInterfaceItem& item)>;

    Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    // --- The chain ---
    virtual Responder* nextResponder() const;
    // Overridable so that a view can keep its controller between itself and its superview (patching).
    virtual void setNextResponder(Responder* next);

    // The widget this responder stands for in the chain, if any (views and view controllers). The first responder of
    // a window is a widget; the chain starts at the nearest responder attached to it or one of its ancestors.
    QWidget* responderWidget() const { return m_widget; }
    static Responder* responderForWidget(const QWidget* widget);
    // The responder standing for `widget` or its nearest ancestor that has one.
    static Responder* nearestResponder(const QWidget* widget);

    // --- Actions ---
    // (In a QWidget subclass call these as Responder::addAction: QWidget has its own addAction.)
    void addAction(const QString& action, ActionHandler handler);
    void removeAction(const QString& action);
    virtual bool respondsToAction(const QString& action) const;
    // Performs the action when this responder handles it; answers whether it did.
    virtual bool tryToPerform(const QString& action, QObject* sender);
    QStringList handledActions() const;

    // --- Validation (asked of the responder that would receive the item's action) ---
    // An action-derived validator ("validateShareToolbarItem:"), asked before the kind's validator.
    void addValidator(const QString& validatorName, Validator validator);
    bool hasValidator(const QString& validatorName) const;
    // The validator added under that name; empty when none was.
    Validator validatorNamed(const QString& validatorName) const { return m_validators.value(validatorName); }
    // "validate" + action with its first letter capitalised and colon dropped + "MenuItem:" / "ToolbarItem:";
    // a leading underscore stays in front.
    static QString derivedValidatorName(const QString& action, UserInterfaceItem::Kind kind);
    // R5: the derived validator, then validateMenuItem / validateToolbarItem by kind, then
    // validateUserInterfaceItem, else enabled.
    bool validateItem(UserInterfaceItem& item);
    virtual bool validateMenuItem(MenuItem& item);
    virtual bool validateToolbarItem(ToolbarItem& item);
    virtual bool validateUserInterfaceItem(UserInterfaceItem& item);

    // --- Editing ---
    // Ends an edit in progress, storing it (a field editor's text, a cell being typed into). Answers false when the
    // edit cannot end (its value does not fit): callers then leave things as they are. Base: nothing to end.
    virtual bool commitEditing() { return true; }

    // --- First responder status (R8) ---
    virtual bool acceptsFirstResponder() const { return true; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // --- Errors ---
    // Passes the error up the chain (each responder may replace it in willPresentError) to the application.
    virtual bool presentError(const Error& error);
    virtual Error willPresentError(const Error& error);

    // Test and debugging aid.
    virtual QString responderName() const;

    // Makes this responder stand for `widget` in the chain (one responder per widget); the attachment ends when
    // either side is destroyed. When the widget is re-parented, setNextResponder is called with the responder of its
    // new nearest ancestor.
    void attachToWidget(QWidget* widget);
    void detachFromWidget();

private:
    friend class ResponderRef;
    class WidgetWatcher;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    ResponderRef m_next;
    bool m_hasExplicitNext = false;
    QPointer<QWidget> m_widget;
    WidgetWatcher* m_watcher = nullptr;
    QHash<QString, ActionHandler> m_actions;
    QHash<QString, Validator> m_validators;
};

inline ResponderRef::ResponderRef(Responder* responder)
    : m_responder(responder)
    , m_alive(responder ? std::weak_ptr<void>(responder->m_lifetime) : std::weak_ptr<void>()) {}

} // namespace kit
