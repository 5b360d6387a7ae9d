// New documents from templates, themes, and the template picker's delegate.
#include "App/Application/TLController.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Documents/UndoRegistrationDisabled.h"
#include "App/Preferences/TLGeneralPreferences.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Window.h"

namespace {

// Without an application object the document controller presents the error itself.
void presentApplicationError(kit::DocumentController& controller, const kit::Error& error) {
    if (kit::Application::exists())
        kit::Application::shared().presentError(error);
    else
        controller.presentError(error);
}

// Main-queue work of the shared controller: dropped when the controller it was asked of is gone by then.
void laterOnShared(TLDocumentController* controller, std::function<void(TLDocumentController&)> work) {
    // The captured pointer is compared with the shared controller before it is used, so a
    // controller that has been destroyed is not touched.
    kit::runOnMainAsync([controller, work = std::move(work)] {
        if (TLDocumentController::sharedDocumentController() == controller)
            work(*controller);
    });
}

TLOutlineView* contentOutlineView(TLWindowController* window) {
    TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
    return content ? content->outlineView() : nullptr;
}

// Covers all windows of the document, as each may have its own edit under way. Callers run this
// before they turn undo registration off, so the typing keeps its undo step.
void commitEditingInWindows(TLDocument& document) {
    for (TLWindowController* window : document.tlWindowControllers()) {
        if (TLOutlineView* view = contentOutlineView(window); view && view->isEditing())
            view->commitEditing();
    }
}

} // namespace

void TLDocumentController::registerTemplateActions() {
    // newDocumentForAppIntent performs this action by name, so the two strings must stay the same.
    addAction(QStringLiteral("newDocument:"), [this](QObject* sender) { newDocument(sender); });
    addAction(QStringLiteral("newResourceBrowser:"), [this](QObject* sender) { newResourceBrowser(sender); });
}

// --- New ---

QUrl TLDocumentController::defaultDocumentTemplateURL() const {
    return OutlinerResourcePickerSourceProvider::shared().defaultTemplateURL();
}

QUrl TLDocumentController::defaultOPMLThemeURL() const {
    return OutlinerResourcePickerSourceProvider::shared().defaultOPMLThemeURL();
}

void TLDocumentController::newDocument(QObject*) {
    const OutlinerResourcePickerSourceProvider& provider = OutlinerResourcePickerSourceProvider::shared();
    // A default template is opened at once. If the setting is off, or it is on but the URL is
    // empty, the picker is shown on a later turn of the main queue instead.
    if (provider.usesDefaultTemplate()) {
        if (const QUrl url = provider.defaultTemplateURL(); !url.isEmpty()) {
            newDocumentFromTemplate(url);
            return;
        }
    }
    laterOnShared(this, [](TLDocumentController& controller) { controller.showTemplatePicker(); });
}

void TLDocumentController::newDocumentForAppIntent(QObject* sender) {
    tryToPerform(QStringLiteral("newDocument:"), sender);
}

void TLDocumentController::newDocumentFromTemplate(const QUrl& templateURL) {
    kit::Error error;
    if (!openUntitledDocumentWithContentsOfURL(templateURL, true, &error))
        presentApplicationError(*this, error);
}

void TLDocumentController::newTemplate() {
    kit::Error error;
    // This makes the document without registering or showing it, so adding it, making its windows
    // and showing them follow by hand, in that order.
    auto document = makeUntitledDocumentWithContentsOfURL(defaultDocumentTemplateURL(), true, &error);
    if (!document) {
        presentApplicationError(*this, error);
        return;
    }
    // Done before the window controllers are made, so the windows find an editable outline from
    // the start.
    document->setOutlineEditable(true);
    addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
}

// --- Themes ---

bool TLDocumentController::applyTemplateForDocument(const QUrl& templateURL, TLDocument* document) {
    if (!document || !document->book())
        return false;
    TLWindowController* window = document->windowController();
    TLOutlineView* view = contentOutlineView(window);
    kit::UndoManager* undo = document->undoManager();
    if (view && view->isEditing()) {
        view->commitEditing();
        // The stored edit is a step of its own: one Undo takes back the theme and leaves the typing.
        if (undo)
            undo->closeEventGroups(0);
    }
    kit::Error error;
    if (!document->book()->themeDocumentWithFileAtURL(templateURL, &error)) {
        presentApplicationError(*this, error);
        return false;
    }
    // The theme is applied to the book, so the tree and the view are refreshed here. A document
    // without a window gets the theme all the same.
    if (window) {
        if (ContentTreeController* tree = window->treeController())
            tree->arrangeTree();
        if (view)
            view->reloadData();
    }
    if (undo)
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Theme")));
    return true;
}

