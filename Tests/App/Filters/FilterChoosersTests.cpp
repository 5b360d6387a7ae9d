/*
 * Drives the filter choosers, meaning the Filters menu, the filter bar and the sidebar's filters
 * tab, against document windows with three known rows, and checks that they agree on which filter
 * is in force. The fixture opens one window and reaches its filter controller, which applies a
 * filter when a test calls filterChooserDidChoose or when a menu item or a tab row is chosen.
 * Effects are read back as visible topics, as the menu flattened to a string, as the sheet
 * attached to the window, or as pixels of the rendered sidebar. The menu follows the main window,
 * while the tab stays with the window controller it was given, so the tests with a second window
 * depend on which window was made main last.
 */
#include "App/Filters/FilterMenuController.h"

#include "Tests/App/Filters/FilterTestSupport.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/FilterBarViewController.h"
#include "App/Filters/FilterSheetController.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/SidebarFiltersViewController.h"
#include "App/Window/SidebarRoundedButton.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskAppKit/VABoxSeparator.h"
#include "App/Filters/TLWindowFilterController.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>


namespace {

// Holds the one window that most tests use and the menu under test. The menu and its controller
// are built with the fixture, before SetUp opens a window, so they pick up the main window later,
// when the menu updates.
class FilterChoosersTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = openWindow();
        window = document->windowController();
        filters = window->tlContentViewController()->filterController();
    }
    void TearDown() override {
        // Sheets are cleared before the base class tears down, because a test may end with one
        // open, as the "New Filter…" step does.
        kit::resetSheetsForTesting();
        DocumentWindowTest::TearDown();
    }

    // Each call leaves the new window main, so opening a second one moves the menu to that window
    // until the first is made main again. The three topics fix what the predicates match: "pe"
    // finds pears, "ap" finds apples, "pl" finds apples and plums, and "p" finds all three.
    std::shared_ptr<TLDocument> openWindow() {
        auto opened = makeDocument({QStringLiteral("apples"), QStringLiteral("pears"), QStringLiteral("plums")});
        opened->windowController()->window()->show();
        opened->windowController()->window()->makeKeyAndOrderFront();
        opened->windowController()->window()->makeMainWindow();
        return opened;
    }
    // Puts the filter in the outline without choosing it; rows stay unfiltered until a chooser
    // applies it. Taking the document as a parameter lets a test add filters to a second window's
    // outline.
    static TLOutlineFilter::Ptr addFilter(TLDocument& to, const QString& name, const QString& containing,
                                          const QString& identifier = {}) {
        auto filter = std::make_shared<TLOutlineFilter>(
            identifier, name,
            TLPredicate::comparison(TLPredicate::KeyKind::Topic, TLPredicate::Operator::Contains, containing));
        to.outline()->addFilter(filter);
        return filter;
    }
    TLOutlineFilter::Ptr addFilter(const QString& name, const QString& containing, const QString& identifier = {}) {
        return addFilter(*document, name, containing, identifier);
    }
    // The leading :: reaches the support function of the same name, which this member would
    // otherwise hide.
    QStringList shownTopics() const { return ::shownTopics(window); }
    // The menu as it opens: titles, "-" for a separator, "*" after a checked title, "(off)" after a disabled one.
    std::string openedMenu() {
        // Updating through the delegate brings the items in line with the present main window and
        // filter, so each call reads current state and not what an earlier call left.
        menu.update();
        QStringList titles;
        for (kit::MenuItem* item : menu.items()) {
            if (item->isSeparatorItem()) {
                titles << QStringLiteral("-");
                continue;
            }
            titles << item->title() + (item->state() == kit::ControlState::On ? QStringLiteral("*") : QString()) +
                          (item->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return titles.join(u'|').toStdString();
    }
    // Null while the window has no filter sheet, which is why tests assert on it before reading
    // the name.
    FilterSheetController* sheet() const { return filterSheetOn(window); }

    // Must stay declared above menuController, whose initializer uses it: members are initialized
    // in declaration order.
    kit::Menu menu{QStringLiteral("Filters")};
    FilterMenuController* menuController = [this] {
        auto* made = new FilterMenuController(&menu);
        menu.setDelegate(made);
        return made;
    }();
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLWindowFilterController* filters = nullptr;
};

} // namespace

