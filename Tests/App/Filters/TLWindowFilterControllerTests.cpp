/*
 * Checks how a window's filter controller ties together the outline's stored filters, the content
 * tree, the filter, focus and live search bars, and the sidebar tab. Tests act through the chooser
 * calls, the bars, the filter editor or the outline itself, then read the result from the other
 * parts, so each also checks that a change spreads. Notifications are counted because some actions
 * must announce themselves and others must stay silent. Undo is checked by step name and by the
 * filter object that comes back. The rule for naming copies is tested alone, without a document.
 */
#include "App/Filters/TLWindowFilterController.h"

#include "Tests/App/Window/BarsTestSupport.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/FilterBarViewController.h"
#include "App/Filters/FilterEditor.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/SidebarFiltersViewController.h"
#include "App/Window/FocusBarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPredicate.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"

#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Every post of one notification name, with whether it carried a filter.
struct NotificationLog {
    // Passing no sender logs posts from every object. The callback holds this, so a log must stay
    // where it was built and not be copied or moved.
    explicit NotificationLog(const QString& name) {
        token = kit::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const kit::Notification& n) {
            objects.append(n.object());
            // A post without a filter is logged as null instead of being skipped. Both lists
            // therefore grow together, and one index refers to the same post in each.
            const QVariant value = n.userInfo().value(QStringLiteral("filter"));
            filters.append(value.isValid() ? value.value<TLOutlineFilter::Ptr>() : nullptr);
        });
    }
    int count() const { return int(objects.size()); }
    // Kept as bare addresses to compare the sender's identity; they are not dereferenced.
    QList<const void*> objects;
    QList<TLOutlineFilter::Ptr> filters;
    // Declared last, so it is destroyed before the lists the callback appends to.
    kit::ObserverToken token;
};

// Filter tests rely on the topics: "p" is in all three, "l" in apples and plums, "a" in apples and
// pears, and "pe" in pears alone.
class TLWindowFilterControllerTest : public DocumentWindowTest {
protected:
    // The ASSERTs guard each step of the chain from document to filter controller. If one fails,
    // GoogleTest does not run the test body, so bodies use these pointers unchecked.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("apples"), QStringLiteral("pears"), QStringLiteral("plums")});
        window = document->windowController();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->tlContentViewController(), nullptr);
        filters = window->tlContentViewController()->filterController();
        ASSERT_NE(filters, nullptr);
    }

    TLItem* row(int index) const { return DocumentWindowTest::row(*document, index); }
    // The search string serves only to build a predicate, which goes into a second filter bearing
    // the wanted name. The display style given to the first is not carried over. The result is
    // stored in the outline but not applied.
    TLOutlineFilter::Ptr addFilter(const QString& name, const QString& containing) {
        TLOutlineFilter::Ptr filter = TLOutlineFilter::filterWithSearchString(
            containing, TLSearchScopeEntireDocument, nullptr, FilterDisplayStyle::GroupHierarchy);
        auto named = std::make_shared<TLOutlineFilter>(QString(), name, filter->predicate());
        document->outline()->addFilter(named);
        return named;
    }
    ContentTreeController* tree() const { return window->treeController(); }
    TLContentViewController* content() const { return window->tlContentViewController(); }

    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLWindowFilterController* filters = nullptr;
};

} // namespace

