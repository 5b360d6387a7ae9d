/*
 * Keeps one process-wide list of targets and the one that holds the pointer. Mouse moves and
 * explicit updates both end in updateHoverAtGlobalPoint(), which tells the old target the pointer
 * left before it tells the new one where it is. Targets are not owned.
 */
#include "Frameworks/VeskStyle/VSHover.h"

#include <QCursor>
#include <QList>
#include <QMouseEvent>

namespace {
struct HoverState {
    QList<VSHoverTarget*> targets;
    VSHoverTarget* current = nullptr;
};
HoverState& state() {
    static HoverState s;
    return s;
}
} // namespace

// Removal makes no callback: by now the derived part is gone, and setHoverGlobalPoint() is pure
// virtual here.
VSHoverTarget::~VSHoverTarget() {
    VSHover::removeTarget(this);
}

void VSHover::addTarget(VSHoverTarget* target) {
    if (target && !state().targets.contains(target))
        state().targets.append(target);
}

void VSHover::removeTarget(VSHoverTarget* target) {
    HoverState& s = state();
    s.targets.removeAll(target);
    if (s.current == target)
        s.current = nullptr;
}

VSHoverTarget* VSHover::currentTarget() {
    return state().current;
}

void VSHover::updateHoverFromMouseMovedEvent(const QMouseEvent& event) {
    updateHoverAtGlobalPoint(event.globalPosition());
}

void VSHover::updateHover() {
    updateHoverAtGlobalPoint(QPointF(QCursor::pos()));
}

void VSHover::invalidateHover() {
    HoverState& s = state();
    if (VSHoverTarget* old = std::exchange(s.current, nullptr))
        old->setHoverGlobalPoint(std::nullopt);
}

void VSHover::updateHoverAtGlobalPoint(const QPointF& globalPoint) {
    HoverState& s = state();
    VSHoverTarget* found = nullptr;
    // Where targets overlap, the one added first wins.
    for (VSHoverTarget* target : s.targets) {
        if (target->hoverTargetContainsGlobalPoint(globalPoint)) {
            found = target;
            break;
        }
    }
    // The current target is cleared before it is told, so currentTarget() is already null during
    // that call.
    if (s.current && s.current != found)
        std::exchange(s.current, nullptr)->setHoverGlobalPoint(std::nullopt);
    s.current = found;
    // A target that keeps the hover is told again at each update, so it can follow the pointer.
    if (found)
        found->setHoverGlobalPoint(globalPoint);
}
