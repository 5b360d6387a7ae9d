/*
 * Checks when a notification queue hands its entries to a notification center, and which entries
 * it merges or drops. The fixture puts an observer on the center that appends what it receives to
 * a list, so a test enqueues, drives the run loop and compares that list. The main run loop
 * outlives a single test, so the fixture resets it on the way out.
 */
#include "Platform/Foundation/NotificationQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using kit::Notification;
using kit::NotificationQueue;
using Style = NotificationQueue::PostingStyle;
using Coalescing = NotificationQueue::Coalescing;

namespace {

class NotificationQueueTest : public ::testing::Test {
protected:
    NotificationQueueTest() {
        token = center.addObserver({}, nullptr, [this](const Notification& n) {
            posted << n.name() + (n.object() == &senderB ? "@B" : "");
            if (onPost)
                onPost(n);
        });
    }
    ~NotificationQueueTest() override { kit::RunLoop::main().resetForTesting(); }

    kit::NotificationCenter center;
    // Built from center, so center has to be declared first: members are initialised in
    // declaration order.
    NotificationQueue queue{center};
    kit::ObserverToken token;
    QStringList posted;
    std::function<void(const Notification&)> onPost;
    // Only the addresses of these two ints matter, as distinct senders.
    int senderA = 0;
    int senderB = 0;
};

TEST_F(NotificationQueueTest, AsapPostsAtTheEndOfTheEventCoalescingUnderTheMask) {
    struct Case {
        const char* label;
        NotificationQueue::CoalescingMask mask;
        QStringList expected;
    };
    // The queue receives A, A, B. On name alone all three collapse into one entry, posted with the
    // first sender, so no "@B" appears. On sender alone the two from A merge, and with no
    // coalescing all three survive.
    const Case cases[] = {
        {"name and sender", NotificationQueue::CoalesceOnNameAndSender, {"Changed", "Changed@B"}},
        {"name only", Coalescing::OnName, {"Changed"}},
        {"sender only", Coalescing::OnSender, {"Changed", "Changed@B"}},
        {"none", Coalescing::None, {"Changed", "Changed", "Changed@B"}},
    };
    for (const Case& c : cases) {
        posted.clear();
        queue.enqueue(Notification("Changed", &senderA), Style::ASAP, c.mask);
        queue.enqueue(Notification("Changed", &senderA), Style::ASAP, c.mask);
        queue.enqueue(Notification("Changed", &senderB), Style::ASAP, c.mask);
        EXPECT_TRUE(posted.isEmpty()) << c.label;
        kit::endOfEvent();
        EXPECT_EQ(posted, c.expected) << c.label;
    }
}

TEST_F(NotificationQueueTest, NowPostsAtOnceAndDequeueRemovesMatches) {
    queue.enqueue(Notification("Changed", &senderA), Style::ASAP);
    queue.enqueue(Notification("Other", &senderA), Style::WhenIdle);
    // The mask compares names only, so the null sender still matches the entry from senderA; Other
    // stays queued.
    queue.dequeueMatching(Notification("Changed", nullptr), Coalescing::OnName);
    EXPECT_EQ(queue.pendingCount(), 1);
    queue.enqueue(Notification("Other", &senderA), Style::Now);
    EXPECT_EQ(posted, QStringList({"Other"}));
    EXPECT_EQ(queue.pendingCount(), 0) << "a Now post replaces the queued match";
}

TEST_F(NotificationQueueTest, IdleEntriesWaitForAnIdlePointOutsideModalRuns) {
    queue.enqueue(Notification("Idle"), Style::WhenIdle);
    kit::endOfEvent();
    EXPECT_TRUE(posted.isEmpty());
    {
        kit::NestedLoopScope modal;
        // The idle point is reached inside a nested loop, so the entry must stay queued until the
        // scope has ended.
        kit::RunLoop::main().idlePoint();
        kit::endOfEvent();
        EXPECT_TRUE(posted.isEmpty());
    }
    kit::RunLoop::main().idlePoint();
    EXPECT_EQ(posted, QStringList({"Idle"}));
}

TEST_F(NotificationQueueTest, ReQueueingFromAnIdlePostWaitsUntilTheLoopHasWaited) {
    onPost = [this](const Notification& n) { queue.enqueue(n, Style::WhenIdle); };
    queue.enqueue(Notification("Tick"), Style::WhenIdle);
    auto& loop = kit::RunLoop::main();
    loop.idlePoint();
    // The first idle point posted Tick and onPost queued it again. This one must leave the new
    // entry alone, or an entry that renews itself would keep the loop from ever waiting.
    loop.idlePoint();
    EXPECT_EQ(posted.size(), 1);
    loop.noteLoopWaited();
    loop.idlePoint();
    EXPECT_EQ(posted.size(), 2);
}

TEST_F(NotificationQueueTest, TheRealEventLoopPostsIdleEntriesWhenItRunsOutOfWork) {
    QEventLoop loop;
    // Quitting from the post ends exec early. If the timer ended it instead, posted would be empty
    // and the check would fail.
    onPost = [&](const Notification&) { loop.quit(); };
    queue.enqueue(Notification("Idle"), Style::WhenIdle);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a safety net only
    loop.exec();
    EXPECT_EQ(posted, QStringList({"Idle"}));
}

} // namespace
