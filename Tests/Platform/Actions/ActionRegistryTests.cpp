/*
 * Checks how actions are described, validated and run: typed values that keep absent and empty
 * apart, summary sentences with branches, and a registry that performs an action on the main
 * thread but makes its result on another. The registry tests share a fixture with one action,
 * "Echo", which hands its topic back and records what it saw and on which threads. The blocking
 * call needs the main thread free to do the work, so tests make it from a worker while the main
 * thread turns its event loop. The last test covers the order in which nested packages register.
 */
#include "Platform/Actions/ActionRegistry.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kit;

namespace {

// Turns the main loop until the worker's call has answered.
ActionRegistry::Outcome onWorker(const std::function<ActionRegistry::Outcome()>& call) {
    // Not atomic itself: the worker fills it before setting the flag, and it is read only after
    // join().
    std::optional<ActionRegistry::Outcome> outcome;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        outcome = call();
        done = true;
    });
    // A plain join() here would deadlock, because the worker's call waits for work that only this
    // thread's event loop can run. Each pass handles pending events for at most about 5 ms and
    // then looks at the flag again.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return *outcome;
}

// The tests compare keys, not translations, so any table name will do.
LocalizedStringResource text(const char* key) {
    return {QString::fromUtf8(key), QStringLiteral("Table"), {}};
}

// What the action saw. A null thread means that the step has not run, and an empty optional means
// that the parameter was absent, which differs from a present but empty value.
struct Recorded {
    QThread* performThread = nullptr;
    QThread* resultThread = nullptr;
    std::optional<ActionValue> topic;
    std::optional<ActionValue> flag;
};

// Builds an action with one parameter per rule under test: "topic" is required, "flag" has a
// default, "kind" is limited to an enum and "row" to one kind of entity. Both closures keep the
// raw pointer, so the recorder must be alive whenever the action runs.
ActionType echoType(Recorded* recorded) {
    ActionType type;
    type.name = QStringLiteral("Echo");
    ActionParameterDescriptor topic;
    topic.name = QStringLiteral("topic");
    topic.type = ActionValue::Type::Text;
    ActionParameterDescriptor flag;
    flag.name = QStringLiteral("flag");
    flag.type = ActionValue::Type::Boolean;
    // With a default the parameter may be left out, and the action then reads true.
    flag.defaultValue = ActionValue::boolean(true);
    ActionParameterDescriptor kind;
    kind.name = QStringLiteral("kind");
    kind.type = ActionValue::Type::Integer;
    kind.enumType = QStringLiteral("Kind");
    kind.optional = true;
    ActionParameterDescriptor row;
    row.name = QStringLiteral("row");
    row.type = ActionValue::Type::Entity;
    row.entityKind = QStringLiteral("Row");
    row.optional = true;
    type.parameters = {topic, flag, kind, row};
    // Wraps a std::optional<ActionValue> in the std::any. makeResult casts to exactly that type,
    // so the two must change together or the cast throws.
    type.perform = [recorded](const ActionParameterSource& parameters, Error* error) -> std::any {
        recorded->performThread = QThread::currentThread();
        recorded->topic = parameters.value(QStringLiteral("topic"));
        recorded->flag = parameters.value(QStringLiteral("flag"));
        // The topic "fail" selects the error path. The std::any returned there is empty, and
        // makeResult's cast would throw on it, so a result must not be made after an error.
        if (recorded->topic && recorded->topic->toText() == QLatin1String("fail")) {
            Error::assign(error, Error::make(QStringLiteral("Model"), 7, QStringLiteral("Failed.")));
            return {};
        }
        return recorded->topic;
    };
    // The second half of the run, kept apart from perform so that the test can see which thread
    // each half is given.
    type.makeResult = [recorded](const std::any& performed) {
        recorded->resultThread = QThread::currentThread();
        return ActionResult::value(std::any_cast<std::optional<ActionValue>>(performed));
    };
    return type;
}

// Each test gets a fresh registry and recorder, so a null performThread proves that nothing ran in
// that test.
class ActionRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two choices only; the table of bad parameters uses 2 as a number beyond them.
        registry.registerEnum({QStringLiteral("Kind"), {text("One"), text("Two")}});
        registry.registerAction(echoType(&recorded));
    }
    ActionRegistry registry;
    Recorded recorded;
};

} // namespace

