/*
 * Joins a Qt main window to the application's key, main and ordering state, and to its delegate,
 * window controller and toolbar. Actions and validators registered in the constructor let menu and
 * toolbar items reach its methods by name. Qt events for closing, activation, showing and state
 * changes are led into the same paths as direct calls, with flags such as m_closing and
 * m_togglingFullScreen keeping a step from being announced twice. Geometry changes and closing
 * also make the window controller save the frame.
 */
#include "Platform/Kit/Window.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/ViewController.h"
#include "Platform/Kit/WindowController.h"
#include "Platform/Kit/WindowDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace kit {

namespace {
std::vector<std::function<void()>>& beforeDisplayBlocks() {
    static std::vector<std::function<void()>> blocks;
    return blocks;
}
} // namespace

void Window::beforeAnyDisplayIfNeededPerformBlock(std::function<void()> block) {
    if (!block)
        return;
    // The static initialiser registers the observer once, on the first call with a block; later
    // calls only append to the list.
    static const quint64 hook =
        RunLoop::main().addEndOfEventObserver(RunLoop::EndOfEventPhase::DisplayPreparation, [](int) {
            // The list is swapped out before it runs, so a block that queues another one does not
            // change the vector being iterated. The new block waits for the next pass.
            std::vector<std::function<void()>> blocks = std::exchange(beforeDisplayBlocks(), {});
            for (auto& each : blocks)
                each();
        });
    (void)hook;
    beforeDisplayBlocks().push_back(std::move(block));
}

Window::Window(QWidget* parent)
    : QMainWindow(parent, parent ? Qt::Window : Qt::WindowFlags()) {
    attachToWidget(this);
    Application::shared().registerWindow(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to another window, or to nothing, leaves m_firstResponder alone, so the
        // window remembers its responder while it is inactive.
        if (now && now != this && now->window() == this)
            m_firstResponder = now;
    });
    Responder::addAction(QStringLiteral("performClose:"), [this](QObject* sender) { performClose(sender); });
    Responder::addAction(QStringLiteral("toggleToolbarShown:"),
                         [this](QObject* sender) { toggleToolbarShown(sender); });
    Responder::addAction(QStringLiteral("toggleFullScreen:"), [this](QObject* sender) { toggleFullScreen(sender); });
    // The validator is used for its side effect: it sets the menu title to match the current
    // state, and it answers true in both states.
    addValidator(derivedValidatorName(QStringLiteral("toggleFullScreen:"), UserInterfaceItem::Kind::MenuItem),
                 [this](UserInterfaceItem& item) {
                     if (auto* menuItem = qobject_cast<MenuItem*>(item.itemObject()))
                         menuItem->setTitle(isFullScreen() ? localized(QStringLiteral("Exit Full Screen"))
                                                           : localized(QStringLiteral("Enter Full Screen")));
                     return true;
                 });
    Responder::addAction(QStringLiteral("performZoom:"), [this](QObject* sender) { performZoom(sender); });
    Responder::addAction(QStringLiteral("makeKeyAndOrderFront:"),
                         [this](QObject* sender) { makeKeyAndOrderFront(sender); });
    Responder::addAction(QStringLiteral("performMiniaturize:"), [this](QObject* sender) { miniaturize(sender); });
    Responder::addAction(QStringLiteral("runToolbarCustomizationPalette:"), [this](QObject* sender) {
        if (m_toolbar)
            m_toolbar->runCustomizationPalette(sender);
    });
    Responder::addAction(QStringLiteral("undo:"), [this](QObject* sender) { undo(sender); });
    Responder::addAction(QStringLiteral("redo:"), [this](QObject* sender) { redo(sender); });
    // Enabled from the undo manager's stacks; menu items take its titles ("Undo Typing").
    auto undoValidator = [this](bool isUndo) {
        // isUndo is captured by value because this inner function outlives the call that made it.
        // With no manager, a menu item gets the title for an empty action name and is disabled.
        // Toolbar items fail the cast, so their text is left alone and only the answer matters.
        return [this, isUndo](UserInterfaceItem& item) {
            UndoManager* manager = undoManager();
            if (auto* menuItem = qobject_cast<MenuItem*>(item.itemObject()))
                menuItem->setTitle(manager ? (isUndo ? manager->undoMenuItemTitle() : manager->redoMenuItemTitle())
                                           : (isUndo ? UndoManager::undoMenuTitleForUndoActionName(QString())
                                                     : UndoManager::redoMenuTitleForUndoActionName(QString())));
            return manager && (isUndo ? manager->canUndo() : manager->canRedo());
        };
    };
    addValidator(derivedValidatorName(QStringLiteral("undo:"), UserInterfaceItem::Kind::MenuItem), undoValidator(true));
    addValidator(derivedValidatorName(QStringLiteral("redo:"), UserInterfaceItem::Kind::MenuItem),
                 undoValidator(false));
    addValidator(derivedValidatorName(QStringLiteral("undo:"), UserInterfaceItem::Kind::ToolbarItem),
                 undoValidator(true));
    addValidator(derivedValidatorName(QStringLiteral("redo:"), UserInterfaceItem::Kind::ToolbarItem),
                 undoValidator(false));
    addValidator(QStringLiteral("validateToggleToolbarShownMenuItem:"),
                 [this](UserInterfaceItem&) { return m_toolbar != nullptr; });
    addValidator(QStringLiteral("validateRunToolbarCustomizationPaletteMenuItem:"),
                 [this](UserInterfaceItem&) { return m_toolbar && m_toolbar->allowsUserCustomization(); });
}

