#pragma once

#include "App/Application/TLMainMenu.h"
#include "Frameworks/TLModel/TLScriptingContextCreation.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskJS/VJSMenuController.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Frameworks/VeskUI/VUIController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/MenuDelegate.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <QPoint>
#include <QRect>

class KeyboardShortcutsWindowController;
class TLAboutPanelController;
class TLDocument;
class TLDocumentController;
class TLSecurityScopedBookmarkCache;
class VJSEnvironment;

namespace kit {
class Alert;
class Document;
class Window;
} // namespace kit

// The delegate of the alert shown when a linked row is not available: its help button shows the alert's anchor.
class TLControllerAlertHelper {
public:
    // Sends showHelp: to the application with the alert's help anchor (when it has one); answers true.
    bool alertShowHelp(kit::Alert& alert);
};

// The application's delegate and the last link of the responder chain: it wires the services together while the
// application launches, answers requests to open files and an untitled document, applies the appearance, validates
// its menu items, shows the About panel and flushes state at quit.
//
// One per process (the first made is shared); it owns the main menu and the bookmark cache. Main thread only.
class TLController : public VUIController,
                     public kit::MenuDelegate,
                     public VJSMenuControllerDelegate,
                     public VIInspectorRegistryDelegate,
                     public TLScriptingContextCreation {
public:
    TLController();
    ~TLController() override;

    static TLController* sharedController();

    // Once per process: the shared print info, the App Intents environment.
    static void initialize();
    // Registers the application's actions and, on a later turn of the main loop, sets the script engine's
    // action hooks (App/Automation).
    static void initializeAppIntentEnvironment();

    const TLMainMenu& mainMenu() const { return m_menu; }
    TLSecurityScopedBookmarkCache* attachmentBookmarkCache() const { return m_attachmentBookmarkCache.get(); }
    // True with a current document whose outline has not the restricted (OPML) feature set.
    bool shouldEnableSaveDocumentAsTemplate() const;

    // --- Application delegate ---
    void applicationWillFinishLaunching(kit::Application& application) override;
    void applicationDidFinishLaunching(kit::Application& application) override;
    void applicationDidFinishRestoringWindows();
    bool applicationOpenUntitledFile(kit::Application& application) override;
    // No untitled document when the launch came with desktop actions: they are the launch's request.
    bool applicationShouldOpenUntitledFile(kit::Application& application) override;
    // "New Outline" and "Open…", a new menu each time; the desktop entry offers the same two as its actions.
    std::unique_ptr<kit::Menu> applicationDockMenu(kit::Application& application) override;
    // The actions the launch asked for ("--action"), sent once launching has finished.
    void setLaunchActions(const QStringList& actions) { m_launchActions = actions; }
    void openFiles(kit::Application& application, const QStringList& paths) override;
    kit::TerminateReply applicationShouldTerminate(kit::Application& application) override;
    void applicationWillTerminate(kit::Application& application) override;
    void applicationDidBecomeActive(kit::Application&) override {}
    bool applicationShouldAutomaticallyLocalizeKeyEquivalents() const { return false; }

    void _openFileAndReply(const QString& path);
    void _didAttemptToOpenDocument(const std::shared_ptr<kit::Document>& document, const QString& searchString,
                                   const kit::Error& error, bool errorWasPresented = false);
    // Every reply sent to open requests in this run, in order.
    const QList<bool>& sentOpenReplies() const { return m_openReplies; }

    // --- URLs of our schemes ---
    // "tandrel" or the main bundle's identifier, in any case.
    static bool _isTandrelURLScheme(const QString& scheme);
    // The dispatcher: feedback, help, preference, connected-folder, row, script and collaboration links, decided by
    // the exact path. The sender is the sending application's identifier; empty when unknown (always, here).
    static bool openURL(const QUrl& url, const QString& senderBundleIdentifier, kit::Error* error);
    // URLs of our schemes go to the dispatcher (errors are dropped), others to the desktop's opener.
    bool openURL(const QUrl& url);
    static bool _handleHelpURL(const QUrl& url, kit::Error* error);
    static bool _handleUnsupportedURL(const QUrl& url, kit::Error* error);
    static bool _handleUnsupportedURL(const QUrl& url, const QString& reason, kit::Error* error);
    // "/open": the row link. An unknown row answers true and shows the not-available alert on the next turn.
    static bool handleOpenURL(const QUrl& url, kit::Error* error);
    // Links and files from the command line or a later launch.
    void openURLs(kit::Application& application, const QList<QUrl>& urls) override;

    // --- Connected folders ---
    static void setupFolderRegistry();
    static VUIConnectedFolderRegistry& folderRegistry();
    // The registry for callers that only pass it on (the document controller).
    static VUIConnectedFolderRegistry* opaqueFolderRegistry() { return &folderRegistry(); }
    static void openConnectedFoldersWindow(VUIConnectedFolderUse proposedUseForNewFolders);
    static bool isVeskLink(const QUrl& url);
    // Starts opening the link's document and rows; returns at once. A failure is presented.
    static void handleOpenVeskLink(const QUrl& url);
    // The document (opened, or brought forward when open) then the link's rows; the error of a failure.
    static void openVeskLink(const QUrl& url, std::function<void(const kit::Error& error)> completion);
    // The document the link names, prompting to connect its folder when needed; null when none was opened.
    static void openDocumentForVeskLink(
        const QUrl& url,
        std::function<void(const std::shared_ptr<TLDocument>& document, const kit::Error& error)> completion);

    // --- Documents for scripts and by path ---
    // The document scripts treat as current: the current document, else the document of the frontmost window that
    // can be main and is a document window; null when none.
    static std::shared_ptr<TLDocument> mainDocument();
    // The document open for the path (symbolic links resolved); when none is open and load is true, it is opened
    // and displayed, and the callback gets the result of the open. Otherwise the callback runs at once.
    void documentAtPath(
        const QString& path, bool load,
        std::function<void(const std::shared_ptr<kit::Document>& document, const kit::Error& error)> callback);
    // The application's four-character signature ("CFBundleSignature"); empty when the Info table has none.
    static QString applicationID();

    // --- Menus ---
    // The menus the controller fills are never filled merely to look for a key equivalent; the items they already
    // hold (the File menu's Close, Save, Print…) still answer their keys.
    bool menuHasKeyEquivalent(kit::Menu& menu, const QKeySequence& key) override;
    // The sorting and columns submenus are filled by the main window's controllers (emptied without one).
    void menuNeedsUpdate(kit::Menu& menu) override;
    // The Font menu: its trait items follow the key window's outline view while it has the focus.
    void menuWillOpen(kit::Menu& menu) override;
    bool validateMenuItem(kit::MenuItem& item) override;
    void showAboutPanel();
    // The settings window.
    void showPreferencesPanel();
    // The Keyboard Shortcuts window, made once and brought to the front.
    void editKeyboardShortcuts();
    // The same, placed over the given window when it lies elsewhere.
    void showKeyboardShortcutsAboveWindow(kit::Window* window);
    // Where the Keyboard Shortcuts window goes over a window (screen coordinates, y down): centred on it with its
    // top 5 points above the top of the content, unless its origin already lies inside it or there is no window.
    static std::optional<QPoint> keyboardShortcutsTopLeftAboveWindow(const QRect& windowFrame, int contentHeight,
                                                                     const QRect& shortcutsFrame);
    void showReleaseNotes();
    // Opens a document shipped in the bundle ("tloutline", else "tl3"), or brings it forward when open.
    void _showDocumentNamed(const QString& name);
    KeyboardShortcutsWindowController* keyboardShortcutsWindowController() const {
        return m_keyboardShortcutsWindowController.get();
    }
    void _updateAppAppearance();
    void _showIntroAndReleaseNotesIfNeeded();
    void _clearMenuItems();
    static void _handleLogEvent(const QString& text);

    // --- Script engine ---
    std::unique_ptr<VJSContext> makeScriptingContextForOutline(TLOutline* outline) override;
    // What a script from a link runs against: the main document's environment; null without one.
    VJSEnvironment* defaultScriptingEnvironmentForRemoteScript() const;
    // For a script from outside: a fresh environment for the outline of the document whose environment it was
    // started with (for no outline when that document is gone), named after the document.
    static std::shared_ptr<VJSEnvironment> makeTemporaryEnvironmentForExternalScript(VJSEnvironment* original);

    // Plug-in actions' keyboard shortcuts are edited with the shortcut recorder.
    static void setupShortcutEditor();

    // --- Automation menu ---
    void menuControllerDidPerformAction(const QString& action, const kit::Error& error) override;
    std::unique_ptr<VJSContext> menuControllerDocumentationContext() override;

    // --- Inspector registries: each document window has its own ---
    VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window) override;
    kit::Window* windowForInspectorRegistry(const VIInspectorRegistry* registry) override;
    bool shouldLoadInspectorWithIdentifier(const QString& identifier, const VIInspectorRegistry* registry) override;

protected:
    std::unique_ptr<VAAboutPanelController> makeAboutPanelController() override;

private:
    // The sharing services File > Share and the Share button offer.
    static void registerSharingServices();
    QStringList m_launchActions;
    void replyToOpenOrPrint(bool success);
    bool makeKeyboardShortcutsWindowController();
    void addPluginHelpItems();

    TLMainMenu m_menu;
    std::unique_ptr<kit::Menu> m_ownedMainMenu;
    std::unique_ptr<TLSecurityScopedBookmarkCache> m_attachmentBookmarkCache;
    std::unique_ptr<TLDocumentController> m_ownedDocumentController;
    kit::ObserverToken m_windowWillCloseObservation;
    kit::ObserverToken m_restoringObservation;
    kit::ObserverToken m_appearanceObservation;
    QList<bool> m_openReplies;
    std::unique_ptr<KeyboardShortcutsWindowController> m_keyboardShortcutsWindowController;
};
