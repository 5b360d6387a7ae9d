#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace kit {

class Window;

// How the user wants new windows to open: as windows unless asked (manual), always as tabs, or as tabs only while
// in full screen. Linux desktops have no such setting: the kit keeps it in the user defaults under
// WindowTabbingPreferenceKey (an integer of this enumeration; manual when unset or out of range).
enum class WindowUserTabbingPreference { Manual = 0, Always = 1, InFullScreen = 2 };
inline const QString WindowTabbingPreferenceKey = QStringLiteral("WindowTabbingPreference");

// Windows shown as tabs of one window. Each window stays a window of its own (its menu bar, toolbar and responder
// chain); the group shows only its selected window, with a tab bar over its content while the group holds more than
// one window, and the others wait hidden where it is. Ordering a waiting tab to the front selects it, so the
// frontmost tab is the group's key and main window. A window that closes leaves its group; when it was the one
// shown, the tab beside it takes its place.
//
// Ownership: every window holds its group (a window alone in its group when none was made for it); the group holds
// its windows weakly and ends with the last one. Main thread only.
class WindowTabGroup {
public:
    ~WindowTabGroup();
    WindowTabGroup(const WindowTabGroup&) = delete;
    WindowTabGroup& operator=(const WindowTabGroup&) = delete;

    // The windows in tab order.
    QList<Window*> windows() const;
    int count() const { return int(windows().size()); }
    bool contains(const Window* window) const;
    // The tab in front; its window is the one shown.
    Window* selectedWindow() const { return m_selected.data(); }
    // Brings the window's tab to the front: while the group is on screen, the window takes the shown one's place
    // (frame and full-screen state), becomes key and the other goes out of sight.
    void setSelectedWindow(Window* window);
    // Adds the window as the last tab (taking it from its former group) and brings it to the front.
    void addWindow(Window* window);
    // The tab bar shows while the group has more than one window.
    bool isTabBarVisible() const { return count() > 1; }

private:
    friend class Window;
    WindowTabGroup() = default;
    static std::shared_ptr<WindowTabGroup> make(Window* first);
    // Takes the window out; `reveal`: when it was the tab shown, the one beside it is shown in its place.
    void removeWindow(Window* window, bool reveal);
    void refreshTabBars();

    std::weak_ptr<WindowTabGroup> m_self;
    QList<QPointer<Window>> m_windows;
    QList<QMetaObject::Connection> m_titleConnections; // one per window, in the same order
    QPointer<Window> m_selected;
};

} // namespace kit