Window::~Window() {
    leaveTabGroup(false);
    // Clears the parent's link so that it does not keep pointing at a destroyed sheet.
    if (m_sheetParent && m_sheetParent->m_attachedSheet == this)
        m_sheetParent->m_attachedSheet = nullptr;
    // A window may be destroyed after the application object; the check avoids calling shared()
    // then.
    if (Application::exists())
        Application::shared().unregisterWindow(this);
}

QString Window::responderName() const {
    return QStringLiteral("Window(%1)").arg(title());
}

void Window::setTitleWithRepresentedFilename(const QString& path) {
    m_representedFilename = path;
    setWindowFilePath(path);
    // An explicit title takes precedence over the one Qt derives from the file path. For
    // "/tmp/notes.txt" the title becomes "notes.txt".
    setTitle(QFileInfo(path).fileName());
}

// --- Geometry ---

QRect Window::frame() const {
    return frameGeometry();
}

void Window::setFrame(const QRect& frame, bool /*display*/, bool /*animate*/) {
    // move() places the outer frame but resize() sets the inner area, so the decoration is
    // subtracted. With a decoration of 2 by 30, a frame of 800 by 600 gives an inner size of 798
    // by 570. The lower bound of 1 by 1 covers frames smaller than the decoration.
    const QSize decoration = frameGeometry().size() - geometry().size();
    move(frame.topLeft());
    resize((frame.size() - decoration).expandedTo(QSize(1, 1)));
}

void Window::setFrameOrigin(const QPoint& origin) {
    move(origin);
}

QRect Window::contentLayoutRect() const {
    // Applies any pending layout first; otherwise the geometry read below could be from before the
    // last change.
    if (QLayout* l = layout())
        l->activate();
    if (QWidget* content = centralWidget())
        return content->geometry();
    QRect r = rect();
    // QRect's bottom() is the last row inside the rectangle, hence the added 1: a menu bar at y 0
    // with height 24 has bottom 23, and the content starts at 24.
    if (QWidget* bar = menuWidget(); bar && bar->isVisibleTo(this))
        r.setTop(bar->geometry().bottom() + 1);
    return r;
}

// --- Content ---

void Window::setContentView(QWidget* view) {
    if (centralWidget() == view)
        return;
    // takeCentralWidget hands the old widget over without deleting it, whereas setCentralWidget
    // would delete the one it replaces.
    if (QWidget* old = takeCentralWidget()) {
        // A view controller's view goes back to its controller; other views die with the swap.
        if (!m_contentViewController || m_contentViewController->view() != old)
            old->deleteLater();
        else
            old->setParent(nullptr);
    }
    if (view)
        setCentralWidget(view);
}

