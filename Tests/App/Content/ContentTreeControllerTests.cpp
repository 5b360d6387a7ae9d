/*
 * Exercises a content tree controller by changing the outline model, the editor state or the view,
 * and then checking that the other sides followed. The fixture builds three rows and three shown
 * columns without undo. A test may adjust the state further before it calls make(), which loads
 * the view, and whatever comes after that reaches the controller as a live change. Most results
 * are read back as one string of column titles from the view's row layout, or as widths and flags
 * in the editor state. Tests that count notifications must call listen() after make(), because the
 * observer is tied to the controller that make() creates.
 */
#include "App/Content/ContentTreeController.h"

#include "App/Application/TLController.h"
#include "App/Content/TableColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/ScrollView.h"
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// An outline with a few user columns shown by a content tree controller made without a window, as the content
// pane makes it: editor state, then outline, then the outline view on first request.
class ContentTree : public ModelFixture {
public:
    // Undo registration is off while the rows and columns are built, so the first undo in a test
    // reverts that test's own step and not part of the set-up. Row b sits under a, which starts
    // collapsed, so only a and c are visible rows after loading.
    void SetUp() override {
        undo.disableUndoRegistration();
        build({{0, QStringLiteral("a")}, {1, QStringLiteral("b")}, {0, QStringLiteral("c")}});
        number = addColumn(TLNumberColumnType::shared(), QStringLiteral("Amount"));
        remark = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Remark"));
        undo.enableUndoRegistration();
        // Ranks are assigned only after both user columns exist, which gives the starting order
        // Topic, Amount, Remark that the tests rely on.
        schema()->assignDefaultColumnOrderingWithEditorState(&state);
        // These cases are about the cell columns; the note-icon column has a test of its own.
        stateOf(schema()->noteColumn())->setHidden(true);
        // The stored widths are known starting points. The outline column's 200, for example, lets
        // a test tell a width that was left alone from one the controller wrote back.
        stateOf(schema()->outlineColumn())->setWidth(200);
        stateOf(number)->setWidth(80);
        stateOf(remark)->setWidth(120);
    }

    TLColumn* addColumn(const TLColumnType* type, const QString& title) {
        return addTitledColumn(schema(), type, title);
    }

    // Call it once the state a test wants at load time is in place: a flag such as isNewDocument
    // only matters if it is set before the view is created. The scroll view is shown and given a
    // fixed size, as the tests on header drags and filled widths need real geometry, and the cells
    // are laid out once so that spans and rows exist.
    void make() {
        controller = std::make_unique<ContentTreeController>(nullptr);
        controller->setEditorState(&state);
        controller->setOutline(&outline);
        view = controller->outlineView();
        ASSERT_TRUE(view);
        controller->outlineScrollView()->resize(600, 300);
        controller->outlineScrollView()->show();
        view->layoutCells();
    }

    TLRowLayout* layout() { return view->defaultRowLayout(); }
    TLTableColumn* layoutStatusColumn() { return layout()->statusColumn(); }
    TLColumnEditorState* stateOf(TLColumn* column) { return state.editorStateForColumn(column); }

    // The view's table columns by title, in order; the status column first in brackets when there is one.
    std::string columns() {
        QStringList titles;
        if (TLTableColumn* status = layout()->statusColumn())
            titles << u'[' + status->identifier() + u']';
        for (const auto& column : layout()->tableColumns()) {
            // The titles come from the model through the controller's column map, so the string
            // also proves that each view column is mapped to the right model column. A view column
            // without a model column prints its identifier instead.
            TLColumn* model = controller->columnMap()->modelColumnForViewColumn(column.get());
            titles << (model ? model->label() : column->identifier());
        }
        return titles.join(u' ').toStdString();
    }

    // Editor-state changes carry no undo of their own (the window's commands register it): register it here.
    template <class T, class Get, class Set>
    void undoably(TLColumnEditorState* columnState, Get get, Set set, T value) {
        // The old value is read before the setter runs and copied into the undo action, which runs
        // long after this function has returned. T is deduced from the value passed, so the
        // getter's result is held as bool for hidden, int for a rank and double for a width. The
        // undo action calls the plain setter and registers nothing, so these steps can be undone
        // but not redone.
        step([&] {
            const T old = (columnState->*get)();
            undo.registerUndo(&state, [columnState, set, old] { (columnState->*set)(old); });
            (columnState->*set)(value);
        });
    }

    int countOf(const QString& name) {
        int count = 0;
        // The range expression is resolved before the loop variable comes into scope, so the
        // second name is the member list and the first is one entry of it.
        for (const QString& posted : posted)
            count += posted == name;
        return count;
    }
    // Observes the default notification center, not the fixture's own one, and only posts sent by
    // the current controller. The view column's title is recorded at the moment of posting, which
    // lets a test prove whether the post came before or after the view was updated. It is empty
    // when Amount has no view column. Both lists keep growing until a test clears them.
    void listen() {
        token = kit::NotificationCenter::defaultCenter().addObserver(
            ContentTreeControllerViewColumnsDidChangeNotification, controller.get(),
            [this](const kit::Notification& n) {
                posted << n.name();
                titleWhenPosted << (viewColumn(number) ? viewColumn(number)->title() : QString());
            });
    }
    // Model column and view column share an identifier, which is the key used here. The result is
    // null while the column is hidden or removed, so it also serves as a test for being shown.
    TLTableColumn* viewColumn(TLColumn* column) { return layout()->tableColumnWithIdentifier(column->identifier()); }

