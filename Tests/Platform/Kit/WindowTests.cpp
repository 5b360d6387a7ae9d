/*
 * Tests windows together with what sits in them: ordering, closing, saved frames, view
 * controllers, title bar accessories, split views and toolbars. Actions are strings such as
 * "saveDocument:" that travel along a chain of responders; menu and toolbar items are enabled when
 * a responder takes their action, and triggering them performs it there. The last test joins a
 * document, split view, toolbar and menu bar to show that one chain serves them all. The
 * application object and the user defaults are shared by the whole process, while most windows and
 * delegates are locals of a test.
 */
#include "KitFixture.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarDelegate.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/ViewController.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"
#include "Platform/Kit/WindowDelegate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

#include <gtest/gtest.h>

namespace kit {
namespace {

using test::KitTest;
using test::RecordingResponder;
using test::ResponderWidget;

class WindowTest : public KitTest {};

TEST_F(WindowTest, OrderedWindowsFollowActivation) {
    Window a, b;
    a.setTitle(QStringLiteral("A"));
    b.setTitle(QStringLiteral("B"));
    b.makeKeyAndOrderFront();
    a.makeKeyAndOrderFront();
    // The list runs from front to back, so the window activated last comes first.
    EXPECT_EQ(Application::shared().orderedWindows(), (QList<Window*>{&a, &b}));
    EXPECT_TRUE(a.isKeyWindow());
    EXPECT_TRUE(a.isMainWindow());
    EXPECT_FALSE(b.isKeyWindow());

    // b is already behind a, so ordering it below a must leave both the list and the key window as
    // they are.
    b.orderWindow(Window::OrderingMode::Below, &a);
    EXPECT_EQ(Application::shared().orderedWindows(), (QList<Window*>{&a, &b}));
    // Taking the front window out removes it from the list, and the key status passes to b.
    a.orderOut();
    EXPECT_EQ(Application::shared().orderedWindows(), QList<Window*>{&b});
    EXPECT_EQ(Application::shared().keyWindow(), &b) << "the next window takes over";
}

TEST_F(WindowTest, ActivateBringsTheFrontWindowBack) {
    Application::shared().activate(QStringLiteral("token")); // no window: nothing to do
    Window a, b;
    b.makeKeyAndOrderFront();
    a.makeKeyAndOrderFront();
    // Minimizes the front window, so activation has to pass over it and choose b, which is still
    // open.
    a.showMinimized();
    Application::shared().activate(QStringLiteral("token"));
    EXPECT_TRUE(b.isKeyWindow());
    EXPECT_TRUE(a.isMinimized()) << "a minimized window stays so while another is open";
    b.showMinimized();
    Application::shared().activate(QStringLiteral("token"));
    // Two bools differ only if exactly one is true: with both windows minimized, activation
    // restores one and leaves the other. Which one is left open here.
    EXPECT_NE(a.isMinimized(), b.isMinimized());
    // The token is for a Wayland compositor only; nothing else inherits it.
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"));
}

TEST_F(WindowTest, PerformCloseAsksTheDelegateAndTheController) {
    // Records the callbacks by name, so their number and order can be compared at the end. It
    // starts out refusing to close and is declared before the controller, so it outlives it.
    struct Delegate : WindowDelegate {
        bool allow = false;
        QStringList calls;
        bool windowShouldClose(Window&) override {
            calls.append(QStringLiteral("should"));
            return allow;
        }
        void windowWillClose(Window&) override { calls.append(QStringLiteral("will")); }
    } delegate;
    auto controller = std::make_unique<WindowController>(new Window);
    Window* window = controller->window();
    window->setDelegate(&delegate);
    controller->showWindow();

    window->performClose();
    EXPECT_TRUE(window->isVisible());
    // The qualified call picks QWidget's own close, which sends a close event, in place of any
    // close that Window declares. The delegate must be asked on this path as well.
    window->QWidget::close(); // the title bar's button takes the same path
    EXPECT_TRUE(window->isVisible());
    delegate.allow = true;
    window->performClose();
    EXPECT_FALSE(window->isVisible());
    // Three attempts give three "should" entries: two refused, one allowed. "will" appears once,
    // because a refused close must not announce itself.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("should"), QStringLiteral("should"), QStringLiteral("should"),
                                           QStringLiteral("will")}));
    EXPECT_TRUE(Application::shared().orderedWindows().isEmpty());
}

