/*
 * Holds the application-wide state of the kit: the registered windows with their front-to-back
 * order, the key and main window, the menus, the appearance and the launch and termination flags.
 * Windows report ordering and focus changes here, and the code moves key and main status between
 * them, telling the windows first and then emitting signals. Actions and menu validation share one
 * search, which walks responder chains built from the key window, the main window and the
 * application. run() finishes launching before it enters the Qt event loop, and termination asks
 * the delegate before that loop is ended. An event filter on the Qt application object feeds in
 * menu shortcuts, palette changes and activation.
 */
#include "Platform/Kit/Application.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/ErrorPresenter.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"
#include "Platform/Kit/WindowDelegate.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPalette>
#include <QSet>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kit {

std::unique_ptr<Menu> ApplicationDelegate::applicationDockMenu(Application&) {
    return nullptr;
}


Q_LOGGING_CATEGORY(lcApplication, "tandrel.kit.application")

namespace {
// Never destroyed: other statics (the shared document controller) ask for it while the program exits.
QPointer<Application>& sharedInstance() {
    // Only the pointer object is kept for good. The QPointer in it turns null when the Application
    // is destroyed, which is how shared() and exists() notice.
    static auto* instance = new QPointer<Application>;
    return *instance;
}

// Guards against a chain whose links form a loop.
constexpr int MaximumChainLength = 512;

// Lightness runs from 0 to 255, so the window colour 45, 45, 45 of darkPalette() counts as dark,
// while a 240 grey counts as light.
bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

// setColor without a group writes the active, inactive and disabled groups together, so the greyed
// Disabled colours have to be set last or they would be overwritten.
QPalette darkPalette() {
    QPalette p;
    const QColor window(45, 45, 45), base(30, 30, 30), text(230, 230, 230), button(60, 60, 60);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(38, 110, 200));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

// Key presses that may be menu key equivalents: with a command-like modifier, or a function key. Plain typing is
// left to the focused control.
bool mayBeKeyEquivalent(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Shift is left out on purpose of the test: Shift with a letter is ordinary typing and must
    // reach the focused control.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    return event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35;
}

// The palette found when the first Application was made under a QApplication. setAppearance()
// replaces the live palette, so this copy is the way back to Appearance::System.
struct SystemPalette {
    bool captured = false;
    QPalette palette;
};
SystemPalette& systemPalette() {
    static SystemPalette p;
    return p;
}
} // namespace

Application& Application::shared() {
    QPointer<Application>& instance = sharedInstance();
    // The Qt application object becomes the parent and deletes this instance with itself. A later
    // call then finds the pointer null and makes a new instance; with no Qt application the new
    // object has no parent.
    if (!instance)
        instance = new Application(QCoreApplication::instance());
    return *instance;
}

bool Application::exists() {
    return !sharedInstance().isNull();
}

Application::Application(QObject* parent)
    : QObject(parent) {
    // Captured once per process, before setAppearance() can alter it. Without the flag, a second
    // Application made later could take a forced dark palette for the desktop's own.
    if (!systemPalette().captured && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        systemPalette().palette = QApplication::palette();
        systemPalette().captured = true;
    }
    // The baseline that noteSystemAppearanceChanged() compares with, so that the first
    // notification means a real change.
    m_lastEffective = effectiveAppearance();
    installKeyEquivalentFilter();
    // Since the application is itself part of the responder chain, a menu item with this action
    // and no explicit target ends up here unless an earlier responder takes it.
    addAction(QStringLiteral("terminate:"), [this](QObject* sender) { terminate(sender); });
    m_updateHook = RunLoop::main().addEndOfEventObserver(RunLoop::EndOfEventPhase::WindowUpdate, [](int) {
        if (Application::exists())
            Application::shared().updateWindows();
    });
}

Application::~Application() {
    RunLoop::main().removeEndOfEventObserver(m_updateHook);
}

// --- Launching ---

