/*
 * Parses predicate and search strings, runs them over a small outline and compares the topics of
 * the accepted rows, joined by commas in outline order. The fixture makes the rows and one number
 * column first, since several predicates refer to that column by its identifier. Round trips are
 * compared as predicate objects, not as text, and bad input is judged by the error the parser
 * fills in.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLPredicate.h"

namespace {

class Predicate : public ModelFixture {
public:
    void SetUp() override {
        // The number before each topic is its depth from 0, so "Two litres" is a child of "Buy
        // milk". Predicates count levels from 1, which is why level == 2 finds that child.
        build({{0, "Buy milk"}, {1, "Two litres"}, {0, "Call Anna"}, {0, "Write report"}});
        step([&] {
            estimate =
                schema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
            find("Buy milk")->setValue(2.0, estimate);
            find("Write report")->setValue(8.0, estimate);
            find("Call Anna")->setValue(text("ask about Tuesday"), schema()->noteColumn());
            // Checking the sole child also makes its parent "Buy milk" read as checked, and the
            // status cases rely on it.
            find("Two litres")->setStateInColumn(TLCheckboxStateChecked, schema()->statusColumn());
        });
    }

    // The topics of the rows the predicate accepts, in outline order.
    QString matching(const QString& source) {
        kit::Error error;
        TLPredicate::Ptr predicate = TLPredicate::parse(source, &error);
        // A failed parse is recorded but does not stop the test, so the marker returned below
        // keeps it apart from a predicate that matches no row.
        EXPECT_TRUE(predicate) << qPrintable(error.localizedDescription());
        if (!predicate)
            return QStringLiteral("<error>");
        QStringList topics;
        for (TLItem* item : outline.allItems())
            if (predicate->evaluate(item))
                topics << item->displayStringForOutlineColumn();
        return topics.join(u',');
    }

    TLColumn* estimate = nullptr;
};

TEST_F(Predicate, EvaluatesComparisonsOnTextNumbersStatusAndStructure) {
    const QString est = QStringLiteral("column(\"%1\")").arg(estimate->identifier());
    // Text comparisons here ignore case. The NOT case keeps "Buy milk" for its child and "Two
    // litres" for its level, drops "Write report", and gets "Call Anna" back through the OR. An
    // unknown column parses and matches nothing.
    const QList<std::pair<QString, QString>> cases = {
        {"topic CONTAINS \"an\"", "Call Anna"},
        {"topic BEGINSWITH \"w\"", "Write report"},
        {"topic ENDSWITH \"MILK\"", "Buy milk"},
        {"topic MATCHES \"(buy|call) .*\"", "Buy milk,Call Anna"},
        {"note CONTAINS \"tuesday\"", "Call Anna"},
        {"anytext CONTAINS \"tuesday\"", "Call Anna"},
        {"note ISNOTEMPTY", "Call Anna"},
        {est + " > 3", "Write report"},
        {est + " <= 2", "Buy milk"},
        {est + " ISEMPTY", "Two litres,Call Anna"},
        {est + " == \"8\"", "Write report"},
        {"status == \"checked\"", "Buy milk,Two litres"},
        {"status == \"unchecked\"", "Call Anna,Write report"},
        {"level == 2", "Two litres"},
        {"children > 0", "Buy milk"},
        {"NOT (level == 1 AND children == 0) OR topic == \"call anna\"", "Buy milk,Two litres,Call Anna"},
        {"TRUEPREDICATE AND FALSEPREDICATE", ""},
        {"column(\"no-such-column\") == 1", ""},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(matching(source), expected) << qPrintable(source);
}

TEST_F(Predicate, FormatReadsBackToAnEqualPredicate) {
    using Op = TLPredicate::Operator;
    // The first text holds quotes and a backslash, which format() must escape, and the OR inside
    // the AND needs its grouping kept, or the text would read back as another predicate.
    const QList<TLPredicate::Ptr> predicates = {
        TLPredicate::truePredicate(),
        TLPredicate::comparison(TLPredicate::KeyKind::Topic, Op::Contains, QStringLiteral("say \"hi\" \\ bye")),
        TLPredicate::andPredicate(
            {TLPredicate::orPredicate({TLPredicate::truePredicate(), TLPredicate::falsePredicate()}),
             TLPredicate::notPredicate(TLPredicate::columnComparison("c1", Op::GreaterOrEqual, 2.5))}),
        TLPredicate::comparison(TLPredicate::KeyKind::Note, Op::IsEmpty),
    };
    for (const auto& predicate : predicates) {
        const QString text = predicate->format();
        TLPredicate::Ptr back = TLPredicate::parse(text);
        // Stops here on a failed parse, because the next line dereferences the result.
        ASSERT_TRUE(back) << qPrintable(text);
        EXPECT_TRUE(*back == *predicate) << qPrintable(text + " -> " + back->format());
    }
}

TEST(TLPredicateParse, BadTextGivesAnErrorNamingThePlace) {
    for (const char* source : {"", "topic", "topic CONTAINS", "topic ~ \"x\"", "(topic == \"a\"", "topic == \"a",
                               "level == 1 AND", "topic MATCHES \"(\"", "bogus == 1", "level == 1 extra"}) {
        kit::Error error;
        EXPECT_FALSE(TLPredicate::parse(QString::fromUtf8(source), &error)) << source;
        EXPECT_EQ(error.domain(), TLModelErrorDomain) << source;
        EXPECT_TRUE(error.localizedDescription().contains("position")) << source;
    }
}

TEST(TLPredicateParse, DeepNestingIsAnErrorNotACrash) {
    kit::Error error;
    // The brackets are also left unclosed, so the check for "nested" below shows that the depth
    // limit stopped the parser before it ran out of text.
    EXPECT_FALSE(TLPredicate::parse(QString(100000, u'(') + "level == 1", &error));
    EXPECT_TRUE(error.localizedDescription().contains("nested"));
    // This text is well formed apart from its depth, so the limit has to count NOT as well as
    // brackets.
    EXPECT_FALSE(TLPredicate::parse(QString("NOT ").repeated(100000) + "level == 1", &error));
    EXPECT_TRUE(TLPredicate::parse(QString(100, u'(') + "level == 1" + QString(100, u')')));
}

TEST_F(Predicate, SearchStringFiltersPerScope) {
    auto topics = [&](const TLOutlineFilter::Ptr& filter) {
        QStringList list;
        for (TLItem* item : outline.allItems())
            if (filter->matches(item))
                list << item->displayStringForOutlineColumn();
        return list.join(u',');
    };
    auto make = [&](int scope, const TLColumn* column = nullptr) {
        return TLOutlineFilter::filterWithSearchString("tuesday", scope, column, FilterDisplayStyle::FlatList);
    };
    EXPECT_EQ(topics(make(TLSearchScopeEntireDocument)), "Call Anna");
    EXPECT_EQ(topics(make(TLSearchScopeNotes)), "Call Anna");
    // The word is in a note and in no topic, so a search of the outline column finds nothing.
    EXPECT_EQ(topics(make(TLSearchScopeOutlineColumn)), "");
    EXPECT_EQ(make(TLSearchScopeNotes)->name(), "tuesday");
    EXPECT_EQ(make(TLSearchScopeNotes)->displayStyle(), FilterDisplayStyle::FlatList);
    EXPECT_FALSE(make(TLSearchScopeColumn)); // scope 3 needs a column
    // A search string of blanks makes no filter at all, not one that matches everything.
    EXPECT_FALSE(TLOutlineFilter::filterWithSearchString("  ", 0, nullptr, FilterDisplayStyle::GroupHierarchy));
    auto number =
        TLOutlineFilter::filterWithSearchString("8", TLSearchScopeColumn, estimate, FilterDisplayStyle::GroupHierarchy);
    EXPECT_EQ(topics(number), "Write report");
}

} // namespace
