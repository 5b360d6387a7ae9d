/*
 * Drives an outline view with simulated clicks, keys, drags and direct calls, then checks the
 * rows, the selection, the model, undo and what the delegate was told. The tests start from one
 * small collapsed tree and mostly compare against the string from shown(), which puts one dot
 * before a topic for each level below the top and square brackets around selected rows. Row
 * numbers count only rows that are showing, so they shift as parents open and close. Shortcuts and
 * editor preferences are shared beyond a single view, so the tests that change them put them back
 * at the end.
 */
#include "Tests/Frameworks/TLView/OutlineViewFixture.h"

#include "Frameworks/TLDataTypes/TLTreeEditorPreferences.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Kit/TouchBar.h"
#include "Platform/Kit/TouchBarItem.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Records what the view tells its delegate.
class RecordingDelegate : public TLOutlineViewDelegate {
public:
    // Entries are kept in the order they arrive, so a test can compare the whole list to check a
    // sequence or just look for one entry.
    QStringList calls;
    void outlineViewRowDidSetIsExpanded(TLOutlineView*, TLOutlineRow* row, bool expanded) override {
        calls << QStringLiteral("expanded:%1:%2").arg(topic(row), expanded ? "YES" : "NO");
    }
    void outlineViewRowDidSetNoteExpanded(TLOutlineView*, TLOutlineRow* row, bool expanded) override {
        calls << QStringLiteral("note:%1:%2").arg(topic(row), expanded ? "YES" : "NO");
    }
    // Rows take their note state from the editor state as they are made (the window's controller does this).
    TLEditorState* state = nullptr;
    // Without a state this does nothing. It only ever turns a note on; a row whose item is not
    // marked keeps what it has.
    void outlineViewWillAddRow(TLOutlineView*, TLOutlineRow* row) override {
        if (state && state->itemNoteWithIDExpanded(row->item()->identifier()))
            row->setNoteExpanded(true);
    }
    // This call and its "did" partner surround the "expanded" entry when the user opens or closes
    // a row, as the disclosure test checks.
    void outlineViewUserWillChangeExpansionForRow(TLOutlineView*, TLOutlineRow* row) override {
        calls << "will:" + topic(row);
    }
    void outlineViewUserDidChangeExpansionForRow(TLOutlineView*, TLOutlineRow* row) override {
        calls << "did:" + topic(row);
    }
    void outlineViewDidEndEditing(TLOutlineView*, TLItemTreeNode*) override { calls << "endEditing"; }
    void outlineViewSetTitleForColumn(TLOutlineView*, const QString& title, const QString&) override {
        calls << "title:" + title;
    }
    void outlineViewSetColumnWidth(TLOutlineView*, double, const QString&, bool) override {
        // A single drag may report several widths, so a run of them is kept as one entry.
        if (calls.isEmpty() || calls.last() != "width")
            calls << "width";
    }
    void outlineViewNoteIconCellClickedInRow(TLOutlineView*, int row, Qt::KeyboardModifiers) override {
        calls << QStringLiteral("noteIcon:%1").arg(row);
    }
    QStringList defaultItemIdentifiersForOutlineView(TLOutlineView*, const QString& bar,
                                                     const QStringList& identifiers) override {
        // The print item is added to the general bar alone; the other bars keep the identifiers
        // the view proposes.
        return bar == OutlineViewGeneralTouchBarItemIdentifier ? identifiers + QStringList{"touchBar.Print"}
                                                               : identifiers;
    }
    std::shared_ptr<kit::TouchBarItem> outlineViewMakeTouchBarItem(TLOutlineView*, kit::TouchBar&,
                                                                   const QString& identifier) override {
        // An empty pointer says that the delegate has no item for this identifier.
        if (identifier != "touchBar.Print")
            return {};
        return TLOutlineView::buttonTouchBarItemWithIdentifier(identifier, "Print-TouchBarTemplate", nullptr, "Print",
                                                               nullptr, "printDocument:");
    }
    // Set by a test to refuse a command that the view would otherwise allow.
    bool denyIndent = false;
    bool actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                       const QList<TLItemTreeNode*>& nodes) override {
        // Only indenting is refused; other actions still get the answer of the base class.
        if (denyIndent && action == "indent:")
            return false;
        return TLOutlineViewDelegate::actionValidatorValidateAction(view, action, nodes);
    }

private:
    static QString topic(TLOutlineRow* row) { return row->item()->displayStringForOutlineColumn(); }
};