TEST_F(WindowTest, TheFrameIsKeptUnderItsAutosaveName) {
    {
        WindowController controller(new Window);
        // The frame is set before the name is known; only the later resize to 320 by 210 tells
        // that changes after naming are stored.
        controller.window()->setFrame(QRect(40, 50, 300, 200));
        controller.setWindowFrameAutosaveName(QStringLiteral("Main"));
        controller.window()->resize(320, 210);
    }
    const QVariant saved = UserDefaults::standard().value(WindowController::frameAutosaveKey(QStringLiteral("Main")));
    // Just the end of the text, the size, is compared, which leaves the position free. The
    // controller is gone by now, so the value was stored without an explicit save.
    EXPECT_TRUE(saved.toString().endsWith(QStringLiteral(" 320 210"))) << saved.toString().toStdString();

    WindowController restored(new Window);
    // Giving the name is what applies the stored frame; the new window has had no size set before.
    restored.setWindowFrameAutosaveName(QStringLiteral("Main"));
    EXPECT_EQ(restored.window()->size(), QSize(320, 210));

    UserDefaults::standard().setValue(WindowController::frameAutosaveKey(QStringLiteral("Damaged")),
                                      QStringLiteral("not a frame"));
    WindowController damaged(new Window);
    // Sized before the name is given, so the check below shows that unreadable text leaves the
    // window as it was.
    damaged.window()->resize(123, 77);
    damaged.setWindowFrameAutosaveName(QStringLiteral("Damaged"));
    EXPECT_EQ(damaged.window()->size(), QSize(123, 77));
}

TEST_F(WindowTest, AViewControllerLoadsOnceAndHearsAppearing) {
    // Records each step of the life cycle; loadView has to supply the view through setView, here a
    // plain widget.
    class Controller : public ViewController {
    public:
        QStringList calls;

    protected:
        void loadView() override {
            calls.append(QStringLiteral("load"));
            setView(new QWidget);
        }
        void viewDidLoad() override { calls.append(QStringLiteral("didLoad")); }
        void viewDidAppear() override { calls.append(QStringLiteral("appear")); }
        void viewDidDisappear() override { calls.append(QStringLiteral("disappear")); }
    };
    Controller controller;
    Window window;
    window.setContentViewController(&controller);
    // Asks for the view once more. The expected list holds a single "load", so the view made first
    // has to be reused.
    controller.view();
    window.show();
    window.hide();
    EXPECT_EQ(controller.calls, (QStringList{QStringLiteral("load"), QStringLiteral("didLoad"),
                                             QStringLiteral("appear"), QStringLiteral("disappear")}));
    // Detaches the controller while both objects exist. Locals are destroyed in reverse order, so
    // the window would go first with the controller still attached.
    window.setContentViewController(nullptr);
}

TEST_F(WindowTest, TitlebarAccessoriesShowTheirViewsAboveTheContent) {
    // Declared before the window, so the accessory controllers outlive it.
    ViewController first, second;
    Window window;
    window.setContentView(new QWidget);
    window.addTitlebarAccessoryViewController(&first);
    window.addTitlebarAccessoryViewController(&second);
    window.resize(400, 300);
    window.show();
    EXPECT_EQ(window.titlebarAccessoryViewControllers(), (QList<ViewController*>{&first, &second}));
    EXPECT_TRUE(first.view()->isVisible());
    // mapTo turns the accessory's top left corner into window coordinates, so it can be compared
    // with the top of the content area. It may not start below that line.
    EXPECT_LE(first.view()->mapTo(&window, QPoint(0, 0)).y(), window.contentLayoutRect().top());
    // Removal shifts the second accessory to index 0 and must take the first one's view off the
    // screen, not just off the list.
    window.removeTitlebarAccessoryViewControllerAtIndex(0);
    EXPECT_EQ(window.titlebarAccessoryViewControllers(), QList<ViewController*>{&second});
    EXPECT_FALSE(first.view()->isVisible());
    window.hide();
}

