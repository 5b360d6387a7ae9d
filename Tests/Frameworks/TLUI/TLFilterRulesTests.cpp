/*
 * Turns trees of filter rules into predicates and back, and checks both directions against a small
 * outline with a column for each of four types. Rules sit in a container, which gives them a JSON
 * form; predicateForContainer() makes a predicate from it and the schema, or null when no usable
 * rule is left. setupPredicateContainer() goes the other way and fills a container from a filter,
 * first from its stored rows, then from its predicate, and else with a single empty rule.
 */
#include "Frameworks/TLUI/TLFilterRules.h"

#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"

#include <QDateTime>

namespace {

using Match = PredicateRow::Match;

class FilterRules : public ModelFixture {
public:
    void SetUp() override {
        // Depths start at 0 here, while the level key starts at 1, so the rule level > 1 finds
        // "Two litres".
        build({{0, "Buy milk"}, {1, "Two litres"}, {0, "Call Anna"}, {0, "Write report"}});
        step([&] {
            estimate =
                schema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
            due = schema()->makeUntitledColumnWithTypeIdentifier(TLDateColumnTypeIdentifier, true, nullptr, nullptr);
            // This column stays without a value in any row, so a rule for unchecked finds none
            // there.
            done = schema()->makeUntitledColumnWithTypeIdentifier(TLCheckboxColumnTypeIdentifier, true, nullptr,
                                                                  nullptr);
            kind = schema()->makeUntitledColumnWithTypeIdentifier(TLEnumerationColumnTypeIdentifier, true, nullptr,
                                                                  nullptr);
            // The member itself is kept, because the enumeration cell below stores it; rules name
            // it by its text "Home".
            home = kind->enumeration()->addMemberWithName(QStringLiteral("Home"));
            kind->enumeration()->addMemberWithName(QStringLiteral("Work"));
            find("Buy milk")->setValue(2.0, estimate);
            find("Write report")->setValue(8.0, estimate);
            find("Write report")->setValue(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), due);
            find("Call Anna")->setValue(text("ask about Tuesday"), schema()->noteColumn());
            find("Two litres")->setStateInColumn(TLCheckboxStateChecked, schema()->statusColumn());
            find("Buy milk")->setValue(QVariant::fromValue(home), kind);
        });
    }

    // Rules name a column by this prefix and its identifier, unlike the column("...") form of
    // predicate text.
    QString key(const TLColumn* column) const { return QStringLiteral("column:") + column->identifier(); }

    // The topics of the rows the rows' predicate accepts, in outline order; "<none>" when they make none.
    QString matching(const PredicateRow& root) {
        PredicateContainer container;
        container.setRoot(root);
        // Null means that no rule made a predicate, which differs from a predicate no row
        // satisfies; that one gives an empty string.
        TLPredicate::Ptr predicate = predicateForContainer(*schema(), container);
        if (!predicate)
            return QStringLiteral("<none>");
        QStringList topics;
        for (TLItem* item : outline.allItems())
            if (predicate->evaluate(item))
                topics << item->displayStringForOutlineColumn();
        return topics.join(u',');
    }
    QString matching(const PredicateRow& rule, Match match) { return matching(PredicateRow::group(match, {rule})); }

    TLColumn* estimate = nullptr;
    TLColumn* due = nullptr;
    TLColumn* done = nullptr;
    TLColumn* kind = nullptr;
    TLEnumerationMemberPtr home;
};

} // namespace

TEST_F(FilterRules, EveryKeyAndOperatorTheEditorOffersSurvivesTheTextForm) {
    // One rule per key and operator, the groups nested three deep.
    QList<PredicateRow> rules;
    // The templates are made from the schema, so the columns added in SetUp() bring their own
    // operators into the test.
    for (const PredicateKeyTemplate& t : predicateKeyTemplates(*schema()))
        for (const PredicateOperatorTemplate& op : t.operators)
            rules.append(PredicateRow::rule(t.key, op.op, op.takesValue ? QStringLiteral("1") : QString()));
    // With more than 40 rules, both parts of the split below, the first 20 and the rest, hold at
    // least 20.
    ASSERT_GT(rules.size(), 40);
    const PredicateRow root = PredicateRow::group(
        Match::All, {PredicateRow::group(Match::Any, rules.mid(0, 20)),
                     PredicateRow::group(Match::None, {PredicateRow::group(Match::All, rules.mid(20))})});
    PredicateContainer written;
    written.setRoot(root);
    PredicateContainer read;
    ASSERT_TRUE(read.setJson(*written.json()));
    EXPECT_EQ(read.root(), root);
    EXPECT_EQ(read.json(), written.json());
    EXPECT_TRUE(predicateForContainer(*schema(), read));
}

