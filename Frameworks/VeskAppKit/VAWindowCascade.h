#pragma once

#include <QList>
#include <QRect>

namespace kit {
class Window;
}

// Places new document windows so that they do not hide each other: each new frame steps down and right from the
// last one given out, and skips places where a visible window already has its top-left corner; a frame that would
// leave the screen's visible area starts again at the area's top left.
class VAWindowCascade {
public:
    static VAWindowCascade& sharedInstance();

    // The frame for a new window of the starting frame's size. The windows to avoid count in addition to every
    // visible window of the application.
    QRect nextWindowFrameFromStartingFrame(const QRect& startingFrame, const QList<kit::Window*>& avoidingWindows);
    // The same with explicit frames to avoid and screen area (tests, and callers that know them).
    QRect nextWindowFrame(const QRect& startingFrame, const QList<QRect>& occupied, const QRect& visibleArea);

    // Forgets the last frame given out, so the next one starts from its starting frame.
    void reset() { m_last = QRect(); }

    static constexpr int Step = 22;

private:
    QRect m_last;
};
