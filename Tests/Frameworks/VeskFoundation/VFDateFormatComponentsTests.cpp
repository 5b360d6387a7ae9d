/*
 * Checks how an ICU date format string is split into letter runs and literal text, with quotes
 * resolved and neighbouring literal pieces joined.
 */
#include "Frameworks/VeskFoundation/VFDateFormatComponents.h"

#include <gtest/gtest.h>

namespace {
VFDateFormatComponent run(const char* text) {
    return {QString::fromUtf8(text), false};
}
VFDateFormatComponent literal(const char* text) {
    return {QString::fromUtf8(text), true};
}
} // namespace

TEST(VFDateFormatComponents, LetterRunsAndUnquotedLiteralText) {
    struct Case {
        const char* format;
        QList<VFDateFormatComponent> components;
    };
    // A doubled quote stands for one quote, inside or outside quoted text, and a quote left open
    // runs to the end of the string.
    const QList<Case> cases{
        {"yyyy-MM-dd", {run("yyyy"), literal("-"), run("MM"), literal("-"), run("dd")}},
        {"h 'o''clock' a", {run("h"), literal(" o'clock "), run("a")}},
        {"HH''mm", {run("HH"), literal("'"), run("mm")}},
        {"'Week' w", {literal("Week "), run("w")}},
        {"QQQ", {run("QQQ")}},
        {"'unterminated", {literal("unterminated")}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VFComponentsFromICUDateFormatString(QString::fromUtf8(c.format)), c.components) << c.format;
}