    // Declared before the controller so that it is destroyed after it, as the controller is handed
    // a pointer to it.
    TLEditorState state{&undo, &center};
    std::unique_ptr<ContentTreeController> controller;
    // Not owned here. The view is destroyed when the controller is invalidated, so this pointer
    // must not be used after that.
    TLOutlineView* view = nullptr;
    TLColumn* number = nullptr;
    TLColumn* remark = nullptr;
    QStringList posted;
    QStringList titleWhenPosted;
    // Being the last member, it is destroyed first, before the lists that the observer's callback
    // writes to.
    kit::ObserverToken token;
};

TEST_F(ContentTree, LoadsTheOutlineViewFromItsSceneAndShowsTheShownColumnsInRankOrder) {
    make();
    EXPECT_TRUE(kit::SceneRegistry::shared().hasScene(QStringLiteral("TLContentOutlineView")));
    EXPECT_TRUE(controller->isNibLoaded());
    EXPECT_EQ(view->treeController(), controller.get());
    EXPECT_EQ(view->delegate(), static_cast<TLOutlineViewDelegate*>(controller.get()));
    EXPECT_TRUE(view->addBottomPadding());
    EXPECT_EQ(columns(), "Topic Amount Remark");
    EXPECT_EQ(layout()->outlineColumn(), viewColumn(schema()->outlineColumn()));
    EXPECT_TRUE(layout()->rowHeadingColumn());
    EXPECT_TRUE(layout()->inlineNoteTextColumn());
    // Topic, Amount and Remark. The note-icon column that SetUp hides is not among the observed
    // ones.
    EXPECT_EQ(controller->observedColumns().size(), 3);
    EXPECT_EQ(view->numberOfRows(), 2);
}

// All cases run on one controller, so each starts by putting flags, status visibility and ranks
// back and then asserts the default order. Without that a case would inherit the order left by the
// one before it.
TEST_F(ContentTree, ViewColumnsFollowHiddenFlagsRanksAndStatusVisibility) {
    struct Case {
        const char* name;
        std::function<void(ContentTree&)> change;
        std::string expected;
    };
    const QList<Case> cases{
        {"all hidden shows the outline column alone",
         [](ContentTree& t) {
             for (TLColumn* c : t.schema()->cellColumns())
                 t.stateOf(c)->setHidden(true);
         },
         "Topic"},
        {"a column hidden and shown again comes back at its rank",
         [](ContentTree& t) {
             t.stateOf(t.number)->setHidden(true);
             EXPECT_EQ(t.columns(), "Topic Remark");
             t.stateOf(t.number)->setHidden(false);
         },
         "Topic Amount Remark"},
        {"ranks reorder the columns",
         [](ContentTree& t) {
             // The ranks are changed one at a time and each change may reorder the view, so ranks
             // can coincide on the way. Only the order after the last call is compared: Remark 0,
             // Amount 1, Topic 2.
             t.stateOf(t.remark)->setRank(0);
             t.stateOf(t.number)->setRank(1);
             t.stateOf(t.schema()->outlineColumn())->setRank(2);
         },
         "Remark Amount Topic"},
        {"a visible status column becomes the layout's status column",
         [](ContentTree& t) {
             t.state.setStatusColumnVisible(true, t.schema());
             // A rank of 5 lies beyond those of the other shown columns, so Amount also moves
             // behind Remark, which is why the expected order differs from the default.
             t.stateOf(t.number)->setRank(5); // any rank change synchronises
         },
         "[" + std::string("STATUS") + "] Topic Remark Amount"},
        {"a status column no longer visible loses its view column",
         [](ContentTree& t) {
             t.state.setStatusColumnVisible(true, t.schema());
             // The first pass has to create the status column's view column, otherwise the second
             // pass would have nothing to take away and the case would prove nothing.
             t.controller->synchronizeViewColumns();
             ASSERT_TRUE(t.layoutStatusColumn());
             t.state.setStatusColumnVisible(false, t.schema());
             t.controller->synchronizeViewColumns();
         },
         "Topic Amount Remark"},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows all the columns again except the note column, which stays hidden as SetUp left it.
        for (const auto& column : schema()->columns())
            stateOf(column.get())->setHidden(column->isNoteColumn());
        state.setStatusColumnVisible(false, schema());
        schema()->assignDefaultColumnOrderingWithEditorState(&state);
        ASSERT_EQ(columns(), "Topic Amount Remark");
        c.change(*this);
        std::string expected = c.expected;
        // The status column is printed by its identifier, which is known only at run time, so the
        // table holds a six-letter placeholder. In "[STATUS] Topic Remark Amount" it is found at
        // position 1 and its 6 characters are swapped for the identifier, leaving the brackets in
        // place.
        if (const auto pos = expected.find("STATUS"); pos != std::string::npos)
            expected.replace(pos, 6, schema()->statusColumn()->identifier().toStdString());
        EXPECT_EQ(columns(), expected);
    }
}

