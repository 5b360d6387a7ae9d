#pragma once

#include <QPointF>
#include <optional>

class QMouseEvent;

// Something that draws differently under the pointer (a row's handle shown "On Hover").
class VSHoverTarget {
public:
    virtual ~VSHoverTarget();
    // Whether the pointer at this screen point is over the target and not covered by another window.
    virtual bool hoverTargetContainsGlobalPoint(const QPointF& globalPoint) const = 0;
    // The pointer's screen point over the target, or none when it has left.
    virtual void setHoverGlobalPoint(const std::optional<QPointF>& globalPoint) = 0;
};

// The one hover of the application: at most one target holds the pointer. Main thread only.
class VSHover {
public:
    static void addTarget(VSHoverTarget* target);
    static void removeTarget(VSHoverTarget* target);

    // Moves the hover to the target under the event's screen point.
    static void updateHoverFromMouseMovedEvent(const QMouseEvent& event);
    // Looks again under the pointer's current place (after a window came to the front or was laid out anew).
    static void updateHover();
    // Forgets the hover: the target that held it is told the pointer left.
    static void invalidateHover();

    static VSHoverTarget* currentTarget();

private:
    static void updateHoverAtGlobalPoint(const QPointF& globalPoint);
};
