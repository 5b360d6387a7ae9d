#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QFlags>

#include <vector>

namespace kit {

// Notifications posted later through a centre: ASAP at the end of the current event, WhenIdle when the
// main loop has nothing else to do, Now at once (after coalescing). A new entry that matches a queued one
// under the coalescing mask (same name, same sender, or both) is dropped. Entries wait while the run loop
// is in a mode they were not queued for. An entry queued while idle entries are being posted waits until
// the loop has really waited, so re-queueing from an idle observer does not spin. Main thread only.
class NotificationQueue {
public:
    enum class PostingStyle { WhenIdle, ASAP, Now };
    enum class Coalescing : unsigned { None = 0x0, OnName = 0x1, OnSender = 0x2 };
    Q_DECLARE_FLAGS(CoalescingMask, Coalescing)

    static constexpr CoalescingMask CoalesceOnNameAndSender = CoalescingMask::fromInt(0x3);

    explicit NotificationQueue(NotificationCenter& center = NotificationCenter::defaultCenter());
    ~NotificationQueue();
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    static NotificationQueue& defaultQueue();

    void enqueue(const Notification& notification, PostingStyle style,
                 CoalescingMask coalescing = CoalesceOnNameAndSender, RunLoopModes modes = RunLoopMode::Default);
    // Removes the queued entries matching the notification under the mask (None matches nothing).
    void dequeueMatching(const Notification& notification, CoalescingMask coalescing);

    int pendingCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        Notification notification;
        PostingStyle style;
        RunLoopModes modes;
        bool waitsForLoopWait;
        quint64 waitCountAtEnqueue;
    };

    static bool matches(const Notification& a, const Notification& b, CoalescingMask coalescing);
    bool isDeliverable(const Entry& entry, PostingStyle style) const;
    void postEntries(PostingStyle style);

    NotificationCenter& m_center;
    std::vector<Entry> m_entries;
    bool m_postingIdle = false;
    quint64 m_endOfEventObserver = 0;
    quint64 m_idleObserver = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationQueue::CoalescingMask)

} // namespace kit