TEST_F(FilterChoosersTest, TheMenuListsTheMainWindowsFiltersInNameOrderWithTheOneInForceChecked) {
    addFilter(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("id-1"));
    addFilter(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("id-3"));
    TLOutlineFilter::Ptr upperA = addFilter(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("id-2"));
    addFilter(QStringLiteral("Filter 10"), QStringLiteral("p"));
    addFilter(QStringLiteral("Filter 9"), QStringLiteral("p"));
    filters->filterChooserDidChoose(nullptr, upperA);
    // Numbers inside names compare by value, so 9 comes before 10. "A" was added after "a" yet is
    // listed first, which shows that insertion order does not settle names differing only in case.
    EXPECT_EQ(openedMenu(), "A*|a|b|Filter 9|Filter 10|-|New Filter…");
    // Items carry the filter's identifier, not its name or pointer, and filterUsing: finds the
    // filter through it.
    EXPECT_EQ(menu.itemAtIndex(0)->representedObject(), QVariant(QStringLiteral("id-2")));

    // Another window becomes main: its filter carries the check mark.
    std::shared_ptr<TLDocument> other = openWindow();
    TLOutlineFilter::Ptr pears = addFilter(*other, QStringLiteral("Pears"), QStringLiteral("pe"));
    addFilter(*other, QStringLiteral("Apples"), QStringLiteral("ap"));
    other->windowController()->tlContentViewController()->filterController()->filterChooserDidChoose(nullptr, pears);
    EXPECT_EQ(openedMenu(), "Apples|Pears*|-|New Filter…");
    window->window()->makeMainWindow();
    // Three characters are enough to show that the first window's list is back with its own filter
    // still checked.
    EXPECT_EQ(openedMenu().substr(0, 3), "A*|");
}

TEST_F(FilterChoosersTest, MenuItemsAreEnabledOnlyForAFilterOfTheMainWindowThatSupportsFilters) {
    TLOutlineFilter::Ptr fruit = addFilter(QStringLiteral("Fruit"), QStringLiteral("p"));
    EXPECT_EQ(openedMenu(), "Fruit|-|New Filter…");

    struct Case {
        const char* name;
        QVariant representedObject;
        bool enabled;
    };
    // The first case really applies Fruit, and the three that follow leave it in force. That is
    // why the next menu string shows "Fruit*" although nothing else in this test chooses it.
    for (const Case& c : {Case{"its filter", fruit->identifier(), true}, Case{"an unknown identifier", "gone", false},
                          Case{"no string", QVariant(7), false}, Case{"nothing", QVariant(), false}}) {
        kit::MenuItem item(QStringLiteral("x"), QStringLiteral("filterUsing:"));
        item.setRepresentedObject(c.representedObject);
        EXPECT_EQ(menuController->validateMenuItem(item), c.enabled) << c.name;
        // The beep count is shared by the whole application, so only the difference around the
        // call is compared: 0 for an accepted item, 1 for a refused one.
        const int beeps = kit::Application::shared().beepCount();
        menuController->filterUsing(&item);
        EXPECT_EQ(kit::Application::shared().beepCount(), beeps + (c.enabled ? 0 : 1)) << c.name;
    }

    // A document type without filters lists them but disables everything.
    auto features = std::make_shared<TLOutlineSupportedFeatures>(
        *TLOutlineSupportedFeatures::tloutlineSupportedFeatures());
    // The flag is changed on a copy, because the object returned by tloutlineSupportedFeatures()
    // would carry the change to its other users.
    features->setSupportsFilters(false);
    document->outline()->setSupportedFeatures(features);
    EXPECT_EQ(openedMenu(), "Fruit* (off)|-|New Filter… (off)");

    // No window: "New Filter…" alone, disabled.
    for (const auto& open : documents)
        open->close();
    // After this the fixture's window pointer must not be used; the rest of the test touches only
    // the menu.
    documents.clear();
    settle();
    EXPECT_EQ(openedMenu(), "New Filter… (off)");
}