void Window::setContentViewController(ViewController* controller) {
    if (m_contentViewController == controller)
        return;
    QWidget* old = centralWidget();
    // The old controller's view must be detached while m_contentViewController still names that
    // controller. Were it left to setContentView, the view would be compared with the new
    // controller's and scheduled for deletion.
    if (old && m_contentViewController && m_contentViewController->view() == old) {
        takeCentralWidget();
        old->setParent(nullptr);
        old->hide();
    }
    m_contentViewController = controller;
    if (controller)
        setContentView(controller->view());
}

// --- Key, main and order ---

bool Window::isKeyWindow() const {
    return Application::exists() && Application::shared().keyWindow() == this;
}

bool Window::isMainWindow() const {
    return Application::exists() && Application::shared().mainWindow() == this;
}

void Window::makeKeyAndOrderFront(QObject* sender) {
    if (isMinimized())
        showNormal();
    orderFront(sender);
    // Activation is only a request to the window system. makeKeyWindow tells the application at
    // once, and changeEvent skips the repeat if activation arrives when the window is already key.
    activateWindow();
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::shared().windowWillBecomeKey(this);
}

void Window::makeMainWindow() {
    Application::shared().windowWillBecomeMain(this);
}

void Window::orderFront(QObject* /*sender*/) {
    // A waiting tab comes forward by being selected: it takes the place of the tab shown.
    if (m_tabGroup && m_tabGroup->count() > 1 && m_tabGroup->selectedWindow() != this) {
        m_tabGroup->setSelectedWindow(this);
        // If selecting the tab did not make this window visible, the ordinary path below still
        // shows it.
        if (isVisible())
            return;
    }
    show();
    raise();
    Application::shared().windowOrderedFront(this);
}

void Window::orderOut(QObject* /*sender*/) {
    hide();
    Application::shared().windowOrderedOut(this);
}

void Window::orderWindow(OrderingMode mode, Window* relativeTo) {
    switch (mode) {
    case OrderingMode::Out:
        orderOut();
        return;
    case OrderingMode::Above:
        show();
        if (relativeTo)
            relativeTo->stackUnder(this);
        else
            raise();
        // The last argument gives the side of relativeTo: true for in front of it, false for
        // behind it.
        Application::shared().windowOrderedFront(this, relativeTo, true);
        return;
    case OrderingMode::Below:
        show();
        if (relativeTo)
            stackUnder(relativeTo);
        Application::shared().windowOrderedFront(this, relativeTo, false);
        return;
    }
}

void Window::noteBecameKey() {
    // The delegate hears of the change before the notification's observers do.
    if (m_delegate)
        m_delegate->windowDidBecomeKey(*this);
    NotificationCenter::defaultCenter().post(WindowDidBecomeKeyNotification, this);
}

void Window::noteResignedKey() {
    if (m_delegate)
        m_delegate->windowDidResignKey(*this);
    NotificationCenter::defaultCenter().post(WindowDidResignKeyNotification, this);
}

void Window::noteBecameMain() {
    if (m_delegate)
        m_delegate->windowDidBecomeMain(*this);
}

void Window::noteResignedMain() {
    if (m_delegate)
        m_delegate->windowDidResignMain(*this);
}

// --- Closing ---

bool Window::shouldClose() {
    // The delegate is asked first, and its refusal means the window controller is not asked.
    // Without either, the window may close.
    if (m_delegate && !m_delegate->windowShouldClose(*this))
        return false;
    if (m_windowController && !m_windowController->shouldCloseWindow())
        return false;
    return true;
}

void Window::performClose(QObject* /*sender*/) {
    // The question is asked here and not in close(), so calling close() directly closes without
    // asking.
    if (shouldClose())
        close();
}