// Holds a with children a1 and a2, a2x under a2, b with child b1, and c. While collapsed the rows
// are a 0, b 1, c 2; once a is open they are a 0, a1 1, a2 2, b 3, c 4.
class OutlineView : public OutlineViewFixture {
public:
    // The delegate is installed after show(), so the record begins with the test's own actions and
    // can be compared as a whole. The view takes the focus for the key presses that follow.
    void SetUp() override {
        build({{0, "a"}, {1, "a1"}, {1, "a2"}, {2, "a2x"}, {0, "b"}, {1, "b1"}, {0, "c"}});
        show();
        view->setDelegate(&delegate);
        view->setFocus();
    }
    TLTableColumn* outlineColumn() { return view->defaultRowLayout()->outlineColumn(); }
    void expand(const QString& topic) { view->setNodeExpanded(node(topic), true); }
    RecordingDelegate delegate;
};

// --- Rows, disclosure and expansion

TEST_F(OutlineView, ShowsTopRowsAndDisclosureClicksExpandAndCollapse) {
    EXPECT_EQ(shown(), "a b c");
    const QRectF rowA = view->rectOfRow(0);
    // The disclosure sits at the start of the outline column.
    click(pointFor(QPointF(view->columnSpan(outlineColumn()).first + 8, rowA.center().y())));
    EXPECT_EQ(shown(), "a .a1 .a2 b c");
    // The order matters: the delegate hears of the user's intent first, then of the row's new
    // state, then that the change is done.
    EXPECT_EQ(delegate.calls, (QStringList{"will:a", "expanded:a:YES", "did:a"}));
    // The same point works again because a is the first row and does not move when its children
    // appear.
    click(pointFor(QPointF(view->columnSpan(outlineColumn()).first + 8, rowA.center().y())));
    EXPECT_EQ(shown(), "a b c");
    EXPECT_TRUE(state.itemWithIDExpanded(find("b")->identifier()) == false);
}

TEST_F(OutlineView, AltClickOnDisclosureExpandsTheWholeSubtree) {
    // Without Alt the click opens one level only; here a2x shows too, although a2 was never opened
    // by itself.
    click(pointFor(QPointF(view->columnSpan(outlineColumn()).first + 8, view->rectOfRow(0).center().y())),
          Qt::AltModifier);
    EXPECT_EQ(shown(), "a .a1 .a2 ..a2x b c");
}

TEST_F(OutlineView, RowsStackWithoutGapsAndHitTestingFindsThem) {
    expand("a");
    for (int row = 0; row < view->numberOfRows(); ++row) {
        const QRectF rect = view->rectOfRow(row);
        // Row 0 has no row above it to compare with.
        if (row > 0) {
            EXPECT_DOUBLE_EQ(rect.top(), view->rectOfRow(row - 1).bottom());
        }
        EXPECT_EQ(view->hitRowForPoint(rect.center()), row);
    }
    // Five units below the last row belong to no row, which is reported as -1.
    EXPECT_EQ(view->hitRowForPoint(QPointF(10, view->rectOfRow(view->numberOfRows() - 1).bottom() + 5)), -1);
    EXPECT_EQ(view->rowForNode(node("a2")), 2);
    EXPECT_EQ(view->nodeAtRow(2), node("a2"));
}

TEST_F(OutlineView, ChildrenAreIndentedUnderTheirParent) {
    expand("a");
    const double parentText = view->frameOfCellAtColumn(outlineColumn(), 0).left();
    const double childText = view->frameOfCellAtColumn(outlineColumn(), 1).left();
    // The distance between the text of a row and that of its child is exactly one level of
    // indentation.
    EXPECT_DOUBLE_EQ(childText - parentText, view->indentationPerLevel());
    // The document's indentation per level is its base style's, followed as it changes.
    outline.baseStyle()->setValue(30.0, TLLayoutStyles::itemChildIndentation(), true);
    // The parent's position measured earlier still serves, because a top row does not move when
    // the indentation of children changes.
    EXPECT_DOUBLE_EQ(view->frameOfCellAtColumn(outlineColumn(), 1).left() - parentText, 30);
}

TEST_F(OutlineView, LongTextWrapsAndANarrowerOutlineColumnMakesTheRowTaller) {
    // Sixty repeats make 300 characters, enough to need several lines at the starting width.
    find("b")->setValue(TLColumnType::richTextValue(QString("word ").repeated(60)), schema()->outlineColumn());
    view->layoutCells();
    const double wide = view->rectOfRow(1).height();
    // The factor of 1.5 asks for at least a real extra line, not just a small difference in
    // height.
    EXPECT_GT(wide, view->rectOfRow(0).height() * 1.5);
    // Filling is turned off so that the column keeps the 150 set next and is not stretched to the
    // view.
    view->setShouldFillAvailableWidth(false);
    outlineColumn()->setWidth(150);
    view->layoutCells();
    EXPECT_GT(view->rectOfRow(1).height(), wide);
}

