/*
 * Checks batch find from its small parts up to real clicks in the sidebar. The plain tests cover
 * which line of a text a result cell shows, how far it shifts that line and how the search field
 * is drawn. The fixture tests put a tab over a small outline and follow a string or an edit
 * through the queued search to the match list, and from there to the outline's selection, focus
 * and editors. Time comes from a manual clock, so a queued search runs after a test advances the
 * clock and then idles the loop or calls performSearchIfNeeded.
 */
#include "App/Filters/BatchFindSlab.h"

#include "Tests/App/Window/BarsTestSupport.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/BatchFindResultCellView.h"
#include "App/Filters/BatchFindResultTextFieldCell.h"
#include "App/Filters/BatchFindSearchFieldCell.h"
#include "App/Window/SidebarRoundedButtonCell.h"
#include "App/Window/SectionsTreeController.h"
#include "App/Window/SidebarScrollView.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SearchField.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

using Line = BatchFindResultCellView::Line;
// The location expected when a range has no character within the text.
constexpr qint64 none = BatchFindResultTextFieldCell::NotFound;

// Gives each test a document with Plans > Week plan > plan monday and Errands > buy milk. The
// counts in the tests rest on these topics: "plan" matches three of them, as case is ignored for
// Plans, and "monday" matches one. A change to the topics changes nearly every expected number
// below.
class BatchFindTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("Plans"), QStringLiteral("Errands")});
        window = document->windowController();
        TLSchema* schema = document->outline()->baseSchema();
        // Returns a bare pointer, which stays valid because the parent's child list holds the
        // item.
        auto child = [&](TLItem* parent, const QString& topic) {
            TLItem::Ptr item = TLItem::create(schema);
            item->setValueFromDisplayString(topic, schema->outlineColumn());
            parent->importerAppendChildItem(item);
            return item.get();
        };
        TLItem* week = child(row(*document, 0), QStringLiteral("Week plan"));
        child(week, QStringLiteral("plan monday"));
        child(row(*document, 1), QStringLiteral("buy milk"));
        // The rows were appended straight to the model, so the tree is rebuilt before the tab is
        // made and tests ask for nodes and selections.
        window->treeController()->rebuildTree();
        tab = std::make_unique<BatchFindSlab>(window);
        tab->loadViewIfNeeded();
        tab->setOutline(document->outline());
        // Lets a test pretend that a key press is pending by setting keyWaiting. The probe
        // captures the fixture, so TearDown has to take it away again.
        kit::Application::shared().setKeyPressPendingProbe([this] { return keyWaiting; });
        searches = 0;
        // Listens to notices sent by this tab alone. A search made directly by setSearchString
        // posts none, so the count tells queued searches from immediate ones.
        token = kit::NotificationCenter::defaultCenter().addObserver(
            TLBatchFindControllerPerformSearchNotification, tab.get(), [this](const kit::Notification&) { ++searches; });
    }
    // Undoes SetUp in reverse: the probe and the observer capture the fixture and go first, then
    // the tab, which was built on the window, and the window's own teardown comes last.
    void TearDown() override {
        kit::Application::shared().setKeyPressPendingProbe(nullptr);
        token.reset();
        tab.reset();
        DocumentWindowTest::TearDown();
    }
    // The main loop with nothing else to do, after having waited.
    static void idle() {
        // The loop must be told that it has waited before the idle point; the pair stands for one
        // quiet moment of the real loop. The clock does not move here, so a test advances it
        // separately.
        kit::RunLoop::main().noteLoopWaited();
        kit::RunLoop::main().idlePoint();
    }

    // Holds the clock still for the whole test; it moves by time.advance alone, which makes the
    // quiet time before a search exact.
    kit::ManualClockScope time;
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    std::unique_ptr<BatchFindSlab> tab;
    // What the pending key probe answers; while true, an idle moment puts the search off.
    bool keyWaiting = false;
    int searches = 0; // queued searches posted
    kit::ObserverToken token;
};

} // namespace

