#pragma once

#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/Appearance.h"
#include "Platform/Kit/ApplicationDelegate.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Kit/Window.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

namespace kit {

class ErrorPresenter;
class Menu;
class Window;

inline const QString ApplicationDidFinishRestoringWindowsNotification =
    QStringLiteral("NSApplicationDidFinishRestoringWindowsNotification");

// The application object: launching and termination with its delegate, target/action along the responder chain,
// error presentation, the window lists (key, main, front-to-back order), appearance and beep.
//
// It works on whatever QApplication runs (tests use a plain one); ApplicationHost adds the notify() wrapper that
// ends each top-level dispatch. Created on first use and destroyed with the QApplication. Observable key:
// "effectiveAppearance" (an int of Appearance). Main thread only.
class Application : public QObject, public Responder, public Observable {
    Q_OBJECT
public:
    static Application& shared();
    static bool exists();

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

    // --- Launching and opening ---
    // Will-finish, then the open requests (or an untitled document when the delegate agrees), then did-finish and
    // the restoring notice. Runs once.
    void finishLaunching(const QList<QUrl>& openRequests = {});
    bool isRunning() const { return m_launched; }
    // An open request arriving while running (a later launch, the URL scheme): files go to openFiles.
    void openURLs(const QList<QUrl>& urls);
    // The last reply to the launch's open requests ends a program that then shows nothing: it was started only to
    // open files, and with no window nobody could quit it.
    void replyToOpenOrPrint(bool success);
    std::optional<bool> lastOpenReply() const { return m_lastOpenReply; }
    // finishLaunching then the event loop; answers the exit code.
    int run(const QList<QUrl>& openRequests = {});

    // --- Activation ---
    bool isActive() const { return m_active; }
    void setActive(bool active); // from focus changes; tests call it
    // Brings the program to the front: its front window raised and given the focus (a minimized one when no other
    // is open). On Wayland the compositor
    // grants the focus only with the asking program's activation token (kept for the next window shown when none
    // is open); without one it only marks the window as wanting attention.
    void activate(const QString& activationToken = {});

    // --- Termination ---
    // Asks the delegate; Now terminates, Cancel does nothing, Later waits for replyToApplicationShouldTerminate.
    void terminate(QObject* sender = nullptr);
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isWaitingForTerminateReply() const { return m_waitingForTerminateReply; }
    bool hasTerminated() const { return m_terminated; }

    // --- Target/action (R3, R4) ---
    // `to` when it handles the action, else none; without `to`, the first handler along the chain.
    Responder* targetForAction(const QString& action, Responder* to = nullptr, QObject* from = nullptr) const;
    // Sends to the target and answers true, or answers false and does nothing. Overridable hook: actionWasSent.
    bool sendAction(const QString& action, Responder* to = nullptr, QObject* from = nullptr);
    // The nil-targeted search order: key window chain, its delegate, its document; the same for the main window;
    // the application, its delegate, the shared document controller. Each responder once.
    QList<Responder*> responderChain() const;
    // The search order from one window's first responder: its chain, its delegate, its document, then the
    // application and its delegate.
    QList<Responder*> responderChainOfWindow(Window* window) const;
    // The document controller is the chain's last link; the document layer registers it.
    void setDocumentControllerResponder(Responder* controller) { m_documentController = controller; }
    // Called after each sent action (the application layer closes undo groups there).
    void setActionSentHandler(std::function<void(const QString& action)> handler) { m_actionSent = std::move(handler); }

    // --- Validation ---
    // Enables the item when a target exists and agrees (R5).
    bool validateUserInterfaceItemAtTarget(UserInterfaceItem& item, Responder* explicitTarget);

    // --- Errors ---
    void setErrorPresenter(ErrorPresenter* presenter) { m_errorPresenter = presenter; }
    ErrorPresenter* errorPresenter() const { return m_errorPresenter; }
    bool presentError(const Error& error) override;
    // As a sheet on the window (modal when null); completion(recovered) runs once.
    void presentError(const Error& error, Window* window, std::function<void(bool recovered)> completion);
    Error willPresentError(const Error& error) override;

    // --- Windows (M4) ---
    QList<Window*> windows() const;
    // Visible windows, front to back in activation order.
    QList<Window*> orderedWindows() const;
    Window* keyWindow() const { return m_keyWindow.data(); }
    Window* mainWindow() const { return m_mainWindow.data(); }
    // Validates the toolbars of visible windows (and runs at the end of each event).
    void updateWindows();
    // The application's presentation now: FullScreenPresentationOption while its main window (the key one without
    // a main window) is in full screen, else DefaultPresentationOptions.
    static constexpr unsigned DefaultPresentationOptions = 0;
    static constexpr unsigned FullScreenPresentationOption = 1024;
    // In full screen the toolbar hides and comes back while the pointer is at the top edge.
    static constexpr unsigned AutoHideToolbarPresentationOption = 2048;
    unsigned currentSystemPresentationOptions() const;