// Comparing the pointers taken before the move shows that the view columns were moved and not made
// anew, so anything holding on to them stays valid.
TEST_F(ContentTree, ReorderingMovesTheSameViewColumnsAndStoresTheOutlineWidth) {
    make();
    view->setShouldFillAvailableWidth(false); // as with autosizing off: the outline column keeps its width
    TLTableColumn* amountView = viewColumn(number);
    TLTableColumn* remarkView = viewColumn(remark);
    // This sets the width in the view only; the editor state still holds 200. The rank change on
    // the next line starts the synchronisation that copies 234 into the state.
    layout()->outlineColumn()->setWidth(234);
    stateOf(remark)->setRank(0);
    EXPECT_EQ(columns(), "Remark Topic Amount");
    EXPECT_EQ(viewColumn(number), amountView);
    EXPECT_EQ(viewColumn(remark), remarkView);
    EXPECT_EQ(controller->observedColumns().size(), 3);
    EXPECT_EQ(stateOf(schema()->outlineColumn())->width(), 234);
}

TEST_F(ContentTree, AColumnRemovalAloneStillMakesTheSynchronisationStoreTheOutlineWidth) {
    make();
    view->setShouldFillAvailableWidth(false);
    layout()->outlineColumn()->setWidth(234);
    // The view is at 234 and the state at 200, but this pass has nothing to add, move or remove,
    // so it must leave the stored 200 as it is.
    controller->synchronizeViewColumns();
    EXPECT_EQ(stateOf(schema()->outlineColumn())->width(), 200) << "nothing changed, nothing stored";
    // Hiding removes the view column before the change; the pass after it finds nothing else to do.
    stateOf(number)->setHidden(true);
    EXPECT_FALSE(controller->hasPerformedColumnRemoval()) << "read and cleared by the synchronisation";
    EXPECT_EQ(stateOf(schema()->outlineColumn())->width(), 234);
    EXPECT_EQ(columns(), "Topic Remark");
}

// The inline note column is separate from the note-icon column: SetUp hides the latter and the
// former is there all the same. It comes and goes with notesDisplayedInline alone, and carries the
// note column's identifier.
TEST_F(ContentTree, InlineNoteColumnFollowsTheEditorState) {
    make();
    ASSERT_TRUE(layout()->inlineNoteTextColumn());
    state.setNotesDisplayedInline(false);
    EXPECT_FALSE(layout()->inlineNoteTextColumn());
    state.setNotesDisplayedInline(true);
    ASSERT_TRUE(layout()->inlineNoteTextColumn());
    EXPECT_EQ(layout()->inlineNoteTextColumn()->identifier(), schema()->noteColumn()->identifier());
    state.setInlineNotesSpanDocument(true);
    EXPECT_TRUE(layout()->inlineNotesSpanView());
}

// Each change is undone before the next one starts, so the expected strings can all be read
// against "Topic Amount Remark". The add is also redone, to show that the controller follows a
// redo like the original change.
TEST_F(ContentTree, ModelColumnChangesAndTheirUndoUpdateTheView) {
    make();
    listen();
    // Adding a column (undoable in the model).
    step([&] {
        // The new column is placed after number, so it appears between Amount and Remark under the
        // default title "Column".
        schema()->makeUntitledColumnWithTypeIdentifier(TLCheckboxColumnType::shared()->identifier(), true, number,
                                                       &state);
    });
    EXPECT_EQ(columns(), "Topic Amount Column Remark");
    EXPECT_EQ(countOf(ContentTreeControllerViewColumnsDidChangeNotification), 1);
    undo.undo();
    EXPECT_EQ(columns(), "Topic Amount Remark");
    // The count is back at three, so the controller stopped observing the column that the undo
    // took out.
    EXPECT_EQ(controller->observedColumns().size(), 3);
    undo.redo();
    EXPECT_EQ(columns(), "Topic Amount Column Remark");
    undo.undo();

    // Removing one.
    step([&] { schema()->removeColumn(remark); });
    EXPECT_EQ(columns(), "Topic Amount");
    undo.undo();
    EXPECT_EQ(columns(), "Topic Amount Remark");

    // Hiding, reordering and resizing through the editor state, with the undo a command registers.
    undoably(stateOf(number), &TLColumnEditorState::hidden, &TLColumnEditorState::setHidden, true);
    EXPECT_EQ(columns(), "Topic Remark");
    undo.undo();
    EXPECT_EQ(columns(), "Topic Amount Remark");
    undoably(stateOf(remark), &TLColumnEditorState::rank, &TLColumnEditorState::setRank, 0);
    EXPECT_EQ(columns(), "Remark Topic Amount");
    undo.undo();
    EXPECT_EQ(columns(), "Topic Amount Remark");
    const double width = viewColumn(number)->width();
    undoably(stateOf(number), &TLColumnEditorState::width, &TLColumnEditorState::setWidth, width + 40);
    EXPECT_EQ(viewColumn(number)->width(), width + 40);
    undo.undo();
    EXPECT_EQ(viewColumn(number)->width(), width);

    // Retyping: the view column gets the new type's cells.
    const QString before = viewColumn(number)->cellCreator()->cellClassName();
    step([&] { number->setType(TLCheckboxColumnType::shared()); });
    EXPECT_EQ(viewColumn(number)->valueClass(), TLTableColumnValueClass::Population);
    EXPECT_NE(viewColumn(number)->cellCreator()->cellClassName(), before);
    undo.undo();
    EXPECT_EQ(viewColumn(number)->valueClass(), TLTableColumnValueClass::Number);
    EXPECT_EQ(viewColumn(number)->cellCreator()->cellClassName(), before);
}