// Makes the file the default OPML theme and applies it to the open OPML documents; documents of
// other types keep their look. A file that is itself an OPML template is ignored before anything
// is stored.
void TLDocumentController::applyTemplateForModel(const QUrl& templateURL, TLGeneralPreferences&) {
    if (TLUTI::isOPMLTemplateType(VFUTIForFileURLPreferringNative(templateURL)))
        return;
    OutlinerResourcePickerSourceProvider::shared().setDefaultOPMLThemeURL(templateURL);
    kit::UserDefaults::standard().synchronize();
    for (const auto& open : documents()) {
        auto* document = dynamic_cast<TLDocument*>(open.get());
        if (!document || !TLUTI::isOPMLType(document->fileType()))
            continue;
        // The order matters: applyTemplateForDocument commits edits too, but by then undo
        // registration is off and the typing could not be undone. The guard ends with each pass of
        // the loop, so one document's undo is not held off while the next is handled.
        commitEditingInWindows(*document);
        UndoRegistrationDisabled quiet(document->undoManager());
        applyTemplateForDocument(templateURL, document);
    }
}

void TLDocumentController::applyTemplateForModel(const QUrl& templateURL, TLDocument& document) {
    if (TLUTI::isOPMLTemplateType(VFUTIForFileURLPreferringNative(templateURL)))
        return;
    // OPML files keep no styles of their own: their theme is how they are shown, not an edit.
    if (TLUTI::isOPMLType(document.fileType())) {
        commitEditingInWindows(document);
        UndoRegistrationDisabled quiet(document.undoManager());
        applyTemplateForDocument(templateURL, &document);
        return;
    }
    // For other types undo registration stays on, so the theme change can be taken back.
    applyTemplateForDocument(templateURL, &document);
}

// --- Template picker ---

void TLDocumentController::newResourceBrowser(QObject*) {
    laterOnShared(this, [](TLDocumentController& controller) { controller.showTemplatePicker(); });
}

void TLDocumentController::showTemplatePicker() {
    // An open panel still in progress is cancelled first, so it does not stay up beside the
    // picker.
    if (kit::OpenPanel* panel = openPanelInProgress())
        panel->cancel();
    if (!m_templatePicker) {
        // A picker that could not be made is tried again on the next show.
        m_templatePicker = VUIConnectedFolderResourcePicker::showPickerController(this);
        return;
    }
    // Reached with a picker from an earlier show, which is brought to the front instead of being
    // made again.
    m_templatePicker->makeKeyAndOrderFront(nullptr);
}

void TLDocumentController::resetTemplatePickerForTesting() {
    // Deleting a null pointer does nothing, so this also works before the first show. The next
    // show makes a new picker.
    delete m_templatePicker.data();
    m_templatePicker = nullptr;
}

VUIConnectedFolderResourcePickerSourceProvider& TLDocumentController::pickerSourceProvider() {
    OutlinerResourcePickerSourceProvider& provider = OutlinerResourcePickerSourceProvider::shared();
    // The provider is a shared object, so this controller's folder registry is set on each
    // request, before the provider is handed out.
    provider.setFolderRegistry(folderRegistry());
    return provider;
}

QString TLDocumentController::pickerTitle() const {
    // Template Picker navigation title
    static const QString title = kit::localized(QStringLiteral("Choose a Template"));
    return title;
}

void TLDocumentController::dismiss() {
    if (m_templatePicker)
        m_templatePicker->performClose(nullptr);
}

void TLDocumentController::choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings& settings) {
    // The picker is closed before the document is opened, so it goes away even if opening fails.
    dismiss();
    kit::Error error;
    auto opened = openUntitledDocumentWithContentsOfURL(url, true, &error);
    if (!opened) {
        presentApplicationError(*this, error);
        return;
    }
    auto* document = dynamic_cast<TLDocument*>(opened.get());
    TLOutline* outline = document ? document->outline() : nullptr;
    // A document of another class, or one without an outline, stays open but takes no colour
    // scheme from the picker.
    if (!outline)
        return;
    // How the new document looks is part of making it, not an edit to take back.
    UndoRegistrationDisabled quiet(document->undoManager());
    // Without a chosen scheme the outline keeps its own setting. Dark passes false and true, and
    // another scheme passes false and false.
    if (settings.colorScheme)
        outline->setAutothemingEnabled(false, *settings.colorScheme == VUIPickerColorScheme::Dark);
}

void TLDocumentController::performPickerAction(VUIPickerAction action, const PickerItem& item) {
    // The URL is copied because the work runs on a later turn, when the item passed by reference
    // may be gone.
    const QUrl url = item.fileURL;
    laterOnShared(this, [action, url](TLDocumentController& controller) {
        if (action == VUIPickerAction::Open) {
            // The controller presents what fails to open.
            controller.openDocumentWithContentsOfURL(url, true, {});
            return;
        }
        // Every action other than Open ends here and duplicates the file. Its error comes back
        // through the argument and has to be presented here.
        kit::Error error;
        if (!controller.duplicateDocumentWithContentsOfURL(url, true, {}, &error))
            presentApplicationError(controller, error);
    });
}

void TLDocumentController::openConnectedFolders() {
    TLController::openConnectedFoldersWindow(VUIConnectedFolderUse::Templates);
}