TEST(BatchFindResultCells, TheShownLineHoldsTheMatchWithinTheCurrentText) {
    const QString note = QStringLiteral("first\nsecond\nthe third line\nlast");
    struct Case {
        const char* name;
        QString text;
        kit::TextRange range;
        QString line;
        qint64 location;
        int length;
    };
    // The lines of the note start at offsets 0, 6, 13 and 28, and its length is 32. So {17, 5}
    // lies 17 - 13 = 4 into the third line, and {9, 8} starts 3 into "second" and takes in the
    // next line too. A range past the end is clipped: {30, 20} keeps the 2 characters from 30 to
    // 32. A match that ends with the line break keeps length 7, though the shown "second" has 6
    // characters.
    const QList<Case> cases = {
        {"third line", note, {17, 5}, "the third line", 4, 5},
        {"over two lines", note, {9, 8}, "second\nthe third line", 3, 8},
        {"ends with its terminator", note, {6, 7}, "second", 0, 7},
        {"stale, running past the text", note, {30, 20}, "last", 2, 2},
        {"stale, wholly outside", note, {80, 3}, "", none, 0},
        {"one line", "plan", {0, 4}, "plan", 0, 4},
    };
    for (const Case& c : cases) {
        const Line line = BatchFindResultCellView::linesHoldingRange(c.text, c.range);
        EXPECT_EQ(line.text, c.line) << c.name;
        EXPECT_EQ(line.highlightLocation, c.location) << c.name;
        EXPECT_EQ(line.highlightLength, c.length) << c.name;
    }
    // The cell never formats characters it does not hold.
    BatchFindResultTextFieldCell cell;
    cell.setStringValue(QStringLiteral("second"));
    // Length 7 is what the terminator case above yields for this six-character text, so the cell
    // itself has to cut the highlight down to 6.
    cell.setHighlightRange(0, 7);
    ASSERT_TRUE(cell.textLayout());
    for (const QTextLayout::FormatRange& range : cell.textLayout()->formats())
        EXPECT_LE(range.start + range.length, 6);
}

TEST(BatchFindResultCells, TheMatchIsShiftedIntoSight) {
    struct Case {
        const char* name;
        QRectF visible;
        QRectF highlight;
        bool rightToLeft;
        qreal shift;
    };
    // The shift is the distance to add to the glyph origin. A highlight from 90 to 120 in a view
    // ending at 100 moves by -20, and one starting at 10 in a view starting at 50 moves by 40. A
    // highlight wider than the view cannot fit, so its reading start is aligned: left to right 20
    // goes to 0, right to left the end at 170 goes to 100, which gives -70.
    const QList<Case> cases = {
        {"inside", {0, 0, 100, 10}, {20, 0, 30, 10}, false, 0},
        {"past the right edge", {0, 0, 100, 10}, {90, 0, 30, 10}, false, -20},
        {"left of the view", {50, 0, 100, 10}, {10, 0, 30, 10}, false, 40},
        {"wider, left to right", {0, 0, 100, 10}, {20, 0, 150, 10}, false, -20},
        {"wider, right to left", {0, 0, 100, 10}, {20, 0, 150, 10}, true, -70},
        {"wider, right to left, left of the view", {50, 0, 100, 10}, {10, 0, 150, 10}, true, -10},
        {"no highlight", {0, 0, 100, 10}, {}, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BatchFindResultTextFieldCell::glyphOriginShift(c.visible, c.highlight, c.rightToLeft),
                         c.shift)
            << c.name;

    // The direction is that of the highlight's first glyph as laid out, not the line's.
    BatchFindResultTextFieldCell cell;
    // Four right-to-left letters, a space, "plan" at 5, a space and four more letters at 10, so
    // one line holds both directions.
    cell.setStringValue(QStringLiteral("\u05E9\u05DC\u05D5\u05DD plan \u05E9\u05DC\u05D5\u05DD"));
    struct Direction {
        qint64 location;
        int length;
        bool rightToLeft;
    };
    for (const Direction& d : {Direction{5, 4, false}, Direction{0, 4, true}, Direction{10, 4, true}}) {
        cell.setHighlightRange(d.location, d.length);
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails.
        bool rightToLeft = !d.rightToLeft;
        EXPECT_GT(cell.highlightBounds(&rightToLeft).width(), 0) << d.location;
        EXPECT_EQ(rightToLeft, d.rightToLeft) << d.location;
    }
}

// Week plan has a child and so counts as a section under Plans, while plan monday and buy milk are
// leaves and stay out of their own paths. A top-level row has nothing above it and gives its own
// topic.
TEST_F(BatchFindTest, TheSectionPathRunsDownToTheFirstRowWhoseChildrenAreNoSections) {
    TLItem* plans = row(*document, 0);
    TLItem* week = plans->children().front().get();
    TLItem* monday = week->children().front().get();
    TLItem* milk = row(*document, 1)->children().front().get();
    EXPECT_EQ(BatchFindResultCellView::sectionPath(*monday), QStringLiteral("Plans > Week plan"));
    EXPECT_EQ(BatchFindResultCellView::sectionPath(*milk), QStringLiteral("Errands"));
    EXPECT_EQ(BatchFindResultCellView::sectionPath(*plans), QStringLiteral("Plans"));
}

TEST_F(BatchFindTest, ANewStringShowsAtOnceAndChangesAreSearchedOnceAfterTheQuiet) {
    tab->willBecomeVisible();
    tab->setSearchString(QStringLiteral("plan"), 0);
    // Plans, Week plan and plan monday match without any idling. The search stays queued all the
    // same, so that it runs once more after the quiet time.
    EXPECT_EQ(tab->matchingRanges().size(), 3);
    EXPECT_EQ(tab->heading(), QStringLiteral("BATCH FIND (3)"));
    EXPECT_TRUE(tab->searchQueued());

    // Idle too soon, or with a key waiting: queued again.
    idle();
    EXPECT_TRUE(tab->searchQueued());
    // Long enough for the quiet time, so the waiting key is the one thing that holds the search
    // back here.
    time.advance(kit::Interval(0.4));
    keyWaiting = true;
    idle();
    EXPECT_TRUE(tab->searchQueued());
    keyWaiting = false;
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("plan errands"),
                                                 document->outline()->baseSchema()->outlineColumn());
    // The edit above has started the quiet time anew, so the clock must advance again before the
    // idle moment can search. The renamed Errands then makes the fourth match.
    time.advance(kit::Interval(0.4));
    idle();
    EXPECT_FALSE(tab->searchQueued());
    EXPECT_EQ(tab->matchingRanges().size(), 4);

    // The same string and scope again: nothing, no metadata change.
    window->editorState()->setHasUnsavedMetadata(false);
    tab->setSearchString(QStringLiteral("plan"), 0);
    EXPECT_FALSE(tab->searchQueued());
    EXPECT_FALSE(window->editorState()->hasUnsavedMetadata());

    // An empty field: the plain heading, no label.
    tab->setSearchString(QString(), 0);
    EXPECT_EQ(tab->heading(), QStringLiteral("BATCH FIND"));
    EXPECT_TRUE(tab->noResultsLabelView()->isHidden());
    // The label appears for a string without matches, not for an empty field, which has nothing to
    // report.
    tab->setSearchString(QStringLiteral("nothing like it"), 0);
    EXPECT_FALSE(tab->noResultsLabelView()->isHidden());
}

