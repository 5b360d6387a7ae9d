/*
 * One shared one-shot timer is the only state: the highlight is off while it is valid, and a new
 * call replaces it, so calls at 0 and 1 second end at 2.5.
 */
#include "Frameworks/TLView/TLBackgroundColor.h"

#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Timer.h"

#include <QApplication>

#include <memory>

namespace {

std::shared_ptr<kit::Timer>& restoreTimer() {
    static std::shared_ptr<kit::Timer> timer;
    return timer;
}

void redrawOutlineViews() {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<TLOutlineView*>(widget))
            view->viewport()->update();
}

} // namespace

void TLBackgroundColor::temporarilyDisableHighlightColor() {
    std::shared_ptr<kit::Timer>& timer = restoreTimer();
    // Read before the old timer is invalidated, or the views would be redrawn on every call.
    const bool wasDisabled = timer && timer->isValid();
    if (timer)
        timer->invalidate();
    timer = kit::Timer::scheduled(kit::Interval(DisabledInterval), false, [](kit::Timer&) {
        // Cleared first, so the repaint finds the highlight on.
        restoreTimer().reset();
        redrawOutlineViews();
    });
    if (!wasDisabled)
        redrawOutlineViews();
}

bool TLBackgroundColor::isHighlightColorDisabled() {
    const std::shared_ptr<kit::Timer>& timer = restoreTimer();
    return timer && timer->isValid();
}