    // --- Main menu ---
    Menu* mainMenu() const { return m_mainMenu.data(); }
    void setMainMenu(Menu* menu); // not owned; windows show it in their menu bars
    // The windows' menu bars follow the main menu's menus on a later turn of the event loop.
    void mainMenuDidChange();
    // The Window menu: below its own items it lists the open windows (the key one checked, a panel never); choosing
    // one brings it to the front. Not owned.
    Menu* windowsMenu() const { return m_windowsMenu.data(); }
    void setWindowsMenu(Menu* menu);

    // --- Appearance ---
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    Appearance effectiveAppearance() const; // Light or Dark
    QVariant valueForKey(const QString& key) const override;

    // --- The current event ---
    // The modifier keys of the input event being dispatched (a menu item chosen with the mouse or a key); none
    // outside one.
    std::optional<Qt::KeyboardModifiers> currentEventModifierFlags() const;
    // Whether a key press is waiting to be handled: the user is typing (a key press was dispatched less than
    // 50 ms ago, by the kit's clock). Tests install their own probe; null restores this one.
    bool isKeyPressPending() const;
    void setKeyPressPendingProbe(std::function<bool()> probe) { m_keyPressProbe = std::move(probe); }
    // The host tells of each key press it dispatches.
    void noteKeyPressDispatched();

    // --- Misc ---
    void beep();
    int beepCount() const { return m_beepCount; }
    QString processName() const;
    void setProcessName(const QString& name) { m_processName = name; }

    // Clears the delegate, windows' order, menus, counters and the presenter (between tests).
    void resetForTesting();

signals:
    void effectiveAppearanceChanged();
    void keyWindowChanged();
    void mainWindowChanged();

private:
    friend class Window;
    explicit Application(QObject* parent);
    ~Application() override;
    void registerWindow(Window* window);
    void unregisterWindow(Window* window);
    void windowWillBecomeKey(Window* window);
    void windowWillBecomeMain(Window* window);
    void windowDidResignKey(Window* window);
    void windowOrderedOut(Window* window);
    void windowOrderedFront(Window* window, Window* relativeTo = nullptr, bool above = true);
    void noteSystemAppearanceChanged();
    void installKeyEquivalentFilter();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void endIfLaunchShowedNothing();
    void reallyTerminate();
    void appendChainOf(Window* window, QList<Responder*>& chain) const;
    void updateWindowsMenu();

    ApplicationDelegate* m_delegate = nullptr;
    ErrorPresenter* m_errorPresenter = nullptr;
    ResponderRef m_documentController;
    std::function<void(const QString&)> m_actionSent;
    QList<QPointer<Window>> m_windows;     // every live window
    QList<QPointer<Window>> m_windowOrder; // visible windows, front first
    QPointer<Window> m_keyWindow;
    QPointer<Window> m_mainWindow;
    QPointer<Menu> m_mainMenu;
    QPointer<Menu> m_windowsMenu;
    QList<QPointer<MenuItem>> m_windowsMenuItems; // the listed windows and the separator above them
    QMetaObject::Connection m_windowsMenuConnection;
    bool m_menuBarRefreshPending = false;
    Appearance m_appearance = Appearance::System;
    Appearance m_lastEffective = Appearance::Light;
    QString m_processName;
    quint64 m_updateHook = 0;
    bool m_runningLoop = false;
    bool m_launched = false;
    bool m_active = false;
    bool m_waitingForTerminateReply = false;
    bool m_terminated = false;
    int m_beepCount = 0;
    std::optional<bool> m_lastOpenReply;
    qsizetype m_launchRepliesAwaited = 0;
    bool m_launchCheckPending = false;
    std::function<bool()> m_keyPressProbe;
    std::optional<qint64> m_lastKeyPressMs;
};

// Marks an input event as the one being dispatched while the scope lasts (the host's dispatch makes one per input
// event; tests make their own). Scopes nest.
class CurrentEventScope {
public:
    explicit CurrentEventScope(Qt::KeyboardModifiers modifiers);
    ~CurrentEventScope();
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    friend class Application;
    Qt::KeyboardModifiers m_modifiers;
    CurrentEventScope* m_outer;
};

} // namespace kit
