/*
 * Follows undo steps from registration to replay. A registration outside an explicit group opens
 * one for the current event, kit::endOfEvent() closes it into a step, and whatever an operation
 * registers while being undone forms the redo step. Value supplies such operations, because its
 * setter registers its own reverse. The main run loop is shared by all tests, so the fixture
 * resets it after each one. The notice tests add observers that record each change together with
 * the sizes of both stacks.
 */
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

using kit::UndoManager;

namespace {

// A model value whose setter registers its own undo, as the outline model does.
struct Value {
    // Closures keep a raw pointer to the Value, so it must stay where it is for as long as one of
    // its steps may be replayed.
    UndoManager& undo;
    int value = 0;

    void set(int newValue) {
        const int old = value;
        // The old value is captured as a copy before it is overwritten. Going from 0 to 1
        // registers set(0); undoing calls that, which in turn registers set(1) for redo.
        undo.registerUndo(this, [this, old] { set(old); });
        value = newValue;
    }
};

class UndoManagerTest : public ::testing::Test {
protected:
    // Runs while the fixture's UndoManager still exists, so nothing queued for it is left in the
    // loop for a later test.
    void TearDown() override { kit::RunLoop::main().resetForTesting(); }
    UndoManager undo;
};

TEST_F(UndoManagerTest, UndoRunsAGroupsOperationsInReverseOrder) {
    QStringList ran;
    undo.beginUndoGrouping();
    undo.registerUndo(this, [&] { ran << "A"; });
    undo.registerUndo(this, [&] { ran << "B"; });
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(ran, QStringList({"B", "A"}));
}

TEST_F(UndoManagerTest, RegistrationsOfOneEventBecomeOneStepAtItsEnd) {
    // The two calls register set(0) and then set(1). Replayed in reverse they give 1 and then 0,
    // so the value ends where it began.
    Value v{undo};
    v.set(1);
    v.set(2);
    EXPECT_EQ(undo.groupingLevel(), 1);
    EXPECT_TRUE(undo.canUndo());
    kit::endOfEvent();
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoStepCount(), 1);
    undo.undo();
    EXPECT_EQ(v.value, 0);
}

TEST_F(UndoManagerTest, AQueuedEventLeavesAClosedStepBeforeTheNextEventRuns) {
    Value v{undo};
    // No real level is negative, so -1 marks that the second block has not run yet; the loop below
    // also stops on it.
    int levelSeenByNextEvent = -1;
    kit::runOnMainAsync([&] {
        v.set(1);
        v.set(2);
    });
    // Were the first block's group still open, this would read 1.
    kit::runOnMainAsync([&] { levelSeenByNextEvent = undo.groupingLevel(); });
    for (int i = 0; i < 10 && levelSeenByNextEvent < 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(levelSeenByNextEvent, 0);
    EXPECT_EQ(undo.undoStepCount(), 1);
}

TEST_F(UndoManagerTest, EventsOfANestedLoopDoNotCloseAGroupOpenedOutside) {
    Value v{undo};
    {
        kit::EventDispatchScope outer;
        // Opens the event group that the scopes below must leave alone: neither the end of the
        // modal event nor that of the nested send may close it, only the end of the outer scope.
        v.set(1);
        {
            kit::NestedLoopScope modal;
            kit::EventDispatchScope inner;
            v.set(2); // joins the group of the outer event
        }
        EXPECT_EQ(undo.groupingLevel(), 1);
        {
            kit::EventDispatchScope nestedSend; // a synchronous send inside the same dispatch
        }
        EXPECT_EQ(undo.groupingLevel(), 1);
    }
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.undoStepCount(), 1);
}

TEST_F(UndoManagerTest, NestedGroupsJoinTheirParentAndEmptyGroupsVanish) {
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    undo.registerUndo(this, [] {});
    // Closing the inner group makes no step of its own; its operation becomes part of the outer
    // group, so one step results.
    undo.endUndoGrouping();
    undo.registerUndo(this, [] {});
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoStepCount(), 1);

    // The name must disappear with the empty group and not settle on the step already on the
    // stack.
    undo.beginUndoGrouping();
    undo.setActionName("Empty");
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoStepCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QString());
}