void Application::finishLaunching(const QList<QUrl>& openRequests) {
    // Launching happens once; a second call does nothing, whatever requests it brings.
    if (m_launched)
        return;
    if (m_delegate)
        m_delegate->applicationWillFinishLaunching(*this);
    if (!openRequests.isEmpty()) {
        // The count is set before the requests go out because the delegate may reply from inside
        // the call. Two URLs mean that two calls of replyToOpenOrPrint() are awaited.
        m_launchRepliesAwaited = openRequests.size();
        openURLs(openRequests);
    }
    else if (m_delegate && m_delegate->applicationShouldOpenUntitledFile(*this))
        m_delegate->applicationOpenUntitledFile(*this);
    m_launched = true;
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching(*this);
    NotificationCenter::defaultCenter().post(ApplicationDidFinishRestoringWindowsNotification, this);
}

void Application::openURLs(const QList<QUrl>& urls) {
    if (!m_delegate || urls.isEmpty())
        return;
    // Local files and other URLs go to different delegate methods. Each group is sent in one call
    // and keeps its order, files first.
    QStringList files;
    QList<QUrl> others;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
        else
            others.append(url);
    }
    if (!files.isEmpty())
        m_delegate->openFiles(*this, files);
    if (!others.isEmpty())
        m_delegate->openURLs(*this, others);
}

void Application::replyToOpenOrPrint(bool success) {
    m_lastOpenReply = success;
    // A count of zero means the reply belongs to an open after launch, so it is just recorded, and
    // the short circuit keeps the count from going negative. With two awaited, the first reply
    // leaves 1 and returns; the second leaves 0 and goes on to the check.
    if (m_launchRepliesAwaited == 0 || --m_launchRepliesAwaited > 0)
        return;
    // On a later turn: a window the last open shows may still be on its way.
    m_launchCheckPending = true;
    if (m_runningLoop)
        runOnMainAsync([this] { endIfLaunchShowedNothing(); });
}

void Application::endIfLaunchShowedNothing() {
    // The pending flag makes the check run to its end once, even if it was queued twice, and a
    // terminated application is left alone.
    if (!m_launchCheckPending || !m_runningLoop || m_terminated)
        return;
    // An alert still up (the error that failed the open) is answered first.
    if (QApplication::activeModalWidget()) {
        // The flag stays set while a modal widget is up, so the check tries again every 200 ms
        // until the widget has gone.
        QTimer::singleShot(200, this, [this] { endIfLaunchShowedNothing(); });
        return;
    }
    m_launchCheckPending = false;
    const bool shown = std::any_of(m_windows.cbegin(), m_windows.cend(),
                                   [](const QPointer<Window>& window) { return window && window->isVisible(); });
    // Quits when no window is visible and no document is open. exists() is asked first so that the
    // check does not create a document controller just to find it empty.
    if (!shown && (!DocumentController::exists() || DocumentController::shared().documents().isEmpty()))
        terminate();
}

int Application::run(const QList<QUrl>& openRequests) {
    finishLaunching(openRequests);
    m_runningLoop = true;
    // Replies that came in during finishLaunching() found no running loop and left only the flag;
    // the check they asked for is queued here and runs once the loop turns.
    if (m_launchCheckPending)
        runOnMainAsync([this] { endIfLaunchShowedNothing(); });
    const int code = QCoreApplication::exec();
    m_runningLoop = false;
    return code;
}

void Application::activate(const QString& activationToken) {
    // Qt's Wayland window hands this token to the compositor with its next activation request.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    // A minimized window leaves the window order; it comes back only when no other window is open.
    Window* window = orderedWindows().value(0);
    // Used when no ordered window is visible: value(0) then gave null, and the first minimized
    // window in registration order is taken.
    for (Window* candidate : windows())
        if (!window && candidate->isMinimized())
            window = candidate;
    if (window)
        window->makeKeyAndOrderFront();
}

void Application::setActive(bool active) {
    if (m_active == active)
        return;
    // Stored before the delegate is told, so a delegate that asks for the state sees the new one.
    m_active = active;
    if (!m_delegate)
        return;
    if (active)
        m_delegate->applicationDidBecomeActive(*this);
    else
        m_delegate->applicationDidResignActive(*this);
}

// --- Termination ---

