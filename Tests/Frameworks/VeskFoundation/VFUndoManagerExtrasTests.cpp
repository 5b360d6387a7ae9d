/*
 * Checks helpers that name or close undo groups across undo managers. Registering an action opens
 * a group, and the end of the event closes it into one undo step; the helpers must respect that
 * boundary.
 */
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

using kit::UndoManager;

namespace {

TEST(VFUndoManagerExtrasTest, SetActionNameIfGroupedNamesOnlyTheOpenGroup) {
    UndoManager undo;
    undo.registerUndo(&undo, [] {});
    undo.setActionName("X");
    // Closes the group named "X", so the naming call that follows finds no open group and changes
    // nothing.
    kit::endOfEvent();
    setActionNameIfGrouped(undo, "Y");
    EXPECT_EQ(undo.undoActionName(), "X") << "an older step keeps its name";

    for (int i = 0; i < 3; ++i)
        undo.registerUndo(&undo, [] {});
    // All three actions share one open group, so the later name replaces the earlier one.
    setActionNameIfGrouped(undo, "A");
    setActionNameIfGrouped(undo, "B");
    kit::endOfEvent();
    EXPECT_EQ(undo.undoActionName(), "B");
}

TEST(VFUndoManagerExtrasTest, EndAnyOpenUndoGroupsClosesEveryManagerOnce) {
    UndoManager first;
    UndoManager second;
    first.registerUndo(&first, [] {});
    second.beginUndoGrouping();
    second.beginUndoGrouping();
    second.registerUndo(&second, [] {});
    ASSERT_EQ(second.groupingLevel(), 2);

    endAnyOpenUndoGroups();
    // Finds nothing left to close. Two nested levels still make a single step.
    endAnyOpenUndoGroups();
    EXPECT_EQ(first.groupingLevel(), 0);
    EXPECT_EQ(second.groupingLevel(), 0);
    EXPECT_EQ(first.undoStepCount(), 1);
    EXPECT_EQ(second.undoStepCount(), 1);
}

TEST(VFUndoManagerExtrasTest, EndAnyOpenUndoGroupsLeavesAReplayingManagerAlone) {
    UndoManager undo;
    int levelAfterCall = -1;
    undo.registerUndo(&undo, [&] {
        undo.registerUndo(&undo, [] {});
        endAnyOpenUndoGroups(); // e.g. a redo command sent while undoing
        levelAfterCall = undo.groupingLevel();
    });
    undo.setActionName("Edit");
    kit::endOfEvent();
    undo.undo();
    // The group open during the replay belongs to the manager's own undo, so it has to survive the
    // call for the redo step to be completed.
    EXPECT_EQ(levelAfterCall, 1);
    EXPECT_EQ(undo.redoActionName(), "Edit");
}

} // namespace
