/*
 * Tests windows grouped as tabs: a WindowTabGroup keeps its windows in order and shows the
 * selected one, while the others wait hidden. Each window has a tab bar of its own that lists the
 * group. The selection moves when a window is added, ordered front, clicked in a bar, chosen from
 * the window menu or uncovered by a close, and the tests check that visibility, position and key
 * or main status move with it. The tabbing preference and the full-screen state of the application
 * are covered as well.
 */
#include "KitFixture.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowTabGroup.h"

#include <QLayout>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace kit {
namespace {

using test::KitTest;

class WindowTabGroupTest : public KitTest {
protected:
    // The preference sits in the shared user defaults, so it is removed here to keep a stored
    // value from reaching the next test.
    void TearDown() override {
        UserDefaults::standard().removeValue(WindowTabbingPreferenceKey);
        KitTest::TearDown();
    }
    // A window without a tab bar gives an empty list, so a comparison fails cleanly with no null
    // pointer used.
    static QStringList tabTitles(const Window& window) {
        QStringList titles;
        if (QTabBar* bar = window.tabBar())
            for (int i = 0; i < bar->count(); ++i)
                titles << bar->tabText(i);
        return titles;
    }
    static bool tabBarShown(const Window& window) {
        // isVisibleTo asks whether the bar would show if the window did, which also gives a useful
        // answer for a tab waiting hidden; isVisible would be false for each of those.
        return window.tabBar() && window.tabBar()->isVisibleTo(const_cast<Window*>(&window));
    }
};

TEST_F(WindowTabGroupTest, AnAddedWindowIsTheLastTabShownInPlaceOfTheOthers) {
    Window a, b, c;
    a.setTitle(QStringLiteral("A"));
    b.setTitle(QStringLiteral("B"));
    c.setTitle(QStringLiteral("C"));
    a.setGeometry(100, 120, 500, 400);
    a.makeKeyAndOrderFront();
    // A window on its own already has a group, with itself as the only member and no tab bar
    // shown.
    WindowTabGroup* group = a.tabGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->windows(), QList<Window*>{&a});
    EXPECT_FALSE(group->isTabBarVisible());
    EXPECT_FALSE(tabBarShown(a));

    group->addWindow(&b);
    group->addWindow(&c);
    EXPECT_EQ(group->windows(), (QList<Window*>{&a, &b, &c}));
    EXPECT_EQ(b.tabGroup(), group);
    EXPECT_EQ(group->selectedWindow(), &c);
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(c.isKeyWindow());
    EXPECT_TRUE(c.isMainWindow()) << "the frontmost tab is the main window";
    // Only a was given a geometry; c takes over its size and position so that the switch of tabs
    // looks like one window staying in place.
    EXPECT_EQ(c.size(), QSize(500, 400));
    EXPECT_EQ(c.pos(), a.pos());
    EXPECT_TRUE(b.isBackgroundTab());
    EXPECT_FALSE(c.isBackgroundTab());

    // Every tab's bar names the group's windows in order, its own tab current.
    EXPECT_TRUE(tabBarShown(c));
    EXPECT_EQ(tabTitles(c), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(c.tabBar()->currentIndex(), 2);
    // The bar of a hidden window still marks that window's own tab, so it is right at once when
    // the window is shown.
    EXPECT_EQ(a.tabBar()->currentIndex(), 0);
    // Renaming a waiting tab must reach the bars of the other windows too.
    b.setTitle(QStringLiteral("B2"));
    EXPECT_EQ(tabTitles(c), (QStringList{"A", "B2", "C"}));

    // The tabs stay right over the content, below a toolbar set later.
    auto* toolbar = new Toolbar(QStringLiteral("TabsToolbar"));
    c.setToolbar(toolbar);
    // Runs the layout now, because the geometries compared below are otherwise updated only when
    // events are processed.
    c.layout()->activate();
    EXPECT_LT(toolbar->qToolBar()->geometry().top(), c.tabBar()->parentWidget()->geometry().top());
}

TEST_F(WindowTabGroupTest, OrderingAWaitingTabFrontOrClickingItSelectsIt) {
    Window a, b;
    a.setTitle(QStringLiteral("A"));
    b.setTitle(QStringLiteral("B"));
    a.makeKeyAndOrderFront();
    // Adding b also selects it, which leaves a as the waiting tab for the next step.
    a.tabGroup()->addWindow(&b);
    ASSERT_TRUE(b.isVisible());

    a.makeKeyAndOrderFront();
    EXPECT_EQ(a.tabGroup()->selectedWindow(), &a);
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(Application::shared().mainWindow(), &a);

    // A click on the other tab of the window shown.
    QTabBar* bar = a.tabBar();
    ASSERT_TRUE(bar);
    // The bar is that of a, the window shown; tab 1 is b, and tabRect gives its place in the bar's
    // own coordinates.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(a.tabGroup()->selectedWindow(), &b);
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(Application::shared().keyWindow(), &b);
}

TEST_F(WindowTabGroupTest, TheWindowMenuListsEveryTab) {
    Menu menu(QStringLiteral("Window"));
    Application::shared().setWindowsMenu(&menu);
    Window a, b;
    a.setTitle(QStringLiteral("A"));
    b.setTitle(QStringLiteral("B"));
    a.makeKeyAndOrderFront();
    a.tabGroup()->addWindow(&b);
    // Emitted by hand in place of opening the menu, which is when the list of windows is brought
    // up to date. A is hidden at this point and must be listed all the same.
    emit menu.willUpdate();
    ASSERT_TRUE(menu.itemWithTitle(QStringLiteral("A")));
    EXPECT_TRUE(menu.itemWithTitle(QStringLiteral("B")));
    menu.itemWithTitle(QStringLiteral("A"))->performAction();
    EXPECT_EQ(a.tabGroup()->selectedWindow(), &a);
    EXPECT_TRUE(a.isVisible());
    // The application is shared and the menu is a local, so it must not stay registered beyond
    // this test.
    Application::shared().setWindowsMenu(nullptr);
}

TEST_F(WindowTabGroupTest, ClosingTheTabShownRevealsTheOneBesideIt) {
    Window a, b, c;
    // The first element spells out std::pair so that the list has a type; the two others are then
    // plain braces.
    for (auto [window, title] : {std::pair{&a, "A"}, {&b, "B"}, {&c, "C"}})
        window->setTitle(QString::fromLatin1(title));
    a.makeKeyAndOrderFront();
    WindowTabGroup* group = a.tabGroup();
    group->addWindow(&b);
    group->addWindow(&c);
    // Selects the middle tab, so that it has a neighbour on either side when it is closed.
    b.makeKeyAndOrderFront();
    // A hidden window can hold an old position; on being revealed, c must take b's position and
    // lose this 5 pixel offset.
    c.move(b.pos() + QPoint(5, 5)); // stale where it waited

    // The tab's own close button asks the window, as its close button would.
    QTabBar* bar = b.tabBar();
    ASSERT_TRUE(bar);
    // Index 1 is the place of b in A, B, C.
    bar->tabCloseRequested(1);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(group->windows(), (QList<Window*>{&a, &c}));
    EXPECT_EQ(group->selectedWindow(), &c) << "the tab to the right takes the place";
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.pos(), b.pos());
    EXPECT_TRUE(c.isKeyWindow());
    EXPECT_NE(b.tabGroup(), group) << "a closed window is alone again";
    EXPECT_FALSE(tabBarShown(b));