TEST_F(UndoManagerTest, DisablingIsCountedAndDropsRegistrationsButNotNames) {
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    // Two disables need two enables, so registration is still off after this one.
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());

    undo.registerUndo(this, [] {});
    EXPECT_EQ(undo.groupingLevel(), 0) << "no event group opens while disabled";
    EXPECT_FALSE(undo.canUndo());

    // Nested explicit groups with registration disabled leave nothing, yet naming still works.
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.registerUndo(this, [] {});
    undo.setActionName("Typing");
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());

    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    undo.registerUndo(this, [] {});
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(UndoManagerTest, ClosuresKeepTheirCapturesUntilTheStepIsDropped) {
    auto editor = std::make_shared<int>(7);
    std::weak_ptr<int> watch = editor;
    undo.registerUndo(this, [editor] { (void)*editor; });
    // From here the closure holds the only strong reference, so the weak pointer shows how long
    // the stack keeps it.
    editor.reset();
    kit::endOfEvent();
    EXPECT_FALSE(watch.expired());
    undo.removeAllActions();
    EXPECT_TRUE(watch.expired());
}

TEST_F(UndoManagerTest, ANewRegistrationClearsRedo) {
    Value v{undo};
    v.set(1);
    kit::endOfEvent();
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    // Redo is gone as soon as the change is registered, without waiting for the end of the event.
    v.set(5);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, UndoAndRedoReplayIntoTheOppositeStackWithTheStepsName) {
    Value v{undo};
    bool undoingInside = false;
    // This operation only looks at the state and registers nothing, so it is absent from the redo
    // step; set() is what carries the step back and forth.
    undo.registerUndo(this, [&] { undoingInside = undo.isUndoing(); });
    v.set(1);
    undo.setActionName("Change");
    kit::endOfEvent();

    EXPECT_FALSE(undo.isUndoing());
    undo.undo();
    EXPECT_TRUE(undoingInside);
    EXPECT_FALSE(undo.isUndoingOrRedoing());
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(undo.redoActionName(), "Change");
    EXPECT_FALSE(undo.canUndo());

    undo.redo();
    EXPECT_EQ(v.value, 1);
    EXPECT_EQ(undo.undoActionName(), "Change");
    EXPECT_FALSE(undo.canRedo()) << "only the re-registering operation records again";
    undo.undo();
    EXPECT_EQ(v.value, 0);
    EXPECT_TRUE(undo.canRedo());
}

TEST_F(UndoManagerTest, UndoClosesTheOpenEventGroupFirst) {
    Value v{undo};
    v.set(1);
    kit::endOfEvent();
    v.set(2);
    // Makes sure that the second change is still in an open group. undo() has to close it into a
    // step of its own before replaying it; otherwise the first step would be undone and the value
    // would be 0.
    ASSERT_EQ(undo.groupingLevel(), 1);
    undo.undo();
    EXPECT_EQ(v.value, 1);
    EXPECT_EQ(undo.undoStepCount(), 1);
}

TEST_F(UndoManagerTest, TheLastNameBeforeClosingWinsAndNamesFollowReplay) {
    Value v{undo};
    v.set(1);
    undo.setActionName("A");
    undo.setActionName("B");
    kit::endOfEvent();
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo B");
    undo.undo();
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo B");
    // With no step left the title is the bare verb.
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo");

    // With no open group the name goes to the top undo step.
    undo.redo();
    undo.setActionName("C");
    EXPECT_EQ(undo.undoActionName(), "C");
    EXPECT_EQ(UndoManager::redoMenuTitleForUndoActionName({}), "Redo");
}

TEST_F(UndoManagerTest, RemoveAllActionsClearsGroupsButKeepsRegistrationDisabled) {
    undo.registerUndo(this, [] {});
    kit::endOfEvent();
    // One finished step and one open group exist when everything is removed, so both kinds have to
    // be cleared. The disable count is kept, as the caller still owes an enable.
    undo.beginUndoGrouping();
    undo.registerUndo(this, [] {});
    undo.disableUndoRegistration();
    undo.removeAllActions();
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
}