// --- Split views ---

class SplitViewTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // With no animation time a collapse takes effect at once, so sizes can be read right after
        // it. The setting is static and applies to every split view.
        SplitViewController::setAnimationDuration(0);
        sidebar = SplitViewItem::splitViewItemWithViewController(new ViewController);
        sidebar->setCanCollapse(true);
        sidebar->setMinimumThickness(120);
        sidebar->setMaximumThickness(400);
        // The sidebar gets an explicit priority while the content keeps its default, which decides
        // who takes up the space when the window is resized.
        sidebar->setHoldingPriority(260);
        content = SplitViewItem::splitViewItemWithViewController(new ViewController);
        // The order of adding is the order of the panes: the sidebar is pane 0 and the content
        // pane 1.
        split.addSplitViewItem(sidebar);
        split.addSplitViewItem(content);
        window.setContentViewController(&split);
        window.resize(800, 500);
        window.show();
    }
    // Hides the window and detaches the split view before the base class clears up and before the
    // members are destroyed.
    void TearDown() override {
        window.hide();
        window.setContentViewController(nullptr);
        KitTest::TearDown();
    }
    SplitViewController split;
    Window window;
    SplitViewItem* sidebar = nullptr;
    SplitViewItem* content = nullptr;
};

TEST_F(SplitViewTest, ItemsBecomePanesWithTheirLimits) {
    QSplitter* splitter = split.splitView();
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(split.splitViewItemForViewController(content->viewController()), content);
    // The panes lie side by side, so thickness means width: the limits 120 and 400 become the
    // minimum and maximum width of the pane's view.
    EXPECT_EQ(sidebar->viewController()->view()->minimumWidth(), 120);
    EXPECT_EQ(sidebar->viewController()->view()->maximumWidth(), 400);
    EXPECT_EQ(sidebar->viewController()->parentViewController(), &split);
    // The lower holding priority takes the growth.
    window.resize(1000, 500);
    // The window has grown from 800 to 1000, yet the sidebar has to stay within 120 to 400 and the
    // content must be the wider pane.
    const QList<int> sizes = split.paneSizes();
    EXPECT_GE(sizes[0], 120);
    EXPECT_LE(sizes[0], 400);
    EXPECT_GT(sizes[1], sizes[0]);
}

// A window restores its divider before it is ever laid out; the position must survive until it is.
TEST(SplitViewLayout, ADividerPlacedBeforeTheFirstLayoutIsAppliedThen) {
    // Uses no fixture, because the SplitViewTest fixture shows its window in SetUp, and by then
    // the moment under test has passed.
    SplitViewController::setAnimationDuration(0);
    SplitViewController split;
    auto* sidebar = SplitViewItem::splitViewItemWithViewController(new ViewController);
    sidebar->setMinimumThickness(100);
    sidebar->setHoldingPriority(260);
    split.addSplitViewItem(sidebar);
    split.addSplitViewItem(SplitViewItem::splitViewItemWithViewController(new ViewController));
    Window window;
    window.setContentViewController(&split);
    // The window has not been shown yet, so the 230 has to be remembered. It lies above the
    // minimum of 100 and needs no adjusting.
    split.setPositionOfDividerAtIndex(230, 0);
    window.resize(900, 500);
    window.show();
    // The second pass gives work queued during the first its turn, so the layout has settled
    // before the size is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(split.paneSizes()[0], 230);
    window.hide();
    window.setContentViewController(nullptr);
}

