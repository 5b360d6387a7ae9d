/*
 * Exercises key-value observation: registering a callback on a key or key path, receiving change
 * records, and ending the registration through its token. The tests set values on small model
 * objects and check the records or call counts straight after the setter, since delivery is
 * synchronous. Later ones cover paths whose intermediate objects are replaced, missing or
 * destroyed, keys that depend on other keys, and reading and writing by key. The token returned by
 * observe is kept in a local because resetting it ends the registration.
 */
#include "Platform/Foundation/Observable.h"

#include "Tests/Platform/Foundation/KeyValueTestModel.h"

#include <gtest/gtest.h>

#include <memory>

using kit::KeyValueChange;
using kit::KeyValueChangeKind;
using kit::KeyValueObservingOption;
using kit::ObserverToken;
using kvtest::Book;
using kvtest::Controller;
using kvtest::Outline;

namespace {

constexpr auto NewOld = KeyValueObservingOption::New | KeyValueObservingOption::Old;
// With Prior, one set produces two records, before and after the change, so tests using All count
// records in pairs.
constexpr auto All = NewOld | KeyValueObservingOption::Prior;

// The callback holds a pointer to its recorder, so the recorder must not be moved or destroyed
// while the registration lives. The tests declare it before the token, so the token is destroyed
// first.
struct Recorder {
    std::vector<KeyValueChange> changes;
    kit::KeyValueCallback callback() {
        return [this](const KeyValueChange& change) { changes.push_back(change); };
    }
};

TEST(Observation, EachRegistrationIsCalledAndEndsOnce) {
    Outline outline;
    int first = 0, second = 0;
    ObserverToken a = kit::observe(&outline, "isEditable", {}, [&](const KeyValueChange&) { ++first; });
    ObserverToken b = kit::observe(&outline, "isEditable", {}, [&](const KeyValueChange&) { ++second; });
    outline.setEditable(true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    a.reset();
    // Resetting a token that has already ended does nothing; the other registration keeps counting
    // and reaches 2.
    a.reset();
    outline.setEditable(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(Observation, ChangeRecordCarriesNilOldAndNewValue) {
    Outline outline;
    Recorder recorder;
    ObserverToken token = kit::observe(&outline, "count", NewOld, recorder.callback());
    outline.setCount(3);
    ASSERT_EQ(recorder.changes.size(), 1u);
    const KeyValueChange& change = recorder.changes[0];
    EXPECT_EQ(change.kind, KeyValueChangeKind::Setting);
    // Old was requested, so an invalid value here means that count held nothing before the first
    // set.
    EXPECT_FALSE(change.oldValue.isValid());
    EXPECT_EQ(change.newValue, QVariant(3));
    EXPECT_FALSE(change.isPrior);
    EXPECT_EQ(change.keyPath, "count");
}

TEST(Observation, ValuesAreLeftOutUnlessAskedFor) {
    Outline outline;
    // A value is set first, so the invalid oldValue below comes from the absent option and not
    // from an unset count.
    outline.setCount(1);
    Recorder recorder;
    ObserverToken token = kit::observe(&outline, "count", {}, recorder.callback());
    outline.setCount(2);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_FALSE(recorder.changes[0].oldValue.isValid());
    EXPECT_FALSE(recorder.changes[0].newValue.isValid());
}

TEST(Observation, PriorNoticeSeesTheOldValueAndTheAfterNoticeTheNew) {
    Outline outline;
    outline.setCount(1);
    QVariantList seen;
    ObserverToken token = kit::observe(&outline, "count", All, [&](const KeyValueChange& change) {
        // Four entries per notice. The prior one gives true, 1, 1 and an invalid new value; the
        // one after the change gives false, 2, 1, 2.
        seen << change.isPrior << outline.count() << change.oldValue << change.newValue;
    });
    outline.setCount(2);
    EXPECT_EQ(seen, (QVariantList{true, 1, 1, QVariant(), false, 2, 1, 2}));
}

TEST(Observation, InitialWithPriorCallsBackExactlyOnceBeforeObserveReturns) {
    Outline outline;
    outline.setCount(5);
    Recorder recorder;
    // Initial calls back during registration with the current value, 5. Prior adds no second call,
    // because nothing is changing yet.
    ObserverToken token = kit::observe(&outline, "count", All | KeyValueObservingOption::Initial, recorder.callback());
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_TRUE(recorder.changes[0].isInitial);
    EXPECT_FALSE(recorder.changes[0].isPrior);
    EXPECT_EQ(recorder.changes[0].newValue, QVariant(5));
    EXPECT_FALSE(recorder.changes[0].oldValue.isValid());
}

TEST(Observation, NestedChangesFallBetweenTheOuterPriorAndAfter) {
    Outline a, b;
    QStringList order;
    ObserverToken ta = kit::observe(&a, "count", KeyValueObservingOption::Prior, [&](const KeyValueChange& change) {
        order << (change.isPrior ? "A prior" : "A after");
        // The callback also runs for the after notice; the guard limits the nested set to one,
        // made while the change to a is still open.
        if (change.isPrior)
            b.setCount(1);
    });
    ObserverToken tb = kit::observe(&b, "count", KeyValueObservingOption::Prior, [&](const KeyValueChange& change) {
        order << (change.isPrior ? "B prior" : "B after");
    });
    a.setCount(1);
    EXPECT_EQ(order, (QStringList{"A prior", "B prior", "B after", "A after"}));
}

TEST(Observation, RegistrationEndedDuringDeliveryIsNotCalledAfterwards) {
    Outline outline;
    ObserverToken second;
    int secondCalls = 0;
    // Registered ahead of second, so it is called first and ends second during the prior notice,
    // before second has had a turn. second is declared earlier so that the lambda can capture it.
    ObserverToken first =
        kit::observe(&outline, "count", KeyValueObservingOption::Prior, [&](const KeyValueChange&) { second.reset(); });
    second =
        kit::observe(&outline, "count", KeyValueObservingOption::Prior, [&](const KeyValueChange&) { ++secondCalls; });
    outline.setCount(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(Observation, CallbackMayEndItsOwnObservation) {
    Controller controller;
    Book book;
    Outline outline;
    book.setOutline(&outline);
    controller.setBook(&book);
    int calls = 0;
    // Declared apart from its assignment so that the lambda can capture it. Initial is not among
    // the options, so no callback runs before the assignment is complete.
    ObserverToken token;
    token = kit::observe(&controller, "book.outline.isEditable", All, [&](const KeyValueChange&) {
        ++calls;
        token.reset();
    });
    outline.setEditable(true);
    outline.setEditable(false);
    // The first call is the prior notice of the first set. Ending the registration there also
    // drops the matching after notice, so the count is 1, not 2.
    EXPECT_EQ(calls, 1);
}

TEST(Observation, EverySetIsAnnouncedEqualValuesIncluded) {
    Outline outline;
    int calls = 0;
    ObserverToken token = kit::observe(&outline, "isEditable", {}, [&](const KeyValueChange&) { ++calls; });
    // The flag is false to begin with, so neither set alters it, yet both are announced. Observers
    // cannot take a notice as proof of a different value.
    outline.setEditable(false);
    outline.setEditable(false);
    EXPECT_EQ(calls, 2);
}

TEST(Observation, ManualToManyChangeReportsKindAndIndexes) {
    Outline outline;
    outline.items = {"a", "b", "c"};
    Recorder recorder;
    ObserverToken token = kit::observe(&outline, "items", All, recorder.callback());
    // Index 3 is one past the last of three items, so this appends. The prior and after records
    // both carry the kind and the index.
    outline.insertItem(3, "d");
    ASSERT_EQ(recorder.changes.size(), 2u);
    for (const auto& change : recorder.changes) {
        EXPECT_EQ(change.kind, KeyValueChangeKind::Insertion);
        EXPECT_EQ(change.indexes, QList<int>{3});
    }
    EXPECT_TRUE(recorder.changes[0].isPrior);
    // The new value is the whole list after the insertion, not just the inserted element.
    EXPECT_EQ(recorder.changes[1].newValue.toStringList(), (QStringList{"a", "b", "c", "d"}));
}

TEST(Observation, KeyPathReattachesWhenAnIntermediateIsReplaced) {
    Book book;
    Outline first, second;
    book.setOutline(&first);
    Recorder recorder;
    ObserverToken token = kit::observe(&book, "outline.isEditable", NewOld, recorder.callback());

    second.setEditable(true);
    // Swapping the intermediate counts as one change of the end value: false read through first,
    // true read through second. The earlier set on second left no record because second was not on
    // the path yet.
    book.setOutline(&second);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].oldValue, QVariant(false));
    EXPECT_EQ(recorder.changes[0].newValue, QVariant(true));

    first.setEditable(true); // no longer on the path
    EXPECT_EQ(recorder.changes.size(), 1u);

    second.setEditable(false);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[1].newValue, QVariant(false));
}

TEST(Observation, NilHopGivesNilEndValueAndLaterHopsAttach) {
    Book book;
    Outline outline;
    Recorder recorder;
    ObserverToken token =
        kit::observe(&book, "outline.isEditable", NewOld | KeyValueObservingOption::Initial, recorder.callback());
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_FALSE(recorder.changes[0].newValue.isValid());

    book.setOutline(&outline);
    outline.setEditable(true);
    book.setOutline(nullptr);
    // The four records are the initial one without a value, false once the outline is attached,
    // true after the set, and true to no value when the relation becomes null.
    ASSERT_EQ(recorder.changes.size(), 4u);
    EXPECT_EQ(recorder.changes[1].newValue, QVariant(false));
    EXPECT_EQ(recorder.changes[2].newValue, QVariant(true));
    EXPECT_EQ(recorder.changes[3].oldValue, QVariant(true));
    EXPECT_FALSE(recorder.changes[3].newValue.isValid());
}

TEST(Observation, AffectingKeyPathsAnnounceDependentKeysTransitively) {
    Controller controller;
    Book book;
    Outline outline;
    book.setOutline(&outline);
    controller.setBook(&book);
    Recorder recorder;
    ObserverToken token = kit::observe(&controller, "canEditItemStyles", All, recorder.callback());

    // The controller itself is not touched. The outline's flag reaches canEditItemStyles through
    // the affecting key paths, giving a prior and an after record.
    outline.setEditable(true);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_TRUE(recorder.changes[0].isPrior);
    EXPECT_EQ(recorder.changes[0].oldValue, QVariant(false));
    EXPECT_EQ(recorder.changes[1].newValue, QVariant(true));

    Outline readOnly;
    book.setOutline(&readOnly); // an intermediate of the affecting path changes
    ASSERT_EQ(recorder.changes.size(), 4u);
    EXPECT_EQ(recorder.changes[3].newValue, QVariant(false));
    // The replaced outline is off the affecting path, so the count stays at 4.
    outline.setEditable(false);
    EXPECT_EQ(recorder.changes.size(), 4u);
}

// Makes "a" depend on "b" and every other key, "b" included, depend on "a", so following the
// dependencies from either of the two leads back to it.
class Cyclic : public kit::Observable {
public:
    QStringList keyPathsAffectingKey(const QString& key) const override {
        return {key == QLatin1String("a") ? QStringLiteral("b") : QStringLiteral("a")};
    }
};

TEST(Observation, CyclicDependenciesDoNotRecurseForever) {
    Cyclic cyclic;
    int calls = 0;
    ObserverToken token = kit::observe(&cyclic, "a", {}, [&](const KeyValueChange&) { ++calls; });
    cyclic.willChange("b");
    cyclic.didChange("b");
    // A lower bound only: the calls have to return, and the change of "b" has to reach the
    // observer of "a" at least once.
    EXPECT_GE(calls, 1);
}

TEST(Observation, TokenIsSafeWhenTheObservedObjectDiesFirst) {
    auto outline = std::make_unique<Outline>();
    int calls = 0;
    ObserverToken token = kit::observe(outline.get(), "count", {}, [&](const KeyValueChange&) { ++calls; });
    int deaths = 0;
    ObserverToken watch = outline->observeDestruction([&] { ++deaths; });
    // Destruction runs the death callback once and is not reported as a change of count. The token
    // now outlives its object, so the resets below must not reach into freed memory.
    outline.reset();
    EXPECT_EQ(deaths, 1);
    token.reset();
    token.reset();
    EXPECT_EQ(calls, 0);
}

TEST(Observation, IntermediateDyingLeavesTheObservationSafe) {
    Book book;
    auto outline = std::make_unique<Outline>();
    book.setOutline(outline.get());
    Recorder recorder;
    // No values asked for: nothing reads through the dangling relation while the book replaces it.
    ObserverToken token = kit::observe(&book, "outline.isEditable", {}, recorder.callback());
    // The book still holds the old pointer after this. Of the two records expected, one comes from
    // setting next as the outline and one from its flag; the destruction adds none.
    outline.reset();
    Outline next;
    book.setOutline(&next);
    next.setEditable(true);
    EXPECT_EQ(recorder.changes.size(), 2u);
}

TEST(Observation, CopiesStartWithoutObservers) {
    Outline original;
    int calls = 0;
    ObserverToken token = kit::observe(&original, "count", {}, [&](const KeyValueChange&) { ++calls; });
    // Registrations belong to the object they were made on. The copy starts with none, so setting
    // it does not call back, and the original keeps its own until the token is reset.
    Outline copy = original;
    EXPECT_FALSE(copy.hasObservers());
    copy.setCount(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(original.hasObservers());
    token.reset();
    EXPECT_FALSE(original.hasObservers());
}

TEST(Observation, ValueForKeyPathFollowsRelations) {
    Controller controller;
    Book book;
    Outline outline;
    // No book is set, so the path breaks at its first hop and the answer is an invalid QVariant.
    EXPECT_FALSE(controller.valueForKeyPath("book.outline.isEditable").isValid());
    controller.setBook(&book);
    book.setOutline(&outline);
    EXPECT_EQ(controller.valueForKeyPath("book.outline.isEditable"), QVariant(false));
    EXPECT_TRUE(controller.setValueForKeyPath("book.outline.isEditable", true));
    EXPECT_TRUE(outline.isEditable());
    // The hops resolve, but the last key is unknown to the outline, so the set is refused with
    // false.
    EXPECT_FALSE(controller.setValueForKeyPath("book.outline.unknown", 1));
    EXPECT_EQ(controller.valueForKey("book").value<kit::Observable*>(), &book);
}

// Answers keys from a table of getters and setters instead of branching on key names. Both
// overrides pass the row and the key on to that table, a function-local static built on first use
// and shared by all rows.
class Row : public kit::Observable {
public:
    QString name;
    // The setter for name goes through setAndAnnounce, so a set by key also notifies observers.
    // The empty setter makes length read-only: setting it returns false.
    static const kit::KeyAccessorTable<Row>& table() {
        static const kit::KeyAccessorTable<Row> keys{
            {"name",
             {[](const Row& r) { return QVariant(r.name); },
              [](Row& r, const QVariant& v) { r.setAndAnnounce("name", r.name, v.toString()); }}},
            {"length", {[](const Row& r) { return QVariant(r.name.size()); }, {}}},
        };
        return keys;
    }
    QVariant valueForKey(const QString& key) const override { return table().value(*this, key); }
    bool setValueForKey(const QString& key, const QVariant& value) override {
        return table().setValue(*this, key, value);
    }
};

TEST(Observation, KeyAccessorTableAnswersAndSetsKeys) {
    Row row;
    int calls = 0;
    ObserverToken token = kit::observe(&row, "name", {}, [&](const KeyValueChange&) { ++calls; });
    EXPECT_TRUE(row.setValueForKey("name", "abc"));
    EXPECT_EQ(row.valueForKey("length"), QVariant(3));
    EXPECT_FALSE(row.setValueForKey("length", 1));
    EXPECT_FALSE(row.valueForKey("missing").isValid());
    // The single call comes from the accepted set of name; the refused set of length does not
    // notify its observer.
    EXPECT_EQ(calls, 1);
}

} // namespace
