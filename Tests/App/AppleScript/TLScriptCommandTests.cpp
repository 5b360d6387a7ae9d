#include "App/AppleScript/ScriptClassDescriptionTLFixes.h"
#include "App/AppleScript/TLScriptCommand.h"
#include "Frameworks/VeskBase/VBLoadActions.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Scripting/ScriptRunner.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kit::ScriptValue;

// A command of the program whose work is given by the test.
class WorkCommand : public TLScriptCommand {
public:
    explicit WorkCommand(std::function<ScriptValue(WorkCommand&)> work, const QString& name = QStringLiteral("work"))
        : TLScriptCommand(name, {})
        , m_work(std::move(work)) {}
    // Supplies only the inner work. executeCommand of the base class calls it inside the frame, so
    // whatever the lambda throws meets the frame's handling first.
    ScriptValue performDefaultImplementation() override { return m_work(*this); }

private:
    std::function<ScriptValue(WorkCommand&)> m_work;
};

// A command that supplies the whole execution, outside the frame (as the bottom-rows and move commands do).
class WholeExecutionCommand : public TLScriptCommand {
public:
    WholeExecutionCommand()
        : TLScriptCommand(QStringLiteral("bottom rows"), {}) {}
    // Replacing executeCommand itself leaves out the frame, so the exception travels on to the
    // caller instead of becoming error 100.
    ScriptValue executeCommand() override { throw kit::Exception::invalidArgument(QStringLiteral("outside the frame")); }
};

class TLScriptCommandTest : public ::testing::Test {
protected:
    // The main run loop is shared by the whole process. Resetting it before and after each test
    // keeps a timer armed in one test from firing in another.
    void SetUp() override { kit::RunLoop::main().resetForTesting(); }
    void TearDown() override { kit::RunLoop::main().resetForTesting(); }

    // An undo manager left with an open group, as a script's change leaves it.
    static void openGroup(kit::UndoManager& undo) {
        // With grouping by event turned off, the one group begun here is the only one, so the
        // level is exactly 1. The registered action, which does nothing, gives the group content
        // to be counted as an undo step.
        undo.setGroupsByEvent(false);
        undo.beginUndoGrouping();
        undo.registerUndo(&undo, [] {});
    }
    // While this member lives, time passes only through advance.
    kit::ManualClockScope time;
};

// --- The frame ---

TEST_F(TLScriptCommandTest, AnExceptionBecomesError100AndTheStackIsRestored) {
    EXPECT_EQ(TLScriptCommand::currentCommand(), nullptr) << "no command yet";
    MessageCapture log;
    // The command is current while its work runs. The exception must not leave executeCommand: the
    // caller gets a missing value, and the error is kept on the command.
    WorkCommand command([](WorkCommand& self) -> ScriptValue {
        EXPECT_EQ(TLScriptCommand::currentCommand(), &self);
        throw kit::Exception::invalidArgument(QStringLiteral("R"));
    });
    EXPECT_TRUE(command.executeCommand().isMissing());
    EXPECT_EQ(command.scriptErrorNumber(), 100);
    EXPECT_EQ(command.scriptErrorString(), QStringLiteral("R"));
    // The command has to come off the stack on the failing path too, or later code would see a
    // finished command as current.
    EXPECT_EQ(TLScriptCommand::currentCommand(), nullptr);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Caught exception while executing script command: InvalidArgumentException: R")));
}

TEST_F(TLScriptCommandTest, ANestedCommandIsCurrentUntilItReturns) {
    WorkCommand* seenInside = nullptr;
    WorkCommand inner([&seenInside](WorkCommand& self) {
        seenInside = static_cast<WorkCommand*>(TLScriptCommand::currentCommand());
        EXPECT_EQ(kit::ScriptCommand::currentCommand(), &self) << "the platform's current command too";
        return ScriptValue(1);
    });
    // After the inner command returns, the outer one is current again. A single remembered pointer
    // that was simply cleared would fail here.
    WorkCommand outer([&inner](WorkCommand& self) {
        EXPECT_EQ(inner.executeCommand(), ScriptValue(1));
        EXPECT_EQ(TLScriptCommand::currentCommand(), &self);
        return ScriptValue(2);
    });
    EXPECT_EQ(outer.executeCommand(), ScriptValue(2));
    EXPECT_EQ(seenInside, &inner);
    EXPECT_EQ(TLScriptCommand::currentCommand(), nullptr);
}