// While the controller itself is pushing a width, a width reported by the editor state must not be
// written to the view again, or the two would answer each other. The flag suppresses exactly that
// write, so the view column stays at its old width although the state now holds 30 more.
TEST_F(ContentTree, WidthReportsAreIgnoredWhileHiddenOrWhileTheControllerPushesAWidth) {
    make();
    const double width = viewColumn(number)->width();
    controller->setPushingColumnWidth(true);
    stateOf(number)->setWidth(width + 30);
    EXPECT_EQ(viewColumn(number)->width(), width);
    controller->setPushingColumnWidth(false);

    const double remarkWidth = viewColumn(remark)->width();
    stateOf(remark)->setHidden(true);
    // A hidden column has no view column to resize. The report must be dropped, and it must not
    // leave the pushing flag raised.
    stateOf(remark)->setWidth(remarkWidth + 30);
    EXPECT_FALSE(viewColumn(remark));
    EXPECT_FALSE(controller->pushingColumnWidth());
}

// The typed text exists only in the field editor when the type changes. It has to be committed
// while the column still holds text, so that the change of type can convert "42" to the number 42.
// Editing then resumes on the same item and column, and the controller forgets the row it had
// remembered for that purpose.
TEST_F(ContentTree, ChangingTheTypeOfTheEditedColumnCommitsReloadsAndResumesEditing) {
    make();
    TLItem* a = find(QStringLiteral("a"));
    const int row = view->rowForNode(controller->nodeForObject(a));
    ASSERT_TRUE(view->editRow(row, viewColumn(remark)));
    ASSERT_TRUE(view->fieldEditor());
    view->fieldEditor()->setPlainText(QStringLiteral("42"));

    step([&] { remark->setType(TLNumberColumnType::shared()); });
    EXPECT_EQ(a->valueForColumn(remark).toDouble(), 42) << "the edit was committed before the change";
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingNode(), controller->nodeForObject(a));
    EXPECT_EQ(view->editingColumn(), viewColumn(remark));
    EXPECT_FALSE(controller->rowEditingOnColumnTypeChange());
}

TEST_F(ContentTree, ATypeChangeFromUndoDiscardsTheEditAndResumesEditing) {
    make();
    TLItem* a = find(QStringLiteral("a"));
    // The value and the type change are separate steps, so the single undo below reverts the type
    // and keeps the 42. The abandoned "99" differs from it on purpose: had the edit been
    // committed, the item would not read 42.
    step([&] { a->setValue(42.0, number); });
    step([&] { number->setType(TLRichTextColumnType::shared()); });
    ASSERT_TRUE(view->editRow(view->rowForNode(controller->nodeForObject(a)), viewColumn(number)));
    ASSERT_TRUE(view->fieldEditor());
    view->fieldEditor()->setPlainText(QStringLiteral("99"));

    undo.undo(); // back to numbers, while editing
    EXPECT_EQ(a->valueForColumn(number).toDouble(), 42) << "the edit in progress was discarded";
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingNode(), controller->nodeForObject(a));
    EXPECT_EQ(view->editingColumn(), viewColumn(number));
}

TEST_F(ContentTree, RenamingAPopUpValueOfTheEditedColumnReloadsAndResumesEditing) {
    // The extra column and its member are set-up, so they are kept off the undo stack, and they
    // are added before make() so that the view loads with them.
    undo.disableUndoRegistration();
    TLColumn* list = addColumn(TLEnumerationColumnType::shared(), QStringLiteral("State"));
    TLEnumerationMemberPtr open = list->enumeration()->addMemberWithName(QStringLiteral("Open"));
    undo.enableUndoRegistration();
    make();
    TLItem* c = find(QStringLiteral("c"));
    ASSERT_TRUE(view->editRow(view->rowForNode(controller->nodeForObject(c)), viewColumn(list)));
    step([&] { open->setName(QStringLiteral("Opened")); });
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->editingNode(), controller->nodeForObject(c));
    EXPECT_EQ(view->editingColumn(), viewColumn(list));
    EXPECT_FALSE(controller->rowEditingOnColumnTypeChange());
}