TEST_F(BatchFindTest, ChangesWhileHiddenGiveOneSearchWhenShownAndOtherOutlinesAreIgnored) {
    // Set before the tab is shown: the string is searched at once, but nothing is left queued
    // while hidden.
    tab->setSearchString(QStringLiteral("plan"), 0);
    EXPECT_FALSE(tab->searchQueued());
    TLSchema* schema = document->outline()->baseSchema();
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("plan errands"), schema->outlineColumn());
    row(*document, 0)->setValueFromDisplayString(QStringLiteral("Plans!"), schema->outlineColumn());
    EXPECT_EQ(tab->matchingRanges().size(), 3) << "hidden: nothing searched";
    // Showing the tab makes up for both edits directly, without an idle moment. "plan errands" is
    // new and "Plans!" still matches, so three becomes four.
    tab->willBecomeVisible();
    EXPECT_EQ(tab->matchingRanges().size(), 4);
    EXPECT_FALSE(tab->searchQueued());

    TLOutline other;
    // The notice carries the outline as a plain pointer and is posted without a sender, so the tab
    // can tell its own outline from another by that pointer alone. A notice for a foreign outline
    // must not queue a search.
    kit::NotificationCenter::defaultCenter().post(
        SectionsTreeControllerOutlineSelectionDidChangeNotification, nullptr,
        {{SectionsTreeControllerOutlineKey, QVariant::fromValue(static_cast<void*>(&other))}});
    EXPECT_FALSE(tab->searchQueued());
    kit::NotificationCenter::defaultCenter().post(
        SectionsTreeControllerOutlineSelectionDidChangeNotification, nullptr,
        {{SectionsTreeControllerOutlineKey, QVariant::fromValue(static_cast<void*>(document->outline()))}});
    EXPECT_TRUE(tab->searchQueued());
}