TEST_F(FilterChoosersTest, ChoosingAFilterAppliesItAndWithAltOpensItsSheet) {
    TLOutlineFilter::Ptr fruit = addFilter(QStringLiteral("Pears"), QStringLiteral("pe"));
    openedMenu();
    kit::MenuItem* item = menu.itemAtIndex(0);
    {
        // The scope makes Alt part of the current event only inside this block, so the second
        // trigger of the same item below counts as a plain choice.
        kit::CurrentEventScope event(Qt::AltModifier);
        item->trigger();
    }
    EXPECT_FALSE(filters->filtering());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->name(), QStringLiteral("Pears"));
    // The sheet is ended so that the later check for a sheet can only be met by the one "New
    // Filter…" opens.
    kit::endSheet(*sheet()->window(), 0);

    item->trigger();
    EXPECT_EQ(filters->currentFilter(), fruit);
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("pears")}));
    EXPECT_TRUE(window->tlContentViewController()->showingFilterBar());

    menu.itemWithAction(QStringLiteral("addFilter:"))->trigger();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->name().isEmpty());
}

TEST_F(FilterChoosersTest, TheBarStopsAndRefreshesTheFilterInForce) {
    TLOutlineFilter::Ptr withP = addFilter(QStringLiteral("With P"), QStringLiteral("p"));
    filters->filterChooserDidChoose(nullptr, withP);
    FilterBarViewController* bar = window->tlContentViewController()->filterBarViewController();
    EXPECT_EQ(bar->filterName(), QStringLiteral("With P"));

    // Refresh evaluates the filter again over rows changed since.
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("figs"),
                                                 document->outline()->baseSchema()->outlineColumn());
    // The rows are now apples, figs and plums. Figs has no "p", so evaluating again drops the row
    // that matched as pears.
    bar->refresh();
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("apples"), QStringLiteral("plums")}));

    // A live search stays in force after the stop.
    LiveSearchViewController* live = window->tlContentViewController()->liveSearchViewController();
    live->startLiveSearch();
    // "pl" also occurs inside "apples", so the search keeps the same two rows as the filter does.
    QTest::keyClicks(live->searchField(), QStringLiteral("pl"));
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("apples"), QStringLiteral("plums")}));
    bar->stopFiltering();
    EXPECT_FALSE(window->tlContentViewController()->showingFilterBar());
    EXPECT_FALSE(filters->currentFilter());
    // With neither filter nor search, figs would show as well; two rows prove that the search
    // still applies. Starting the live search anew then brings back all three.
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("apples"), QStringLiteral("plums")}));
    live->startLiveSearch();
    EXPECT_EQ(shownTopics().size(), 3);
}

