/*
 * Runs the application from launch to quit: it builds the main menu, names the actions behind its
 * items, and serves as delegate of the application, of several menus, of the script menu and of
 * the inspector registries. The constructor makes the menu and the actions,
 * applicationWillFinishLaunching installs delegates and observers, and
 * applicationDidFinishLaunching does what needs the finished menu. Files to open go through
 * _openFileAndReply, which answers the application for each path. These steps share the menu
 * pointers kept in m_menu, and the destructor takes the controller out of the shared objects that
 * point to it.
 */
#include "App/Application/TLController.h"

#include "App/AppleScript/TLApplicationScripting.h"
#include "App/Application/AppleEventManager.h"
#include "App/Application/TLAboutPanelController.h"
#include "App/Application/TLSecurityScopedBookmarkCache.h"
#include "App/Collaboration/CollaborationClientSetup.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Documents/TLOutlineDocument.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsController.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsWindowController.h"
#include "App/Preferences/TLGeneralPreferences.h"
#include "App/Preferences/TLPreferenceController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/LinkBack/LinkBack.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBLoadActions.h"
#include "Frameworks/VeskJS/PlugInActionKeyboardShortcuts.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"
#include "Frameworks/VeskJS/VJSSimpleNotificationDelegate.h"
#include "Frameworks/VeskJS/VJSURLDownloader.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Document.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SharingService.h"
#include "Platform/Kit/Window.h"

#include <algorithm>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcController, "tandrel.app.controller")

const QString windowControllerWillCloseNotification = QStringLiteral("TLWindowControllerWillClose");
const QString openPluginHelpAction = QStringLiteral("showPlugInHelp:");

quint32 scriptEventClass() {
    return AppleEventManager::fourCharCode("ascr");
}
quint32 commentEventID() {
    return AppleEventManager::fourCharCode("cmnt");
}

// The shortcuts in force are applied to the menus and outline views as soon as the main menu is complete.
const bool keyboardShortcutsRegistered =
    VBRegisterLoadAction("KeyboardShortcutsController", [] { KeyboardShortcutsController::sharedController(); });

} // namespace

TLController::TLController() {
    // The process-wide set-up comes before the menu and the actions; a second controller in the
    // same process finds it done.
    initialize();
    VIInspectorRegistry::setDelegate(this);
    m_menu = TLMainMenu::make();
    // m_ownedMainMenu owns the menu and m_menu refers into it, so the application's own pointers,
    // set below, must be cleared before this controller's members go. The destructor does that.
    m_ownedMainMenu.reset(m_menu.mainMenu.data());
    kit::Application::shared().setMainMenu(m_menu.mainMenu);
    kit::Application::shared().setWindowsMenu(m_menu.windowsMenu);
    addAction(QStringLiteral("showAboutPanel:"), [this](QObject*) { showAboutPanel(); });
    // Does nothing when sent; validateMenuItem hides and disables the item that carries this
    // action.
    addAction(QStringLiteral("showIntro:"), [](QObject*) {});
    addAction(QStringLiteral("showPreferencesPanel:"), [this](QObject*) { showPreferencesPanel(); });
    addAction(QStringLiteral("editKeyboardShortcuts:"), [this](QObject*) { editKeyboardShortcuts(); });
    addAction(QStringLiteral("showReleaseNotes:"), [this](QObject*) { showReleaseNotes(); });
    // Built-in documents: the menu item names the resource.
    addAction(QStringLiteral("_showDocumentNamed:"), [this](QObject* sender) {
        if (auto* item = qobject_cast<kit::MenuItem*>(sender))
            _showDocumentNamed(item->representedObject().toString());
    });
    addAction(QStringLiteral("toggleTypewriterMode:"),
              [](QObject*) { TLOutlineView::setUseTypewriterMode(!TLOutlineView::useTypewriterMode()); });
    addAction(QStringLiteral("openConnectedFoldersWindow:"),
              [](QObject*) { openConnectedFoldersWindow(VUIConnectedFolderUse::Documents); });
    addAction(openPluginHelpAction, [this](QObject* sender) {
        // The address was put on the item by addPluginHelpItems; a sender that isn't a menu item
        // carries none and is ignored.
        if (auto* item = qobject_cast<kit::MenuItem*>(sender))
            openURL(item->representedObject().toUrl());
    });
}