void Window::close() {
    if (m_closing)
        return;
    // The flag stops a delegate or controller callback from starting a second close, and makes
    // closeEvent accept the event that QMainWindow::close() sends below.
    m_closing = true;
    if (m_delegate)
        m_delegate->windowWillClose(*this);
    if (m_windowController) {
        // The frame is saved before the window leaves its tab group and is hidden.
        m_windowController->saveWindowFrame();
        m_windowController->windowWillClose();
    }
    leaveTabGroup(true);
    QMainWindow::close();
    // The Hide event does not report the window while m_closing is set, so it is reported here.
    if (Application::exists())
        Application::shared().windowOrderedOut(this);
    m_closing = false;
    // Deletion is deferred so that callers still on the stack can finish. A window with a
    // controller is not deleted here.
    if (m_releasedWhenClosed && !m_windowController)
        deleteLater();
}

void Window::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        event->accept();
        return;
    }
    // The title bar's close button or the desktop: the same path as performClose.
    event->ignore();
    // This close() sends a second close event, which the branch above accepts because m_closing is
    // set by then.
    if (shouldClose())
        close();
}

// --- First responder ---

QWidget* Window::firstResponder() const {
    // The remembered widget counts only while it is still inside this window; one moved to another
    // window is passed over for Qt's focus widget. The window itself is never answered, so focus
    // on the window means no first responder.
    if (m_firstResponder && m_firstResponder->window() == this)
        return m_firstResponder.data();
    QWidget* focus = focusWidget();
    return focus == this ? nullptr : focus;
}

bool Window::makeFirstResponder(QWidget* widget) {
    if (widget && widget->window() != this)
        return false;
    QWidget* current = firstResponder();
    if (current == widget)
        return true;
    // The current responder must give up before the new one is asked. A refusal by either side
    // returns false with m_firstResponder unchanged.
    if (Responder* resigning = Responder::responderForWidget(current); resigning && !resigning->resignFirstResponder())
        return false;
    if (widget) {
        if (Responder* accepting = Responder::responderForWidget(widget)) {
            if (!accepting->acceptsFirstResponder() || !accepting->becomeFirstResponder())
                return false;
        }
        // Set directly because setFocus in an inactive window does not cause a focusChanged signal
        // until the window is activated.
        m_firstResponder = widget;
        widget->setFocus(Qt::OtherFocusReason);
    } else {
        m_firstResponder = nullptr;
        if (current)
            current->clearFocus();
    }
    return true;
}

void Window::endEditingFor(QObject* /*object*/) {
    // Losing focus lets a text control commit (editingFinished).
    if (QWidget* current = firstResponder())
        current->clearFocus();
    m_firstResponder = nullptr;
}

bool Window::commitEditingInResponderChain() {
    Responder* start = Responder::nearestResponder(firstResponder());
    int steps = 0;
    // Walks from the first responder up to, but not including, this window, and stops at the first
    // refusal. With a chain of field, controller, window, the field and the controller are asked.
    // The limit of 64 steps ends the walk if the chain loops. With no responder to start from, the
    // answer is true.
    for (Responder* r = start; r && r != this && steps < 64; r = r->nextResponder(), ++steps)
        if (!r->commitEditing())
            return false;
    return true;
}

// --- Undo ---

UndoManager* Window::undoManager() const {
    // A manager from the delegate wins over the controller's. The cast is needed because the
    // delegate takes a non-const window. The result may be null, so callers check it.
    if (m_delegate)
        if (UndoManager* manager = m_delegate->windowWillReturnUndoManager(*const_cast<Window*>(this)))
            return manager;
    WindowController* controller = windowController();
    return controller ? controller->undoManager() : nullptr;
}

void Window::undo(QObject* /*sender*/) {
    replayUndo(true);
}

void Window::redo(QObject* /*sender*/) {
    replayUndo(false);
}

void Window::replayUndo(bool undoing) {
    UndoManager* manager = undoManager();
    // Editing in progress is committed first, so that it can become the step that is undone. A
    // refused commit cancels the whole operation. canUndo and canRedo are read only afterwards,
    // because the commit may change the stacks.
    if (!manager || !commitEditingInResponderChain())
        return;
    // The undo manager closes an event group the commit may have opened before undoing it.
    if (undoing && manager->canUndo())
        manager->undo();
    else if (!undoing && manager->canRedo())
        manager->redo();
}

