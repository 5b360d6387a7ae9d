// Cell editing commands: joining rows with Backspace and Delete, removing empty rows, the date and time commands,
// and the clean-up of pasted styled text. The joins are tried on the delegate with a table of cells, then as the
// user does them, with keys, menus and a saved file.
#include "App/Content/ContentTreeController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Tests/App/Content/OutlineTypingSupport.h"
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QMimeData>

namespace {

using A = VSStyleAttribute;

// Rows P and S under the root, in a window whose columns are the topic, Effort (number), Done (check box) and
// Remark (text), in that order.
class CellEditing : public OutlineTyping {
public:
    void SetUp() override {
        OutlineTyping::SetUp();
        document = makeDocument({QStringLiteral("P"), QStringLiteral("S")});
        TLOutline* outline = document->outline();
        kit::UndoManager* undo = outline->undoManager();
        // The columns are part of the setup, so they are added without undo registration: a Ctrl+Z
        // in a test must not take them away. The history is cleared once more after activation, so
        // a test starts with nothing to undo.
        undo->disableUndoRegistration();
        effort = addColumn(TLNumberColumnType::shared(), QStringLiteral("Effort"));
        done = addColumn(TLCheckboxColumnType::shared(), QStringLiteral("Done"));
        remark = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Remark"));
        undo->enableUndoRegistration();
        window()->window()->resize(900, 600);
        activate(*document);
        undo->removeAllActions();
    }
    // Works on whatever document is current, which the join test relies on when it swaps
    // documents.
    TLColumn* addColumn(const TLColumnType* type, const QString& title) {
        return addTitledColumn(document->outline()->baseSchema(), type, title);
    }
    TLWindowController* window() const { return document->windowController(); }
    ContentTreeController* tree() const { return window()->treeController(); }
    TLOutlineView* view() const { return window()->outlineView(); }
    TLColumn* topic() const { return document->outline()->baseSchema()->outlineColumn(); }
    // Rows are looked up by position at each call and not kept, so p() and s() follow a swapped
    // document and an undone join. A test that must recognise the same row after a change keeps
    // the pointer itself.
    TLItem* p() const { return row(*document, 0); }
    TLItem* s() const { return row(*document, 1); }
    TLItemTreeNode* nodeOf(TLItem* item) const { return tree()->nodeForObject(item); }
    // Goes from the model column to its identifier through the tree controller's column map, then
    // to the view column of that identifier in the default row layout. The merge calls take view
    // columns, while the tests think in model columns.
    TLTableColumn* viewColumnOf(const TLColumn* column) const {
        return view()->defaultRowLayout()->tableColumnWithIdentifier(
            tree()->columnMap()->viewColumnIdentifierForModelColumn(column));
    }
    static QString text(TLItem* item, TLColumn* column) { return item->displayStringForColumn(column); }
    // A null string and an empty one are different here. QString() stores an invalid value, so the
    // cell has no text at all; "" stores a rich text of length 0. The join and delete tests use
    // both.
    void setText(TLItem* item, TLColumn* column, const QString& value) const {
        item->setValue(value.isNull() ? QVariant() : TLColumnType::richTextValue(value), column);
    }

