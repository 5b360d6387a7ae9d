// The outline view's context menus, the sorting commands and copy link, in a document window.

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts from its own document in a shown window, with the rows pear, apple and fig at
// indexes 0, 1 and 2 and a number column titled Effort. The tests build menus without opening
// them, read their items, and send commands straight to the pane, the tree controller or the view.
class ContextMenusTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        // This order is neither ascending nor descending, so a sort of the whole outline has to
        // move rows and cannot pass by doing nothing.
        document = makeDocument({QStringLiteral("pear"), QStringLiteral("apple"), QStringLiteral("fig")});
        TLSchema* schema = document->outline()->baseSchema();
        auto column = TLColumn::create(TLNumberColumnType::shared(), schema);
        column->setTitle(QStringLiteral("Effort"));
        schema->addColumn(column);
        effort = column.get();
        document->windowController()->window()->resize(800, 600);
        document->windowController()->window()->show();
        // Lets queued work run, so that the view has taken in the new column and the window size
        // before a test asks for menus or widths.
        settle();
        // Drops the undo steps left by the set-up. Tests call undo() once and compare with the
        // starting state, so the stack has to hold nothing but their own edits.
        document->undoManager()->removeAllActions();
    }

    TLContentViewController* pane() const { return document->windowController()->tlContentViewController(); }
    ContentTreeController* tree() const { return pane()->treeController(); }
    TLOutlineView* view() const { return pane()->outlineView(); }
    TLEditorState* state() const { return document->windowController()->editorState(); }
    TLSchema* schema() const { return document->outline()->baseSchema(); }
    TLOutlineSupportedFeatures& features() const { return *document->outline()->supportedFeatures(); }
    // Goes from the model to the view in two steps: the column map gives the view identifier of
    // the model column, then the row layout finds the table column with that identifier.
    TLTableColumn* viewColumnOf(const TLColumn* column) const {
        return view()->defaultRowLayout()->tableColumnWithIdentifier(
            tree()->columnMap()->viewColumnIdentifierForModelColumn(column));
    }
    // Indexes are resolved to rows at the time of the call. After a sort, index 0 means the row
    // that is first now, not the one that was first in SetUp.
    void select(const QList<int>& rows) {
        QList<TLItemTreeNode*> nodes;
        for (int index : rows)
            nodes << tree()->nodeForObject(row(*document, index));
        tree()->setSelectedNodes(nodes);
    }
    // The top rows' topics in the model; the outline view must show the same order.
    QStringList topics() const {
        QStringList result;
        for (const auto& child : document->outline()->rootItem()->children())
            result << child->displayStringForOutlineColumn();
        // Reads the row order a second time, from the view. The view counts each row it shows, so
        // the two lists can match only while no nested rows are visible.
        QStringList shown;
        for (int index = 0; index < view()->numberOfRows(); ++index)
            shown << view()->nodeAtRow(index)->directlyRepresentedObject()->displayStringForOutlineColumn();
        // A mismatch is recorded without stopping the test, and the caller still gets the model's
        // order to compare.
        EXPECT_EQ(shown, result) << "the view follows the model";
        return result;
    }
    // Separators become "-" so that one string list shows both the wording and the grouping. A
    // null menu gives an empty list, which expectWellSeparated reports as a failure.
    static QStringList titles(const kit::Menu* menu) {
        QStringList result;
        if (menu)
            for (kit::MenuItem* item : menu->items())
                result << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
        return result;
    }
    // A missing menu, a missing item and an item without a submenu all end in null, so a caller
    // needs one check on the result.
    static kit::Menu* submenu(const kit::Menu* menu, const QString& title) {
        kit::MenuItem* item = menu ? menu->itemWithTitle(title) : nullptr;
        return item ? item->submenu() : nullptr;
    }
    static void expectWellSeparated(const QStringList& items, const char* name) {
        // first() and last() need a non-empty list. A failed ASSERT leaves this helper but not the
        // test that called it.
        ASSERT_FALSE(items.isEmpty()) << name;
        EXPECT_NE(items.first(), QStringLiteral("-")) << name;
        EXPECT_NE(items.last(), QStringLiteral("-")) << name;
        // Two separators in a row show up as "-|-" once the titles are joined: Cut, -, -, Copy
        // becomes "Cut|-|-|Copy".
        EXPECT_FALSE(items.join(u'|').contains(QStringLiteral("-|-"))) << name;
    }
    // Through the header's own command, as the user does.
    void showStatus(bool shown) {
        // The command toggles, so it is sent only when the column is not yet in the wanted state.
        // Sending it regardless would hide a column that should be shown.
        if (bool(view()->defaultRowLayout()->statusColumn()) != shown)
            pane()->toggleStatusCheckboxes(nullptr);
        settle();
        ASSERT_EQ(bool(view()->defaultRowLayout()->statusColumn()), shown);
    }
    // The sorting item of a column in a menu, by tag.
    static kit::MenuItem* sortingItem(const kit::Menu* menu, const TLColumn* column, int tag) {
        // Both the tag and the column have to match, since one menu can hold sorting items of
        // several columns. The column is stored as a kit::Observable pointer and must be read back
        // as that type. Unlike the helpers above, this one needs a menu that is not null.
        for (kit::MenuItem* item : menu->items())
            if (item->tag() == tag && item->representedObject().value<kit::Observable*>() == column)
                return item;
        return nullptr;
    }

    std::shared_ptr<TLDocument> document;
    // Not owned here: SetUp's own pointer to the column ends with SetUp, so this one is valid as
    // long as the schema keeps the column.
    TLColumn* effort = nullptr;
};