// --- Look ---

QPalette paletteForAppearance(const QWidget& widget, Appearance appearance) {
    // A default palette sets no roles of its own, so a widget given it goes back to inherited
    // colours.
    if (appearance == Appearance::System)
        return QPalette();
    if (appearance == Appearance::Light)
        return widget.style()->standardPalette();
    // The application's dark palette: borrow it by switching only this widget.
    QPalette dark = widget.palette();
    // Roles not set below keep the widget's current colours. setColor without a group sets the
    // active, inactive and disabled colours alike.
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}

void Window::setAppearance(Appearance appearance) {
    m_appearance = appearance;
    setPalette(paletteForAppearance(*this, appearance));
}

Appearance Window::effectiveAppearance() const {
    // The window's own choice comes first; System defers to the application.
    if (m_appearance != Appearance::System)
        return m_appearance;
    return Application::shared().effectiveAppearance();
}

// --- Toolbar and menu bar ---

void Window::setToolbar(Toolbar* toolbar) {
    if (m_toolbar == toolbar)
        return;
    if (m_toolbar) {
        // Both the bar and the toolbar are deleted later, because this may be called from one of
        // the toolbar's own actions, whose signal is still being delivered.
        if (QToolBar* bar = m_toolbar->qToolBar()) {
            removeToolBar(bar);
            bar->deleteLater();
        }
        m_toolbar->deleteLater();
    }
    m_toolbar = toolbar;
    if (!toolbar)
        return;
    toolbar->setParent(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Hiding this action keeps the bar out of the popup menu in which QMainWindow lists its
    // toolbars.
    bar->toggleViewAction()->setVisible(false);
    if (m_accessoryStrip)
        addToolBarBreak(Qt::TopToolBarArea); // accessories stay in their own row above
    addToolBarAboveTabs(bar);
    toolbar->attachToWindow(this, bar);
}

void Window::toggleToolbarShown(QObject* /*sender*/) {
    if (m_toolbar)
        m_toolbar->setVisible(!m_toolbar->isVisible());
}

void Window::refreshMenuBar() {
    // Sheets and other dialogs carry no menus of their own.
    if (windowType() == Qt::Dialog) {
        if (QWidget* bar = menuWidget())
            bar->hide();
        return;
    }
    Menu* mainMenu = Application::exists() && showsMainMenu() ? Application::shared().mainMenu() : nullptr;
    // menuBar() creates a bar when there is none, so a window with nothing to show returns before
    // calling it.
    if (!mainMenu && !menuWidget())
        return;
    QMenuBar* bar = menuBar();
    QList<QAction*> wanted;
    if (mainMenu)
        wanted = mainMenu->menuBarActions();
    // Not QList's ==: for two empty lists it hands memcmp a null pointer.
    const QList<QAction*> shown = bar->actions();
    // The same actions in the same order mean there is nothing to rebuild. This matters because
    // each Show event comes through here.
    if (std::equal(shown.cbegin(), shown.cend(), wanted.cbegin(), wanted.cend()))
        return;
    bar->clear();
    bar->addActions(wanted);
}

void Window::miniaturize(QObject*) {
    showMinimized();
}

void Window::center() {
    const Window* main = Application::exists() ? Application::shared().mainWindow() : nullptr;
    // Uses the main window's screen, so a new window opens where the user is working; without
    // another main window it is the primary screen.
    QScreen* screen = main && main != this ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A window not yet laid out may report a small frame, so the size hint serves as a minimum.
    const QSize size = frameGeometry().size().expandedTo(sizeHint());
    // Centred across, with a third of the spare height above. On a 1920 by 1080 area at the
    // origin, a window of 800 by 600 goes to x 560 and y 160.
    move(available.left() + (available.width() - size.width()) / 2,
         available.top() + (available.height() - size.height()) / 3);
}

void Window::addTitlebarAccessoryViewController(ViewController* controller) {
    if (!controller)
        return;
    m_titlebarAccessories.append(controller);
    rebuildTitlebarAccessories();
}

void Window::removeTitlebarAccessoryViewControllerAtIndex(int index) {
    // Destroyed controllers are dropped before the index is used, so that it counts the same
    // entries as titlebarAccessoryViewControllers.
    m_titlebarAccessories.removeAll(nullptr);
    if (index < 0 || index >= m_titlebarAccessories.size())
        return;
    ViewController* controller = m_titlebarAccessories.takeAt(index);
    // Asking for the view would create one, so a controller that never loaded its view is left
    // alone. Detaching keeps the view from staying a child of the strip.
    if (controller && controller->isViewLoaded()) {
        controller->view()->hide();
        controller->view()->setParent(nullptr);
    }
    rebuildTitlebarAccessories();
}

QList<ViewController*> Window::titlebarAccessoryViewControllers() const {
    QList<ViewController*> list;
    for (const QPointer<ViewController>& c : m_titlebarAccessories) {
        if (c)
            list.append(c.data());
    }
    return list;
}

void Window::rebuildTitlebarAccessories() {
    // A strip under the menu bar, above the toolbar: one container whose layout holds the accessories' views.
    if (!m_accessoryStrip) {
        auto* strip = new QToolBar(this);
        strip->setObjectName(QStringLiteral("titlebarAccessories"));
        strip->setMovable(false);
        strip->setFloatable(false);
        strip->toggleViewAction()->setVisible(false);
        auto* container = new QWidget;
        auto* layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        strip->addWidget(container);
        // An existing toolbar gets the strip, then a break, inserted before it, which puts them in
        // separate rows. When the strip comes first, setToolbar adds that break instead.
        if (m_toolbar && m_toolbar->qToolBar())
            insertToolBar(m_toolbar->qToolBar(), strip);
        else
            addToolBarAboveTabs(strip);
        if (m_toolbar && m_toolbar->qToolBar())
            insertToolBarBreak(m_toolbar->qToolBar());
        m_accessoryStrip = container;
    }
    QLayout* layout = m_accessoryStrip->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleting a layout item does not delete the widget it manages.
        delete item; // the views are re-added below; a removed one was detached already
    }
    const QList<ViewController*> controllers = titlebarAccessoryViewControllers();
    for (ViewController* c : controllers) {
        // view() creates the accessory's view if it has not been loaded yet.
        layout->addWidget(c->view());
        c->view()->show();
    }
    // m_accessoryStrip is the inner container, so the toolbar to show or hide is its parent. With
    // no accessories left the row disappears but is kept for reuse.
    if (auto* strip = qobject_cast<QToolBar*>(m_accessoryStrip->parentWidget()))
        strip->setVisible(!controllers.isEmpty());
}