TEST_F(BatchFindTest, AClickRunsAQueuedSearchFirstRevealsTheRowAndKeepsItsMatchSelected) {
    tab->willBecomeVisible();
    tab->setSearchString(QStringLiteral("monday"), 0);
    ASSERT_EQ(tab->matchingRanges().size(), 1);
    VUITableView* list = tab->resultsTableView();
    list->selectRow(0);
    // The row is selected by code here, so the table's selection callback is called by hand to do
    // what a click would set off.
    tab->tableViewSelectionDidChange(list);
    TLItem* monday = tab->matchingRanges().first().row();
    ASSERT_TRUE(monday);
    EXPECT_EQ(window->treeController()->selectedItems(), QList<TLItem*>({monday}));

    // A search again keeps the selected match without touching the outline.
    window->treeController()->setSelectedNodes({});
    time.advance(kit::Interval(1));
    tab->performSearchIfNeeded();
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_TRUE(window->treeController()->selectedItems().isEmpty());

    // A queued search runs before the click acts: the list is that of the string now.
    TLSchema* schema = document->outline()->baseSchema();
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("monday errands"), schema->outlineColumn());
    EXPECT_TRUE(tab->searchQueued());
    // The queued search runs inside this call, with no time advanced. Acting on the old list could
    // reveal a match that is no longer there; after it the list holds both "plan monday" and
    // "monday errands".
    tab->selectMatchRange();
    EXPECT_FALSE(tab->searchQueued());
    EXPECT_EQ(tab->matchingRanges().size(), 2);
}

// The field's menu offers the whole document, each column and the notes; a chosen column is searched alone and
// stays chosen while other columns come and go.
TEST_F(BatchFindTest, TheSearchModesSearchTheirScopeAndAChosenColumnFollowsColumnChanges) {
    TLSchema* schema = document->outline()->baseSchema();
    auto addColumn = [&](const QString& title) {
        TLColumn::Ptr column = TLColumn::create(TLRichTextColumnType::shared(), schema);
        column->setTitle(title);
        schema->addColumn(column);
        return column.get();
    };
    TLColumn* who = addColumn(QStringLiteral("Who"));
    TLColumn* where = addColumn(QStringLiteral("Where"));
    TLItem* errands = row(*document, 1);
    errands->setValueFromDisplayString(QStringLiteral("plan the list"), schema->noteColumn());
    errands->setValueFromDisplayString(QStringLiteral("plan b"), where);
    errands->setValueFromDisplayString(QStringLiteral("plan c"), who);
    tab->willBecomeVisible();
    BatchFindSearchField* field = tab->searchField();
    // Reads the menu afresh each time and marks the checked item with a star, so one comparison
    // covers names, order and the current choice.
    auto titles = [&] {
        QStringList names;
        for (kit::MenuItem* item : field->searchMenuTemplate()->items())
            names << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        return names;
    };
    // Triggers the item as a user's choice would; a title that is not in the menu fails the test
    // instead of passing silently.
    auto choose = [&](const QString& title) {
        for (kit::MenuItem* item : field->searchMenuTemplate()->items())
            if (item->text() == title)
                return item->trigger();
        ADD_FAILURE() << "no mode " << title.toStdString();
    };
    // A change of scope alone takes effect with the queued search, so the counts are right after
    // this and not straight after choosing.
    auto settleSearch = [&] {
        time.advance(kit::Interval(1));
        tab->performSearchIfNeeded();
    };
    EXPECT_EQ(titles(), QStringList({"Entire Document *", "Column: Topic", "Column: Status", "Column: Who",
                                     "Column: Where", "Notes"}));
    QTest::keyClicks(field, QStringLiteral("plan"));
    struct Case {
        QString mode;
        qsizetype matches;
    };
    // The whole document gives 6: three topics, the note, and one cell each in Who and Where.
    // Status holds no text with "plan" and gives 0, which shows that a column is searched alone.
    for (const Case& c : {Case{"Notes", 1}, Case{"Column: Topic", 3}, Case{"Column: Status", 0},
                          Case{"Column: Where", 1}, Case{"Entire Document", 6}}) {
        choose(c.mode);
        settleSearch();
        EXPECT_EQ(tab->matchingRanges().size(), c.matches) << c.mode.toStdString();
        EXPECT_TRUE(titles().contains(c.mode + QStringLiteral(" *"))) << c.mode.toStdString();
    }

    // The chosen column keeps being searched when a column before it goes, and the whole document once it goes.
    choose(QStringLiteral("Column: Where"));
    settleSearch();
    ASSERT_EQ(tab->matchingRanges().size(), 1);
    EXPECT_EQ(tab->matchingRanges().first().column, where->identifier());
    // The scope number depends on the column's position, so removing Who, which stands before
    // Where, must change the number while the match keeps the same column identifier. Comparing
    // both shows that the choice follows the column and not its place.
    const int before = tab->findScope();
    schema->removeColumn(who);
    settleSearch();
    EXPECT_NE(tab->findScope(), before);
    ASSERT_EQ(tab->matchingRanges().size(), 1);
    EXPECT_EQ(tab->matchingRanges().first().column, where->identifier());
    EXPECT_EQ(titles(), QStringList({"Entire Document", "Column: Topic", "Column: Status", "Column: Where *", "Notes"}));
    schema->removeColumn(where);
    settleSearch();
    EXPECT_EQ(tab->findScope(), int(TLSearchScopeEntireDocument));
    // With both extra columns gone, the three topics and the note remain.
    EXPECT_EQ(tab->matchingRanges().size(), 4);
    EXPECT_EQ(titles(), QStringList({"Entire Document *", "Column: Topic", "Column: Status", "Notes"}));
}