TEST_F(OutlineView, FoldedRowsShowOneLineExceptTheEditedOne) {
    find("b")->setValue(TLColumnType::richTextValue(QString("word ").repeated(60)), schema()->outlineColumn());
    view->setShouldDrawFolded(true);
    view->layoutCells();
    // Folding cuts the long topic to the height of the short row a.
    EXPECT_DOUBLE_EQ(view->rectOfRow(1).height(), view->rectOfRow(0).height());
    // Opening the editor unfolds this row alone, so that the whole text can be seen while it is
    // changed.
    ASSERT_TRUE(view->editRow(1, outlineColumn(), nullptr));
    view->layoutCells();
    EXPECT_GT(view->rectOfRow(1).height(), view->rectOfRow(0).height() * 1.5);
}

TEST_F(OutlineView, ZoomScalesRowsOnScreen) {
    const QPoint before = pointFor(view->rectOfRow(2).topLeft());
    view->setUserScale(2.0);
    const QPoint after = pointFor(view->rectOfRow(2).topLeft());
    // A row that started at pixel 40 should now start near 80; the tolerance of 2 covers rounding
    // to whole pixels.
    EXPECT_NEAR(after.y(), before.y() * 2, 2);
    // Layout coordinates do not change with the zoom.
    EXPECT_EQ(view->hitRowForPoint(view->rectOfRow(2).center()), 2);
}

// --- Selection

TEST_F(OutlineView, ClicksSelectShiftExtendsControlToggles) {
    // With this on, the first click would open an editor and not merely select the row.
    view->setShouldEditOnFirstMouse(false);
    expand("a");
    std::vector<int> notified;
    auto token = center.addObserver(TLOutlineViewSelectionDidChangeNotification, view.get(),
                                    [&](const kit::Notification&) { notified.push_back(view->selectedRowCount()); });
    click(cellPoint(1, outlineColumn()));
    EXPECT_EQ(shown(), "a [.a1] .a2 b c");
    click(cellPoint(3, outlineColumn()), Qt::ShiftModifier);
    EXPECT_EQ(shown(), "a [.a1] [.a2] [b] c");
    click(cellPoint(2, outlineColumn()), Qt::ControlModifier);
    EXPECT_EQ(shown(), "a [.a1] .a2 [b] c");
    // One notification comes for each click, carrying the count at that moment: row 1 alone, then
    // rows 1 to 3, then the same without row 2.
    EXPECT_EQ(notified, (std::vector<int>{1, 3, 2}));
    // A click below the last row deselects.
    click(pointFor(QPointF(50, view->rectOfRow(4).bottom() + 20)));
    EXPECT_EQ(view->selectedRowCount(), 0);
}

TEST_F(OutlineView, SelectionCallsActBeforeReturning) {
    int notifications = 0;
    auto token = center.addObserver(TLOutlineViewSelectionDidChangeNotification, view.get(),
                                    [&](const kit::Notification&) { ++notifications; });
    view->selectRow(1);
    EXPECT_EQ(view->selectedNode(), node("b"));
    // The count is read straight after the call with no event processing between, so the
    // notification has to be posted before selectRow() returns.
    EXPECT_EQ(notifications, 1);
    // The second argument adds to the selection and keeps row 1.
    view->selectRow(2, true);
    EXPECT_EQ(view->sortedSelectedNodes(), (QList<TLItemTreeNode*>{node("b"), node("c")}));
    EXPECT_EQ(view->selectedRowSet(), (QSet<int>{1, 2}));
    // Two rows are selected, so there is no single one to return.
    EXPECT_EQ(view->singleSelectedNode(), nullptr);
    view->selectAll();
    EXPECT_EQ(view->selectedRowCount(), 3);
    view->deselectAll();
    EXPECT_EQ(view->selectedNode(), nullptr);
    // The four changes are the first row, the added row, selecting all and deselecting all.
    EXPECT_EQ(notifications, 4);
    view->selectColumn(outlineColumn(), false);
    EXPECT_EQ(view->selectedColumns(), QList<TLTableColumn*>{outlineColumn()});
}

// --- Keyboard