// --- Sheets ---

void Window::setAttachedSheet(Window* sheet) {
    // The replaced sheet loses its link to this window before the new pair is joined. Passing null
    // only detaches.
    if (m_attachedSheet && m_attachedSheet != sheet)
        m_attachedSheet->m_sheetParent = nullptr;
    m_attachedSheet = sheet;
    if (sheet)
        sheet->m_sheetParent = this;
}

// --- Full screen ---

void Window::toggleFullScreen(QObject* /*sender*/) {
    if (m_togglingFullScreen)
        return;
    // While this is set, changeEvent leaves out the delegate's "will" calls, which are made here.
    // The "did" calls and notifications still come from changeEvent.
    m_togglingFullScreen = true;
    const bool entering = !isFullScreen();
    // Before the delegate lays the window out again: resizing a full-screen window leaves full screen without a
    // state-change event.
    if (!entering)
        endAutoHidingToolbar();
    if (m_delegate) {
        if (entering)
            m_delegate->windowWillEnterFullScreen(*this);
        else
            m_delegate->windowWillExitFullScreen(*this);
    }
    if (entering)
        showFullScreen();
    else
        showNormal();
    m_togglingFullScreen = false;
}

namespace {
// The strip along the top edge of a full-screen window whose toolbar hides: reaching it brings the toolbar back.
class ToolbarRevealStrip : public QWidget {
public:
    ToolbarRevealStrip(QWidget* parent, std::function<void()> reveal)
        : QWidget(parent)
        , m_reveal(std::move(reveal)) {
        setObjectName(QStringLiteral("fullScreenToolbarRevealStrip"));
    }

protected:
    void enterEvent(QEnterEvent*) override { m_reveal(); }

private:
    std::function<void()> m_reveal;
};

bool pointerIsOver(const QWidget* widget) {
    // Reads the global cursor position because a Leave event carries none. A null or hidden widget
    // answers false.
    return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}
} // namespace