    // With c gone from the right end there is no tab further right, so the one on the left is
    // shown.
    c.close();
    EXPECT_EQ(group->windows(), QList<Window*>{&a});
    EXPECT_TRUE(a.isVisible()) << "the last tab, to the left";
    EXPECT_FALSE(tabBarShown(a));
}

TEST_F(WindowTabGroupTest, AWindowMovesFromItsGroupAndADestroyedOneLeavesNoGap) {
    Window a, c;
    // Held on the heap so that it can be destroyed while both groups are still in use.
    auto b = std::make_unique<Window>();
    a.makeKeyAndOrderFront();
    c.makeKeyAndOrderFront();
    a.tabGroup()->addWindow(b.get());
    WindowTabGroup* second = c.tabGroup();
    // A window belongs to one group at a time: joining the second takes it out of the first.
    second->addWindow(b.get());
    EXPECT_EQ(a.tabGroup()->windows(), QList<Window*>{&a});
    EXPECT_TRUE(a.isVisible()) << "its former group shows its other tab";
    EXPECT_EQ(second->windows(), (QList<Window*>{&c, b.get()}));

    // Destroyed without being closed first, so the group has to drop the pointer by itself and
    // choose another tab to select.
    b.reset();
    EXPECT_EQ(second->windows(), QList<Window*>{&c});
    EXPECT_EQ(second->selectedWindow(), &c);
    EXPECT_FALSE(second->isTabBarVisible());
}

TEST_F(WindowTabGroupTest, TheTabbingPreferenceIsReadFromTheUserDefaults) {
    // A missing value, a number outside 0 to 2 and a text all fall back to Manual; 1 and 2 select
    // the other two modes.
    const std::vector<std::pair<QVariant, WindowUserTabbingPreference>> cases = {
        {QVariant(), WindowUserTabbingPreference::Manual},
        {0, WindowUserTabbingPreference::Manual},
        {1, WindowUserTabbingPreference::Always},
        {2, WindowUserTabbingPreference::InFullScreen},
        {7, WindowUserTabbingPreference::Manual},
        {QStringLiteral("always"), WindowUserTabbingPreference::Manual},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        // An invalid QVariant stands for no stored value, so the key is removed instead of being
        // written.
        if (stored.isValid())
            UserDefaults::standard().setValue(WindowTabbingPreferenceKey, stored);
        else
            UserDefaults::standard().removeValue(WindowTabbingPreferenceKey);
        EXPECT_EQ(Window::userTabbingPreference(), expected);
    }
}

TEST_F(WindowTabGroupTest, PresentationIsFullScreenWhileTheMainWindowIs) {
    Window a;
    a.makeKeyAndOrderFront();
    EXPECT_EQ(Application::shared().currentSystemPresentationOptions(), Application::DefaultPresentationOptions);
    a.showFullScreen();
    EXPECT_EQ(Application::shared().currentSystemPresentationOptions(), Application::FullScreenPresentationOption);

    // A tab shown from a window in full screen is in full screen too.
    Window b;
    // Adding b selects it, so the new main window must take the full-screen state over from a.
    a.tabGroup()->addWindow(&b);
    EXPECT_TRUE(b.isFullScreen());
    EXPECT_EQ(Application::shared().mainWindow(), &b);
    a.showNormal();
}

} // namespace
} // namespace kit
