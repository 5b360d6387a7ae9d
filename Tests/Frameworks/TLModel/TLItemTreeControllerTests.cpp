/*
 * Drives a TLItemTreeController over a small outline and checks that its tree of nodes stays in
 * step with the model and the editor state. Edits go through the outline, usually as one undo
 * step, while expansion, sorting, focus and column settings go through the state; the tests then
 * read back the visible rows, selection, counters or recorded hook calls. Most tests share a
 * fixture whose controller also logs its column hooks and counts its rearrangements. The last ones
 * build their own outline, or invalidate the controller, to check what remains when rows, the
 * outline or the connection to it are gone.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLExportItemTreeController.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelConstants.h"

namespace {

// Records the column hooks, with their before/after flag.
class RecordingController : public TLItemTreeController {
public:
    using TLItemTreeController::TLItemTreeController;
    // Entries have the form "width:Topic:YES", where YES marks the call before the change and NO
    // the one after it. Tests clear the list first, so that earlier calls do not mix in.
    QStringList calls;

protected:
    void itemTreeColumnChangingHidden(TLItemTreeColumn* c, bool before) override {
        record("hidden", c, before);
        TLItemTreeController::itemTreeColumnChangingHidden(c, before);
    }
    void itemTreeColumnChangingWidth(TLItemTreeColumn* c, bool before) override { record("width", c, before); }
    // The base version has to run as well: it updates the sort descriptors, and without that a new
    // sort order would be recorded here but the rows would keep their places.
    void itemTreeColumnChangingSortOrder(TLItemTreeColumn* c, bool before) override {
        record("sortOrder", c, before);
        TLItemTreeController::itemTreeColumnChangingSortOrder(c, before);
    }
    void itemTreeColumnChangingType(TLItemTreeColumn* c, bool before) override { record("type", c, before); }
    void itemTreeColumnEnumerationMemberChangingName(TLItemTreeColumn* c, TLEnumerationMember*, bool before) override {
        record("memberName", c, before);
    }
    void itemTreeColumnsDidChange() override { calls << "columnsDidChange"; }
    // Counts arrangements of the tree, which lets a test tell a real rearrangement from a request
    // that changed nothing.
    void treeDidRearrange() override { ++rearrangements; }

public:
    int rearrangements = 0;

private:
    void record(const char* what, TLItemTreeColumn* c, bool before) {
        calls << QStringLiteral("%1:%2:%3").arg(what, c->column()->label(), before ? "YES" : "NO");
    }
};

class TreeController : public ModelFixture {
public:
    void SetUp() override {
        // Each pair is a depth and a topic, which gives a(a1 a2(a2x)) b(b1) c. The rows start out
        // collapsed.
        build({{0, "a"}, {1, "a1"}, {1, "a2"}, {2, "a2x"}, {0, "b"}, {1, "b1"}, {0, "c"}});
        controller = std::make_unique<RecordingController>(&outline, &state);
    }
    // The visible rows, indented by depth with dots.
    std::string shown() {
        QStringList names;
        // Top rows have depth 1, so one is taken off: "a" gets no dot, and "a2x" at depth 3 is
        // printed as "..a2x".
        for (TLItemTreeNode* node : controller->visibleNodes())
            names << QString(node->depth() - 1, u'.') +
                         node->directlyRepresentedObject()->displayStringForOutlineColumn();
        return names.join(u' ').toStdString();
    }
    void expand(const char* topic) { controller->setNodeExpanded(controller->nodeForObject(find(topic)), true); }

    // The controller is declared after the state and so is destroyed before it; the outline, in
    // the base class, outlives both.
    TLEditorState state;
    std::unique_ptr<RecordingController> controller;
};

TEST_F(TreeController, VisibleOrderFollowsExpansion) {
    EXPECT_EQ(shown(), "a b c");
    expand("a");
    EXPECT_EQ(shown(), "a .a1 .a2 b c");
    // Opening "a" alone did not bring in "a2x", since each level needs its own expansion.
    expand("a2");
    EXPECT_EQ(shown(), "a .a1 .a2 ..a2x b c");
    TLItemTreeNode* a1 = controller->nodeForObject(find("a1"));
    // Neighbours are taken from the visible order, not from the siblings: the row before "a1" is
    // its parent "a".
    EXPECT_EQ(a1->nextVisibleNode()->directlyRepresentedObject(), find("a2"));
    EXPECT_EQ(a1->previousVisibleNode()->directlyRepresentedObject(), find("a"));
    // Expansion is kept in the editor state under the row's identifier, not just in the node.
    EXPECT_TRUE(state.itemWithIDExpanded(find("a")->identifier()));
    controller->setNodeExpanded(controller->nodeForObject(find("a")), false);
    EXPECT_EQ(shown(), "a b c");
    EXPECT_EQ(controller->firstSelectableNode()->directlyRepresentedObject(), find("a"));
}

TEST_F(TreeController, NodesFollowModelEditsAndTheirUndo) {
    expand("a");
    step([&] { find("a")->makeChildAtIndex(0, text("new")); });
    EXPECT_EQ(shown(), "a .new .a1 .a2 b c");
    // "b" is still closed, so "a2" disappears from the visible rows until "b" is expanded, and
    // then stands before "b1".
    step([&] { find("b")->moveExistingItem(find("a2"), 0); });
    EXPECT_EQ(shown(), "a .new .a1 b c");
    expand("b");
    EXPECT_EQ(shown(), "a .new .a1 b .a2 .b1 c");
    // The first undo takes back the move and the second the new row.
    undo.undo();
    undo.undo();
    EXPECT_EQ(shown(), "a .a1 .a2 b .b1 c"); // expansion is view state: undo leaves it
    // "a2" is collapsed, so "a2x" is not shown, but it must still have a node after the move and
    // its undo.
    EXPECT_NE(controller->nodeForObject(find("a2x")), nullptr);
}

// A row added while the order is known is put in place; the order and every index must equal a fresh walk's.
TEST_F(TreeController, RowsAddedToTheShownOrderLandWhereAFullWalkPutsThem) {
    expand("a");
    expand("a2");
    // "c" has no children yet. Because it is already marked as expanded, the child added to it
    // later shows at once.
    expand("c");
    const auto addChild = [&](const char* parent, int index, const char* topic) {
        // The rows are looked up when the edit runs, not when the table is built. A null parent
        // stands for the root item.
        return [=] { (parent ? find(parent) : outline.rootItem())->makeChildAtIndex(index, text(topic)); };
    };
    // The cases build on one another: each edit works on the outline left by the one before, so
    // their order matters and each expected string contains the earlier rows.
    const struct {
        std::function<void()> edit;
        const char* expected;
    } cases[] = {
        {addChild("a", 0, "first"), "a .first .a1 .a2 ..a2x b c"},
        {addChild("a2", 1, "deep"), "a .first .a1 .a2 ..a2x ..deep b c"},     // past the end of two levels
        {addChild("b", 0, "hidden"), "a .first .a1 .a2 ..a2x ..deep b c"},    // under a closed row
        {addChild("c", 0, "under c"), "a .first .a1 .a2 ..a2x ..deep b c .under c"}, // the very end
        {addChild(nullptr, 0, "top"), "top a .first .a1 .a2 ..a2x ..deep b c .under c"},
        {[&] { find("a")->moveExistingItem(find("b"), 1); }, // a row with children comes in shown
         "top a .first .b .a1 .a2 ..a2x ..deep c .under c"},
    };
    for (const auto& c : cases) {
        shown(); // the order is known before the change
        step(c.edit);
        EXPECT_EQ(shown(), c.expected);
        // A new controller on the same outline and state has to walk everything from scratch, so
        // its order serves as the reference for the one that was updated in place.
        RecordingController fresh(&outline, &state);
        // An assertion rather than an expectation, because the loop below reads both lists by the
        // same index.
        ASSERT_EQ(controller->visibleNodes().size(), fresh.visibleNodes().size());
        for (qsizetype i = 0; i < fresh.visibleNodes().size(); ++i) {
            TLItemTreeNode* node = controller->visibleNodes().at(i);
            EXPECT_EQ(node->directlyRepresentedObject(), fresh.visibleNodes().at(i)->directlyRepresentedObject());
            EXPECT_EQ(controller->visibleIndexOfNode(node), i);
        }
    }
    expand("b"); // the moved row's children come from its expansion, as the walk gives them
    EXPECT_EQ(shown(), "top a .first .b ..hidden ..b1 .a1 .a2 ..a2x ..deep c .under c");
}

TEST_F(TreeController, SelectionDropsRemovedRowsAndKeepsTreeOrder) {
    expand("a");
    int announcements = 0;
    auto observation = kit::observe(controller.get(), TLTreeControllerSelectedNodesBinding, {},
                                    [&](const kit::KeyValueChange&) { ++announcements; });
    // The rows are given out of order on purpose, and three of them together must cause one
    // announcement.
    controller->setSelectedNodes(controller->nodesForObjects({find("c"), find("a1"), find("a")}));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(controller->selectedNodeCount(), 3);
    QStringList sorted, tops;
    for (auto* node : controller->sortedSelectedNodes())
        sorted << node->directlyRepresentedObject()->displayStringForOutlineColumn();
    // "a1" is left out here, as its selected ancestor "a" already covers it.
    for (auto* node : controller->topSelectedNodes())
        tops << node->directlyRepresentedObject()->displayStringForOutlineColumn();
    EXPECT_EQ(sorted, QStringList({"a", "a1", "c"}));
    EXPECT_EQ(tops, QStringList({"a", "c"}));
    // Deleting "a" takes "a1" along. Two selected rows vanish, yet the count of announcements
    // rises by one, from 1 to 2.
    step([&] { find("a")->deleteFromParent(); });
    ASSERT_EQ(controller->selectedNodes().size(), 1);
    EXPECT_EQ(controller->selectedNodes().first()->directlyRepresentedObject(), find("c"));
    EXPECT_EQ(announcements, 2);
}

// Every selection change asks for an arrangement: without a change since the last one the tree stays as it is,
// and the tree still follows the edits that came in between.
TEST_F(TreeController, ArrangingWithoutAChangeLeavesTheTreeAlone) {
    expand("a");
    const int before = controller->rearrangements;
    controller->arrangeTree();
    EXPECT_EQ(controller->rearrangements, before);
    // With no sort order in force, neither a new row nor a new text calls for an arrangement; the
    // row is simply put in its place.
    step([&] { find("a")->makeChildAtIndex(0, text("new")); });
    step([&] { find("b1")->setValue(text("b1 renamed"), schema()->outlineColumn()); });
    controller->arrangeTree();
    EXPECT_EQ(controller->rearrangements, before);
    EXPECT_EQ(shown(), "a .new .a1 .a2 b c");
    // Order 1 puts the later texts first. Rows are sorted among their siblings, so the children of
    // "a" become new, a2, a1 and stay under it.
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(1); // a new criterion arranges again
    EXPECT_GT(controller->rearrangements, before);
    EXPECT_EQ(shown(), "c b a .new .a2 .a1");
    const int sorted = controller->rearrangements;
    controller->arrangeTree();
    EXPECT_EQ(controller->rearrangements, sorted);
}

// Tree order for a few selected rows (by their paths) and for many (one walk), whatever order they were chosen in.
TEST_F(TreeController, SortedSelectionIsInTreeOrderForFewAndManyRows) {
    // Each row goes in at index 0, so the last one made, "c39", ends up as the first child of "c"
    // and "c0" as the last.
    for (int i = 0; i < 40; ++i)
        step([&] { find("c")->makeChildAtIndex(0, text(QStringLiteral("c%1").arg(i))); });
    // 3 takes just the named rows; 43 adds the 40 children of "c", enough to make the selection a
    // large one.
    for (const int count : {3, 43}) {
        QList<TLItem*> items{find("c"), find("a2x"), find("a")};
        for (int i = 0; items.size() < count; ++i)
            items.prepend(find(QStringLiteral("c%1").arg(i)));
        controller->setSelectedNodes(controller->nodesForObjects(items));
        QStringList sorted;
        for (auto* node : controller->sortedSelectedNodes())
            sorted << node->directlyRepresentedObject()->displayStringForOutlineColumn();
        ASSERT_EQ(sorted.size(), count);
        EXPECT_EQ(sorted.mid(0, 3), QStringList({"a", "a2x", "c"})) << count;
        if (count > 3)
            EXPECT_EQ(sorted.mid(3, 2), QStringList({"c39", "c38"})); // the model's order of c's children
    }
}

// Expanding a whole subtree changes the editor state once; a node not shown has no visible index.
TEST_F(TreeController, ExpandingEverythingIsOneChange) {
    int changes = 0;
    auto observation =
        kit::observe(&state, QStringLiteral("expandedItemIDs"), {}, [&](const kit::KeyValueChange&) { ++changes; });
    QList<TLItemTreeNode*> tops;
    for (TLItemTreeNode* node : controller->rootNode()->childNodes())
        tops << node;
    TLItemTreeNode* a2x = controller->nodeForObject(find("a2x"));
    EXPECT_EQ(controller->visibleIndexOfNode(a2x), -1);
    // Just the top rows are passed; the last argument carries the change down to "a2". However
    // many rows open, observers of the state hear of it once.
    controller->setNodesExpanded(tops, true, true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shown(), "a .a1 .a2 ..a2x b .b1 c");
    // Counted from zero in the visible order: a, a1, a2, a2x.
    EXPECT_EQ(controller->visibleIndexOfNode(a2x), 3);
    // Only rows with children are recorded as expanded: the saved state does not grow with every leaf.
    EXPECT_TRUE(state.itemWithIDExpanded(find("a2")->identifier()));
    // "a2x" and "c" are leaves, so nothing is written for them even though the expansion covered
    // them.
    EXPECT_FALSE(state.itemWithIDExpanded(find("a2x")->identifier()));
    EXPECT_FALSE(state.itemWithIDExpanded(find("c")->identifier()));
    controller->setNodesExpanded(tops, false, true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(shown(), "a b c");
    EXPECT_EQ(controller->visibleIndexOfNode(a2x), -1);
}

// Whoever writes the window's focus (the sections pane, a document link, a script), the tree narrows to it.
TEST_F(TreeController, TheTreeFollowsTheFocusWrittenIntoItsEditorState) {
    // An identifier that belongs to no row is passed over and does not keep the tree from focusing
    // on "b".
    state.setFocusedItemIDs({find("b")->identifier(), QStringLiteral("no-such-row")});
    EXPECT_TRUE(controller->focusItemSet().isFocused());
    EXPECT_EQ(shown(), "b");
    state.setFocusedItemIDs({});
    EXPECT_FALSE(controller->focusItemSet().isFocused());
    EXPECT_EQ(shown(), "a b c");
    // A tree made for a state that is already focused starts focused.
    state.setFocusedItemIDs({find("c")->identifier()});
    // The constructor has to read the focus that is already in the state, since no change will be
    // announced for it.
    TLItemTreeController second(&outline, &state);
    EXPECT_TRUE(second.focusItemSet().isFocused());
    EXPECT_EQ(second.focusItemSet().focusedItems(), QList<TLItem*>({find("c")}));
}

TEST_F(TreeController, FocusShowsOnlyTheFocusedRowsAndFollowsDeletion) {
    int unfocused = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        TLItemSetDidUnfocusNotification, &controller->focusItemSet(), [&](const kit::Notification&) { ++unfocused; });
    controller->setSelectedNodes(controller->nodesForObjects({find("c")}));
    // "b1" lies inside "b" and adds nothing of its own, so two focused items remain, put in
    // outline order whatever order they were given in.
    controller->focusOnItems({find("b"), find("a2"), find("b1")});
    EXPECT_TRUE(controller->focusItemSet().isFocused());
    EXPECT_EQ(shown(), "a2 b"); // outline order, b1 inside b
    // The reduced list is written back to the editor state, again in outline order.
    EXPECT_EQ(state.focusedItemIDs(), QStringList({find("a2")->identifier(), find("b")->identifier()}));
    EXPECT_TRUE(controller->focusItemSet().focusContainsItem(find("a2x")));
    EXPECT_FALSE(controller->focusItemSet().focusContainsItem(find("c")));
    EXPECT_TRUE(controller->selectedNodes().isEmpty()); // c is out of focus
    step([&] { find("b")->deleteFromParent(); });
    EXPECT_EQ(shown(), "a2");
    // This was the last focused row. The focus then ends by itself, is announced once, and the
    // remaining rows show again; deleting "b" before had not ended it.
    step([&] { find("a2")->deleteFromParent(); });
    EXPECT_FALSE(controller->focusItemSet().isFocused());
    EXPECT_EQ(unfocused, 1);
    EXPECT_EQ(shown(), "a c");
}

TEST_F(TreeController, FiltersKeepAncestorsOrListMatchesFlat) {
    // Matches a1 and b1. In the default style "a" and "b" stay visible as their ancestors, and
    // their children show although neither row was expanded.
    auto filter = std::make_shared<TLOutlineFilter>(QString(), "x", TLPredicate::parse("topic ENDSWITH \"1\""));
    controller->setOutlineFilter(filter);
    EXPECT_EQ(shown(), "a .a1 b .b1");
    // 2 marks a row kept for the sake of a match below it, and 1 a row that matches itself. A row
    // that is neither, such as "c", has no node at all.
    EXPECT_EQ(controller->visibilityForNode(controller->nodeForObject(find("a"))), 2);
    EXPECT_EQ(controller->visibilityForNode(controller->nodeForObject(find("a1"))), 1);
    EXPECT_EQ(controller->nodeForObject(find("c")), nullptr);
    // The filter object is already in use by the controller, so the tree is arranged again after
    // its style changes.
    filter->setDisplayStyle(FilterDisplayStyle::FlatList);
    controller->arrangeTree();
    EXPECT_EQ(shown(), "a1 b1");
    // A change that makes a row match shows it.
    step([&] { find("c")->setValue(text("c1"), schema()->outlineColumn()); });
    EXPECT_EQ(shown(), "a1 b1 c1");
    // Both filters apply together: "b" contains the searched text but fails the outline filter,
    // while a1 and c1 fail the search, which leaves b1.
    controller->setSearchFilter(TLOutlineFilter::filterWithSearchString("b", TLSearchScopeOutlineColumn, nullptr,
                                                                        FilterDisplayStyle::FlatList));
    EXPECT_EQ(shown(), "b1");
    controller->setOutlineFilter(nullptr);
    controller->setSearchFilter(nullptr);
    EXPECT_EQ(shown(), "a b c1");
}

TEST_F(TreeController, ColumnHooksComeBeforeAndAfterEachChange) {
    TLColumn* topic = schema()->outlineColumn();
    TLColumnEditorState* topicState = state.editorStateForColumn(topic);
    controller->calls.clear();
    // Setting a value gives two calls, one before and one after, and the pair for the width is
    // complete before that for the sort order begins.
    topicState->setWidth(200);
    topicState->setSortOrder(1);
    EXPECT_EQ(controller->calls,
              QStringList({"width:Topic:YES", "width:Topic:NO", "sortOrder:Topic:YES", "sortOrder:Topic:NO"}));
    EXPECT_EQ(shown(), "c b a"); // the base class updated the sort descriptors after the change
    controller->calls.clear();
    TLColumn* added = nullptr;
    step([&] {
        added =
            schema()->makeUntitledColumnWithTypeIdentifier(TLEnumerationColumnTypeIdentifier, true, nullptr, &state);
    });
    EXPECT_TRUE(controller->calls.contains("columnsDidChange"));
    controller->calls.clear();
    state.editorStateForColumn(added)->setHidden(true);
    // Renaming a member of the enumeration is reported for the column that uses it, here labelled
    // "Column".
    step([&] { added->enumeration()->orderedMembers().first()->setName("Soon"); });
    EXPECT_EQ(controller->calls,
              QStringList({"hidden:Column:YES", "hidden:Column:NO", "memberName:Column:YES", "memberName:Column:NO"}));
}

TEST_F(TreeController, CountersCountShownRowsWordsAndCharacters) {
    int notices = 0;
    controller->setCounterObserver([&] { ++notices; });
    step([&] {
        find("a")->setValue(text("two words"), schema()->outlineColumn());
        find("c")->setValue(text("it's here"), schema()->noteColumn());
    });
    EXPECT_EQ(notices, 2); // one per model operation
    TLItemTreeCounters counters = controller->itemTreeCounters();
    EXPECT_EQ(counters.rows, 7u); // collapsed rows count too
    // a1 a2 a2x b b1 c: one word each; "two words": 2; "it's here": 2
    EXPECT_EQ(counters.words, 10u);
    // Characters include spaces and the apostrophe, and notes count too: 9 for "two words", 11 for
    // the short topics and 9 for the note make 29.
    EXPECT_EQ(counters.characters, quint64(QString("two wordsa1a2a2xbb1cit's here").size()));
    controller->focusOnItems({find("b")});
    // The counters follow the focus: b and b1 are two rows with one word each and 1 + 2
    // characters.
    EXPECT_EQ(controller->itemTreeCounters(), (TLItemTreeCounters{2, 2, 3}));
}

// The counts of each row are kept between recounts; every way a row's text can change must reach them.
TEST_F(TreeController, CountersStayRightAcrossEditsUndoRemovalAndColumnChanges) {
    // Asking once before any edit matters: it fills the kept counts, so the later checks would
    // show a stale one.
    const TLItemTreeCounters start = controller->itemTreeCounters(); // every row counted and kept
    EXPECT_EQ(start, (TLItemTreeCounters{7, 7, quint64(QString("aa1a2a2xbb1c").size())}));
    // "b" goes from one word to three, hence two more than at the start.
    step([&] { find("b")->setValue(text("three more words"), schema()->outlineColumn()); });
    EXPECT_EQ(controller->itemTreeCounters().words, start.words + 2);
    undo.undo();
    EXPECT_EQ(controller->itemTreeCounters(), start);
    step([&] { find("b")->deleteFromParent(); }); // b and b1 go
    // Both the row and its child must leave the totals: 7 rows less 2, and 12 characters less the
    // 3 of "b" and "b1".
    EXPECT_EQ(controller->itemTreeCounters(), (TLItemTreeCounters{5, 5, quint64(QString("aa1a2a2xc").size())}));
    step([&] { root()->makeChildAtIndex(0, text("new row here")); });
    EXPECT_EQ(controller->itemTreeCounters().words, 5u + 3u);
    TLColumn* extra = nullptr;
    step([&] {
        extra = schema()->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, nullptr, nullptr);
    });
    step([&] { find("c")->setValue(text("x y"), extra); });
    EXPECT_EQ(controller->itemTreeCounters().words, 5u + 3u + 2u);
    // No row's own text is edited here, yet the two words of "x y" have to go from the total with
    // their column, from 10 back to 8.
    step([&] { schema()->removeColumn(extra); });
    EXPECT_EQ(controller->itemTreeCounters().words, 5u + 3u);
}

TEST_F(TreeController, QueuedChangesRearrangeOnceOnFlush) {
    // Sorted this way, smaller texts come first, so the renamed row and the new one both belong at
    // the end once the order is brought up to date.
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(-1);
    controller->startQueuingChanges();
    step([&] {
        root()->makeChildAtIndex(0, text("zz"));
        find("a")->setValue(text("y"), schema()->outlineColumn());
    });
    // The row already shows its new text "y", but it keeps the place it had as "a", and "zz" is
    // not listed until the flush.
    EXPECT_EQ(shown(), "y b c"); // the new row and the new order wait
    controller->flushQueuedChanges();
    EXPECT_EQ(shown(), "b c y zz");
}

TEST_F(TreeController, IndentAndOutdentThroughNodes) {
    expand("a");
    auto nodes = [&](std::initializer_list<const char*> topics) {
        QList<TLItemTreeNode*> list;
        for (const char* t : topics)
            list << controller->nodeForObject(find(t));
        return list;
    };
    // The nodes are given as c, b but arrive in outline order. Both go under "a", the nearest row
    // before them that is not being moved itself, so "c" does not end up inside "b".
    step([&] { EXPECT_TRUE(controller->indentNodes(nodes({"c", "b"}))); });
    EXPECT_EQ(tree(), "a(a1 a2(a2x) b(b1) c)");
    EXPECT_TRUE(state.itemWithIDExpanded(find("a")->identifier()));
    undo.undo();
    EXPECT_EQ(tree(), "a(a1 a2(a2x)) b(b1) c");
    // Outdented rows come directly after their former parent and keep their order, and "a2" brings
    // its child along.
    step([&] { EXPECT_TRUE(controller->outdentNodes(nodes({"a1", "a2"}))); });
    EXPECT_EQ(tree(), "a a1 a2(a2x) b(b1) c");
    undo.undo();

    kit::Error error;
    // One row that cannot move stops the whole request: nothing is changed for the others either,
    // and the error says so in the model's own domain.
    EXPECT_FALSE(controller->indentNodes(nodes({"a1", "a2"}), nullptr, &error)); // a1 has nothing before it
    EXPECT_EQ(error.domain(), TLModelErrorDomain);
    EXPECT_FALSE(controller->outdentNodes(nodes({"a1", "b"}), nullptr, &error)); // b is at the top
    EXPECT_EQ(tree(), "a(a1 a2(a2x)) b(b1) c");
    outline.setIsEditable(false);
    // "b" could be indented under "a", so here it is the outline not being editable that makes the
    // call fail.
    EXPECT_FALSE(controller->indentNodes(nodes({"b"}), nullptr, &error));
}

TEST_F(TreeController, NodesShowSummariesAndComputedStates) {
    TLColumn* hours = nullptr;
    step([&] {
        hours = schema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, &state);
        find("a1")->setValue(2.0, hours);
        find("a2x")->setValue(3.0, hours);
        find("b1")->setValue(10.0, hours);
    });
    auto node = [&](const char* topic) { return controller->nodeForObject(find(topic)); };
    EXPECT_FALSE(node("a")->valueForKey(hours->valueKey()).isValid()); // no summary: the row's own (none)
    state.editorStateForColumn(hours)->setSummary(TLSummary::make(TLSummary::Kind::Total));
    // The total covers all levels below: 2 from a1 and 3 from a2x, which lies two levels down.
    EXPECT_DOUBLE_EQ(node("a")->valueForKey(hours->valueKey()).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(node("a1")->valueForKey(hours->valueKey()).toDouble(), 2.0);
    // Only what the filter shows, when it says so.
    auto filter = std::make_shared<TLOutlineFilter>(QString(), "f", TLPredicate::parse("topic != \"a1\""),
                                                    FilterDisplayStyle::GroupHierarchy, true);
    // The filter hides a1, so its 2 drops out of the total and the 3 of a2x remains.
    controller->setOutlineFilter(filter);
    EXPECT_DOUBLE_EQ(node("a")->valueForKey(hours->valueKey()).toDouble(), 3.0);
    controller->setOutlineFilter(nullptr);
    // Check box values as the tree shows them, and set through nodes.
    const QString status = schema()->statusColumn()->valueKey();
    // Checking "b" also checks its child b1, though just the parent was passed.
    controller->setStateOnNodes(TLCheckboxStateChecked, {node("b")}, status);
    EXPECT_EQ(TLColumnType::checkboxState(node("b")->valueForKey(status)), TLCheckboxStateChecked);
    EXPECT_EQ(TLColumnType::checkboxState(node("b1")->valueForKey(status)), TLCheckboxStateChecked);
    EXPECT_FALSE(node("b")->valueForKey("no-such-key").isValid());
}

TEST_F(TreeController, ExportControllerShowsTheRowsUnderItsContent) {
    // Made from an item instead of an outline: "a" becomes the root, so it is neither listed nor
    // counted, and its rows appear without being expanded.
    TLExportItemTreeController exporter(find("a"), &state);
    EXPECT_EQ(exporter.outline(), &outline);
    QStringList names;
    for (TLItemTreeNode* node : exporter.rootNode()->descendants())
        names << node->directlyRepresentedObject()->displayStringForOutlineColumn();
    EXPECT_EQ(names, QStringList({"a1", "a2", "a2x"}));
    EXPECT_EQ(exporter.itemTreeCounters().rows, 3u);
}

// Without an undo manager removed rows are gone at once: nothing may keep pointing at them.
TEST(TreeControllerWithoutUndo, RemovedRowsLeaveNoTrace) {
    TLOutline outline;
    TLEditorState state;
    TLItem* a = outline.rootItem()->makeChildAtIndex(0, TLColumnType::richTextValue("a"));
    TLItem* a1 = a->makeChildAtIndex(0, TLColumnType::richTextValue("a1"));
    outline.rootItem()->makeChildAtIndex(1, TLColumnType::richTextValue("b"));
    TLItemTreeController controller(&outline, &state);
    state.editorStateForColumn(outline.baseSchema()->outlineColumn())->setSortOrder(-1);
    controller.setDelaySorting(true);
    // Sorting is delayed, so the new text leaves a1 waiting for its place. With the selection and
    // the focus set next, there are three places that refer to rows about to be removed.
    a1->setValue(TLColumnType::richTextValue("z"), outline.baseSchema()->outlineColumn());
    controller.setSelectedNodes(controller.nodesForObjects({a1}));
    controller.focusOnItems({a});
    a->deleteFromParent();
    EXPECT_TRUE(controller.selectedNodes().isEmpty());
    EXPECT_FALSE(controller.focusItemSet().isFocused());
    EXPECT_FALSE(controller.hasDelayedSorting());
    // Called once more after the removal, to check that nothing left in the queue still leads to
    // the deleted row.
    controller.clearDelayedSorting();
    EXPECT_EQ(controller.visibleNodes().size(), 1);
    EXPECT_EQ(controller.itemTreeCounters().rows, 1u);
}

TEST(TreeControllerLifetime, AnOutlineThatGoesFirstInvalidatesItsControllers) {
    TLEditorState state;
    // Held by pointer so that it can be destroyed while the controller and the state still exist.
    auto outline = std::make_unique<TLOutline>();
    outline->rootItem()->makeChildAtIndex(0, TLColumnType::richTextValue("a"));
    TLItemTreeController controller(outline.get(), &state);
    controller.focusOnItems({outline->rootItem()->childAtIndex(0)});
    // The controller has to notice the end of its outline: it drops the focus, gives a null
    // outline and lists no rows, instead of holding on to freed items.
    outline.reset();
    EXPECT_FALSE(controller.focusItemSet().isFocused());
    EXPECT_TRUE(controller.isInvalidated());
    EXPECT_EQ(controller.outline(), nullptr);
    EXPECT_TRUE(controller.visibleNodes().isEmpty());
}

TEST_F(TreeController, InvalidatedControllerIgnoresTheOutline) {
    controller->invalidate();
    // The edit reaches the model as usual, but the controller no longer has a tree to update: its
    // root node is null and its counters are all zero.
    step([&] { find("a")->deleteFromParent(); });
    EXPECT_EQ(controller->rootNode(), nullptr);
    EXPECT_EQ(controller->itemTreeCounters(), TLItemTreeCounters{});
}

} // namespace