// --- Row menu

TEST_F(ContextMenusTest, RowMenuHoldsOnlyWhatCanBeDoneInOrder) {
    // A case changes the document, selects rows and then looks at the titles. Titles in neither
    // list are not checked, so a new menu item does not break the table.
    struct Case {
        const char* name;
        QList<int> selected;
        // Runs before the rows are selected. Its effect stays in the shared document until
        // something sets it back.
        std::function<void()> setUp;
        QStringList present;
        QStringList absent;
    };
    const QList<Case> cases{
        {"one row", {1}, [] {},
         {QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Copy Legacy Link"), QStringLiteral("Indent"),
          QStringLiteral("Focus"), QStringLiteral("Expand Completely"), QStringLiteral("Copy Style")},
         {QStringLiteral("Sort Once"), QStringLiteral("Unfocus"), QStringLiteral("Ungroup"),
          QStringLiteral("Paste Style"), QStringLiteral("Clear Style")}},
        {"two rows", {0, 1}, [] {}, {QStringLiteral("Sort Once"), QStringLiteral("Group")}, {}},
        {"no styling", {0}, [this] { features().setSupportsStyling(false); }, {QStringLiteral("Cut")},
         {QStringLiteral("Copy Style"), QStringLiteral("Paste Style")}},
        {"no status column", {0}, [this] { showStatus(false); }, {QStringLiteral("Cut")},
         {QStringLiteral("Set Status")}},
        {"status column shown", {0}, [this] { showStatus(true); }, {QStringLiteral("Set Status")}, {}},
        {"locked outline", {0}, [this] { view()->setCanChangeOutlineStructure(false); }, {QStringLiteral("Copy")},
         {QStringLiteral("Cut"), QStringLiteral("Indent"), QStringLiteral("Group")}},
    };
    for (const Case& c : cases) {
        c.setUp();
        // The set-up may have changed columns or features; pending updates are run before the
        // selection is made on the result.
        settle();
        select(c.selected);
        // The row list passed in is empty, yet the items differ between one and two selected rows:
        // the menu follows the current selection. It is therefore requested anew in each round,
        // after select().
        std::unique_ptr<kit::Menu> menu(tree()->outlineViewMenuForRows(view(), {}));
        ASSERT_TRUE(menu) << c.name;
        const QStringList items = titles(menu.get());
        expectWellSeparated(items, c.name);
        for (const QString& title : c.present)
            EXPECT_TRUE(items.contains(title)) << c.name << ": " << title.toStdString() << " in "
                                               << items.join(u", ").toStdString();
        for (const QString& title : c.absent)
            EXPECT_FALSE(items.contains(title)) << c.name << ": " << title.toStdString();
        // The cases share one document, so both switches go back on for the next one. The status
        // column is not restored, because the cases that depend on it set it themselves.
        features().setSupportsStyling(true);
        view()->setCanChangeOutlineStructure(true);
    }
    // Row 0 is still selected from the last case, and both switches are on again. Index 0 passes,
    // while 1 would mean that something stands above Cut. The temporary menu lives until the end
    // of the expression, long enough for its titles to be copied.
    EXPECT_LT(titles(std::unique_ptr<kit::Menu>(tree()->outlineViewMenuForRows(view(), {})).get())
                  .indexOf(QStringLiteral("Cut")),
              1);

    // Without the link item of the current form, the legacy one is an item of its own, not an alternate.
    select({0});
    std::unique_ptr<kit::Menu> menu(tree()->outlineViewMenuForRows(view(), {}));
    kit::MenuItem* legacy = menu->itemWithTitle(QStringLiteral("Copy Legacy Link"));
    ASSERT_TRUE(legacy);
    EXPECT_FALSE(legacy->isAlternate());

    // A view the tree controller does not manage. It gets null and not a menu built from the
    // selection of the controller's own view.
    TLOutlineView other;
    EXPECT_EQ(tree()->outlineViewMenuForRows(&other, {}), nullptr) << "another view's request";
}

