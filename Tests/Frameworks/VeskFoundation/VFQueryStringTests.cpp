/*
 * Checks that a query string is decoded into names with one or more values, where repeated names
 * keep their order.
 */
#include "Frameworks/VeskFoundation/VFQueryString.h"

#include <gtest/gtest.h>

TEST(VFQueryString, DecodesNamesAndValuesAndKeepsRepeatsInOrder) {
    // "%2F" decodes to a slash and "+" to a space; "flag" has no equals sign but still yields one
    // entry.
    const auto parameters = parametersFromQueryString(QStringLiteral("row=a%2Fb&focus=two+words&row=c&flag&=x"));
    EXPECT_EQ(parameters.firstObjectForKey(QStringLiteral("row")), QStringLiteral("a/b"));
    EXPECT_EQ(parameters.arrayForKey(QStringLiteral("row")), (QList<QString>{"a/b", "c"}));
    EXPECT_EQ(parameters.firstObjectForKey(QStringLiteral("focus")), QStringLiteral("two words"));
    EXPECT_TRUE(parameters.arrayForKey(QStringLiteral("flag")).size() == 1);
    // A null result sets an absent name apart.
    EXPECT_TRUE(parameters.firstObjectForKey(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(parametersFromQueryString(QString()).isEmpty());
}
