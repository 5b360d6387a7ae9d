/*
 * Checks how summaries reduce a list of child values to one value, which kinds some value classes
 * allow, how kinds map to script codes, and the tree editor's key preferences. Summaries come from
 * a factory and work on bare QVariant lists, so no outline or column is needed. The preference
 * test changes static settings and restores them at the end, since they outlive the test.
 */
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLDataTypes/TLTreeEditorPreferences.h"
#include "Frameworks/TLDataTypes/TLValueClass.h"
#include "Frameworks/VeskFoundation/VFPreference.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {
QVariant pop(unsigned state) {
    return QVariant::fromValue(TLPopulation::newPopulationWithState(state));
}
} // namespace

TEST(TLSummary, ComputesOverChildValues) {
    using K = TLSummary::Kind;
    const QDateTime early(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), late(QDate(2021, 6, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        K kind;
        // Invalid entries are skipped and not counted: 1.0, 2.0 and 6.0 beside one of them average
        // 9 / 3 = 3.0. When nothing usable remains, as with a total over text alone, the summary
        // is an invalid QVariant rather than zero.
        QVariantList values;
        QVariant expected;
    };
    // For states, a 0 drops out, so 3, 3, 0 gives 3 and a lone 0 gives an invalid result. States
    // that differ, such as 1 with 3 or 3 with 2, give 2. A bare integer is not a population and
    // has no effect.
    const Case cases[] = {
        {K::Total, {1.5, 2, QVariant(), 3}, 6.5},
        {K::Total, {}, QVariant()},
        {K::Total, {QStringLiteral("x")}, QVariant()},
        {K::Minimum, {4.0, -2.0, 9.0}, -2.0},
        {K::Maximum, {4.0, -2.0, 9.0}, 9.0},
        {K::Minimum, {late, early}, early},
        {K::Maximum, {early, QVariant(), late}, late},
        {K::Average, {1.0, 2.0, QVariant(), 6.0}, 3.0},
        {K::Average, {QVariant()}, QVariant()},
        {K::State, {pop(3), pop(3), pop(0)}, pop(3)},
        {K::State, {pop(1), 1}, pop(1)},
        {K::State, {pop(1), pop(3)}, pop(2)},
        {K::State, {pop(3), pop(2)}, pop(2)},
        {K::State, {pop(0)}, QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant result = TLSummary::make(c.kind)->summarize(c.values);
        EXPECT_EQ(result, c.expected) << TLSummary::humanReadableName(c.kind).toStdString() << " of " << c.values.size()
                                      << " values";
    }
}

TEST(TLSummary, ValidKindsNamesAndScriptCodes) {
    using K = TLSummary::Kind;
    EXPECT_EQ(TLSummary::validSummariesForValueClass(TLValueClass::Number),
              (QList<K>{K::Total, K::Minimum, K::Maximum, K::Average}));
    EXPECT_EQ(TLSummary::validSummariesForValueClass(TLValueClass::Date), (QList<K>{K::Minimum, K::Maximum}));
    EXPECT_EQ(TLSummary::validSummariesForValueClass(TLValueClass::Population), QList<K>{K::State});
    EXPECT_TRUE(TLSummary::validSummariesForValueClass(TLValueClass::TextStorage).isEmpty());
    // Each kind must survive the trip to its script code and back, so two kinds sharing one code
    // would fail here.
    for (K kind : {K::Total, K::Minimum, K::Maximum, K::Average, K::State}) {
        auto summary = TLSummary::makeSummaryForScriptCode(TLSummary::scriptCode(kind));
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->kind(), kind);
        EXPECT_FALSE(summary->humanReadableName().isEmpty());
    }
    EXPECT_EQ(TLSummary::makeSummaryForScriptCode(0x544c6e6f), nullptr); // 'TLno'
    EXPECT_NE(dynamic_cast<TLStateSummary*>(TLSummary::make(K::State).get()), nullptr);

    // Starts as true, so the false checked below has to be written by a lookup.
    bool ok = true;
    EXPECT_EQ(TLPopulation::stateForName(QStringLiteral("indeterminate"), &ok), TLPopulation::Indeterminate);
    EXPECT_EQ(TLPopulation::stateForName(QStringLiteral("maybe"), &ok), TLPopulation::None);
    EXPECT_FALSE(ok);
    // A number outside the known states falls back to None.
    EXPECT_EQ(TLPopulation::newPopulationWithState(9).populationState(), TLPopulation::None);
}

TEST(TLTreeEditorPreferences, DefaultsAndStoredValues) {
    EXPECT_FALSE(TLTreeEditorPreferences::tabShouldNavigateCells());
    EXPECT_TRUE(TLTreeEditorPreferences::returnShouldPossiblyIndent());
    EXPECT_EQ(TLTreeEditorPreferences::returnKeyAction(), TLTreeEditorPreferences::ReturnCreatesNewRow);
    TLTreeEditorPreferences::setReturnKeyAction(TLTreeEditorPreferences::ReturnSplitsRow);
    TLTreeEditorPreferences::setTabShouldNavigateCells(true);
    // The bare 2 here and 0 below pin the enumerators' numeric values, so renumbering the enum
    // fails the test.
    EXPECT_EQ(TLTreeEditorPreferences::returnKeyAction(), 2);
    EXPECT_TRUE(TLTreeEditorPreferences::tabShouldNavigateCells());
    TLTreeEditorPreferences::returnKeyActionPreference()->restoreDefaultValue();
    TLTreeEditorPreferences::tabShouldNavigateCellsPreference()->restoreDefaultValue();
    EXPECT_EQ(TLTreeEditorPreferences::returnKeyAction(), 0);
}