TLController::~TLController() {
    // The shortcuts window and the preferences go first, while the menus and the delegates are
    // still in place.
    m_keyboardShortcutsWindowController.reset();
    TLPreferenceController::releaseSharedPreferenceController();
    if (m_menu.keepSortedMenu)
        m_menu.keepSortedMenu->setDelegate(nullptr);
    if (m_menu.sortOnceMenu)
        m_menu.sortOnceMenu->setDelegate(nullptr);
    if (m_menu.showColumnsMenu)
        m_menu.showColumnsMenu->setDelegate(nullptr);
    if (m_menu.fileMenu)
        m_menu.fileMenu->setDelegate(nullptr);
    if (m_menu.fontMenu)
        m_menu.fontMenu->setDelegate(nullptr);
    // Shared registrations are cleared only where they still point here, so a controller that has
    // taken over since keeps its own.
    if (VJSMenuController::shared().delegate() == this)
        VJSMenuController::shared().setDelegate(nullptr);
    if (VIInspectorRegistry::delegate() == this)
        VIInspectorRegistry::setDelegate(nullptr);
    if (TLOutline::scriptingContextCreator() == this)
        TLOutline::setScriptingContextCreator(nullptr);
    AppleEventManager::shared().removeEventHandler(scriptEventClass(), commentEventID());
    // The application may be gone by now, so its existence is tested before shared() is asked. Its
    // menus are cleared only if they are still ours, and before the owned menu is deleted with the
    // members.
    if (kit::Application::exists() && kit::Application::shared().windowsMenu() == m_menu.windowsMenu)
        kit::Application::shared().setWindowsMenu(nullptr);
    if (kit::Application::exists() && kit::Application::shared().mainMenu() == m_menu.mainMenu)
        kit::Application::shared().setMainMenu(nullptr);
    if (kit::Application::exists() && kit::Application::shared().delegate() == this)
        kit::Application::shared().setDelegate(nullptr);
}

// Null when there is no shared controller, since dynamic_cast of a null pointer gives null, and
// also when it is of another class.
TLController* TLController::sharedController() {
    return dynamic_cast<TLController*>(VAController::sharedController());
}

void TLController::initialize() {
    // The flag is set before the work, so the registrations below run once in the process however
    // many controllers are made.
    static bool done = false;
    if (done)
        return;
    done = true;
    TLUTI::registerTypes();
    // The main bundle's declarations go over the model's (they add the desktop's MIME types).
    kit::TypeIdentifierRegistry::shared().registerTypesFromBundle(*kit::Bundle::mainBundle());
    setupSharedPrintInfo();
    VJSRemoteScriptInvocation::setMakeTemporaryEnvironmentForExternalScriptBlock(
        &TLController::makeTemporaryEnvironmentForExternalScript);
    initializeAppIntentEnvironment();
}

// --- Launching ---

void TLController::registerSharingServices() {
    // Share offers mail on every desktop; a second launch in one process (tests) adds it once.
    for (const auto& service : kit::SharingService::sharingServicesForItems({QString()}))
        if (service->name() == QLatin1String("mail"))
            return;
    // Reached only when no service named "mail" was offered for the sample text item.
    kit::SharingService::registerService(kit::SharingService::makeMailService());
}

