/*
 * Exercises the state kept for an editor: sizes, visibility flags, focused and expanded rows, and
 * settings per column. A setter can have up to three effects, namely a notification naming the
 * change, key-value notices around it, and a dirty mark, and the tests pin down which fields have
 * which. The fixture collects the operation names posted for its state, so a test clears that list
 * before the change it wants to look at. The last test writes the state to a property list and
 * reads it into a second state, first with good and then with bad entries.
 */
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"

#include <gtest/gtest.h>

namespace {

class EditorState : public ::testing::Test {
public:
    EditorState()
        : state(nullptr, &center) {
        // Listens to this state object only and keeps just the operation name, in the order of
        // posting.
        token = center.addObserver(TLEditorDidChangeNotification, &state, [this](const kit::Notification& n) {
            operations << n.userInfo().value(TLEditorChangeOperationKey).toString();
        });
    }
    kit::NotificationCenter center;
    TLEditorState state;
    QStringList operations;
    // Declared last so that it is destroyed first, before the list its callback writes to and the
    // center it came from.
    kit::ObserverToken token;
};

// Comparing with a list of one entry catches a missing post, a wrong name and a second post alike.
TEST_F(EditorState, FieldsWithAChangeOperationPostIt) {
    const QList<std::pair<std::function<void()>, QString>> cases = {
        {[&] { state.setNoteHeight(120); }, TLEditorNoteHeight},
        {[&] { state.setContinuousSpellCheckingEnabled(false); }, TLEditorContinuousSpellChecking},
        {[&] {
             state.setToolbarConfiguration({{"items", QStringList{"Style"}}});
         },
         TLEditorToolbarConfiguration},
        {[&] { state.setNotesDisplayedInline(false); }, TLEditorNotesDisplayedInline},
        {[&] { state.setFoldedEditingEnabled(true); }, TLEditorFoldedEditingEnabled},
        {[&] { state.setInlineNotesSpanDocument(true); }, TLEditorInlineNotesSpanDocument},
        {[&] { state.setRulerVisible(true); }, TLEditorRulerVisible},
        {[&] { state.setOutlineColumnShouldAutosize(false); }, TLEditorOutlineColumnShouldAutosize},
    };
    for (const auto& [set, operation] : cases) {
        // Without this, names from earlier cases would pile up and the comparison would fail from
        // the second case on.
        operations.clear();
        set();
        EXPECT_EQ(operations, QStringList{operation});
    }
    operations.clear();
    state.setSidebarWidth(300); // observable, but no change operation
    state.setScaleForMac(1.5);
    EXPECT_TRUE(operations.isEmpty());
}

TEST_F(EditorState, FieldsAreObservableAndMarkTheStateDirty) {
    QList<std::pair<bool, QVariant>> seen;
    // The callback reads the scale from the state itself, not from the change, so it records what
    // a reader would see at that moment. Prior asks for an extra notice before the change, hence
    // two entries for one set: 1.0, then 2.0.
    auto observation =
        kit::observe(&state, TLEditorStateScaleForMacBinding,
                     kit::KeyValueObservingOption::Prior | kit::KeyValueObservingOption::New,
                     [&](const kit::KeyValueChange& c) { seen << std::make_pair(c.isPrior, state.scaleForMac()); });
    EXPECT_FALSE(state.isDirty());
    state.setScaleForMac(2.0);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].first);
    EXPECT_EQ(seen[0].second.toDouble(), 1.0); // the prior notice still sees the old value
    EXPECT_EQ(seen[1].second.toDouble(), 2.0);
    EXPECT_TRUE(state.isDirty());
    // The sidebar is visible by default. Access by key and the plain getter must share one value:
    // false written by key is read back through sidebarVisible().
    EXPECT_EQ(state.valueForKey(TLEditorStateSidebarVisibleBinding).toBool(), true);
    EXPECT_TRUE(state.setValueForKey(TLEditorStateSidebarVisibleBinding, false));
    EXPECT_FALSE(state.sidebarVisible());
}

// Opening a window writes back what the state already holds and flags its own bookkeeping; neither is a change
// that should make a freshly opened document count as edited.
TEST_F(EditorState, SettingTheSameValueOrABookkeepingFlagLeavesTheStateClean) {
    state.setSelectedSidebarTab(QStringLiteral("Sections"));
    // The first set may itself have marked the state dirty, so the flag is cleared to give the
    // next steps a clean start.
    state.setIsDirty(false);
    state.setSelectedSidebarTab(QStringLiteral("Sections"));
    state.setScaleForMac(state.scaleForMac());
    state.setHasUnsavedMetadata(true);
    state.setIsNewDocument(true);
    EXPECT_FALSE(state.isDirty());
    // A real change must still mark the state dirty; otherwise the check above would also pass if
    // tracking had stopped working.
    state.setSelectedSidebarTab(QStringLiteral("Filters"));
    EXPECT_TRUE(state.isDirty());
}

