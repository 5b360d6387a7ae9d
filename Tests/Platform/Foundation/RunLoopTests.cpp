/*
 * Checks when and in which order deferred work runs: delayed performs, timers, end-of-event work,
 * blocks sent to the main thread and serial queue operations. The fixture tests use a manual
 * clock, so delays elapse only through time.advance(), while work without a delay needs turns of
 * the Qt event loop, which turnUntil supplies. Callbacks mostly append to a list whose final order
 * is the assertion. The main queue and serial queue tests use no manual clock, and several of them
 * start real threads.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SerialQueue.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using kit::Interval;
using kit::RunLoop;

namespace {

// Turns the Qt event loop until done() or a generous number of turns; never sleeps.
template <class Done>
void turnUntil(Done done, int turns = 200) {
    // done() is asked before each turn, so a condition already met costs none. The bound turns a
    // block that never runs into a failed expectation in the caller instead of a hang.
    for (int i = 0; i < turns && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class RunLoopTest : public ::testing::Test {
protected:
    // Starts at 0 ms for each test, which is why the timer tests can expect absolute times such as
    // 300.
    kit::ManualClockScope time;
    QStringList ran;
};

TEST_F(RunLoopTest, ZeroDelayPerformsRunLaterInSchedulingOrder) {
    // Has to live until the loop has turned, because performs are dropped together with their
    // target.
    auto target = std::make_shared<int>(0);
    auto handler = [&] {
        kit::performAfterDelay(target, "a", {}, 0s, [&](const QVariant&) { ran << "A"; });
        kit::performAfterDelay(target, "b", {}, 0s, [&](const QVariant&) { ran << "B"; });
        ran << "handler returned";
    };
    handler();
    EXPECT_EQ(ran, QStringList({"handler returned"}));
    turnUntil([&] { return ran.size() == 3; });
    EXPECT_EQ(ran, QStringList({"handler returned", "A", "B"}));
}

TEST_F(RunLoopTest, DelayedPerformsFireInDueOrderWhenTimeAdvances) {
    auto target = std::make_shared<int>(0);
    kit::performAfterDelay(target, "late", {}, Interval(0.5), [&](const QVariant&) { ran << "late"; });
    kit::performAfterDelay(target, "early", QString("x"), Interval(0.2), [&](const QVariant& argument) {
        ran << "early " + argument.toString();
        // Work scheduled while advancing, and due within the span, runs in the same advance.
        kit::performAfterDelay(target, "chained", {}, Interval(0.1), [&](const QVariant&) { ran << "chained"; });
    });
    // The clock goes to 199 ms, one short of the first due time. The next advance spans 199 to
    // 1199: "early" fires at 200 and schedules "chained" for 300, which still comes before "late"
    // at 500.
    time.advance(199ms);
    EXPECT_TRUE(ran.isEmpty());
    time.advance(1s);
    EXPECT_EQ(ran, QStringList({"early x", "chained", "late"}));
}

TEST_F(RunLoopTest, CancellingMatchesTargetKeyAndEqualArgument) {
    auto target = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    // Each callback records its key and argument, so the list shows exactly which of the scheduled
    // performs survived.
    auto schedule = [&](const std::shared_ptr<int>& who, const QString& key, const QVariant& argument) {
        kit::performAfterDelay(who, key, argument, Interval(0.2),
                               [&, key, argument](const QVariant&) { ran << key + argument.toString(); });
    };
    schedule(target, "save", {});
    schedule(target, "save", 1);
    schedule(target, "refresh", {});
    schedule(other, "save", {});

    // Removes just the first of the four: the second has another argument, the third another key
    // and the fourth another target.
    kit::cancelPerforms(target.get(), "save", QVariant()); // none matches none only
    time.advance(1s);
    EXPECT_EQ(ran, QStringList({"save1", "refresh", "save"}));

    ran.clear();
    schedule(target, "save", 1);
    schedule(target, "refresh", {});
    // Without a key, everything pending for the target goes, whatever its key or argument.
    kit::cancelPerforms(target.get());
    time.advance(1s);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(RunLoopTest, PerformsDieWithTheirTarget) {
    auto shared = std::make_shared<int>(0);
    auto object = std::make_unique<QObject>();
    kit::performAfterDelay(shared, "k", {}, Interval(0.2), [&](const QVariant&) { ran << "shared"; });
    kit::performAfterDelay(object.get(), "k", {}, Interval(0.2), [&](const QVariant&) { ran << "object"; });
    // One target is held by a shared_ptr and the other is a QObject passed as a raw pointer; the
    // end of either must be noticed before the due time.
    shared.reset();
    object.reset();
    time.advance(1s);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(RunLoopTest, DefaultModeWorkWaitsWhileTrackingButCommonModeWorkDoesNot) {
    auto target = std::make_shared<int>(0);
    {
        kit::RunLoopModeScope menuOpen(kit::RunLoopMode::Tracking);
        kit::performAfterDelay(target, "default", {}, 0s, [&](const QVariant&) { ran << "default"; });
        kit::performAfterDelay(
            target, "common", {}, 0s, [&](const QVariant&) { ran << "common"; }, kit::CommonModes);
        time.advance(1s);
        // The condition is never true, so exactly five turns pass, giving the default-mode work
        // every chance to run too early.
        turnUntil([] { return false; }, 5);
        EXPECT_EQ(ran, QStringList({"common"}));
    }
    // With the tracking scope gone, the work held back runs after all: it was delayed, not
    // dropped.
    turnUntil([&] { return ran.size() == 2; });
    EXPECT_EQ(ran, QStringList({"common", "default"}));
}

TEST_F(RunLoopTest, TimersFireOnceOrRepeatUntilInvalidated) {
    int oneShot = 0;
    std::weak_ptr<kit::Timer> watch;
    {
        auto timer = kit::Timer::scheduled(Interval(0.5), false, [&](kit::Timer&) { ++oneShot; });
        // Only a weak reference leaves the block, so from here on the run loop alone decides how
        // long the timer lives.
        watch = timer;
    } // the run loop keeps a scheduled timer alive
    EXPECT_FALSE(watch.expired());

    QList<qint64> ticks;
    auto repeating = kit::Timer::scheduled(Interval(0.3), true, [&](kit::Timer& timer) {
        ticks << kit::Clock::current().nowMs();
        if (ticks.size() == 3)
            timer.invalidate();
    });
    // Two seconds leave room for six ticks, so stopping at three shows that invalidate() works
    // from inside the callback. The one-shot timer has been released by then as well.
    time.advance(2s);
    EXPECT_EQ(oneShot, 1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ticks, QList<qint64>({300, 600, 900}));
    EXPECT_FALSE(repeating->isValid());
}

TEST_F(RunLoopTest, ReArmingAReplacedTimerFiresOnceAfterTheLastArming) {
    // The shared end-of-command timer: each command replaces it with a fresh 0.2 s timer.
    std::shared_ptr<kit::Timer> shared;
    QList<qint64> fired;
    auto rearm = [&] {
        // Dropping the pointer would not be enough: the run loop keeps a scheduled timer alive, so
        // the old one would fire too.
        if (shared)
            shared->invalidate();
        shared =
            kit::Timer::scheduled(Interval(0.2), false, [&](kit::Timer&) { fired << kit::Clock::current().nowMs(); });
    };
    rearm();
    time.advance(100ms);
    // The first timer was due at 200 ms; arming again at 100 ms moves the only firing to 300.
    rearm();
    time.advance(1s);
    EXPECT_EQ(fired, QList<qint64>({300}));
}

TEST_F(RunLoopTest, EndOfEventRunsQueuedWorkOnceThenClosesUndoGroups) {
    kit::UndoManager undo;
    auto& loop = RunLoop::main();
    // Work under a key that is already queued is ignored, so the first block stays and "work
    // again" never runs. The third block has no key and is queued separately.
    loop.enqueueEndOfEventWork([&] { ran << "work"; }, "refresh");
    loop.enqueueEndOfEventWork([&] { ran << "work again"; }, "refresh");
    loop.enqueueEndOfEventWork([&] {
        ran << "registers";
        // Registering opens an undo group in the middle of endOfEvent(), so the groups have to be
        // closed after the queued work, or this one would stay open.
        undo.registerUndo(this, [] {});
    });
    kit::endOfEvent();
    EXPECT_EQ(ran, QStringList({"work", "registers"}));
    EXPECT_EQ(undo.groupingLevel(), 0) << "work queued for the end of an event belongs to that event";
    EXPECT_EQ(undo.undoStepCount(), 1);
    // Queued work runs for one event only, so a second end adds nothing.
    kit::endOfEvent();
    EXPECT_EQ(ran.size(), 2);
}

TEST(MainQueueTest, BlocksRunOnLaterTurnsInEnqueueOrderAcrossThreads) {
    QStringList ran;
    std::atomic<int> step{0};
    kit::runOnMainAsync([&] { ran << "main"; });
    EXPECT_TRUE(ran.isEmpty()) << "never inline";
    // Queued second, yet expected last: the low priority lets blocks posted later from other
    // threads go first.
    kit::runOnMainAsync([&] { ran << "low"; }, kit::MainQueuePriority::VeryLow);
    std::thread first([&] {
        kit::runOnMainAsync([&] { ran << "first"; });
        step = 1;
    });
    std::thread second([&] {
        // Waits until the first thread has posted its block; otherwise the order of the two would
        // be left to the scheduler.
        while (step.load() != 1) {
            std::this_thread::yield();
        }
        kit::runOnMainAsync([&] { ran << "second"; });
    });
    // Main can join without turning its loop because runOnMainAsync does not wait for the block to
    // run.
    first.join();
    second.join();
    turnUntil([&] { return ran.size() == 4; });
    EXPECT_EQ(ran, QStringList({"main", "first", "second", "low"}));
}

TEST(MainQueueTest, SynchronousHopsRunInlineOnMainAndDuringAModalRun) {
    bool inlineRan = false;
    kit::runOnMainSync([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> hopped{false};
    bool ranOnMain = false;
    QEventLoop modal;
    std::thread worker;
    // The zero timer fires once modal.exec() is turning, so the worker makes its hop while the
    // nested loop runs.
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
            kit::runOnMainSync([&] { ranOnMain = kit::isMainThread(); });
            hopped = true;
            // The quit is queued because the loop belongs to the main thread and this code runs on
            // the worker.
            QMetaObject::invokeMethod(&modal, "quit", Qt::QueuedConnection);
        });
    });
    {
        kit::NestedLoopScope session(kit::RunLoopMode::Modal);
        modal.exec();
    }
    worker.join();
    EXPECT_TRUE(hopped);
    EXPECT_TRUE(ranOnMain);
}

TEST(MainQueueTest, AParkedMainServesOnlySynchronousHopsUntilUnblocked) {
    bool hopRan = false;
    bool asyncRan = false;
    bool asyncRanBeforeReturn = true;
    RunLoop::main().parkMainWhile([&](RunLoop::Park& park) {
        kit::runOnMainSync([&] { hopRan = true; });
        kit::runOnMainAsync([&] { asyncRan = true; });
        park.unblock();
        // A second unblock must do nothing.
        park.unblock();
    });
    // Read before the loop turns again, so true would mean that the asynchronous block had run
    // while main was parked.
    asyncRanBeforeReturn = asyncRan;
    EXPECT_TRUE(hopRan);
    EXPECT_FALSE(asyncRanBeforeReturn);
    turnUntil([&] { return asyncRan; });
    EXPECT_TRUE(asyncRan);
}

TEST(SerialQueueTest, OperationsRunInOrderOffMainAndMayHopToMainWhileMainWaits) {
    kit::SerialQueue queue("previews");
    QStringList ran;
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 5; ++i) {
        queue.addOperation([&, i] {
            offMain = offMain && !kit::isMainThread();
            // Main is blocked in the wait below while each operation waits for main, so the wait
            // itself has to serve these hops or both sides would stand still. The list is only
            // touched on main and needs no lock.
            kit::runOnMainSync([&, i] { ran << QString::number(i); });
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, QStringList({"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(queue.operationCount(), 0);
}

} // namespace
