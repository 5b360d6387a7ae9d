// Requests of other programs as the running program serves them: the consent question, commands against an open
// document, actions, JavaScript, and the JSON forms of values.
#include "Tests/App/AppleScript/ScriptingDocumentFixture.h"

#include "App/Automation/TLAutomationServer.h"
#include "App/Automation/TLAutomationValues.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/VeskAppKit/VAController.h"
#include "Platform/Actions/ActionRegistry.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>

namespace {

using kit::TestAnswer;

// Turns the main loop in slices of about 10 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so one that came true in the last slice still counts. A
// timeout shows in the result and doesn't fail the test by itself.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Malformed text fails the test, with the text shown, but the call still returns. Text that holds
// no object, such as a list, gives an empty object.
QJsonObject json(const char* text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// The specifier of a document's row by index, as a program writes it.
QJsonObject rowSpecifier(int index) {
    // The value under "of" is a complete specifier of the document, with its own "$specifier"
    // wrapper. Tests take it out when they need the document itself or its rows as a whole.
    return {{"$specifier", QJsonObject{{"class", "row"},
                                       {"index", index},
                                       {"of", QJsonObject{{"$specifier", QJsonObject{{"class", "document"},
                                                                                      {"index", 0}}}}}}}};
}

// An action that answers the topic it was given, or "absent".
kit::ActionType echoAction(QStringList* performed) {
    // The action keeps the plain pointer, so the list has to be there for as long as the action
    // may be performed.
    kit::ActionType type;
    type.name = QStringLiteral("AutomationEchoTestAction");
    kit::ActionParameterDescriptor topic;
    topic.name = QStringLiteral("topic");
    topic.type = kit::ActionValue::Type::Text;
    topic.optional = true;
    // perform doesn't read this one. It is declared for the tests of the action listing and of the
    // conversion to rich text.
    kit::ActionParameterDescriptor styled;
    styled.name = QStringLiteral("styled");
    styled.type = kit::ActionValue::Type::RichText;
    styled.optional = true;
    type.parameters = {topic, styled};
    // An absent topic arrives as nullopt and is answered with a word of its own, so a test can
    // tell it from a topic that was given but empty.
    type.perform = [performed](const kit::ActionParameterSource& parameters, kit::Error*) -> std::any {
        const std::optional<kit::ActionValue> topicValue = parameters.value(QStringLiteral("topic"));
        const QString answer = topicValue ? topicValue->toText() : QStringLiteral("absent");
        performed->append(answer);
        return answer;
    };
    // The cast throws if the std::any holds another type, so perform and makeResult have to agree
    // on QString.
    type.makeResult = [](const std::any& result) {
        return kit::ActionResult::value(kit::ActionValue::text(std::any_cast<QString>(result)));
    };
    return type;
}

// Fixture with a scripting document, a server and an invented sender. Requests go straight into
// handleRequest, so no connection between programs is involved.
class AutomationServerTest : public ScriptingDocumentTest {
protected:
    void SetUp() override {
        ScriptingDocumentTest::SetUp();
        // A value left by an earlier test would answer the consent question in advance.
        kit::UserDefaults::standard().removeValue(TLAutomationServer::AllowPreferenceKey);
        // Registered anew for each test, because the action must write to the list of the fixture
        // that is alive now.
        kit::ActionRegistry::shared().registerAction(echoAction(&performed));
        sender.processId = 4242;
        // The questions and the log lines show this path, and the tests look for it there.
        sender.executable = QStringLiteral("/usr/bin/other-program");
    }

    // Sends the request and turns the main loop until it is answered (or the wait ends).
    std::shared_ptr<std::optional<QJsonObject>> post(const QJsonObject& request) {
        // The answer may come after this method has returned, so it lives in a shared pointer that
        // the callback holds as well. It stays empty until the server answers.
        auto reply = std::make_shared<std::optional<QJsonObject>>();
        server.handleRequest(request, sender, [reply](const QJsonObject& answer) { *reply = answer; });
        return reply;
    }
    // Posts and waits. With no answer in time the test fails and an empty object comes back, which
    // has neither a result nor an error.
    QJsonObject request(const QJsonObject& object) {
        auto reply = post(object);
        EXPECT_TRUE(spinUntil([&] { return reply->has_value(); })) << "no reply";
        return reply->value_or(QJsonObject());
    }
    static bool allowed() {
        return kit::UserDefaults::standard().boolValue(TLAutomationServer::AllowPreferenceKey);
    }
    // Domain and code together mark a refusal, which keeps it apart from a request that was let
    // through and then failed.
    static bool refused(const QJsonObject& reply) {
        const QJsonObject error = reply.value("error").toObject();
        return error.value("domain").toString() == kit::FoundationErrorDomain && error.value("code").toInt() == 3072;
    }

    TLAutomationServer server;
    kit::SingleInstance::Peer sender;
    QStringList performed;
};

// Two questions can come up: one for consent, whose answer is kept in the preference, and one for
// a script, which is asked even when the preference is on. Each case plays its scripted answers in
// order, then compares which requests were served, how many questions came up and what the
// preference holds.
TEST_F(AutomationServerTest, TheUserDecidesOnceAndRequestsWaitForTheAnswer) {
    const QJsonObject describe{{"kind", "describe"}};
    const QJsonObject action = json(R"({"kind": "action", "action": "AutomationEchoTestAction",
                                        "parameters": {"topic": "Hello"}})");
    // A served script has to answer 6 * 7 = 42, which shows that it ran and wasn't just accepted.
    const QJsonObject script{{"kind", "javascript"}, {"source", "6 * 7"}, {"name", "answer.js"}};
    // In "two while asking, Allow", describe brings up the question, the action arrives while it
    // is shown, and one Allow serves both: 1 question, served true and true. A script with the
    // preference off needs Allow and then Run Script, so 2 questions.
    const struct {
        const char* what;
        bool preferenceOn;
        QList<QJsonObject> requests; // the first; the others while the first question is up
        QStringList answers;         // buttons, in the order the questions come
        QList<bool> served;          // per request: served, else refused
        int questions;
        bool preferenceAfter;
    } cases[] = {
        {"off, Allow", false, {describe}, {"Allow"}, {true}, 1, true},
        {"off, Don't Allow", false, {describe}, {"Don't Allow"}, {false}, 1, false},
        {"on", true, {action}, {}, {true}, 0, true},
        {"JavaScript, preference on, run", true, {script}, {"Run Script"}, {true}, 1, true},
        {"JavaScript, preference on, declined", true, {script}, {"Cancel"}, {false}, 1, true},
        {"JavaScript, preference off: both questions", false, {script}, {"Allow", "Run Script"}, {true}, 2, true},
        {"two while asking, Allow", false, {describe, action}, {"Allow"}, {true, true}, 1, true},
        {"two while asking, Don't Allow", false, {describe, action}, {"Don't Allow"}, {false, false}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal holds for as long as its server lives, so a shared server would carry it into
        // the next case.
        TLAutomationServer fresh; // one run of the program
        kit::UserDefaults::standard().setValue(TLAutomationServer::AllowPreferenceKey, c.preferenceOn);
        performed.clear();
        // In place before the first request is sent, so that the questions find their scripted
        // answers.
        kit::TestResponder responder;
        QList<std::shared_ptr<std::optional<QJsonObject>>> replies;
        // Appends in the order of sending, which makes replies[i] line up with served[i].
        auto send = [&](const QJsonObject& request) {
            auto reply = std::make_shared<std::optional<QJsonObject>>();
            fresh.handleRequest(request, sender, [reply](const QJsonObject& answer) { *reply = answer; });
            replies.append(reply);
        };
        // Gathered while the question is up and checked after the wait.
        bool answeredWhileShown = false;
        for (int i = 0; i < c.answers.size(); ++i) {
            TestAnswer answer = TestAnswer::button(c.answers[i]);
            // The first question alone gets this hook. It sends the requests after the first; with
            // a single request the sending loop does nothing.
            if (i == 0)
                answer.whileShown = [&] {
                    // The question is up: nothing is served yet, and what comes now waits too.
                    for (const auto& reply : replies)
                        answeredWhileShown = answeredWhileShown || reply->has_value();
                    for (qsizetype r = 1; r < c.requests.size(); ++r)
                        send(c.requests[r]);
                    // The condition never holds, so this turns the loop for the full 50 ms and
                    // gives a reply that comes too early the time to arrive before the second
                    // look.
                    spinUntil([] { return false; }, 50);
                    for (const auto& reply : replies)
                        answeredWhileShown = answeredWhileShown || reply->has_value();
                };
            responder.answer(answer);
        }
        // Requests after the first are sent from the hook on the first question, so a case without
        // answers must have a single request, as "on" does.
        send(c.requests.first());
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(replies.begin(), replies.end(), [](const auto& reply) { return reply->has_value(); });
        }));
        EXPECT_FALSE(answeredWhileShown);
        // Requests that wait together share one question, so the count doesn't grow with the
        // number of requests.
        EXPECT_EQ(responder.presentations().size(), c.questions);
        EXPECT_EQ(responder.unscriptedCount(), 0);
        for (int i = 0; i < replies.size(); ++i) {
            const QJsonObject reply = **replies[i];
            // Served is checked from two sides. A request that failed for another reason is no
            // refusal and passes this line, but it has no result and is caught by the next.
            EXPECT_EQ(!refused(reply), c.served[i]) << QJsonDocument(reply).toJson().toStdString();
            EXPECT_EQ(reply.contains("result"), c.served[i]);
        }
        EXPECT_EQ(allowed(), c.preferenceAfter);
        // Leaves out the cases in which the consent question doesn't come up: with the preference
        // on, a script brings just its own question.
        if (c.questions > 0 && (c.requests.first() != script || !c.preferenceOn)) {
            EXPECT_EQ(responder.presentations().first().messageText,
                      QStringLiteral("Allow other programs to control Tandrel?"));
            EXPECT_TRUE(responder.presentations().first().informativeText.startsWith(
                QStringLiteral("“/usr/bin/other-program” wants to run commands and actions")));
            EXPECT_EQ(responder.presentations().first().buttons, QStringList({"Don't Allow", "Allow"}));
        }
        // That question is the last one in both situations: it follows the consent question when
        // the preference is off and stands alone when it is on.
        if (c.requests.first() == script) {
            // The script's own question, with its source and the program named.
            const kit::Presentation& question = responder.presentations().last();
            EXPECT_EQ(question.messageText, QStringLiteral("Run a script from another program?"));
            EXPECT_TRUE(question.informativeText.contains("“/usr/bin/other-program”"));
            if (c.served.first())
                EXPECT_EQ(replies.first()->value().value("result").toInt(), 42);
        }
        // Where a case has the echo action, it is the last request, so the last entry of served
        // tells whether it ran. It must have run exactly once or not at all.
        if (c.requests.contains(action))
            EXPECT_EQ(performed, c.served.last() ? QStringList{"Hello"} : QStringList{});

