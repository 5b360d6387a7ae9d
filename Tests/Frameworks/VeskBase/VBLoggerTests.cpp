/*
 * Checks that a logger writes through a Qt logging category whose name joins subsystem and
 * category with a dot, that each level arrives as the matching Qt message type, and that the text
 * is passed on unchanged. Filter rules apply to the whole process, so each test sets its own and
 * clears them at the end.
 */
#include "Frameworks/VeskBase/VBLogger.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(VBLogger, WritesEachLevelUnderSubsystemAndCategory) {
    // Turns on all levels of the subsystem, so that a default filter cannot drop the debug message
    // counted below.
    QLoggingCategory::setFilterRules(QStringLiteral("com.veskgroup.Tandrel.ThumbnailProvider.*=true"));
    VBLogger logger(QStringLiteral("com.veskgroup.Tandrel.ThumbnailProvider"), QStringLiteral("General"));
    EXPECT_STREQ(logger.category().categoryName(), "com.veskgroup.Tandrel.ThumbnailProvider.General");

    MessageCapture log;
    logger.debug(QStringLiteral("DEBUG: start: fileURL=a.tdl"));
    logger.info(QStringLiteral("info"));
    logger.warning(QStringLiteral("warning"));
    logger.error(QStringLiteral("Error writing 100% of %s")); // format characters stay text
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0].type, QtDebugMsg);
    EXPECT_EQ(messages[0].text, "DEBUG: start: fileURL=a.tdl");
    EXPECT_EQ(messages[1].type, QtInfoMsg);
    EXPECT_EQ(messages[2].type, QtWarningMsg);
    EXPECT_EQ(messages[3].type, QtCriticalMsg);
    EXPECT_EQ(messages[3].text, "Error writing 100% of %s");
    for (const auto& message : messages)
        EXPECT_EQ(message.category, "com.veskgroup.Tandrel.ThumbnailProvider.General");
    QLoggingCategory::setFilterRules({});
}

TEST(VBLogger, RulesTurnLevelsOff) {
    // The .debug ending limits the rule to one level, so the error below still gets through.
    QLoggingCategory::setFilterRules(QStringLiteral("com.veskgroup.Tandrel.Quiet.*.debug=false"));
    VBLogger logger(QStringLiteral("com.veskgroup.Tandrel.Quiet"), QStringLiteral("General"));
    MessageCapture log;
    logger.debug(QStringLiteral("hidden"));
    logger.error(QStringLiteral("shown"));
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_EQ(log.messages()[0].text, "shown");
    QLoggingCategory::setFilterRules({});
}

} // namespace
