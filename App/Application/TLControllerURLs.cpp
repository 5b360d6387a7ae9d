/*
 * Routes every URL the application is asked to open. URLs in the application's own schemes are
 * dispatched by path to help, preferences, scripts, collaboration, linked rows or connected-folder
 * links; the rest go to the base controllers. The result tells whether the URL was taken on, not
 * whether the work succeeded, because several branches finish later on the main loop.
 * Connected-folder links run through a chain of callbacks, from link to file to document to the
 * place inside it, and all of them share one folder registry made on first use.
 */
#include "App/Application/TLController.h"

#include "App/Collaboration/CollaborationClientSetup.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Frameworks/VeskAppKit/VAOK.h"
#include "Frameworks/VeskFoundation/VFQueryString.h"
#include "Frameworks/VeskJS/VJSHandleInstallScriptURL.h"
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"
#include "Frameworks/VeskJS/VJSURLDownloader.h"
#include "Frameworks/VeskJS/VJSVeskLinkSupport.h"
#include "Frameworks/VeskUI/VUIConnectedFolderPrompt.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistryView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <QObject>

namespace {

const QString appScheme = QStringLiteral("tandrel");

const QString& bundleScheme() {
    static const QString identifier = kit::Bundle::mainBundle()->bundleIdentifier();
    return identifier;
}

} // namespace

// Sends showHelp: with a temporary object carrying the anchor as a property. The sender lives on
// the stack, so a receiver must read the anchor during the call and not keep the pointer. Answers
// true even when there is no anchor and nothing was sent.
bool TLControllerAlertHelper::alertShowHelp(kit::Alert& alert) {
    if (!alert.helpAnchor().isEmpty()) {
        QObject sender;
        sender.setProperty("helpAnchor", alert.helpAnchor());
        kit::Application::shared().sendAction(QStringLiteral("showHelp:"), nullptr, &sender);
    }
    return true;
}

// Accepts the fixed scheme or the bundle identifier, both without regard to case, so "Tandrel" and
// "TANDREL" match alike. An empty scheme is refused first, and an empty bundle identifier matches
// nothing.
bool TLController::_isTandrelURLScheme(const QString& scheme) {
    if (scheme.isEmpty())
        return false;
    return scheme.compare(appScheme, Qt::CaseInsensitive) == 0 ||
           (!bundleScheme().isEmpty() && scheme.compare(bundleScheme(), Qt::CaseInsensitive) == 0);
}

bool TLController::openURL(const QUrl& url, const QString& senderBundleIdentifier, kit::Error* error) {
    if (!_isTandrelURLScheme(url.scheme()))
        return _handleUnsupportedURL(url, error);
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == QStringLiteral("/contact-vesk")) {
        if (VAController* controller = VAController::sharedController())
            controller->sendFeedback(nullptr);
        return true;
    }
    if (path == QStringLiteral("/help"))
        return _handleHelpURL(url, error);
    if (path == QStringLiteral("/change-preference"))
        return VAController::handleChangePreferenceURL(url, error);
    // Tested ahead of "/open" and the script and collaboration paths, so a URL the folder registry
    // recognises is never looked at by those branches.
    if (isVeskLink(url)) {
        handleOpenVeskLink(url);
        return true;
    }
    if (path == QStringLiteral("/open"))
        return handleOpenURL(url, error);
    // The whole path must equal the constant; a further segment falls through to the unsupported
    // error. The invocation is a temporary destroyed at the end of this statement, so work that
    // begin() leaves running cannot depend on it.
    if (path == VJSURLDownloader::urlRunPathPrefix()) {
        TLController* controller = sharedController();
        VJSRemoteScriptInvocation(url, senderBundleIdentifier,
                                  controller ? controller->defaultScriptingEnvironmentForRemoteScript() : nullptr)
            .begin();
        return true;
    }
    if (path == VJSURLDownloader::urlInstallPathPrefix()) {
        VJSHandleInstallScriptURL::installFromURL(url);
        return true;
    }
    if (path == VJSURLDownloader::urlPathPrefix()) {
        VJSURLDownloader::receivedCallback(url);
        return true;
    }
    if (path == CollaborationClientSetup::urlPathPrefix()) {
        CollaborationClientSetup::handleCollaborationURL(url);
        return true;
    }
    return _handleUnsupportedURL(url, error);
}

