#include "Frameworks/VeskBase/VBLoadActions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QStringList& ran() {
    static QStringList list;
    return list;
}

// Registered while the test program loads, as the callers do.
const bool firstRegistered = VBRegisterLoadAction("first", [] {
    ran().append("first");
    // Registered by an action: runs after it, in the same invocation.
    VBRegisterLoadAction("nested", [] { ran().append("nested"); });
    // Calling back in neither repeats this action nor disturbs the order.
    VBInvokeRegisteredLoadActions();
});
const bool secondRegistered = VBRegisterLoadAction("second", [] { ran().append("second"); });

TEST(VBLoadActions, RunOnceInRegistrationOrder) {
    EXPECT_TRUE(firstRegistered && secondRegistered);
    EXPECT_TRUE(ran().isEmpty()) << "load actions run only when invoked";

    VBInvokeRegisteredLoadActions();
    const QStringList afterFirst = ran();
    EXPECT_EQ(afterFirst, (QStringList{"first", "second", "nested"}));

    VBInvokeRegisteredLoadActions();
    EXPECT_EQ(ran(), afterFirst);
    EXPECT_EQ(VBInvokedLoadActionCount(), VBRegisteredLoadActionCount());
}

TEST(VBLoadActions, LaterRegistrationsRunAtTheNextInvocation) {
    VBInvokeRegisteredLoadActions();
    int count = 0;
    VBRegisterLoadAction("late", [&count] { ++count; });
    EXPECT_EQ(count, 0);
    VBInvokeRegisteredLoadActions();
    VBInvokeRegisteredLoadActions();
    EXPECT_EQ(count, 1);
}

} // namespace
