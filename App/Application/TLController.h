#pragma once

#include "App/Application/TLMainMenu.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskJS/VJSMenuController.h"
#include "Frameworks/VeskUI/VUIController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/MenuDelegate.h"

#include <QList>
#include <QStringList>

#include <memory>

class TLAboutPanelController;
class TLDocumentController;
class TLSecurityScopedBookmarkCache;

namespace kit {
class Document;
}

// The application's delegate and the last link of the responder chain: it wires the services together while the
// application launches, answers requests to open files and an untitled document, applies the appearance, validates
// its menu items, shows the About panel and flushes state at quit.
//
// One per process (the first made is shared); it owns the main menu and the bookmark cache. Main thread only.
class TLController : public VUIController,
                     public kit::MenuDelegate,
                     public VJSMenuControllerDelegate,
                     public VIInspectorRegistryDelegate {
public:
    TLController();
    ~TLController() override;

    static TLController* sharedController();

    // Once per process: the shared print info, the App Intents environment.
    static void initialize();
    // There is no App Intents service on this desktop: nothing to install.
    static void initializeAppIntentEnvironment() {}

    const TLMainMenu& mainMenu() const { return m_menu; }
    TLSecurityScopedBookmarkCache* attachmentBookmarkCache() const { return m_attachmentBookmarkCache.get(); }
    // True with a current document whose outline has not the restricted (OPML) feature set.
    bool shouldEnableSaveDocumentAsTemplate() const;

    // --- Application delegate ---
    void applicationWillFinishLaunching(kit::Application& application) override;
    void applicationDidFinishLaunching(kit::Application& application) override;
    void applicationDidFinishRestoringWindows();
    bool applicationOpenUntitledFile(kit::Application& application) override;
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

    // --- Menus ---
    bool menuHasKeyEquivalent(kit::Menu&, const QKeySequence&) override { return false; }
    // The sorting and columns submenus are filled by the main window's controllers (emptied without one).
    void menuNeedsUpdate(kit::Menu& menu) override;
    bool validateMenuItem(kit::MenuItem& item) override;
    void showAboutPanel();
    void _updateAppAppearance();
    void _showIntroAndReleaseNotesIfNeeded();
    void _clearMenuItems();
    static void _handleLogEvent(const QString& text);

    // --- Automation menu ---
    void menuControllerDidPerformAction(const QString& action, const kit::Error& error) override;

    // --- Inspector registries: each document window has its own ---
    VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window) override;
    kit::Window* windowForInspectorRegistry(const VIInspectorRegistry* registry) override;
    bool shouldLoadInspectorWithIdentifier(const QString& identifier, const VIInspectorRegistry* registry) override;

protected:
    std::unique_ptr<VAAboutPanelController> makeAboutPanelController() override;

private:
    void replyToOpenOrPrint(bool success);
    void addPluginHelpItems();

    TLMainMenu m_menu;
    std::unique_ptr<kit::Menu> m_ownedMainMenu;
    std::unique_ptr<TLSecurityScopedBookmarkCache> m_attachmentBookmarkCache;
    std::unique_ptr<TLDocumentController> m_ownedDocumentController;
    kit::ObserverToken m_windowWillCloseObservation;
    kit::ObserverToken m_restoringObservation;
    kit::ObserverToken m_appearanceObservation;
    QList<bool> m_openReplies;
};
