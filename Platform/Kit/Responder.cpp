/*
 * Ties responders to widgets and links them into a chain, and keeps for each responder a table of
 * action handlers and one of validators. A shared table maps a widget to the responder standing
 * for it; a watcher object, child of the widget, removes the entry when either side goes and
 * relinks the responder when the widget changes parent. Performing an action and validating an
 * item concern this responder alone: finding the right one along nextResponder is left to the
 * caller. Errors do travel, from link to link, and end at the shared application.
 */
#include "Platform/Kit/Responder.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ToolbarItem.h"

#include <QEvent>
#include <QHash>
#include <QWidget>

namespace kit {

namespace {
// Widget to responder; entries end when either side goes.
QHash<const QWidget*, Responder*>& widgetResponders() {
    static QHash<const QWidget*, Responder*> table;
    return table;
}
} // namespace

// Follows the widget's re-parenting and destruction for its responder.
class Responder::WidgetWatcher : public QObject {
public:
    WidgetWatcher(Responder* responder, QWidget* widget)
        : QObject(widget)
        , m_responder(responder)
        , m_widget(widget) {
        widget->installEventFilter(this);
    }
    // Runs when the widget dies, as its child, and when detachFromWidget deletes the watcher. In
    // the first case m_responder is still set, and its m_watcher must be cleared or a later detach
    // would delete the watcher again.
    ~WidgetWatcher() override {
        widgetResponders().remove(m_widget);
        if (m_responder)
            m_responder->m_watcher = nullptr;
    }
    void forget() { m_responder = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends ParentChange after the move, so parentWidget() is already the new parent.
        // Without one the link is set to null.
        if (watched == m_widget && event->type() == QEvent::ParentChange && m_responder)
            m_responder->setNextResponder(Responder::nearestResponder(m_widget->parentWidget()));
        return false;
    }

private:
    Responder* m_responder;
    const QWidget* m_widget;
};

Responder::Responder() = default;

Responder::~Responder() {
    // Without this the table and the watcher, which both outlive the responder with the widget,
    // would keep a dangling pointer.
    detachFromWidget();
}

Responder* Responder::nextResponder() const {
    if (Responder* next = m_next.get())
        return next;
    // A view whose explicit link is gone (or never set) answers its nearest ancestor's responder.
    if (!m_hasExplicitNext && m_widget)
        return nearestResponder(m_widget->parentWidget());
    return nullptr;
}

void Responder::setNextResponder(Responder* next) {
    m_next = next;
    // Tells a link set to null from one whose responder was destroyed. After null, nextResponder
    // looks among the widget's ancestors; after destruction the flag stays true and it answers
    // null.
    m_hasExplicitNext = next != nullptr;
}

Responder* Responder::responderForWidget(const QWidget* widget) {
    return widget ? widgetResponders().value(widget) : nullptr;
}

Responder* Responder::nearestResponder(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (Responder* responder = responderForWidget(w))
            return responder;
    }
    return nullptr;
}

void Responder::attachToWidget(QWidget* widget) {
    detachFromWidget();
    if (!widget)
        return;
    // Must come before the insert: deleting the previous watcher removes the widget's entry, which
    // would otherwise be the new one.
    if (Responder* previous = responderForWidget(widget))
        previous->detachFromWidget();
    m_widget = widget;
    widgetResponders().insert(widget, this);
    m_watcher = new WidgetWatcher(this, widget);
    // A widget without a parent leaves the next responder as it was.
    if (widget->parentWidget())
        setNextResponder(nearestResponder(widget->parentWidget()));
}

void Responder::detachFromWidget() {
    if (m_watcher) {
        m_watcher->forget();
        delete m_watcher; // removes the table entry
        m_watcher = nullptr;
    }
    m_widget = nullptr;
}

void Responder::addAction(const QString& action, ActionHandler handler) {
    // A second handler for the same name replaces the first, so a subclass constructor, running
    // after its base's, can take over an action.
    m_actions.insert(action, std::move(handler));
}