        // After a refusal the run refuses without asking again; after consent it serves without asking.
        if (!c.preferenceAfter) {
            // A new responder with no scripted answers, so its list stays empty unless the server
            // asks again.
            kit::TestResponder later;
            auto reply = std::make_shared<std::optional<QJsonObject>>();
            fresh.handleRequest(describe, sender, [reply](const QJsonObject& answer) { *reply = answer; });
            ASSERT_TRUE(spinUntil([&] { return reply->has_value(); }));
            EXPECT_TRUE(refused(**reply));
            EXPECT_TRUE(later.presentations().isEmpty());
        }
    }
}

// A set command changes the row in the open window, Edit > Undo takes it back; results come back as JSON forms.
TEST_F(AutomationServerTest, CommandsRunThroughTheDictionaryAgainstTheOpenDocument) {
    // With consent given in advance the commands are served without a question, so no responder is
    // needed.
    kit::UserDefaults::standard().setValue(TLAutomationServer::AllowPreferenceKey, true);
    QJsonObject make = json(R"({"kind": "command", "command": "make",
        "arguments": {"new": "row", "with properties": {"topic": "Alpha"}}})");
    QJsonObject arguments = make.value("arguments").toObject();
    // The place is the end of a row specifier with a class but no index, which stands for the
    // document's rows as a whole. Its "of" is taken from rowSpecifier(0) and is therefore the
    // document, not a row.
    arguments.insert("at", QJsonObject{{"$specifier", QJsonObject{{"position", "end"},
                                                                  {"of", QJsonObject{{"$specifier", QJsonObject{
                                                                      {"class", "row"},
                                                                      {"of", rowSpecifier(0).value("$specifier")
                                                                                 .toObject().value("of")}}}}}}}});
    make.insert("arguments", arguments);
    const QJsonObject made = request(make);
    ASSERT_TRUE(made.contains("result")) << QJsonDocument(made).toJson().toStdString();
    // The new row, named by its place.
    const QJsonObject madeRow = made.value("result").toObject().value("$specifier").toObject();
    EXPECT_EQ(madeRow.value("class").toString(), "row");
    // Stops the test here if the count is wrong, since the lines below take the child at index 0.
    ASSERT_EQ(outline->rootItem()->countOfChildren(), 1);

    // Row 0 is the row just made, the single child of the root. The new value travels under "to",
    // and the property to change is the direct object.
    QJsonObject set{{"kind", "command"}, {"command", "set"}, {"arguments", QJsonObject{{"to", "Renamed"}}}};
    set.insert("direct", QJsonObject{{"$specifier", QJsonObject{{"property", "topic"}, {"of", rowSpecifier(0)}}}});
    const QJsonObject changed = request(set);
    ASSERT_TRUE(changed.contains("result")) << QJsonDocument(changed).toJson().toStdString();
    // The pointer is used again after the undo, which takes back the topic and leaves the row in
    // place.
    TLItem* row = outline->rootItem()->childAtIndex(0);
    EXPECT_EQ(row->displayStringForOutlineColumn(), QStringLiteral("Renamed"));
    QTest::qWait(250); // the command base closes its undo group a moment after the last command
    // The step on top is the change of topic, so a single undo brings back "Alpha" and doesn't
    // remove the row that was made before.
    EXPECT_EQ(undoName(), QStringLiteral("Change Topic"));
    document->undoManager()->undo();
    EXPECT_EQ(row->displayStringForOutlineColumn(), QStringLiteral("Alpha"));

    // The topic is styled text, an object of its own; "as" asks for its text.
    QJsonObject get{{"kind", "command"}, {"command", "get"}, {"arguments", QJsonObject{{"as", "text"}}}};
    get.insert("direct", QJsonObject{{"$specifier", QJsonObject{{"property", "topic"}, {"of", rowSpecifier(0)}}}});
    const QJsonObject got = request(get);
    EXPECT_EQ(got.value("result").toString(), QStringLiteral("Alpha")) << QJsonDocument(got).toJson().toStdString();

    // A failed command is told by its number: 10 for a name the dictionary doesn't have, and 6
    // below for a value that can't be converted, here a file path that isn't absolute.
    const QJsonObject unknown = request(json(R"({"kind": "command", "command": "frobnicate"})"));
    EXPECT_EQ(unknown.value("error").toObject().value("number").toInt(), 10);
    const QJsonObject badValue = request(json(R"({"kind": "command", "command": "get",
                                                  "direct": {"$file": "relative/path"}})"));
    EXPECT_EQ(badValue.value("error").toObject().value("number").toInt(), 6);
}

