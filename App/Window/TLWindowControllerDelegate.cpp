// The window controller as its window's delegate: Zoom to the outline's size, and full screen.
#include "App/Window/TLWindowController.h"

#include "App/Content/TLContentViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/VeskFoundation/VFPreferenceWrapper.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/Window.h"

#include <QToolBar>

#include <cmath>

namespace {
const QString kDistractionFreeFullScreenModeKey = QStringLiteral("DistractionFreeFullScreenMode");
} // namespace

bool TLWindowController::distractionFreeFullScreenMode() {
    return VFPreferenceWrapper::sharedPreferenceWrapper().boolForKey(kDistractionFreeFullScreenModeKey);
}

QRect TLWindowController::windowWillUseStandardFrame(kit::Window& host, const QRect& defaultFrame) {
    TLContentViewController* content = m_contentViewController.data();
    if (!content || !content->isViewLoaded())
        return defaultFrame;
    const QRect frame = host.frame();
    // Everything beside the content pane (title, toolbar, sidebar, inspector) keeps its size.
    const QSize extra = frame.size() - content->view()->size();
    const QSizeF preferred = content->preferredViewSizeForWindowContentSize(QSizeF(defaultFrame.size() - extra));
    if (preferred.isEmpty())
        return defaultFrame;
    const QSize size(int(std::ceil(preferred.width())) + extra.width(),
                     int(std::ceil(preferred.height())) + extra.height());
    return QRect(frame.topLeft(), size);
}

void TLWindowController::windowWillEnterFullScreen(kit::Window& host) {
    m_isEnteringFullScreen = true;
    if (!distractionFreeFullScreenMode())
        return;
    // The split state is not saved while entering, so the editor state keeps the panes for afterwards.
    if (!host.isFullScreen())
        host.toggleFullScreen(nullptr);
    if (kit::SplitViewItem* inspector = inspectorSplitViewItem(); inspector && !inspector->isCollapsed())
        toggleInspectorPanel(nullptr);
    if (sidebarVisible())
        toggleSidebarVisibility(nullptr);
}

unsigned TLWindowController::windowWillUseFullScreenPresentationOptions(kit::Window&, unsigned proposedOptions) {
    // The toolbar hides and comes back at the top edge; its own visibility (which it remembers) stays as it is.
    return distractionFreeFullScreenMode() ? proposedOptions | kit::Application::AutoHideToolbarPresentationOption
                                           : proposedOptions;
}

void TLWindowController::windowDidEnterFullScreen(kit::Window&) {
    m_isEnteringFullScreen = false;
    setInFullScreen(true);
}

void TLWindowController::windowWillExitFullScreen(kit::Window&) {
    setInFullScreen(false);
    m_isEnteringFullScreen = false;
    _restoreWindowFrame();
}

QSize TLWindowController::windowWillResizeToSize(kit::Window& host, const QSize& proposedSize) {
    if (!isWindowLoaded() || &host != window())
        return proposedSize;
    const std::optional<Qt::KeyboardModifiers> modifiers =
        kit::Application::exists() ? kit::Application::shared().currentEventModifierFlags() : std::nullopt;
    if (modifiers && modifiers->testFlag(Qt::AltModifier))
        return proposedSize;
    if (m_baseMinimumWidth < 0)
        m_baseMinimumWidth = host.minSize().width();
    int minimum = m_baseMinimumWidth;
    if (sidebarVisible()) {
        TLSidebarViewController* sidebar = sidebarViewController();
        kit::SplitViewController* split = mainSplitViewController();
        minimum += (sidebar && sidebar->isViewLoaded() ? sidebar->view()->width() : 0) +
                   (split ? int(split->dividerThickness()) : 0);
    }
    const int current = host.frame().width();
    const double change = proposedSize.width() - current;
    const double accepted = m_contentViewController ? m_contentViewController->contentWidthWillResizeByAmount(change)
                                                    : change;
    return QSize(std::max(current + int(std::lround(accepted)), minimum), proposedSize.height());
}

void TLWindowController::updateLiveResizeMinimumWidth() {
    if (!isWindowLoaded() || m_inFullScreen)
        return;
    kit::Window* host = window();
    // The narrowest width a resize may reach is the answer for a proposed width of nothing.
    const int minimum = windowWillResizeToSize(*host, QSize(0, host->height())).width();
    host->setMinimumWidth(minimum > 0 ? minimum : std::max(0, m_baseMinimumWidth));
}