// Unlike a change of type, a removal leaves no column to resume on, so the edit must end. The
// closing layout pass checks that the view can still lay out its cells once the edited column is
// gone.
TEST_F(ContentTree, RemovingTheEditedColumnEndsTheEdit) {
    make();
    ASSERT_TRUE(view->editRow(0, viewColumn(remark)));
    step([&] { schema()->removeColumn(remark); });
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(columns(), "Topic Amount");
    view->layoutCells();
}

TEST_F(ContentTree, ColumnPropertiesAreObservedWhileTheColumnIsShown) {
    make();
    listen();
    step([&] { number->setTitle(QStringLiteral("Total")); });
    EXPECT_EQ(countOf(ContentTreeControllerViewColumnsDidChangeNotification), 1);
    EXPECT_EQ(titleWhenPosted.value(0), QStringLiteral("Amount")) << "posted before the view column changed";
    EXPECT_EQ(viewColumn(number)->title(), QStringLiteral("Total"));

    // The note column is hidden as a cell column, yet its colour must still reach the inline note
    // column, which is drawn from the same model column.
    step([&] { schema()->noteColumn()->setBackgroundColor(Qt::yellow); });
    EXPECT_EQ(layout()->inlineNoteTextColumn()->backgroundColor(), QColor(Qt::yellow));
    step([&] { number->setBackgroundColor(Qt::cyan); });
    EXPECT_EQ(viewColumn(number)->backgroundColor(), QColor(Qt::cyan));

    // A hidden column is not observed: its title changes post nothing.
    stateOf(number)->setHidden(true);
    // Drops what the earlier rename and the hiding have posted, so that the count below belongs to
    // the next step alone.
    posted.clear();
    step([&] { number->setTitle(QStringLiteral("Sum")); });
    EXPECT_EQ(posted.size(), 0);
    EXPECT_FALSE(controller->observedColumns().contains(number));
}