TEST_F(SplitViewTest, CollapsingImmediatelyOrAnimatedAndExpandingBack) {
    int notices = 0;
    // The lambda writes to notices by reference. The token is declared after the counter and is
    // destroyed before it, so the observer never outlives what it counts in.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        SplitViewDidResizeSubviewsNotification, split.splitView(), [&](const Notification&) { ++notices; });
    // 200 lies within the sidebar's limits of 120 and 400, so the pane must get exactly this
    // width.
    split.setPositionOfDividerAtIndex(200, 0);
    const int before = split.paneSizes()[0];
    EXPECT_EQ(before, 200);

    sidebar->setCollapsed(true);
    EXPECT_TRUE(sidebar->isCollapsed());
    // Collapsing goes down to 0 in spite of the minimum of 120, which holds only for an open pane.
    EXPECT_EQ(split.paneSizes()[0], 0);
    sidebar->setCollapsed(false);
    EXPECT_EQ(split.paneSizes()[0], before) << "expands to its last size";

    split.toggleSidebar(); // animated, but immediate with duration 0
    EXPECT_TRUE(sidebar->isCollapsed());
    EXPECT_TRUE(sidebar->viewController()->view()->isHidden());
    // The same toggle, this time sent by name with the split view as its target; it has to report
    // that the action was handled. As the second toggle it opens the sidebar again.
    EXPECT_TRUE(Application::shared().sendAction(QStringLiteral("toggleSidebar:"), &split));
    EXPECT_FALSE(sidebar->isCollapsed());
    // Five changes are made above: one move of the divider, two collapses and two expansions. The
    // check asks for at least four notices, so it does not depend on an exact count.
    EXPECT_GT(notices, 3);
}

// --- Toolbars ---

class ToolbarMaker : public ToolbarDelegate {
public:
    // Makes an item for the three identifiers it knows and returns null for others. That includes
    // the flexible space, which the toolbar therefore has to make itself. The action is the
    // identifier with a colon, so "share" gives "share:" and the label "SHARE".
    ToolbarItem* itemForItemIdentifier(Toolbar&, const QString& identifier, bool) override {
        if (!QStringList{QStringLiteral("share"), QStringLiteral("search"), QStringLiteral("style")}.contains(
                identifier))
            return nullptr;
        auto* item = new ToolbarItem(identifier);
        item->setLabel(identifier.toUpper());
        item->setAction(identifier + QLatin1Char(':'));
        return item;
    }
    QStringList defaultItemIdentifiers(Toolbar&) override {
        return {QStringLiteral("share"), ToolbarFlexibleSpaceItemIdentifier, QStringLiteral("search")};
    }
    // "style" is allowed but not among the defaults, so it appears only when it is inserted.
    QStringList allowedItemIdentifiers(Toolbar& toolbar) override {
        return defaultItemIdentifiers(toolbar) << QStringLiteral("style");
    }
};

class ToolbarTest : public KitTest {};

TEST_F(ToolbarTest, ItemsComeFromTheDelegateAndAreValidatedThroughTheChain) {
    // One object is both application delegate and responder. It accepts "search:" alone, so that
    // one toolbar item finds a taker and the other does not.
    struct AppDelegate : ApplicationDelegate, RecordingResponder {
        AppDelegate()
            : RecordingResponder(QStringLiteral("delegate"), {QStringLiteral("search:")}) {}
    } appDelegate;
    Application::shared().setDelegate(&appDelegate);
    ToolbarMaker maker;
    Window window;
    auto* toolbar = new Toolbar(QStringLiteral("DocumentToolbar"));
    window.setToolbar(toolbar);
    // The toolbar has no items of its own to start with; they come in once it has a delegate to
    // ask.
    toolbar->setDelegate(&maker);
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{QStringLiteral("share"), ToolbarFlexibleSpaceItemIdentifier, QStringLiteral("search")}));
    EXPECT_EQ(toolbar->qToolBar()->actions().size(), 3);

    window.show();
    // Runs the validation explicitly. Nobody on the chain takes "share:", so that item is
    // disabled, while "search:" reaches the application's delegate.
    Application::shared().updateWindows();
    EXPECT_FALSE(toolbar->itemWithIdentifier(QStringLiteral("share"))->isEnabled());
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("search"))->isEnabled());
    // Triggering the QAction takes the way of a click on the button, and the responder records
    // what arrived.
    toolbar->itemWithIdentifier(QStringLiteral("search"))->qAction()->trigger();
    EXPECT_EQ(appDelegate.performed, QStringList{QStringLiteral("search:")});
    window.hide();
}

