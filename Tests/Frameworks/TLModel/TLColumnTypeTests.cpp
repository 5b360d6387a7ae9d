/*
 * Checks the column types through their shared instances, without building an outline: which
 * values count as empty, how two values compare, what text turns into, and how a type is looked
 * up. Values travel as QVariant and each type decides how to read them, so the tables pair a type
 * with values of the kind it expects, and sometimes with one it cannot use. Types are compared by
 * pointer, which works because a lookup returns the shared instance itself.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEnumeration.h"

#include <QDateTime>

namespace {

// Empty means that there is no usable value, not that it is zero or off: the number 0.0 and an
// unchecked box are values, while whitespace-only text and text that is no number count as empty.
TEST(TLColumnType, EmptinessPerType) {
    struct Case {
        const TLColumnType* type;
        QVariant value;
        bool empty;
    };
    const QList<Case> cases = {
        {TLRichTextColumnType::shared(), QVariant(), true},
        {TLRichTextColumnType::shared(), QVariant::fromValue(kit::AttributedString(" \n")), true},
        {TLRichTextColumnType::shared(), QVariant::fromValue(kit::AttributedString("x")), false},
        {TLNumberColumnType::shared(), QVariant(), true},
        {TLNumberColumnType::shared(), 0.0, false},
        {TLNumberColumnType::shared(), QStringLiteral("abc"), true},
        {TLDateColumnType::shared(), QDateTime(), true},
        {TLDateColumnType::shared(), QDateTime::currentDateTime(), false},
        {TLDurationColumnType::shared(), 3600.0, false},
        {TLCheckboxColumnType::shared(), int(TLCheckboxStateNone), true},
        {TLCheckboxColumnType::shared(), int(TLCheckboxStateUnchecked), false},
        {TLEnumerationColumnType::shared(), QVariant::fromValue(TLEnumerationMemberPtr()), true},
        {TLEnumerationColumnType::shared(), QVariant::fromValue(TLEnumerationMember::create({}, "x")), false},
    };
    for (const Case& c : cases) {
        // The rows share one EXPECT line, so the trace tells which type and value failed.
        SCOPED_TRACE(qPrintable(c.type->displayName() + " " + c.value.toString()));
        EXPECT_EQ(c.type->isEmptyValue(c.value), c.empty);
    }
}

TEST(TLColumnType, ComparisonPerTypeWithEmptiesLast) {
    auto rich = [](const char* s) { return QVariant::fromValue(kit::AttributedString(s)); };
    struct Case {
        const TLColumnType* type;
        QVariant smaller, larger;
    };
    // A fixed time, so that the two dates below differ by exactly one second.
    const QDateTime day(QDate(2024, 3, 1), QTime(12, 0));
    const QList<Case> cases = {
        {TLRichTextColumnType::shared(), rich("apple"), rich("Banana")},   // ignores case
        {TLRichTextColumnType::shared(), rich("item 2"), rich("item 10")}, // numbers inside text by value
        {TLRichTextColumnType::shared(), rich("z"), QVariant()},           // empty after everything
        {TLNumberColumnType::shared(), -1.0, 2.5},
        {TLNumberColumnType::shared(), 1e9, QVariant()},
        {TLDateColumnType::shared(), day, day.addSecs(1)},
        {TLDurationColumnType::shared(), 60.0, 3600.0},
        {TLCheckboxColumnType::shared(), int(TLCheckboxStateUnchecked), int(TLCheckboxStateChecked)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.type->displayName()));
        // The results must be exactly -1, 1 and 0, not merely negative or positive. Swapping the
        // arguments must flip the sign, also when one side is empty: 1e9 against no value gives
        // -1, the reverse gives 1.
        EXPECT_EQ(c.type->compareValues(c.smaller, c.larger), -1);
        EXPECT_EQ(c.type->compareValues(c.larger, c.smaller), 1);
        EXPECT_EQ(c.type->compareValues(c.smaller, c.smaller), 0);
    }
}

// Text that cannot be read gives an invalid QVariant rather than 0, so callers can tell bad input
// from a real zero.
TEST(TLColumnType, ValuesFromTextAndBadText) {
    EXPECT_DOUBLE_EQ(TLNumberColumnType::shared()->valueFromDisplayString("42.5", nullptr).toDouble(), 42.5);
    EXPECT_FALSE(TLNumberColumnType::shared()->valueFromDisplayString("forty", nullptr).isValid());
    // A day counts as 8 working hours: 1d 2h is 10 hours or 36000 seconds, and 30m adds 1800,
    // giving 37800.
    EXPECT_DOUBLE_EQ(TLDurationColumnType::shared()->valueFromDisplayString("1d 2h 30m", nullptr).toDouble(),
                     (8 + 2) * 3600.0 + 30 * 60);
    EXPECT_FALSE(TLDurationColumnType::shared()->valueFromDisplayString("soon", nullptr).isValid());
    // Only the date is compared, which leaves open what time of day the parser fills in.
    EXPECT_EQ(TLDateColumnType::shared()->valueFromDisplayString("2024-03-01", nullptr).toDateTime().date(),
              QDate(2024, 3, 1));
    EXPECT_FALSE(TLDateColumnType::shared()->valueFromDisplayString("never", nullptr).isValid());
    EXPECT_EQ(TLColumnType::checkboxState(TLCheckboxColumnType::shared()->valueFromDisplayString("checked", nullptr)),
              TLCheckboxStateChecked);
}

TEST(TLColumnType, NamesLookupsAndValueClasses) {
    QStringList names;
    for (const TLColumnType* type : TLColumnType::columnTypes()) {
        names << type->displayName();
        // Looking a type up by its own identifier or script code must lead back to the same
        // object, so two types sharing either one would fail here.
        EXPECT_EQ(TLColumnType::columnTypeForIdentifier(type->identifier()), type);
        EXPECT_EQ(TLColumnType::columnTypeForScriptCode(type->scriptCode()), type);
        EXPECT_FALSE(type->ascendingSortDisplayName().isEmpty());
        EXPECT_NE(type->ascendingSortDisplayName(), type->descendingSortDisplayName());
    }
    // The list size and the set size together show that there are six types with distinct names.
    // Adding a type means raising both numbers.
    EXPECT_EQ(names.size(), 6);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 6);
    // No type may use 0 as its script code, since looking it up has to give null.
    EXPECT_EQ(TLColumnType::columnTypeForScriptCode(0), nullptr);
    EXPECT_EQ(TLColumnType::defaultColumnType(), TLRichTextColumnType::shared());
    EXPECT_NE(TLDateColumnType::shared()->ascendingSortDisplayName(),
              TLRichTextColumnType::shared()->ascendingSortDisplayName());
    EXPECT_TRUE(TLEnumerationColumnType::shared()->valuesInheritFromClass(TLValueClass::EnumerationMember));
    EXPECT_FALSE(TLNumberColumnType::shared()->valuesInheritFromClass(TLValueClass::TextStorage));
    // A negative result means that the checkbox type's name sorts before the rich text type's.
    EXPECT_LT(TLCheckboxColumnType::shared()->compareByDisplayName(TLRichTextColumnType::shared()), 0);
}

} // namespace
