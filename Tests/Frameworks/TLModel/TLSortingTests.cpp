/*
 * Sorts rows in two ways: in the model itself, where a sort is a step that can be undone, and in a
 * tree controller that shows sorted rows while the model keeps its order. In both, -1 sorts
 * ascending and 1 descending. The controller takes its order from the editor state of a column,
 * and can hold a row back from its sorted place until the delay is cleared. Results are compared
 * as strings of topics, where tree() puts children in brackets after their parent.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeController.h"

#include <QDateTime>

namespace {

// Rows "r0".."r5" with values in one column of each type; equal values must keep the rows' order.
class Sorting : public ModelFixture {
public:
    // Makes the column and its rows in one step. Row i goes in at index i, so the outline has to
    // be empty at the start for the names to match the positions.
    TLColumn* column(const QString& type, const QList<QVariant>& values) {
        TLColumn* c = nullptr;
        step([&] {
            c = schema()->makeUntitledColumnWithTypeIdentifier(type, true, nullptr, nullptr);
            for (int i = 0; i < values.size(); ++i) {
                TLItem* row = root()->makeChildAtIndex(i, text(QStringLiteral("r%1").arg(i)));
                // An invalid value leaves the cell unset, which is how the cases make an empty
                // one.
                if (values[i].isValid())
                    row->setValue(values[i], c);
            }
        });
        return c;
    }
};

struct SortCase {
    const char* name;
    QString type;
    QList<QVariant> values;
    std::string ascending;
    std::string descending;
};

TEST_F(Sorting, StablePerTypeAndOrderWithEmptiesLast) {
    auto t = [](const char* s) { return QVariant::fromValue(kit::AttributedString(s)); };
    const QDateTime d(QDate(2024, 1, 1), QTime(9, 0));
    // Equal values keep their order in both directions: the numbers 2, 1, empty, 2, -5, 1 sort
    // down to r0 r3, r1 r5, r4 and then the empty r2. "A" and "a" count as equal text, and
    // checkbox states run from unchecked through indeterminate to checked.
    const QList<SortCase> cases = {
        {"rich text",
         TLRichTextColumnTypeIdentifier,
         {t("b"), t("A"), QVariant(), t("a"), t("B"), t("c")},
         "r1 r3 r0 r4 r5 r2",
         "r5 r0 r4 r1 r3 r2"},
        {"number",
         TLNumberColumnTypeIdentifier,
         {2.0, 1.0, QVariant(), 2.0, -5.0, 1.0},
         "r4 r1 r5 r0 r3 r2",
         "r0 r3 r1 r5 r4 r2"},
        {"date",
         TLDateColumnTypeIdentifier,
         {d, d.addDays(-1), d, QVariant(), d.addDays(3), d.addDays(-1)},
         "r1 r5 r0 r2 r4 r3",
         "r4 r0 r2 r1 r5 r3"},
        {"duration",
         TLDurationColumnTypeIdentifier,
         {60.0, 60.0, 30.0, 7200.0, QVariant(), 30.0},
         "r2 r5 r0 r1 r3 r4",
         "r3 r0 r1 r2 r5 r4"},
        {"checkbox",
         TLCheckboxColumnTypeIdentifier,
         {int(TLCheckboxStateChecked), int(TLCheckboxStateUnchecked), int(TLCheckboxStateChecked),
          int(TLCheckboxStateUnchecked), int(TLCheckboxStateIndeterminate), int(TLCheckboxStateUnchecked)},
         "r1 r3 r5 r4 r0 r2",
         "r0 r2 r4 r1 r3 r5"},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLColumn* col = column(c.type, c.values);
        const std::string original = tree();
        step([&] { root()->sortChildren(col, -1, false); });
        EXPECT_EQ(tree(), c.ascending);
        // This sort starts from the ascending order, not the original one, so ties stay right only
        // if the first sort kept them.
        step([&] { root()->sortChildren(col, 1, false); });
        EXPECT_EQ(tree(), c.descending);
        // One undo for each of the two sorts.
        undo.undo();
        undo.undo();
        EXPECT_EQ(tree(), original);
        // Leave an empty outline for the next case.
        step([&] {
            while (root()->hasChildren())
                root()->childAtIndex(0)->deleteFromParent();
            schema()->removeColumn(col);
        });
    }
}

TEST_F(Sorting, SortingSelectedRowsKeepsOtherRowsInPlace) {
    build({{0, "d"}, {0, "x"}, {0, "b"}, {0, "y"}, {0, "a"}, {1, "z2"}, {1, "z1"}});
    step([&] {
        // The selected top-level rows share out the places they already had, 0, 2 and 4, so "x"
        // and "y" stay at 1 and 3. The children of "a" are sorted among themselves and move along
        // with it.
        TLItem::sortItems({find("d"), find("b"), find("a"), find("z2"), find("z1")}, schema()->outlineColumn(), -1);
    });
    EXPECT_EQ(tree(), "a(z1 z2) x b y d");
}

TEST_F(Sorting, TreeControllerSortsWithoutTouchingTheModel) {
    build({{0, "c"}, {0, "a"}, {1, "a2"}, {1, "a1"}, {0, "b"}});
    TLEditorState state;
    TLItemTreeController controller(&outline, &state);
    state.setExpandedItemIDs({find("a")->identifier()});
    auto shown = [&] {
        QStringList names;
        for (TLItemTreeNode* node : controller.visibleNodes())
            names << node->directlyRepresentedObject()->displayStringForOutlineColumn();
        return names.join(u' ').toStdString();
    };
    EXPECT_EQ(shown(), "c a a2 a1 b");
    // The new order shows at the next look at the nodes, with no call to the controller, and
    // reaches the children of "a" too.
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(1);
    EXPECT_EQ(shown(), "c b a a2 a1");
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(-1);
    EXPECT_EQ(shown(), "a a1 a2 b c");
    EXPECT_EQ(tree(), "c a(a2 a1) b");
    // A new value moves the row to its sorted place.
    step([&] { find("c")->setValue(text("0"), schema()->outlineColumn()); });
    EXPECT_EQ(shown(), "0 a a1 a2 b");
}

TEST_F(Sorting, DelayedSortingWaitsUntilCleared) {
    build({{0, "b"}, {0, "c"}, {0, "d"}});
    TLEditorState state;
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(-1);
    TLItemTreeController controller(&outline, &state);
    controller.setDelaySorting(true);
    step([&] { find("d")->setValue(text("a"), schema()->outlineColumn()); });
    auto first = [&] { return controller.visibleNodes().first()->directlyRepresentedObject(); };
    // The row renamed to "a" would sort first, but it waits in its old place while the delay
    // holds.
    EXPECT_EQ(first()->displayStringForOutlineColumn(), "b");
    EXPECT_TRUE(controller.hasDelayedSorting());
    controller.clearDelayedSorting();
    EXPECT_EQ(first()->displayStringForOutlineColumn(), "a");
    controller.setShouldAllowSortingWhileEditing(true);
    // With sorting allowed during editing, the rename takes effect without a further
    // clearDelayedSorting().
    step([&] { find("b")->setValue(text("0"), schema()->outlineColumn()); });
    EXPECT_EQ(first()->displayStringForOutlineColumn(), "0");
}

// A tree whose answer for new nodes the test sees: where the base class places each new row's node.
TEST_F(Sorting, ANewRowWaitsWhereTheUserMadeItWhileSortingWaits) {
    build({{0, "b"}, {0, "d"}, {0, "f"}});
    TLEditorState state;
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(-1);
    TLItemTreeController controller(&outline, &state);
    auto shown = [&] {
        QStringList names;
        for (TLItemTreeNode* node : controller.visibleNodes())
            names << node->directlyRepresentedObject()->displayStringForOutlineColumn();
        return names.join(u' ').toStdString();
    };
    struct Case {
        bool delay;
        int location; // -1: none
        const char* expected;
    };
    // "a" is made at the model's end; sorted it goes first, waiting it stays at the location (clamped) or its index.
    for (const Case& c : {Case{false, 1, "a b d f"}, Case{true, 1, "b a d f"}, Case{true, 9, "b d f a"},
                          Case{true, -1, "b d f a"}}) {
        controller.setDelaySorting(c.delay);
        if (c.location >= 0)
            controller.setInsertionLocation({controller.rootNode(), c.location});
        step([&] { root()->makeChildAtIndex(3, text("a")); });
        EXPECT_EQ(shown(), c.expected) << c.delay << " " << c.location;
        controller.clearDelayedSorting();
        // Clearing the delay also drops the insertion location, so it cannot steer the row of the
        // next case.
        EXPECT_FALSE(controller.insertionLocation().isValid());
        EXPECT_EQ(shown(), "a b d f");
        // Brings the rows back to b d f, so index 3 is the end again.
        step([&] { find("a")->deleteFromParent(); });
    }
}

TEST_F(Sorting, AViewLocationNamesTheModelIndexOfTheNodeShownThere) {
    build({{0, "c"}, {0, "a"}, {0, "b"}});
    TLEditorState state;
    state.editorStateForColumn(schema()->outlineColumn())->setSortOrder(-1);
    TLItemTreeController controller(&outline, &state);
    // Shown a b c; in the model c a b.
    for (const auto& [viewIndex, modelIndex] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}, std::pair{3, 3},
                                                std::pair{7, 3}, std::pair{-1, 0}}) {
        // Shown index 0 is "a", which the model holds at 1. Index 3 means after the last row and 7
        // is cut back to it; -1 gives the start of the model, not the place of the first shown
        // row.
        const TLItemTreeInsertionLocation model =
            controller.modelLocationFromViewLocation({controller.rootNode(), viewIndex});
        EXPECT_EQ(TLTreeNodeInsertionLocationGetChildIndex(model), modelIndex) << viewIndex;
    }
    EXPECT_FALSE(controller.modelLocationFromViewLocation({}).isValid());
    // The index 9 is past the three children and comes back as 3.
    EXPECT_EQ((TLItemTreeInsertionLocation{controller.rootNode(), 9}).effectiveChildIndex(), 3);
}

} // namespace