TEST_F(BatchFindTest, AChangeOfScopeAloneSearchesWithTheOldScopeThenTheNew) {
    TLSchema* schema = document->outline()->baseSchema();
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("plan the list"), schema->noteColumn());
    tab->willBecomeVisible();
    tab->setSearchString(QStringLiteral("plan"), TLSearchScopeEntireDocument);
    time.advance(kit::Interval(1));
    idle();
    // Three topics and the note of Errands.
    ASSERT_EQ(tab->matchingRanges().size(), 4);
    EXPECT_EQ(searches, 1) << "the new string once more when idle";

    tab->setSearchString(QStringLiteral("plan"), TLSearchScopeNotes);
    // Still four, as the notes scope would give one. The new scope is taken up by the queued
    // search, which the next idle moment runs.
    EXPECT_EQ(tab->matchingRanges().size(), 4) << "searched at once with the scope held before";
    EXPECT_TRUE(tab->searchQueued());
    time.advance(kit::Interval(1));
    idle();
    EXPECT_EQ(tab->matchingRanges().size(), 1);
    EXPECT_EQ(searches, 2);
}

TEST_F(BatchFindTest, EditsInQuickSuccessionAreSearchedOnceAfterTheQuiet) {
    TLSchema* schema = document->outline()->baseSchema();
    tab->willBecomeVisible();
    tab->setSearchString(QStringLiteral("plan"), 0);
    time.advance(kit::Interval(1));
    idle();
    ASSERT_EQ(tab->matchingRanges().size(), 3);
    // Drops the notice that the first string caused, so the count below is of the edits alone.
    searches = 0;
    // Three edits 0.1 s apart, idling between them: nothing is searched while they keep coming.
    for (const char* topic : {"plan a", "plan b", "plan c"}) {
        row(*document, 1)->setValueFromDisplayString(QString::fromLatin1(topic), schema->outlineColumn());
        time.advance(kit::Interval(0.1));
        idle();
        EXPECT_EQ(tab->matchingRanges().size(), 3) << topic;
        EXPECT_TRUE(tab->searchQueued()) << topic;
    }
    // Each idle moment posts a notice, but the last edit is then just 0.1 s old, so the search is
    // queued again and the list stays at three matches.
    EXPECT_EQ(searches, 3) << "one queued notice per idle moment, not one per edit";
    // Brings the time since the last edit to 0.46 s, which is past the quiet time.
    time.advance(kit::Interval(0.36));
    idle();
    EXPECT_FALSE(tab->searchQueued());
    EXPECT_EQ(tab->matchingRanges().size(), 4);
}