TEST_F(AutomationServerTest, ActionsKeepAbsentApartFromEmptyAndListingsNameEverything) {
    kit::UserDefaults::standard().setValue(TLAutomationServer::AllowPreferenceKey, true);
    // With the key left out, perform sees nullopt and answers "absent". If the conversion filled
    // in an empty text instead, this and the next request would give the same answer.
    EXPECT_EQ(request(json(R"({"kind": "action", "action": "AutomationEchoTestAction", "parameters": {}})"))
                  .value("result"),
              QJsonValue("absent"));
    EXPECT_EQ(request(json(R"({"kind": "action", "action": "AutomationEchoTestAction",
                               "parameters": {"topic": ""}})"))
                  .value("result"),
              QJsonValue(""));
    // Here the domain identifies the error, unlike an unknown command, which is identified by a
    // number.
    const QJsonObject unknown = request(json(R"({"kind": "action", "action": "NoSuchAction"})"));
    EXPECT_EQ(unknown.value("error").toObject().value("domain").toString(), kit::ActionErrorDomain);

    const QJsonObject listing = request(json(R"({"kind": "describe"})")).value("result").toObject();
    // Finds an entry by name in one of the listing's arrays. An empty object means not found,
    // which is what the checks below test for.
    auto named = [&](const char* list, const QString& name) {
        for (const QJsonValue& entry : listing.value(list).toArray())
            if (entry.toObject().value("name").toString() == name)
                return entry.toObject();
        return QJsonObject();
    };
    EXPECT_FALSE(named("commands", "set").isEmpty());
    EXPECT_FALSE(named("classes", "row").isEmpty());
    // The parameters are listed in the order of declaration, so index 1 is styled, and its rich
    // text type is spelled "styled text".
    const QJsonArray parameters = named("actions", "AutomationEchoTestAction").value("parameters").toArray();
    ASSERT_EQ(parameters.size(), 2);
    EXPECT_EQ(parameters[1].toObject().value("type").toString(), "styled text");
}