TEST_F(FilterChoosersTest, TheTabsRowsMenusAndButtonsReachTheWindow) {
    TLOutlineFilter::Ptr pears = addFilter(QStringLiteral("Pears"), QStringLiteral("pe"));
    addFilter(QStringLiteral("Plums"), QStringLiteral("pl"));
    SidebarFiltersViewController tab;
    tab.setWindowController(window);
    tab.loadViewIfNeeded();
    // Tall enough to leave empty space under the rows, which the point named below needs even when
    // the list has grown to four.
    tab.view()->resize(240, 300);
    tab.view()->show();
    settle();
    SidebarFiltersTableView* table = tab.tableView();
    ASSERT_EQ(table->count(), 2);
    EXPECT_EQ(static_cast<SidebarFiltersTableCellView*>(table->itemWidget(table->item(0)))->filterName(),
              QStringLiteral("Pears"));

    // Without a selection add stays enabled, the gear and the others are not.
    EXPECT_FALSE(tab.gearButton()->isEnabled());
    auto enabled = [&](const QString& action) {
        kit::MenuItem item(QStringLiteral("x"), action);
        return tab.validateUserInterfaceItem(item);
    };
    EXPECT_TRUE(enabled(QStringLiteral("addFilter:")));
    EXPECT_FALSE(enabled(QStringLiteral("editFilter:")));
    EXPECT_FALSE(enabled(QStringLiteral("delete:")));

    // A right click selects and applies the row, then offers the three commands; none below the rows.
    const QRect second = table->visualItemRect(table->item(1));
    // The caller owns the returned menu, hence the unique_ptr. Building it already changes the
    // selection and the filter in force, before any command is picked.
    std::unique_ptr<kit::Menu> context(table->menuForEvent(second.center()));
    ASSERT_TRUE(context);
    EXPECT_EQ(filters->currentFilter()->name(), QStringLiteral("Plums"));
    EXPECT_TRUE(tab.gearButton()->isEnabled());
    QStringList titles;
    for (kit::MenuItem* item : context->items())
        titles << item->title();
    EXPECT_EQ(titles, QStringList({"Edit…", "Duplicate", "Delete"}));
    const QPoint below(10, table->viewport()->height() - 5);
    EXPECT_FALSE(table->menuForEvent(below));

    // Adding a filter that sorts first keeps the same filter selected.
    addFilter(QStringLiteral("Apples"), QStringLiteral("ap"));
    EXPECT_EQ(tab.selectedFilter()->name(), QStringLiteral("Plums"));
    // The order is now Apples, Pears, Plums, so the selected filter moved from row 1 to row 2. The
    // selection follows the filter, not the row number.
    EXPECT_EQ(table->currentRow(), 2);

    // The context menu's duplicate copies and applies the filter.
    context->itemAtIndex(1)->trigger();
    EXPECT_EQ(filters->currentFilter()->name(), QStringLiteral("Plums 2"));
    EXPECT_EQ(tab.selectedFilter()->name(), QStringLiteral("Plums 2"));

    // A click below the rows deselects, which ends filtering.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, below);
    EXPECT_FALSE(tab.selectedFilter());
    EXPECT_FALSE(filters->filtering());

    // A double click edits its row's filter.
    const QRect first = table->visualItemRect(table->item(1));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->name(), QStringLiteral("Pears"));
    kit::endSheet(*sheet()->window(), 0);

    // The gear's delete deletes the selected filter.
    tab.selectRow(1);
    kit::MenuItem* gearDelete = tab.gearButton()->menu()->itemWithAction(QStringLiteral("delete:"));
    ASSERT_NE(gearDelete, nullptr);
    gearDelete->trigger();
    EXPECT_FALSE(document->outline()->filterForIdentifier(pears->identifier()));
    EXPECT_FALSE(tab.selectedFilter());
}

TEST_F(FilterChoosersTest, TheTabIgnoresOtherWindowsAndMirrorsItsOwnWithoutLoopingBack) {
    TLOutlineFilter::Ptr pears = addFilter(QStringLiteral("Pears"), QStringLiteral("pe"));
    SidebarFiltersViewController tab;
    tab.setWindowController(window);
    tab.loadViewIfNeeded();

    int announcements = 0;
    // The null sender lets the observer count notices from every window, and the token is kept for
    // as long as counting is needed.
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        CurrentFilterDidChangeNotification, nullptr, [&](const kit::Notification&) { ++announcements; });
    filters->filterChooserDidChoose(nullptr, pears);
    EXPECT_EQ(tab.selectedFilter(), pears);
    // Choosing announces the change, and the tab answers by selecting the row. If that selection
    // chose the filter again, a second announcement would make this 2.
    EXPECT_EQ(announcements, 1) << "selecting the row does not choose the filter again";

    // Another window's notice and another outline's change leave the tab alone.
    std::shared_ptr<TLDocument> other = openWindow();
    // The notice is genuine in name but has the other window's controller as sender, which is what
    // the tab must tell apart.
    kit::NotificationCenter::defaultCenter().post(CurrentFilterDidChangeNotification, other->windowController());
    addFilter(*other, QStringLiteral("Apples"), QStringLiteral("ap"));
    EXPECT_EQ(tab.selectedFilter(), pears);
    EXPECT_EQ(tab.filters().size(), 1);
}