TEST_F(OutlineView, ArrowKeysMoveSelectAndExpand) {
    view->selectRow(0);
    key(Qt::Key_Down);
    EXPECT_EQ(shown(), "a [b] c");
    key(Qt::Key_Up);
    key(Qt::Key_Right); // expands a
    EXPECT_EQ(shown(), "[a] .a1 .a2 b c");
    key(Qt::Key_Right); // into its first child
    EXPECT_EQ(shown(), "a [.a1] .a2 b c");
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(shown(), "a [.a1] [.a2] b c");
    // From a selection of several rows, Down without Shift moves past the last one and leaves only
    // b selected.
    key(Qt::Key_Down);
    key(Qt::Key_Left); // b is collapsed: to its parent? b is a top row, stays
    EXPECT_EQ(shown(), "a .a1 .a2 [b] c");
    // Row 2 is a2 here, because a is still open.
    view->selectRow(2);
    key(Qt::Key_Left); // a2 collapsed: to its parent
    EXPECT_EQ(shown(), "[a] .a1 .a2 b c");
    key(Qt::Key_Left); // collapses a
    EXPECT_EQ(shown(), "[a] b c");
    key(Qt::Key_End);
    EXPECT_EQ(shown(), "a b [c]");
    key(Qt::Key_Home);
    EXPECT_EQ(shown(), "[a] b c");
}

TEST_F(OutlineView, KeyboardShortcutsFollowTheInstalledBindings) {
    // Equal sizes mean that no identifier lacks a default binding and no binding lacks an
    // identifier.
    EXPECT_EQ(TLOutlineView::keyboardShortcutIdentifiers().size(),
              TLOutlineView::defaultKeyboardShortcutBindings().size());
    EXPECT_EQ(TLOutlineView::localizedNameForKeyboardShortcutIdentifier("indent"), "Indent");
    view->selectRow(1);
    // Ctrl+] is the installed shortcut for indenting, and it makes b a child of a, the row above
    // it.
    key(Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(find("b")->parent(), find("a"));
    TLOutlineView::setKeyboardShortcut("Ctrl+Alt+O", "outdent");
    key(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(find("b")->parent(), root());
    // The binding is shared by all outline views, so the default goes back for the tests that
    // follow.
    TLOutlineView::setKeyboardShortcut(TLOutlineView::defaultKeyboardShortcutBindings().value("outdent"), "outdent");
}

TEST_F(OutlineView, TabIndentsShiftTabOutdentsDeleteRemovesWithUndo) {
    view->selectRow(1); // b
    key(Qt::Key_Tab);
    // The collapsed parent opens to receive b, so the selected row stays on screen.
    EXPECT_EQ(shown(), "a .a1 .a2 [.b] c");
    EXPECT_EQ(find("b")->parent(), find("a"));
    key(Qt::Key_Backtab);
    EXPECT_EQ(find("b")->parent(), root());
    // Outdenting puts b directly after its former parent, which is its old place at index 1.
    EXPECT_EQ(find("b")->indexInParent(), 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(find("b"), nullptr);
    // The selection passes to the row that followed the deleted one.
    EXPECT_EQ(shown(), "a .a1 .a2 [c]");
    undo.undo();
    EXPECT_NE(find("b"), nullptr);
    // Undo restores the position as well as the item.
    EXPECT_EQ(find("b")->indexInParent(), 1);
}

// --- Editing

TEST_F(OutlineView, ReturnEditsTheTopicTypingAndReturnCommitWithUndo) {
    std::vector<QString> posted;
    auto t1 = center.addObserver(TLOutlineViewWillBeginEditingNotification, view.get(),
                                 [&](const kit::Notification& n) { posted.push_back(n.name()); });
    auto t2 = center.addObserver(TLOutlineViewDidBeginEditingNotification, view.get(),
                                 [&](const kit::Notification& n) { posted.push_back(n.name()); });
    view->selectRow(2);
    // Return on a selected row opens its topic for editing and does not yet add a row.
    key(Qt::Key_Return);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingNode(), node("c"));
    EXPECT_EQ(view->editingColumn(), outlineColumn());
    EXPECT_EQ(posted, (std::vector<QString>{TLOutlineViewWillBeginEditingNotification,
                                            TLOutlineViewDidBeginEditingNotification}));
    // The caret starts at the end of the topic, so the typed text is appended to "c".
    type(" and more");
    // Escape ends the edit and keeps the typed text; it does not cancel it.
    key(Qt::Key_Escape);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(text("c and more", schema()->outlineColumn()), "c and more");
    EXPECT_TRUE(delegate.calls.contains("endEditing"));
    // One undo takes back the typed text and the topic is "c" again.
    undo.undo();
    EXPECT_NE(find("c"), nullptr);
}

TEST_F(OutlineView, ReturnInTheFieldEditorFollowsTheReturnPreference) {
    // The preference outlives this test, so its value is kept here and put back at the end.
    const int saved = TLTreeEditorPreferences::returnKeyAction();
    TLTreeEditorPreferences::setReturnKeyAction(0); // a new row after the edited one, edited next
    view->editRow(1, outlineColumn(), nullptr);
    key(Qt::Key_Return);
    ASSERT_TRUE(view->isEditing());
    type("new");
    key(Qt::Key_Escape);
    EXPECT_EQ(shown(), "a b [new] c");

    TLTreeEditorPreferences::setReturnKeyAction(2); // split at the caret
    // The range has start 1 and length 0, a caret after the "n". Return leaves "n" in the old row
    // and moves "ew" to a new one, which is then the row being edited.
    ASSERT_TRUE(view->editNode(node("new"), schema()->outlineColumn()->identifier(), kit::TextRange(1, 0)));
    key(Qt::Key_Return);
    key(Qt::Key_Escape);
    EXPECT_EQ(shown(), "a b n [ew] c");

    TLTreeEditorPreferences::setReturnKeyAction(1); // a line break inside the text
    view->editRow(0, outlineColumn(), nullptr);
    key(Qt::Key_Return);
    type("x");
    key(Qt::Key_Escape);
    // The line break and the "x" follow the old text within the same row, so no row is added.
    EXPECT_EQ(text("a\nx", schema()->outlineColumn()), "a\nx");
    TLTreeEditorPreferences::setReturnKeyAction(saved);
}

TEST_F(OutlineView, ClickOnTheSelectedRowEditsAndDiscardKeepsTheModel) {
    view->setShouldEditOnFirstMouse(false);
    click(cellPoint(0, outlineColumn()));
    EXPECT_FALSE(view->isEditing());
    // The first click selected the row; only a click on a row already selected begins editing.
    click(cellPoint(0, outlineColumn()));
    ASSERT_TRUE(view->isEditing());
    type("XYZ");
    view->discardEditing();
    EXPECT_FALSE(view->isEditing());
    // Discarding drops "XYZ", and the item keeps its topic.
    EXPECT_NE(find("a"), nullptr);
}

TEST_F(OutlineView, PushPartialEditsWritesWithoutEndingTheEdit) {
    // The range covers the one letter "b", so typing replaces it and does not add to it.
    ASSERT_TRUE(view->editNode(node("b"), schema()->outlineColumn()->identifier(), kit::TextRange(0, 1)));
    type("B");
    view->pushPartialEditsForSaving();
    EXPECT_TRUE(view->isEditing());
    // The new topic is already in the model while the editor is still open.
    EXPECT_NE(find("B"), nullptr);
    EXPECT_TRUE(view->commitEditing());
}

TEST_F(OutlineView, TabInTheFieldEditorNavigatesOrIndentsByPreference) {
    const bool saved = TLTreeEditorPreferences::tabShouldNavigateCells();
    TLTreeEditorPreferences::setTabShouldNavigateCells(true);
    view->editRow(0, outlineColumn(), nullptr);
    // The outline column is the only one, so the next cell is in the next row.
    key(Qt::Key_Tab);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingNode(), node("b"));

    TLTreeEditorPreferences::setTabShouldNavigateCells(false);
    // The preference is read at each key press, so the edit already open follows the new value.
    key(Qt::Key_Tab); // indents b under a, still editing it
    EXPECT_EQ(find("b")->parent(), find("a"));
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingNode(), node("b"));
    key(Qt::Key_Backtab);
    EXPECT_EQ(find("b")->parent(), root());
    TLTreeEditorPreferences::setTabShouldNavigateCells(saved);
}