// uniqueFilterName is static and gets the names in use as an argument, so a plain TEST without a
// document is enough.
TEST(TLWindowFilterControllerNames, CopiesOfANamedFilterGetTheNextFreeNumber) {
    struct Case {
        QString name;
        QSet<QString> inUse;
        QString expected;
    };
    // A free name is returned as it is. Otherwise the number after a space is raised until the
    // result is free: with "Flagged" and "Flagged 2" taken, the answer is "Flagged 3". Leading
    // zeros go, so "Report 007" gives "Report 8", and so does text behind the number, so "Goals
    // 2020 Q1" gives "Goals 2021". A number that opens the name is no counter, hence "2020 Goals
    // 2". A number already too large for 64 bits starts again at 2.
    const QList<Case> cases = {
        {"Flagged", {"Flagged"}, "Flagged 2"},
        {"Flagged", {"Flagged", "Flagged 2"}, "Flagged 3"},
        {"Flagged 2", {"Flagged 2"}, "Flagged 3"},
        {"Report 007", {"Report 007"}, "Report 8"},
        {"Goals 2020 Q1", {"Goals 2020 Q1"}, "Goals 2021"},
        {"2020 Goals", {"2020 Goals"}, "2020 Goals 2"},
        {"Unused", {}, "Unused"},
        // Past the largest 64-bit number the counter goes on in decimal.
        {"X 9223372036854775807", {"X 9223372036854775807"}, "X 9223372036854775808"},
        {"X 9223372036854775806", {"X 9223372036854775806", "X 9223372036854775807"}, "X 9223372036854775808"},
        {"X 99999999999999999999", {"X 99999999999999999999"}, "X 2"},
        // The number is searched for within a line.
        {"Plan 4\nnotes", {"Plan 4\nnotes"}, "Plan 5"},
        {"Plan\nnext 4", {"Plan\nnext 4"}, "next 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLWindowFilterController::uniqueFilterName(c.name, c.inUse), c.expected) << c.name.toStdString();
}

// One choice has to reach the controller, the tree, the filter bar, the selection and the
// observers, and stopping has to take each of the first three back.
TEST_F(TLWindowFilterControllerTest, ChoosingAFilterNarrowsTheOutlineShowsTheBarAndKeepsMatchingSelection) {
    NotificationLog changes(CurrentFilterDidChangeNotification);
    TLOutlineFilter::Ptr pFilter = addFilter(QStringLiteral("With P"), QStringLiteral("pe"));
    // Selects apples and pears. The filter looks for "pe", so only pears, row 1, may remain
    // selected.
    tree()->setSelectedNodes({tree()->nodeForObject(row(0)), tree()->nodeForObject(row(1))});

    filters->filterChooserDidChoose(nullptr, pFilter);

    EXPECT_TRUE(filters->filtering());
    EXPECT_EQ(filters->currentFilter(), pFilter);
    EXPECT_EQ(tree()->outlineFilter(), pFilter);
    EXPECT_TRUE(content()->showingFilterBar());
    EXPECT_EQ(content()->filterBarViewController()->filterName(), QStringLiteral("With P"));
    // A filtered-out row may have no node at all or a node with visibility 0; the expression
    // accepts both as hidden.
    EXPECT_EQ(tree()->nodeForObject(row(0)) ? tree()->visibilityForNode(tree()->nodeForObject(row(0))) : 0, 0);
    // An ASSERT and not an EXPECT, because first() on an empty QList is invalid.
    ASSERT_EQ(tree()->selectedItems().size(), 1);
    EXPECT_EQ(tree()->selectedItems().first(), row(1));
    ASSERT_EQ(changes.count(), 1);
    // The notification's object is the window controller and not the filter controller, so
    // observers can listen to one window.
    EXPECT_EQ(changes.objects.first(), static_cast<const void*>(window));
    EXPECT_EQ(changes.filters.first(), pFilter);

    // The same object again changes nothing and posts nothing.
    filters->filterChooserDidChoose(nullptr, pFilter);
    EXPECT_EQ(changes.count(), 1);

    // The bar's stop button ends filtering and announces no filter.
    content()->filterBarViewController()->stopFiltering();
    EXPECT_FALSE(filters->filtering());
    EXPECT_FALSE(filters->currentFilter());
    EXPECT_FALSE(tree()->outlineFilter());
    EXPECT_FALSE(content()->showingFilterBar());
    EXPECT_EQ(content()->filterBarViewController()->filterName(), QString());
    ASSERT_EQ(changes.count(), 2);
    // Observers learn that filtering ended from a post with no filter in it; there is no separate
    // notification for the end.
    EXPECT_FALSE(changes.filters.last());
}

// Cancelling posts even when nothing was active, unlike choosing the current filter again, which
// stays silent. Observers must cope with repeated posts that carry no filter.
TEST_F(TLWindowFilterControllerTest, CancelWhileNotFilteringStillAnnouncesNoFilter) {
    NotificationLog changes(CurrentFilterDidChangeNotification);
    filters->cancelFilter();
    EXPECT_FALSE(filters->filtering());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.filters.first());
}

// The window follows a filter by its identifier: a new object under the same identifier replaces
// the applied one, and losing the identifier ends filtering.
TEST_F(TLWindowFilterControllerTest, ReplacedFilterOfTheSameIdentifierIsAppliedAgainAndADeletedOneEndsFiltering) {
    TLOutlineFilter::Ptr pFilter = addFilter(QStringLiteral("With P"), QStringLiteral("p"));
    filters->filterChooserDidChoose(nullptr, pFilter);

    // An edited copy stored under the same identifier (as undo of an edit stores it) is taken up.
    auto edited = std::make_shared<TLOutlineFilter>(
        pFilter->identifier(), QStringLiteral("With L"),
        TLOutlineFilter::filterWithSearchString(QStringLiteral("l"), TLSearchScopeEntireDocument, nullptr,
                                                FilterDisplayStyle::GroupHierarchy)
            ->predicate());
    // Only the outline is told about the copy. The controller, the tree and the bar must all move
    // on to the new object without the filter being chosen again.
    document->outline()->addFilter(edited);
    EXPECT_EQ(filters->currentFilter(), edited);
    EXPECT_EQ(tree()->outlineFilter(), edited);
    EXPECT_EQ(content()->filterBarViewController()->filterName(), QStringLiteral("With L"));

    // Deleting it through the window's editor ends filtering; undo puts it back without a user notification.
    NotificationLog added(UserDidAddFilterNotification);
    filters->filterChooserShouldDelete(nullptr, edited);
    EXPECT_FALSE(filters->filtering());
    EXPECT_FALSE(filters->currentFilter());
    // The original and the copy share this identifier, so an empty lookup shows that neither is
    // left.
    EXPECT_FALSE(document->outline()->filterForIdentifier(edited->identifier()));
    kit::UndoManager* undo = window->undoManager();
    ASSERT_NE(undo, nullptr);
    // Closes the open undo group, so the deletion is a complete step that can be named and undone.
    undo->closeEventGroups(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete Filter"));
    undo->undo();
    EXPECT_EQ(document->outline()->filterForIdentifier(edited->identifier()), edited);
    EXPECT_EQ(added.count(), 0);
}

// Duplicating both stores a copy and applies it to the window, yet the user must get a single undo
// step for it.
TEST_F(TLWindowFilterControllerTest, ADuplicateIsNamedAfterTheNextFreeNumberAppliedAndUndoneInOneStep) {
    TLOutlineFilter::Ptr flagged = addFilter(QStringLiteral("Flagged"), QStringLiteral("p"));
    // Stored only to occupy the name, so the copy has to skip 2 and become "Flagged 3".
    addFilter(QStringLiteral("Flagged 2"), QStringLiteral("a"));
    kit::UndoManager* undo = window->undoManager();
    ASSERT_NE(undo, nullptr);

    filters->filterChooserShouldDuplicate(nullptr, flagged);
    undo->closeEventGroups(0);

    ASSERT_TRUE(filters->currentFilter());
    EXPECT_EQ(filters->currentFilter()->name(), QStringLiteral("Flagged 3"));
    // A shared identifier would make the copy replace its source in the outline, so the copy needs
    // one of its own.
    EXPECT_NE(filters->currentFilter()->identifier(), flagged->identifier());
    EXPECT_TRUE(filters->filtering());
    EXPECT_EQ(document->outline()->filters().size(), 3);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Duplicate Filter"));
    undo->undo();
    // The count drops from 3 to 2: the undo step removes the copy alone and leaves the filters
    // that the test stored directly.
    EXPECT_EQ(document->outline()->filters().size(), 2);
}

TEST_F(TLWindowFilterControllerTest, TheFocusBarFollowsTheFocusedRows) {
    // A tab, a line feed and a carriage return each have to become a space, since the bar shows
    // the topic on one line.
    row(0)->setValueFromDisplayString(QStringLiteral("one\ttwo\nthree\rfour"),
                                      document->outline()->baseSchema()->outlineColumn());
    struct Case {
        QList<int> rows;
        bool focusing;
        QString text;
        bool italics;
    };
    // The cases run in this order on one window, each replacing the focus the previous one left.
    // One row shows its own topic; several show a fixed text in italics, which sets it apart from
    // a real topic; an empty list ends the focus and hides the bar.
    const QList<Case> cases = {
        {{0}, true, QStringLiteral("one two three four"), false},
        {{0, 1}, true, QStringLiteral("Multiple Sections"), true},
        {{}, false, QString(), false},
    };
    for (const Case& c : cases) {
        QList<TLItem*> items;
        for (int index : c.rows)
            items.append(row(index));
        window->setFocusItems(items);
        EXPECT_EQ(filters->focusing(), c.focusing) << c.rows.size();
        EXPECT_EQ(content()->showingFocusBar(), c.focusing) << c.rows.size();
        EXPECT_EQ(content()->focusBarViewController()->focusedRowName(), c.text) << c.rows.size();
        EXPECT_EQ(content()->focusBarViewController()->useItalics(), c.italics) << c.rows.size();
    }
}

TEST_F(TLWindowFilterControllerTest, FocusChangesOfAnotherEditorStateAreIgnored) {
    TLEditorState other;
    // The identifier is that of a real row in this document, so only the editor state it is set on
    // can be the reason for ignoring it.
    other.setFocusedItemIDs({row(0)->identifier()});
    EXPECT_FALSE(filters->focusing());
    EXPECT_FALSE(content()->showingFocusBar());
}

// Expansion is locked while a search is active, and emptying the field must lift the lock as well
// as remove the search filter.
TEST_F(TLWindowFilterControllerTest, TypingInTheLiveSearchFieldLocksExpansionUntilItIsEmptied) {
    LiveSearchViewController* live = content()->liveSearchViewController();
    ASSERT_NE(live, nullptr);
    live->loadViewIfNeeded();
    kit::SearchField* field = live->searchField();
    ASSERT_NE(field, nullptr);

    live->startLiveSearch();
    field->setStringValue(QStringLiteral("pe"));
    // The text was set from code, so the field's action is called by hand, as the field would do
    // for a user's typing.
    filters->userDidSearch(field);
    EXPECT_TRUE(filters->searching());
    EXPECT_TRUE(window->editorState()->isExpansionStateLocked());
    // An ASSERT, because the next two lines dereference the filter. They ask it directly: pears
    // contains "pe" and apples does not.
    ASSERT_TRUE(tree()->searchFilter());
    EXPECT_TRUE(tree()->searchFilter()->matches(row(1)));
    EXPECT_FALSE(tree()->searchFilter()->matches(row(0)));

    field->setStringValue(QString());
    filters->userDidSearch(field);
    EXPECT_FALSE(filters->searching());
    EXPECT_FALSE(window->editorState()->isExpansionStateLocked());
    EXPECT_FALSE(tree()->searchFilter());
}

TEST_F(TLWindowFilterControllerTest, LiveSearchAnnouncesItsStartAndItsEndAndTheCancelEmptiesTheFieldAfterwards) {
    LiveSearchViewController* live = content()->liveSearchViewController();
    // Both logs have to exist before the search starts, since a post made earlier would not be
    // counted.
    NotificationLog started(LiveSearchViewController::startSearchingNotification());
    NotificationLog ended(LiveSearchViewController::endSearchingNotification());
    // The literal names are pinned down here, so renaming either one breaks this test and not just
    // the observers that use the string.
    EXPECT_EQ(LiveSearchViewController::startSearchingNotification(),
              QStringLiteral("LiveSearchViewControllerWillStartSearching"));
    EXPECT_EQ(LiveSearchViewController::endSearchingNotification(),
              QStringLiteral("LiveSearchViewControllerDidEndSearching"));

    live->startLiveSearch();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.objects.first(), static_cast<const void*>(live));
    EXPECT_TRUE(content()->showingLiveSearchBar());
    // The focus matters beyond typing: it is what makes the next call to startLiveSearch end the
    // search instead of starting one.
    EXPECT_EQ(window->window()->firstResponder(), live->searchField());

    // Find again while the field holds the focus ends the live search; the field keeps its text.
    live->searchField()->setStringValue(QStringLiteral("pl"));
    live->startLiveSearch();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(content()->showingLiveSearchBar());
    EXPECT_EQ(live->searchField()->stringValue(), QStringLiteral("pl"));
    // The same call now opens the bar again, because the earlier one closed it. This puts the
    // search back in progress for the clear button below.
    live->startLiveSearch();
    EXPECT_TRUE(content()->showingLiveSearchBar());

    // This is the object name Qt itself gives to the clear button's action in a QLineEdit.
    // Triggering the action stands in for a click on the button; the lookup gives null if the
    // field has no clear button.
    QAction* clearButton = live->searchField()->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    ASSERT_NE(clearButton, nullptr);
    clearButton->trigger();
    // Two ends by now: one from the repeated find and one from the clear button.
    ASSERT_EQ(ended.count(), 2);
    EXPECT_FALSE(content()->showingLiveSearchBar());
    // The bar hides first; the field empties on the next turn.
    EXPECT_EQ(live->searchField()->stringValue(), QStringLiteral("pl"));
    // Gives the postponed clearing its turn; without this the text would still be "pl".
    settle();
    EXPECT_TRUE(live->searchField()->stringValue().isEmpty());
}

// The controller is set before the view loads, and loading then connects the field to it by target
// and action name. The view controller stands alone here, so no content view can have made that
// connection.
TEST_F(TLWindowFilterControllerTest, TheLiveSearchFieldTargetsTheFilterController) {
    LiveSearchViewController live;
    live.setFilterController(filters);
    live.loadViewIfNeeded();
    EXPECT_EQ(live.searchField()->target(), static_cast<kit::Responder*>(filters));
    EXPECT_EQ(live.searchField()->action(), QStringLiteral("userDidSearch:"));
}

// Calls the editor as a sheet would when it ends, without opening one. A code of 1 accepts and 0
// cancels; the last argument is the edited filter, or null for a new one.
TEST_F(TLWindowFilterControllerTest, TheEditorStoresSheetResultsWithUndoAndAppliesThemInItsWindow) {
    kit::UndoManager* undo = window->undoManager();
    ASSERT_NE(undo, nullptr);
    NotificationLog edits(UserDidEditFilterNotification);
    FilterEditor* editor = filters->filterEditor();
    // One result is reused and altered from step to step. At first only the predicate is filled
    // in, and the missing name is what leads to "Untitled filter".
    FilterSheetResult result;
    result.predicate = TLOutlineFilter::filterWithSearchString(QStringLiteral("p"), TLSearchScopeEntireDocument,
                                                               nullptr, FilterDisplayStyle::GroupHierarchy)
                           ->predicate();

    editor->sheetDidEnd(1, result, nullptr);
    undo->closeEventGroups(0);
    ASSERT_TRUE(filters->currentFilter());
    const TLOutlineFilter::Ptr added = filters->currentFilter();
    EXPECT_EQ(added->name(), QStringLiteral("Untitled filter"));
    EXPECT_TRUE(filters->filtering());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Add Filter"));

    result.name = QStringLiteral("Renamed");
    // Passing the filter now turns the same call into an edit, which keeps the identifier and
    // posts one edit notification.
    editor->sheetDidEnd(1, result, added);
    undo->closeEventGroups(0);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(document->outline()->filterForIdentifier(added->identifier())->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(filters->currentFilter()->name(), QStringLiteral("Renamed"));

    // Undo and redo replay without telling the windows; the name of the step stays.
    undo->undo();
    // Undo has to bring back the original object and not a renamed copy of the edited one.
    EXPECT_EQ(document->outline()->filterForIdentifier(added->identifier()), added);
    EXPECT_EQ(undo->redoActionName(), QStringLiteral("Edit Filter"));
    undo->redo();
    EXPECT_EQ(document->outline()->filterForIdentifier(added->identifier())->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(edits.count(), 1);

    // A cancelled sheet changes nothing unless it asked to delete.
    const TLOutlineFilter::Ptr stored = document->outline()->filterForIdentifier(added->identifier());
    result.didDelete = false;
    // The filter was fetched afresh because the edit replaced the object behind the identifier.
    // Code 0 without the delete flag leaves it stored.
    editor->sheetDidEnd(0, result, stored);
    EXPECT_EQ(document->outline()->filters().size(), 1);
    result.didDelete = true;
    // The delete button ends its sheet with the cancel code too, so the flag alone separates
    // deleting from cancelling.
    editor->sheetDidEnd(0, result, stored);
    EXPECT_TRUE(document->outline()->filters().isEmpty());
}

TEST_F(TLWindowFilterControllerTest, TheSidebarFiltersTabChoosesAndFollowsTheCurrentFilter) {
    // Stored in the order b, A, while the tab must list A first, so its order does not come from
    // the order of adding.
    TLOutlineFilter::Ptr b = addFilter(QStringLiteral("b"), QStringLiteral("p"));
    TLOutlineFilter::Ptr a = addFilter(QStringLiteral("A"), QStringLiteral("a"));
    SidebarFiltersViewController tab;
    tab.setWindowController(window);
    tab.loadViewIfNeeded();
    ASSERT_EQ(tab.filters().size(), 2);
    EXPECT_EQ(tab.filters().first(), a);

    // Row 1 is therefore b. Selecting it in the table is enough to apply it to the window.
    tab.tableView()->setCurrentRow(1);
    EXPECT_EQ(filters->currentFilter(), b);
    EXPECT_TRUE(filters->filtering());

    // The window's choice made elsewhere is mirrored.
    filters->filterChooserDidChoose(nullptr, a);
    EXPECT_EQ(tab.selectedFilter(), a);

    // Deleting the selected filter elsewhere clears the selection, which ends filtering.
    document->outline()->removeFilter(a);
    // The outline was changed directly, without the editor, so the tab and the window must react
    // to the removal itself.
    EXPECT_FALSE(tab.selectedFilter());
    EXPECT_FALSE(filters->filtering());
    EXPECT_FALSE(filters->currentFilter());
}
