/*
 * Holds notifications in one list until a main run loop hook finds them due. The constructor
 * registers two hooks, end of event and idle; both lead to postEntries, which takes the
 * deliverable entries out of the list and posts them through the centre. Posting with Now bypasses
 * the list. The hooks capture this, so the destructor has to remove them.
 */
#include "Platform/Foundation/NotificationQueue.h"

namespace kit {

NotificationQueue::NotificationQueue(NotificationCenter& center)
    : m_center(center) {
    Q_ASSERT(RunLoop::isMainThread());
    RunLoop& loop = RunLoop::main();
    m_endOfEventObserver = loop.addEndOfEventObserver(RunLoop::EndOfEventPhase::AsapNotifications,
                                                      [this](int) { postEntries(PostingStyle::ASAP); });
    m_idleObserver = loop.addIdleObserver(
        [this] {
            return std::any_of(m_entries.begin(), m_entries.end(),
                               [this](const Entry& entry) { return isDeliverable(entry, PostingStyle::WhenIdle); });
        },
        [this] { postEntries(PostingStyle::WhenIdle); });
}

NotificationQueue::~NotificationQueue() {
    RunLoop::main().removeEndOfEventObserver(m_endOfEventObserver);
    RunLoop::main().removeIdleObserver(m_idleObserver);
}

NotificationQueue& NotificationQueue::defaultQueue() {
    static NotificationQueue* queue = new NotificationQueue; // lives as long as the run loop's hooks
    return *queue;
}

bool NotificationQueue::matches(const Notification& a, const Notification& b, CoalescingMask coalescing) {
    // Without this test None would pass both flag checks below and match everything.
    if (coalescing == CoalescingMask(Coalescing::None))
        return false;
    if (coalescing.testFlag(Coalescing::OnName) && a.name() != b.name())
        return false;
    if (coalescing.testFlag(Coalescing::OnSender) && a.object() != b.object())
        return false;
    return true;
}

void NotificationQueue::enqueue(const Notification& notification, PostingStyle style, CoalescingMask coalescing,
                                RunLoopModes modes) {
    Q_ASSERT(RunLoop::isMainThread());
    if (style == PostingStyle::Now) {
        dequeueMatching(notification, coalescing);
        m_center.post(notification);
        return;
    }
    // The mask alone decides, so an entry queued with another style or other modes also blocks the
    // new one, and keeps its own.
    for (const Entry& entry : m_entries) {
        if (matches(entry.notification, notification, coalescing))
            return;
    }
    m_entries.push_back({notification, style, modes, m_postingIdle, RunLoop::main().waitCount()});
}

void NotificationQueue::dequeueMatching(const Notification& notification, CoalescingMask coalescing) {
    std::erase_if(m_entries, [&](const Entry& entry) { return matches(entry.notification, notification, coalescing); });
}

bool NotificationQueue::isDeliverable(const Entry& entry, PostingStyle style) const {
    if (entry.style != style || !entry.modes.testFlag(RunLoop::main().currentMode()))
        return false;
    // An entry queued during idle posting at wait count 7 is held while the count is 7 and is due
    // from 8.
    return !entry.waitsForLoopWait || RunLoop::main().waitCount() > entry.waitCountAtEnqueue;
}

void NotificationQueue::postEntries(PostingStyle style) {
    // Due entries leave the list before the first is posted, so observers may enqueue or dequeue
    // during the loop below without disturbing it.
    std::vector<Notification> due;
    std::erase_if(m_entries, [&](const Entry& entry) {
        if (!isDeliverable(entry, style))
            return false;
        due.push_back(entry.notification);
        return true;
    });
    if (due.empty())
        return;
    const bool wasPostingIdle = m_postingIdle;
    // An ASAP pass nested inside idle posting keeps the flag set; the saved value is put back
    // afterwards.
    m_postingIdle = m_postingIdle || style == PostingStyle::WhenIdle;
    for (const Notification& notification : due)
        m_center.post(notification);
    m_postingIdle = wasPostingIdle;
}

} // namespace kit