void Responder::removeAction(const QString& action) {
    m_actions.remove(action);
}

bool Responder::respondsToAction(const QString& action) const {
    return m_actions.contains(action);
}

bool Responder::tryToPerform(const QString& action, QObject* sender) {
    // Asked through the virtual method, so an override can refuse an action that is in the table.
    if (!respondsToAction(action))
        return false;
    const auto it = m_actions.constFind(action);
    if (it == m_actions.constEnd())
        return false; // answered by an override without a table entry: it must override tryToPerform too
    // A copy: the handler may remove itself or destroy this responder.
    const ActionHandler handler = it.value();
    handler(sender);
    return true;
}

QStringList Responder::handledActions() const {
    QStringList actions = m_actions.keys();
    actions.sort();
    return actions;
}

void Responder::addValidator(const QString& validatorName, Validator validator) {
    m_validators.insert(validatorName, std::move(validator));
}

bool Responder::hasValidator(const QString& validatorName) const {
    return m_validators.contains(validatorName);
}

// For a toolbar item, "_share:" loses its colon, gives up "_" as prefix and becomes "Share": the
// result is "_validateShareToolbarItem:".
QString Responder::derivedValidatorName(const QString& action, UserInterfaceItem::Kind kind) {
    QString base = action;
    if (base.endsWith(QLatin1Char(':')))
        base.chop(1);
    QString prefix;
    while (base.startsWith(QLatin1Char('_'))) {
        prefix += QLatin1Char('_');
        base.remove(0, 1);
    }
    if (!base.isEmpty())
        base[0] = base[0].toUpper();
    const QString suffix =
        kind == UserInterfaceItem::Kind::ToolbarItem ? QStringLiteral("ToolbarItem:") : QStringLiteral("MenuItem:");
    return prefix + QStringLiteral("validate") + base + suffix;
}

bool Responder::validateItem(UserInterfaceItem& item) {
    // Controls have no derived name; derivedValidatorName would give them the menu item's suffix.
    // A derived validator's answer is final, and the methods below are not asked.
    if (item.itemKind() != UserInterfaceItem::Kind::Control) {
        const auto it = m_validators.constFind(derivedValidatorName(item.action(), item.itemKind()));
        if (it != m_validators.constEnd()) {
            const Validator validator = it.value();
            return validator(item);
        }
    }
    switch (item.itemKind()) {
    case UserInterfaceItem::Kind::MenuItem:
        if (auto* menuItem = qobject_cast<MenuItem*>(item.itemObject()))
            return validateMenuItem(*menuItem);
        break;
    case UserInterfaceItem::Kind::ToolbarItem:
        if (auto* toolbarItem = dynamic_cast<ToolbarItem*>(&item))
            return validateToolbarItem(*toolbarItem);
        break;
    case UserInterfaceItem::Kind::Control:
        break;
    }
    return validateUserInterfaceItem(item);
}

// By default both kinds end in validateUserInterfaceItem, so overriding that one method covers
// menu items, toolbar items and controls.
bool Responder::validateMenuItem(MenuItem& item) {
    return validateUserInterfaceItem(item);
}

bool Responder::validateToolbarItem(ToolbarItem& item) {
    return validateUserInterfaceItem(static_cast<UserInterfaceItem&>(item));
}

bool Responder::validateUserInterfaceItem(UserInterfaceItem& /*item*/) {
    return true;
}

bool Responder::presentError(const Error& error) {
    // Replacements add up: the next responder gets the error as already changed here.
    const Error replaced = willPresentError(error);
    if (Responder* next = nextResponder())
        return next->presentError(replaced);
    return Application::shared().presentError(replaced);
}

Error Responder::willPresentError(const Error& error) {
    return error;
}

QString Responder::responderName() const {
    return QString::fromLatin1(typeid(*this).name());
}

} // namespace kit
