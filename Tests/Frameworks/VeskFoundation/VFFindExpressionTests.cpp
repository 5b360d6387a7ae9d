/*
 * Checks how the find options change what a search text matches, and how a replacement template is
 * filled from a match's captured groups.
 */
#include "Frameworks/VeskFoundation/VFFindExpression.h"

#include <gtest/gtest.h>

TEST(VFFindExpression, OptionsShapeTheExpression) {
    // Whole-word matching accepts punctuation as a word's edge, so "cat" is found in "a cat." but
    // not inside "concatenate".
    struct Case {
        const char* find;
        bool caseSensitive, wholeWords, regularExpression;
        const char* text;
        bool matches;
    } cases[] = {
        {"a.c", false, false, false, "abc", false}, // literal: the dot is a dot
        {"a.c", false, false, true, "abc", true},
        {"CAT", false, false, false, "cat", true},
        {"CAT", true, false, false, "cat", false},
        {"cat", false, true, false, "concatenate", false},
        {"cat", false, true, false, "a cat.", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VFFindExpression(c.find, c.caseSensitive, c.wholeWords, c.regularExpression).match(c.text).hasMatch(),
                  c.matches)
            << c.find << " in " << c.text;
}

TEST(VFFindExpression, ReplacementsExpandGroupsOnce) {
    // Group 1 captures x\1, text that itself looks like a group reference. Expanding the result a
    // second time would replace it, so the expected strings show that captured text is left as it
    // is.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\S+) and (\\S+)")).match(
        QStringLiteral("x\\1 and y"));
    EXPECT_EQ(VFExpandReplacement(QStringLiteral("\\2 or \\1"), match, true), QStringLiteral("y or x\\1"));
    EXPECT_EQ(VFExpandReplacement(QStringLiteral("\\0!"), match, true), QStringLiteral("x\\1 and y!"));
    EXPECT_EQ(VFExpandReplacement(QStringLiteral("\\9"), match, true), QStringLiteral("\\9")); // no such group
    EXPECT_EQ(VFExpandReplacement(QStringLiteral("\\2"), match, false), QStringLiteral("\\2")); // literal text
}
