/*
 * Drives an enumeration editor and its outline view with real key events, drops and direct calls,
 * over a column whose list starts as Item 1, Item 2 and Item 3. Keys sent to the view pass through
 * the editor to the model, and the tests then compare the model's order with the rows the view
 * displays. Each key runs in its own undo group, so a single undo takes back one keystroke. The
 * list must be set on the editor, and the view shown and focused, before the first key is sent.
 */
#include "App/Inspectors/TLEnumerationEditor.h"
#include "App/Inspectors/TLEnumerationOutlineView.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EnumerationEditorTest : public ModelFixture {
public:
    void SetUp() override {
        build({{0, "row"}});
        step([&] {
            column = schema()->makeUntitledColumnWithTypeIdentifier(TLEnumerationColumnTypeIdentifier, true, nullptr,
                                                                    nullptr);
        });
        // Drops whatever creating the column recorded, so undo() and undoActionName() in a test
        // can only concern the test's own edits.
        undo.removeAllActions();
        list = column->enumeration();
        editor.setOutlineView(&view);
        editor.setEnumeration(list);
        view.resize(200, 200);
        view.show();
        // The rename test finds its text field through QApplication::focusWidget(), which is null
        // unless a window of this application is active and holds the focus.
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    // Runs before the fixture's members are destroyed, so the editor lets go of the list while the
    // list and the view both still exist.
    void TearDown() override { editor.setEnumeration(nullptr); }
    QStringList names() const {
        QStringList result;
        for (const auto& member : list->orderedMembers())
            result << member->name();
        return result;
    }
    // Reads the rows through the view's own model rather than the list, so comparing it with
    // names() catches a view that was not refreshed after a change.
    QStringList shown() const {
        QStringList result;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            result << view.model()->index(row, 0).data().toString();
        return result;
    }
    // Rows are positions in the order at the time of the call, so the same number can mean another
    // member after a move or a paste.
    void select(const QList<int>& rows) {
        QList<TLEnumerationMemberPtr> members;
        for (int row : rows)
            members << list->orderedMembers().at(row);
        editor.setSelectedMembers(members);
    }
    // Keys reach the list through the event loop, one undo group per key as the application's dispatch makes.
    void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        step([&] { QTest::keyClick(target, key, modifiers); });
    }

    TLColumn* column = nullptr;
    TLEnumeration* list = nullptr;
    TLEnumerationEditor editor;
    TLEnumerationOutlineView view;
};

TEST_F(EnumerationEditorTest, CopyJoinsNamesAndPasteAddsTheWholeStringAsOneSelectedValue) {
    select({0, 1, 2});
    key(&view, Qt::Key_C, Qt::ControlModifier);
    auto pasteboard = kit::Pasteboard::generalPasteboard();
    EXPECT_EQ(pasteboard->stringForType(kit::PasteboardType::String), "Item 1\nItem 2\nItem 3");

    // With only row 0 selected the insertion point is row 1, so the pasted text becomes the second
    // value. Its line breaks stay inside that one name: the list grows from three members to four,
    // not six.
    select({0});
    key(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 1\nItem 2\nItem 3", "Item 2", "Item 3"}));
    EXPECT_EQ(shown(), names());
    ASSERT_EQ(editor.selectedMembers().size(), 1);
    EXPECT_EQ(editor.selectedMembers().first(), list->orderedMembers().at(1));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows().first().row(), 1);

    // Without plain text nothing is pasted.
    auto empty = kit::Pasteboard::pasteboardWithUniqueName();
    empty->declareTypes({QStringLiteral("org.tandrel.other")}, nullptr);
    EXPECT_TRUE(editor.pasteItemsFromPasteboard(*empty, editor.insertionLocationAfterSelection()).isEmpty());
    EXPECT_EQ(list->countOfMembers(), 4);
    empty->releaseGlobally();
}

