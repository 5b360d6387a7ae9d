/*
 * Tests the note commands of an outline window: showing, hiding and editing notes by menu action
 * or icon click, with notes either inside the rows or in a separate pane. The fixture opens a
 * three-row document and keeps pointers to the pane controller, outline view and tree controller.
 * Its helpers write notes into the model, select rows, and validate or perform an action by name.
 * Tests then compare what the view, the editor state and the model report. Steps within a test
 * build on the state left by earlier ones, and settle() runs after changes so that pending work is
 * done before results are read.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <vector>

namespace {

// Rows "A", "B", "C"; notes are given per test. The window is shown so that the panes have their sizes.
class NoteCommandsTest : public DocumentWindowTest {
protected:
    // The base SetUp comes first because the document is made with its helpers. A failed assertion
    // here keeps the test body from running, so tests use the pointers without a null check.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        window = document->windowController();
        ASSERT_TRUE(window);
        window->window()->resize(800, 600);
        window->window()->show();
        settle();
        pane = window->tlContentViewController();
        view = pane->outlineView();
        tree = pane->treeController();
    }
    // Writes straight to the model, past the pane and the inline editor, so it can stand for a
    // change made elsewhere. It does not settle; tests that go on to read the pane do that
    // themselves.
    void setNote(int index, const QString& text) {
        row(*document, index)->setValueFromDisplayString(text, document->outline()->baseSchema()->noteColumn());
    }
    TLItemTreeNode* node(int index) const { return tree->nodeForObject(row(*document, index)); }
    void select(std::initializer_list<int> indexes) {
        QList<TLItemTreeNode*> nodes;
        for (int index : indexes)
            nodes << node(index);
        tree->setSelectedNodes(nodes);
        settle();
    }
    void usePane(bool collapsed = false) {
        pane->displayNotesInPane();
        settle();
        if (collapsed)
            pane->_collapseNotePane();
    }
    // The item starts with a title no command uses, so a test expecting "Show Note" fails if
    // validation did not set the title. A new item per call keeps one answer from leaking into the
    // next.
    std::pair<QString, bool> validate(const char* action) {
        kit::MenuItem item(QStringLiteral("untitled"), QString::fromLatin1(action));
        const bool enabled = pane->validateItem(item);
        return {item.title(), enabled};
    }
    // Sends the action without validating it first. The assertion returns from this helper only;
    // the test itself goes on after a failure.
    void perform(const char* action) {
        kit::MenuItem item(QString(), QString::fromLatin1(action));
        ASSERT_TRUE(pane->tryToPerform(QString::fromLatin1(action), &item));
        settle();
    }

    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLContentViewController* pane = nullptr;
    TLOutlineView* view = nullptr;
    ContentTreeController* tree = nullptr;
};

TEST(NoteStatus, AllNotesActionFromTheStatusWord) {
    // The status is a set of bits. A collapsed note (64) gives 1 for one row, 8 | 64 = 72, and for
    // several, 16 | 64 = 80. The pane bit (1) gives 0, and so does a single empty note, 8 | 32 =
    // 40, but adding 4 to that turns the 0 into 2. The results match the Alt-click tests below: 1
    // shows every note, 2 hides them, 0 does nothing.
    struct Case {
        quint64 status;
        int action;
    } cases[] = {{0, 0}, {8 | 1, 0}, {16 | 64, 1}, {8 | 64, 1}, {8 | 32, 0}, {8 | 32 | 4, 2}, {16, 2}, {8, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(TLContentViewController::allNotesActionForStatus(c.status), c.action) << c.status;
}

TEST_F(NoteCommandsTest, StatusWordsFollowModeSelectionAndNotes) {
    setNote(1, QStringLiteral("second"));
    setNote(2, QStringLiteral("third"));
    view->setNodeNoteExpanded(node(2), true);
    struct Case {
        std::vector<int> rows;
        quint64 status;
    } cases[] = {
        {{}, 32},            // nothing concerned has a note
        {{0}, 8 | 32},       // one row, empty note
        {{1}, 8 | 64},       // one collapsed note
        {{2}, 8},            // one open note
        {{1, 2}, 16 | 64},   // the collapsed one decides
        {{0, 2}, 16},
    };
    for (const Case& c : cases) {
        QList<TLItemTreeNode*> nodes;
        for (int index : c.rows)
            nodes << node(index);
        EXPECT_EQ(pane->_selectedNodesNotesStatusForNodes(nodes), c.status) << nodes.size();
    }
    usePane();
    // The same node gave 8 with notes inline. The pane adds 1, making 9, and collapsing the pane
    // adds 2 more, making 11.
    EXPECT_EQ(pane->_selectedNodesNotesStatusForNodes({node(2)}), quint64(1 | 8));
    pane->_collapseNotePane();
    EXPECT_EQ(pane->_selectedNodesNotesStatusForNodes({node(2)}), quint64(1 | 2 | 8));
    select({0});
    // A is selected but B's row is asked for: 1 + 2 + 8 + 64 = 75. Had the selection been used,
    // A's empty note would have brought in 32 instead of 64.
    EXPECT_EQ(pane->_selectedNodesNotesStatusForClickedRow(view->rowForNode(node(1))), quint64(1 | 2 | 8 | 64));
}

// The steps share one document, each starting from the notes the last one left. Showing B turns
// the next title for the same selection into "Hide Note", and the last two steps do the same in
// the plural for B and C.
TEST_F(NoteCommandsTest, ShowAndHideTitlesAndWhatTheyDo) {
    setNote(1, QStringLiteral("second"));
    setNote(2, QStringLiteral("third"));
    struct Step {
        std::vector<int> selection;
        const char* title;
        bool enabled;
        // Read only for enabled steps; for a disabled one the loop moves on before this check.
        bool expandedAfter; // of row 1 (when the command ran)
    } steps[] = {
        {{}, "Show Note", false, false},
        {{0}, "Show Note", false, false},           // an empty note, not edited
        {{1}, "Show Note", true, true},
        {{1}, "Hide Note", true, false},
        {{1, 2}, "Show Notes", true, true},
        {{1, 2}, "Hide Notes", true, false},
    };
    for (const Step& step : steps) {
        QList<TLItemTreeNode*> nodes;
        for (int index : step.selection)
            nodes << node(index);
        tree->setSelectedNodes(nodes);
        settle();
        const auto [title, enabled] = validate("toggleNoteVisibility:");
        EXPECT_EQ(title, QString::fromLatin1(step.title));
        EXPECT_EQ(enabled, step.enabled) << step.title;
        if (!enabled)
            continue;
        perform("toggleNoteVisibility:");
        EXPECT_EQ(view->isNodeNoteExpanded(node(1)), step.expandedAfter) << step.title;
    }
    // A note edited inline is closed again and the row selected.
    select({0});
    perform("toggleEditingNote:");
    ASSERT_TRUE(view->isEditingNote());
    // This same empty row gave a disabled "Show Note" in the steps above; being edited is what
    // makes the command apply to it.
    EXPECT_EQ(validate("toggleNoteVisibility:").first, "Hide Note");
    perform("toggleNoteVisibility:");
    EXPECT_FALSE(view->isEditingNote());
    EXPECT_FALSE(view->isNodeNoteExpanded(node(0)));
    EXPECT_EQ(view->selectedNode(), node(0));

    // In the pane the command opens and closes the pane, never a row's note.
    usePane();
    // B's note was left collapsed by the steps above, so the last check can tell that the pane
    // commands did not open it.
    select({1});
    EXPECT_EQ(validate("toggleNoteVisibility:").first, "Hide Note Pane");
    perform("toggleNoteVisibility:");
    EXPECT_FALSE(pane->editorState()->noteExpanded());
    EXPECT_EQ(validate("toggleNoteVisibility:").first, "Show Note Pane");
    perform("toggleNoteVisibility:");
    EXPECT_TRUE(pane->editorState()->noteExpanded());
    EXPECT_FALSE(view->isNodeNoteExpanded(node(1)));
}

TEST_F(NoteCommandsTest, EditNoteAndBackToTheOutline) {
    EXPECT_FALSE(validate("toggleEditingNote:").second) << "no single selection";
    select({1});
    // B has no note text here, yet the command is enabled: it can open an empty note for editing.
    EXPECT_EQ(validate("toggleEditingNote:"), std::make_pair(QStringLiteral("Edit Note"), true));
    perform("toggleEditingNote:");
    ASSERT_TRUE(view->isEditingNote());
    EXPECT_EQ(validate("toggleEditingNote:").first, "Edit Outline");
    perform("toggleEditingNote:");
    EXPECT_TRUE(view->isEditing());
    EXPECT_FALSE(view->isEditingNote());
    ASSERT_TRUE(view->fieldEditor());
    EXPECT_EQ(view->fieldEditor()->toPlainText(), "B");
    EXPECT_EQ(view->fieldEditor()->textCursor().position(), 1) << "the insertion point at the end";

    view->setCanChangeOutlineContent(false);
    EXPECT_FALSE(validate("toggleEditingNote:").second);
}

// Nothing is selected in this test, as the command works on the whole outline. Without any notes
// it keeps the "Show All Notes" title but is disabled.
TEST_F(NoteCommandsTest, AllNotesAtOnce) {
    EXPECT_EQ(validate("toggleAllNoteVisibility:"), std::make_pair(QStringLiteral("Show All Notes"), false));
    setNote(0, QStringLiteral("first"));
    setNote(2, QStringLiteral("third"));
    EXPECT_EQ(validate("toggleAllNoteVisibility:"), std::make_pair(QStringLiteral("Show All Notes"), true));
    perform("toggleAllNoteVisibility:");
    EXPECT_TRUE(view->isNodeNoteExpanded(node(0)) && view->isNodeNoteExpanded(node(2)));
    EXPECT_EQ(validate("toggleAllNoteVisibility:"), std::make_pair(QStringLiteral("Hide All Notes"), true));
    perform("toggleAllNoteVisibility:");
    EXPECT_FALSE(view->isNodeNoteExpanded(node(0)) || view->isNodeNoteExpanded(node(2)));
    // A and C still have their notes, so it is the pane mode alone that disables the command.
    usePane();
    EXPECT_FALSE(validate("toggleAllNoteVisibility:").second) << "not in the pane";
}

// Calls the icon handler directly with a row and modifiers, which leaves out hit testing; the next
// test goes through the mouse. In the pane, a click selects a row or folds the pane instead of
// opening the row's note.
TEST_F(NoteCommandsTest, NoteIconClicksInlineAndInThePane) {
    setNote(1, QStringLiteral("second"));
    setNote(2, QStringLiteral("third"));
    const int r1 = view->rowForNode(node(1));
    pane->noteIconCellClickedInRow(r1, Qt::NoModifier);
    EXPECT_TRUE(view->isNodeNoteExpanded(node(1)));
    pane->noteIconCellClickedInRow(view->rowForNode(node(1)), Qt::NoModifier);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(1)));
    // Option-click on a collapsed note shows every note; on an open one hides them; on an empty one does nothing.
    pane->noteIconCellClickedInRow(r1, Qt::AltModifier);
    EXPECT_TRUE(view->isNodeNoteExpanded(node(1)) && view->isNodeNoteExpanded(node(2)));
    pane->noteIconCellClickedInRow(view->rowForNode(node(2)), Qt::AltModifier);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(1)) || view->isNodeNoteExpanded(node(2)));
    pane->noteIconCellClickedInRow(view->rowForNode(node(0)), Qt::AltModifier);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(0)));
    // An empty note's icon starts editing it; a second click closes it.
    pane->noteIconCellClickedInRow(view->rowForNode(node(0)), Qt::NoModifier);
    ASSERT_TRUE(view->isEditingNote());
    pane->noteIconCellClickedInRow(view->rowForNode(node(0)), Qt::NoModifier);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(0)));

    usePane();
    // Selecting A first makes B's icon belong to another row; the second click on B then finds its
    // row already selected.
    select({0});
    pane->noteIconCellClickedInRow(view->rowForNode(node(1)), Qt::NoModifier);
    EXPECT_EQ(view->selectedNode(), node(1)) << "another row's icon selects it";
    pane->noteIconCellClickedInRow(view->rowForNode(node(1)), Qt::NoModifier);
    EXPECT_FALSE(pane->editorState()->noteExpanded()) << "the selected row's icon collapses the pane";
    // The pane is collapsed at this point, so one click has two effects: it opens the pane and
    // selects C.
    pane->noteIconCellClickedInRow(view->rowForNode(node(2)), Qt::NoModifier);
    EXPECT_TRUE(pane->editorState()->noteExpanded());
    EXPECT_EQ(view->selectedNode(), node(2));
}

// The window shows the note column as its note-icon column, after the cell columns; the mouse on a row's icon
// opens and closes its note, and View > Columns > Note hides the column.
TEST_F(NoteCommandsTest, TheNoteIconColumnIsShownAndAnswersTheMouse) {
    setNote(1, QStringLiteral("second"));
    settle();
    TLRowLayout* layout = view->defaultRowLayout();
    TLTableColumn* icons = layout->tableColumnWithIdentifier(QStringLiteral("noteIconColumnIdentifier"));
    ASSERT_TRUE(icons);
    EXPECT_TRUE(icons->isNoteIconColumn());
    EXPECT_EQ(layout->indexOfTableColumn(icons), layout->countOfTableColumns() - 1);

    // Turns a cell's frame into a viewport point: scale first, then take off the scroll offset. A
    // centre at x 300 with scale 1.5 and a scroll of 50 lands on 400. The vertical aim is 4 units
    // below the row's top rather than its middle, so it stays in the top part when an open note
    // makes the row taller.
    auto clickIcon = [&](int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRectF frame = view->frameOfCellAtColumn(icons, view->rowForNode(node(index)));
        const QPoint point(int(frame.center().x() * view->userScale()) - view->horizontalScrollBar()->value(),
                           int((frame.top() + 4) * view->userScale()) - view->verticalScrollBar()->value());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, point);
        settle();
    };
    clickIcon(1);
    EXPECT_TRUE(view->isNodeNoteExpanded(node(1)));
    clickIcon(1);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(1)));
    // Alt is Option: a collapsed note's icon opens every note, an open one's closes them all.
    setNote(2, QStringLiteral("third"));
    settle();
    clickIcon(1, Qt::AltModifier);
    EXPECT_TRUE(view->isNodeNoteExpanded(node(1)) && view->isNodeNoteExpanded(node(2)));
    clickIcon(2, Qt::AltModifier);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(1)) || view->isNodeNoteExpanded(node(2)));

    TLColumn* note = document->outline()->baseSchema()->noteColumn();
    kit::MenuItem* noteItem = nullptr;
    // The item is found by the column it represents, not by its title, so the wording of the menu
    // does not matter.
    for (kit::MenuItem* item : pane->showHideColumnsMenuItems())
        if (item->representedObject().value<kit::Observable*>() == note)
            noteItem = item;
    ASSERT_TRUE(noteItem);
    pane->hideColumn(noteItem);
    settle();
    EXPECT_TRUE(pane->editorState()->editorStateForColumn(note)->hidden());
    EXPECT_FALSE(layout->tableColumnWithIdentifier(QStringLiteral("noteIconColumnIdentifier")));
}

// The pane tells the row it shows that its note is shown outside the outline, and tells it again when it stops:
// across selection changes and going inline and back, every start is matched by a stop.
TEST_F(NoteCommandsTest, ThePaneTellsTheRowItShowsInPairs) {
    setNote(0, QStringLiteral("first"));
    TLColumn* noteColumn = document->outline()->baseSchema()->noteColumn();
    TLItem* a = row(*document, 0);
    TLItem* b = row(*document, 1);
    // B starts without any note value. This is checked because showing B in the pane is expected
    // to give it one, which is tested after the steps.
    EXPECT_FALSE(b->valueForColumn(noteColumn).isValid());
    usePane();
    struct Step {
        const char* what;
        std::function<void()> act;
        int a, b;
    };
    // Each step starts where the last ended, and the two numbers are the counts expected
    // afterwards. Going from A to B must lower A from 1 to 0 and raise B from 0 to 1; a missed
    // stop would leave A at 1. Two selected rows count as showing neither.
    const std::vector<Step> steps = {
        {"A selected", [&] { select({0}); }, 1, 0},
        {"B selected", [&] { select({1}); }, 0, 1},
        {"both selected", [&] { select({0, 1}); }, 0, 0},
        {"B again", [&] { select({1}); }, 0, 1},
        {"notes inline", [&] { pane->displayNotesInline(); settle(); }, 0, 0},
        {"back to the pane", [&] { pane->displayNotesInPane(); settle(); }, 0, 1},
        {"nothing selected", [&] { select({}); }, 0, 0},
        {"A once more", [&] { select({0}); }, 1, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(a->nonInlineNoteDisplayCount(), step.a) << step.what;
        EXPECT_EQ(b->nonInlineNoteDisplayCount(), step.b) << step.what;
    }
    EXPECT_TRUE(b->valueForColumn(noteColumn).isValid()) << "a row shown in the pane holds a note";
    // A is the row shown after the last step, and "first" has five characters, so an empty range
    // at 5 is its end.
    EXPECT_EQ(pane->noteTextView()->selectedRange(), kit::TextRange(5, 0)) << "the insertion point at the end";

    select({0, 1});
    EXPECT_FALSE(pane->noteTextView()->isEditable());
    EXPECT_TRUE(pane->noteTextView()->toPlainText().isEmpty());

    select({0});
    // The count must be 1 before closing, or the 0 checked afterwards would prove nothing.
    ASSERT_EQ(a->nonInlineNoteDisplayCount(), 1);
    // Held here: closing frees the document's rows.
    const std::shared_ptr<TLItem> shown = a->shared_from_this();
    // From here on the row is read only through the shared pointer taken above; a and b may point
    // to freed items.
    document->close();
    settle();
    EXPECT_EQ(shown->nonInlineNoteDisplayCount(), 0) << "closing the window stops the display";
}

// A note shown in the pane and changed elsewhere (an undo, a script) shows the new text; typing goes on from it
// rather than writing the old text back.
TEST_F(NoteCommandsTest, TheNotePaneFollowsChangesMadeElsewhere) {
    setNote(0, QStringLiteral("milk"));
    usePane();
    select({0});
    TLContentNoteTextView* note = pane->noteTextView();
    TLColumn* noteColumn = document->outline()->baseSchema()->noteColumn();
    auto noteText = [&] { return row(*document, 0)->displayStringForColumn(noteColumn); };
    // A real click gives the note the focus the key events below rely on. It lands near the start
    // of the text, hence the Ctrl+End before typing.
    QTest::mouseClick(note->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_TRUE(note->isOrContainsFirstResponder());
    QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(note, QStringLiteral(" eggs"));
    settle();
    EXPECT_EQ(noteText(), QStringLiteral("milk eggs"));

    setNote(0, QStringLiteral("bread"));
    settle();
    EXPECT_EQ(note->toPlainText(), QStringLiteral("bread"));
    QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
    // Had the pane kept its old text, this key would write "milk eggs!" over "bread".
    QTest::keyClicks(note, QStringLiteral("!"));
    settle();
    EXPECT_EQ(noteText(), QStringLiteral("bread!"));

    // Only two things are required of the undo: the pane agrees with the model, and the last
    // typing is gone. How far back one undo reaches is left open.
    document->undoManager()->undo();
    settle();
    EXPECT_EQ(note->toPlainText(), noteText()) << "an undo shows in the pane";
    EXPECT_NE(noteText(), QStringLiteral("bread!"));

    // Ctrl+Tab types a tab too.
    const QString before = noteText();
    QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(note, Qt::Key_Tab, Qt::ControlModifier);
    settle();
    EXPECT_EQ(noteText(), before + QLatin1Char('\t'));
    EXPECT_TRUE(note->isOrContainsFirstResponder());
}

// The pane's spell-checking setting is the window's; Edit Note sent along the responder chain from the note
// returns to the outline.
TEST_F(NoteCommandsTest, TheNoteTextViewAnswersThroughItsWindow) {
    setNote(0, QStringLiteral("milk"));
    usePane();
    select({0});
    TLContentNoteTextView* note = pane->noteTextView();
    // Set on the text view but read back from the pane's editor state as well, so both must hold
    // the same value. Off and on are both tried so that a default cannot pass by chance.
    note->setContinuousSpellCheckingEnabled(false);
    EXPECT_FALSE(pane->editorState()->continuousSpellCheckingEnabled());
    EXPECT_FALSE(note->isContinuousSpellCheckingEnabled());
    note->setContinuousSpellCheckingEnabled(true);
    EXPECT_TRUE(pane->editorState()->continuousSpellCheckingEnabled());
    EXPECT_FALSE(pane->noteTextViewDoCommandBySelector(note, QStringLiteral("moveUp:")));

    ASSERT_TRUE(window->window()->makeFirstResponder(note));
    EXPECT_EQ(validate("toggleEditingNote:").first, QStringLiteral("Edit Outline"));
    kit::Responder* responder = kit::Responder::nearestResponder(note);
    ASSERT_TRUE(responder);
    bool performed = false;
    // Walks up from the note and stops at the first responder that performs the action. Without
    // the stop, a second responder could toggle again and undo the move to the outline.
    for (kit::Responder* r = responder; r && !performed; r = r->nextResponder())
        performed = r->tryToPerform(QStringLiteral("toggleEditingNote:"), nullptr);
    settle();
    EXPECT_TRUE(performed);
    EXPECT_TRUE(view->isEditing()) << "the row's first cell is edited";
    EXPECT_FALSE(note->isOrContainsFirstResponder());
}

// Another window in front (the spelling panel) leaves the note's selection as it is; leaving the note for the
// outline ends the edit and clears it.
TEST_F(NoteCommandsTest, TheNoteKeepsItsSelectionWhileAnotherWindowIsInFront) {
    setNote(0, QStringLiteral("Remeber milk"));
    usePane();
    select({0});
    TLContentNoteTextView* note = pane->noteTextView();
    window->window()->activateWindow();
    QTest::mouseClick(note->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    settle();
    ASSERT_TRUE(note->isOrContainsFirstResponder());
    // Covers "Remeber", the first seven characters of the note.
    note->setSelectedRange(kit::TextRange(0, 7));
    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    // A precondition: if activation did not pass to the other window, the selection check after it
    // would hold without testing anything.
    ASSERT_FALSE(window->window()->isActiveWindow());
    EXPECT_EQ(note->selectedRange(), kit::TextRange(0, 7));
    window->window()->activateWindow();
    settle();
    // Moving the focus inside the window ends the edit, unlike losing activation. The selection
    // then falls back to an empty range at 0.
    ASSERT_TRUE(window->window()->makeFirstResponder(view));
    settle();
    EXPECT_EQ(note->selectedRange(), kit::TextRange(0, 0));
}

} // namespace