    std::shared_ptr<TLDocument> document;
    // These point into the document whose schema they were added to, so they have to be set anew
    // whenever another document takes its place.
    TLColumn* effort = nullptr;
    TLColumn* done = nullptr;
    TLColumn* remark = nullptr;
};

// The joined row keeps P's cells before the merge column and takes S's cells after it. So P must
// have nothing right of that column and S nothing left of it. In the merge column itself two texts
// can be joined, but two numbers cannot. Check boxes outside the merge column must have equal
// states.
TEST_F(CellEditing, RowsJoinOnlyWhenTheCellsBetweenTheJunctionAndTheMergeColumnAreEmpty) {
    // "Left" and "right" in the cases below depend on this order, so it is checked first.
    ASSERT_EQ(document->outline()->baseSchema()->columnsSortedByRankInEditorState(window()->editorState(), false),
              (QList<TLColumn*>{topic(), effort, done, remark}));
    struct Case {
        const char* name;
        std::function<void(CellEditing&)> prepare;
        // Null stands for the topic column, which is reached through a method and so has no field
        // to point to.
        TLColumn* CellEditing::*mergeColumn;
        bool joins;
    };
    const std::vector<Case> cases = {
        {"topic, nothing else", {}, nullptr, true},
        {"topic, P has an effort", [](CellEditing& t) { t.p()->setValue(3.0, t.effort); }, nullptr, false},
        {"topic, S has an effort", [](CellEditing& t) { t.s()->setValue(3.0, t.effort); }, nullptr, true},
        {"topic, P has a remark", [](CellEditing& t) { t.setText(t.p(), t.remark, "x"); }, nullptr, false},
        {"check boxes differ", [](CellEditing& t) { t.s()->setStateInColumn(TLCheckboxStateChecked, t.done); },
         nullptr, false},
        {"check boxes both checked",
         [](CellEditing& t) {
             // Equal states lose nothing in the join, even though neither box is in its default
             // state.
             t.p()->setStateInColumn(TLCheckboxStateChecked, t.done);
             t.s()->setStateInColumn(TLCheckboxStateChecked, t.done);
         },
         nullptr, true},
        {"effort, S has a topic", {}, &CellEditing::effort, false},
        {"effort, S without topic", [](CellEditing& t) { t.setText(t.s(), t.topic(), QString()); },
         &CellEditing::effort, true},
        {"effort, P has one too",
         [](CellEditing& t) {
             // S's topic is removed first, so that P's own effort is the only thing left to
             // prevent the join.
             t.setText(t.s(), t.topic(), QString());
             t.p()->setValue(1.0, t.effort);
         },
         &CellEditing::effort, false},
        {"remark, S has an effort",
         [](CellEditing& t) {
             t.setText(t.s(), t.topic(), QString());
             t.s()->setValue(2.0, t.effort);
         },
         &CellEditing::remark, false},
        {"remark, P has one (text M)",
         [](CellEditing& t) {
             // Both rules are met here: S has nothing left of Remark, and Remark is a text column,
             // so P's "x" can be joined with what S has.
             t.setText(t.s(), t.topic(), QString());
             t.setText(t.p(), t.remark, "x");
         },
         &CellEditing::remark, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh rows for each case.
        setText(p(), topic(), "P");
        setText(s(), topic(), "S");
        // Invalid values empty the effort and remark cells, and both check boxes are unchecked
        // again, so no case sees content left by the one before.
        for (TLItem* item : {p(), s()}) {
            item->setValue({}, effort);
            item->setValue({}, remark);
            item->setStateInColumn(TLCheckboxStateUnchecked, done);
        }
        if (c.prepare)
            c.prepare(*this);
        TLColumn* column = c.mergeColumn ? this->*c.mergeColumn : topic();
        // The question is put in three ways that must agree: to the item check, to the hook
        // looking down from P and to the hook looking up from S. Each hook answers with the other
        // row's node, or null when the rows may not join.
        EXPECT_EQ(tree()->_canMergePrecedingItem(p(), s(), column), c.joins);
        TLTableColumn* viewColumn = viewColumnOf(column);
        EXPECT_EQ(tree()->outlineViewMergeableNodeAfterNode(view(), nodeOf(p()), viewColumn),
                  c.joins ? nodeOf(s()) : nullptr);
        EXPECT_EQ(tree()->outlineViewMergeableNodeBeforeNode(view(), nodeOf(s()), viewColumn),
                  c.joins ? nodeOf(p()) : nullptr);
    }
    // The first row has nothing before it, the last nothing after it.
    EXPECT_EQ(tree()->outlineViewMergeableNodeBeforeNode(view(), nodeOf(p()), viewColumnOf(topic())), nullptr);
    EXPECT_EQ(tree()->outlineViewMergeableNodeAfterNode(view(), nodeOf(s()), viewColumnOf(topic())), nullptr);
}

TEST_F(CellEditing, AJoinTakesTheCellsAndChildrenOfTheRemovedRowAndIsUndoneInOneStep) {
    struct Case {
        const char* name;
        std::function<void(CellEditing&)> prepare;
        bool intoPrevious; // Backspace's join (S into the row before it) rather than Delete's
        TLColumn* CellEditing::*mergeColumn;
        QString keptTopic;
        // Where editing goes on in the kept row. For texts it is an empty range at the junction:
        // {5, 0} after the five characters of "Alpha", {1, 0} after "P", and {0, 0} when P brings
        // no text.
        kit::TextRange range;
    };
    const std::vector<Case> cases = {
        {"texts joined", [](CellEditing& t) { t.setText(t.p(), t.topic(), "Alpha"), t.setText(t.s(), t.topic(), "Beta"); },
         false, nullptr, "AlphaBeta", {5, 0}},
        {"both empty", [](CellEditing& t) { t.setText(t.p(), t.topic(), ""), t.setText(t.s(), t.topic(), ""); }, true,
         nullptr, "", {0, 0}},
        {"P without text", [](CellEditing& t) { t.setText(t.p(), t.topic(), QString()); }, true, nullptr, "S", {0, 0}},
        {"S without text", [](CellEditing& t) { t.setText(t.s(), t.topic(), QString()); }, false, nullptr, "P", {1, 0}},
        {"number column", [](CellEditing& t) { t.setText(t.s(), t.topic(), QString()), t.s()->setValue(4.0, t.effort); },
         false, &CellEditing::effort, "P", {-1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = makeDocument({QStringLiteral("P"), QStringLiteral("S")});
        // The helpers all read the document field, so the new document goes there and fresh holds
        // the fixture's own one until the swap at the end of the round.
        std::swap(document, fresh);
        kit::UndoManager* undo = document->undoManager();
        undo->disableUndoRegistration();
        // The column fields must belong to the document now in use, and the preparation below
        // writes through them.
        effort = addColumn(TLNumberColumnType::shared(), QStringLiteral("Effort"));
        done = addColumn(TLCheckboxColumnType::shared(), QStringLiteral("Done"));
        remark = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Remark"));
        c.prepare(*this);
        // Two children in a known order show that the join hands over all of them and keeps their
        // order.
        s()->makeChildAtIndex(0, TLColumnType::richTextValue("s1"));
        s()->makeChildAtIndex(1, TLColumnType::richTextValue("s2"));
        undo->enableUndoRegistration();
        settle();
        // This is the state that a single undo has to bring back, so it is taken after all
        // preparation has settled.
        const QStringList before = describe(document->outline());
        // P's item is remembered because it must be the one that survives in both directions:
        // Backspace in S removes S, and so does Delete in P.
        TLItem* kept = p();
        TLColumn* column = c.mergeColumn ? this->*c.mergeColumn : topic();
        TLTableColumn* viewColumn = viewColumnOf(column);
        ASSERT_TRUE(viewColumn);

        // The delegate is called directly, so the test opens the undo group itself. Text, cells,
        // children and the removed row then come back with one undo.
        undo->beginUndoGrouping();
        // The first node is the one being edited and the second its neighbour: S then P for
        // Backspace, P then S for Delete.
        const std::optional<TLSelection> place =
            c.intoPrevious ? tree()->outlineViewMergeNodeWithPreviousNode(view(), nodeOf(s()), nodeOf(p()), viewColumn)
                           : tree()->outlineViewMergeNodeWithNextNode(view(), nodeOf(p()), nodeOf(s()), viewColumn);
        undo->endUndoGrouping();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->row(), kept);
        EXPECT_EQ(place->column, viewColumn->identifier());
        EXPECT_EQ(place->range, c.range);
        EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 1);
        EXPECT_EQ(text(kept, topic()), c.keptTopic);
        // S's 4 has moved into P's empty effort cell. The topic stays "P", because S had no text
        // to add.
        if (c.mergeColumn == &CellEditing::effort)
            EXPECT_EQ(kept->valueForColumn(effort).toDouble(), 4.0);
        // mid(1) drops the line of the kept row itself. The children remain, at level 2 as they
        // were under S.
        EXPECT_EQ(describe(document->outline()).mid(1), (QStringList{"2:s1", "2:s2"}));
        // The kept row had no children before the join. It must be expanded, or the ones it takes
        // over would vanish from view.
        EXPECT_TRUE(view()->isNodeExpanded(nodeOf(kept)));

        undo->undo();
        settle();
        EXPECT_EQ(describe(document->outline()), before);
        // Closed while it is still the current document; the swap then puts the fixture's own one
        // back.
        document->close();
        std::swap(document, fresh);
    }
}

TEST_F(CellEditing, TheChildrenOfAJoinedFirstChildKeepTheirPlace) {
    // P expanded with S as its first child: S's children show before B and stay there.
    kit::UndoManager* undo = document->undoManager();
    undo->disableUndoRegistration();
    TLItem* child = p()->makeChildAtIndex(0, TLColumnType::richTextValue("S1"));
    p()->makeChildAtIndex(1, TLColumnType::richTextValue("B"));
    child->makeChildAtIndex(0, TLColumnType::richTextValue("c"));
    undo->enableUndoRegistration();
    settle();
    // Expanding P makes its first child the next visible row, which is the row that Delete at the
    // end of P would join.
    view()->setNodeExpanded(nodeOf(p()), true);
    ASSERT_EQ(nodeOf(p())->nextVisibleNode(), nodeOf(child));
    tree()->outlineViewMergeNodeWithNextNode(view(), nodeOf(p()), nodeOf(child), viewColumnOf(topic()));
    // c rises from level 3 to level 2 and takes the place of S1, before B. Adding it after P's
    // remaining children would give B, c and change the order the user sees.
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:PS1", "2:c", "2:B", "1:S"}));
}

TEST_F(CellEditing, OnlyARowWithNothingInTheCellIsEmptyEnoughToDelete) {
    TLTableColumn* topicColumn = viewColumnOf(topic());
    EXPECT_FALSE(tree()->outlineViewIsEmptyEnoughToDeleteInNode(view(), nodeOf(s()), topicColumn));
    setText(s(), topic(), "");
    EXPECT_TRUE(tree()->outlineViewIsEmptyEnoughToDeleteInNode(view(), nodeOf(s()), topicColumn));
    // A child is enough to prevent the deletion, even though the topic cell is still empty:
    // deleting the row would take the child with it.
    s()->makeChildAtIndex(0);
    EXPECT_FALSE(tree()->outlineViewIsEmptyEnoughToDeleteInNode(view(), nodeOf(s()), topicColumn));
    EXPECT_FALSE(tree()->outlineViewIsEmptyEnoughToDeleteInNode(view(), nullptr, topicColumn));
}

// --- As the user does it

TEST_F(CellEditing, BackspaceAtTheStartOfARowJoinsItToTheRowAboveAndCtrlZSplitsThemAgain) {
    kit::UndoManager* undo = document->undoManager();
    setText(p(), topic(), "Alpha");
    setText(s(), topic(), "Beta");
    s()->makeChildAtIndex(0, TLColumnType::richTextValue("Child"));
    // With the preparation out of the history, the first steps to undo are those made by the keys
    // below.
    undo->removeAllActions();
    settle();
    const QStringList before = describe(document->outline());

    click(view(), 1);
    ASSERT_TRUE(view()->isEditing());
    // The join needs the caret at the start of the cell. Further in, Backspace would delete a
    // character.
    press(Qt::Key_Home);
    press(Qt::Key_Backspace);
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:AlphaBeta", "2:Child"}));
    // Editing goes on at the junction, in the joined row.
    ASSERT_TRUE(view()->isEditing());
    EXPECT_EQ(view()->editingRow(), 0);
    // Position 5 is the length of "Alpha", so the hyphen typed next lands between the two old
    // texts.
    EXPECT_EQ(view()->fieldEditor()->textCursor().position(), 5);
    type(QStringLiteral("-"));
    // Escape ends editing and keeps what was typed, as the next check shows.
    press(Qt::Key_Escape);
    EXPECT_EQ(text(p(), topic()), QStringLiteral("Alpha-Beta"));

    press(Qt::Key_Z, Qt::ControlModifier); // the typing
    // Once the typing is undone, the menu offers the join as a step of its own, so the two were
    // not combined into one.
    EXPECT_EQ(editItem(QStringLiteral("undo:"))->title(), QStringLiteral("Undo Join Rows"));
    press(Qt::Key_Z, Qt::ControlModifier); // the join, in one step
    EXPECT_EQ(describe(document->outline()), before);

    // Delete at the end of a row joins the next one to it, and the file keeps the result.
    click(view(), 0);
    // Delete joins from the end of the cell, as Backspace does from its start.
    press(Qt::Key_End);
    press(Qt::Key_Delete);
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:AlphaBeta", "2:Child"}));
    press(Qt::Key_Escape);
    auto folder = kit::TemporaryDirectory::make();
    const QString file = folder->filePath(QStringLiteral("Joined.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    EXPECT_EQ(describe(reopen(file)->outline()), (QStringList{"1:AlphaBeta", "2:Child"}));
}

TEST_F(CellEditing, BackspaceAtTheStartOfANumberJoinsTheRowsAtThatColumn) {
    // S must have nothing left of Effort, or the join would be refused for its topic and not for
    // P's effort.
    setText(s(), topic(), QString());
    s()->setValue(4.0, effort);
    p()->setValue(1.0, effort);
    document->undoManager()->removeAllActions();
    settle();
    ASSERT_TRUE(view()->editRow(1, viewColumnOf(effort)));
    QWidget* editor = view()->cellEditor();
    ASSERT_TRUE(editor && editor->hasFocus());
    press(Qt::Key_Home);
    // P has an effort of its own: no join, and the value and the caret stay.
    press(Qt::Key_Backspace);
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
    ASSERT_TRUE(view()->cellEditor());
    EXPECT_EQ(view()->editingRow(), 1);
    press(Qt::Key_Escape);

    // P's effort was the only obstacle, so the same keys now join the rows. The history is cleared
    // so that the later Ctrl+Z reaches the join and not this change.
    p()->setValue({}, effort);
    document->undoManager()->removeAllActions();
    ASSERT_TRUE(view()->editRow(1, viewColumnOf(effort)));
    press(Qt::Key_Home);
    press(Qt::Key_Backspace);
    EXPECT_EQ(describe(document->outline()), QStringList{"1:P"});
    // The 4 comes from S, and editing has moved up to the joined row.
    EXPECT_EQ(p()->valueForColumn(effort).toDouble(), 4.0);
    EXPECT_EQ(view()->editingRow(), 0);
    press(Qt::Key_Escape);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
    // The undo leaves P without a value, as it was before the join, and not with a zero.
    EXPECT_FALSE(p()->valueForColumn(effort).isValid());
}

TEST_F(CellEditing, BackspaceInAnEmptyRowThatCannotJoinRemovesIt) {
    // The row above has an effort right of the topic: no join, but the empty row goes.
    setText(p(), topic(), "Alpha");
    // This effort prevents the join at the topic column, so Backspace has to fall back on removing
    // the empty row.
    p()->setValue(2.0, effort);
    setText(s(), topic(), "");
    document->undoManager()->removeAllActions();
    settle();
    click(view(), 1);
    ASSERT_TRUE(view()->isEditing());
    press(Qt::Key_Backspace);
    EXPECT_EQ(describe(document->outline()), QStringList{"1:Alpha"});
    EXPECT_EQ(view()->editingRow(), 0);
    // Editing moves to the end of the row above: position 5, after "Alpha".
    EXPECT_EQ(view()->fieldEditor()->textCursor().position(), 5);
    press(Qt::Key_Escape);
    press(Qt::Key_Z, Qt::ControlModifier);
    // The removed row returns with its empty topic, which is described as "1:".
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:Alpha", "1:"}));

    // Backspace inside the text, or with nothing to join, is an ordinary key.
    click(view(), 0);
    // At the end of the text Backspace removes one character, giving "Alph". At the start of the
    // first row there is no row above to join and the row is not empty, so the second Backspace
    // changes nothing.
    press(Qt::Key_End);
    press(Qt::Key_Backspace);
    press(Qt::Key_Home);
    press(Qt::Key_Backspace);
    press(Qt::Key_Escape);
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:Alph", "1:"}));
}

// --- Date and time commands

TEST_F(CellEditing, DateCommandsRunOnlyInTextCells) {
    const QString command = QStringLiteral("insertShortDate:");
    struct Case {
        TLColumn* CellEditing::*column;
        bool allowed;
    };
    for (const Case& c : {Case{nullptr, true}, Case{&CellEditing::remark, true}, Case{&CellEditing::effort, false}}) {
        TLColumn* column = c.column ? this->*c.column : topic();
        SCOPED_TRACE(column->title().toStdString());
        // Whether the command is allowed depends on the cell being edited, so editing has to begin
        // before the question is asked.
        ASSERT_TRUE(view()->editRow(0, viewColumnOf(column)));
        EXPECT_EQ(tree()->outlineViewValidateAction(view(), command), c.allowed);
        // The view must give the same answer as the tree controller.
        EXPECT_EQ(view()->validateFieldEditorAction(command), c.allowed);
        view()->discardEditing();
    }
    // Date, duration, pop-up and check box columns hold no text either.
    for (const TLColumnType* type : {static_cast<const TLColumnType*>(TLDateColumnType::shared()),
                                     static_cast<const TLColumnType*>(TLDurationColumnType::shared()),
                                     static_cast<const TLColumnType*>(TLEnumerationColumnType::shared()),
                                     static_cast<const TLColumnType*>(TLCheckboxColumnType::shared())})
        EXPECT_FALSE(type->valuesInheritFromClass(TLValueClass::TextStorage));
    // Other commands are the view's own business.
    EXPECT_TRUE(tree()->outlineViewValidateAction(view(), QStringLiteral("paste:")));
    // The controller decides whether a date command is allowed but does not carry it out, so it
    // reports the command as not handled.
    EXPECT_FALSE(tree()->outlineViewTextViewDoCommandBySelector(view(), nullptr, command));
}

TEST_F(CellEditing, TheDateCommandsFormatTheMomentInTheLocale) {
    // A fixed moment and a fixed locale keep the result independent of the day of the run and of
    // the machine's settings.
    const QDateTime when(QDate(2026, 3, 4), QTime(17, 5));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The expected parts come from QLocale itself. The test therefore checks which parts a command
    // uses and that one space joins them, not how a date is spelled.
    const QString time = locale.toString(when.time(), QLocale::ShortFormat);
    const QString shortDate = locale.toString(when.date(), QLocale::ShortFormat);
    const QString longDate = locale.toString(when.date(), QLocale::LongFormat);
    const std::vector<std::pair<const char*, QString>> cases = {
        {"insertShortDate:", shortDate},
        {"insertLongDate:", longDate},
        {"insertTime:", time},
        {"insertShortDateAndTime:", shortDate + ' ' + time},
        {"insertLongDateAndTime:", longDate + ' ' + time},
        {"insertNewline:", QString()},
    };
    for (const auto& [command, expected] : cases)
        EXPECT_EQ(TLFieldEditor::textForDateCommand(QString::fromLatin1(command), when, locale), expected) << command;
    // Makes sure that the long form spells out the month, so it cannot pass for the short one.
    EXPECT_TRUE(longDate.contains(QStringLiteral("March")));
}

TEST_F(CellEditing, EditInsertShortDateTypesTodayIntoTheEditedCell) {
    // Finds an item of the Insert submenu by its action and gives null if there is none. It
    // updates the menu on each call, because whether the item is enabled changes with the cell
    // being edited.
    auto insertItem = [&](const QString& action) -> kit::MenuItem* {
        kit::Menu* edit = menu.mainMenu->itemWithTitle(QStringLiteral("Edit"))->submenu();
        kit::Menu* insert = edit->itemWithTitle(QStringLiteral("Insert"))->submenu();
        insert->update(Qt::NoModifier);
        for (kit::MenuItem* item : insert->items())
            if (item->action() == action)
                return item;
        return nullptr;
    };
    const QString action = QStringLiteral("insertShortDate:");
    ASSERT_TRUE(insertItem(action));
    EXPECT_FALSE(insertItem(action)->isEnabled()); // nothing is edited

    click(view(), 0);
    ASSERT_TRUE(view()->isEditing());
    press(Qt::Key_End);
    // The space shows that the date goes in at the caret, after text typed in the same session.
    type(QStringLiteral(" "));
    kit::MenuItem* item = insertItem(action);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    settle();
    press(Qt::Key_Escape);
    // The command must use the application's default locale, since the expected text does.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(text(p(), topic()), QStringLiteral("P ") + today);

    // In the number column the command is refused.
    ASSERT_TRUE(view()->editRow(0, viewColumnOf(effort)));
    EXPECT_FALSE(insertItem(action)->isEnabled());
    // Editing ends without a change to the number cell before the document is saved.
    view()->discardEditing();

    auto folder = kit::TemporaryDirectory::make();
    const QString file = folder->filePath(QStringLiteral("Dated.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    EXPECT_EQ(text(row(*reopen(file), 0), topic()), QStringLiteral("P ") + today);
}

// --- Pasted styled text and the other forwards

TEST_F(CellEditing, PastedStyledTextKeepsOnlyTheLimitedStylingAttributesOfTheOutline) {
    TLOutline* outline = document->outline();
    auto base = VSStyle::create(outline->styleContext());
    // Italic belongs to the cell's own style and not to the pasted text, so cleaning the paste
    // must leave it alone.
    base->setValue(true, A::fontItalic(), false);
    // Cleaning changes the storage in place, so each stage below needs a new one. The text carries
    // a size and a weight, so that one can be kept while the other is dropped.
    auto pasted = [&] {
        kit::TextAttributes bold;
        bold.insert(kit::TextAttribute::FontSize, 20.0);
        bold.insert(kit::TextAttribute::FontWeight, int(QFont::Bold));
        kit::AttributedString string(QStringLiteral("Loud"), bold);
        return std::make_unique<VSStyledTextStorage>(string, base);
    };
    // Lists the attributes that the first character's style defines itself; the italic inherited
    // from the base is not among them. One index is enough, because "Loud" has the same attributes
    // throughout. No style gives an empty list.
    auto runValues = [](const VSStyledTextStorage& text) {
        const auto style = text.styleAtIndex(0);
        return style ? style->copyLocallyDefinedAttributes().keys() : QStringList();
    };
    // Full styling keeps everything.
    auto full = pasted();
    const QStringList all = runValues(*full);
    ASSERT_TRUE(all.contains(A::fontSize()->key()));
    ASSERT_TRUE(all.contains(A::fontWeight()->key()));
    tree()->outlineViewWillPasteStyledTextStorage(view(), *full, nullptr);
    EXPECT_EQ(runValues(*full), all);

    // Limited styling keeps only the outline's set; the text and the cell's own style stay as they were.
    outline->setSupportedFeatures(TLOutlineSupportedFeatures::opmlSupportedFeatures());
    // Only the size is allowed, so of the two pasted attributes the weight must go.
    outline->setLimitedStylingAttributes({A::fontSize()});
    auto limited = pasted();
    tree()->outlineViewWillPasteStyledTextStorage(view(), *limited, nullptr);
    EXPECT_EQ(runValues(*limited), QStringList{A::fontSize()->key()});
    EXPECT_EQ(limited->string(), QStringLiteral("Loud"));
    // The base style is used by the pasted storage too, so this shows that only the run's own
    // attributes were removed.
    EXPECT_EQ(base->copyLocallyDefinedAttributes().keys(), QStringList{A::fontItalic()->key()});

    // By default the limited form keeps no formatting: OPML files store text only.
    outline->setLimitedStylingAttributes({});
    auto none = pasted();
    tree()->outlineViewWillPasteStyledTextStorage(view(), *none, nullptr);
    EXPECT_TRUE(runValues(*none).isEmpty());
}

TEST_F(CellEditing, PastingRichTextIntoACellOfAPlainOutlineCleansItThroughTheFieldEditor) {
    // Set before editing begins, so the paste takes place in an outline with limited styling.
    document->outline()->setSupportedFeatures(TLOutlineSupportedFeatures::opmlSupportedFeatures());
    click(view(), 0);
    ASSERT_TRUE(view()->isEditing());
    press(Qt::Key_End);
    QMimeData* data = new QMimeData;
    // Both forms are offered. The rich one is there to be taken, so an unstyled result is not
    // simply due to a plain clipboard.
    data->setHtml(QStringLiteral("<b>Bold</b>"));
    data->setText(QStringLiteral("Bold"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Escape);
    EXPECT_EQ(text(p(), topic()), QStringLiteral("PBold"));
    const auto storage = p()->valueForColumn(topic()).value<TLTextStoragePtr>();
    ASSERT_TRUE(storage);
    // A run may still have a style of its own, as long as that style defines nothing. The base
    // style is left out, since it belongs to the cell and may define attributes.
    for (const auto& style : storage->stylesForRange(kit::TextRange(0, storage->length())))
        if (style != storage->baseStyle())
            EXPECT_FALSE(style->hasLocallyDefinedAttributes());
}

TEST_F(CellEditing, SpellCheckingAndDropsGoToTheWindowController) {
    int checks = 0;
    // The action is added to the window controller but performed on the view, so the count rises
    // only if the view passes it on. The null sender must arrive unchanged.
    window()->addAction(QStringLiteral("checkSpelling:"), [&](QObject* sender) {
        EXPECT_EQ(sender, nullptr);
        ++checks;
    });
    EXPECT_TRUE(view()->tryToPerform(QStringLiteral("checkSpelling:"), nullptr));
    EXPECT_EQ(checks, 1);
    // False means that the controller has not handled the command, so the new line is left to the
    // view.
    EXPECT_FALSE(tree()->outlineViewDoCommandBySelector(view(), QStringLiteral("insertNewline:")));
}

} // namespace