TEST_F(EnumerationEditorTest, OnlyMovesUpAndDownArePerformedAndRanksFollow) {
    const QList<TLTreeNode*> middle{editor.rootNode()->childAtIndex(1)};
    using Edit = TLEnumerationEditor::Edit;
    // The list is flat, so edits that change nesting are refused whatever is selected, and so is
    // Duplicate.
    for (Edit edit : {Edit::Indent, Edit::Outdent, Edit::Group, Edit::Ungroup, Edit::Duplicate})
        EXPECT_FALSE(editor.canPerformEdit(edit, middle));
    EXPECT_TRUE(editor.canPerformEdit(Edit::ReorganizeUp, middle));
    EXPECT_TRUE(editor.canPerformEdit(Edit::ReorganizeDown, middle));
    EXPECT_FALSE(editor.canPerformEdit(Edit::ReorganizeUp, {editor.rootNode()->childAtIndex(0)}));

    // The selection follows the moved member, so no new select() is needed between keys: Item 3
    // goes from index 2 to 1, then 0, then back to 1.
    select({2});
    key(&view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 3", "Item 2"}));
    key(&view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"Item 3", "Item 1", "Item 2"}));
    key(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 3", "Item 2"}));
    EXPECT_EQ(shown(), names());
    // A move renumbers the members, leaving ranks 0, 1, 2 without gaps or repeats.
    for (int i = 0; i < list->countOfMembers(); ++i)
        EXPECT_EQ(list->orderedMembers().at(i)->rank(), i);
    EXPECT_EQ(editor.selectedMembers().first()->name(), "Item 3");
    // Takes back the Down key alone, which returns the order that the second Up had left.
    undo.undo();
    EXPECT_EQ(names(), QStringList({"Item 3", "Item 1", "Item 2"}));
    EXPECT_EQ(shown(), names());
}

TEST_F(EnumerationEditorTest, ADropInsideAValueLandsAfterIt) {
    // Dragging "Item 1" onto "Item 3": after it, at the top level.
    QMimeData* data = view.model()->mimeData({view.model()->index(0, 0)});
    const QModelIndex onto = view.model()->index(2, 0);
    // Child 0 inside Item 3 is no valid place, as values have no children. It becomes a place
    // under the root, one past the target: 2 + 1 = 3.
    const TLTreeNodeInsertionLocation inside{editor.rootNode()->childAtIndex(2), 0};
    const TLTreeNodeInsertionLocation after = editor.draggingLocationForLocation(inside);
    EXPECT_EQ(after.parent, editor.rootNode());
    EXPECT_EQ(after.childIndex, 3);
    // From another program the text becomes one new value after the target.
    step([&] { view.model()->dropMimeData(data, Qt::CopyAction, -1, 0, onto); });
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 2", "Item 3", "Item 1"}));
    delete data;
    // A move of the list's own rows.
    step([&] { editor.performMoveNodes({editor.rootNode()->childAtIndex(0)}, after); });
    EXPECT_EQ(names(), QStringList({"Item 2", "Item 3", "Item 1", "Item 1"})); // names may repeat
}

TEST_F(EnumerationEditorTest, DeletionIsOneNamedStepAndAReadOnlyOutlineDeletesNothing) {
    select({0, 2});
    key(&view, Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList({"Item 2"}));
    EXPECT_EQ(undo.undoActionName(), "Delete Item");
    undo.undo();
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 2", "Item 3"}));
    EXPECT_EQ(shown(), names());

    outline.setIsEditable(false);
    EXPECT_FALSE(editor.isEditable());
    // Rows can still be selected in a read-only outline, so the keys below have a target and it is
    // the editor that must refuse them.
    select({0});
    EXPECT_FALSE(editor.canDeleteSelectedRows());
    key(&view, Qt::Key_Delete);
    key(&view, Qt::Key_V, Qt::ControlModifier);
    key(&view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"Item 1", "Item 2", "Item 3"}));
    EXPECT_FALSE(view.model()->flags(view.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    outline.setIsEditable(true);
}

TEST_F(EnumerationEditorTest, ReturnEndsTheEditAndTabMovesToTheNextCell) {
    select({0});
    key(&view, Qt::Key_Return);
    ASSERT_TRUE(view.isEditingName());
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, "First");
    key(field, Qt::Key_Tab);
    EXPECT_EQ(names().first(), "First");
    ASSERT_TRUE(view.isEditingName());
    EXPECT_EQ(view.currentIndex().row(), 1);
    // Fetched again because the earlier pointer belongs to the cell that Tab has just committed.
    field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, "First");
    key(field, Qt::Key_Return);
    EXPECT_FALSE(view.isEditingName());
    EXPECT_EQ(names(), QStringList({"First", "First", "Item 3"}));
    EXPECT_EQ(undo.undoActionName(), QString()); // renames are the model's own steps

    // Not editing, Tab still moves between cells (never indents).
    select({1});
    key(&view, Qt::Key_Tab);
    EXPECT_TRUE(view.isEditingName());
    EXPECT_EQ(view.currentIndex().row(), 2);
}

} // namespace
