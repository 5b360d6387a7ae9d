/*
 * Drives menus as the application and the window system would, and checks what they show, enable
 * and send. Many tests register actions on a delegate installed in the shared application, build a
 * menu locally, refresh it through update(), a key equivalent or a pop-up, and read the items
 * back. An item's action travels the responder chain to that delegate, whose list of performed
 * actions is the evidence. Application state is shared between tests, so the fixture resets it
 * around each one, and tests that open menus or windows hide them again before they end.
 */
#include "KitFixture.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuDelegate.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Panel.h"
#include "Platform/Kit/View.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>

#include <QMenuBar>

#include <gtest/gtest.h>

namespace kit {
namespace {

using test::KitTest;
using test::RecordingResponder;

// Menus validated against one responder that the application delegate stands in for (the chain's last link).
class MenuTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The base SetUp() has just reset the shared application, so the delegate goes in after
        // it, onto the fresh state.
        Application::shared().setDelegate(&delegate);
    }
    // One object plays both roles, so the chain can find actions on the application's delegate. It
    // starts with no actions: an item counts as handled here once a test calls handle() for it.
    struct Delegate : ApplicationDelegate, RecordingResponder {
        Delegate()
            : RecordingResponder(QStringLiteral("delegate"), {}, nullptr) {}
    };
    // A fixture member outlives TearDown(), so the application's pointer to it stays valid until
    // the closing reset.
    Delegate delegate;
};

TEST_F(MenuTest, StatesShowCheckNothingOrDash) {
    Menu menu;
    MenuItem* item = menu.addItem(QStringLiteral("Bold"), QStringLiteral("bold:"));
    struct Case {
        ControlState state;
        bool checked;
        bool hasIcon;
    };
    // A checkable action has two values, so the third state is told apart by an icon: Mixed is
    // unchecked but has one. The rows run on the same item, so Off after On also shows that the
    // check goes away.
    const Case cases[] = {
        {ControlState::On, true, false}, {ControlState::Off, false, false}, {ControlState::Mixed, false, true}};
    for (const Case& c : cases) {
        item->setState(c.state);
        EXPECT_EQ(item->state(), c.state);
        EXPECT_EQ(item->isChecked(), c.checked) << int(c.state);
        EXPECT_EQ(!item->icon().isNull(), c.hasIcon) << int(c.state);
    }
    // Pins the number behind the name, so reordering the enumerators cannot silently change what a
    // cast to int yields.
    EXPECT_EQ(static_cast<int>(ControlState::Mixed), -1);
}

TEST_F(MenuTest, TitlesKeepAmpersandsAndIndentation) {
    Menu menu;
    MenuItem* item = menu.addItem(QStringLiteral("Save & Close"), QStringLiteral("close:"));
    // One level is four spaces in the drawn text. Qt reads a single ampersand there as a mnemonic
    // mark, so text() doubles it, while title() gives back the string as it was set.
    item->setIndentationLevel(1);
    EXPECT_EQ(item->title(), QStringLiteral("Save & Close"));
    EXPECT_EQ(item->text(), QStringLiteral("    Save && Close"));
}

TEST_F(MenuTest, TheDelegateUpdatesBeforeAnyValidatorAndMayAddItems) {
    QStringList log;
    struct Updater : MenuDelegate {
        QStringList* log;
        void menuNeedsUpdate(Menu& menu) override {
            log->append(QStringLiteral("update"));
            // An update can run many times on the same menu; without this test each run would
            // append another "Added".
            if (!menu.itemWithTitle(QStringLiteral("Added")))
                menu.addItem(QStringLiteral("Added"), QStringLiteral("added:"));
        }
    } updater;
    updater.log = &log;
    // Takes the place of the fixture's delegate because it needs a log. Sharing one log with the
    // updater is what makes the order of updating and validating visible.
    struct LoggingDelegate : ApplicationDelegate, RecordingResponder {
        using RecordingResponder::RecordingResponder;
    } appDelegate(QStringLiteral("d"), {QStringLiteral("first:"), QStringLiteral("added:")}, &log);
    Application::shared().setDelegate(&appDelegate);

    Menu menu;
    menu.setDelegate(&updater);
    menu.addItem(QStringLiteral("First"), QStringLiteral("first:"));
    menu.update(Qt::NoModifier);
    // "Added" did not exist when update() began, yet it is validated in the same pass, after
    // "First". Validating before the delegate's turn would leave the new item out of the log.
    EXPECT_EQ(log, (QStringList{QStringLiteral("update"), QStringLiteral("d validates first:"),
                                QStringLiteral("d validates added:")}));
    EXPECT_TRUE(menu.itemWithTitle(QStringLiteral("Added"))->isEnabled());
}