TEST_F(TLScriptCommandTest, UndoGroupsCloseOnce200msAfterTheLastCommand) {
    kit::UndoManager undo;
    openGroup(undo);
    // The count belongs to the class and runs on across tests, so it is compared with its value at
    // the start.
    const int fired = TLScriptCommand::endOfUndoGroupTimerFireCountForTesting();
    WorkCommand first([](WorkCommand&) { return ScriptValue(); });
    WorkCommand second([](WorkCommand&) { return ScriptValue(); });
    // The first command would close the group at 0.2 s. The second runs at 0.1 s and moves that to
    // 0.3 s, so the group is still open at 0.25 s and closed at 0.30 s.
    first.executeCommand();
    time.advance(kit::Interval(0.1));
    second.executeCommand();
    time.advance(kit::Interval(0.15)); // 0.25 s after the first
    EXPECT_EQ(undo.groupingLevel(), 1);
    time.advance(kit::Interval(0.05));
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoStepCount(), 1);
    // A further second brings no second firing, so the timer does not repeat.
    time.advance(kit::Interval(1));
    EXPECT_EQ(TLScriptCommand::endOfUndoGroupTimerFireCountForTesting(), fired + 1);
}

TEST_F(TLScriptCommandTest, TheTimerWaitsWhileAModalRunGoesOn) {
    kit::UndoManager undo;
    openGroup(undo);
    WorkCommand command([](WorkCommand&) { return ScriptValue(); });
    command.executeCommand();
    {
        // The closing time of 0.2 s passes inside the nested loop, and the group stays open, so a
        // dialog run by a script does not split its undo step.
        kit::NestedLoopScope modal;
        time.advance(kit::Interval(1));
        EXPECT_EQ(undo.groupingLevel(), 1);
    }
    // No time is added here. The overdue timer gets its turn as soon as the nested loop has ended.
    time.advance(kit::Interval(0));
    EXPECT_EQ(undo.groupingLevel(), 0);
}

// Neither command finishes the frame in the normal way: one replaces it and the other throws
// something that is not a kit::Exception. In both cases the timer must stay unarmed.
TEST_F(TLScriptCommandTest, OutsideTheFrameAndForeignObjectsPassOnWithoutRearmingTheTimer) {
    kit::UndoManager undo;
    openGroup(undo);
    const int fired = TLScriptCommand::endOfUndoGroupTimerFireCountForTesting();

    // The dispatcher answers the platform's internal error for a command that runs outside the frame.
    auto whole = std::make_shared<WholeExecutionCommand>();
    kit::ScriptReply reply;
    kit::ScriptRunner::dispatch(whole, [&reply](const kit::ScriptReply& answered) { reply = answered; });
    EXPECT_EQ(reply.errorNumber, kit::ScriptError::Internal);
    EXPECT_EQ(reply.errorString, QStringLiteral("outside the frame"));

    // A foreign exception is passed on unchanged and not turned into error 100, but both stacks of
    // current commands are still restored.
    WorkCommand foreign([](WorkCommand&) -> ScriptValue { throw std::runtime_error("not ours"); });
    EXPECT_THROW(foreign.executeCommand(), std::runtime_error);
    EXPECT_EQ(TLScriptCommand::currentCommand(), nullptr);
    EXPECT_EQ(kit::ScriptCommand::currentCommand(), nullptr);

    // A full second is five times the closing delay, so an armed timer would have fired by now.
    time.advance(kit::Interval(1));
    EXPECT_EQ(undo.groupingLevel(), 1) << "no command re-armed the timer";
    EXPECT_EQ(TLScriptCommand::endOfUndoGroupTimerFireCountForTesting(), fired);
}

// --- Grouping ---