TEST_F(ToolbarTest, CustomisationIsKeptPerAutosaveName) {
    ToolbarMaker maker;
    {
        Window window;
        auto* toolbar = new Toolbar(QStringLiteral("Kept"));
        // Autosaving is on before the delegate is set, and the second toolbar below follows the
        // same order.
        toolbar->setAutosavesConfiguration(true);
        window.setToolbar(toolbar);
        toolbar->setDelegate(&maker);
        // From share, space, search the first is removed and style put in its place, which gives
        // style, space, search. The display mode is changed too, so both parts of the
        // configuration are covered.
        toolbar->removeItemAtIndex(0);
        toolbar->insertItemWithItemIdentifier(QStringLiteral("style"), 0);
        toolbar->setDisplayMode(Toolbar::DisplayMode::IconOnly);
    }
    Window window;
    // A second toolbar with the same name, after the first window is gone, must start from the
    // stored arrangement and not from the delegate's defaults.
    auto* kept = new Toolbar(QStringLiteral("Kept"));
    kept->setAutosavesConfiguration(true);
    window.setToolbar(kept);
    kept->setDelegate(&maker);
    EXPECT_EQ(kept->itemIdentifiers(),
              (QStringList{QStringLiteral("style"), ToolbarFlexibleSpaceItemIdentifier, QStringLiteral("search")}));
    EXPECT_EQ(kept->displayMode(), Toolbar::DisplayMode::IconOnly);

    // Another name must not pick up the changes made under "Kept". This toolbar is never given to
    // a window, so the test deletes it itself.
    auto* other = new Toolbar(QStringLiteral("Other"));
    other->setAutosavesConfiguration(true);
    other->setDelegate(&maker);
    EXPECT_EQ(other->itemIdentifiers(), maker.defaultItemIdentifiers(*other));
    delete other;
}

TEST_F(ToolbarTest, ADamagedConfigurationKeepsWhatItCanRead) {
    ToolbarMaker maker;
    // Writes a configuration straight into the defaults. Of its four entries 42 is not a text and
    // "unknown" gets no item from the delegate, so search and share remain in their stored order.
    // The unknown display mode becomes Default.
    UserDefaults::standard().setValue(
        QStringLiteral("NSToolbar Configuration Damaged"),
        QVariantMap{{QStringLiteral("TB Item Identifiers"),
                     QVariantList{QStringLiteral("search"), 42, QStringLiteral("unknown"), QStringLiteral("share")}},
                    {QStringLiteral("TB Display Mode"), QStringLiteral("huge")}});
    Toolbar toolbar(QStringLiteral("Damaged"));
    toolbar.setAutosavesConfiguration(true);
    toolbar.setDelegate(&maker);
    // The flexible space is missing on purpose: what can be read of the stored list replaces the
    // defaults and is not mixed with them.
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{QStringLiteral("search"), QStringLiteral("share")}));
    EXPECT_EQ(toolbar.displayMode(), Toolbar::DisplayMode::Default);
}

// --- The whole: a window with a split view, a toolbar and a menu bar, validated through the chain ---