TEST_F(MenuTest, AnAlternateReplacesItsItemWhileItsModifiersAreHeld) {
    delegate.handle(QStringLiteral("close:"));
    delegate.handle(QStringLiteral("closeAll:"));
    Menu menu;
    MenuItem* close = menu.addItem(QStringLiteral("Close"), QStringLiteral("close:"), QStringLiteral("w"));
    MenuItem* closeAll = menu.addItem(QStringLiteral("Close All"), QStringLiteral("closeAll:"), QStringLiteral("w"));
    // Both items use "w", so the mask tells them apart: Close keeps the default, Control, and
    // Close All needs Control and Alt together.
    closeAll->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::AltModifier);
    closeAll->setAlternate(true);

    menu.update(Qt::NoModifier);
    EXPECT_TRUE(close->isVisible());
    EXPECT_FALSE(closeAll->isVisible());

    menu.update(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(close->isVisible());
    EXPECT_TRUE(closeAll->isVisible());
    // Triggering the swapped-in item must send its own action, not that of the item whose place it
    // takes.
    closeAll->trigger();
    EXPECT_EQ(delegate.performed, QStringList{QStringLiteral("closeAll:")});
    EXPECT_TRUE(closeAll->isAlternate());

    // The alternate answers its own key equivalent.
    EXPECT_TRUE(menu.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_W)));
    // The last explicit update() hid Close in favour of its alternate, yet Control-W still reaches
    // it. Being swapped out is not the same as setHidden(), which does stop a key.
    EXPECT_TRUE(menu.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::Key_W)));
    EXPECT_EQ(delegate.performed,
              (QStringList{QStringLiteral("closeAll:"), QStringLiteral("closeAll:"), QStringLiteral("close:")}));
}

TEST_F(MenuTest, AnOpenMenuSwapsAlternatesAsModifierKeysGoDownAndUp) {
    Menu menu;
    MenuItem* window = menu.addItem(QStringLiteral("New Window"), QStringLiteral("newWindow:"));
    // Without this the item would keep the default Control mask. Cleared, the pair differs by Alt
    // alone. No key is given, so the masks serve just to choose which of the two is visible.
    window->setKeyEquivalentModifierMask(Qt::NoModifier);
    MenuItem* tab = menu.addItem(QStringLiteral("New Tab"), QStringLiteral("newWindow:"));
    tab->setAlternate(true);
    tab->setKeyEquivalentModifierMask(Qt::AltModifier);
    menu.update(Qt::NoModifier);
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(tab->isVisible());

    // As the window system reports them: the state before the key (Qt's modifiers() turns it into the state after).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    // The event goes straight to the menu, so the swap has to come from its own key handling;
    // update() is not called again.
    QCoreApplication::sendEvent(&menu, &press);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tab->isVisible());
    // Alt is still in the reported state at its own release. Used as it stands, that state would
    // keep New Tab showing; with the released key taken out it is empty and New Window returns.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(&menu, &release);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(tab->isVisible());
}

TEST_F(MenuTest, KeyEquivalentsMatchOnlyVisibleEnabledItems) {
    delegate.handle(QStringLiteral("save:"));
    delegate.handle(QStringLiteral("print:"));
    Menu bar;
    auto* file = new Menu;
    // The bar's item has no action of its own; the search for a key passes through it into the
    // submenu.
    MenuItem* fileItem = bar.addItem(QStringLiteral("File"), {});
    fileItem->setSubmenu(file);
    file->addItem(QStringLiteral("Save"), QStringLiteral("save:"), QStringLiteral("s"));
    // An upper-case letter implies Shift: "S" becomes Control-Shift-S, while "s" above is
    // Control-S. The two can therefore share a letter in one menu.
    MenuItem* saveAs = file->addItem(QStringLiteral("Save As"), QStringLiteral("saveAs:"), QStringLiteral("S"));
    MenuItem* print = file->addItem(QStringLiteral("Print"), QStringLiteral("print:"), QStringLiteral("p"));
    // The delegate does handle print:, so being hidden is the one reason left for its key to fail.
    print->setHidden(true);

    EXPECT_EQ(saveAs->keySequence(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S));
    EXPECT_TRUE(bar.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::Key_S)));
    EXPECT_FALSE(bar.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S)))
        << "nobody handles saveAs:, so the key does not fire";
    // No test code called update(), so the item was disabled by the validation that the key search
    // itself performs.
    EXPECT_FALSE(saveAs->isEnabled());
    EXPECT_FALSE(bar.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::Key_P))) << "hidden";
    EXPECT_EQ(delegate.performed, QStringList{QStringLiteral("save:")});
    // Both values come from setSubmenu(): the menu was created without a title or a parent and
    // takes them from the item that carries it.
    EXPECT_EQ(file->supermenu(), &bar);
    EXPECT_EQ(file->title(), QStringLiteral("File"));
}

