/*
 * Chooses positions for new windows by stepping diagonally from the last position given out until
 * no occupied corner is close. nextWindowFrameFromStartingFrame collects the visible windows'
 * frames and the screen's available area and passes them to nextWindowFrame, which does the
 * geometry. The result is kept in m_last for the next call, so merely asking for a frame moves the
 * cascade on.
 */
#include "Frameworks/VeskAppKit/VAWindowCascade.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <QGuiApplication>
#include <QScreen>

VAWindowCascade& VAWindowCascade::sharedInstance() {
    static VAWindowCascade cascade;
    return cascade;
}

QRect VAWindowCascade::nextWindowFrame(const QRect& startingFrame, const QList<QRect>& occupied,
                                       const QRect& visibleArea) {
    // With the last frame at (100, 100), an equal size and a start at (100, 100), the search
    // begins at (122, 122). With another size it begins at the start itself.
    QRect frame = startingFrame;
    // Continue from the last frame given out when the start is where that cascade began or earlier in it.
    if (m_last.isValid() && m_last.size() == startingFrame.size() && m_last.topLeft().x() >= startingFrame.x() &&
        m_last.topLeft().y() >= startingFrame.y())
        frame.moveTopLeft(m_last.topLeft() + QPoint(Step, Step));
    auto taken = [&](const QRect& candidate) {
        for (const QRect& other : occupied) {
            // Corners count as the same place when their horizontal and vertical distances add up
            // to less than 11: an offset of (5, 5) is taken, (6, 5) is free.
            if ((other.topLeft() - candidate.topLeft()).manhattanLength() < Step / 2)
                return true;
        }
        return false;
    };
    // A bounded walk: at most one step per possible place on the screen.
    const int limit = visibleArea.isValid() ? (visibleArea.width() + visibleArea.height()) / Step + 1 : 200;
    // On an area of 1920 by 1080 the limit is 3000 / 22 + 1 = 137 steps.
    for (int i = 0; i < limit && taken(frame); ++i)
        frame.translate(Step, Step);
    if (visibleArea.isValid() && !visibleArea.contains(frame)) {
        // The starting corner is tried first; the area's own corner is used only when the start
        // lies outside the area.
        frame.moveTopLeft(startingFrame.topLeft());
        if (!visibleArea.contains(frame.topLeft()))
            frame.moveTopLeft(visibleArea.topLeft());
    }
    m_last = frame;
    return frame;
}

QRect VAWindowCascade::nextWindowFrameFromStartingFrame(const QRect& startingFrame,
                                                        const QList<kit::Window*>& avoidingWindows) {
    QList<QRect> occupied;
    QList<kit::Window*> windows = avoidingWindows;
    if (kit::Application::exists())
        windows += kit::Application::shared().orderedWindows();
    for (kit::Window* window : windows) {
        if (window && window->isVisible())
            occupied.append(window->frame());
    }
    QRect area;
    // screenAt() gives null when the center lies on no screen. If there is no primary screen
    // either, the area stays invalid and the bounds check is skipped.
    if (QScreen* screen = QGuiApplication::screenAt(startingFrame.center()))
        area = screen->availableGeometry();
    else if (QScreen* primary = QGuiApplication::primaryScreen())
        area = primary->availableGeometry();
    return nextWindowFrame(startingFrame, occupied, area);
}