TEST_F(UndoManagerTest, RemoveAllActionsForATargetDropsItsOperationsAndEmptiedSteps) {
    // Serves only by its address, as a second target.
    int other = 0;
    QStringList ran;
    undo.registerUndo(&other, [&] { ran << "other"; });
    kit::endOfEvent();
    undo.registerUndo(this, [&] { ran << "mine"; });
    undo.registerUndo(&other, [&] { ran << "other2"; });
    kit::endOfEvent();
    // The first step held nothing but this target's operation and vanishes whole; the second loses
    // one operation and keeps the other.
    undo.removeAllActions(&other);
    EXPECT_EQ(undo.undoStepCount(), 1);
    undo.undo();
    EXPECT_EQ(ran, QStringList({"mine"}));
    EXPECT_FALSE(undo.canUndo());
}

// --- Notices ---

class UndoManagerNoticeTest : public UndoManagerTest {
protected:
    void SetUp() override {
        const QString names[] = {kit::UndoManagerDidCloseUndoGroupNotification,
                                 kit::UndoManagerDidUndoChangeNotification, kit::UndoManagerDidRedoChangeNotification,
                                 kit::UndoManagerDidRemoveAllActionsNotification};
        for (const QString& name : names) {
            // The callback cuts 14 characters from the front of the name and 12 from its end,
            // which leaves labels such as CloseUndoGroup, and adds the undo and redo counts as in
            // "1/0".
            m_tokens.push_back(kit::NotificationCenter::defaultCenter().addObserver(
                name, &undo, [this](const kit::Notification& notice) {
                    // Observers see the stacks already changed.
                    heard << QStringLiteral("%1 %2/%3")
                                 .arg(notice.name().mid(14).chopped(12))
                                 .arg(undo.undoStepCount())
                                 .arg(undo.redoStepCount());
                }));
        }
    }
    QStringList heard;

private:
    // Belongs to the derived class and comes after heard, so the tokens are released before the
    // list and the manager that the callbacks use.
    std::vector<kit::ObserverToken> m_tokens;
};

TEST_F(UndoManagerNoticeTest, ClosingUndoingRedoingAndRemovingAreToldInOrder) {
    Value v{undo};
    v.set(1);
    EXPECT_TRUE(heard.isEmpty()) << "nothing before the group closes";
    kit::endOfEvent();
    undo.beginUndoGrouping();
    v.set(2);
    undo.beginUndoGrouping();
    v.set(3);
    undo.endUndoGrouping();
    EXPECT_EQ(heard.size(), 1) << "a nested group closing is no step";
    undo.endUndoGrouping();
    undo.undo();
    undo.redo();
    v.set(4); // open event group: undo closes it first
    undo.undo();
    undo.removeAllActions();
    // The undo after set(4) gives two entries: the open group closes first, making 3/0, and then
    // one step moves across, making 2/1.
    EXPECT_EQ(heard, QStringList({"CloseUndoGroup 1/0", "CloseUndoGroup 2/0", "UndoChange 1/1", "RedoChange 2/0",
                                  "CloseUndoGroup 3/0", "UndoChange 2/1", "RemoveAllActions 0/0"}));
}

TEST_F(UndoManagerNoticeTest, EmptyGroupsDisabledRegistrationAndEmptyStacksTellNothing) {
    // Nothing here changes a stack: an empty group, registrations dropped while disabled, and undo
    // and redo with nothing to replay.
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    undo.disableUndoRegistration();
    undo.registerUndo(this, [] {});
    kit::endOfEvent();
    undo.beginUndoGrouping();
    undo.registerUndo(this, [] {});
    undo.endUndoGrouping();
    undo.enableUndoRegistration();
    undo.undo();
    undo.redo();
    EXPECT_TRUE(heard.isEmpty()) << heard.join(", ").toStdString();
}

TEST_F(UndoManagerTest, LiveManagersAreRegistered) {
    auto second = std::make_unique<UndoManager>();
    EXPECT_TRUE(UndoManager::liveManagers().contains(&undo));
    EXPECT_TRUE(UndoManager::liveManagers().contains(second.get()));
    // Kept only to compare addresses after the manager is destroyed; it is not dereferenced.
    UndoManager* gone = second.get();
    second.reset();
    EXPECT_FALSE(UndoManager::liveManagers().contains(gone));
}

} // namespace