TEST_F(MenuTest, ShiftedSymbolsMatchTheirOwnEquivalentButShiftedLettersAndArrowsDoNot) {
    delegate.handle(QStringLiteral("zoomIn:"));
    delegate.handle(QStringLiteral("expand:"));
    delegate.handle(QStringLiteral("save:"));
    Menu bar;
    auto* view = new Menu;
    bar.addItem(QStringLiteral("View"), {})->setSubmenu(view);
    view->addItem(QStringLiteral("Zoom In"), QStringLiteral("zoomIn:"), QStringLiteral("+"));
    view->addItem(QStringLiteral("Expand"), QStringLiteral("expand:"), QString(QChar(0xF701)));
    view->addItem(QStringLiteral("Save"), QStringLiteral("save:"), QStringLiteral("s"));
    // "+" typed as Shift-=: the key event says Shift and Plus.
    EXPECT_TRUE(bar.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Plus)));
    // Shift with an arrow or a letter is a different key, so neither Expand nor Save may answer.
    // Both actions have a handler, so a loose match would show up in the performed list.
    EXPECT_FALSE(bar.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Down)));
    EXPECT_FALSE(bar.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S)));
    EXPECT_EQ(delegate.performed, QStringList{QStringLiteral("zoomIn:")});
}

TEST_F(MenuTest, ADelegateWithoutTheKeyEquivalentIsNotFilled) {
    struct Lazy : MenuDelegate {
        int updates = 0;
        void menuNeedsUpdate(Menu&) override { ++updates; }
        // Answering false ends the search before the menu is filled. The item below would match
        // and its action is handled, so this answer alone keeps the key from firing and the update
        // count at 0.
        bool menuHasKeyEquivalent(Menu&, const QKeySequence&) override { return false; }
    } lazy;
    delegate.handle(QStringLiteral("save:"));
    Menu menu;
    menu.setDelegate(&lazy);
    menu.addItem(QStringLiteral("Save"), QStringLiteral("save:"), QStringLiteral("s"));
    EXPECT_FALSE(menu.performKeyEquivalent(QKeySequence(Qt::ControlModifier | Qt::Key_S)));
    EXPECT_EQ(lazy.updates, 0);
}

TEST_F(MenuTest, AContextMenuIsValidatedWhenShownAndTracksTheRunLoop) {
    delegate.handle(QStringLiteral("copy:"));
    Menu context;
    MenuItem* copy = context.addItem(QStringLiteral("Copy"), QStringLiteral("copy:"));
    MenuItem* cut = context.addItem(QStringLiteral("Cut"), QStringLiteral("cut:"));
    context.addSeparatorItem();
    MenuItem* more = context.addItem(QStringLiteral("More"), {});
    more->setSubmenu(new Menu);
    // Starts out wrong on purpose: the item can be enabled later just because showing the menu
    // validated it.
    copy->setEnabled(false);

    // Returns while the menu is still open, so the checks below see it in its tracking state;
    // hide() then puts the run loop back in its default mode.
    context.popUpContextMenu(QPoint(20, 20));
    EXPECT_TRUE(context.isOpen());
    EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Tracking);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(cut->isEnabled());
    // An item with a submenu stays enabled without an action, even when that submenu is empty.
    EXPECT_TRUE(more->isEnabled());
    // The separator counts as an item: Copy, Cut, separator, More.
    EXPECT_EQ(context.numberOfItems(), 4);
    context.hide();
    EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Default);
}

TEST_F(MenuTest, AViewBuildsItsContextMenuForTheEvent) {
    class Outline : public View {
    public:
        // The view keeps ownership and hands out a plain pointer. Replacing the menu destroys the
        // one before it, so a pointer from an earlier click must not be kept.
        Menu* menuForEvent(QContextMenuEvent*) override {
            // Built afresh for each click, as the Parts do.
            m_built = std::make_unique<Menu>();
            m_built->addItem(QStringLiteral("Indent"), QStringLiteral("indent:"));
            m_built->addItem(QStringLiteral("Outdent"), QStringLiteral("outdent:"));
            return m_built.get();
        }
        std::unique_ptr<Menu> m_built;
    };
    Window window;
    auto* outline = new Outline;
    window.setContentView(outline);
    // Qualified because QWidget has an addAction() of its own.
    outline->Responder::addAction(QStringLiteral("indent:"), [](QObject*) {});
    window.makeKeyAndOrderFront();
    // The chain starts at the first responder, so the outline has to be it for indent: to be
    // found. Nobody handles outdent:, which leaves the second item disabled.
    ASSERT_TRUE(window.makeFirstResponder(outline));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), outline->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(outline, &event);
    ASSERT_NE(outline->m_built, nullptr);
    EXPECT_TRUE(outline->m_built->isOpen());
    EXPECT_TRUE(outline->m_built->itemAtIndex(0)->isEnabled());
    EXPECT_FALSE(outline->m_built->itemAtIndex(1)->isEnabled());
    outline->m_built->hide();
    window.hide();
}