void TLController::applicationWillFinishLaunching(kit::Application& application) {
    VUIController::applicationWillFinishLaunching(application);
    TLOutline::setScriptingContextCreator(this);
    setupFolderRegistry();
    VJSMenuController::shared().setDelegate(this);
    VJSSimpleNotificationDelegate::useSimpleNotificationDelegate();
    VJSURLDownloader::setUrlScheme(kit::Bundle::mainBundle()->bundleIdentifier());
    setupShortcutEditor();
    // A document controller made earlier, whichever class it has, is kept; one is made and owned
    // here only when the process has none.
    if (!TLDocumentController::sharedDocumentController() && !kit::DocumentController::exists())
        m_ownedDocumentController = std::make_unique<TLDocumentController>();

    m_windowWillCloseObservation = kit::NotificationCenter::defaultCenter().addObserver(
        windowControllerWillCloseNotification, nullptr, [this](const kit::Notification&) { _clearMenuItems(); }, this);
    m_restoringObservation = kit::NotificationCenter::defaultCenter().addObserver(
        kit::ApplicationDidFinishRestoringWindowsNotification, nullptr,
        [this](const kit::Notification&) { applicationDidFinishRestoringWindows(); }, this);
    // value(0) gives an empty text when the event came without parameters, so such an event logs
    // an empty line.
    AppleEventManager::shared().setEventHandler(
        scriptEventClass(), commentEventID(),
        [](const QVariantList& parameters) { _handleLogEvent(parameters.value(0).toString()); });
    // Each of these pointers may be null and is tested. Once set, the menus call menuNeedsUpdate
    // and menuWillOpen here, which tell them apart by address.
    if (m_menu.keepSortedMenu)
        m_menu.keepSortedMenu->setDelegate(this);
    if (m_menu.sortOnceMenu)
        m_menu.sortOnceMenu->setDelegate(this);
    if (m_menu.showColumnsMenu)
        m_menu.showColumnsMenu->setDelegate(this);
    if (m_menu.fileMenu)
        m_menu.fileMenu->setDelegate(this);
    if (m_menu.fontMenu)
        m_menu.fontMenu->setDelegate(this);

    m_attachmentBookmarkCache = std::make_unique<TLSecurityScopedBookmarkCache>();
    registerSharingServices();

    m_appearanceObservation = TLGeneralPreferences::appearanceKindPreference()->observe(
        [this](const VFPreference&) { _updateAppAppearance(); });
    // The observation reports later changes; this call applies the value already stored.
    _updateAppAppearance();
}

void TLController::applicationDidFinishLaunching(kit::Application& application) {
    if (m_menu.sortOnceMenu) {
        if (kit::MenuItem* holder = m_menu.sortOnceMenu->itemInSupermenu()) {
            holder->setAction(QStringLiteral("doNothing_sortOnce:"));
            holder->setTarget(nullptr);
        }
    }
    // Collaboration is off unless switched on: an unset default gives an invalid QVariant, which
    // counts as false, and the item is hidden. A stored true leaves the item as it is.
    const QVariant collaboration = kit::UserDefaults::standard().value(QStringLiteral("GroupActivitiesCollaboration"));
    if (!(collaboration.isValid() ? collaboration.toBool() : false) && m_menu.collaborateMenuItem)
        m_menu.collaborateMenuItem->setHidden(true);
    if (m_menu.linkBackEditMenuItem)
        m_menu.linkBackEditMenuItem->setTitle(LinkBackEditNoneMenuTitle());
    if (m_menu.linkBackBreakMenuItem)
        m_menu.linkBackBreakMenuItem->setTitle(LinkBackBreakNoneMenuTitle());

    VUIController::applicationDidFinishLaunching(application);

    // The plug-in help items and the script menu go in before the load actions run below, so that
    // the shortcuts are applied to a menu that already holds them.
    addPluginHelpItems();
    VJSMenuController::installMenuInMainMenu();
    CollaborationClientSetup::beginWatchingGroupActivities();
    TLInstallScripting();
    // Early set-up that needs the finished main menu (the keyboard shortcuts in force).
    VBInvokeRegisteredLoadActions();
    // On a later turn, as a later launch's actions arrive.
    for (const QString& action : std::exchange(m_launchActions, {}))
        kit::runOnMainAsync([action] { kit::Application::shared().sendAction(action, nullptr, nullptr); });
}

// Launch actions still waiting take the place of the untitled document;
// applicationDidFinishLaunching empties the list when it schedules them.
bool TLController::applicationShouldOpenUntitledFile(kit::Application&) {
    return m_launchActions.isEmpty();
}