// The form without a sender or an error: for the application's own schemes a failure shows only in
// the result. Other schemes go to the base class and always answer true.
bool TLController::openURL(const QUrl& url) {
    if (_isTandrelURLScheme(url.scheme()))
        return openURL(url, QString(), nullptr);
    VAController::openURL(url);
    return true;
}

bool TLController::_handleHelpURL(const QUrl& url, kit::Error*) {
    VAApplication::shared().showHelpURL(url.query(QUrl::FullyDecoded));
    return true;
}

bool TLController::_handleUnsupportedURL(const QUrl& url, kit::Error* error) {
    return _handleUnsupportedURL(
        url, kit::localizedFormat(QStringLiteral("Tandrel does not handle \"%@\" URLs"), {url.scheme()}), error);
}

bool TLController::_handleUnsupportedURL(const QUrl& url, const QString& reason, kit::Error* error) {
    // Builds the error for both overloads and always answers false, so callers can return its
    // result directly. The URL travels in the user info, and the reason is the part that varies.
    kit::Error unsupported =
        kit::Error::make(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported, QStringLiteral("Invalid URL"), reason);
    unsupported.setUserInfoValue(kit::URLErrorKey, url);
    kit::Error::assign(error, unsupported);
    return false;
}

bool TLController::handleOpenURL(const QUrl& url, kit::Error* error) {
    QString identifier;
    // The query stays encoded until it has been split. In row=a%26b the escaped ampersand belongs
    // to the value; decoded first, it would look like the start of another parameter.
    if (url.hasQuery())
        identifier = parametersFromQueryString(url.query(QUrl::FullyEncoded)).firstObjectForKey(QStringLiteral("row"));
    // An open document that holds the row handles the URL, and its own error is passed on when it
    // fails. Without such a document the URL still counts as handled and the user gets an alert
    // instead of an error.
    if (std::shared_ptr<TLDocument> document = TLDocument::documentContainingIdentifier(identifier)) {
        kit::Error failure;
        if (!document->openDocumentURL(url, &failure)) {
            kit::Error::assign(error, failure);
            return false;
        }
        return true;
    }
    // The alert is modal, so it is queued on the main loop and the caller gets its answer before
    // the alert appears.
    kit::runOnMainAsync([] {
        auto alert = kit::Alert::make();
        alert->setMessageText(kit::localized(QStringLiteral("The linked row is not available.")));
        alert->setInformativeText(kit::localized(
            QStringLiteral("Either the document containing the linked row is not open, or the row has been deleted.")));
        alert->addButtonWithTitle(VAOK());
        alert->setHelpAnchor(QStringLiteral("anchor:LinkedRows"));
        alert->setShowsHelp(true);
        // The handler's copy of the shared pointer keeps the helper alive for as long as the alert
        // can ask for help.
        auto helper = std::make_shared<TLControllerAlertHelper>();
        alert->setHelpHandler([helper](kit::Alert& shown) { return helper->alertShowHelp(shown); });
        alert->runModal();
    });
    return true;
}

void TLController::openURLs(kit::Application& application, const QList<QUrl>& urls) {
    // Own-scheme URLs open at once, in order, and the others follow as one batch. Given tandrel A,
    // file B, tandrel C, the order is A, C, then B.
    QList<QUrl> others;
    for (const QUrl& url : urls) {
        if (_isTandrelURLScheme(url.scheme()))
            openURL(url);
        else
            others.append(url);
    }
    if (!others.isEmpty())
        VUIController::openURLs(application, others);
}