TEST_F(BatchFindTest, ASelectedMatchThatIsGoneOrOutsideTheFocusIsDeselectedAndItsNoteClosed) {
    TLSchema* schema = document->outline()->baseSchema();
    TLItem* errands = row(*document, 1);
    errands->setValueFromDisplayString(QStringLiteral("monday list"), schema->noteColumn());
    TLItem* plans = row(*document, 0);
    // A second note that matches, in a row that stays within the focus, so the list is not simply
    // empty after the change and a wrongly kept selection would show.
    plans->setValueFromDisplayString(QStringLiteral("monday plans"), schema->noteColumn());
    window->window()->show();
    window->editorState()->setNotesDisplayedInline(true);
    TLOutlineView* outlineView = window->tlContentViewController()->outlineView();
    tab->willBecomeVisible();
    VUITableView* list = tab->resultsTableView();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Two ways for the selected match to leave the results: its text changes, or its row falls
    // outside the focus. Both must clear the list's selection and close the note that the click
    // opened.
    const QList<Case> cases = {
        {"gone", [&] { errands->setValueFromDisplayString(QStringLiteral("a list"), schema->noteColumn()); }},
        // Focusing from the Sections pane tells the tab.
        {"outside the focus",
         [&] {
             window->setFocusItems({plans});
             kit::NotificationCenter::defaultCenter().post(
                 SectionsTreeControllerOutlineSelectionDidChangeNotification, nullptr,
                 {{SectionsTreeControllerOutlineKey, QVariant::fromValue(static_cast<void*>(document->outline()))}});
         }},
    };
    tab->view()->resize(260, 300);
    tab->view()->show();
    for (const Case& c : cases) {
        // Undoes what the previous case changed, the focus and the text of the note, before
        // searching again.
        window->setFocusItems({});
        errands->setValueFromDisplayString(QStringLiteral("monday list"), schema->noteColumn());
        tab->setSearchString(QStringLiteral("monday"), TLSearchScopeNotes);
        time.advance(kit::Interval(1));
        tab->performSearchIfNeeded();
        // Both notes match, so the row of Errands is looked up by its item rather than by a fixed
        // index.
        int index = 0;
        while (index < tab->matchingRanges().size() && tab->matchingRanges().at(index).row() != errands)
            ++index;
        ASSERT_LT(index, tab->matchingRanges().size()) << c.name;
        settle();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(index).center());
        // The note has to be open before the change, or finding it closed afterwards would prove
        // nothing.
        ASSERT_TRUE(outlineView->autoExpandedNoteRow()) << c.name;
        c.change();
        time.advance(kit::Interval(1));
        idle();
        EXPECT_EQ(list->selectedRow(), -1) << c.name;
        EXPECT_FALSE(outlineView->autoExpandedNoteRow()) << c.name;
        // Clears the string and the scope; the same string and scope set again would otherwise
        // count as no change, and the next case would not search.
        tab->setSearchString(std::nullopt, 0);
    }
}

TEST_F(BatchFindTest, AClickOnAMatchOutsideTheFocusWidensTheFocusFirst) {
    TLItem* errands = row(*document, 1);
    window->window()->show();
    tab->view()->resize(260, 300);
    tab->view()->show();
    tab->willBecomeVisible();
    tab->setSearchString(QStringLiteral("monday"), 0);
    ASSERT_EQ(tab->matchingRanges().size(), 1);
    TLItem* monday = tab->matchingRanges().first().row();
    // Focused elsewhere after the search (a script, say): the list still holds the match.
    window->setFocusItems({errands});
    // The match must really be hidden by the focus, otherwise the click would have nothing to
    // widen.
    ASSERT_FALSE(window->isItemVisibleInFocus(monday));
    settle();
    VUITableView* list = tab->resultsTableView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(0).center());
    EXPECT_TRUE(window->isItemVisibleInFocus(monday));
    EXPECT_EQ(window->treeController()->selectedItems(), QList<TLItem*>({monday}));
    // The second click of a double click: its press, the double click, its release.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(0).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(0).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(0).center());
    TLOutlineView* outlineView = window->tlContentViewController()->outlineView();
    ASSERT_TRUE(outlineView->isEditing());
    EXPECT_FALSE(outlineView->isEditingNote());
}

TEST_F(BatchFindTest, PictureOfTheTabWithThreeResults) {
    tab->view()->resize(260, 360);
    tab->view()->show();
    tab->willBecomeVisible();
    tab->searchField()->setStringValue(QStringLiteral("plan"));
    // The text was put in the field by code, so the search is called directly instead of relying
    // on typing.
    tab->performSearch();
    ASSERT_EQ(tab->resultsTableView()->numberOfRows(), 3);
    BatchFindResultCellView cell;
    cell.setTreeController(window->treeController());
    // Matches come in outline order, so index 2 is plan monday, the deepest row and the one with a
    // two-part path.
    cell.setObjectValue(tab->matchingRanges().at(2));
    EXPECT_EQ(cell.sectionPathTextField()->text(), QStringLiteral("Plans > Week plan"));
    settle();
    // The picture is compared with nothing: this part fails just when it cannot be saved. The
    // folder is made under the directory the tests run in.
    const QImage picture = tab->view()->grab().toImage();
    const QString folder = QDir::current().filePath(QStringLiteral("BatchFindTests-output"));
    QDir().mkpath(folder);
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("batch-find.png"))));
    std::printf("batch find picture: %s\n", qPrintable(QDir(folder).filePath(QStringLiteral("batch-find.png"))));
}