TEST_F(OutlineView, CollapsingTheParentOfTheEditedRowCommitsTheEdit) {
    expand("a");
    ASSERT_TRUE(view->editRow(1, outlineColumn(), nullptr));
    type("!");
    // The edited row a1 disappears when a closes, so its text has to be written before its editor
    // goes away.
    view->setNodeExpanded(node("a"), false);
    EXPECT_FALSE(view->isEditing());
    EXPECT_NE(find("a1!"), nullptr);
}

TEST_F(OutlineView, RemovingTheEditedRowEndsTheEditWithoutWritingIt) {
    ASSERT_TRUE(view->editRow(1, outlineColumn(), nullptr));
    type("lost");
    // The item is deleted straight from the model, behind the view's back, while its editor is
    // open.
    find("b")->deleteFromParent();
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(shown(), "a c");
    // This topic would exist if the typed text had been written before the row went.
    EXPECT_EQ(find("blost"), nullptr);
}

// Rearranging makes new nodes; the edit must follow its row, not keep a node that no longer exists.
TEST_F(OutlineView, TheEditedRowIsFoundAgainAfterTheTreeIsRearranged) {
    ASSERT_TRUE(view->editRow(1, outlineColumn(), nullptr));
    view->treeController()->arrangeTree();
    EXPECT_EQ(view->editingRow(), 1);
    ASSERT_TRUE(view->editingNode());
    // The comparison is by item because the item survives the rearranging while its node is
    // replaced.
    EXPECT_EQ(view->editingNode()->directlyRepresentedObject(), find("b"));
    type("!");
    EXPECT_TRUE(view->commitEditing());
    EXPECT_NE(find("b!"), nullptr);
}

