#pragma once

#include "Platform/Kit/Appearance.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Kit/WindowTabGroup.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QMenuBar;
class QTabBar;
class QToolBar;

namespace kit {

class Toolbar;
class UndoManager;
class ViewController;
class WindowController;
class WindowDelegate;

inline const QString WindowDidResizeNotification = QStringLiteral("NSWindowDidResizeNotification");
inline const QString WindowDidEnterFullScreenNotification = QStringLiteral("NSWindowDidEnterFullScreenNotification");
inline const QString WindowDidExitFullScreenNotification = QStringLiteral("NSWindowDidExitFullScreenNotification");
// Posted with the window as object, after its delegate was told.
inline const QString WindowDidBecomeKeyNotification = QStringLiteral("NSWindowDidBecomeKeyNotification");
inline const QString WindowDidResignKeyNotification = QStringLiteral("NSWindowDidResignKeyNotification");

// The palette a widget takes for an appearance: the desktop's for System, the style's standard light one, or dark.
QPalette paletteForAppearance(const QWidget& widget, Appearance appearance);

// A top-level window on QMainWindow, and the responder at the top of its views' chain (its next responder is its
// window controller). Key status (keyboard input) and main status (frontmost document window) are kept by the
// application in activation order, so they behave the same offscreen and on Wayland.
//
// Ownership: a window controller owns its window; a window without one belongs to its maker, or deletes itself on
// close when releasedWhenClosed is set. The delegate is not owned.
class Window : public QMainWindow, public Responder {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // Runs the block once, before the next display of any window: in the end-of-event work just before the
    // window update pass. Blocks run in the order given; one queued while they run waits for the next event's end.
    static void beforeAnyDisplayIfNeededPerformBlock(std::function<void()> block);

    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }
    void setTitleWithRepresentedFilename(const QString& path);
    QString representedFilename() const { return m_representedFilename; }

    // --- Geometry ---
    QRect frame() const;
    void setFrame(const QRect& frame, bool display = true, bool animate = false);
    void setFrameOrigin(const QPoint& origin);
    void setFrameTopLeftPoint(const QPoint& topLeft) { setFrameOrigin(topLeft); }
    // The part of the window that content may use: below the menu bar and toolbar, in window coordinates.
    QRect contentLayoutRect() const;
    QSize minSize() const { return minimumSize(); }
    void setMinSize(const QSize& size) { setMinimumSize(size); }

    // --- Content ---
    QWidget* contentView() const { return centralWidget(); }
    void setContentView(QWidget* view); // takes ownership
    ViewController* contentViewController() const;
    void setContentViewController(ViewController* controller); // not owned; shows its view