void Application::terminate(QObject* /*sender*/) {
    // While a reply is awaited a further request is dropped, so the delegate is not asked twice
    // for the same termination.
    if (m_waitingForTerminateReply || m_terminated)
        return;
    const TerminateReply reply =
        m_delegate ? m_delegate->applicationShouldTerminate(*this) : TerminateReply::TerminateNow;
    switch (reply) {
    case TerminateReply::TerminateCancel:
        break;
    case TerminateReply::TerminateLater:
        // The application keeps running normally until replyToApplicationShouldTerminate() settles
        // the matter.
        m_waitingForTerminateReply = true;
        break;
    case TerminateReply::TerminateNow:
        reallyTerminate();
        break;
    }
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (!m_waitingForTerminateReply)
        return; // a reply nobody asked for
    // Cleared in both cases, so after a refusal terminate() can ask the delegate again.
    m_waitingForTerminateReply = false;
    if (shouldTerminate)
        reallyTerminate();
}

void Application::reallyTerminate() {
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
    // Set after the delegate has been told; from here on terminate() and the launch check return
    // at once.
    m_terminated = true;
    // Only a loop started by run() is ended: a host running its own loop (tests) decides for itself.
    if (m_runningLoop)
        QCoreApplication::exit(0);
}

// --- Target/action ---

void Application::appendChainOf(Window* window, QList<Responder*>& chain) const {
    if (!window)
        return;
    // Starts from the chain built so far, so a responder that the key window already contributed
    // is not listed again for the main window.
    QSet<const Responder*> seen(chain.cbegin(), chain.cend());
    // Answers false for null and for a responder already listed. The walks below take that as
    // their end, which also stops a chain that loops back on itself.
    auto add = [&](Responder* r) {
        if (!r || seen.contains(r))
            return false;
        seen.insert(r);
        chain.append(r);
        return true;
    };
    // The walk starts at the responder closest to the focused object, or at the window itself when
    // there is none.
    Responder* start = Responder::nearestResponder(window->firstResponder());
    if (!start)
        start = window;
    int steps = 0;
    for (Responder* r = start; r && steps < MaximumChainLength; r = r->nextResponder(), ++steps) {
        if (!add(r))
            break;
    }
    // A patched chain that stops short of its window still reaches the window and its controller.
    if (!seen.contains(window)) {
        // The second walk gets its own full step limit, however long the first one was.
        steps = 0;
        for (Responder* r = window; r && steps < MaximumChainLength; r = r->nextResponder(), ++steps) {
            if (!add(r))
                break;
        }
    }
    // The cast gives null for a delegate that is missing or is no Responder, and add() ignores
    // null. The delegate thus comes after the window's own chain, and the controller's document
    // after the delegate.
    add(dynamic_cast<Responder*>(window->delegate()));
    if (WindowController* controller = window->windowController())
        add(controller->document());
}

QList<Responder*> Application::responderChain() const {
    QList<Responder*> chain;
    Window* key = m_keyWindow.data();
    Window* main = m_mainWindow.data();
    // Order decides who gets an action: key window, then main window, then application, its
    // delegate and the document controller. With a panel in front, the panel is asked before the
    // document window behind it.
    appendChainOf(key, chain);
    if (main != key)
        appendChainOf(main, chain);
    auto addOnce = [&](Responder* r) {
        if (r && !chain.contains(r))
            chain.append(r);
    };
    addOnce(const_cast<Application*>(this));
    addOnce(dynamic_cast<Responder*>(m_delegate));
    addOnce(m_documentController.get());
    return chain;
}

// The chain as seen from one given window, whatever is key. Unlike responderChain() it takes in
// neither the main window nor the document controller.
QList<Responder*> Application::responderChainOfWindow(Window* window) const {
    QList<Responder*> chain;
    appendChainOf(window, chain);
    for (Responder* r : {static_cast<Responder*>(const_cast<Application*>(this)), dynamic_cast<Responder*>(m_delegate)})
        if (r && !chain.contains(r))
            chain.append(r);
    return chain;
}