TEST_F(OutlineView, TreeEditsKeepTheSelectionOfTheSameRows) {
    view->selectRow(2);
    // c moves from index 2 to 0, and the selection follows the item, not the row number.
    view->performTreeEditsWithBlock([&] { root()->moveExistingItem(find("c"), 0); }, true);
    EXPECT_EQ(shown(), "[c] a b");
}

// --- Notes

TEST_F(OutlineView, NotesExpandInlineAndEditInPlace) {
    const double plain = view->rectOfRow(1).height();
    // Editing a note that is closed opens it first, which the delegate also hears about.
    ASSERT_TRUE(view->editNote(node("b"), kit::TextRange(0, 0)));
    EXPECT_TRUE(view->isEditingNote());
    EXPECT_TRUE(view->isNodeNoteExpanded(node("b")));
    type("A note for b");
    EXPECT_TRUE(view->commitEditing());
    EXPECT_EQ(TLColumnType::plainString(find("b")->valueForNoteColumn()), "A note for b");
    view->layoutCells();
    EXPECT_GT(view->rectOfRow(1).height(), plain * 1.5);
    EXPECT_TRUE(delegate.calls.contains("note:b:YES"));
    view->setNodeNoteExpanded(node("b"), false);
    view->layoutCells();
    // Closing the note returns the row to exactly its earlier height, with no space left behind.
    EXPECT_DOUBLE_EQ(view->rectOfRow(1).height(), plain);
    // Shown again when notes are inline and the row's note is expanded; hidden when notes are not inline.
    view->setNodeNoteExpanded(node("b"), true);
    view->setNotesDisplayedInline(false);
    view->layoutCells();
    EXPECT_DOUBLE_EQ(view->rectOfRow(1).height(), plain);
}

TEST_F(OutlineView, RowsTakeTheirNoteStateFromTheDelegateWhenFirstLaidOut) {
    find("c")->setValue(TLColumnType::richTextValue("note of c"), schema()->noteColumn());
    state.setItemNoteWithIDExpanded(find("c")->identifier(), true);
    // The delegate needs the state before reloadData(), since it is asked as the rows are made;
    // the rows built by show() were made without it.
    delegate.state = &state;
    view->reloadData();
    view->layoutCells();
    EXPECT_TRUE(view->isNodeNoteExpanded(node("c")));
    // Row b has no note and serves as the measure for a plain row.
    EXPECT_GT(view->rectOfRow(2).height(), view->rectOfRow(1).height() * 1.5);
}

// --- Commands through the responder chain

TEST_F(OutlineView, CommandsAreResponderActionsWithValidation) {
    for (const char* action :
         {"cut:", "copy:", "paste:", "indent:", "outdent:", "group:", "ungroup:", "delete:",
          "expandSelectionCompletely:", "collapseSelectionCompletely:", "checkSelection:", "uncheckSelection:"})
        EXPECT_TRUE(view->respondsToAction(action)) << action;
    // With nothing selected there is nothing to delete.
    view->deselectAll();
    EXPECT_FALSE(view->validateAction("delete:"));
    view->selectRow(0); // a: first row, cannot indent
    EXPECT_FALSE(view->validateAction("indent:"));
    // a has children that can be moved out, so ungrouping is possible even for the first row.
    EXPECT_TRUE(view->validateAction("ungroup:"));
    // b has a sibling above to move into, but as a top row it has no level to move out to.
    view->selectRow(1);
    EXPECT_TRUE(view->validateAction("indent:"));
    EXPECT_FALSE(view->validateAction("outdent:"));
    // The view would still allow the command, so the refusal comes from the delegate alone.
    delegate.denyIndent = true;
    EXPECT_FALSE(view->validateAction("indent:"));
    outline.setIsEditable(false);
    EXPECT_FALSE(view->validateAction("delete:"));
    // Copying changes nothing in the document, so it stays available when editing is off.
    EXPECT_TRUE(view->validateAction("copy:"));
}

