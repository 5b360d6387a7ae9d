/*
 * Keeps one process-wide atomic flag, false at start, which nothing here turns off again.
 */
#include "Frameworks/VeskJS/VJSSimpleNotificationDelegate.h"

#include <atomic>

namespace {
std::atomic<bool> inUse{false};
} // namespace

void VJSSimpleNotificationDelegate::useSimpleNotificationDelegate() {
    inUse = true;
}

bool VJSSimpleNotificationDelegate::isInUse() {
    return inUse;
}