Responder* Application::targetForAction(const QString& action, Responder* to, QObject* /*from*/) const {
    if (action.isEmpty())
        return nullptr;
    // An explicit target is final: if it does not respond, the action fails and is not offered to
    // the chain.
    if (to)
        return to->respondsToAction(action) ? to : nullptr;
    const QList<Responder*> chain = responderChain();
    for (Responder* r : chain) {
        if (r->respondsToAction(action))
            return r;
    }
    return nullptr;
}

bool Application::sendAction(const QString& action, Responder* to, QObject* from) {
    Responder* target = targetForAction(action, to, from);
    if (!target)
        return false;
    target->tryToPerform(action, from); // may destroy the target: not touched afterwards
    if (m_actionSent)
        m_actionSent(action);
    // True means that a target was found; the result of tryToPerform() is not passed on.
    return true;
}

bool Application::validateUserInterfaceItemAtTarget(UserInterfaceItem& item, Responder* explicitTarget) {
    // Uses the same search as sendAction(), so an item is validated by the object that would
    // receive its action. With no target the item is invalid.
    Responder* target = targetForAction(item.action(), explicitTarget, item.itemObject());
    return target && target->validateItem(item);
}

// --- Errors ---

Error Application::willPresentError(const Error& error) {
    return m_delegate ? m_delegate->willPresentError(*this, error) : error;
}

bool Application::presentError(const Error& error) {
    // Both forms of presentError() go through here first, so the delegate can replace the error
    // before it is shown or logged.
    const Error shown = willPresentError(error);
    if (m_errorPresenter)
        return m_errorPresenter->presentErrorModally(shown);
    qCWarning(lcApplication).noquote() << "error not shown (no presenter):" << shown.localizedDescription();
    return false;
}

void Application::presentError(const Error& error, Window* window, std::function<void(bool recovered)> completion) {
    const Error shown = willPresentError(error);
    if (m_errorPresenter && window) {
        // The completion is handed over to the presenter, so this path must not call it as well.
        m_errorPresenter->presentErrorAsSheet(shown, *window, std::move(completion));
        return;
    }
    // Without a window or a presenter the completion runs before this returns, with false when
    // nothing could show the error.
    bool recovered = false;
    if (m_errorPresenter)
        recovered = m_errorPresenter->presentErrorModally(shown);
    else
        qCWarning(lcApplication).noquote() << "error not shown (no presenter):" << shown.localizedDescription();
    if (completion)
        completion(recovered);
}

// --- Windows ---

QList<Window*> Application::windows() const {
    // A new list for each call, so windows that register or unregister during a loop over it do
    // not disturb the loop. Entries of destroyed windows are skipped.
    QList<Window*> list;
    for (const QPointer<Window>& w : m_windows) {
        if (w)
            list.append(w.data());
    }
    return list;
}

QList<Window*> Application::orderedWindows() const {
    QList<Window*> list;
    // Kept front to back, so the first visible entry is the frontmost window.
    for (const QPointer<Window>& w : m_windowOrder) {
        if (w && w->isVisible())
            list.append(w.data());
    }
    return list;
}

void Application::registerWindow(Window* window) {
    m_windows.append(window);
}

void Application::unregisterWindow(Window* window) {
    m_windows.removeAll(window);
    m_windowOrder.removeAll(window);
    m_windows.removeAll(nullptr);
    m_windowOrder.removeAll(nullptr);
    // The pointer may already read null if the window is being destroyed, so null is treated as a
    // loss of the key window too. Listeners can therefore get the signal when there was no key
    // window before.
    if (m_keyWindow == window || !m_keyWindow) {
        m_keyWindow = nullptr;
        emit keyWindowChanged();
    }
    if (m_mainWindow == window || !m_mainWindow) {
        m_mainWindow = nullptr;
        emit mainWindowChanged();
    }
}

void Application::windowOrderedFront(Window* window, Window* relativeTo, bool above) {
    // Removed before the neighbour is looked up, so the index found fits the list that is inserted
    // into and no window is listed twice.
    m_windowOrder.removeAll(window);
    m_windowOrder.removeAll(nullptr);
    int index = 0;
    if (relativeTo && relativeTo != window) {
        const int at = m_windowOrder.indexOf(relativeTo);
        // Index 0 is the front. With A, B, C in order, placing D above B gives index 1 and A, D,
        // B, C; below B gives index 2 and A, B, D, C. A neighbour that is not in the list leaves D
        // at the front.
        if (at >= 0)
            index = above ? at : at + 1;
    }
    m_windowOrder.insert(index, window);
}