TEST_F(OutlineView, GroupUngroupAndCheckCommands) {
    view->selectRow(1);
    view->selectRow(2, true);
    EXPECT_TRUE(view->tryToPerform("group:", nullptr));
    // b and c now sit inside one new item, which leaves a and the group at the top.
    ASSERT_EQ(root()->countOfChildren(), 2);
    TLItem* group = root()->childAtIndex(1);
    EXPECT_EQ(group->countOfChildren(), 2);
    EXPECT_EQ(view->selectedNode()->directlyRepresentedObject(), group);
    EXPECT_TRUE(view->tryToPerform("ungroup:", nullptr));
    EXPECT_EQ(root()->countOfChildren(), 3);
    // Ungrouping removes the group, puts both rows back at the top and selects them.
    EXPECT_EQ(shown(), "a [b] [c]");

    view->selectRow(0);
    view->tryToPerform("expandSelectionCompletely:", nullptr);
    EXPECT_EQ(shown(), "[a] .a1 .a2 ..a2x b c");
    // Row 1 is now a1, because a is open.
    view->selectRow(1);
    view->tryToPerform("checkSelection:", nullptr);
    EXPECT_EQ(find("a1")->stateInColumn(schema()->statusColumn()), TLCheckboxStateChecked);
    // Only one of the two children of a is checked, so the parent shows the mixed state.
    EXPECT_EQ(find("a")->stateInColumn(schema()->statusColumn()), TLCheckboxStateIndeterminate);
    view->selectRows({0, 1});
    // The selection holds a mixed and a checked row, which together count as mixed.
    EXPECT_EQ(view->calculatedStatusForSelection(), TLCheckboxStateIndeterminate);
    view->tryToPerform("uncheckSelection:", nullptr);
    EXPECT_EQ(find("a1")->stateInColumn(schema()->statusColumn()), TLCheckboxStateUnchecked);
}

TEST_F(OutlineView, CopyAndPasteRowsAsIndentedText) {
    // A pasteboard of its own keeps the test away from the system clipboard and from other tests.
    auto board = kit::Pasteboard::pasteboardWithUniqueName();
    view->setPasteboard(board);
    expand("a");
    view->selectRow(0);
    view->copy();
    // Each level adds one tab. a2x is copied although a2 is closed, so what is showing does not
    // limit what is copied.
    EXPECT_EQ(board->stringForType(kit::TypeIdentifiers::UTF8PlainText), "a\n\ta1\n\ta2\n\t\ta2x");
    view->selectRow(view->rowForNode(node("c")));
    view->paste();
    EXPECT_EQ(root()->countOfChildren(), 4);
    // Pasting with c selected puts the rows after it, at index 3 of the top level.
    TLItem* pasted = root()->childAtIndex(3);
    EXPECT_EQ(pasted->displayStringForOutlineColumn(), "a");
    EXPECT_EQ(pasted->countOfChildren(), 2);
    EXPECT_EQ(pasted->childAtIndex(1)->childAtIndex(0)->displayStringForOutlineColumn(), "a2x");
    EXPECT_EQ(view->selectedNode()->directlyRepresentedObject(), pasted);
    // The paste left its own row selected, so cutting removes just the copy and the original a
    // stays.
    view->cut();
    EXPECT_EQ(root()->countOfChildren(), 3);
}

TEST_F(OutlineView, TheTouchBarFollowsTheContext) {
    view->deselectAll();
    view->updateTouchBarForCurrentState(true);
    ASSERT_TRUE(view->touchBar());
    EXPECT_EQ(view->touchBar()->identifier(), OutlineViewGeneralTouchBarItemIdentifier);
    // The one item is the print button that the delegate adds to this bar.
    ASSERT_EQ(view->touchBar()->items().size(), 1);
    EXPECT_EQ(view->touchBar()->items().first()->action(), "printDocument:");
    view->selectRow(0);
    // From here on the bar changes by itself with the selection and the edit, without another call
    // to update it.
    EXPECT_EQ(view->touchBar()->identifier(), OutlineViewSelectedRowTouchBarItemIdentifier);
    view->editRow(0, outlineColumn(), nullptr);
    EXPECT_EQ(view->touchBar()->identifier(), OutlineViewEditingTouchBarItemIdentifier);
    view->commitEditing();
    view->selectColumn(outlineColumn(), false);
    EXPECT_EQ(view->touchBar()->identifier(), OutlineViewSelectedColumnTouchBarItemIdentifier);
    EXPECT_EQ(view->touchBar()->defaultItemIdentifiers(),
              (QStringList{OutlineViewAddColumnTouchBarItemIdentifier, OutlineViewRemoveColumnTouchBarItemIdentifier}));
    EXPECT_EQ(view->touchBar()->itemForIdentifier(OutlineViewAddColumnTouchBarItemIdentifier)->action(), "addColumn:");
}

// --- Drag and drop