// An action that brings the program to the front gets the sender's activation token, when it is a plausible one.
TEST_F(AutomationServerTest, AnActionThatComesToTheFrontGetsTheSendersToken) {
    kit::UserDefaults::standard().setValue(TLAutomationServer::AllowPreferenceKey, true);
    // A copy of the echo action under a second name. With openAppWhenRun set, performing it also
    // calls the registry's activator.
    kit::ActionType front = echoAction(&performed);
    front.name = QStringLiteral("AutomationFrontTestAction");
    front.openAppWhenRun = true;
    kit::ActionRegistry::shared().registerAction(front);
    QStringList tokens;
    // The registry outlives this test and the activator holds tokens by reference, so it is taken
    // out again once the requests are done.
    kit::ActionRegistry::shared().setActivator([&](const QString& token) { tokens << token; });
    // An implausible token doesn't stop the action. "two words" has a space in it: the action
    // still answers, but the activator is called with an empty string.
    for (const char* given : {"token-1", "two words", ""}) {
        QJsonObject object = json(R"({"kind": "action", "action": "AutomationFrontTestAction"})");
        object.insert("activationToken", QString::fromLatin1(given));
        EXPECT_EQ(request(object).value("result"), QJsonValue("absent")) << given;
    }
    kit::ActionRegistry::shared().setActivator(nullptr);
    EXPECT_EQ(tokens, QStringList({QStringLiteral("token-1"), QString(), QString()}));
    // The token is handed over as an argument and isn't left in the environment, where programs
    // started later would inherit it.
    EXPECT_TRUE(qgetenv("XDG_ACTIVATION_TOKEN").isEmpty());
}