// A hidden column's sort order still posts a change, in contrast to its title, but adds no
// descriptor. Amount gives the one descriptor, and sorting the hidden Remark leaves the count at
// one.
TEST_F(ContentTree, SortOrderChangesPostTheChangeAndRefreshDescriptorsOfShownColumnsOnly) {
    make();
    listen();
    stateOf(number)->setSortOrder(1);
    EXPECT_EQ(controller->sortDescriptors().size(), 1);
    EXPECT_EQ(posted.size(), 1);
    stateOf(remark)->setHidden(true);
    posted.clear();
    stateOf(remark)->setSortOrder(-1);
    EXPECT_EQ(controller->sortDescriptors().size(), 1);
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(ContentTree, SortingWaitsForTheEditOnlyInTheKeyWindow) {
    make();
    controller->setDelaySorting(true);
    TLItemTreeNode* root = controller->rootNode();
    QWidget* window = view->window();
    window->activateWindow();
    // activateWindow() is only a request to the window system, so the active window is also set
    // directly, and the assertion makes sure that it took effect before anything is concluded from
    // it.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    EXPECT_TRUE(controller->shouldDelaySortingOfChildrenOfNode(root));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(controller->shouldDelaySortingOfChildrenOfNode(root));
}

TEST_F(ContentTree, SortingItemsOfAColumn) {
    make();
    // A sort order of 1 means descending and -1 ascending, and the menu items carry the same
    // numbers as tags. With 1 set, the second item is therefore checked and the first is not,
    // although ascending is listed first.
    stateOf(number)->setSortOrder(1);
    struct Case {
        bool label, none;
        QStringList titles;
    };
    const QString ascending = number->type()->ascendingSortDisplayName();
    const QString descending = number->type()->descendingSortDisplayName();
    const QList<Case> cases{
        {false, false, {ascending, descending}},
        {true,
         true,
         {QStringLiteral("Amount, ") + ascending, QStringLiteral("Amount, ") + descending,
          QStringLiteral("Amount, None")}},
    };
    for (const Case& c : cases) {
        kit::Menu menu;
        EXPECT_TRUE(ContentTreeController::addSortingItems(&menu, number, &state,
                                                           QStringLiteral("changeColumnSortOrder:"), c.label, c.none));
        QStringList titles;
        for (kit::MenuItem* item : menu.items())
            titles << item->title();
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(menu.itemAtIndex(0)->tag(), -1);
        EXPECT_EQ(menu.itemAtIndex(1)->tag(), 1);
        EXPECT_EQ(menu.itemAtIndex(1)->state(), kit::ControlState::On);
        EXPECT_EQ(menu.itemAtIndex(0)->state(), kit::ControlState::Off);
        EXPECT_EQ(menu.itemAtIndex(0)->representedObject().value<kit::Observable*>(), number);
    }
    // Remark has no sort order, and the result is false where it was true for the sorted Amount.
    kit::Menu unsorted;
    EXPECT_FALSE(ContentTreeController::addSortingItems(&unsorted, remark, &state, QStringLiteral("x:"), false, false));
}

TEST_F(ContentTree, KeepSortedAndSortOnceMenusListEveryColumnAndFollowSortChanges) {
    TLController application; // owns the main menu with both submenus
    kit::Menu* keepSorted = application.mainMenu().keepSortedMenu.data();
    kit::Menu* sortOnce = application.mainMenu().sortOnceMenu.data();
    ASSERT_TRUE(keepSorted && sortOnce);
    make();
    // Flattens a menu to its actions with "-" for a separator, so one string comparison covers the
    // number of items, their order and their grouping by column.
    auto actions = [](kit::Menu* menu) {
        QStringList list;
        for (kit::MenuItem* item : menu->items())
            list << (item->isSeparatorItem() ? QStringLiteral("-") : item->action());
        return list.join(u' ').toStdString();
    };
    stateOf(remark)->setHidden(true); // hidden columns are listed all the same
    controller->updateSortingMenu(keepSorted);
    EXPECT_EQ(actions(keepSorted), "clearSorting: - changeColumnSortOrder: changeColumnSortOrder: - "
                                   "changeColumnSortOrder: changeColumnSortOrder: - changeColumnSortOrder: "
                                   "changeColumnSortOrder:");
    EXPECT_FALSE(keepSorted->itemAtIndex(0)->isEnabled()) << "nothing is sorted";

    // A change of sort descriptors rebuilds both menus.
    stateOf(number)->setSortOrder(1);
    EXPECT_TRUE(keepSorted->itemAtIndex(0)->isEnabled());
    EXPECT_EQ(actions(sortOnce), "sortSelectionByColumn: sortSelectionByColumn: - sortSelectionByColumn: "
                                 "sortSelectionByColumn: - sortSelectionByColumn: sortSelectionByColumn:");
    // Each column takes two items and a separator follows each pair but the last: Topic at 0 and
    // 1, a separator at 2, Amount at 3 and 4. Index 4 is thus Amount's descending item. This menu
    // was never updated by hand here, so its content comes from the sort change alone.
    EXPECT_EQ(sortOnce->itemAtIndex(4)->state(), kit::ControlState::On) << "Amount, descending";

    kit::Menu other;
    other.addItem(QStringLiteral("Keep"), QStringLiteral("keep:"));
    controller->updateSortingMenu(&other);
    EXPECT_EQ(other.numberOfItems(), 1) << "other menus are left alone";
}

TEST_F(ContentTree, DraggingTheOutlineColumnsEdgeKeepsTheWidthAndEndsAutosizing) {
    state.setOutlineColumnShouldAutosize(true);
    make();
    view->setShouldFillAvailableWidth(true);
    view->layoutCells();
    TLTableColumn* outlineColumn = layout()->outlineColumn();
    const double filled = outlineColumn->width();
    TLOutlineHeaderView* header = view->headerView();
    ASSERT_TRUE(header->isVisible());
    const int edge = int(view->columnSpan(outlineColumn).second);
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, 5));
    // The distance is measured from where the button went down, not added up per event: the column
    // is 20 wider after the first move and 40 after the second, not 60. The layout pass after each
    // move would bring back the filled width if autosizing still had its way during the drag.
    for (int x : {edge + 20, edge + 40}) {
        // Built by hand so that the event reports no button changing but the left one held, which
        // is how Qt describes a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 5), header->mapToGlobal(QPointF(x, 5)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &move);
        view->layoutCells(); // a layout pass during the drag leaves the dragged width alone
    }
    EXPECT_DOUBLE_EQ(outlineColumn->width(), filled + 40);
    EXPECT_DOUBLE_EQ(stateOf(schema()->outlineColumn())->width(), filled + 40) << "the window keeps the width";
    EXPECT_TRUE(state.outlineColumnShouldAutosize()) << "until the drag ends";
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge + 40, 5));
    EXPECT_FALSE(state.outlineColumnShouldAutosize());

    // The view becomes 100 wider. A column that still autosized would take up that space, so an
    // unchanged width shows that autosizing really ended.
    controller->outlineScrollView()->resize(700, 300);
    QApplication::processEvents();
    view->layoutCells();
    EXPECT_DOUBLE_EQ(outlineColumn->width(), filled + 40) << "no longer spans the view";
}