void Window::beginAutoHidingToolbar() {
    QToolBar* bar = m_toolbar ? m_toolbar->qToolBar() : nullptr;
    // A toolbar the user hid stays hidden.
    if (m_autoHidingToolbar || !bar || !m_toolbar->isVisible())
        return;
    m_autoHidingToolbar = true;
    // The bar and the menu bar are both watched, since entering the menu bar reveals the toolbar
    // and leaving either one may conceal it. endAutoHidingToolbar removes both filters.
    bar->installEventFilter(this);
    if (QWidget* menu = menuWidget())
        menu->installEventFilter(this);
    m_toolbarRevealStrip = new ToolbarRevealStrip(this, [this] { revealAutoHiddenToolbar(); });
    concealAutoHiddenToolbar();
}

void Window::endAutoHidingToolbar() {
    if (!m_autoHidingToolbar)
        return;
    // Cleared first, so that events caused by the steps below no longer reveal or conceal the bar.
    m_autoHidingToolbar = false;
    delete m_toolbarRevealStrip.data();
    if (QWidget* menu = menuWidget())
        menu->removeEventFilter(this);
    if (QToolBar* bar = m_toolbar ? m_toolbar->qToolBar() : nullptr) {
        bar->removeEventFilter(this);
        // Auto-hiding shows and hides only the Qt bar. Its visibility is now taken from the
        // toolbar's own flag, so a toolbar that is switched off stays hidden.
        bar->setVisible(m_toolbar->isVisible());
    }
}

void Window::revealAutoHiddenToolbar() {
    QToolBar* bar = m_toolbar ? m_toolbar->qToolBar() : nullptr;
    if (!m_autoHidingToolbar || !bar || !m_toolbar->isVisible())
        return;
    bar->show();
    if (m_toolbarRevealStrip)
        m_toolbarRevealStrip->hide();
}

void Window::concealAutoHiddenToolbar() {
    if (!m_autoHidingToolbar)
        return;
    if (QToolBar* bar = m_toolbar ? m_toolbar->qToolBar() : nullptr)
        bar->hide();
    // The strip is placed before it is shown, and raised because it lies over the content without
    // being part of the layout.
    placeToolbarRevealStrip();
    if (m_toolbarRevealStrip) {
        m_toolbarRevealStrip->show();
        m_toolbarRevealStrip->raise();
    }
}

void Window::placeToolbarRevealStrip() {
    if (!m_toolbarRevealStrip)
        return;
    // Right under the menu bar when it shows (reaching the menu bar reveals the toolbar as well).
    const QWidget* menu = menuWidget();
    // With a visible menu bar at y 0 and height 24, bottom() is 23 and the strip covers rows 24 to
    // 26. Without one it covers rows 0 to 2.
    const int top = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    m_toolbarRevealStrip->setGeometry(0, top, width(), 3);
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (m_autoHidingToolbar) {
        QToolBar* bar = m_toolbar ? m_toolbar->qToolBar() : nullptr;
        if (watched == menuWidget() && event->type() == QEvent::Enter)
            revealAutoHiddenToolbar();
        else if ((watched == bar || watched == menuWidget()) && event->type() == QEvent::Leave) {
            // Not while a menu of the toolbar is open, nor while moving between the menu bar and the toolbar.
            if (!QApplication::activePopupWidget() && !pointerIsOver(bar) && !pointerIsOver(menuWidget()))
                concealAutoHiddenToolbar();
        }
    }
    // Watched events are passed on, so the bars still handle their own enter and leave events.
    return QMainWindow::eventFilter(watched, event);
}

