#pragma once

#include "Platform/Kit/Button.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/ViewController.h"

#include <QHBoxLayout>
#include <QWidget>

// The interfaces of the bars and panes are scenes built in code under their nib names. A scene's root is a
// QWidget* that the owner (the view controller, passed as SceneContext::owner) takes as its view; the builder fills
// the owner's outlets. A scene registered elsewhere under the name is used as it stands.
inline void loadViewFromScene(kit::ViewController& owner, const QString& name,
                              const kit::SceneRegistry::Builder& builder) {
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    if (!registry.hasScene(name))
        registry.registerScene(name, builder);
    kit::SceneContext context;
    context.owner = &owner;
    QWidget* view = registry.loadSceneAs<QWidget*>(name, context);
    // A failed build leaves an empty bar rather than none.
    owner.setView(view ? view : new QWidget);
}

// A push button of a bar that sends its action to the bar's controller.
inline kit::Button* makeBarButton(const QString& title, const QString& action, kit::Responder* target,
                                  QWidget* parent) {
    auto* button = new kit::Button(title, kit::Button::ButtonType::MomentaryPushIn, parent);
    button->setTarget(target);
    button->setAction(action);
    return button;
}

// The root of a bar: a row with the bars' margins; the layout is the root's.
inline QWidget* makeBarRoot(const QString& objectName, QHBoxLayout*& layout, int verticalMargin = 2) {
    auto* bar = new QWidget;
    bar->setObjectName(objectName);
    layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, verticalMargin, 8, verticalMargin);
    return bar;
}