TEST_F(FilterChoosersTest, TheFiltersTabScrollsItsRowsBetweenEdgeLines) {
    for (int i = 0; i < 30; ++i)
        addFilter(QStringLiteral("Filter %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("f"));
    // Kept low so that thirty rows cannot fit and the scroll view has something to scroll. The
    // zero-padded names, 00 to 29, make row 29 the last one.
    window->window()->resize(900, 420);
    window->window()->show();
    TLSidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_NE(sidebar, nullptr);
    sidebar->switchToSidebarTab(TLSidebarTabFilters);
    settle();
    auto* tab = dynamic_cast<SidebarFiltersViewController*>(sidebar->filtersViewController());
    ASSERT_NE(tab, nullptr);
    SidebarScrollView* scroll = tab->scrollView();
    ASSERT_EQ(scroll->documentView(), tab->tableView());
    // Every row is laid out in the list; the scroll view scrolls it.
    EXPECT_GE(tab->tableView()->height(), tab->tableView()->contentHeight());
    // An edge line shows only while rows are hidden beyond that edge: at the top just the bottom
    // one, halfway both, at the end just the top one.
    EXPECT_EQ(scroll->topEdge()->alphaValue(), 0.0);
    EXPECT_EQ(scroll->bottomEdge()->alphaValue(), 1.0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    EXPECT_EQ(scroll->topEdge()->alphaValue(), 1.0);
    EXPECT_EQ(scroll->bottomEdge()->alphaValue(), 1.0);

    // Choosing the last row brings it into sight and enables the gear.
    tab->selectRow(29);
    settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    EXPECT_EQ(scroll->bottomEdge()->alphaValue(), 0.0);
    EXPECT_TRUE(tab->gearButton()->isEnabled());
    EXPECT_EQ(tab->gearButton()->cell().bezelStyle(), SidebarRoundedButtonCell::SmallSquare);
    // Back to the middle, so that the picture contains both edge lines.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    settle();

    // The picture: equal segments, the label, both edge lines over the rows, the rounded buttons.
    const QImage picture = sidebar->view()->grab().toImage();
    const QPoint scrollOrigin = scroll->mapTo(sidebar->view(), QPoint(0, 0));
    const int middle = scrollOrigin.x() + scroll->viewport()->width() - 20; // right of the names, left of the bar
    // Widget coordinates are used directly as pixel coordinates, which requires a device pixel
    // ratio of 1. The result is a grey level from 0 for black to 255 for white.
    const auto shade = [&](int y) { return qGray(picture.pixel(middle, scrollOrigin.y() + y)); };
    const int background = shade(scroll->height() / 2);
    EXPECT_LT(shade(0), background - 20);
    EXPECT_LT(shade(scroll->height() - 1), background - 20);
    // The second pixel row is already plain background, so the line is exactly one pixel thick.
    EXPECT_EQ(shade(1), background);
    QTemporaryDir folder;
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("Sidebar.png"))));
    // The temporary folder disappears with the test; setting this variable to a folder keeps a
    // copy. That save is not asserted, so a bad path does not fail the test.
    if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
        picture.save(QString::fromLocal8Bit(keep) + QStringLiteral("/Sidebar.png"));

    // Scrolled to the top, only the bottom line is left.
    scroll->verticalScrollBar()->setValue(0);
    settle();
    const QImage top = sidebar->view()->grab().toImage();
    // The earlier background shade, column and origin still apply, because only the scroll
    // position changed between the two pictures.
    EXPECT_EQ(qGray(top.pixel(middle, scrollOrigin.y())), background);
    EXPECT_LT(qGray(top.pixel(middle, scrollOrigin.y() + scroll->height() - 1)), background - 20);
}
