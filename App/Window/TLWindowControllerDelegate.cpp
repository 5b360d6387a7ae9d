// The window controller as its window's delegate: Zoom to the outline's size, and full screen.
#include "App/Window/TLWindowController.h"

#include "App/Content/TLContentViewController.h"
#include "Frameworks/VeskFoundation/VFPreferenceWrapper.h"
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
    // Hidden for the while only: the toolbar's own visibility (which it remembers) stays as it is.
    if (QToolBar* bar = toolbar() ? toolbar()->qToolBar() : nullptr)
        bar->hide();
}

void TLWindowController::windowDidEnterFullScreen(kit::Window&) {
    m_isEnteringFullScreen = false;
    setInFullScreen(true);
}

void TLWindowController::windowWillExitFullScreen(kit::Window&) {
    setInFullScreen(false);
    m_isEnteringFullScreen = false;
    if (kit::Toolbar* bar = toolbar(); bar && bar->qToolBar())
        bar->qToolBar()->setVisible(bar->isVisible());
    _restoreWindowFrame();
}