TEST_F(FilterRules, RulesBecomePredicatesOverTheRows) {
    struct Case {
        PredicateRow root;
        QString expected;
    };
    auto rule = PredicateRow::rule;
    auto group = PredicateRow::group;
    // In the nested case "Buy milk" enters by its estimate of 2 and "Write report" by its first
    // letter, and both are at level 1. The None group after it comes out empty because "Call Anna"
    // has an "a" and the other three topics have an "i". In the last case "many" is no number, so
    // the Any group is left with its second rule.
    const QList<Case> cases = {
        {group(Match::All, {rule("topic", "contains", "an")}), "Call Anna"},
        {group(Match::All, {rule("anytext", "contains", "tuesday")}), "Call Anna"},
        {group(Match::All, {rule("note", "isnotempty", "")}), "Call Anna"},
        {group(Match::All, {rule("level", ">", "1")}), "Two litres"},
        {group(Match::All, {rule("children", ">=", "1")}), "Buy milk"},
        // A parent shows the state of its children.
        {group(Match::All, {rule("status", "==", "checked")}), "Buy milk,Two litres"},
        {group(Match::All, {rule(key(estimate), ">", "3")}), "Write report"},
        {group(Match::All, {rule(key(due), "<", "2026-06-01")}), "Write report"},
        {group(Match::All, {rule(key(kind), "==", "Home")}), "Buy milk"},
        {group(Match::All, {rule(key(done), "==", "unchecked")}), ""},
        // Nested groups: any of (topic begins with "w", estimate < 3) and none of (level > 1).
        {group(Match::All,
               {group(Match::Any, {rule("topic", "beginswith", "w"), rule(key(estimate), "<", "3")}),
                group(Match::None, {rule("level", ">", "1")})}),
         "Buy milk,Write report"},
        {group(Match::None, {rule("topic", "contains", "a"), rule("topic", "contains", "i")}), ""},
        // A rule that makes nothing is left out of its group.
        {group(Match::Any, {rule("level", ">", "many"), rule("topic", "endswith", "report")}), "Write report"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matching(c.root).toStdString(), c.expected.toStdString());
}

TEST_F(FilterRules, RulesThatMakeNoPredicateGiveNone) {
    // The causes differ: an empty group, an unknown column or key, a missing value, an unknown
    // operator, one the column's type does not offer, and a group whose one member is itself
    // empty. Each leaves no usable rule, so there is nothing to build a predicate from.
    const QList<PredicateRow> roots = {
        PredicateRow::group(Match::All),
        PredicateRow::group(Match::All, {PredicateRow::rule("column:gone", "contains", "x")}),
        PredicateRow::group(Match::All, {PredicateRow::rule("level", ">", "")}),
        PredicateRow::group(Match::All, {PredicateRow::rule("topic", "sounds like", "x")}),
        PredicateRow::group(Match::All, {PredicateRow::rule("self.name", "contains", "x")}),
        // An operator the key's type does not offer.
        PredicateRow::group(Match::All, {PredicateRow::rule(key(done), "contains", "x")}),
        PredicateRow::group(Match::Any, {PredicateRow::group(Match::All)}),
    };
    for (const PredicateRow& root : roots)
        EXPECT_EQ(matching(root), "<none>");
}

TEST_F(FilterRules, TheEditorSeedsFromStoredRowsElseFromThePredicateElseOneEmptyRule) {
    // The rows nest and mix two kinds of group, so a match after the way through JSON or the
    // predicate also proves the grouping.
    const PredicateRow stored =
        PredicateRow::group(Match::Any, {PredicateRow::rule("topic", "contains", "milk"),
                                         PredicateRow::group(Match::None, {PredicateRow::rule("level", ">", "1")})});
    PredicateContainer source;
    source.setRoot(stored);
    TLPredicate::Ptr predicate = predicateForContainer(*schema(), source);
    ASSERT_TRUE(predicate);

    TLOutlineFilter withRows(QString(), QStringLiteral("Rows"), predicate);
    withRows.setJson(source.json());
    PredicateContainer seeded;
    setupPredicateContainer(seeded, &withRows, *schema());
    EXPECT_EQ(seeded.root(), stored);

    // Damaged or oversized rows (logged) give way to the predicate, which shows as the same rows.
    const QStringList damaged = {QStringLiteral("{\"match\":"),
                                 QString(PredicateContainer::maximumJsonLength + 1, QLatin1Char(' '))};
    for (const QString& text : damaged) {
        TLOutlineFilter filter(QString(), QStringLiteral("Damaged"), predicate);
        filter.setJson(text);
        PredicateContainer fromPredicate;
        setupPredicateContainer(fromPredicate, &filter, *schema());
        EXPECT_EQ(fromPredicate.root(), stored);
        // "Two litres" fails both parts: it has no "milk" and lies at level 2.
        EXPECT_EQ(matching(fromPredicate.root()).toStdString(), "Buy milk,Call Anna,Write report");
    }

    // A live search's predicate shows as rules; one the rules cannot show, and no filter, give one empty rule.
    TLOutlineFilter::Ptr search = TLOutlineFilter::filterWithSearchString(
        QStringLiteral("anna"), TLSearchScopeEntireDocument, nullptr, FilterDisplayStyle::FlatList);
    PredicateContainer fromSearch;
    setupPredicateContainer(fromSearch, search.get(), *schema());
    // Compares the rows found and not the rules, so the exact shape of a search's rules is left
    // open.
    EXPECT_EQ(matching(fromSearch.root()), "Call Anna");

    const PredicateRow emptyRule = PredicateRow::group(Match::All, {PredicateRow::rule("anytext", "contains")});
    // A predicate that accepts everything has no rule to stand for it, so it ends like having no
    // filter.
    TLOutlineFilter always(QString(), QStringLiteral("All"), TLPredicate::truePredicate());
    // The casts give the list one element type, as the address and nullptr have different types.
    for (const TLOutlineFilter* filter : {static_cast<const TLOutlineFilter*>(&always), static_cast<const TLOutlineFilter*>(nullptr)}) {
        PredicateContainer container;
        setupPredicateContainer(container, filter, *schema());
        EXPECT_EQ(container.root(), emptyRule);
    }
}
