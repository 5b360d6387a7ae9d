/*
 * Runs the column commands of a document window (header edits, delegate calls, show and hide,
 * type, summary, header mode) and checks the model, the editor state and the undo stack
 * afterwards. The tests share one fixture: three rows and two extra columns, with an emptied undo
 * stack. A command enters through an action sent to the view, a delegate method of the tree
 * controller or a menu method of the content pane. After it, endEvent() closes the undo group so
 * that the step can be named and undone, and settle() comes before the shown columns are read
 * again.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TableColumn.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// A document window whose outline has an Effort number column and a Remark text column after the topic.
class ColumnCommandsTest : public DocumentWindowTest {
protected:
    // The columns are added while undo registration is off, and the stack is emptied only after
    // the window has been shown and has settled. Names and undo calls in a test therefore meet the
    // steps that test made, not leftovers of the setup.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        TLOutline* outline = document->outline();
        kit::UndoManager* undo = outline->undoManager();
        undo->disableUndoRegistration();
        effort = addColumn(TLNumberColumnType::shared(), QStringLiteral("Effort"));
        remark = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Remark"));
        undo->enableUndoRegistration();
        window()->window()->resize(800, 600);
        window()->window()->show();
        settle();
        undo->removeAllActions();
    }

    // The column joins the same base schema that schema() returns. The pointer handed back does
    // not own it, as the schema holds its columns by smart pointer.
    TLColumn* addColumn(const TLColumnType* type, const QString& title) {
        return addTitledColumn(document->outline()->baseSchema(), type, title);
    }
    TLWindowController* window() const { return document->windowController(); }
    TLContentViewController* pane() const { return window()->tlContentViewController(); }
    ContentTreeController* tree() const { return pane()->treeController(); }
    TLOutlineView* view() const { return pane()->outlineView(); }
    TLEditorState* state() const { return window()->editorState(); }
    TLSchema* schema() const { return document->outline()->baseSchema(); }
    kit::UndoManager* undo() const { return document->undoManager(); }
    TLColumnEditorState* stateOf(const TLColumn* column) const { return state()->editorStateForColumn(column); }
    // Goes from the model column to its view identifier through the column map, then from the
    // identifier to the view column in the default layout. The result can be null when the layout
    // has no such column, so a caller that is not sure must check it.
    TLTableColumn* viewColumnOf(const TLColumn* column) const {
        return view()->defaultRowLayout()->tableColumnWithIdentifier(
            tree()->columnMap()->viewColumnIdentifierForModelColumn(column));
    }
    // The titles of the shown cell columns, in order (the note-icon column left out).
    QStringList shownTitles() const {
        QStringList titles;
        // The null check drops view columns that stand for no model column. The note icon needs
        // its own test because it does map to one, the note column.
        for (const auto& column : view()->defaultRowLayout()->tableColumns())
            if (TLColumn* model = tree()->columnMap()->modelColumnForViewColumn(column.get());
                model && !column->isNoteIconColumn())
                titles << model->label();
        return titles;
    }
    // One user action: the event's undo group closes afterwards.
    static void endEvent() { kit::RunLoop::main().endOfEvent(); }
    static QStringList titles(const kit::Menu& menu) {
        QStringList result;
        for (kit::MenuItem* item : menu.items())
            result << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
        return result;
    }

    // Keeps the schema alive, and with it the two columns that the raw pointers below refer to.
    std::shared_ptr<TLDocument> document;
    TLColumn* effort = nullptr;
    TLColumn* remark = nullptr;
};

// --- The header's column edits, as the user makes them

TEST_F(ColumnCommandsTest, HeaderEditsChangeTheModelAndAreNamedUndoSteps) {
    // The outline column's label is read rather than written out, so the expected lists hold
    // whatever that label is.
    const QString outlineLabel = schema()->outlineColumn()->label();
    ASSERT_EQ(shownTitles(), (QStringList{outlineLabel, QStringLiteral("Effort"), QStringLiteral("Remark")}));

    // Rename by double click and typing, as the user does.
    TLOutlineHeaderView* header = view()->headerView();
    header->editTitleOfColumn(viewColumnOf(effort));
    ASSERT_TRUE(header->isEditing());
    // The editor is the focused child inside the header if there is one, else the widget that has
    // the focus in the whole application. The keys below go to this widget.
    QWidget* editor = header->focusWidget() ? header->focusWidget() : QApplication::focusWidget();
    ASSERT_TRUE(editor);
    // Selects the old title first, so the typed text replaces "Effort" instead of being added to
    // it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Hours"));
    // The typed title reaches the model only through the commit, which must come before endEvent()
    // so that the change falls into the group being closed.
    header->commitEditing();
    endEvent();
    EXPECT_EQ(effort->title(), QStringLiteral("Hours"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Column Title"));

    // One column move: the position in the layout to move to, and the titles expected from left to
    // right once it is done.
    struct Move {
        TLColumn* column;
        int index;
        QStringList expected;
    };
    // The rename above is still in force, so the column that effort points to now shows as
    // "Hours".
    const QString effortLabel = QStringLiteral("Hours");
    // The cases build on each other. Remark starts last and goes to index 0, giving Remark,
    // outline, Hours; the second move takes it from there to index 2, behind Hours, which has slid
    // back to index 1.
    for (const Move& move : {
             Move{remark, 0, {QStringLiteral("Remark"), outlineLabel, effortLabel}}, // no anchor: before all
             Move{remark, 2, {outlineLabel, effortLabel, QStringLiteral("Remark")}}, // after the one shown at 1
         }) {
        // The view moves its own column, then tells the delegate.
        TLRowLayout* layout = view()->defaultRowLayout();
        layout->moveColumnAtIndex(layout->indexOfTableColumn(viewColumnOf(move.column)), move.index);
        // The delegate gets the identifier and the final index and carries the move over to the
        // model. Reading the titles after settle() then shows that the view still has the same
        // order once the model has changed.
        tree()->outlineViewMovedColumnWithIdentifier(view(), viewColumnOf(move.column)->identifier(), move.index);
        endEvent();
        settle();
        EXPECT_EQ(shownTitles(), move.expected) << move.index;
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move Column"));
    }

    // Add Column: an untitled rich text column right after the chosen one.
    view()->selectColumn(viewColumnOf(effort), false);
    ASSERT_TRUE(kit::Application::shared().sendAction(QStringLiteral("addColumn:"), view(), nullptr));
    // Drops any title editing still open in the header before the group closes, so no edited title
    // gets into the step being checked.
    header->discardEditing();
    endEvent();
    settle();
    // Six is the outline, note and status columns, the fixture's two and the new one. The undo
    // below brings the count back to five.
    ASSERT_EQ(schema()->columns().size(), 6);
    // The new column is last in columns() although it is shown before Remark, so that list does
    // not give the display order. Its place is checked through shownTitles() instead.
    const TLColumn* made = schema()->columns().last().get();
    EXPECT_EQ(made->type(), TLRichTextColumnType::shared());
    EXPECT_EQ(shownTitles().indexOf(made->label()), shownTitles().indexOf(effortLabel) + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Column"));
    undo()->undo();
    settle();
    EXPECT_EQ(schema()->columns().size(), 5);

    // Remove Column from the header's menu (delete: to the view with the column selected).
    view()->selectColumn(viewColumnOf(remark), false);
    // The same action serves rows and columns; the selected column makes it remove Remark, and the
    // row count at the end proves that no item was deleted.
    ASSERT_TRUE(kit::Application::shared().sendAction(QStringLiteral("delete:"), view(), nullptr));
    endEvent();
    settle();
    EXPECT_FALSE(schema()->containsColumn(remark));
    EXPECT_EQ(undo()->undoActionName(), TLOutline::removeColumnUndoActionName());
    EXPECT_EQ(document->outline()->rootItem()->children().size(), 3) << "rows stay";
}

TEST_F(ColumnCommandsTest, DelegateAnswersForUnknownAndSpecialColumns) {
    const int columns = schema()->columnCount();
    // An unknown identifier is refused with false on removal and reads as sort order 0, the same
    // as a column that is not sorted.
    EXPECT_FALSE(tree()->outlineViewRemoveColumn(view(), QStringLiteral("no such column")));
    EXPECT_EQ(tree()->outlineViewSortOrderForColumnIdentifier(view(), QStringLiteral("no such column")), 0);
    // The note column's view identifiers (icon, inline text): nothing changes, the answer is still yes.
    state()->setNotesDisplayedInline(true);
    settle();
    // Inline notes are shown under the note column's own identifier. The assertion makes sure the
    // map knows it, so the yes that follows cannot be confused with the answer for an unknown
    // column.
    const QString inlineNote = schema()->noteColumn()->identifier();
    ASSERT_EQ(tree()->columnMap()->modelColumnForViewColumnIdentifier(inlineNote), schema()->noteColumn());
    EXPECT_TRUE(tree()->outlineViewRemoveColumn(view(), inlineNote));
    EXPECT_EQ(schema()->columnCount(), columns);
    EXPECT_TRUE(schema()->noteColumn());

    // The sort order is set by view identifier but kept in the column's editor state, so it is
    // read back both there and through the delegate.
    tree()->outlineViewSetSortOrder(view(), 1, viewColumnOf(effort)->identifier());
    EXPECT_EQ(stateOf(effort)->sortOrder(), 1);
    EXPECT_EQ(tree()->outlineViewSortOrderForColumnIdentifier(view(), viewColumnOf(effort)->identifier()), 1);

    // Widths from another view, or while the controller pushes one, are not kept.
    TLOutlineView other;
    // The three attempts add 40, 50 and 60, so a wrong width tells which call got through. Only
    // the last one comes from the controller's own view with the pushing flag off, and it alone is
    // kept.
    const double width = stateOf(effort)->width();
    tree()->outlineViewSetColumnWidth(&other, width + 40, viewColumnOf(effort)->identifier(), true);
    tree()->setPushingColumnWidth(true);
    tree()->outlineViewSetColumnWidth(view(), width + 50, viewColumnOf(effort)->identifier(), true);
    // The flag has to be cleared again, or the width change expected to succeed below would be
    // ignored as well.
    tree()->setPushingColumnWidth(false);
    EXPECT_EQ(stateOf(effort)->width(), width);
    tree()->outlineViewSetColumnWidth(view(), width + 60, viewColumnOf(effort)->identifier(), true);
    EXPECT_EQ(stateOf(effort)->width(), width + 60);

    // Resizing the outline column by hand ends its autosizing, except in full screen.
    state()->setOutlineColumnShouldAutosize(true);
    // In full screen even a resize of the outline column leaves autosizing on, so the same call
    // can be repeated after leaving it.
    window()->setInFullScreen(true);
    tree()->outlineViewDidFinishResizingColumn(view(), viewColumnOf(schema()->outlineColumn()));
    EXPECT_TRUE(state()->outlineColumnShouldAutosize());
    window()->setInFullScreen(false);
    // Outside full screen, resizing another column still does not touch the outline column's
    // autosizing.
    tree()->outlineViewDidFinishResizingColumn(view(), viewColumnOf(effort));
    EXPECT_TRUE(state()->outlineColumnShouldAutosize());
    tree()->outlineViewDidFinishResizingColumn(view(), viewColumnOf(schema()->outlineColumn()));
    EXPECT_FALSE(state()->outlineColumnShouldAutosize());

    // OPML: only the outline column's title cannot be edited.
    EXPECT_TRUE(tree()->outlineViewShouldEditColumnHeaderForColumn(view(), viewColumnOf(schema()->outlineColumn())));
    // The same question is asked before and after the switch, so the changed answer comes from the
    // document type alone. The native type is put back before the remaining checks.
    document->outline()->supportedFeatures()->setSupportedFeaturesType(TLOutlineSupportedFeatures::OPMLType);
    EXPECT_FALSE(tree()->outlineViewShouldEditColumnHeaderForColumn(view(), viewColumnOf(schema()->outlineColumn())));
    EXPECT_TRUE(tree()->outlineViewShouldEditColumnHeaderForColumn(view(), viewColumnOf(effort)));
    document->outline()->supportedFeatures()->setSupportedFeaturesType(TLOutlineSupportedFeatures::NativeType);

    EXPECT_TRUE(tree()->outlineViewUnmodifiedReturnInsertsNewlineIgnoringFieldEditor(view()));
    // The value is stored in the variable domain of the document's book under the given
    // identifier, which is where 7 is read back.
    tree()->takeValueForVariableIdentifier(7, QStringLiteral("page"));
    EXPECT_EQ(document->book()->variableDomain().valueForIdentifier(QStringLiteral("page")), QVariant(7));
}

// Switches one feature on and off for each action and expects the validator's answer to follow.
// Effort is selected in every round, so the answer turns on the feature and not on a lacking
// selection.
TEST_F(ColumnCommandsTest, ValidationFollowsTheOutlinesFeatures) {
    TLOutlineSupportedFeatures& features = *document->outline()->supportedFeatures();
    // An action with the setter of the feature it depends on; true must always mean that the
    // action is allowed.
    struct Case {
        const char* action;
        std::function<void(bool)> set;
    };
    // The last setter negates its argument because that feature is a restriction: rich text can be
    // pasted when limited styling is off.
    for (const Case& c : {Case{"addColumn:", [&](bool on) { features.setSupportsMultipleColumns(on); }},
                          Case{"removeColumn:", [&](bool on) { features.setSupportsMultipleColumns(on); }},
                          Case{"placeAttachment:", [&](bool on) { features.setSupportsAttachments(on); }},
                          Case{"pasteAsRichText:", [&](bool on) { features.setSupportsOnlyLimitedStyling(!on); }}}) {
        view()->selectColumn(viewColumnOf(effort), false);
        c.set(true);
        EXPECT_TRUE(tree()->actionValidatorValidateAction(view(), QString::fromLatin1(c.action), {})) << c.action;
        c.set(false);
        EXPECT_FALSE(tree()->actionValidatorValidateAction(view(), QString::fromLatin1(c.action), {})) << c.action;
        // Leaves the feature on, so a case does not start with the limits of the one before it.
        c.set(true);
    }
    // Others are the view's own answer: copy needs rows.
    EXPECT_FALSE(tree()->actionValidatorValidateAction(view(), QStringLiteral("copy:"), {}));
}

// --- Show and hide

TEST_F(ColumnCommandsTest, ShowHideItemsNameUntitledColumnsAndDisableWhatCannotHide) {
    // Three untitled columns with a titled one between the second and the third, in the order in
    // which the menu is expected to list them.
    TLColumn* first = addColumn(TLRichTextColumnType::shared(), QString());
    TLColumn* second = addColumn(TLRichTextColumnType::shared(), QString());
    addColumn(TLRichTextColumnType::shared(), QStringLiteral("Titled"));
    TLColumn* third = addColumn(TLRichTextColumnType::shared(), QString());
    // A hidden column gives an item that shows it again. It must be hidden before the items are
    // made, as action and check mark are set then.
    stateOf(second)->setHidden(true);
    settle();
    const QList<kit::MenuItem*> items = pane()->showHideColumnsMenuItems();
    QStringList names;
    QMap<QString, kit::MenuItem*> byTitle;
    for (kit::MenuItem* item : items) {
        names << item->title();
        // Items are looked up by title below, which works for the untitled ones because their
        // numbers make the titles differ.
        byTitle.insert(item->title(), item);
    }
    // A titled column between untitled ones does not change their numbering.
    const QStringList user = names.mid(names.indexOf(QStringLiteral("Remark")) + 1, 4);
    EXPECT_EQ(user, (QStringList{QStringLiteral("Untitled Column"), QStringLiteral("Untitled Column 2"),
                                 QStringLiteral("Titled"), QStringLiteral("Untitled Column 3")}))
        << names.join(u", ").toStdString();
    // The note column can be shown and hidden from this menu, while the status column is not
    // offered at all.
    EXPECT_TRUE(names.contains(QStringLiteral("Note")));
    EXPECT_FALSE(names.contains(schema()->statusColumn()->label()));
    EXPECT_EQ(byTitle.value(QStringLiteral("Untitled Column 2"))->action(), QStringLiteral("showColumn:"));
    // Second is hidden, so its item is unchecked and shows it; Effort is visible, so its item
    // hides it. The outline column cannot be hidden and gets the action name used for disabled
    // items.
    EXPECT_EQ(byTitle.value(QStringLiteral("Untitled Column 2"))->state(), kit::ControlState::Off);
    EXPECT_EQ(byTitle.value(QStringLiteral("Effort"))->action(), QStringLiteral("hideColumn:"));
    EXPECT_EQ(byTitle.value(schema()->outlineColumn()->label())->action(), QStringLiteral("disabledBlahBlahBlah:"));
    // The caller owns the items. They are deleted only after the last lookup, because byTitle
    // holds the same pointers.
    qDeleteAll(items);
    Q_UNUSED(first);
    Q_UNUSED(third);

    // Without the hiding feature all items carry the disabled action, including those that could
    // show or hide a column before.
    document->outline()->supportedFeatures()->setSupportsHidingColumns(false);
    for (kit::MenuItem* item : pane()->showHideColumnsMenuItems()) {
        EXPECT_EQ(item->action(), QStringLiteral("disabledBlahBlahBlah:")) << item->title().toStdString();
        delete item;
    }
}

TEST_F(ColumnCommandsTest, HidingSelectedColumnsIsOneUndoStepAndShowAllUndoesExactly) {
    // The item starts without a title; validateItem() sets it from the number of selected columns
    // as well as answering whether it is enabled.
    kit::MenuItem hide(QString(), QStringLiteral("hideColumns:"));
    // None selected: disabled.
    EXPECT_FALSE(pane()->validateItem(hide));

    // One: hidden directly.
    view()->selectColumn(viewColumnOf(effort), false);
    EXPECT_TRUE(pane()->validateItem(hide));
    EXPECT_EQ(hide.title(), QStringLiteral("Hide Column"));
    // With a single column selected the hidden flag is set directly and no undo step is recorded,
    // which the undo right after confirms: Effort stays hidden.
    pane()->hideColumns(&hide);
    endEvent();
    EXPECT_TRUE(stateOf(effort)->hidden());
    undo()->undo();
    settle();
    EXPECT_TRUE(stateOf(effort)->hidden()) << "a single hide is no undo step of its own";
    // As undo does not bring the column back, it is shown by hand before the selection of several
    // columns is tried.
    stateOf(effort)->setHidden(false);
    settle();

    // Two (and the outline column, which stays): one step, named, undone and redone.
    view()->selectColumns({viewColumnOf(effort), viewColumnOf(remark), viewColumnOf(schema()->outlineColumn())},
                          false);
    EXPECT_TRUE(pane()->validateItem(hide));
    // Three columns are selected, so the title is plural, though only two of them will be hidden.
    EXPECT_EQ(hide.title(), QStringLiteral("Hide Columns"));
    pane()->hideColumns(&hide);
    endEvent();
    settle();
    EXPECT_TRUE(stateOf(effort)->hidden() && stateOf(remark)->hidden());
    EXPECT_FALSE(stateOf(schema()->outlineColumn())->hidden());
    EXPECT_EQ(shownTitles(), QStringList{schema()->outlineColumn()->label()});
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Hide Columns"));
    // One undo must bring back both columns and one redo hide both again; a separate step for each
    // column would leave one of them behind.
    undo()->undo();
    settle();
    EXPECT_FALSE(stateOf(effort)->hidden() || stateOf(remark)->hidden());
    undo()->redo();
    settle();
    EXPECT_TRUE(stateOf(effort)->hidden() && stateOf(remark)->hidden());

    // Show All shows both; its undo hides exactly those, not a column hidden before... there is none other here:
    // show one by hand first, so Show All shows only the other.
    stateOf(effort)->setHidden(false);
    kit::MenuItem showAll(QString(), QStringLiteral("showAllColumns:"));
    EXPECT_TRUE(pane()->validateItem(showAll));
    pane()->showAllColumns(&showAll);
    endEvent();
    EXPECT_FALSE(stateOf(remark)->hidden());
    // No hidden column is left, so there is nothing to show and the item is disabled.
    EXPECT_FALSE(pane()->validateItem(showAll));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Show All Columns"));
    undo()->undo();
    EXPECT_TRUE(stateOf(remark)->hidden());
    EXPECT_FALSE(stateOf(effort)->hidden()) << "shown before Show All: stays shown";
}

TEST_F(ColumnCommandsTest, ToolbarPullDownIsRebuiltOnlyAfterAChange) {
    // The window's own Visibility item would take the change first: this pull-down stands in for it.
    if (kit::Toolbar* bar = window()->toolbar())
        bar->removeItemAtIndex(bar->indexOfItemWithIdentifier(QStringLiteral("ShowHideColumnsButton")));
    auto* button = new kit::PopUpButton(true); // the item owns its view
    // The fixed items at the top survive a rebuild. The column items follow from index
    // ShowHideMenuItemsToKeep on.
    for (const char* fixed : {"Columns", "Show All Columns", "-"})
        button->menu()->addItem(QString::fromLatin1(fixed), QString());
    kit::ToolbarItem item(QStringLiteral("columns"));
    item.setView(button);
    item.setAction(QStringLiteral("showHideColumns:"));
    // Marks the cached items as out of date, so the first validation fills this new button even if
    // the pane had built its menu before.
    pane()->invalidateShowHideColumnsMenu();

    EXPECT_TRUE(pane()->validateShowHideColumns(item));
    const int count = button->menu()->numberOfItems();
    EXPECT_GT(count, TLContentViewController::ShowHideMenuItemsToKeep);
    // The item's address is kept to tell the cases apart: a rebuild puts new items in the menu, so
    // finding the same pointer after the second validation means that nothing was replaced.
    kit::MenuItem* first = button->menu()->itemAtIndex(TLContentViewController::ShowHideMenuItemsToKeep);
    EXPECT_TRUE(pane()->validateShowHideColumns(item));
    EXPECT_EQ(button->menu()->itemAtIndex(TLContentViewController::ShowHideMenuItemsToKeep), first)
        << "no change, no rebuild";

    addColumn(TLRichTextColumnType::shared(), QStringLiteral("Later"));
    settle();
    // The change has to be noticed before the next validation, since that call relies on it to
    // decide whether to rebuild.
    EXPECT_TRUE(pane()->cachedShowHideColumnsMenuArrayHasChanged());
    EXPECT_TRUE(pane()->validateShowHideColumns(item));
    // Exactly one more item, for "Later". If the old column items were not removed first, the
    // count would grow by more than one.
    EXPECT_EQ(button->menu()->numberOfItems(), count + 1);
    EXPECT_EQ(button->menu()->itemAtIndex(0)->title(), QStringLiteral("Columns")) << "the fixed items stay";
}

// --- Types and summaries

TEST_F(ColumnCommandsTest, TypeChangeKeepsValidSummariesAndResetsOthers) {
    // A second number column, so that one type change meets both a summary that has to go and one
    // that may stay.
    TLColumn* other = addColumn(TLNumberColumnType::shared(), QStringLiteral("Other"));
    settle();
    stateOf(effort)->setSummary(TLSummary::make(TLSummary::Kind::Total));
    stateOf(other)->setSummary(TLSummary::make(TLSummary::Kind::Maximum));

    // A date column keeps a maximum, not a total.
    pane()->changeColumnTypeForModelColumns(TLDateColumnType::shared(), {effort, other});
    endEvent();
    EXPECT_EQ(effort->type(), TLDateColumnType::shared());
    // The total is cleared and not replaced by another kind; the editor state simply has no
    // summary any more.
    EXPECT_FALSE(stateOf(effort)->summary());
    ASSERT_TRUE(stateOf(other)->summary());
    EXPECT_EQ(stateOf(other)->summary()->kind(), TLSummary::Kind::Maximum);

    const TLColumnType* popUp = TLColumnType::columnTypeForIdentifier(TLEnumerationColumnTypeIdentifier);
    // The list must be empty beforehand, otherwise the members found after the change would not
    // prove that the change added them.
    ASSERT_TRUE(remark->enumeration()->members().isEmpty());
    pane()->changeColumnTypeForModelColumns(popUp, {remark});
    EXPECT_FALSE(remark->enumeration()->members().isEmpty()) << "an empty pop-up list gets its examples";

    // Disabled with the note column among the selected columns.
    kit::MenuItem type(QString(), QStringLiteral("changeColumnType:"));
    view()->selectColumn(viewColumnOf(effort), false);
    EXPECT_TRUE(pane()->validateItem(type));
    // With notes not shown inline, the note column appears as its icon column, which is the one to
    // select. The lookup may give null, hence the check.
    state()->setNotesDisplayedInline(false);
    settle();
    if (TLTableColumn* noteIcon = viewColumnOf(schema()->noteColumn())) {
        // Passing true adds to the selection, so Effort stays selected and the note column alone
        // turns the answer to no.
        view()->selectColumn(noteIcon, true);
        EXPECT_FALSE(pane()->validateItem(type));
    }
}

TEST_F(ColumnCommandsTest, SummaryChangeIsOneStepAndBeepsWithoutColumns) {
    // The count belongs to the shared application and may not start at zero, so the test compares
    // against the value before the call.
    const int beeps = kit::Application::shared().beepCount();
    // An empty list of columns gives one beep and leaves the undo stack empty, so there is no step
    // that undoes nothing.
    TLContentViewController::setSummaryClassForTableColumns(int(TLSummary::Kind::Total), {}, undo());
    EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
    EXPECT_FALSE(undo()->canUndo());

    kit::MenuItem total(QString(), QStringLiteral("changeSummaryType:"));
    // The menu item carries the summary kind as an integer in its represented object, and
    // changeSummaryType() applies it to the selected columns.
    total.setRepresentedObject(int(TLSummary::Kind::Total));
    view()->selectColumn(viewColumnOf(effort), false);
    pane()->changeSummaryType(&total);
    endEvent();
    ASSERT_TRUE(stateOf(effort)->summary());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Column Summary Change"));
    undo()->undo();
    EXPECT_FALSE(stateOf(effort)->summary());
    undo()->redo();
    EXPECT_TRUE(stateOf(effort)->summary());
}

TEST_F(ColumnCommandsTest, HeaderModeIsAnUndoableChoiceOfTheEditorState) {
    kit::MenuItem hidden(QString(), QStringLiteral("setColumnHeaderMode:"));
    // The tag is the display mode that the item stands for. Validation compares it with the
    // current mode: Off while that is 0, On once the command has set it to 1.
    hidden.setTag(1);
    EXPECT_TRUE(pane()->validateItem(hidden));
    EXPECT_EQ(hidden.state(), kit::ControlState::Off);
    pane()->setColumnHeaderMode(&hidden);
    endEvent();
    EXPECT_EQ(state()->columnHeaderDisplayMode(), 1);
    EXPECT_TRUE(pane()->validateItem(hidden));
    EXPECT_EQ(hidden.state(), kit::ControlState::On);
    // The step is looked up on the editor state's undo manager, and undo and redo go through that
    // one too.
    kit::UndoManager* stateUndo = state()->undoManager();
    ASSERT_TRUE(stateUndo);
    EXPECT_EQ(stateUndo->undoActionName(), QStringLiteral("Change Column Header Display Mode"));
    stateUndo->undo();
    EXPECT_EQ(state()->columnHeaderDisplayMode(), 0);
    stateUndo->redo();
    EXPECT_EQ(state()->columnHeaderDisplayMode(), 1);
}

} // namespace

namespace {

TEST_F(ColumnCommandsTest, PageWidthIsThePrintableWidthOrZeroWhenScaledToThePage) {
    // The print settings are edited in a local object, so a change counts only after
    // setPrintInfo() has handed it back to the document.
    kit::PrintInfo info = document->printInfo();
    info.setPaperSize({612, 792});
    info.setLeftMargin(36);
    info.setRightMargin(72);
    info.setScalingFactor(0.5);
    document->setPrintInfo(info);
    // Margins of 36 and 72 leave 504 of the 612 paper width; at half scale, twice as much content
    // fits, so the page is 1008 wide in outline units.
    EXPECT_DOUBLE_EQ(tree()->outlineViewPageWidth(view()), (612 - 108) / 0.5);
    // Content scaled to fit the page has no fixed page width, which the delegate reports as 0
    // whatever the paper and margins are.
    info.setValue(QStringLiteral("TLScaleDocumentToFitPageWidth"), true);
    document->setPrintInfo(info);
    EXPECT_EQ(tree()->outlineViewPageWidth(view()), 0);
}

} // namespace