void Application::windowOrderedOut(Window* window) {
    m_windowOrder.removeAll(window);
    // Both roles are noted before anything is cleared, because the callbacks and the search for a
    // successor below change the members.
    const bool wasKey = m_keyWindow == window;
    const bool wasMain = m_mainWindow == window;
    if (wasKey) {
        m_keyWindow = nullptr;
        window->noteResignedKey();
    }
    if (wasMain) {
        m_mainWindow = nullptr;
        window->noteResignedMain();
    }
    // The next window in order takes over.
    if (wasKey || wasMain) {
        for (Window* w : orderedWindows()) {
            if (wasKey && !m_keyWindow && w->canBecomeKeyWindow()) {
                // This makes the window main as well if it can be, so the test for the main window
                // below often finds the role already filled.
                windowWillBecomeKey(w);
            }
            if (wasMain && !m_mainWindow && w->canBecomeMainWindow())
                windowWillBecomeMain(w);
        }
        // A successor has already caused the signal in windowWillBecomeKey(), so it is emitted
        // here just when the role stays empty.
        if (wasKey && !m_keyWindow)
            emit keyWindowChanged();
        if (wasMain && !m_mainWindow)
            emit mainWindowChanged();
    }
}

void Application::windowWillBecomeKey(Window* window) {
    if (!window || m_keyWindow == window || !window->canBecomeKeyWindow())
        return;
    Window* old = m_keyWindow.data();
    // The new window is stored before either window is told, so code run by those notifications
    // already sees the new key window.
    m_keyWindow = window;
    if (old)
        old->noteResignedKey();
    window->noteBecameKey();
    emit keyWindowChanged();
    // A window that can be key but not main, such as a panel, leaves the main window as it was.
    if (window->canBecomeMainWindow())
        windowWillBecomeMain(window);
}

void Application::windowWillBecomeMain(Window* window) {
    if (!window || m_mainWindow == window || !window->canBecomeMainWindow())
        return;
    Window* old = m_mainWindow.data();
    m_mainWindow = window;
    if (old)
        old->noteResignedMain();
    window->noteBecameMain();
    emit mainWindowChanged();
}

void Application::windowDidResignKey(Window* window) {
    // A late report from a window that is no longer key must not take the role from its successor.
    // The main window stays, and no other window is made key here.
    if (m_keyWindow != window)
        return;
    m_keyWindow = nullptr;
    window->noteResignedKey();
    emit keyWindowChanged();
}

void Application::updateWindows() {
    // Runs in the WindowUpdate phase at the end of main run loop events, through the observer
    // added in the constructor.
    for (Window* w : windows()) {
        if (w->isVisible())
            w->updateWindow();
    }
}

unsigned Application::currentSystemPresentationOptions() const {
    // The main window decides; the key window is asked only when there is no main window.
    const Window* front = m_mainWindow ? m_mainWindow.data() : m_keyWindow.data();
    return front && front->isFullScreen() ? FullScreenPresentationOption : DefaultPresentationOptions;
}

void Application::setMainMenu(Menu* menu) {
    m_mainMenu = menu;
    for (Window* w : windows())
        w->refreshMenuBar();
}

void Application::mainMenuDidChange() {
    // Many changes in one turn, such as building a menu item by item, lead to a single refresh of
    // the menu bars.
    if (m_menuBarRefreshPending)
        return;
    m_menuBarRefreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so a change made while refreshing queues another one
            // instead of being lost.
            m_menuBarRefreshPending = false;
            for (Window* w : windows())
                w->refreshMenuBar();
        },
        Qt::QueuedConnection);
}

// --- Window menu ---