TEST_F(ContextMenusTest, SortOnceSubmenuListsStatusFirstThenColumnsThenTheNote) {
    select({0, 1});
    std::unique_ptr<kit::Menu> menu(tree()->outlineViewMenuForRows(view(), {}));
    kit::Menu* sortOnce = submenu(menu.get(), QStringLiteral("Sort Once"));
    ASSERT_TRUE(sortOnce);
    QList<TLColumn*> columns;
    // Neighbouring items of the same column count once, so status, status, outline, outline gives
    // status, outline. If a column's items were split up, it would appear twice and the comparison
    // below would fail. Separators carry no column and are skipped.
    for (kit::MenuItem* item : sortOnce->items())
        if (auto* column = dynamic_cast<TLColumn*>(item->representedObject().value<kit::Observable*>());
            column && (columns.isEmpty() || columns.last() != column))
            columns << column;
    EXPECT_EQ(columns, (QList<TLColumn*>{schema()->statusColumn(), schema()->outlineColumn(), effort,
                                         schema()->noteColumn()}));
    expectWellSeparated(titles(sortOnce), "sort once");
    for (kit::MenuItem* item : sortOnce->items())
        if (!item->isSeparatorItem()) {
            // One action serves all the items. Which column and which order are meant travels in
            // the represented object and the tag.
            EXPECT_EQ(item->action(), QStringLiteral("sortSelectionByColumn:"));
        }
}

// --- Header and sort-indicator menus