TEST_F(WindowTest, ATestApplicationWindowIsValidatedThroughTheChain) {
    // Accepts "saveDocument:" but decides in validateMenuItem whether the item is enabled. The
    // same call sets the title, so an update can change both at once.
    class Document : public RecordingResponder {
    public:
        Document()
            : RecordingResponder(QStringLiteral("document"), {QStringLiteral("saveDocument:")}) {}
        bool validateMenuItem(MenuItem& item) override {
            item.setTitle(edited ? QStringLiteral("Save…") : QStringLiteral("Save"));
            return edited;
        }
        bool edited = false;
    } document;
    // Takes "newDocument:" and "share:" but not "search:", so the toolbar's two items should end
    // up the other way round from the earlier toolbar test.
    struct AppDelegate : ApplicationDelegate, RecordingResponder {
        AppDelegate()
            : RecordingResponder(QStringLiteral("delegate"),
                                 {QStringLiteral("newDocument:"), QStringLiteral("share:")}) {}
    } appDelegate;
    Application::shared().setDelegate(&appDelegate);
    // The check after the sidebar item is triggered comes at once, so the collapse may not be
    // animated.
    SplitViewController::setAnimationDuration(0);

    Menu mainMenu;
    auto* file = new Menu;
    // A top-level entry has no action of its own and only carries its submenu.
    mainMenu.addItem(QStringLiteral("File"), {})->setSubmenu(file);
    MenuItem* newItem = file->addItem(QStringLiteral("New"), QStringLiteral("newDocument:"), QStringLiteral("n"));
    MenuItem* save = file->addItem(QStringLiteral("Save"), QStringLiteral("saveDocument:"), QStringLiteral("s"));
    auto* view = new Menu;
    mainMenu.addItem(QStringLiteral("View"), {})->setSubmenu(view);
    MenuItem* sidebarItem = view->addItem(QStringLiteral("Toggle Sidebar"), QStringLiteral("toggleSidebar:"));
    MenuItem* toolbarItem = view->addItem(QStringLiteral("Toolbar"), QStringLiteral("toggleToolbarShown:"));
    Application::shared().setMainMenu(&mainMenu);

    WindowController controller(new Window);
    Window* window = controller.window();
    // Connects the document with the window's controller, which brings it within reach of actions
    // sent from this window.
    controller.setDocument(&document);
    SplitViewController split;
    auto* sidebar = SplitViewItem::splitViewItemWithViewController(new ViewController);
    sidebar->setCanCollapse(true);
    split.addSplitViewItem(sidebar);
    split.addSplitViewItem(SplitViewItem::splitViewItemWithViewController(new ViewController));
    split.setNextResponder(window); // patched in, as the Parts do
    auto* outline = new ResponderWidget(QStringLiteral("outline"));
    // The second pane gets a responder as its view before the split view goes into the window.
    split.splitViewItems()[1]->viewController()->setView(outline);
    window->setContentViewController(&split);
    // Completes the links from outline to split view to window. Without this one "toggleSidebar:"
    // sent from the outline could miss the split view.
    outline->setNextResponder(&split);
    ToolbarMaker maker;
    auto* toolbar = new Toolbar(QStringLiteral("Main"));
    window->setToolbar(toolbar);
    toolbar->setDelegate(&maker);
    controller.showWindow();
    // The chain starts at the first responder, so the outline must have that role before anything
    // is validated.
    ASSERT_TRUE(window->makeFirstResponder(outline));

    ASSERT_EQ(window->menuBar()->actions().size(), 2);
    // Validates the items of each menu as they stand, with no modifier keys held.
    file->update(Qt::NoModifier);
    view->update(Qt::NoModifier);
    EXPECT_TRUE(newItem->isEnabled());
    // The document accepts the action, yet the item is disabled: its validateMenuItem returns
    // false while nothing has been edited.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->title(), QStringLiteral("Save"));
    EXPECT_TRUE(sidebarItem->isEnabled());
    // Neither the document nor the delegate lists "toggleToolbarShown:", so the kit's own objects
    // have to take it.
    EXPECT_TRUE(toolbarItem->isEnabled());

    // Changing the flag does not touch the menu by itself; the next update asks the document
    // again.
    document.edited = true;
    file->update(Qt::NoModifier);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->title(), QStringLiteral("Save…"));

    Application::shared().updateWindows();
    // The delegate takes "share:", whereas no responder here takes "search:".
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("share"))->isEnabled());
    EXPECT_FALSE(toolbar->itemWithIdentifier(QStringLiteral("search"))->isEnabled());

    // Key equivalents reach the chain through the application's key filter.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    // sendEvent delivers at once, so the result can be checked on the next line. Save was enabled
    // just before, as its key equivalent needs.
    QApplication::sendEvent(outline, &press);
    EXPECT_EQ(document.performed, QStringList{QStringLiteral("saveDocument:")});

    sidebarItem->trigger();
    EXPECT_TRUE(sidebar->isCollapsed());
    // Triggered once, the item must hide the toolbar that has been shown so far.
    toolbarItem->trigger();
    EXPECT_FALSE(toolbar->isVisible());
    window->hide();
    // split is declared after the controller and so is destroyed before it; the window has to let
    // go of it first.
    window->setContentViewController(nullptr);
}

} // namespace
} // namespace kit
