/*
 * Checks delayed blocks, selectors queued for the end of the event, and blocks sent to the main
 * thread. The first two kinds record their runs in a shared list, which shows both order and
 * count; delays pass by advancing a manual clock, not by waiting.
 */
#include "Frameworks/VeskFoundation/VFPerform.h"

#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

class VFPerformTest : public ::testing::Test {
protected:
    kit::ManualClockScope time;
    QStringList ran;
};

TEST_F(VFPerformTest, AfterDelayBlocksRunLaterInOrder) {
    // Queued first but due last: blocks run by due time, and those due together run in queueing
    // order.
    VFAfterDelayPerformBlock(kit::Interval(0.3), [&] { ran << "later"; });
    VFAfterDelayPerformBlock(0s, [&] { ran << "first"; });
    VFAfterDelayPerformBlock(0s, [&] { ran << "second"; });
    EXPECT_TRUE(ran.isEmpty());
    time.advance(0ms);
    EXPECT_EQ(ran, QStringList({"first", "second"}));
    time.advance(300ms);
    EXPECT_EQ(ran, QStringList({"first", "second", "later"}));
}

TEST_F(VFPerformTest, QueuedSelectorsRunAtTheEndOfTheEventWhileTheTargetLives) {
    auto sidebar = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    // Plain queueing keeps both repeats, while the once form merges calls with the same target and
    // name.
    queueSelector(sidebar, "delayedReset", [&] { ran << "reset"; });
    queueSelector(sidebar, "delayedReset", [&] { ran << "reset"; });
    queueSelectorOnce(sidebar, "updateTemplatesUI", [&] { ran << "update"; });
    queueSelectorOnce(sidebar, "updateTemplatesUI", [&] { ran << "update"; });
    queueSelector(gone, "delayedReset", [&] { ran << "gone"; });
    // Dropping the last reference cancels the queued call, so the queue must not keep its target
    // alive.
    gone.reset();
    EXPECT_TRUE(ran.isEmpty());
    kit::endOfEvent();
    EXPECT_EQ(ran, QStringList({"reset", "reset", "update"}));

    queueSelectorOnce(sidebar, "updateTemplatesUI", [&] { ran << "update"; });
    kit::endOfEvent();
    EXPECT_EQ(ran.count("update"), 2) << "once per end of event, not once ever";
}

TEST_F(VFPerformTest, MainThreadBlocksRunSynchronouslyFromAnyThread) {
    bool onMain = false;
    VFMainThreadPerformBlockSynchronously([&] { onMain = kit::isMainThread(); });
    EXPECT_TRUE(onMain);

    std::atomic<bool> done{false};
    onMain = false;
    std::thread worker([&] {
        VFMainThreadPerformBlockSynchronously([&] { onMain = kit::isMainThread(); });
        done = true;
    });
    // The worker's block needs the main thread to turn its event loop. Joining at once would leave
    // each thread waiting for the other.
    for (int i = 0; i < 100000 && !done; ++i)
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_TRUE(onMain);
}

} // namespace