std::unique_ptr<kit::Menu> TLController::applicationDockMenu(kit::Application&) {
    // Dock menu items, looked up once.
    static const QString newOutline = kit::localized(QStringLiteral("New Outline"));
    static const QString open = kit::localized(QStringLiteral("Open…"));
    // A new menu at each call, since the caller takes ownership; only the titles are kept between
    // calls.
    auto menu = std::make_unique<kit::Menu>();
    menu->addItem(newOutline, QStringLiteral("newDocument:"));
    menu->addItem(open, QStringLiteral("openDocument:"));
    return menu;
}

// Puts the help entries of the export plug-ins where the placeholder item stands. With the
// placeholder at index 6 and two entries, they take 6 and 7 in the order given. Without a
// placeholder that sits in a menu, nothing happens.
void TLController::addPluginHelpItems() {
    kit::MenuItem* placeholder = m_menu.pluginHelpPlaceholderMenuItem;
    kit::Menu* menu = placeholder ? placeholder->menu() : nullptr;
    if (!menu)
        return;
    const int index = menu->indexOfItem(placeholder);
    menu->removeItem(placeholder);
    // Counted after the placeholder is gone, so an unchanged count below means that no entry was
    // added.
    const int count = menu->numberOfItems();
    int at = index;
    for (const QVariantMap& entry : TLXSLPlugin::helpMenuEntries()) {
        auto* item = new kit::MenuItem(entry.value(QStringLiteral("title")).toString(), openPluginHelpAction);
        item->setRepresentedObject(entry.value(QStringLiteral("url")));
        item->setTarget(this);
        menu->insertItem(item, at++);
    }
    // With no entry added, the item just above the placeholder's old place goes too: for a
    // placeholder at index 6 that is item 5. At index 0 there is none above, and the test keeps
    // the index from becoming -1.
    if (menu->numberOfItems() == count && index > 0)
        menu->removeItemAtIndex(index - 1);
}

void TLController::applicationDidFinishRestoringWindows() {
    _showIntroAndReleaseNotesIfNeeded();
}

void TLController::_showIntroAndReleaseNotesIfNeeded() {
    checkMessageOfTheDay();
}

// --- Open requests ---

void TLController::replyToOpenOrPrint(bool success) {
    // Kept in the order sent, one entry for each reply, beside the answer that goes to the
    // application.
    m_openReplies.append(success);
    kit::Application::shared().replyToOpenOrPrint(success);
}

void TLController::openFiles(kit::Application&, const QStringList& paths) {
    // The paths are handled one by one: a failure is answered for its own path and the rest still
    // go ahead.
    for (const QString& path : paths)
        _openFileAndReply(path);
}

