/*
 * Checks that recording a backtrace logs a warning with stack frames, lets the caller go on and
 * reaches the captures alive at that moment, whichever thread it comes from. MessageCapture sees
 * the full log text, while VBDiagnosticCapture keeps the bare message, so the first test holds
 * both.
 */
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

int unreachableFallback(int kind) {
    switch (kind) {
    case 0:
        return 10;
    default:
        // Recording returns, so the fallback below is really reached: kind 7 logs and yields -1.
        VBRecordBacktrace(VBNotReachedMessage);
        return -1;
    }
}

TEST(VBRecordBacktrace, LogsTheMessageWithFramesAndContinues) {
    MessageCapture log;
    VBDiagnosticCapture capture;
    EXPECT_EQ(unreachableFallback(7), -1);

    EXPECT_EQ(capture.backtraceMessages(), QStringList{"NOTREACHED"});
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].type, QtWarningMsg);
    EXPECT_EQ(messages[0].category, "com.veskgroup.VeskBase");
    EXPECT_TRUE(messages[0].text.contains("NOTREACHED"));
    // At least the caller's frame follows the message, one per line.
    EXPECT_GE(messages[0].text.count('\n'), 2);
    // Frames name their functions, demangled.
    EXPECT_TRUE(messages[0].text.contains("testing::Test::Run()"));
}

TEST(VBRecordBacktrace, ReachableBranchRecordsNothing) {
    VBDiagnosticCapture capture;
    EXPECT_EQ(unreachableFallback(0), 10);
    EXPECT_TRUE(capture.isEmpty());
}

TEST(VBCurrentBacktrace, HasFrames) {
    EXPECT_GE(VBCurrentBacktrace().size(), 2);
}

TEST(VBDiagnosticCapture, NestedCapturesSeeOnlyTheirLifetime) {
    VBDiagnosticCapture outer;
    VBRecordBacktrace("first");
    {
        VBDiagnosticCapture inner;
        VBRecordBacktrace("second");
        EXPECT_EQ(inner.backtraceMessages(), QStringList{"second"});
    }
    VBRecordBacktrace("third");
    // An inner capture takes nothing away from the outer one: "second" reaches both, while "first"
    // and "third" fall outside the inner lifetime and reach the outer alone.
    EXPECT_EQ(outer.backtraceMessages(), (QStringList{"first", "second", "third"}));
    EXPECT_TRUE(VBDiagnosticCapture::isActive());
}

TEST(VBDiagnosticCapture, CollectsFromOtherThreads) {
    VBDiagnosticCapture capture;
    std::thread a([] { VBRecordBacktrace(VBNotReachedMessage); });
    std::thread b([] { VBRecordBacktrace(VBNotReachedMessage); });
    // Both threads must have ended before the count is read, or a record could still be on its
    // way.
    a.join();
    b.join();
    EXPECT_EQ(capture.backtraceMessages().size(), 2);
}

TEST(VBDiagnosticCapture, InactiveWhenNoneAlive) {
    { VBDiagnosticCapture capture; }
    EXPECT_FALSE(VBDiagnosticCapture::isActive());
}

} // namespace