TEST_F(ContextMenusTest, HeaderMenusDependOnTheColumn) {
    struct Case {
        const char* name;
        TLColumn* column;
        QStringList present;
        QStringList absent;
    };
    for (const Case& c : {
             Case{"ordinary",
                  effort,
                  {QStringLiteral("Column Type"), QStringLiteral("Summary Type"), QStringLiteral("Keep Sorted"),
                   QStringLiteral("Hide Column"), QStringLiteral("Remove Column"), QStringLiteral("Resize to Fit"),
                   QStringLiteral("Columns")},
                  {QStringLiteral("Autosize"), QStringLiteral("Show Status Checkboxes"),
                   QStringLiteral("Hide Status Checkboxes")}},
             // The view refuses to remove the outline column, so the item is left out.
             Case{"outline",
                  schema()->outlineColumn(),
                  {QStringLiteral("Show Status Checkboxes"), QStringLiteral("Autosize")},
                  {QStringLiteral("Hide Column"), QStringLiteral("Remove Column")}},
         }) {
        // Hidden in each round, so that the outline column's header has to offer the Show wording
        // and not the Hide one.
        showStatus(false);
        view()->selectColumn(viewColumnOf(c.column), false);
        std::unique_ptr<kit::Menu> menu(tree()->outlineViewMenuForHeaderOfColumn(view(), viewColumnOf(c.column)));
        ASSERT_TRUE(menu) << c.name;
        const QStringList items = titles(menu.get());
        expectWellSeparated(items, c.name);
        for (const QString& title : c.present)
            EXPECT_TRUE(items.contains(title)) << c.name << ": " << title.toStdString() << " in "
                                               << items.join(u", ").toStdString();
        for (const QString& title : c.absent)
            EXPECT_FALSE(items.contains(title)) << c.name << ": " << title.toStdString();
    }

    // The loop left the outline column selected, but this menu is about Effort: the column passed
    // in decides, as the checked type below confirms.
    std::unique_ptr<kit::Menu> menu(tree()->outlineViewMenuForHeaderOfColumn(view(), viewColumnOf(effort)));
    // Types by display name, the column's own checked.
    kit::Menu* types = submenu(menu.get(), QStringLiteral("Column Type"));
    ASSERT_TRUE(types);
    // Equal counts mean that each registered type has its item and that no separator or extra
    // entry is mixed in.
    EXPECT_EQ(types->numberOfItems(), TLColumnType::columnTypes().size());
    // Compares two booleans, so a missing check mark fails just as a surplus one does.
    for (kit::MenuItem* item : types->items())
        EXPECT_EQ(item->state() == kit::ControlState::On,
                  item->representedObject().value<const TLColumnType*>() == effort->type());
    // A number column: "None" checked, a separator, its summaries.
    kit::Menu* summaries = submenu(menu.get(), QStringLiteral("Summary Type"));
    ASSERT_TRUE(summaries);
    EXPECT_EQ(summaries->itemAtIndex(0)->state(), kit::ControlState::On);
    // "None" carries no represented object, which sets it apart from the items that name a
    // summary.
    EXPECT_FALSE(summaries->itemAtIndex(0)->representedObject().isValid());
    EXPECT_TRUE(summaries->itemAtIndex(1)->isSeparatorItem());
    // More than two items means that at least one summary follows "None" and the separator.
    EXPECT_GT(summaries->numberOfItems(), 2);
    // Columns: Show All, a separator, the show/hide items.
    kit::Menu* columns = submenu(menu.get(), QStringLiteral("Columns"));
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->itemAtIndex(0)->action(), QStringLiteral("showAllColumns:"));
    EXPECT_TRUE(columns->itemAtIndex(1)->isSeparatorItem());
    // Effort is visible at this point and listed all the same, so the submenu is not limited to
    // hidden columns.
    EXPECT_TRUE(columns->itemWithTitle(QStringLiteral("Effort")));

    // A view column without a model column (the row heading) gets none.
    EXPECT_EQ(tree()->outlineViewMenuForHeaderOfColumn(view(), view()->defaultRowLayout()->rowHeadingColumn()),
              nullptr);

    // The outline column's sort indicator: its items, a separator, the status column's, each labelled.
    std::unique_ptr<kit::Menu> sort(
        tree()->outlineViewMenuForSortIndicatorOfColumn(view(), viewColumnOf(schema()->outlineColumn())));
    ASSERT_TRUE(sort);
    const QStringList sortTitles = titles(sort.get());
    // Three items of the outline column at 0 to 2, the separator at 3, three of the status column
    // at 4 to 6. The size is asserted because the at() calls below need those positions to exist.
    ASSERT_EQ(sortTitles.size(), 7) << sortTitles.join(u", ").toStdString();
    EXPECT_EQ(sortTitles.at(3), QStringLiteral("-"));
    EXPECT_TRUE(sortTitles.at(0).startsWith(schema()->outlineColumn()->label()));
    EXPECT_TRUE(sortTitles.at(4).startsWith(schema()->statusColumn()->label()));
    EXPECT_EQ(sort->itemAtIndex(2)->state(), kit::ControlState::On) << "none is the current order";
}

TEST_F(ContextMenusTest, ResizeToFitNamesItsColumnByIdentifier) {
    TLTableColumn* column = viewColumnOf(effort);
    // Wider than the short title and the empty cells of this column need, so fitting it has to
    // make it narrower.
    column->setWidth(300);
    kit::MenuItem unknown;
    // An identifier that matches no column is ignored: the width stays at 300.
    unknown.setRepresentedObject(QStringLiteral("no such column"));
    tree()->_resizeToFit(&unknown);
    EXPECT_EQ(column->width(), 300);
    kit::MenuItem known;
    // The item carries the column's identifier, not a pointer as the sorting items do, so the
    // column is looked up when the command runs.
    known.setRepresentedObject(effort->identifier());
    tree()->_resizeToFit(&known);
    // Checks the direction only, since the fitted width depends on font metrics.
    EXPECT_LT(column->width(), 300);
}

// --- Sorting