// Turns one path into an opened document, a plug-in installation or a refusal. The type decides:
// an export plug-in asks the user first, a template gives an untitled document, and the rest go to
// the document controller. The branch taken sends the reply, directly or through
// _didAttemptToOpenDocument.
void TLController::_openFileAndReply(const QString& givenPath) {
    if (kit::Paths::pathExtension(givenPath).isEmpty()) {
        replyToOpenOrPrint(false);
        // Nothing else would tell the user: no window opens, and on Linux no system message follows the reply.
        kit::Error error = kit::Error::make(
            kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
            kit::localizedFormat(QStringLiteral("The document “%@” could not be opened."),
                                 {kit::Paths::lastPathComponent(givenPath)}),
            kit::localized(QStringLiteral("Tandrel tells a document's kind by the extension of its file name, and "
                                          "this file has none.")));
        error.setUserInfoValue(kit::FilePathErrorKey, givenPath);
        kit::Application::shared().presentError(error);
        return;
    }
    // QFileInfo doesn't expand a leading tilde, so this is done before the file is looked at.
    const QString path = kit::Paths::expandingTilde(givenPath);
    const QFileInfo info(path);
    // The model's own types are asked first, by the extension and whether the path is a directory;
    // the registry is the fallback when they give no type.
    QString type = TLUTI::typeForFilenameExtension(kit::Paths::pathExtension(path), info.isDir());
    if (type.isEmpty())
        type = kit::TypeIdentifierRegistry::shared().typeForFileURL(QUrl::fromLocalFile(path));
    // Symbolic links are resolved, so that a document reached by two paths gets one URL.
    // canonicalFilePath gives an empty string for a missing file, which therefore keeps its plain
    // path in the URL.
    const QString resolved = info.exists() ? info.canonicalFilePath() : path;
    const QUrl url = QUrl::fromLocalFile(resolved);
    TLDocumentController* documents = TLDocumentController::sharedDocumentController();

    if (type == TLUTI::tlxsl()) {
        auto alert = kit::Alert::make();
        alert->setMessageText(kit::localized(QStringLiteral("Install Plugin")));
        alert->setInformativeText(kit::localizedFormat(
            QStringLiteral("Would you like to install \"%@\" into the Plug-Ins directory?  (You will also need to "
                           "relaunch Tandrel so it can start using the new plug-in.)"),
            {kit::Paths::lastPathComponent(resolved)}));
        alert->addButtonWithTitle(
            kit::formatString(kit::localized(QStringLiteral("Install and Quit")), {QStringLiteral("Tandrel")}));
        alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
        // The question is modal and holds this method until it is answered. The reply below is
        // true for both buttons, as the request itself has been dealt with; an installation may
        // still be going on then.
        const int response = alert->runModal();
        if (response == kit::ModalResponse::AlertFirstButton && documents) {
            // Quit once the install has finished, which may wait for the replace question.
            documents->copyXSLPluginToPluginsDirectory(url, [](bool) { kit::Application::shared().terminate(); });
        }
        replyToOpenOrPrint(true);
        return;
    }
    // Tested only here, since the plug-in question above can be put without a document controller.
    if (!documents) {
        replyToOpenOrPrint(false);
        return;
    }
    // A template serves as the model for a new untitled document. This call returns its outcome at
    // once, so the reply goes out before the method ends; other documents, below, report through a
    // completion.
    if (TLBook::isTemplateType(type)) {
        kit::Error error;
        auto document = documents->openUntitledDocumentWithContentsOfURL(url, true, &error);
        _didAttemptToOpenDocument(document, {}, error);
        return;
    }
    documents->openDocumentWithContentsOfURL(
        url, true, [this](const std::shared_ptr<kit::Document>& document, bool, const kit::Error& error) {
            // The document controller has shown the error already.
            _didAttemptToOpenDocument(document, {}, error, true);
        });
}

// Sends the reply for one opening. The error alone decides: a null error is success, and the
// document and the text aren't looked at. errorWasPresented keeps the user from seeing the same
// message twice.
void TLController::_didAttemptToOpenDocument(const std::shared_ptr<kit::Document>&, const QString&,
                                             const kit::Error& error, bool errorWasPresented) {
    if (!error.isNull()) {
        replyToOpenOrPrint(false);
        if (!errorWasPresented)
            kit::Application::shared().presentError(error);
        return;
    }
    replyToOpenOrPrint(true);
}

// Brings up the open panel in place of an untitled document, unless a panel is already up. The
// state is read again after the action, because the document controller must be told whether the
// panel is still running at that point. The answer is true in either case, also without a document
// controller.
bool TLController::applicationOpenUntitledFile(kit::Application& application) {
    TLDocumentController* documents = TLDocumentController::sharedDocumentController();
    if (documents && !documents->openPanelInProgress()) {
        application.sendAction(QStringLiteral("openDocument:"), documents, nullptr);
        documents->openUntitledDocumentIfPanelEndsWithoutDocument(documents->openPanelInProgress());
    }
    return true;
}

// --- Quitting ---

kit::TerminateReply TLController::applicationShouldTerminate(kit::Application& application) {
    TLDocumentController* documents = TLDocumentController::sharedDocumentController();
    // Asked first, so that a refusal in the review of the open links cancels quitting before a
    // recording is stopped.
    if (documents && documents->hasOpenLinkBacks() && !documents->reviewOpenLinkBacks())
        return kit::TerminateReply::TerminateCancel;
    if (documents && documents->recordingDocument()) {
        // A running recording goes into its document first; then quitting asks again, now about that document.
        documents->stopRecordingWithCompletionBlock([app = &application] {
            kit::runOnMainAsync([app] { app->terminate(nullptr); });
        });
        // The reply is due now while the recording ends through its block, so this request is
        // cancelled. The later terminate starts the whole check again, open links included.
        return kit::TerminateReply::TerminateCancel;
    }
    return VUIController::applicationShouldTerminate(application);
}

