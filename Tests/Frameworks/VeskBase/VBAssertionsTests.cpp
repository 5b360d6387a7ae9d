/*
 * Checks how failed assertions, rejected calls and once-only logging behave with and without a
 * capture alive. Under a VBDiagnosticCapture a failed VB_ASSERT is recorded and the code runs on;
 * without one, an NDEBUG build logs and runs on, while a debug build aborts. The rejecting calls
 * end the process, even under a capture.
 */
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <gtest/gtest.h>

namespace {

// A guarded operation with the fallback the callers keep after the check.
int checkedDivide(int a, int b) {
    VB_ASSERT(b != 0);
    // The check for zero is still needed after the assertion, which can return: for b = 0 this
    // gives 0 instead of dividing.
    return b == 0 ? 0 : a / b;
}

TEST(VBAssert, HoldingInvariantRecordsNothing) {
    VBDiagnosticCapture capture;
    EXPECT_EQ(checkedDivide(6, 3), 2);
    EXPECT_TRUE(capture.isEmpty());
}

TEST(VBAssert, FailureUnderCaptureIsRecordedAndGoesOn) {
    VBDiagnosticCapture capture;
    // The live capture turns aborting off in debug builds too; otherwise the failing call below
    // would end the test process.
    EXPECT_FALSE(VBAssertionsAbort());
    EXPECT_EQ(checkedDivide(6, 0), 0);
    const QStringList messages = capture.assertionMessages();
    // ASSERT rather than EXPECT, because the lines below index the list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("b != 0"));
    EXPECT_TRUE(messages[0].contains("VBAssertionsTests.cpp"));
}

#ifdef NDEBUG
TEST(VBAssert, ReleaseBuildLogsAndGoesOn) {
    MessageCapture log;
    EXPECT_FALSE(VBAssertionsAbort());
    EXPECT_EQ(checkedDivide(1, 0), 0);
    EXPECT_TRUE(log.contains("Assertion failed: b != 0"));
}
#else
TEST(VBAssertDeathTest, DebugBuildAborts) {
    // This style runs the statement in a fresh start of the test program instead of a bare fork,
    // so threads already running here cannot upset it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(VBAssertionsAbort());
    EXPECT_DEATH(checkedDivide(1, 0), "Assertion failed: b != 0");
}
#endif

struct Formatter {
    virtual ~Formatter() = default;
    // There is no return statement, so the macro must not come back to this int function.
    virtual int formatterWithScriptProperties() { VBRequestConcreteImplementation(); }
};

TEST(VBProgrammingErrorDeathTest, StopTheProcessWithTheirReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VBRejectInvalidCall("initWithContent: is not supported"),
                 "Invalid call of .*initWithContent: is not supported");
    EXPECT_DEATH(VBRejectUnusedImplementation(), "Unused implementation called: .*VBAssertionsTests.cpp");
    Formatter base;
    EXPECT_DEATH(base.formatterWithScriptProperties(), "Concrete implementation required: .*formatterWithScript");
    // A capture does not make them return.
    EXPECT_DEATH(
        {
            VBDiagnosticCapture capture;
            VBRejectInvalidCall("still stops");
        },
        "still stops");
}

bool reportFromOneSite() {
    // Keeping the call in a function of its own gives the repeated calls below one shared call
    // site.
    return VBLogOnce("Invalid note display type");
}

TEST(VBLogOnce, LogsOncePerCallSite) {
    MessageCapture log;
    EXPECT_TRUE(reportFromOneSite());
    EXPECT_FALSE(reportFromOneSite());
    EXPECT_FALSE(reportFromOneSite());
    EXPECT_TRUE(VBLogOnce("another site"));

    QStringList texts;
    for (const auto& message : log.messages())
        texts.append(message.text);
    // Four calls from two sites leave two messages, one for each site.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains("Invalid note display type"));
    EXPECT_TRUE(texts[0].contains("VBAssertionsTests.cpp"));
}

TEST(VBFinishPortingLater, LogsOncePerCallSite) {
    MessageCapture log;
    for (int i = 0; i < 3; ++i)
        VBFinishPortingLater("tokenizing fields");
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.contains("tokenizing fields"));
}

} // namespace