TEST(ActionValueTest, AbsentEmptyAndTypesStayApart) {
    const ActionParameters parameters{{QStringLiteral("empty"), ActionValue::text(QString())}};
    EXPECT_TRUE(parameters.contains(QStringLiteral("empty")));
    EXPECT_FALSE(parameters.contains(QStringLiteral("absent")));
    EXPECT_EQ(parameters.value(QStringLiteral("empty")).type(), ActionValue::Type::Text);
    // Equality includes the type: the integer 1 is not the boolean true, and empty text is not
    // empty rich text.
    EXPECT_NE(ActionValue::integer(1), ActionValue::boolean(true));
    EXPECT_NE(ActionValue::text(QString()), ActionValue::richText(AttributedString()));
    // Asking a value for a type it does not hold gives that type's zero, not an error.
    EXPECT_EQ(ActionValue::text(QStringLiteral("a")).toInt(), 0);
    const ActionValue list = ActionValue::list({ActionValue::integer(1), ActionValue::text(QStringLiteral("b"))});
    EXPECT_EQ(list.toList().size(), 2u);
    EXPECT_EQ(list.toList().at(1).toText(), QStringLiteral("b"));

    EXPECT_FALSE(ActionResult::empty().hasValue());
    // A result holding "no value" still counts as having one, unlike the result of an action that
    // returns nothing. Callers must therefore test both levels.
    EXPECT_TRUE(ActionResult::value(std::nullopt).hasValue());
    EXPECT_FALSE(ActionResult::value(std::nullopt).value().has_value());
}

TEST(ActionParameterSummaryTest, PiecesAndBranches) {
    // A piece is a flag, true for a parameter, and its text. The extra name "x" appears neither in
    // the pieces nor in the references, which come from the sentence alone.
    const auto sentence = ActionParameterSummary::sentence(text("Add ${topic} to ${parent}"), {QStringLiteral("x")});
    using Piece = ActionParameterSummary::Piece;
    EXPECT_EQ(sentence.pieces(), (QList<Piece>{{false, QStringLiteral("Add ")},
                                               {true, QStringLiteral("topic")},
                                               {false, QStringLiteral(" to ")},
                                               {true, QStringLiteral("parent")}}));
    EXPECT_EQ(sentence.parameterReferences(), (QStringList{QStringLiteral("topic"), QStringLiteral("parent")}));
    // A "${" that is never closed stays literal text, so no parameter is made up from it.
    EXPECT_EQ(ActionParameterSummary::sentence(text("Get ${row")).pieces(),
              (QList<Piece>{{false, QStringLiteral("Get ${row")}}));

    const auto shortOne = ActionParameterSummary::sentence(text("short"));
    const auto longOne = ActionParameterSummary::sentence(text("long"));
    // Two levels of choice: a false flag leads to this inner branch, which picks the long text if
    // "position" has any value. Every other flag takes the switch's default, the short text.
    const auto when = ActionParameterSummary::whenHasAnyValue(QStringLiteral("position"), longOne, shortOne);
    const auto toggle = ActionParameterSummary::switchOn(QStringLiteral("flag"),
                                                         {{ActionValue::boolean(false), when}}, shortOne);
    struct Case {
        std::optional<ActionValue> flag, position;
        const char* expected;
    };
    // The last two cases differ only in position. The integer 0 counts as a value, so it gives
    // "long", while an absent position gives "short".
    for (const Case& c : {Case{std::nullopt, std::nullopt, "short"}, Case{ActionValue::boolean(true), {}, "short"},
                          Case{ActionValue::boolean(false), std::nullopt, "short"},
                          Case{ActionValue::boolean(false), ActionValue::integer(0), "long"}}) {
        const auto value = [&](const QString& name) { return name == QLatin1String("flag") ? c.flag : c.position; };
        EXPECT_EQ(toggle.resolved(value).text().key, QString::fromUtf8(c.expected));
    }
}

