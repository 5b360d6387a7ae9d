/*
 * Checks how the status column derives a parent's state from its children, and how a state set on
 * a parent spreads down to the leaves. The tests change rows through steps and read the states
 * back, also after an undo. A checkbox column added by the user is the contrast: there a row's
 * state stays its own.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

namespace {

class Status : public ModelFixture {
public:
    // Makes p(a b(b1 b2)) and leaf, so a change at "b1" has to pass through two parents.
    void SetUp() override { build({{0, "p"}, {1, "a"}, {1, "b"}, {2, "b1"}, {2, "b2"}, {0, "leaf"}}); }
    TLColumn* status() { return schema()->statusColumn(); }
    TLCheckboxState state(const char* topic) { return find(topic)->stateInColumn(status()); }
};

TEST_F(Status, ParentShowsItsChildrenState) {
    EXPECT_EQ(state("p"), TLCheckboxStateUnchecked);
    step([&] { find("a")->setStateInColumn(TLCheckboxStateChecked, status()); });
    EXPECT_EQ(state("p"), TLCheckboxStateIndeterminate);
    EXPECT_EQ(state("b"), TLCheckboxStateUnchecked);
    step([&] { find("b1")->setStateInColumn(TLCheckboxStateChecked, status()); });
    EXPECT_EQ(state("b"), TLCheckboxStateIndeterminate);
    step([&] { find("b2")->setStateInColumn(TLCheckboxStateChecked, status()); });
    EXPECT_EQ(state("b"), TLCheckboxStateChecked);
    EXPECT_EQ(state("p"), TLCheckboxStateChecked);
}

TEST_F(Status, SettingAParentSetsEveryLeafAndUndoesInOneStep) {
    // Leaves the tree mixed beforehand, so the undo below must bring back separate leaf states and
    // not one state for all.
    step([&] { find("b1")->setStateInColumn(TLCheckboxStateChecked, status()); });
    step([&] { find("p")->setStateInColumn(TLCheckboxStateChecked, status()); });
    for (const char* leaf : {"a", "b1", "b2"})
        EXPECT_EQ(state(leaf), TLCheckboxStateChecked) << leaf;
    EXPECT_EQ(state("p"), TLCheckboxStateChecked);
    undo.undo();
    EXPECT_EQ(state("a"), TLCheckboxStateUnchecked);
    EXPECT_EQ(state("b1"), TLCheckboxStateChecked);
    EXPECT_EQ(state("p"), TLCheckboxStateIndeterminate);
    // Starts from a mixed parent, where clearing must reach the checked "b1".
    step([&] { find("p")->setStateInColumn(TLCheckboxStateUnchecked, status()); });
    EXPECT_EQ(state("b1"), TLCheckboxStateUnchecked);
}

TEST_F(Status, ChangesInTheTreeChangeTheParentState) {
    step([&] { find("b")->setStateInColumn(TLCheckboxStateChecked, status()); });
    EXPECT_EQ(state("p"), TLCheckboxStateIndeterminate);
    step([&] { find("a")->deleteFromParent(); });
    // With the unchecked "a" gone, "b" is the one child left and decides the state.
    EXPECT_EQ(state("p"), TLCheckboxStateChecked);
    undo.undo();
    EXPECT_EQ(state("p"), TLCheckboxStateIndeterminate);
}

TEST_F(Status, AUserCheckboxColumnKeepsEachRowsOwnState) {
    TLColumn* done = nullptr;
    step([&] {
        done = schema()->makeUntitledColumnWithTypeIdentifier(TLCheckboxColumnTypeIdentifier, true, nullptr, nullptr);
        find("a")->setStateInColumn(TLCheckboxStateChecked, done);
    });
    // None, not indeterminate: the checked child has no effect and "p" was given no state.
    EXPECT_EQ(find("p")->stateInColumn(done), TLCheckboxStateNone);
    EXPECT_EQ(find("a")->stateInColumn(done), TLCheckboxStateChecked);
}

} // namespace
