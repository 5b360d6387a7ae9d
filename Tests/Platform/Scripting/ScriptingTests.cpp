/*
 * Runs the scripting engine against the fixture's boxes, from evaluating specifiers and positions
 * up to whole commands, the dictionary and value coercion. The command tests send requests through
 * the shared runner and compare the reply, and where a command changes something, the C++ boxes
 * behind it. The App is new for each test, but the registry and the runner are shared by the
 * process, so a dictionary loaded by one test stays for the next. The dictionary and coercion
 * tests stand outside the fixture class and call install themselves where they need it.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Scripting/ScriptCoercionHandler.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"
#include "Tests/Platform/Scripting/ScriptingFixture.h"

#include <gtest/gtest.h>

namespace {

using kit::ScriptObjectSpecifier;
using kit::ScriptPositionalSpecifier;
using kit::ScriptValue;
using Position = ScriptPositionalSpecifier::Position;

// GoogleTest makes a new object of this class for each test, so IDs start again at 1 and the
// literal numbers in the tests hold.
class ScriptingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::install(&app);
        // Added in this order, a, b and c get IDs 1 to 3 and b1 gets 4. The sizes differ so that a
        // result tells which box it came from.
        a = app.add(QStringLiteral("a"), 1);
        b = app.add(QStringLiteral("b"), 2);
        c = app.add(QStringLiteral("c"), 3);
        b1 = app.add(QStringLiteral("b1"), 10, b);
    }
    // The top-level object points at app without owning it, so it must be cleared before this
    // object is destroyed.
    void TearDown() override { fixture::install(nullptr); }

    // Sends one command by its terms and blocks until the reply is there, even one given on a
    // later turn. Leaving direct out sends no direct parameter at all.
    static kit::ScriptReply run(const QString& command, std::optional<ScriptValue> direct = std::nullopt,
                                ScriptValue::Record arguments = {}) {
        return kit::ScriptRunner::shared().runAndWait({command, std::move(direct), std::move(arguments)});
    }
    QStringList names() const {
        QStringList list;
        for (const auto& box : app.boxes)
            list << box->name;
        return list;
    }
    // A single object is treated as a list of one, so both kinds of result compare with a list of
    // names. Something that is not a Box becomes "?" and fails the comparison rather than being
    // dereferenced.
    static QStringList namesOf(const ScriptValue& value) {
        QStringList list;
        const ScriptValue::List elements =
            value.type() == ScriptValue::Type::List ? value.toList() : ScriptValue::List{value};
        for (const ScriptValue& element : elements) {
            const fixture::Box* box = element.toObject().as<fixture::Box>();
            list << (box ? box->name : QStringLiteral("?"));
        }
        return list;
    }

    fixture::App app;
    std::shared_ptr<fixture::Box> a, b, c, b1;
};

// --- Specifiers ---

TEST_F(ScriptingTest, SpecifierKindsEvaluateAgainstTheFixture) {
    struct Case {
        const char* what;
        ScriptObjectSpecifier::Ptr specifier;
        QStringList expected; // empty: evaluation fails
        kit::ScriptSpecifierError error = kit::ScriptSpecifierError::None;
    };
    using kit::ScriptSpecifierError;
    // With three boxes, index -1 is c at position 2, while -4 lies before the start and fails. A
    // range gives its elements in list order even when its ends are reversed, and a null end runs
    // to the last element. When the container itself cannot be found, the outer specifier reports
    // Container and not InvalidIndex.
    const Case cases[] = {
        {"index 0", fixture::box(0), {"a"}},
        {"negative index", fixture::box(-1), {"c"}},
        {"index past the end", fixture::box(3), {}, ScriptSpecifierError::InvalidIndex},
        {"negative past the start", fixture::box(-4), {}, ScriptSpecifierError::InvalidIndex},
        {"unique ID", ScriptObjectSpecifier::uniqueID(nullptr, nullptr, "boxes", ScriptValue(b->uniqueID)), {"b"}},
        {"missing unique ID", ScriptObjectSpecifier::uniqueID(nullptr, nullptr, "boxes", ScriptValue(999)), {},
         ScriptSpecifierError::InvalidIndex},
        {"name", fixture::boxNamed("c"), {"c"}},
        {"missing name", fixture::boxNamed("zz"), {}, ScriptSpecifierError::InvalidIndex},
        {"nested", fixture::box(0, fixture::boxNamed("b")), {"b1"}},
        {"in a missing container", fixture::box(0, fixture::boxNamed("zz")), {}, ScriptSpecifierError::Container},
        {"every element", fixture::boxes(), {"a", "b", "c"}},
        {"range", ScriptObjectSpecifier::range(nullptr, nullptr, "boxes", fixture::box(1), fixture::box(2)), {"b", "c"}},
        {"range reversed", ScriptObjectSpecifier::range(nullptr, nullptr, "boxes", fixture::box(2), fixture::box(0)),
         {"a", "b", "c"}},
        {"range by names to the end", ScriptObjectSpecifier::range(nullptr, nullptr, "boxes", fixture::boxNamed("b"), nullptr),
         {"b", "c"}},
        {"range past the end", ScriptObjectSpecifier::range(nullptr, nullptr, "boxes", fixture::box(1), fixture::box(7)),
         {}, ScriptSpecifierError::InvalidIndex},
        {"unknown key", ScriptObjectSpecifier::index(nullptr, nullptr, "crates", 0), {}, ScriptSpecifierError::UnknownKey},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Evaluation comes first, because the error number read below is left on the specifier by
        // this call.
        std::optional<ScriptValue> result = test.specifier->objectsByEvaluatingSpecifier();
        if (test.expected.isEmpty()) {
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(test.specifier->evaluationErrorNumber(), test.error);
        } else {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(namesOf(*result), test.expected);
        }
    }
    // A property of an element is its value; of every element, a list of values.
    EXPECT_EQ(*fixture::property("size", fixture::boxNamed("b"))->objectsByEvaluatingSpecifier(), ScriptValue(2));
    EXPECT_EQ(*fixture::property("name", fixture::boxes())->objectsByEvaluatingSpecifier(),
              ScriptValue(ScriptValue::List{"a", "b", "c"}));
}

TEST_F(ScriptingTest, PositionsResolveToContainerKeyAndIndex) {
    const kit::ScriptClassDescription* boxClass = kit::ScriptClassDescription::forType<fixture::Box>();
    struct Case {
        const char* what;
        Position position;
        ScriptObjectSpecifier::Ptr specifier;
        const void* container; // null: fails
        const char* key;
        int index;
    };
    // The index is where a new element would go: after b at index 1 gives 2, after the last gives
    // 3, and the end is given as -1, which the fixture's insertIn takes as append. A specifier for
    // b itself names no element key, yet innerBoxes is expected for it.
    const Case cases[] = {
        {"beginning of boxes", Position::Beginning, fixture::boxes(), &app, "boxes", 0},
        {"end of boxes", Position::End, fixture::boxes(), &app, "boxes", -1},
        {"end of box b", Position::End, fixture::boxNamed("b"), b.get(), "innerBoxes", -1},
        {"before the first", Position::Before, fixture::box(0), &app, "boxes", 0},
        {"after the last", Position::After, fixture::box(-1), &app, "boxes", 3},
        {"after box b", Position::After, fixture::boxNamed("b"), &app, "boxes", 2},
        {"after a missing box", Position::After, fixture::boxNamed("zz"), nullptr, "", 0},
        {"end of a missing box", Position::End, fixture::boxNamed("zz"), nullptr, "", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        kit::ScriptObject container;
        QString key;
        // No case expects 99, so an index that was never written shows up.
        int index = 99;
        const bool resolved = ScriptPositionalSpecifier::make(test.position, test.specifier)
                                  ->evaluate(boxClass, &container, &key, &index);
        EXPECT_EQ(resolved, test.container != nullptr);
        if (!resolved)
            continue;
        EXPECT_EQ(container.identity(), test.container);
        EXPECT_EQ(key, QString::fromLatin1(test.key));
        EXPECT_EQ(index, test.index);
    }
}

// --- The standard commands by their terms ---

TEST_F(ScriptingTest, GetSetCountAndExistsByTerms) {
    kit::ScriptReply reply = run("get", ScriptValue(fixture::property("size", fixture::boxNamed("c"))));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(reply.result, ScriptValue(3));

    // The value is coerced to the property's type: text to integer, a 16-bit list to a colour, a term to a code.
    EXPECT_TRUE(run("set", ScriptValue(fixture::property("size", fixture::box(0))), {{"to", "42"}}).succeeded());
    EXPECT_EQ(a->size, 42);
    EXPECT_TRUE(run("set", ScriptValue(fixture::property("tint", fixture::box(0))),
                    {{"to", ScriptValue::List{65535, 0, 32896}}})
                    .succeeded());
    EXPECT_EQ(a->tint, QColor::fromRgba64(65535, 0, 32896));
    EXPECT_TRUE(run("set", ScriptValue(fixture::property("shape", fixture::box(0))), {{"to", "square"}}).succeeded());
    EXPECT_EQ(a->shape, kit::fourCharCode("Fsqr"));

    // Three refusals with different codes: text that is no integer, a key without write access,
    // and a receiver that does not exist. The specifier counts from 0 but the message counts from
    // 1, so box(9) is reported as box 10.
    reply = run("set", ScriptValue(fixture::property("size", fixture::box(0))), {{"to", "lots"}});
    EXPECT_EQ(reply.errorNumber, kit::ScriptError::ArgumentsWrong);
    reply = run("set", ScriptValue(fixture::property("uniqueID", fixture::box(0))), {{"to", 7}});
    EXPECT_EQ(reply.errorNumber, kit::ScriptError::OperationNotSupportedForKey);
    EXPECT_EQ(a->uniqueID, 1);
    reply = run("set", ScriptValue(fixture::property("size", fixture::box(9))), {{"to", 7}});
    EXPECT_EQ(reply.errorNumber, kit::ScriptError::ReceiverEvaluation);
    EXPECT_EQ(reply.errorString, QStringLiteral("Can't get size of box 10."));

    EXPECT_EQ(run("count", ScriptValue(fixture::boxes())).result, ScriptValue(3));
    // Counting the box elements of b finds only b1. Below, exists answers false for a box that is
    // not there, where set reports an error.
    EXPECT_EQ(run("count", ScriptValue(fixture::boxNamed("b")), {{"each", "box"}}).result, ScriptValue(1));
    EXPECT_EQ(run("exists", ScriptValue(fixture::boxNamed("b1", fixture::boxNamed("b")))).result, ScriptValue(true));
    EXPECT_EQ(run("exists", ScriptValue(fixture::box(5))).result, ScriptValue(false));
}

TEST_F(ScriptingTest, MakeDuplicateAndDeleteThroughPlaceholders) {
    // make new box at end of box "b" with properties {name: "b2", size: "5"}
    kit::ScriptReply reply =
        run("make", std::nullopt,
            {{"new", "box"},
             {"at", ScriptValue(ScriptPositionalSpecifier::make(Position::End, fixture::boxNamed("b")))},
             {"with properties", ScriptValue::Record{{"name", "b2"}, {"size", "5"}}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    ASSERT_EQ(b->inner.size(), 2u);
    EXPECT_EQ(b->inner[1]->name, QStringLiteral("b2"));
    EXPECT_EQ(b->inner[1]->size, 5);
    EXPECT_EQ(reply.result.toObject().as<fixture::Box>(), b->inner[1].get());

    // Without a location: at the end of the application's boxes.
    EXPECT_TRUE(run("make", std::nullopt, {{"new", ScriptValue::code(kit::fourCharCode("Fbox"))}}).succeeded());
    EXPECT_EQ(app.boxes.size(), 4u);

    // duplicate box "a" (after itself), then to the beginning with a new name.
    reply = run("duplicate", ScriptValue(fixture::boxNamed("a")));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // The copy sits right after its original. The nameless last entry is the box made without
    // properties above.
    EXPECT_EQ(names(), (QStringList{"a", "a", "b", "c", ""}));
    EXPECT_NE(app.boxes[1]->uniqueID, a->uniqueID);
    reply = run("duplicate", ScriptValue(fixture::boxNamed("c")),
                {{"to", ScriptValue(ScriptPositionalSpecifier::make(Position::Beginning, fixture::boxes()))},
                 {"with properties", ScriptValue::Record{{"name", "c copy"}}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(names(), (QStringList{"c copy", "a", "a", "b", "c", ""}));
    EXPECT_EQ(app.boxes[0]->size, 3);

    // delete boxes 2 thru 3, then a missing one.
    reply = run("delete", ScriptValue(ScriptObjectSpecifier::range(nullptr, nullptr, "boxes", fixture::box(1), fixture::box(2))));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(names(), (QStringList{"c copy", "b", "c", ""}));
    EXPECT_EQ(run("delete", ScriptValue(fixture::boxNamed("zz"))).errorNumber, kit::ScriptError::ReceiverEvaluation);
    EXPECT_EQ(names().size(), 4);

    // Refusals: an unknown class, a property no box has.
    EXPECT_EQ(run("make", std::nullopt, {{"new", "crate"}}).errorNumber, kit::ScriptError::ArgumentsWrong);
    // No half-made box may stay behind: the fixture sets properties before it inserts, so an
    // exception there leaves the list alone.
    reply = run("make", std::nullopt, {{"new", "box"}, {"with properties", ScriptValue::Record{{"colour", 1}}}});
    EXPECT_EQ(reply.errorNumber, kit::ScriptError::Internal);
    EXPECT_EQ(names().size(), 4) << "nothing made";
}

// --- Dispatch, errors and answering later ---

TEST_F(ScriptingTest, HandlersAnswerAndWhatLeavesThemBecomesAnError) {
    // b has size 2, so three shakes answer 3 * 2 = 6. Zero is the case that suspends the command,
    // and the wait then ends only when a later turn resumes it with the size.
    const auto shake = [](int times) {
        return run("shake", ScriptValue(fixture::boxNamed("b")), {{"times", times}});
    };
    EXPECT_EQ(shake(3).result, ScriptValue(6));
    // Every receiver is asked; the answers form a list.
    EXPECT_EQ(run("shake", ScriptValue(fixture::boxes()), {{"times", 2}}).result, ScriptValue(ScriptValue::List{2, 4, 6}));

    struct Case {
        int times;
        int number;
        const char* text;
    };
    // The handler throws in three ways: with a reason alone, with its own number and message, and
    // with a plain int. The last has no text to pass on, so a general message is expected.
    const Case cases[] = {
        {13, kit::ScriptError::Internal, "Thirteen shakes are unlucky."},
        {4001, 4001, "Can't shake b"},
        {-1, kit::ScriptError::Internal, "An internal error occurred."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.times);
        const kit::ScriptReply reply = shake(test.times);
        EXPECT_EQ(reply.errorNumber, test.number);
        EXPECT_EQ(reply.errorString, QString::fromUtf8(test.text));
        EXPECT_TRUE(reply.result.isMissing());
    }
    // Handlers that threw must not leave their command behind as the current one.
    EXPECT_EQ(kit::ScriptCommand::currentCommand(), nullptr);

    // A suspended command is answered when it resumes.
    EXPECT_EQ(shake(0).result, ScriptValue(2));
}

TEST_F(ScriptingTest, RequestsFromOutsideAreCheckedBeforeAnythingRuns) {
    struct Case {
        kit::ScriptRequest request;
        int number;
    };
    // The requests fail for different reasons: an unknown command, a command whose class cannot be
    // created, a required direct parameter or argument left out, a direct parameter that make does
    // not take, a value that does not convert, an unknown argument name, and text where a location
    // is needed.
    const Case cases[] = {
        {{"explode", std::nullopt, {}}, kit::ScriptError::CannotCreateScriptCommand},
        {{"top rows", ScriptValue(fixture::boxes()), {}}, kit::ScriptError::CannotCreateScriptCommand},
        {{"get", std::nullopt, {}}, kit::ScriptError::RequiredArgumentsMissing},
        {{"make", std::nullopt, {}}, kit::ScriptError::RequiredArgumentsMissing},
        {{"make", ScriptValue(1), {{"new", "box"}}}, kit::ScriptError::ArgumentsWrong},
        {{"shake", ScriptValue(fixture::box(0)), {{"times", "many"}}}, kit::ScriptError::ArgumentsWrong},
        {{"shake", ScriptValue(fixture::box(0)), {{"speed", 2}}}, kit::ScriptError::ArgumentsWrong},
        {{"make", std::nullopt, {{"new", "box"}, {"at", "the end"}}}, kit::ScriptError::ArgumentsWrong},
    };
    // Loaded only when absent, because the registry outlives the test and the test may run again
    // in the same process. The requests above hold only the command's name, so loading it after
    // they are built is early enough.
    if (!kit::ScriptSuiteRegistry::shared().commandDescriptionWithName("top rows"))
        kit::ScriptSuiteRegistry::shared().loadDictionary(
            R"({"commands": [{"name": "top rows", "code": "TLscTopR", "class": "NotBuiltYet", "direct": {}}]})");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.request.command.toStdString());
        const kit::ScriptReply reply = kit::ScriptRunner::shared().runAndWait(test.request);
        EXPECT_EQ(reply.errorNumber, test.number) << reply.errorString.toStdString();
        EXPECT_FALSE(reply.errorString.isEmpty());
    }
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
}

TEST_F(ScriptingTest, CommandsRunOneATurnInOrder) {
    QList<int> answers;
    // Box a has size 1, so each answer equals its times and the list shows the order. The
    // callbacks hold answers by reference, so all three have to come before this test returns.
    for (int times = 1; times <= 3; ++times)
        kit::ScriptRunner::shared().run({"shake", ScriptValue(fixture::box(0)), {{"times", times}}},
                                        [&answers](const kit::ScriptReply& reply) { answers << int(reply.result.toInteger()); });
    EXPECT_TRUE(answers.isEmpty()) << "never inside run()";
    EXPECT_EQ(kit::ScriptRunner::shared().pendingCount(), 3);
    // This command queues behind the three, so by the time its own reply arrives theirs have been
    // given.
    EXPECT_EQ(run("get", ScriptValue(fixture::property("size", fixture::box(0)))).result, ScriptValue(1));
    EXPECT_EQ(answers, (QList<int>{1, 2, 3}));
}

// --- The dictionary ---

TEST(ScriptDictionaryTest, ADamagedDictionaryIsRefusedWhole) {
    kit::ScriptSuiteRegistry& registry = kit::ScriptSuiteRegistry::shared();
    // The texts break different rules: no JSON, no object at the top, a class code of three
    // characters, an unknown parent, a command code that is not eight characters, a property with
    // nothing but a name, an extension of an unknown class, and a class named item, which exists
    // already.
    const char* damaged[] = {
        "not json",
        "[]",
        R"({"classes": [{"name": "crate", "code": "Crt"}]})",
        R"({"classes": [{"name": "crate", "code": "Crat", "inherits": "nothing"}]})",
        R"({"classes": [{"name": "crate", "code": "Crat"}], "commands": [{"name": "pack", "code": "short"}]})",
        R"({"classes": [{"name": "crate", "code": "Crat", "properties": [{"name": "size"}]}]})",
        R"({"classExtensions": [{"extends": "nothing"}]})",
        R"({"classes": [{"name": "item", "code": "cobj"}]})",
    };
    for (const char* json : damaged) {
        SCOPED_TRACE(json);
        kit::Error error;
        EXPECT_FALSE(registry.loadDictionary(json, &error));
        EXPECT_FALSE(error.isNull());
        // Checked after each text, since one holds a valid crate next to the faulty command pack:
        // the sound class must not be kept either.
        EXPECT_EQ(registry.classDescriptionWithName("crate"), nullptr);
    }
    EXPECT_EQ(registry.commandDescriptionWithName("pack"), nullptr);
}

TEST(ScriptDictionaryTest, DescriptionsAnswerKeysTermsAndHandlers) {
    fixture::App app;
    // Needed even though only descriptions are read: this test may be the first to run, and then
    // the dictionary is not loaded yet.
    fixture::install(&app);
    const kit::ScriptClassDescription* box = kit::ScriptClassDescription::classDescriptionWithName("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->implementationClassName(), QStringLiteral("FixtureBox"));
    EXPECT_EQ(box->appleEventCode(), kit::fourCharCode("Fbox"));
    EXPECT_TRUE(box->isKindOfScriptClassDescription(kit::ScriptClassDescription::classDescriptionWithName("item")));
    // Terms are what scripts say and keys are what the bindings use. The element term boxes leads
    // to innerBoxes here, while in the application class the same elements have the key boxes.
    EXPECT_EQ(box->keyForTerm("id"), QStringLiteral("uniqueID"));
    EXPECT_EQ(box->keyForTerm("boxes"), QStringLiteral("innerBoxes"));
    EXPECT_EQ(box->uniqueIDKey(), QStringLiteral("uniqueID"));
    EXPECT_TRUE(box->isReadOnlyKey("uniqueID"));
    EXPECT_EQ(*box->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::Attribute),
              (QStringList{"name", "uniqueID", "size", "tint", "shape"}));
    EXPECT_EQ(*box->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::ToManyRelationship),
              (QStringList{"innerBoxes"}));
    const kit::ScriptCommandDescription* shake = kit::ScriptSuiteRegistry::shared().commandDescriptionWithName("shake");
    ASSERT_NE(shake, nullptr);
    // The dictionary gives no handler name; it is derived from the command name, and bind has to
    // register the handler under the same string.
    EXPECT_EQ(box->handlerNameForCommand(*shake), QStringLiteral("handleShakeScriptCommand"));
    // The eight characters pack into 64 bits, with "Fixt" in the upper half and "Shak" in the
    // lower.
    EXPECT_EQ(shake->appleEventCode(), (quint64(kit::fourCharCode("Fixt")) << 32) | kit::fourCharCode("Shak"));
    fixture::install(nullptr);
}

// --- Coercion ---

TEST(ScriptCoercionTest, CoercionsBetweenTheDictionaryTypes) {
    fixture::App app;
    // The table uses the fixture's enumeration and box class, which come with the dictionary
    // loaded here.
    fixture::install(&app);
    // A fixed UTC time, so the text form ends in Z and does not depend on the machine's time zone.
    const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    struct Case {
        const char* what;
        ScriptValue value;
        const char* toClass;
        std::optional<ScriptValue> expected; // nullopt: refused
    };
    // A colour needs exactly three components from 0 to 65535, so 70000 and a list of two are
    // refused. A file must be an absolute local path. A list of one item converts as that item,
    // giving 7 from a list holding "7", while "list of integer" converts item by item. A code
    // passes for an enumeration only if it is one of its enumerators, which Fxxx is not.
    const Case cases[] = {
        {"text to integer", "42", "integer", ScriptValue(42)},
        {"text to real", " 2.5 ", "real", ScriptValue(2.5)},
        {"real to integer rounds", 2.6, "integer", ScriptValue(3)},
        {"integer to text", 42, "text", ScriptValue("42")},
        {"real to text", 0.25, "text", ScriptValue("0.25")},
        {"word to integer", "many", "integer", std::nullopt},
        {"text to boolean", "yes", "boolean", ScriptValue(true)},
        {"colour list", ScriptValue::List{0, 32768, 65535}, "color", ScriptValue(QColor::fromRgba64(0, 32768, 65535))},
        {"colour list of text", ScriptValue::List{"0", "0", "65535"}, "color", ScriptValue(QColor::fromRgba64(0, 0, 65535))},
        {"colour out of range", ScriptValue::List{0, 0, 70000}, "color", std::nullopt},
        {"colour of two", ScriptValue::List{0, 0}, "color", std::nullopt},
        {"colour to list", ScriptValue(QColor::fromRgba64(1, 2, 3)), "list", ScriptValue(ScriptValue::List{1, 2, 3})},
        {"date from text", "2026-03-04T05:06:07Z", "date", ScriptValue(date)},
        {"date to text", ScriptValue(date), "text", ScriptValue("2026-03-04T05:06:07Z")},
        {"bad date", "tomorrow", "date", std::nullopt},
        {"path to file", "/tmp/x.txt", "file", ScriptValue(QUrl::fromLocalFile("/tmp/x.txt"))},
        {"relative path", "x.txt", "file", std::nullopt},
        {"remote URL", ScriptValue(QUrl("https://example.org/x")), "file", std::nullopt},
        {"four letters to code", "abcd", "type", ScriptValue::code(kit::fourCharCode("abcd"))},
        {"term to enumerator", "square", "fixture shape", ScriptValue::code(kit::fourCharCode("Fsqr"))},
        {"foreign code", ScriptValue::code(kit::fourCharCode("Fxxx")), "fixture shape", std::nullopt},
        {"single item list", ScriptValue::List{"7"}, "integer", ScriptValue(7)},
        {"list of integers", ScriptValue::List{"1", 2}, "list of integer", ScriptValue(ScriptValue::List{1, 2})},
        {"record to text", ScriptValue::Record{{"a", 1}}, "text", std::nullopt},
        {"text to a class", "box", "box", std::nullopt},
        {"anything to any", ScriptValue::Record{{"a", 1}}, "any", ScriptValue(ScriptValue::Record{{"a", 1}})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::optional<ScriptValue> result = kit::coerceValue(test.value, QString::fromLatin1(test.toClass));
        // Either both are refused or both hold a value; after that a result implies an expected
        // value, so both can be dereferenced.
        ASSERT_EQ(result.has_value(), test.expected.has_value()) << (result ? result->debugDescription().toStdString() : "");
        if (result)
            EXPECT_EQ(*result, *test.expected) << result->debugDescription().toStdString();
    }
    // Missing value stays missing whatever the class.
    for (const char* toClass : {"text", "integer", "real", "boolean", "date", "color", "file", "type", "record", "list",
                                "fixture shape", "box"}) {
        SCOPED_TRACE(toClass);
        const std::optional<ScriptValue> result = kit::coerceValue(ScriptValue(), QString::fromLatin1(toClass));
        // A refusal is an empty optional; a missing value is a successful result that is itself
        // missing.
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isMissing());
    }
    fixture::install(nullptr);
}

} // namespace
