/*
 * Lets several windows share one place on the screen as tabs, and holds both the group's code and
 * the Window methods that work with it. Windows own the group through shared pointers while the
 * group keeps QPointers, so a destroyed window can leave a null entry until the next removal
 * prunes it. m_windows and m_titleConnections are parallel lists and must change together.
 * Switching tabs passes size, position and full-screen or maximized state from the outgoing window
 * to the incoming one. Changes of membership or selection end in refreshTabBars, where each live
 * window updates its own strip from the same windows() order.
 */
#include "Platform/Kit/WindowTabGroup.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <QTabBar>
#include <QToolBar>

namespace kit {

// --- The group ---

std::shared_ptr<WindowTabGroup> WindowTabGroup::make(Window* first) {
    // The constructor is private, which rules out std::make_shared. m_self lets addWindow hand out
    // further shares of the same group.
    std::shared_ptr<WindowTabGroup> group(new WindowTabGroup);
    group->m_self = group;
    group->m_windows.append(first);
    // An empty connection holds the first window's place, so that an index means the same window
    // in both lists; disconnecting it does nothing.
    group->m_titleConnections.append(QMetaObject::Connection());
    group->m_selected = first;
    return group;
}

WindowTabGroup::~WindowTabGroup() {
    // The title handlers capture the group's raw pointer, and their context object is the window,
    // which may outlive the group.
    for (const QMetaObject::Connection& connection : m_titleConnections)
        QObject::disconnect(connection);
}

QList<Window*> WindowTabGroup::windows() const {
    QList<Window*> list;
    // Null entries are skipped, so a position in this list can differ from the one in m_windows.
    // Tab indexes refer to this list.
    for (const QPointer<Window>& window : m_windows)
        if (window)
            list.append(window.data());
    return list;
}

bool WindowTabGroup::contains(const Window* window) const {
    return window && windows().contains(const_cast<Window*>(window));
}

void WindowTabGroup::setSelectedWindow(Window* window) {
    if (!contains(window))
        return;
    const QPointer<Window> previous = m_selected;
    // Set before the window is shown: ordering a waiting tab to the front selects it, and such a
    // nested call then finds it already selected and only refreshes the bars.
    m_selected = window;
    if (previous && previous != window && previous->isVisible()) {
        // The tab shows where the group is, as the group is (full screen, maximized).
        const Qt::WindowStates kept = previous->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized);
        // A full-screen or maximized window's size is the screen's doing, so it is passed on as a
        // state and not as a normal size.
        if (!kept) {
            window->resize(previous->size());
            window->move(previous->pos());
        }
        window->setWindowState((window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized)) | kept);
        // Shown and made key first, so that the window going out of sight hands key and main status to it.
        window->makeKeyAndOrderFront();
        // Showing the window can run other code: previous may be gone by now, or selected again,
        // in which case it must stay visible.
        if (previous && previous != m_selected)
            previous->orderOut();
    }
    refreshTabBars();
}

void WindowTabGroup::addWindow(Window* window) {
    if (!window || contains(window))
        return;
    const std::shared_ptr<WindowTabGroup> self = m_self.lock();
    if (!self)
        return;
    // Kept alive while the window leaves its former group, which may be this group's last owner.
    const std::shared_ptr<WindowTabGroup> former = window->m_tabGroup;
    // Leaves with reveal, so that the former group shows a neighbour if this window was its
    // visible tab.
    if (former)
        former->removeWindow(window, true);
    // Joined before it is selected, because setSelectedWindow ignores windows outside the group
    // and refreshTabBar reads the window's m_tabGroup.
    window->m_tabGroup = self;
    m_windows.append(window);
    m_titleConnections.append(
        QObject::connect(window, &QWidget::windowTitleChanged, window, [this] { refreshTabBars(); }));
    setSelectedWindow(window);
    refreshTabBars();
}

void WindowTabGroup::removeWindow(Window* window, bool reveal) {
    const int index = int(m_windows.indexOf(window));
    if (index < 0)
        return;
    QObject::disconnect(m_titleConnections.takeAt(index));
    m_windows.removeAt(index);
    // Gone windows leave no gaps behind.
    for (int i = int(m_windows.size()) - 1; i >= 0; --i) {
        if (!m_windows.at(i)) {
            m_windows.removeAt(i);
            QObject::disconnect(m_titleConnections.takeAt(i));
        }
    }
    // m_selected is also null when the selected window was destroyed without leaving the group.
    if (m_selected == window || !m_selected) {
        m_selected = nullptr;
        if (!m_windows.isEmpty()) {
            // The tab that moved into the gap comes next, or the last one if there is none: from
            // A, B, C, removing B (index 1) picks C, and removing C (index 2) picks min(2, 1),
            // which is B.
            Window* next = m_windows.at(qMin(index, int(m_windows.size()) - 1)).data();
            m_selected = next;
            // A window that is hidden or leaves without reveal only passes on the selection;
            // nothing is shown in its place.
            if (reveal && window->isVisible()) {
                const Qt::WindowStates kept = window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized);
                if (!kept) {
                    next->resize(window->size());
                    next->move(window->pos());
                }
                next->setWindowState((next->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized)) | kept);
                next->makeKeyAndOrderFront();
            }
        }
    }
    refreshTabBars();
    // The window is no longer in the list, so refreshTabBars did not reach it.
    window->refreshTabBar();
}

