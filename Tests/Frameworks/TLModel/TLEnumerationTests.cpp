/*
 * Covers the column type whose values come from a ranked list of named members. A row holds the
 * member object itself, not its text, so a rename shows in the rows at once and a removed member
 * can live on in a row. A member's rank is its position in the list, counted from 0, or -1 once it
 * is removed, and sorting rows by such a column goes by rank. Changes are wrapped in step(), and
 * one undo takes back one step, so the undo counts in the tests depend on how the changes are
 * grouped.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLModelConstants.h"

namespace {

class PopUpList : public ModelFixture {
public:
    void SetUp() override {
        build({{0, "a"}, {0, "b"}, {0, "c"}});
        step([&] {
            column = schema()->makeUntitledColumnWithTypeIdentifier(TLEnumerationColumnTypeIdentifier, true, nullptr,
                                                                    nullptr);
        });
        // Forgets the making of the rows and the column, so that an undo in a test cannot take the
        // column away.
        undo.removeAllActions();
    }
    QStringList names() {
        QStringList list;
        for (const auto& member : column->enumeration()->orderedMembers())
            list << member->name();
        return list;
    }
    TLColumn* column = nullptr;
};

TEST_F(PopUpList, NewColumnHasExampleMembersRankedInOrder) {
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 2", "Item 3"}));
    const auto& members = column->enumeration()->orderedMembers();
    for (int i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i]->rank(), i);
    // Negative because rank 0 comes before rank 2.
    EXPECT_LT(members[0]->compareToRank(*members[2]), 0);
    EXPECT_EQ(column->enumeration()->copyUntitledNameForNewMember(), "Untitled");
}

TEST_F(PopUpList, RowValuesAreMembersShownByNameAndReadFromText) {
    TLEnumeration* list = column->enumeration();
    // The name is matched without regard to case, and the cell gets the existing member, not a
    // copy.
    step([&] { find("a")->setValueFromDisplayString("item 2", column); });
    EXPECT_EQ(find("a")->valueForColumn(column).value<TLEnumerationMemberPtr>(), list->orderedMembers()[1]);
    EXPECT_EQ(find("a")->displayStringForColumn(column), "Item 2");
    // Unknown text leaves the cell empty; it does not add a member to the list.
    step([&] { find("b")->setValueFromDisplayString("no such value", column); });
    EXPECT_TRUE(column->type()->isEmptyValue(find("b")->valueForColumn(column)));
    // Renaming a member renames what every row shows; undo renames back.
    step([&] { list->orderedMembers()[1]->setName("Doing"); });
    EXPECT_EQ(find("a")->displayStringForColumn(column), "Doing");
    undo.undo();
    EXPECT_EQ(find("a")->displayStringForColumn(column), "Item 2");
}

TEST_F(PopUpList, InsertMoveAndRemoveUndoExactly) {
    TLEnumeration* list = column->enumeration();
    // Copies the shared pointer, so the member stays alive after it is removed from the list.
    auto first = list->orderedMembers()[0];
    step([&] { list->insertMember(TLEnumerationMember::create({}, "New"), 1); });
    EXPECT_EQ(names(), QStringList({"Item 1", "New", "Item 2", "Item 3"}));
    // The target index counts positions before the move: in a list of 4, index 4 means after the
    // last, and the member ends at rank 3.
    step([&] { list->moveMembers({first}, 4); });
    EXPECT_EQ(names(), QStringList({"New", "Item 2", "Item 3", "Item 1"}));
    EXPECT_EQ(first->rank(), 3);
    step([&] { find("c")->setValue(QVariant::fromValue(first), column); });
    step([&] { list->removeMembersObject(first); });
    EXPECT_EQ(first->rank(), -1);
    EXPECT_EQ(find("c")->displayStringForColumn(column), "Item 1"); // the row keeps its value
    // Three undos take back the removal, the row's value and the move, leaving just the insertion,
    // which the fourth undo removes.
    undo.undo();
    undo.undo();
    undo.undo();
    EXPECT_EQ(names(), QStringList({"Item 1", "New", "Item 2", "Item 3"}));
    undo.undo();
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 2", "Item 3"}));
    undo.redo();
    EXPECT_EQ(names(), QStringList({"Item 1", "New", "Item 2", "Item 3"}));
}

TEST_F(PopUpList, RanksAreObservable) {
    auto last = column->enumeration()->orderedMembers()[2];
    QList<int> ranks;
    // Prior alone already gives two callbacks. Each reads the current rank, so the list holds 2
    // from before the move and 0 from after it.
    auto observation = kit::observe(last.get(), TLEnumerationMemberRankBinding, kit::KeyValueObservingOption::Prior,
                                    [&](const kit::KeyValueChange&) { ranks << last->rank(); });
    step([&] { column->enumeration()->moveMembers({last}, 0); });
    EXPECT_EQ(ranks, QList<int>({2, 0})); // before and after
}

TEST_F(PopUpList, SortingByAPopUpColumnFollowsMemberRank) {
    TLEnumeration* list = column->enumeration();
    // Gives a the member of rank 2 and b the one of rank 0, so b sorts first.
    step([&] {
        find("a")->setValue(QVariant::fromValue(list->orderedMembers()[2]), column);
        find("b")->setValue(QVariant::fromValue(list->orderedMembers()[0]), column);
    });
    step([&] { root()->sortChildren(column, -1, false); });
    EXPECT_EQ(tree(), "b a c"); // c has no value: last
    // Now a's member has rank 0 and b's has moved down to 1, so sorting again swaps the two rows
    // although their values are unchanged.
    step([&] { list->moveMembers({list->orderedMembers()[2]}, 0); });
    step([&] { root()->sortChildren(column, -1, false); });
    EXPECT_EQ(tree(), "a b c");
}

} // namespace
