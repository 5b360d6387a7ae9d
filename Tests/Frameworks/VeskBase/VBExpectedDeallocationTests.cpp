/*
 * Checks the reporting of objects that were expected to be gone but are still alive, named by
 * class and object name or by the label given. The switch and the list of awaited objects outlive
 * a single test, so a guard empties the list before it switches the check off.
 */
#include "Frameworks/VeskBase/VBExpectedDeallocation.h"

#include <gtest/gtest.h>

namespace {

struct CheckOn {
    CheckOn() { VBSetExpectedDeallocationCheckEnabled(true); }
    ~CheckOn() {
        VBCheckExpectedDeallocations();
        VBSetExpectedDeallocationCheckEnabled(false);
    }
};

TEST(VBExpectedDeallocation, ReportsOnlyObjectsStillAlive) {
    // Declared first and so destroyed last: its final check runs after the objects below are gone.
    CheckOn on;
    auto freed = std::make_unique<QObject>();
    QObject kept;
    kept.setObjectName(QStringLiteral("outlineView"));
    auto freedShared = std::make_shared<int>(1);
    auto keptShared = std::make_shared<int>(2);

    VBExpectDeallocation(freed.get());
    VBExpectDeallocation(&kept);
    VBExpectDeallocation(freedShared, QStringLiteral("tree controller 1"));
    VBExpectDeallocation(keptShared, QStringLiteral("tree controller 2"));
    freed.reset();
    // This drops the last owner, so registering must not hold a strong reference, or the int would
    // be reported.
    freedShared.reset();

    EXPECT_EQ(VBCheckExpectedDeallocations(), (QStringList{"QObject \"outlineView\"", "tree controller 2"}));
    EXPECT_TRUE(VBCheckExpectedDeallocations().isEmpty()) << "a check forgets what it looked at";
}

TEST(VBExpectedDeallocation, OffRegistersNothing) {
    VBSetExpectedDeallocationCheckEnabled(false);
    QObject alive;
    auto shared = std::make_shared<int>(1);
    VBExpectDeallocation(&alive);
    VBExpectDeallocation(shared, QStringLiteral("x"));
    EXPECT_TRUE(VBCheckExpectedDeallocations().isEmpty());
}

} // namespace
