#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace {

// Rows "A", "B", "C"; notes are given per test. The window is shown so that the panes have their sizes.
class NoteCommandsTest : public DocumentWindowTest {
protected:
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
    std::pair<QString, bool> validate(const char* action) {
        kit::MenuItem item(QStringLiteral("untitled"), QString::fromLatin1(action));
        const bool enabled = pane->validateItem(item);
        return {item.title(), enabled};
    }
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
    EXPECT_EQ(pane->_selectedNodesNotesStatusForNodes({node(2)}), quint64(1 | 8));
    pane->_collapseNotePane();
    EXPECT_EQ(pane->_selectedNodesNotesStatusForNodes({node(2)}), quint64(1 | 2 | 8));
    select({0});
    EXPECT_EQ(pane->_selectedNodesNotesStatusForClickedRow(view->rowForNode(node(1))), quint64(1 | 2 | 8 | 64));
}

TEST_F(NoteCommandsTest, ShowAndHideTitlesAndWhatTheyDo) {
    setNote(1, QStringLiteral("second"));
    setNote(2, QStringLiteral("third"));
    struct Step {
        std::vector<int> selection;
        const char* title;
        bool enabled;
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
    EXPECT_EQ(validate("toggleNoteVisibility:").first, "Hide Note");
    perform("toggleNoteVisibility:");
    EXPECT_FALSE(view->isEditingNote());
    EXPECT_FALSE(view->isNodeNoteExpanded(node(0)));
    EXPECT_EQ(view->selectedNode(), node(0));

    // In the pane the command opens and closes the pane, never a row's note.
    usePane();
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
    usePane();
    EXPECT_FALSE(validate("toggleAllNoteVisibility:").second) << "not in the pane";
}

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
    select({0});
    pane->noteIconCellClickedInRow(view->rowForNode(node(1)), Qt::NoModifier);
    EXPECT_EQ(view->selectedNode(), node(1)) << "another row's icon selects it";
    pane->noteIconCellClickedInRow(view->rowForNode(node(1)), Qt::NoModifier);
    EXPECT_FALSE(pane->editorState()->noteExpanded()) << "the selected row's icon collapses the pane";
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

    auto clickIcon = [&](int index) {
        const QRectF frame = view->frameOfCellAtColumn(icons, view->rowForNode(node(index)));
        const QPoint point(int(frame.center().x() * view->userScale()) - view->horizontalScrollBar()->value(),
                           int((frame.top() + 4) * view->userScale()) - view->verticalScrollBar()->value());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        settle();
    };
    clickIcon(1);
    EXPECT_TRUE(view->isNodeNoteExpanded(node(1)));
    clickIcon(1);
    EXPECT_FALSE(view->isNodeNoteExpanded(node(1)));

    TLColumn* note = document->outline()->baseSchema()->noteColumn();
    kit::MenuItem* noteItem = nullptr;
    for (kit::MenuItem* item : pane->showHideColumnsMenuItems())
        if (item->representedObject().value<kit::Observable*>() == note)
            noteItem = item;
    ASSERT_TRUE(noteItem);
    pane->hideColumn(noteItem);
    settle();
    EXPECT_TRUE(pane->editorState()->editorStateForColumn(note)->hidden());
    EXPECT_FALSE(layout->tableColumnWithIdentifier(QStringLiteral("noteIconColumnIdentifier")));
}

} // namespace