TEST_F(BatchFindTest, TheResultsScrollInTheSidebarScrollViewAndAClickOnARowRevealsIt) {
    // Low on purpose, so that the results may need more height than the tab has.
    tab->view()->resize(260, 200);
    tab->view()->show();
    tab->willBecomeVisible();
    SidebarScrollView* scrollView = tab->resultsScrollView();
    ASSERT_TRUE(scrollView);
    EXPECT_FALSE(scrollView->hasBottomEdge());
    EXPECT_EQ(scrollView->documentView(), tab->resultsTableView());
    tab->searchField()->setStringValue(QStringLiteral("plan"));
    tab->performSearch();
    settle();
    VUITableView* list = tab->resultsTableView();
    ASSERT_EQ(list->numberOfRows(), 3);
    // The list is as tall as its rows, and the scroll view scrolls it, not the list itself.
    EXPECT_GE(list->height(), list->rectOfRow(2).bottom());
    // No scroll range of its own: the list is laid out at full height, and a second scroller
    // inside the scroll view would compete for the wheel.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    // A click on the second row, through the event loop, reveals its match in the outline.
    const QRect second = list->rectOfRow(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list->selectedRow(), 1);
    TLItem* revealed = tab->matchingRanges().at(1).row();
    ASSERT_TRUE(revealed);
    EXPECT_EQ(window->treeController()->selectedItems(), QList<TLItem*>({revealed}));
    // Hiding the results hides the scroll view with them.
    tab->searchField()->setStringValue(QStringLiteral("no such words"));
    tab->performSearch();
    EXPECT_TRUE(scrollView->isHidden());
    EXPECT_FALSE(tab->noResultsLabelView()->isHidden());
}

TEST_F(BatchFindTest, ActingOnAMatchOpensItsNoteOrEditsItsCell) {
    TLSchema* schema = document->outline()->baseSchema();
    TLItem* errands = row(*document, 1);
    // The match stands on the second line of the note, and "monday" is also in the topic plan
    // monday, so the two scopes find different rows.
    errands->setValueFromDisplayString(QStringLiteral("first line\nmonday list"), schema->noteColumn());
    TLOutlineView* outlineView = window->tlContentViewController()->outlineView();
    window->window()->show();
    // A new scope is searched once the change is flushed; the string at once, with the scope held then.
    tab->willBecomeVisible();
    struct Case {
        const char* name;
        int scope;
        bool edit;
        bool inlineNotes;
    };
    // Scope 4 finds the note of Errands and scope 1 the topic plan monday, one match each.
    for (const Case& c : {Case{"note, shown inline", 4, false, true}, Case{"note, in the pane", 4, false, false},
                          Case{"note, edited", 4, true, true}, Case{"topic, edited", 1, true, true},
                          Case{"topic, shown", 1, false, true}}) {
        window->editorState()->setNotesDisplayedInline(c.inlineNotes);
        // Closes a note that an earlier case left open, both the automatically expanded one and
        // the row's own state, so what is seen below comes from this case. A row without a view is
        // skipped.
        outlineView->setAutoExpandedNoteRow(nullptr);
        if (TLOutlineRow* rowView = outlineView->rowForNode(window->treeController()->nodeForObject(errands), true))
            rowView->setNoteExpanded(false);
        tab->setSearchString(QStringLiteral("monday"), c.scope);
        time.advance(kit::Interval(1));
        tab->performSearchIfNeeded();
        ASSERT_EQ(tab->matchingRanges().size(), 1) << c.name;
        tab->resultsTableView()->selectRow(0);
        c.edit ? tab->selectAndEditMatchRange() : tab->selectMatchRange();
        // Read after acting, as the action may search first and replace the list.
        TLItem* matched = tab->matchingRanges().first().row();
        TLOutlineRow* rowView = outlineView->rowForNode(window->treeController()->nodeForObject(matched), true);
        EXPECT_EQ(window->treeController()->selectedItems(), QList<TLItem*>({matched})) << c.name;
        const bool note = c.scope == 4;
        // A note opens by itself in its row in just one combination: matched in the notes, shown
        // and not edited, with inline notes on. In the other cases this row must not be the
        // automatically expanded one.
        EXPECT_EQ(outlineView->autoExpandedNoteRow() == rowView, note && !c.edit && c.inlineNotes) << c.name;
        // With inline notes off, the row's own expanded state is what shows the note.
        if (note && !c.edit && !c.inlineNotes) {
            EXPECT_TRUE(rowView->isNoteExpanded()) << c.name;
        }
        // Compares for cell editing alone, so an open note editor counts as false here.
        EXPECT_EQ(outlineView->isEditing() && !outlineView->isEditingNote(), !note && c.edit) << c.name;
        // An editor left open would be taken for this case's effect by the next one.
        if (outlineView->isEditing())
            outlineView->discardEditing();
        tab->setSearchString(std::nullopt, 0);
    }
}