    // --- Key, main and order (M4) ---
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }
    // Shows the window (restoring it when minimized), raises it and makes it key.
    void makeKeyAndOrderFront(QObject* sender = nullptr);
    void makeKeyWindow();
    void makeMainWindow();
    void orderFront(QObject* sender = nullptr);
    void orderOut(QObject* sender = nullptr);
    enum class OrderingMode { Above, Below, Out };
    void orderWindow(OrderingMode mode, Window* relativeTo);
    bool isVisible() const { return QMainWindow::isVisible(); }
    void miniaturize(QObject* sender = nullptr); // performMiniaturize:
    bool isMiniaturized() const { return isMinimized(); }
    // Puts the window at the middle of the main window's screen (the primary one without a main window).
    void center();
    // Left out of the application's Window menu (panels are).
    bool isExcludedFromWindowsMenu() const { return m_excludedFromWindowsMenu; }
    void setExcludedFromWindowsMenu(bool excluded) { m_excludedFromWindowsMenu = excluded; }

    // --- Closing ---
    // As the close button: asks the delegate (windowShouldClose) and the window controller; closes when both agree.
    void performClose(QObject* sender = nullptr);
    // Closes at once, telling the delegate (windowWillClose) first.
    void close();
    bool isReleasedWhenClosed() const { return m_releasedWhenClosed; }
    void setReleasedWhenClosed(bool released) { m_releasedWhenClosed = released; }

    // --- First responder (R8) ---
    // The focused widget of this window, or nullptr when the window itself is first responder.
    QWidget* firstResponder() const;
    // The current first responder may refuse to resign and the new one to accept: then this answers false and the
    // focus stays. nullptr makes the window first responder.
    bool makeFirstResponder(QWidget* widget);
    // Ends editing in the focused control (it commits) and makes the window first responder.
    void endEditingFor(QObject* object);
    // Asks every responder from the first responder up to the window to commit its edit; false when one refused.
    bool commitEditingInResponderChain();

    // --- Undo (the window's Undo and Redo commands) ---
    // The delegate's (windowWillReturnUndoManager), else the window controller's; none when neither has one.
    UndoManager* undoManager() const;
    // An edit still open is committed first, so that it is undone as a step of its own.
    void undo(QObject* sender = nullptr);
    void redo(QObject* sender = nullptr);

    // --- Delegate, controller, identity ---
    WindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }
    WindowController* windowController() const;
    QString restorationIdentifier() const { return m_restorationIdentifier; }
    void setRestorationIdentifier(const QString& identifier) { m_restorationIdentifier = identifier; }

    // --- Look ---
    double alphaValue() const { return windowOpacity(); }
    void setAlphaValue(double alpha) { setWindowOpacity(qBound(0.0, alpha, 1.0)); }
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    Appearance effectiveAppearance() const;

    // --- Toolbar and menu bar ---
    Toolbar* toolbar() const;
    void setToolbar(Toolbar* toolbar); // takes ownership
    void toggleToolbarShown(QObject* sender = nullptr);
    // Shows the application's main menu in this window's menu bar (done on showing, and when the main menu's
    // menus change); a window that shows no main menu gets no menu bar.
    void refreshMenuBar();
    virtual bool showsMainMenu() const { return true; }

    // Title-bar accessories: views shown in a strip under the title (not owned; their views are).
    void addTitlebarAccessoryViewController(ViewController* controller);
    void removeTitlebarAccessoryViewControllerAtIndex(int index);
    QList<ViewController*> titlebarAccessoryViewControllers() const;

    // --- Sheets (the modal layer drives these) ---
    Window* attachedSheet() const { return m_attachedSheet.data(); }
    Window* sheetParent() const { return m_sheetParent.data(); }
    void setAttachedSheet(Window* sheet);

    // --- Full screen ---
    bool isFullScreen() const { return QMainWindow::isFullScreen(); }
    void toggleFullScreen(QObject* sender = nullptr);
    // Whether full screen hides the toolbar until the pointer reaches the top edge (the delegate's presentation
    // options ask for it).
    bool isAutoHidingToolbar() const { return m_autoHidingToolbar; }

    // --- Tabs ---
    // The window's tab group, made on first use with this window alone in it.
    WindowTabGroup* tabGroup();
    // Waiting out of sight behind the tab shown of its group.
    bool isBackgroundTab() const;
    // The tab bar over the content while the window's group holds more than one window; null until then.
    QTabBar* tabBar() const { return m_tabBar; }
    // The user's wish for new windows (WindowTabbingPreferenceKey in the user defaults).
    static WindowUserTabbingPreference userTabbingPreference();
    // --- Zoom ---
    // Between the standard frame (the delegate's, else the screen's available area) and the frame the user gave the
    // window; the top-left corner stays unless the frame would leave the screen.
    void performZoom(QObject* sender = nullptr);

    // The per-event update: validates the visible toolbar items.
    void updateWindow();

    QString responderName() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Application;
    friend class WindowController;
    friend class WindowTabGroup;
    void setWindowController(WindowController* controller);
    void replayUndo(bool undoing);
    bool shouldClose();
    void noteBecameKey();
    void noteResignedKey();
    void noteBecameMain();
    void noteResignedMain();
    void rebuildTitlebarAccessories();
    // Shows the group's tabs over the content (or hides the bar while the window is alone).
    void refreshTabBar();
    void leaveTabGroup(bool reveal);
    // Toolbars added later go above the tab strip, so that the tabs stay right over the content.
    void addToolBarAboveTabs(QToolBar* bar);
    void beginAutoHidingToolbar();
    void endAutoHidingToolbar();
    void revealAutoHiddenToolbar();
    void concealAutoHiddenToolbar();
    void placeToolbarRevealStrip();

    QString m_representedFilename;
    QString m_restorationIdentifier;
    WindowDelegate* m_delegate = nullptr;
    QPointer<WindowController> m_windowController;
    QPointer<ViewController> m_contentViewController;
    QPointer<Toolbar> m_toolbar;
    QList<QPointer<ViewController>> m_titlebarAccessories;
    QWidget* m_accessoryStrip = nullptr;
    std::shared_ptr<WindowTabGroup> m_tabGroup;
    QToolBar* m_tabStrip = nullptr;
    QTabBar* m_tabBar = nullptr;
    QPointer<QWidget> m_toolbarRevealStrip;
    bool m_autoHidingToolbar = false;
    QPointer<Window> m_attachedSheet;
    QPointer<Window> m_sheetParent;
    QPointer<QWidget> m_firstResponder;
    Appearance m_appearance = Appearance::System;
    bool m_releasedWhenClosed = false;
    bool m_closing = false;
    bool m_excludedFromWindowsMenu = false;
    bool m_togglingFullScreen = false;
    QRect m_userFrame; // before Zoom went to the standard frame
};

} // namespace kit
