/*
 * Hands work to the main run loop: queued selectors go through enqueue, which wraps the action in
 * a liveness test, while blocks are passed on without one.
 */
#include "Frameworks/VeskFoundation/VFPerform.h"

namespace {

void enqueue(const kit::WeakTarget& target, const QString& selector, std::function<void()> action, bool once) {
    QString onceKey;
    // The key joins the target's identity in hex with the selector, so one selector queued for two
    // targets gives two separate keys.
    if (once)
        onceKey = QStringLiteral("%1:%2").arg(quintptr(target.identity()), 0, 16).arg(selector);
    kit::RunLoop::main().enqueueEndOfEventWork(
        [target, action = std::move(action)] {
            // Tested when the work runs, since the target may be gone by then.
            if (target.isAlive())
                action();
        },
        onceKey);
}

} // namespace

void VFAfterDelayPerformBlock(kit::Interval delay, std::function<void()> block) {
    // Static, so that its address stays valid until the delayed call.
    static const char blockTarget = 0; // blocks have no target to outlive
    kit::RunLoop::main().performAfterDelay(kit::WeakTarget::unowned(&blockTarget), QStringLiteral("block"), {}, delay,
                                           [block = std::move(block)](const QVariant&) { block(); });
}

void VFMainThreadPerformBlockSynchronously(const std::function<void()>& block) {
    kit::RunLoop::runOnMainSync(block);
}

void queueSelector(const kit::WeakTarget& target, const QString& selector, std::function<void()> action) {
    enqueue(target, selector, std::move(action), false);
}

void queueSelectorOnce(const kit::WeakTarget& target, const QString& selector, std::function<void()> action) {
    enqueue(target, selector, std::move(action), true);
}
