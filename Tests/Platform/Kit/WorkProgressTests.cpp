/*
 * Checks kit::runWithProgress from both sides: called on the main thread, it has to run the work
 * on another thread while the event loop keeps turning, and called from another thread it has to
 * run the work in place. The main thread and the work talk through atomic flags that waitFor
 * polls. Plain locals captured by reference are read once runWithProgress returns, so the tests
 * rely on the work being finished by then.
 */
#include "Platform/Kit/WorkProgress.h"

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits (boundedly) for the main thread to set the flag: only a main loop that keeps turning can.
bool waitFor(const std::atomic<bool>& flag, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!flag && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

TEST(WorkProgress, WorkRunsOffTheMainThreadWhileTheMainLoopTurns) {
    std::atomic<bool> mainTurned = false;
    // Both results start at the failing value, so work that never ran cannot pass.
    bool workOnMain = true;
    bool sawMain = false;
    QTimer::singleShot(0, [&] { mainTurned = true; });
    kit::runWithProgress(QStringLiteral("Working"), [&] {
        workOnMain = kit::RunLoop::isMainThread();
        sawMain = waitFor(mainTurned);
    });
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(sawMain) << "the main loop stood still during the work";
}

TEST(WorkProgress, ALongWorkShowsTheBusyPanelAndClosesIt) {
    std::atomic<bool> panelSeen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QProgressDialog*>(widget); panel && panel->isVisible() &&
                                                                     panel->labelText() == QStringLiteral("Opening"))
                panelSeen = true;
    });
    // The timer fires on the main thread, so it can find the panel only if the loop turns during
    // the work.
    probe.start(10);
    kit::runWithProgress(QStringLiteral("Opening"), [&] { waitFor(panelSeen); });
    EXPECT_TRUE(panelSeen);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QProgressDialog*>(widget))
            EXPECT_FALSE(panel->isVisible());
}

TEST(WorkProgress, OffTheMainThreadTheWorkRunsInPlace) {
    std::thread::id ranOn;
    std::thread caller([&] { kit::runWithProgress(QStringLiteral("Working"), [&] { ranOn = std::this_thread::get_id(); }); });
    const std::thread::id callerId = caller.get_id();
    caller.join();
    EXPECT_EQ(ranOn, callerId);
}

} // namespace