TEST_F(OutlineView, DroppingRowsOntoARowMovesThemInside) {
    // The fraction says where in the row's height the pointer is: 0.5 means onto the row and 0.1
    // means above it.
    auto drop = [&](const QStringList& topics, int row, double fraction) {
        QStringList ids;
        for (const QString& topic : topics)
            ids << find(topic)->identifier();
        QMimeData mime;
        // The data is the identifiers of the dragged items, one on each line.
        mime.setData(TLOutlineViewRowsMimeType, ids.join('\n').toUtf8());
        const QRectF rect = view->rectOfRow(row);
        const QPoint point = pointFor(QPointF(60, rect.top() + rect.height() * fraction));
        // As a drag delivers them: enter, move, drop.
        QDragEnterEvent enter(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent event(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
        // The accepted flag tells whether the view took the drop.
        return event.isAccepted();
    };
    EXPECT_TRUE(drop({"c"}, 1, 0.5)); // onto b
    EXPECT_EQ(find("c")->parent(), find("b"));
    // b opens to show what it received, and c comes after the child already there.
    EXPECT_EQ(shown(), "a b .b1 [.c]");
    EXPECT_TRUE(drop({"a"}, 1, 0.1)); // above b
    // a was already directly above b, so the drop is accepted and its index stays 0.
    EXPECT_EQ(find("a")->indexInParent(), 0);
    // A row dropped onto its own child stays put.
    expand("a");
    // Row 1 is now a1, and moving a inside it would put the item within itself.
    EXPECT_FALSE(drop({"a"}, 1, 0.5));
    EXPECT_EQ(find("a")->parent(), root());
}

// --- Header

TEST_F(OutlineView, HeaderDragResizesAndDoubleClickEditsTheTitle) {
    view->setShouldFillAvailableWidth(false);
    TLOutlineHeaderView* header = view->headerView();
    ASSERT_TRUE(header->isVisible());
    // The press has to fall on the column's right edge, where a drag resizes the column.
    const int edge = int(view->columnSpan(outlineColumn()).second);
    const double before = outlineColumn()->width();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, 5));
    // The event is built by hand so that it reports the left button as held down during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + 40, 5), header->mapToGlobal(QPointF(edge + 40, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge + 40, 5));
    EXPECT_DOUBLE_EQ(outlineColumn()->width(), before + 40);
    EXPECT_TRUE(delegate.calls.contains("width"));

    QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(20, 5));
    ASSERT_TRUE(header->isEditing());
    auto* editor = header->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Selecting the old title first makes the typed one replace it.
    editor->selectAll();
    QTest::keyClicks(editor, "Task");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(header->isEditing());
    // The new title is reported to the delegate when Return ends the edit.
    EXPECT_TRUE(delegate.calls.contains("title:Task"));
}

TEST_F(OutlineView, DraggingAHeaderTitleMovesTheColumn) {
    view->setShouldFillAvailableWidth(false);
    TLTableColumn* topic = viewColumn("Topic");
    // The second column goes in at index 1, to the right of Topic, so that there is an order to
    // change.
    auto extra =
        std::make_shared<TLTableColumn>(view->defaultRowLayout(), "extra", TLTableColumnValueClass::String, QString());
    extra->setTitle("Extra");
    extra->setWidth(80);
    view->defaultRowLayout()->insertInTableColumns(extra, 1);
    TLOutlineHeaderView* header = view->headerView();
    // Twenty pixels inside the left edge the press lands on the title, away from the edges that
    // resize.
    const int from = int(view->columnSpan(extra.get()).first) + 20;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(from, 5));
    // The drag ends at x 30, in the left part of Topic, which puts the moved column before it.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 5), header->mapToGlobal(QPointF(30, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(view->defaultRowLayout()->tableColumnAtIndex(0), extra.get());
    EXPECT_EQ(view->defaultRowLayout()->tableColumnAtIndex(1), topic);
}

TEST_F(OutlineView, AutomaticHeaderModeHidesASingleColumnsHeader) {
    view->setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode::Automatic);
    // There is only one column at this point, so the automatic mode hides the header; the other
    // two modes do not depend on the number of columns.
    EXPECT_FALSE(view->isHeaderShown());
    view->setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode::Visible);
    EXPECT_TRUE(view->isHeaderShown());
    view->setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode::Hidden);
    EXPECT_FALSE(view->isHeaderShown());
}

TEST_F(OutlineView, ModelChangesReachTheViewAndMarginColorPosts) {
    // Index 0 places b0 ahead of the existing child b1.
    find("b")->makeChildAtIndex(0, TLColumnType::richTextValue("b0"));
    expand("b");
    EXPECT_EQ(shown(), "a b .b0 .b1 c");
    find("b")->deleteFromParent();
    // Deleting b takes its open children off the screen with it.
    EXPECT_EQ(shown(), "a c");
    int posted = 0;
    auto token = center.addObserver(TLOutlineViewMarginColorDidChangeNotification, view.get(),
                                    [&](const kit::Notification&) { ++posted; });
    view->setMarginColor(Qt::red);
    view->setMarginColor(Qt::red);
    // The second call sets the colour that is already there, so it posts nothing.
    EXPECT_EQ(posted, 1);
}

} // namespace