void TLController::applicationWillTerminate(kit::Application& application) {
    // Written out before the base class does its part of the shutdown. The cache is null if
    // launching never reached the step that makes it.
    if (m_attachmentBookmarkCache)
        m_attachmentBookmarkCache->flushToDisk();
    VUIController::applicationWillTerminate(application);
}

// --- Appearance ---

void TLController::_updateAppAppearance() {
    // Any stored number other than 0, 1 and 2 leaves the appearance as it was; it does not fall
    // back to the system's.
    switch (TLGeneralPreferences::appearanceKindPreference()->integerValue()) {
    case 0:
        kit::Application::shared().setAppearance(kit::Appearance::System);
        break;
    case 1:
        kit::Application::shared().setAppearance(kit::Appearance::Light);
        break;
    case 2:
        kit::Application::shared().setAppearance(kit::Appearance::Dark);
        break;
    default:
        break;
    }
}

// --- Menus ---

bool TLController::validateMenuItem(kit::MenuItem& item) {
    // The mark is set at validation, so it follows the setting however that was changed.
    if (item.action() == QStringLiteral("toggleTypewriterMode:")) {
        item.setState(TLOutlineView::useTypewriterMode() ? kit::ControlState::On : kit::ControlState::Off);
        return true;
    }
    if (item.action() == QStringLiteral("showIntro:")) {
        item.setHidden(true);
        return false;
    }
    return true;
}

void TLController::showPreferencesPanel() {
    TLPreferenceController::sharedPreferenceController().showPreferencesPanel(nullptr);
}

// Loads the shortcuts window at first need and keeps it for later calls. On failure the error is
// shown and the pointer stays null, so the next request tries to load it again.
bool TLController::makeKeyboardShortcutsWindowController() {
    if (m_keyboardShortcutsWindowController)
        return true;
    kit::Error error;
    m_keyboardShortcutsWindowController.reset(kit::SceneRegistry::shared().loadSceneAs<KeyboardShortcutsWindowController*>(
        QStringLiteral("KeyboardShortcutsWindowController"), {}, &error));
    if (!m_keyboardShortcutsWindowController)
        kit::Application::shared().presentError(error);
    return m_keyboardShortcutsWindowController != nullptr;
}

void TLController::editKeyboardShortcuts() {
    if (!makeKeyboardShortcutsWindowController())
        return;
    if (kit::Window* window = m_keyboardShortcutsWindowController->window())
        window->makeKeyAndOrderFront(nullptr);
}

// Shows the shortcuts window over the given one, or wherever it stands when none is given. On
// Wayland the relation between the two is set before showing. Elsewhere the window is shown first
// and then moved, so the position is worked out from the frame it has once shown.
void TLController::showKeyboardShortcutsAboveWindow(kit::Window* above) {
    if (!makeKeyboardShortcutsWindowController())
        return;
    kit::Window* shortcuts = m_keyboardShortcutsWindowController->window();
    if (above && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        // Wayland leaves placement to the compositor; a window transient for another opens over it.
        shortcuts->winId();
        // winId() makes Qt create the native window; until that has happened windowHandle() may be
        // null, and the transient parent could not be set.
        above->winId();
        shortcuts->windowHandle()->setTransientParent(above->windowHandle());
        editKeyboardShortcuts();
        return;
    }
    editKeyboardShortcuts();
    if (!above || !shortcuts)
        return;
    if (const std::optional<QPoint> topLeft = keyboardShortcutsTopLeftAboveWindow(
            above->frame(), above->contentLayoutRect().height(), shortcuts->frame()))
        shortcuts->setFrameTopLeftPoint(*topLeft);
}

