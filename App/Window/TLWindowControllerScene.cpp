// The document window scene: the window, the main split view controller and its three panes, built in code.
#include "App/Window/TLWindowController.h"

#include "App/Content/TLContentSplitViewItem.h"
#include "App/Content/TLContentViewController.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Window.h"

namespace {
// The window's size before frame restoration sizes it from the editor state.
constexpr QSize kInitialWindowSize(960, 640);
} // namespace

QString TLWindowController::documentWindowSceneName() {
    return kit::SceneRegistry::storyboardSceneName(QStringLiteral("TLDocument"),
                                                   QStringLiteral("Document Window Controller"));
}

void TLWindowController::registerDocumentWindowScene() {
    // The scene's root is a TLWindowController* with its window loaded (so that it adopts the instantiation
    // editor state); the caller owns it.
    kit::SceneRegistry::shared().registerScene(documentWindowSceneName(), [](const kit::SceneContext&) -> std::any {
        auto* controller = new TLWindowController;
        controller->window();
        return controller;
    });
}

kit::Window* TLWindowController::loadWindow() {
    auto* host = new kit::Window;
    host->resize(kInitialWindowSize);
    auto* split = new kit::SplitViewController(Qt::Horizontal, host);
    split->addSplitViewItem(kit::SplitViewItem::splitViewItemWithViewController(new TLSidebarViewController));
    split->addSplitViewItem(new TLContentSplitViewItem(new TLContentViewController));
    split->addSplitViewItem(
        kit::SplitViewItem::splitViewItemWithViewController(new TLInspectorContainerViewController));
    host->setContentViewController(split);
    return host;
}