void Window::performZoom(QObject* /*sender*/) {
    const QScreen* display = screen();
    const QRect available = display ? display->availableGeometry() : frame();
    QRect standard = m_delegate ? m_delegate->windowWillUseStandardFrame(*this, available) : available;
    // Never larger than the screen, and moved back onto it when it would leave it.
    standard.setSize(standard.size().boundedTo(available.size()));
    if (standard.right() > available.right())
        standard.moveRight(available.right());
    if (standard.bottom() > available.bottom())
        standard.moveBottom(available.bottom());
    // A second zoom goes back to the saved frame only while the window still has the standard one.
    // If it was moved or resized in between, the new frame is saved and the window zooms again.
    if (frame() == standard && m_userFrame.isValid()) {
        setFrame(m_userFrame);
        m_userFrame = {};
        return;
    }
    m_userFrame = frame();
    setFrame(standard);
}

void Window::updateWindow() {
    if (m_toolbar)
        m_toolbar->validateVisibleItems();
}

// --- Events ---

void Window::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The strip is outside the layout, so its width has to follow the window here.
    placeToolbarRevealStrip();
    if (m_delegate)
        m_delegate->windowDidResize(*this);
    NotificationCenter::defaultCenter().post(WindowDidResizeNotification, this);
    if (m_windowController)
        m_windowController->saveWindowFrame();
}

void Window::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (m_delegate)
        m_delegate->windowDidMove(*this);
    if (m_windowController)
        m_windowController->saveWindowFrame();
}

void Window::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // A window that is already key is not announced again, as after makeKeyAndOrderFront.
        if (isActiveWindow() && !isKeyWindow())
            makeKeyWindow();
    } else if (event->type() == QEvent::WindowStateChange) {
        const bool wasFull = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowFullScreen;
        const bool isFull = windowState() & Qt::WindowFullScreen;
        // Comparing the old and new full-screen bits filters out state changes such as minimising.
        if (wasFull != isFull) {
            // A change the window manager made was not announced by toggleFullScreen.
            if (m_delegate && !m_togglingFullScreen) {
                if (isFull)
                    m_delegate->windowWillEnterFullScreen(*this);
                else
                    m_delegate->windowWillExitFullScreen(*this);
            }
            if (isFull) {
                // The delegate is handed the application's default options and its answer replaces
                // them; without a delegate the defaults apply.
                const unsigned options =
                    m_delegate ? m_delegate->windowWillUseFullScreenPresentationOptions(
                                     *this, Application::FullScreenPresentationOption)
                               : Application::FullScreenPresentationOption;
                if (options & Application::AutoHideToolbarPresentationOption)
                    beginAutoHidingToolbar();
            } else {
                // Does nothing when toggleFullScreen has already ended auto-hiding; it is needed
                // for exits made by the window manager.
                endAutoHidingToolbar();
            }
            // Auto-hiding is settled by now, so the delegate and the observers see the toolbar in
            // its new state.
            if (m_delegate) {
                if (isFull)
                    m_delegate->windowDidEnterFullScreen(*this);
                else
                    m_delegate->windowDidExitFullScreen(*this);
            }
            NotificationCenter::defaultCenter().post(
                isFull ? WindowDidEnterFullScreenNotification : WindowDidExitFullScreenNotification, this);
        }
    }
}

bool Window::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // A window already listed keeps its place, so showing it again does not by itself reorder
        // the list.
        if (Application::exists() && !Application::shared().orderedWindows().contains(this))
            Application::shared().windowOrderedFront(this);
        refreshMenuBar();
        break;
    case QEvent::Hide:
        // close() reports the window itself, so a hide during closing is not reported here as
        // well.
        if (Application::exists() && !m_closing)
            Application::shared().windowOrderedOut(this);
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

ViewController* Window::contentViewController() const {
    return m_contentViewController.data();
}

WindowController* Window::windowController() const {
    return m_windowController.data();
}

Toolbar* Window::toolbar() const {
    return m_toolbar.data();
}

void Window::setWindowController(WindowController* controller) {
    // The controller set here is consulted before closing, told of frame changes, and used for
    // undo when the delegate supplies no manager.
    m_windowController = controller;
}

} // namespace kit