void Application::setWindowsMenu(Menu* menu) {
    if (m_windowsMenu == menu)
        return;
    disconnect(m_windowsMenuConnection);
    // The old menu must lose the window items while m_windowsMenu still points to it; afterwards
    // there would be no way to tell which menu held them.
    for (const QPointer<MenuItem>& item : std::exchange(m_windowsMenuItems, {}))
        if (item && m_windowsMenu)
            m_windowsMenu->removeItem(item);
    m_windowsMenu = menu;
    // The window list is not kept up to date in between; it is rebuilt whenever the menu announces
    // that it is about to update.
    if (menu)
        m_windowsMenuConnection = connect(menu, &Menu::willUpdate, this, [this] { updateWindowsMenu(); });
}

void Application::updateWindowsMenu() {
    Menu* menu = m_windowsMenu.data();
    if (!menu)
        return;
    // The items of the last update go first, the separator included, so repeated updates do not
    // pile up entries. Items already destroyed read null and are skipped.
    for (const QPointer<MenuItem>& item : std::exchange(m_windowsMenuItems, {}))
        if (item)
            menu->removeItem(item);
    QList<Window*> listed;
    for (Window* w : windows()) {
        // Sheets are left out because they belong to their parent window. Miniaturized windows and
        // background tabs are listed though not visible, since the menu is a way to get them back.
        if (w->isExcludedFromWindowsMenu() || w->sheetParent() ||
            !(w->isVisible() || w->isMiniaturized() || w->isBackgroundTab()))
            continue;
        if (!w->title().isEmpty())
            listed.append(w);
    }
    if (listed.isEmpty())
        return;
    // The key window is checked; while a panel is key, the main window is.
    Window* current = keyWindow() && listed.contains(keyWindow()) ? keyWindow() : mainWindow();
    // The separator is needed only below items the menu has of its own. It is recorded with the
    // window items so that the next update removes it too.
    if (menu->numberOfItems() > 0)
        m_windowsMenuItems.append(menu->addSeparatorItem());
    for (Window* w : listed) {
        QString title = w->title();
        // Qt's placeholder for the modified mark: "Notes[*]" is shown as "Notes*" with unsaved
        // changes and as "Notes" without.
        title.replace(QStringLiteral("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
        MenuItem* item = menu->addItem(title, QStringLiteral("makeKeyAndOrderFront:"));
        // The explicit target sends the action to this very window; through the chain it would go
        // to the first responder that accepts it.
        item->setTarget(w);
        item->setState(w == current ? ControlState::On : ControlState::Off);
        m_windowsMenuItems.append(item);
    }
}

// --- Appearance ---

void Application::setAppearance(Appearance appearance) {
    // Stored before the palette is set, because the palette change can come back through
    // eventFilter() to noteSystemAppearanceChanged(), which reads this member.
    m_appearance = appearance;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        switch (appearance) {
        case Appearance::System:
            if (systemPalette().captured)
                QApplication::setPalette(systemPalette().palette);
            break;
        case Appearance::Light:
            QApplication::setPalette(app->style()->standardPalette());
            break;
        case Appearance::Dark:
            QApplication::setPalette(darkPalette());
            break;
        }
    }
    // Needed as well as the palette event: without a QApplication no palette changes, yet the
    // effective appearance may have. If the event was already handled, this finds no difference
    // and does nothing.
    noteSystemAppearanceChanged();
}

Appearance Application::effectiveAppearance() const {
    if (m_appearance != Appearance::System)
        return m_appearance;
    // System is judged by the palette in use, not by a desktop setting. Without a QApplication
    // there is no palette to judge and Light is assumed.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return isDarkPalette(QApplication::palette()) ? Appearance::Dark : Appearance::Light;
    return Appearance::Light;
}

void Application::noteSystemAppearanceChanged() {
    const Appearance now = effectiveAppearance();
    // Palette changes that stay on the same side, such as a new highlight colour, notify no one.
    if (now == m_lastEffective)
        return;
    willChange(QStringLiteral("effectiveAppearance"));
    m_lastEffective = now;
    didChange(QStringLiteral("effectiveAppearance"));
    emit effectiveAppearanceChanged();
}

QVariant Application::valueForKey(const QString& key) const {
    if (key == QLatin1String("effectiveAppearance"))
        return static_cast<int>(effectiveAppearance());
    return Observable::valueForKey(key);
}

// --- The current event ---

namespace {
// Top of a stack of scopes linked through m_outer. Each scope restores its predecessor when it
// ends, so nested scopes must end in reverse order, as local variables do.
CurrentEventScope* innermostEvent = nullptr;
} // namespace

CurrentEventScope::CurrentEventScope(Qt::KeyboardModifiers modifiers)
    : m_modifiers(modifiers)
    , m_outer(innermostEvent) {
    innermostEvent = this;
}

CurrentEventScope::~CurrentEventScope() {
    innermostEvent = m_outer;
}

std::optional<Qt::KeyboardModifiers> Application::currentEventModifierFlags() const {
    // No value means that no event is being handled, which differs from an event without
    // modifiers.
    if (!innermostEvent)
        return std::nullopt;
    return innermostEvent->m_modifiers;
}

bool Application::isKeyPressPending() const {
    // A probe, when set, replaces the timing rule altogether.
    if (m_keyPressProbe)
        return m_keyPressProbe();
    // A press noted at 1000 ms counts as pending up to 1049 ms and no longer at 1050. Before the
    // first press the answer is false.
    return m_lastKeyPressMs && Clock::current().nowMs() - *m_lastKeyPressMs < 50;
}

void Application::noteKeyPressDispatched() {
    m_lastKeyPressMs = Clock::current().nowMs();
}

// --- Misc ---

void Application::beep() {
    ++m_beepCount;
    QApplication::beep();
}

QString Application::processName() const {
    if (!m_processName.isEmpty())
        return m_processName;
    // Without a name set, the file name of the executable is used, and Qt's application name when
    // the path is unknown.
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).fileName();
}