std::optional<QPoint> TLController::keyboardShortcutsTopLeftAboveWindow(const QRect& windowFrame, int contentHeight,
                                                                        const QRect& shortcutsFrame) {
    // Without a window, or already over it (its origin, the bottom-left corner, inside), the window stays where the
    // user or the compositor put it.
    if (windowFrame.isEmpty() || windowFrame.contains(shortcutsFrame.bottomLeft()))
        return std::nullopt;
    // The top edge goes 5 points above the top of the content, over the bottom of the title bar.
    const int titleBar = windowFrame.height() - contentHeight;
    // Centred across the window, with y growing downwards. A window at (100, 50) of 800 by 600
    // with 572 of content has a title bar of 28; a shortcuts window 400 wide then gets x = 100 +
    // 400 - 200 = 300 and y = 50 + 28 - 5 = 73.
    return QPoint(windowFrame.x() + windowFrame.width() / 2 - shortcutsFrame.width() / 2,
                  windowFrame.y() + titleBar - 5);
}

void TLController::showReleaseNotes() {
    showMessageOfTheDay(nullptr);
}

bool TLController::shouldEnableSaveDocumentAsTemplate() const {
    TLDocumentController* documents = TLDocumentController::sharedDocumentController();
    auto document = documents ? std::dynamic_pointer_cast<TLOutlineDocument>(documents->currentDocument()) : nullptr;
    // False without a current document, for a document of another class, and for a features type
    // of 1.
    return document && document->supportedFeaturesType() != 1;
}

// Searches a menu and its submenus for a key. A hidden item closes its whole branch, so keys
// inside a hidden submenu don't count. An item with a submenu is judged by the contents, not by a
// key of its own. The search stops at the first match, and an empty menu gives false.
bool TLController::menuHasKeyEquivalent(kit::Menu& menu, const QKeySequence& key) {
    const QList<kit::MenuItem*> items = menu.items();
    return std::any_of(items.begin(), items.end(), [&](kit::MenuItem* item) {
        if (item->isSeparator() || item->isHidden())
            return false;
        if (item->hasSubmenu())
            return menuHasKeyEquivalent(*item->submenu(), key);
        return item->keySequence() == key;
    });
}

// Brings a menu up to date from the controller of the main window. Without a document window the
// sort menus are emptied, since their entries belong to a document. The columns menu is left as it
// is when there is no content controller to rebuild it.
void TLController::menuNeedsUpdate(kit::Menu& menu) {
    kit::Window* window = kit::Application::shared().mainWindow();
    auto* controller = window ? qobject_cast<TLWindowController*>(window->windowController()) : nullptr;
    if (&menu == m_menu.keepSortedMenu.data() || &menu == m_menu.sortOnceMenu.data()) {
        if (controller)
            controller->updateSortingMenu(&menu);
        else
            _clearMenuItems();
    } else if (&menu == m_menu.fileMenu.data()) {
        if (!m_menu.shareMenuItem)
            return;
        // Refreshed before it is counted: the share item is enabled only when its submenu holds
        // something, and it is disabled without a document window.
        if (controller)
            controller->updateShareMenuItem();
        kit::Menu* share = m_menu.shareMenuItem->submenu();
        m_menu.shareMenuItem->setEnabled(controller && share && share->numberOfItems() > 0);
    } else if (&menu == m_menu.showColumnsMenu.data()) {
        if (TLContentViewController* content = controller ? controller->tlContentViewController() : nullptr)
            content->rebuildColumnsSubmenu(&menu);
    }
}

// Sets the font menu's trait items by what the outline view allows for the selected nodes. It
// works from the key window, because the keyboard focus matters here, while menuNeedsUpdate works
// from the main window.
void TLController::menuWillOpen(kit::Menu& menu) {
    if (&menu != m_menu.fontMenu.data())
        return;
    kit::Window* window = kit::Application::shared().keyWindow();
    auto* controller = window ? qobject_cast<TLWindowController*>(window->windowController()) : nullptr;
    TLContentViewController* content = controller ? controller->tlContentViewController() : nullptr;
    TLOutlineView* view = content ? content->outlineView() : nullptr;
    QWidget* focus = window->firstResponder();
    // The trait items are changed only while the focus is in the outline view or in a widget
    // inside it; with the focus elsewhere they keep the state they had.
    if (!view || !focus || (focus != view && !view->isAncestorOf(focus)))
        return;
    // Read once, so that the items are judged against the same selection.
    const QList<TLItemTreeNode*> nodes = view->selectedNodeArray();
    for (kit::MenuItem* item : menu.items())
        if (item->action() == QLatin1String("addFontTrait:"))
            item->setEnabled(view->defaultValidateAction(item->action(), nodes));
}