// The consent is the user's: a link can't give it.
TEST_F(AutomationServerTest, NoLinkTurnsTheConsentOn) {
    kit::Error error;
    // The link is turned down with a false result. SetUp removed the value, so the check after it
    // would notice if the link had written the preference all the same.
    EXPECT_FALSE(VAController::handleChangePreferenceURL(
        QUrl(QStringLiteral("tandrel:///change-preference?TLAllowAutomationFromOtherPrograms=YES")), &error));
    EXPECT_FALSE(allowed());
}

TEST_F(AutomationServerTest, TheLogNamesTheCommandAndNeverItsValues) {
    kit::UserDefaults::standard().setValue(TLAutomationServer::AllowPreferenceKey, true);
    // Capturing starts before the requests, since the lines to check are logged while they are
    // served.
    MessageCapture capture;
    QJsonObject set{{"kind", "command"}, {"command", "set"}, {"arguments", QJsonObject{{"to", "Secret text"}}}};
    // The "of" of a row specifier is the document, so this command is aimed at the document's
    // name.
    set.insert("direct", QJsonObject{{"$specifier", QJsonObject{{"property", "name"},
                                                                {"of", rowSpecifier(0).value("$specifier")
                                                                           .toObject().value("of")}}}});
    // The reply isn't looked at, because the test is about what gets logged.
    request(set);
    request(json(R"({"kind": "action", "action": "AutomationEchoTestAction", "parameters": {"topic": "Private"}})"));
    // Filtered by category, so that messages from elsewhere in the program don't upset the count
    // of two.
    QStringList logged;
    for (const MessageCapture::Message& message : capture.messages())
        if (message.category == QStringLiteral("tandrel.automation"))
            logged.append(message.text);
    ASSERT_EQ(logged.size(), 2);
    // The exact text fixes what a line may hold: the kind of request, the name of the command or
    // action, and the sender's executable.
    EXPECT_EQ(logged[0], QStringLiteral("serving command \"set\" from /usr/bin/other-program"));
    EXPECT_EQ(logged[1], QStringLiteral("serving action \"AutomationEchoTestAction\" from /usr/bin/other-program"));
    // Looks for the given values themselves, so a later change to the wording of the lines still
    // has to keep them out.
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains("Secret") || line.contains("Private")) << line.toStdString();
}