// --- Connected folders ---

VUIConnectedFolderRegistry& TLController::folderRegistry() {
    // Made once and never deleted, so the references and pointers handed out stay valid until the
    // process ends. The default setup finishes before any caller sees the registry.
    static VUIConnectedFolderRegistry* registry = [] {
        auto* made = new VUIConnectedFolderRegistry(
            appScheme,
            {VUIConnectedFolderUse::Documents, VUIConnectedFolderUse::Templates, VUIConnectedFolderUse::Attachments});
        made->setupDefaultRegistry();
        return made;
    }();
    return *registry;
}

void TLController::setupFolderRegistry() {
    VJSVeskLinkSupport::setDefaultRegistry(&folderRegistry());
}

void TLController::openConnectedFoldersWindow(VUIConnectedFolderUse proposedUseForNewFolders) {
    VUIConnectedFolderRegistryView::openWindow(folderRegistry(), nullptr, proposedUseForNewFolders);
}

VUIConnectedFolderRegistry* TLDocumentController::folderRegistry() const {
    return TLController::opaqueFolderRegistry();
}

bool TLController::isVeskLink(const QUrl& url) {
    return folderRegistry().isVeskLink(url);
}

void TLController::handleOpenVeskLink(const QUrl& url) {
    // The URL is captured by value because the block runs after this call has returned. A null
    // error means success or that no document was opened, and neither shows anything.
    kit::runOnMainAsync([url] {
        openVeskLink(url, [](const kit::Error& error) {
            if (!error.isNull())
                kit::Application::shared().presentError(error);
        });
    });
}

void TLController::openVeskLink(const QUrl& url, std::function<void(const kit::Error& error)> completion) {
    openDocumentForVeskLink(url,
                            [url, completion](const std::shared_ptr<TLDocument>& document, const kit::Error& error) {
                                // No document and no error is a quiet end: the null error goes on
                                // to the completion. Otherwise the same link is used a second
                                // time, now to reach its target inside the document, and failure
                                // stays null if that works.
                                if (!error.isNull() || !document) {
                                    completion(error);
                                    return;
                                }
                                kit::Error failure;
                                document->openDocumentURL(url, &failure);
                                completion(failure);
                            });
}

void TLController::openDocumentForVeskLink(
    const QUrl& url,
    std::function<void(const std::shared_ptr<TLDocument>& document, const kit::Error& error)> completion) {
    // Shared by the direct route and the prompt, so both report alike. It holds its own copy of
    // completion, since the prompt may call it after this function has returned. An empty file
    // gives a null document with a null error.
    auto open = [completion](const QUrl& file) {
        TLDocumentController* documents = TLDocumentController::sharedDocumentController();
        if (file.isEmpty() || !documents) {
            completion(nullptr, {});
            return;
        }
        documents->openDocumentWithContentsOfURL(
            file, true,
            [completion](const std::shared_ptr<kit::Document>& opened, bool wasAlreadyOpen, const kit::Error& error) {
                if (!error.isNull()) {
                    completion(nullptr, error);
                    return;
                }
                // A document of another class becomes null here and ends as quietly as an empty
                // file. One that was already open has its window brought forward, provided it has
                // a window controller and a window.
                auto document = std::dynamic_pointer_cast<TLDocument>(opened);
                if (document && wasAlreadyOpen)
                    if (TLWindowController* front = document->windowController())
                        if (kit::Window* window = front->window())
                            window->makeKeyAndOrderFront(nullptr);
                completion(document, {});
            });
    };
    // The user is prompted only when the registry cannot turn the link into a file by itself.
    const QUrl file = folderRegistry().fileURL(url);
    if (!file.isEmpty()) {
        open(file);
        return;
    }
    VUIConnectedFolderPrompt::promptForFileURL(url, folderRegistry(), nullptr, {}, open);
}
