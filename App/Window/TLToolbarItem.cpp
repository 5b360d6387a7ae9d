/*
 * Decides whether a toolbar item whose view is a button is enabled, by asking responders that
 * answer its action. An explicit target, from the item or else from its button, is the one
 * responder asked; without one, the window's responder chain is walked until a candidate answers.
 * That answer is written to the item and its view together.
 */
#include "App/Window/TLToolbarItem.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/Window.h"

#include <QPointer>

TLToolbarItem::TLToolbarItem(const QString& itemIdentifier, QObject* parent)
    : VAToolbarItem(itemIdentifier, parent) {}

void TLToolbarItem::validate() {
    if (qobject_cast<kit::Button*>(view()))
        validateAsButtonItem();
    else
        VAToolbarItem::validate();
}

bool TLToolbarItem::askCandidate(kit::Responder* candidate) {
    if (!candidate || !candidate->respondsToAction(action()))
        return false;
    // validateItem runs the candidate's code, which may delete this item; returning true then ends
    // the caller's walk without touching a member again.
    const QPointer<TLToolbarItem> self(this);
    const bool enabled = candidate->validateItem(*this);
    if (!self)
        return true;
    setEnabled(enabled);
    if (QWidget* control = view())
        control->setEnabled(enabled);
    return true;
}

void TLToolbarItem::validateAsButtonItem() {
    auto* button = qobject_cast<kit::Button*>(view());
    // The view's action stands in for a missing item action, and is asked about as the item's.
    if (action().isEmpty() && button)
        setAction(button->action());
    if (action().isEmpty()) {
        setEnabled(false);
        if (button)
            button->setEnabled(false);
        return;
    }
    // An explicit target that does not respond to the action leaves the enabled state as it was,
    // since the chain is not tried after it.
    kit::Responder* explicitTarget = target() ? target() : (button ? button->target() : nullptr);
    if (explicitTarget) {
        askCandidate(explicitTarget);
        return;
    }
    kit::Window* window = button ? qobject_cast<kit::Window*>(button->window()) : nullptr;
    if (!window && toolbar())
        window = toolbar()->window();
    if (!kit::Application::exists())
        return;
    // Nobody deciding keeps the state the item had.
    for (kit::Responder* candidate : kit::Application::shared().responderChainOfWindow(window)) {
        if (askCandidate(candidate))
            return;
    }
}

kit::MenuItem* TLToolbarItem::menuFormRepresentation() const {
    kit::MenuItem* form = VAToolbarItem::menuFormRepresentation();
    if (form && view()) {
        form->setAction(action());
        form->setTarget(target());
        form->setEnabled(true);
    }
    return form;
}