TEST_F(EditorState, FocusedItemIDsPostTheirOwnNotification) {
    int posts = 0;
    auto t = center.addObserver(TLEditorStateFocusedItemIDsDidChangeNotification, &state,
                                [&](const kit::Notification&) { ++posts; });
    state.setFocusedItemIDs({"a", "b"});
    // One call gives one post, however many IDs it sets.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(state.focusedItemIDs(), QStringList({"a", "b"}));
}

TEST_F(EditorState, ColumnStatesAndExpansionByIdentifier) {
    // The column's state is made on first request. Later requests return the same object, so a
    // pointer to it can be kept and changed.
    TLColumnEditorState* column = state.editorStateForColumnIdentifier("c1");
    EXPECT_EQ(state.editorStateForColumnIdentifier("c1"), column);
    // Only the sign of the order is kept: 5 becomes 1 and -3 becomes -1.
    column->setSortOrder(5);
    EXPECT_EQ(column->sortOrder(), 1);
    column->setSortOrder(-3);
    EXPECT_EQ(column->sortOrder(), -1);
    state.setItemWithIDExpanded("r1", true);
    EXPECT_TRUE(state.itemWithIDExpanded("r1"));
    // While the lock is on, a request to expand a row is ignored without an error, so r2 stays
    // collapsed.
    state.setIsExpansionStateLocked(true);
    state.setItemWithIDExpanded("r2", true);
    EXPECT_FALSE(state.itemWithIDExpanded("r2"));
}

TEST_F(EditorState, StoredFormReadsBackAndSkipsBadEntries) {
    state.setSelectedSidebarTab("filters");
    state.setWindowFrame(QRectF(10, 20, 800, 600));
    state.setFocusedItemIDs({"x"});
    state.setExpandedItemIDs({"r1", "r2"});
    state.setStatusColumnVisible(true, nullptr);
    state.editorStateForColumnIdentifier("c1")->setWidth(140);
    state.editorStateForColumnIdentifier("c1")->setHidden(true);
    state.editorStateForColumnIdentifier("c1")->setSummary(TLSummary::make(TLSummary::Kind::Average));
    const QVariantMap stored = state.propertyList();

    // Made without the fixture's notification center, so reading a stored form must work without
    // one.
    TLEditorState copy;
    QStringList rejected;
    copy.setPropertyList(stored, &rejected);
    EXPECT_TRUE(rejected.isEmpty()) << rejected.join(',').toStdString();
    // Equal lists alone would not reveal a field that is never written, since it would be absent
    // from both. The getters below check some fields directly for that reason.
    EXPECT_EQ(copy.propertyList(), stored);
    EXPECT_EQ(copy.windowFrame(), QRectF(10, 20, 800, 600));
    EXPECT_TRUE(copy.editorStateForColumnIdentifier("c1")->hidden());
    // Stops the test here if there is no summary, because the next line dereferences it.
    ASSERT_TRUE(copy.editorStateForColumnIdentifier("c1")->summary());
    EXPECT_EQ(copy.editorStateForColumnIdentifier("c1")->summary()->kind(), TLSummary::Kind::Average);

    // Mixes unknown names with known fields holding the wrong kind of value: text for a number,
    // numbers where IDs should be strings, a frame that is no rectangle. The nested entry checks
    // that the same care is taken inside a column.
    QVariantMap bad{{"noSuchField", 1},
                    {"windowFrame", QStringList{"x"}},
                    {"scaleForMac", QStringLiteral("huge")},
                    {"focusedItemIDs", QVariantList{1, 2}},
                    {"columns", QVariantMap{{"c2", QVariantMap{{"bogus", 1}, {"width", QStringLiteral("wide")}}}}}};
    rejected.clear();
    copy.setPropertyList(bad, &rejected);
    EXPECT_TRUE(rejected.contains("noSuchField"));
    EXPECT_TRUE(rejected.contains("windowFrame"));
    EXPECT_TRUE(rejected.contains("scaleForMac"));
    EXPECT_TRUE(rejected.contains("focusedItemIDs"));
    // A rejected entry leaves the value read earlier in place instead of resetting it; the window
    // frame below follows the same rule.
    EXPECT_EQ(copy.focusedItemIDs(), QStringList{"x"});
    // Nested entries are reported by their dotted path from the top, here columns, then the
    // column's identifier, then the field.
    EXPECT_TRUE(rejected.contains("columns.c2.bogus"));
    EXPECT_TRUE(rejected.contains("columns.c2.width"));
    EXPECT_EQ(copy.windowFrame(), QRectF(10, 20, 800, 600));
}

} // namespace