TEST_F(ActionRegistryTest, ChecksParametersBeforeAnythingRuns) {
    const ActionEntity row{QStringLiteral("Row"), QStringLiteral("doc"), QStringLiteral("r1"), {}};
    const ActionEntity column{QStringLiteral("Column"), QStringLiteral("doc"), QStringLiteral("c1"), {}};
    const ActionValue topic = ActionValue::text(QStringLiteral("t"));
    struct Case {
        const char* action;
        ActionParameters parameters;
        ActionErrorCode code;
    };
    // Each "Echo" case breaks a single rule, so the code it yields can come from one check only.
    // For example, the column entity is well formed but of the wrong kind, and the last case has a
    // valid row but lacks the required topic.
    const QList<Case> cases = {
        {"Nope", {}, ActionErrorCode::UnknownAction},
        {"Echo", {{QStringLiteral("topic"), topic}, {QStringLiteral("other"), topic}}, ActionErrorCode::UnknownParameter},
        {"Echo", {{QStringLiteral("topic"), ActionValue::integer(1)}}, ActionErrorCode::WrongType},
        {"Echo", {{QStringLiteral("topic"), topic}, {QStringLiteral("row"), ActionValue::entity(column)}},
         ActionErrorCode::WrongType},
        {"Echo", {{QStringLiteral("topic"), topic}, {QStringLiteral("kind"), ActionValue::integer(2)}},
         ActionErrorCode::NotAChoice},
        {"Echo", {{QStringLiteral("row"), ActionValue::entity(row)}}, ActionErrorCode::MissingValue},
    };
    for (const Case& c : cases) {
        const auto outcome = onWorker([&] { return registry.perform(QString::fromUtf8(c.action), c.parameters); });
        EXPECT_EQ(outcome.error.domain(), ActionErrorDomain) << c.action;
        EXPECT_EQ(outcome.error.code(), int(c.code)) << c.action;
    }
    // Still null after all the cases, so every refusal came before the action's own code.
    EXPECT_EQ(recorded.performThread, nullptr);
}

TEST_F(ActionRegistryTest, RunsOnTheMainThreadAndMakesTheResultOffIt) {
    const auto outcome = onWorker([&] {
        return registry.perform(QStringLiteral("Echo"), {{QStringLiteral("topic"), ActionValue::text(QString())}});
    });
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_EQ(recorded.performThread, QCoreApplication::instance()->thread());
    // Needed before the next check, since a null thread would also differ from the main thread and
    // let it pass.
    ASSERT_NE(recorded.resultThread, nullptr);
    EXPECT_NE(recorded.resultThread, QCoreApplication::instance()->thread());
    // The empty text stays a present value; the absent flag reads as its default.
    ASSERT_TRUE(outcome.result.value());
    EXPECT_EQ(*outcome.result.value(), ActionValue::text(QString()));
    EXPECT_EQ(recorded.flag, ActionValue::boolean(true));

    const auto failed = onWorker([&] {
        return registry.perform(QStringLiteral("Echo"), {{QStringLiteral("topic"), ActionValue::text(QStringLiteral("fail"))}});
    });
    // Compared with an empty description on purpose: two errors are equal by domain and code, and
    // the text is checked separately on the next line.
    EXPECT_EQ(failed.error, Error::make(QStringLiteral("Model"), 7, {}));
    EXPECT_EQ(failed.error.localizedDescription(), QStringLiteral("Failed."));
    EXPECT_FALSE(failed.result.hasValue());
}

TEST_F(ActionRegistryTest, NeverRunsInsideTheCallersTurn) {
    // Atomic because the answer may arrive on another thread. The callback holds a reference to
    // this local, so the test must not return before the callback has run.
    std::atomic<bool> answered = false;
    registry.performAsync(QStringLiteral("Echo"), {{QStringLiteral("topic"), ActionValue::text(QStringLiteral("a"))}},
                          [&](const ActionRegistry::Outcome&) { answered = true; });
    // Checked before the loop turns: even when called on the main thread, the action only gets
    // queued and has not run when performAsync() returns.
    EXPECT_EQ(recorded.performThread, nullptr);
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(recorded.performThread, QCoreApplication::instance()->thread());

    // Waiting on the main thread would never end: refused.
    EXPECT_EQ(registry.perform(QStringLiteral("Echo"), {}).error.code(), int(ActionErrorCode::WaitOnMainThread));
}

TEST(ActionPackageTest, IncludedPackagesFirstAndEachOnce) {
    ActionRegistry registry;
    QStringList order;
    const auto package = [&](const QString& name, std::vector<ActionPackage> included = {}) {
        // Takes the name by value, because the closure outlives this helper's arguments, and the
        // order by reference, so that all packages write to one list.
        return ActionPackage{name, std::move(included), [&order, name](ActionRegistry&) { order.append(name); }};
    };
    const ActionPackage shared = package(QStringLiteral("Shared"));
    // Traced: Main first goes into A, which first goes into Shared, giving Shared, A. The second
    // mention of Shared is skipped, B follows, and Main comes last. Registering Shared again
    // afterwards adds nothing.
    registry.registerPackage(package(QStringLiteral("Main"), {package(QStringLiteral("A"), {shared}), shared,
                                                              package(QStringLiteral("B"))}));
    registry.registerPackage(shared);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Shared"), QStringLiteral("A"), QStringLiteral("B"),
                                  QStringLiteral("Main")}));
}