TEST_F(MenuTest, TheMainMenuFillsAWindowsMenuBar) {
    Menu mainMenu;
    auto* file = new Menu;
    mainMenu.addItem(QStringLiteral("File"), {})->setSubmenu(file);
    auto* edit = new Menu;
    mainMenu.addItem(QStringLiteral("Edit"), {})->setSubmenu(edit);
    Application::shared().setMainMenu(&mainMenu);
    Window window;
    window.show();
    QStringList titles;
    for (QAction* a : window.menuBar()->actions())
        titles.append(a->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Edit")}));

    // A menu added while the window shows reaches its bar; a panel shows none.
    mainMenu.addItem(QStringLiteral("Help"), {})->setSubmenu(new Menu);
    // Lets posted work run before counting, as the bar may catch up after addItem() has returned.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.menuBar()->actions().size(), 3);
    Panel panel;
    panel.show();
    // Asks for menuWidget() because QMainWindow's menuBar() creates an empty bar when there is
    // none, which would hide the difference.
    EXPECT_EQ(panel.menuWidget(), nullptr);
    panel.hide();
    window.hide();
}

TEST_F(MenuTest, TheWindowMenuListsTheOpenWindowsAndBringsAChosenOneToTheFront) {
    Menu mainMenu;
    auto* windows = new Menu;
    mainMenu.addItem(QStringLiteral("Window"), {})->setSubmenu(windows);
    MenuItem* minimize = windows->addItem(QStringLiteral("Minimize"), QStringLiteral("performMiniaturize:"), "m");
    Application::shared().setMainMenu(&mainMenu);
    Application::shared().setWindowsMenu(windows);
    // The third window is never shown, so its title must stay out of the list.
    Window first, second, hidden;
    // Qt replaces "[*]" with an asterisk when the window is modified and drops it otherwise, so
    // the list reads "Notes*" and "Plans".
    first.setTitle(QStringLiteral("Notes[*]"));
    first.setWindowModified(true);
    second.setTitle(QStringLiteral("Plans[*]"));
    hidden.setTitle(QStringLiteral("Hidden"));
    Panel about;
    about.setTitle(QStringLiteral("About"));
    for (Window* w : std::initializer_list<Window*>{&first, &second, &about})
        w->makeKeyAndOrderFront(nullptr);
    // Made key last, so this is the window that carries the check mark, written as "+" below.
    second.makeKeyAndOrderFront(nullptr);

    // Shown twice: the list is made anew each time, not added to.
    for (int pass = 0; pass < 2; ++pass) {
        windows->popUpContextMenu(QPoint());
        windows->hide();
    }
    QStringList listed;
    for (MenuItem* item : windows->items())
        listed << (item->isSeparatorItem() ? QStringLiteral("-")
                                           : item->title() + (item->state() == ControlState::On ? "+" : ""));
    // The separator divides the menu's own item from the list. The panel is left out although it
    // is open, and Notes stays ahead of Plans although Plans is in front.
    EXPECT_EQ(listed, (QStringList{"Minimize", "-", "Notes*", "Plans+"}));
    EXPECT_TRUE(minimize->isEnabled());

    windows->itemWithTitle(QStringLiteral("Notes*"))->performAction();
    EXPECT_EQ(Application::shared().keyWindow(), &first);
    // While a panel is key, the main window is the one checked.
    about.makeKeyAndOrderFront(nullptr);
    // The check marks are refreshed when the menu opens, so it is opened again before the state is
    // read.
    windows->popUpContextMenu(QPoint());
    windows->hide();
    EXPECT_EQ(windows->itemWithTitle(QStringLiteral("Notes*"))->state(), ControlState::On);

    // Giving up the role removes the separator and both window entries, taking the menu from 4
    // items back to Minimize alone.
    Application::shared().setWindowsMenu(nullptr);
    EXPECT_EQ(windows->numberOfItems(), 1) << "the list leaves with the menu";
    for (Window* w : std::initializer_list<Window*>{&first, &second, &about})
        w->hide();
}

} // namespace
} // namespace kit