// Takes out what a document window put into the menus. It runs when a window controller announces
// its closing, and when a sort menu is opened without a document window.
void TLController::_clearMenuItems() {
    if (m_menu.keepSortedMenu)
        m_menu.keepSortedMenu->removeAllItems();
    if (m_menu.sortOnceMenu)
        m_menu.sortOnceMenu->removeAllItems();
    if (m_menu.showColumnsMenu) {
        // The first three items stay. Removal goes from the end, so the indices of the items still
        // to be looked at don't shift: of five items, index 4 goes and then index 3.
        while (m_menu.showColumnsMenu->numberOfItems() > 3)
            m_menu.showColumnsMenu->removeItemAtIndex(m_menu.showColumnsMenu->numberOfItems() - 1);
    }
}

void TLController::_handleLogEvent(const QString& text) {
    qCInfo(lcController).noquote() << text;
}

// A failed script action is shown to the user; a successful one passes in silence.
void TLController::menuControllerDidPerformAction(const QString&, const kit::Error& error) {
    if (!error.isNull())
        kit::Application::shared().presentError(error);
}

void TLController::setupShortcutEditor() {
    PlugInActionKeyboardShortcuts::setEditorImplementation(std::make_shared<ShortcutRecorderEditor>());
}

// --- About panel ---

std::unique_ptr<VAAboutPanelController> TLController::makeAboutPanelController() {
    // showAboutPanel casts the panel controller to this class without a check, so the class made
    // here and the cast there must change together.
    return std::make_unique<TLAboutPanelController>();
}

void TLController::showAboutPanel() {
    auto& panel = static_cast<TLAboutPanelController&>(aboutPanelController());
    panel.setTagLine(kit::localized(QStringLiteral("Your thoughts, in order.")));
    // This is HTML, because creditsHTML inserts it unescaped. The four links fill the four marks
    // in order, so a translation has to keep that number of marks.
    panel.setThanksLine(
        kit::localizedFormat(QStringLiteral("Thanks to %@, %@, %@, and %@."),
                             {QStringLiteral("<a href='help:anchor:multimarkdown'>MultiMarkDown</a>"),
                              QStringLiteral("<a href='help:anchor:shortcutrecorder'>ShortcutRecorder</a>"),
                              QStringLiteral("<a href='help:anchor:highlightjs'>highlight.js</a>"),
                              QStringLiteral("<a href='help:anchor:linkback'>LinkBack</a>")}));
    panel.showAboutPanel();
}

// --- Inspector registries

VIInspectorRegistry* TLController::inspectorRegistryForWindow(kit::Window* window) {
    // Null for no window, and for a window whose controller is not a TLWindowController.
    auto* windowController = window ? qobject_cast<TLWindowController*>(window->windowController()) : nullptr;
    return windowController ? windowController->inspectorRegistry() : nullptr;
}

// The reverse of inspectorRegistryForWindow: it walks the window controllers of the open documents
// and takes the first whose registry is the one given. Controllers whose window isn't loaded are
// passed over, and null is the answer when none matches.
kit::Window* TLController::windowForInspectorRegistry(const VIInspectorRegistry* registry) {
    if (!registry)
        return nullptr;
    for (const std::shared_ptr<kit::Document>& document : kit::DocumentController::shared().documents())
        for (kit::WindowController* controller : document->windowControllers())
            if (auto* windowController = qobject_cast<TLWindowController*>(controller))
                if (windowController->inspectorRegistry() == registry && windowController->isWindowLoaded())
                    return windowController->window();
    return nullptr;
}

// One inspector is kept out by its identifier; the rest are loaded, whichever registry asks.
bool TLController::shouldLoadInspectorWithIdentifier(const QString& identifier, const VIInspectorRegistry*) {
    return identifier != QStringLiteral("com.veskgroup.framework.VeskJS.inspector.handler");
}