TEST_F(ContentTree, SizingAColumnToFit) {
    make();
    step([&] { find(QStringLiteral("c"))->setValue(text(QStringLiteral("a rather long remark here")), remark); });
    state.setOutlineColumnShouldAutosize(true);
    TLTableColumn* remarkView = viewColumn(remark);
    // Starting from a width of 20 means that a result above 100 can only come from measuring the
    // long text in row c.
    remarkView->setWidth(20);
    controller->resizeColumnToFit(remarkView);
    EXPECT_GT(remarkView->width(), 100);
    EXPECT_TRUE(state.outlineColumnShouldAutosize()) << "another column leaves autosizing alone";
    // The rest, leaving room for a vertical scroll bar whether or not one shows.
    const int bar = view->verticalScrollBar()->isVisible() ? 0 : view->verticalScrollBar()->sizeHint().width();
    EXPECT_NEAR(layout()->totalWidth(), view->viewport()->width() - bar, 1) << "the outline column spans the rest";

    controller->resizeColumnToFit(layout()->outlineColumn());
    EXPECT_FALSE(state.outlineColumnShouldAutosize()) << "sizing the outline column turns autosizing off";

    EXPECT_TRUE(controller->validateToggleAutosize());
    controller->toggleAutosize();
    EXPECT_TRUE(state.outlineColumnShouldAutosize());
}

TEST_F(ContentTree, ConfiguresTheViewFromTheOutlineAndFollowsItsColours) {
    make();
    step([&] { outline.setVerticalGridColor(Qt::red); });
    EXPECT_EQ(view->verticalGridColor(), QColor(Qt::red));
    step([&] { outline.setAlternateColor(Qt::green); });
    EXPECT_EQ(view->alternateColor(), QColor(Qt::green));
    step([&] { outline.setIsEditable(false); });
    EXPECT_FALSE(view->canChangeOutlineContent());
    EXPECT_FALSE(view->canChangeOutlineStructure());
    step([&] { outline.setIsEditable(true); });
    EXPECT_TRUE(view->canChangeOutlineContent());

    // The features object is shared, so a changed copy is swapped in and the one in use is left
    // untouched. The controller is then told to read the new one and pass it on to the view.
    auto features = std::make_shared<TLOutlineSupportedFeatures>(*outline.supportedFeatures());
    features->setSupportsAttachments(false);
    features->setSupportsOnlyLimitedStyling(true);
    outline.setSupportedFeatures(features);
    controller->updateOutlineViewSupportedFeatures();
    EXPECT_FALSE(view->canPlaceAttachments());
    EXPECT_TRUE(view->supportsOnlyLimitedStyling());

    // Typewriter mode is a static setting of the view class and outlives this test, so it is
    // switched off again for the tests that follow.
    TLOutlineView::setUseTypewriterMode(true);
    EXPECT_TRUE(view->addTopPadding());
    TLOutlineView::setUseTypewriterMode(false);
    EXPECT_FALSE(view->addTopPadding());
}

TEST_F(ContentTree, InvalidateLeavesNoObservationAndIsHarmlessTwice) {
    make();
    // This pointer becomes null when the view is destroyed, which is how the test can tell; the
    // fixture's raw pointer would give no sign.
    QPointer<TLOutlineView> shown = view;
    const int observers = center.observerCount();
    EXPECT_GT(observers, 0);
    controller->invalidate();
    EXPECT_TRUE(controller->isControllerInvalidated());
    EXPECT_FALSE(shown) << "the outline view went with the controller";
    EXPECT_FALSE(controller->outlineViewIfLoaded());
    EXPECT_TRUE(controller->observedColumns().isEmpty());
    EXPECT_FALSE(number->hasObservers());
    EXPECT_FALSE(remark->hasObservers());
    EXPECT_FALSE(outline.hasObservers());
    // Zero means that the controller was the only one still registered with the fixture's center.
    // The rename at the end would call into it if an observation on the column had been left
    // behind.
    EXPECT_EQ(center.observerCount(), 0);
    controller->invalidate();
    EXPECT_FALSE(controller->outlineView()) << "never loaded again";
    // Model changes reach nobody.
    step([&] { number->setTitle(QStringLiteral("Later")); });
}

// The flag has to be set before the view loads, as the width is stored during loading. A width of
// 1 is far below what spanning can give in a view 600 wide whose other columns take 80 and 120, so
// the value cannot remain by chance.
TEST_F(ContentTree, ANewDocumentStoresTheSpannedOutlineColumnWidth) {
    state.setIsNewDocument(true);
    stateOf(schema()->outlineColumn())->setWidth(1);
    make();
    EXPECT_NE(stateOf(schema()->outlineColumn())->width(), 1) << "the spanned width was stored";
}

} // namespace