void WindowTabGroup::refreshTabBars() {
    for (Window* window : windows())
        window->refreshTabBar();
}

// --- The window's side ---

WindowTabGroup* Window::tabGroup() {
    if (!m_tabGroup)
        m_tabGroup = WindowTabGroup::make(this);
    return m_tabGroup.get();
}

bool Window::isBackgroundTab() const {
    return m_tabGroup && m_tabGroup->count() > 1 && m_tabGroup->selectedWindow() != this;
}

WindowUserTabbingPreference Window::userTabbingPreference() {
    switch (UserDefaults::standard().integerValue(WindowTabbingPreferenceKey)) {
    case 1:
        return WindowUserTabbingPreference::Always;
    case 2:
        return WindowUserTabbingPreference::InFullScreen;
    default:
        return WindowUserTabbingPreference::Manual;
    }
}

void Window::leaveTabGroup(bool reveal) {
    if (!m_tabGroup)
        return;
    // Held here: leaving may end the group.
    const std::shared_ptr<WindowTabGroup> group = std::move(m_tabGroup);
    // The move has emptied m_tabGroup, so the refreshTabBar call at the end of removeWindow finds
    // no tabs and hides this window's strip.
    group->removeWindow(this, reveal);
}

void Window::addToolBarAboveTabs(QToolBar* bar) {
    if (m_tabStrip) {
        // The bar goes in front of the strip and the break after it, which keeps the tabs on a row
        // of their own below.
        insertToolBar(m_tabStrip, bar);
        insertToolBarBreak(m_tabStrip);
    } else {
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

void Window::refreshTabBar() {
    const QList<Window*> tabs = m_tabGroup ? m_tabGroup->windows() : QList<Window*>();
    if (tabs.size() < 2) {
        // Hidden and not deleted: the strip and its connections are used again when a second tab
        // arrives.
        if (m_tabStrip)
            m_tabStrip->hide();
        return;
    }
    if (!m_tabStrip) {
        m_tabStrip = new QToolBar(this);
        m_tabStrip->setObjectName(QStringLiteral("windowTabs"));
        m_tabStrip->setMovable(false);
        m_tabStrip->setFloatable(false);
        // Hides the strip's entry in the main window's toolbar menu, where the user could
        // otherwise switch the tabs off.
        m_tabStrip->toggleViewAction()->setVisible(false);
        m_tabBar = new QTabBar;
        m_tabBar->setObjectName(QStringLiteral("windowTabBar"));
        m_tabBar->setDocumentMode(true);
        m_tabBar->setExpanding(true);
        m_tabBar->setTabsClosable(true);
        m_tabBar->setElideMode(Qt::ElideMiddle);
        m_tabBar->setDrawBase(false);
        m_tabBar->setFocusPolicy(Qt::NoFocus);
        m_tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_tabStrip->addWidget(m_tabBar);
        addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, m_tabStrip);
        QObject::connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
            const QList<Window*> windows = m_tabGroup ? m_tabGroup->windows() : QList<Window*>();
            // Qt reports -1 for a click beside the tabs.
            if (index >= 0 && index < windows.size())
                m_tabGroup->setSelectedWindow(windows.at(index));
        });
        QObject::connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
            const QList<Window*> windows = m_tabGroup ? m_tabGroup->windows() : QList<Window*>();
            // Goes through performClose, so the tab's window may still refuse.
            if (index >= 0 && index < windows.size())
                windows.at(index)->performClose(this);
        });
    }
    const QSignalBlocker quiet(m_tabBar);
    // Existing tabs are reused: with 4 tabs for 2 windows, tabs 3 and 2 are dropped and 0 and 1
    // get new texts.
    while (m_tabBar->count() > tabs.size())
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (int i = 0; i < tabs.size(); ++i) {
        QString title = tabs.at(i)->title();
        // Qt replaces this modified marker in window titles only; a tab would show it literally.
        title.replace(QStringLiteral("[*]"), QString());
        if (i < m_tabBar->count())
            m_tabBar->setTabText(i, title);
        else
            m_tabBar->addTab(title);
        m_tabBar->setTabToolTip(i, title);
    }
    // Every window has its own bar, with its own tab as the current one.
    m_tabBar->setCurrentIndex(int(tabs.indexOf(this)));
    m_tabStrip->show();
}

} // namespace kit