TEST_F(AutomationServerTest, ValuesTravelAsTheirJSONForms) {
    // Each form must come back equal after going from JSON to a script value and back. An object
    // with a "$" key stands for a type that JSON lacks; the one with "topic" and "note" has no
    // such key and travels as a plain object, its null entry kept.
    const char* roundTrips[] = {
        R"(null)",
        R"(true)",
        R"(42)",
        R"(-2.5)",
        R"("text")",
        R"([1, "two", [3]])",
        R"({"topic": "Alpha", "note": null})",
        R"({"$date": "2026-12-27T10:30:00.000Z"})",
        R"({"$code": "TLS1"})",
        R"({"$color": [65535, 0, 4096]})",
        R"({"$file": "/home/someone/outline.tloutline"})",
        R"({"$specifier": {"class": "document", "index": 0}})",
        R"({"$specifier": {"class": "document", "name": "Untitled"}})",
        R"({"$specifier": {"class": "row", "id": "a1b2", "of": {"$specifier": {"class": "document", "index": -1}}}})",
        R"({"$specifier": {"class": "row", "range": [0, 2], "of": {"$specifier": {"class": "document", "index": 0}}}})",
        R"({"$specifier": {"class": "row", "of": {"$specifier": {"class": "document", "index": 0}}}})",
        R"({"$specifier": {"property": "topic", "of": {"$specifier": {"class": "row", "index": 1,
            "of": {"$specifier": {"class": "document", "index": 0}}}}}})",
        R"({"$specifier": {"position": "end", "of": {"$specifier": {"class": "row",
            "of": {"$specifier": {"class": "document", "index": 0}}}}}})",
    };
    for (const char* text : roundTrips) {
        SCOPED_TRACE(text);
        // A JSON document has a list or an object at the top, so the text is put in brackets and
        // the first element taken: 42 is parsed as [42]. Bare values such as null can be tested
        // this way too.
        const QJsonValue given = QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
        QString fault;
        const std::optional<kit::ScriptValue> value = TLAutomationValues::scriptValueFromJSON(given, &fault);
        ASSERT_TRUE(value) << fault.toStdString();
        EXPECT_EQ(TLAutomationValues::jsonFromScriptValue(*value), given);
    }
    // JSON has one kind of number, so the fraction decides: 7 becomes an Integer and 7.5 a Real.
    // These calls also pass null for the fault.
    EXPECT_EQ(TLAutomationValues::scriptValueFromJSON(QJsonValue(7), nullptr)->type(), kit::ScriptValue::Type::Integer);
    EXPECT_EQ(TLAutomationValues::scriptValueFromJSON(QJsonValue(7.5), nullptr)->type(), kit::ScriptValue::Type::Real);

    // One fault in each: a relative path; seven characters where "TLS1" is accepted; a colour part
    // of 70000 where 65535 is accepted; a date in words; an unknown "$" key; a class with no such
    // name; and a position without the object it belongs to.
    const char* refused[] = {
        R"({"$file": "relative/outline.tloutline"})",
        R"({"$code": "TOOLONG"})",
        R"({"$color": [70000, 0, 0]})",
        R"({"$date": "yesterday"})",
        R"({"$unknown": 1})",
        R"({"$specifier": {"class": "no such class"}})",
        R"({"$specifier": {"position": "end"}})",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        QString fault;
        // These texts are objects already, so they are parsed without brackets. A failed
        // conversion has to say why, hence the check that fault isn't empty.
        EXPECT_FALSE(TLAutomationValues::scriptValueFromJSON(QJsonDocument::fromJson(text).object(), &fault));
        EXPECT_FALSE(fault.isEmpty());
    }

    // Action values: absent is left out, "" is given; HTML becomes styled text; entities come back titled.
    const std::shared_ptr<const kit::ActionType> echo =
        kit::ActionRegistry::shared().action(QStringLiteral("AutomationEchoTestAction"));
    // SetUp registered the action. Its type is needed because the conversion of parameters takes
    // the declared types into account.
    ASSERT_TRUE(echo);
    QString fault;
    const std::optional<kit::ActionParameters> parameters = TLAutomationValues::actionParametersFromJSON(
        *echo, json(R"({"topic": "", "styled": {"$html": "<p>Bold <b>word</b><img src='file:///etc/passwd'></p>"}})"),
        &fault);
    ASSERT_TRUE(parameters) << fault.toStdString();
    EXPECT_EQ(parameters->value("topic"), kit::ActionValue::text(QString()));
    EXPECT_EQ(parameters->value("styled").type(), kit::ActionValue::Type::RichText);
    // The tags are gone from the string, which begins with the two words. What may follow them
    // isn't compared.
    EXPECT_TRUE(parameters->value("styled").toRichText().string().startsWith(QStringLiteral("Bold word")));
    // A bare string for a parameter declared as rich text is converted to it, so a caller need not
    // wrap plain text in an object.
    const auto plainStyled = TLAutomationValues::actionParametersFromJSON(*echo, json(R"({"styled": "Plain"})"), &fault);
    EXPECT_EQ(plainStyled->value("styled").type(), kit::ActionValue::Type::RichText);
    // A key that is left out and a key given as null both end up as no entry, which perform then
    // sees as nullopt.
    EXPECT_FALSE(TLAutomationValues::actionParametersFromJSON(*echo, json(R"({})"), &fault)->contains("topic"));
    EXPECT_FALSE(TLAutomationValues::actionParametersFromJSON(*echo, json(R"({"topic": null})"), &fault)->contains("topic"));

    // "row" isn't among the declared parameters of this action. It is converted all the same, by
    // the form of the value itself.
    const auto entity = TLAutomationValues::actionParametersFromJSON(
        *echo, json(R"({"row": {"$entity": {"kind": "Row", "document": "doc-1", "id": "r7"}}})"), &fault);
    ASSERT_TRUE(entity);
    kit::ActionEntity given = entity->value("row").toEntity();
    EXPECT_EQ(given, (kit::ActionEntity{"Row", "doc-1", "r7", {}}));
    // The request carried no title, so one is set here to show that it goes out under "title"
    // beside the three parts that identify the entity.
    given.displayTitle = QStringLiteral("Alpha");
    EXPECT_EQ(TLAutomationValues::jsonFromActionValue(kit::ActionValue::entity(given)),
              json(R"({"$entity": {"kind": "Row", "document": "doc-1", "id": "r7", "title": "Alpha"}})"));
}

} // namespace