void Application::installKeyEquivalentFilter() {
    // A filter on the Qt application object sees events before the objects they are meant for,
    // which lets a menu shortcut win over the focused control.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt also delivers a key press to the native window object, which is not a widget;
        // skipping that one keeps the shortcut from being tried too early and twice.
        if (!m_mainMenu || !watched->isWidgetType() || !mayBeKeyEquivalent(*key))
            break;
        // Only presses delivered to a widget of one of our windows, and not inside an open menu.
        auto* widget = static_cast<QWidget*>(watched);
        if (!qobject_cast<Window*>(widget->window()))
            break;
        const QKeySequence sequence(QKeyCombination(key->modifiers(), Qt::Key(key->key())));
        // True swallows the press, so the focused control does not also act on it. A press that no
        // menu item takes goes on as usual.
        if (m_mainMenu->performKeyEquivalent(sequence))
            return true;
        break;
    }
    case QEvent::ApplicationPaletteChange:
        // Acts on the event sent to the application object itself, not on copies that reach other
        // objects.
        if (watched == QCoreApplication::instance())
            noteSystemAppearanceChanged();
        break;
    case QEvent::ApplicationStateChange:
        if (watched == QCoreApplication::instance())
            setActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Application::resetForTesting() {
    m_keyPressProbe = nullptr;
    m_lastKeyPressMs.reset();
    m_delegate = nullptr;
    m_errorPresenter = nullptr;
    m_documentController = nullptr;
    m_actionSent = nullptr;
    m_windowOrder.clear();
    // Living windows stay registered, since they will still unregister themselves; only entries of
    // destroyed ones are dropped.
    m_windows.removeAll(nullptr);
    m_keyWindow = nullptr;
    m_mainWindow = nullptr;
    m_mainMenu = nullptr;
    // Goes through the setter so that the signal is disconnected and the window items leave the
    // old menu.
    setWindowsMenu(nullptr);
    // Also through the setter, which puts the captured desktop palette back.
    if (m_appearance != Appearance::System)
        setAppearance(Appearance::System);
    m_launched = false;
    m_active = false;
    m_waitingForTerminateReply = false;
    m_terminated = false;
    m_beepCount = 0;
    m_lastOpenReply.reset();
    m_launchRepliesAwaited = 0;
    m_launchCheckPending = false;
    m_processName.clear();
}

} // namespace kit