TEST_F(ContextMenusTest, KeepSortedTogglesAndIsRefusedWhileFiltering) {
    auto* menu = new kit::Menu;
    std::unique_ptr<kit::Menu> owner(menu);
    // Fills a menu from a column and an editor state alone, without asking a view for it. The
    // owner above deletes the menu when the test ends.
    ContentTreeController::addSortMenu(menu, effort, state());
    // The tag is the sort order the item stands for: 1 is descending, -1 ascending, and 0 means
    // not sorted.
    kit::MenuItem* descending = sortingItem(menu, effort, 1);
    ASSERT_TRUE(descending);
    EXPECT_TRUE(pane()->validateItem(*descending));
    // The order goes from 0 to 1 here. The same item sent again finds 1 already set and goes back
    // to 0.
    pane()->changeColumnSortOrder(descending);
    EXPECT_EQ(state()->editorStateForColumn(effort)->sortOrder(), 1);
    pane()->changeColumnSortOrder(descending);
    EXPECT_EQ(state()->editorStateForColumn(effort)->sortOrder(), 0) << "the same order again turns it off";

    // A kept-sorted column is not offered for a one-time sort.
    state()->editorStateForColumn(effort)->setSortOrder(-1);
    // No tag is set: validation of a one-time sort goes by the action and the column, not by the
    // direction.
    kit::MenuItem once(QString(), QStringLiteral("sortSelectionByColumn:"));
    once.setRepresentedObject(QVariant::fromValue<kit::Observable*>(effort));
    EXPECT_FALSE(pane()->validateItem(once));
    state()->editorStateForColumn(effort)->setSortOrder(0);
    EXPECT_TRUE(pane()->validateItem(once));

    pane()->filterController()->setFiltering(true);
    EXPECT_FALSE(pane()->validateItem(*descending));
    EXPECT_FALSE(pane()->validateItem(once));
    // Filtering ends before the content is locked, so the next refusal can come from the lock
    // alone.
    pane()->filterController()->setFiltering(false);
    view()->setCanChangeOutlineContent(false);
    EXPECT_FALSE(pane()->validateItem(*descending));
    view()->setCanChangeOutlineContent(true);

    // Sets the order directly, past the toggle, so that clearSorting has something to clear.
    state()->editorStateForColumn(effort)->setSortOrder(1);
    pane()->clearSorting(nullptr);
    EXPECT_EQ(state()->editorStateForColumn(effort)->sortOrder(), 0);
}

TEST_F(ContextMenusTest, SortOnceSortsTheSelectionOrTheWholeOutlineInOneStep) {
    // Validating this item also rewrites its title to say what a sort would cover. The title is
    // therefore read after validateItem, and validated again whenever the selection changes.
    kit::MenuItem holder(QString(), QStringLiteral("doNothing_sortOnce:"));
    kit::MenuItem ascending(QString(), QStringLiteral("sortSelectionByColumn:"));
    ascending.setTag(-1);
    ascending.setRepresentedObject(QVariant::fromValue<kit::Observable*>(schema()->outlineColumn()));

    // Two rows: only they change places.
    select({0, 2});
    EXPECT_TRUE(pane()->validateItem(holder));
    EXPECT_EQ(holder.title(), QStringLiteral("Sort Selected Rows"));
    pane()->sortSelectionByColumn(&ascending);
    // The test calls the command outside a user event, so it ends the event itself before looking
    // at the view and the undo stack.
    kit::RunLoop::main().endOfEvent();
    EXPECT_EQ(topics(), (QStringList{QStringLiteral("fig"), QStringLiteral("apple"), QStringLiteral("pear")}));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Sort Rows"));
    // A single undo has to bring both rows back, so the moves of one sort form one step.
    document->undoManager()->undo();
    EXPECT_EQ(topics(), (QStringList{QStringLiteral("pear"), QStringLiteral("apple"), QStringLiteral("fig")}));

    // One row: the whole outline, the root staying where it is.
    select({1});
    EXPECT_TRUE(pane()->validateItem(holder));
    EXPECT_EQ(holder.title(), QStringLiteral("Sort Outline"));
    pane()->sortSelectionByColumn(&ascending);
    kit::RunLoop::main().endOfEvent();
    EXPECT_EQ(topics(), (QStringList{QStringLiteral("apple"), QStringLiteral("fig"), QStringLiteral("pear")}));
    // Apple was selected at index 1 and is now at index 0: the selection follows the item, not the
    // position.
    EXPECT_EQ(tree()->selectedItems(), QList<TLItem*>{row(*document, 0)}) << "the selection is kept";
    document->undoManager()->undo();
    EXPECT_EQ(topics(), (QStringList{QStringLiteral("pear"), QStringLiteral("apple"), QStringLiteral("fig")}));

    // Focused: its title says so.
    document->windowController()->setFocusItems({row(*document, 0)});
    settle();
    // With no rows selected, the focus decides the title.
    tree()->setSelectedNodes({});
    EXPECT_TRUE(pane()->validateItem(holder));
    EXPECT_EQ(holder.title(), QStringLiteral("Sort Focused Outline"));
}