namespace {

// --- Rows made by the view take their expansion from the editor state, or all open when printing so asked.

TEST_F(ContentTree, NewRowsTakeTheirExpansionFromTheEditorStateOrThePrintPreference) {
    make();
    const std::shared_ptr<VFPreference> expandAll =
        VFPreference::preferenceForKey(QStringLiteral("TLPrintShouldExpandAllRows"), false);
    TLItem* a = find(QStringLiteral("a")); // has a child
    struct Case {
        const char* name;
        bool printing;
        bool preference;
        bool stateExpanded;
        bool expected;
        bool expectedNote;
    };
    for (const Case& c : {
             Case{"the window's state", false, false, true, true, true},
             Case{"nothing stored: left collapsed", false, false, false, false, false},
             Case{"the preference is for printing only", false, true, false, false, false},
             Case{"printing with the preference: all open", true, true, false, true, true},
             Case{"printing without it follows the window", true, false, true, true, true},
         }) {
        // The nodes are collapsed before the case's values are stored, so whatever the collapsing
        // reports, the state ends up with the case's own values. Printing may still be on from the
        // previous case and is switched off before they are written.
        view->setNodeExpanded(controller->nodeForObject(a), false);
        view->setNodeNoteExpanded(controller->nodeForObject(a), false);
        view->setIsPrinting(false);
        state.setItemWithIDExpanded(a->identifier(), c.stateExpanded);
        state.setItemNoteWithIDExpanded(a->identifier(), c.stateExpanded);
        expandAll->setBoolValue(c.preference);
        view->setIsPrinting(c.printing);

        // The row is made by hand and passed straight to the delegate call, so its flags come from
        // that call alone. With printing and the preference on and false stored, it must come out
        // expanded: the preference wins over the state.
        TLOutlineRow row(view, a);
        controller->outlineViewWillAddRow(view, &row);
        EXPECT_EQ(row.isExpanded(), c.expected) << c.name;
        EXPECT_EQ(row.isNoteExpanded(), c.expectedNote) << c.name;
        // A printing view's reports never reach the window's state.
        if (c.printing) {
            // The opposite of the stored value is reported, so a report that got through would
            // flip the state and show up below.
            controller->outlineViewRowDidSetIsExpanded(view, &row, !c.stateExpanded);
            controller->outlineViewRowDidSetNoteExpanded(view, &row, !c.stateExpanded);
            EXPECT_EQ(state.itemNoteWithIDExpanded(a->identifier()), c.stateExpanded) << c.name;
        }
    }
    view->setIsPrinting(false);
    // The preference is looked up by key and not owned by the fixture, so its value would carry
    // over into later tests.
    expandAll->setBoolValue(false);

    // The root row is always expanded; its note state is never read.
    state.setItemNoteWithIDExpanded(root()->identifier(), true);
    TLOutlineRow rootRow(view, root());
    controller->outlineViewWillAddRow(view, &rootRow);
    EXPECT_TRUE(rootRow.isExpanded());
    // True was stored for the root's note just before, so false here shows that the stored value
    // was not consulted.
    EXPECT_FALSE(rootRow.isNoteExpanded());
}

TEST_F(ContentTree, AUserExpansionChangeIsRecordedThroughTheLock) {
    make();
    TLItem* a = find(QStringLiteral("a"));
    TLItemTreeNode* node = controller->nodeForObject(a);
    view->setNodeExpanded(node, false);
    state.setItemWithIDExpanded(a->identifier(), false);
    state.setIsExpansionStateLocked(true);

    // A programmatic change under the lock is not recorded.
    view->setNodeExpanded(node, true);
    EXPECT_FALSE(state.itemWithIDExpanded(a->identifier()));
    view->setNodeExpanded(node, false);

    TLOutlineRow row(view, a);
    // Announcing the user's change lifts the lock and remembers that it was on. The expansion must
    // fall between this call and the matching one below, which puts the lock back and clears the
    // memory; only in between does the change reach the state.
    controller->outlineViewUserWillChangeExpansionForRow(view, &row);
    EXPECT_FALSE(state.isExpansionStateLocked());
    view->setNodeExpanded(node, true);
    controller->outlineViewUserDidChangeExpansionForRow(view, &row);
    EXPECT_TRUE(state.itemWithIDExpanded(a->identifier()));
    EXPECT_TRUE(state.isExpansionStateLocked());
    EXPECT_FALSE(controller->editorStateExpansionWasLocked());
}

TEST_F(ContentTree, ColumnVisibilityFilter) {
    make();
    TLColumn* note = schema()->noteColumn();
    remark->setPrints(false);
    // The flags stand for hidden, include non-printing, include note and the expected answer.
    // Being hidden outweighs both include flags. Remark, which does not print, needs the first of
    // them, and the note column needs the second: with non-printing columns included but notes
    // not, it is still left out.
    struct Case {
        TLColumn* column;
        bool hidden, includeNonPrinting, includeNote, expected;
    };
    for (const Case& c : {Case{number, false, false, false, true}, Case{number, true, true, true, false},
                          Case{remark, false, false, true, false}, Case{remark, false, true, false, true},
                          Case{note, false, true, false, false}, Case{note, false, true, true, true}}) {
        // Also overrides the hidden flag that SetUp put on the note column, without which its last
        // case could not come out as shown.
        stateOf(c.column)->setHidden(c.hidden);
        EXPECT_EQ(ContentTreeController::isColumnShownInView(c.column, &state, c.includeNonPrinting, c.includeNote),
                  c.expected)
            << c.column->label().toStdString() << c.hidden << c.includeNonPrinting << c.includeNote;
        stateOf(c.column)->setHidden(false);
    }
}

} // namespace