TEST(BatchFindSearchFieldCellTest, StrokesTheSidebarCapsuleOnlyWhenBezeledAndMasksTheFocusRingWithIt) {
    const QRectF frame(0, 0, 120, 22);
    for (const bool bezeled : {true, false}) {
        for (const int style : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "bezeled " << bezeled << ", style " << style);
            BatchFindSearchFieldCell cell;
            cell.setBezeled(bezeled);
            cell.setBackgroundStyle(style);
            QImage image(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The inner scope ends the painter before any pixel is read, so the drawing is
                // complete by then.
                QPainter painter(&image);
                cell.drawWithFrame(painter, frame);
            }
            // The outline runs along the top edge's middle and keeps clear of the square corners.
            const QColor top = image.pixelColor(60, 0);
            EXPECT_EQ(top.alpha() > 0, bezeled);
            if (bezeled) {
                const QColor bezel = SidebarRoundedButtonCell::bezelColorForBackgroundStyle(style);
                // The image stores premultiplied colours, so a partly transparent pixel is read
                // back with rounding, and the tolerance allows for it.
                EXPECT_NEAR(top.redF(), bezel.redF(), 0.1);
            }
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
            // The centre stays empty: the capsule is stroked and not filled.
            EXPECT_EQ(image.pixelColor(60, 11).alpha(), 0);
        }
    }
    // The mask reaches the whole frame, as its bounds show, yet leaves out the corners: (2, 11) at
    // the middle of the left end is inside, (0.5, 0.5) is not.
    const QPainterPath mask = BatchFindSearchFieldCell::focusRingMaskWithFrame(frame);
    EXPECT_TRUE(mask.contains(QPointF(60, 11)));
    EXPECT_TRUE(mask.contains(QPointF(2, 11)));
    EXPECT_FALSE(mask.contains(QPointF(0.5, 0.5)));
    EXPECT_EQ(mask.boundingRect(), frame);
}

// As a user: the sidebar's Batch Find segment, a word typed, a click on the result, then a double click.
TEST_F(BatchFindTest, InTheSidebarATypedWordIsListedRevealedByAClickAndEditedByADoubleClick) {
    // The sidebar brings its own tab, so the fixture's one is dropped to leave a single tab on
    // this window.
    tab.reset();
    window->window()->resize(900, 600);
    window->window()->show();
    settle();
    TLSidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_TRUE(sidebar);
    QTest::mouseClick(sidebar->segmentedControl()->buttonForSegment(TLSidebarTabBatchFind), Qt::LeftButton);
    auto* find = dynamic_cast<BatchFindSlab*>(sidebar->batchFindViewController());
    ASSERT_TRUE(find);
    ASSERT_TRUE(find->isVisible());
    settle();
    QTest::keyClicks(find->searchField(), QStringLiteral("monday"));
    // The clock has not moved since typing, so this result comes from the immediate search that a
    // new string gets.
    ASSERT_EQ(find->matchingRanges().size(), 1);
    EXPECT_EQ(find->heading(), QStringLiteral("BATCH FIND (1)"));
    settle();
    TLItem* monday = find->matchingRanges().first().row();
    VUITableView* list = find->resultsTableView();
    const QPoint result = list->rectOfRow(0).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, result);
    EXPECT_EQ(window->treeController()->selectedItems(), QList<TLItem*>({monday}));
    TLOutlineView* outlineView = window->tlContentViewController()->outlineView();
    // One click reveals and does not edit; without this check the editor seen below could have
    // come from the first click.
    EXPECT_FALSE(outlineView->isEditing());
    // The second click of a double click: its press, the double click, its release.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, result);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, result);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, result);
    ASSERT_TRUE(outlineView->isEditing());
    ASSERT_TRUE(outlineView->fieldEditor());
    // The editor selects the match, not the whole topic "plan monday".
    EXPECT_EQ(outlineView->fieldEditor()->textCursor().selectedText(), QStringLiteral("monday"));
}