// --- Copy link

TEST_F(ContextMenusTest, CopyLegacyLinkWritesTheLinkTwiceOrPresentsTheError) {
    // The general pasteboard is shared and may hold content from elsewhere. It is cleared and
    // given a known string, so that an unwanted write can be noticed.
    const std::shared_ptr<kit::Pasteboard> board = kit::Pasteboard::generalPasteboard();
    board->clearContents();
    board->writeObjects(QVariantList{QStringLiteral("before")});

    // No selected row: the error is shown, the pasteboard kept.
    tree()->setSelectedNodes({});
    // Counted before the command, so that errors presented earlier do not matter.
    const qsizetype shown = responder.presentations().size();
    pane()->copyAsLegacyLink(nullptr);
    settle();
    EXPECT_EQ(responder.presentations().size(), shown + 1);
    ASSERT_EQ(board->pasteboardItems().size(), 1);
    EXPECT_EQ(board->stringForType(kit::TypeIdentifiers::UTF8PlainText), QStringLiteral("before"));

    // Selected in reverse order; the link has to bring back the same two rows whichever way they
    // were given.
    select({2, 0});
    pane()->copyAsLegacyLink(nullptr);
    EXPECT_EQ(board->stringForType(kit::TypeIdentifiers::UTF8PlainText), QStringLiteral("before"))
        << "the copy runs later, on the main queue";
    settle();
    // The link is written as two items: a URL first, then the same address as plain text for
    // places that take no URL.
    ASSERT_EQ(board->pasteboardItems().size(), 2);
    const QList<QUrl> urls = board->readURLs();
    // The text item does not count as a URL, so reading URLs gives one result from two items.
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(board->pasteboardItems().at(1).stringForType(kit::TypeIdentifiers::UTF8PlainText), urls.first().toString());

    // Opening the link selects the rows again.
    tree()->setSelectedNodes({});
    ASSERT_TRUE(document->windowController()->openDocumentURL(urls.first()));
    QList<TLItem*> selected = tree()->selectedItems();
    // Sorts both lists by address, so that only the set of rows is compared and not their order.
    std::sort(selected.begin(), selected.end());
    QList<TLItem*> expected{row(*document, 0), row(*document, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
}

} // namespace

namespace {

TEST_F(ContextMenusTest, CopyPasteAndClearStyleOfTheSelectedRows) {
    const VSStyleAttribute* weight = VSStyleAttribute::fontWeight();
    // Only row 0 gets a weight of its own. Rows 1 and 2 start without one, which makes them fit
    // targets for the paste.
    row(*document, 0)->style()->setValue(9, weight, true);
    // Setting the weight was an edit too. With it gone from the stack, the undo below can reach
    // nothing but the paste.
    document->undoManager()->removeAllActions();
    // These items hold only an action, which is what the view goes by when it validates them. The
    // commands themselves are called directly.
    kit::MenuItem paste(QString(), QStringLiteral("pasteFont:"));
    kit::MenuItem clear(QString(), QStringLiteral("deleteLocalStyles:"));

    select({0});
    view()->copyStyle();
    select({1, 2});
    EXPECT_FALSE(view()->validateItem(clear)) << "nothing of their own to clear";
    ASSERT_TRUE(view()->validateItem(paste));
    view()->pasteStyle();
    // Both rows must hold the value as their own local value, not merely show it through
    // inheritance.
    for (int index : {1, 2})
        EXPECT_EQ(row(*document, index)->style()->localValueForAttribute(weight), QVariant(9)) << index;
    document->undoManager()->undo();
    for (int index : {1, 2})
        EXPECT_FALSE(row(*document, index)->style()->hasLocalValueForAttribute(weight)) << "one step: " << index;

    // Undoing the paste did not touch row 0, so it still has its weight and there is something to
    // clear.
    select({0});
    ASSERT_TRUE(view()->validateItem(clear));
    view()->deleteLocalStyles();
    // Looks for any local attribute, not just the weight, because the command clears them all.
    EXPECT_FALSE(row(*document, 0)->style()->hasLocallyDefinedAttributes());
    document->undoManager()->undo();
    EXPECT_EQ(row(*document, 0)->style()->localValueForAttribute(weight), QVariant(9));
}

} // namespace