TEST_F(TLScriptCommandTest, GroupingByKeyKeepsInputOrderAndRefusesAMissingKey) {
    // Wraps a plain number as a script object, so the key function can tell the three objects
    // apart.
    auto item = [](int n) { return kit::ScriptObject(std::make_shared<int>(n), nullptr); };
    WorkCommand command([](WorkCommand&) { return ScriptValue(); }, QStringLiteral("top rows"));
    EXPECT_TRUE(command.groupObjects({}, [](const kit::ScriptObject&) { return QStringLiteral("K"); }).isEmpty());

    const QList<kit::ScriptObject> objects{item(1), item(2), item(3)};
    // The keys come out as K, L, K for the objects 1, 2, 3. That gives K the objects 1 and 3, in
    // input order, and L the object 2.
    const auto groups = command.groupObjects(objects, [](const kit::ScriptObject& object) {
        return *static_cast<int*>(object.pointer().get()) == 2 ? QStringLiteral("L") : QStringLiteral("K");
    });
    EXPECT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.value("K"), (QList<kit::ScriptObject>{objects[0], objects[2]}));
    EXPECT_EQ(groups.value("L"), (QList<kit::ScriptObject>{objects[1]}));

    MessageCapture log;
    // The null string stands for a missing key. groupObjects raises on it, so the return below is
    // not reached and the frame answers with error 100.
    WorkCommand grouping([&objects](WorkCommand& self) {
        self.groupObjects(objects, [](const kit::ScriptObject&) { return QString(); });
        return ScriptValue(1);
    }, QStringLiteral("top rows"));
    EXPECT_TRUE(grouping.executeCommand().isMissing());
    EXPECT_EQ(grouping.scriptErrorNumber(), 100);
    EXPECT_EQ(grouping.scriptErrorString(),
              QStringLiteral("The \"top rows\" command was unable to group one of the given objects."));
    ASSERT_FALSE(log.lines().isEmpty());
    // The grouping writes its own message before it raises, so that line comes ahead of the
    // frame's message about the caught exception.
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Unable to locate key for object in command ")));
}

// --- The class description memo ---

TEST(ScriptClassDescriptionMemoTest, TheSecondAnswerIsTheSameListOneEntryPerKindAndDescription) {
    // The load actions are run explicitly, because the memo is put in place by one of them.
    VBInvokeRegisteredLoadActions();
    ASSERT_TRUE(isScriptClassDescriptionKeysMemoInstalled()) << "installed by its load action";
    const kit::ScriptClassDescription* application = kit::ScriptClassDescription::classDescriptionWithName("application");
    const kit::ScriptClassDescription* document = kit::ScriptClassDescription::classDescriptionWithName("document");
    // The memo is shared by the process and may hold entries already, so only the growth from here
    // on is checked.
    const int before = scriptClassDescriptionKeysMemoCount();
    const auto first = document->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::Attribute);
    const auto second = document->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::Attribute);
    // Compares the pointers, not the contents: an equal list built anew would not show that the
    // first one was remembered.
    EXPECT_EQ(first.get(), second.get()) << "the very same list";
    EXPECT_EQ(scriptClassDescriptionKeysMemoCount(), before + 1);
    document->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::ToManyRelationship);
    application->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::Attribute);
    application->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::Attribute);
    // Three pairs were asked for in all: document attributes, document to-many relationships and
    // application attributes. Asking again for a pair adds no entry.
    EXPECT_EQ(scriptClassDescriptionKeysMemoCount(), before + 3);
    EXPECT_TRUE(installScriptClassDescriptionKeysMemo()) << "a second installation changes nothing";
    // The list from before the repeated installation is still the one answered, so the entries
    // were not dropped.
    EXPECT_EQ(document->keysForPropertyDescriptionKind(kit::ScriptPropertyKind::Attribute).get(), first.get());
}

TEST(ScriptClassDescriptionMemoTest, AnotherSignatureLeavesTheCoreLookupInPlace) {
    // The replacement is offered under a signature that does not match. The exchange answers null,
    // meaning no earlier function was handed over and none was replaced.
    EXPECT_EQ(kit::ScriptClassDescription::exchangeKeysForPropertyDescriptionKind(
                  &_replacement_keysForPropertyDescriptionKind, "@24@0:8i16"),
              nullptr);
}

} // namespace
