/*
 * Decides which document object a type or file gets, fills it, and puts it on screen. The making
 * functions go through makeDocumentObject, which falls back to the native type for formats that
 * only a plug-in reads; a following init or read step loads the contents, and a failure there
 * gives null. Adding and removing documents posts notifications, and adding one also cancels a
 * running open panel, so the panel bookkeeping and the document list depend on each other. The
 * rest answers questions about types, names, folders and window order, and asks about open
 * LinkBack attachments before quitting.
 */
#include "App/Documents/TLDocumentController.h"

#include "App/Application/TLApplication.h"
#include "App/Documents/TLOutlineDocument.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/VeskAV/VAVAudioController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDocumentController, "tandrel.app.documentcontroller")

// Read once, at first use, as the class's initialisation does.
bool debugDocumentTypes() {
    // Because the value is kept for the life of the process, changing the default takes effect
    // only at the next launch.
    static const bool flag = kit::UserDefaults::standard().boolValue(QStringLiteral("DebugDocumentTypes"));
    return flag;
}

// Shared by the places where a type leads to no outline document: makeDocumentObject for an
// unsuitable class, and the callers that find the finished object is not a TLOutlineDocument.
kit::Error notAnOutlineDocumentError() {
    return kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
                            kit::localized(QStringLiteral("The document could not be opened.")),
                            kit::localized(QStringLiteral("Tandrel cannot open files of this type.")));
}

} // namespace

TLDocumentController::TLDocumentController() {
    // displayNameForType looks plug-ins up through TLXSLPlugin, so the folder is set as soon as
    // the controller exists.
    TLXSLPlugin::setPluginsFolder(pluginsFolderPath());
    registerTemplateActions();
}

TLDocumentController::~TLDocumentController() {
    // An audio controller that outlives this object is left with no delegate to call back.
    if (m_audioController) {
        m_audioController->setDelegate(nullptr);
        m_audioController->setViewDelegate(nullptr);
    }
}

TLDocumentController* TLDocumentController::sharedDocumentController() {
    // Checked first so that a mere question does not reach for a shared controller before there is
    // one. The cast also gives null when the shared controller is of another class.
    if (!kit::DocumentController::exists())
        return nullptr;
    return dynamic_cast<TLDocumentController*>(&kit::DocumentController::shared());
}

// --- Type tests ---

bool TLDocumentController::isDocumentFileType(const QString& type) {
    return TLUTI::isTLOutlineDocumentType(type) || TLUTI::isTL3DocumentType(type);
}

bool TLDocumentController::isTemplateFileType(const QString& type) {
    return TLUTI::isTLOutlineTemplateType(type) || TLUTI::isTL3TemplateType(type);
}

namespace {
// Returns a reference so that the setter can replace the list in place. It starts empty, so
// isLegacyFileType answers false for every type until a test fills it.
QStringList& legacyFileTypesForTesting() {
    static QStringList types;
    return types;
}
} // namespace

bool TLDocumentController::isLegacyFileType(const QString& type) {
    return !type.isEmpty() && legacyFileTypesForTesting().contains(type);
}

void TLDocumentController::setLegacyFileTypesForTesting(const QStringList& types) {
    legacyFileTypesForTesting() = types;
}

bool TLDocumentController::isNotFullSupportedNativeFileType(const QString& type) {
    return TLUTI::isTL3Type(type);
}

bool TLDocumentController::isFullSupportedNativeFileType(const QString& type) {
    return TLUTI::isTLOutlineType(type);
}

// --- Types ---

QString TLDocumentController::defaultType() const {
    return TLUTI::tloutlinePackage();
}

QString TLDocumentController::defaultTemplateType() const {
    return TLUTI::tltemplatePackage();
}

QString TLDocumentController::templateFileExtension() const {
    // Looked up once and then kept, so later changes to the type declarations are not noticed.
    static const QString extension = TLUTI::preferredFilenameExtension(TLUTI::tltemplatePackage());
    return extension;
}

QString TLDocumentController::documentClassForType(const QString& type) const {
    // A class declared for the type wins; the bundled importer is asked only when there is none.
    // An empty answer means that neither knows the type, and makeDocumentObject refuses such a
    // type unless it has type information.
    QString answer = kit::DocumentController::documentClassForType(type);
    if (answer.isEmpty() && TLDocumentImporter::bundledClassForType(type))
        answer = DocumentClassName;
    if (debugDocumentTypes() && !answer.isEmpty())
        qCInfo(lcDocumentController).noquote()
            << QStringLiteral("%1: %2 -> %3").arg(QStringLiteral("documentClassForType"), type, answer);
    return answer;
}

QString TLDocumentController::displayNameForType(const QString& type) const {
    const QString operation = QStringLiteral("displayNameForType");
    // The first source with an answer wins: the localized information dictionary, then an XSL
    // plug-in, then the base class. The debug setting only adds logging and never alters the name.
    const QString fromInfo = kit::Bundle::mainBundle()->localizedInfoDictionary().value(type).toString();
    if (!fromInfo.isEmpty()) {
        if (debugDocumentTypes())
            qCInfo(lcDocumentController).noquote() << QStringLiteral("%1: %2 -> %3").arg(operation, type, fromInfo);
        return fromInfo;
    }
    // The type may be a plug-in's own identifier or the format a plug-in exports to, so both
    // lookups are tried in that order.
    auto plugin = TLXSLPlugin::pluginWithIdentifier(type);
    if (!plugin)
        plugin = TLXSLPlugin::exportPluginForResultFormat(type);
    if (plugin) {
        if (debugDocumentTypes())
            qCInfo(lcDocumentController).noquote()
                << QStringLiteral("%1: %2 -> %3 (via XSL plugin %4)")
                       .arg(operation, type, plugin->displayName(), plugin->identifier());
        return plugin->displayName();
    }
    const QString name = kit::DocumentController::displayNameForType(type);
    if (debugDocumentTypes())
        qCInfo(lcDocumentController).noquote() << QStringLiteral("%1: %2 -> %3").arg(operation, type, name);
    return name;
}

QStringList TLDocumentController::typesForOpenPanel() const {
    QStringList types;
    const QStringList readable = TLBook::readableTypes(); // loads the plug-ins first
    const QStringList importable = TLPlugInRegistry::shared().importableTypes();
    for (const QString& type : readable) {
        // A format declared for export only still opens when an importer reads it.
        const bool opens = roleForType(type) != QStringLiteral("None") || importable.contains(type);
        if (opens && !types.contains(type))
            types.append(type);
    }
    return types;
}

// --- Documents ---

QList<std::shared_ptr<TLOutlineDocument>> TLDocumentController::outlineDocuments() const {
    QList<std::shared_ptr<TLOutlineDocument>> list;
    for (const auto& document : documents()) {
        if (auto outline = std::dynamic_pointer_cast<TLOutlineDocument>(document))
            list.append(outline);
    }
    return list;
}

std::shared_ptr<TLOutlineDocument> TLDocumentController::activeDocument() const {
    if (!kit::Application::exists())
        return nullptr;
    kit::Application& application = kit::Application::shared();
    // The key window may be a panel that belongs to no outline document. The cast then gives null
    // and the main window's document is used instead.
    if (auto key = std::dynamic_pointer_cast<TLOutlineDocument>(documentForWindow(application.keyWindow())))
        return key;
    return std::dynamic_pointer_cast<TLOutlineDocument>(documentForWindow(application.mainWindow()));
}

void TLDocumentController::addDocument(const std::shared_ptr<kit::Document>& document) {
    // The base class registers the document first, so observers of the notification already find
    // it in documents(). The same holds for a panel cancelled below: its completion sees a list
    // that is not empty and opens no untitled document beside this one.
    VUIDocumentController::addDocument(document);
    kit::NotificationCenter::defaultCenter().post(DocumentDidAddNotification, this);
    // A document arriving by another route (a file manager, the picker, a script) dismisses a pending panel.
    if (kit::OpenPanel* panel = openPanelInProgress())
        panel->cancel();
}

void TLDocumentController::removeDocument(kit::Document* document) {
    // Removal comes before the notification, so observers that read documents() see the list
    // without this document.
    VUIDocumentController::removeDocument(document);
    kit::NotificationCenter::defaultCenter().post(DocumentDidRemoveNotification, this);
}

// --- Making documents ---

std::shared_ptr<kit::Document> TLDocumentController::makeDocumentObject(const QString& type, kit::Error* error) const {
    // Types with their own declaration take the ordinary route; the fallback below is for the
    // others.
    if (typeInfo(type))
        return makeDocumentObjectForType(type, error);
    // A type only a file-format plug-in reads: a document of the class the native type has.
    if (documentClassForType(type) != DocumentClassName) {
        kit::Error::assign(error, notAnOutlineDocumentError());
        return nullptr;
    }
    // The object is built as the default type, but callers still pass the original type to its
    // init step. A plug-in format is thus read as itself by a document of the native kind.
    auto document = makeDocumentObjectForType(defaultType(), error);
    if (document)
        document->setDocumentClassName(DocumentClassName);
    return document;
}

std::shared_ptr<kit::Document> TLDocumentController::makeUntitledDocumentOfType(const QString& type,
                                                                                kit::Error* error) {
    return makeUntitledDocumentOfType(type, true, error);
}

std::shared_ptr<kit::Document> TLDocumentController::makeUntitledDocumentOfType(const QString& type, bool useTemplate,
                                                                                kit::Error* error) {
    // A default template takes precedence over the requested type, which is then ignored. The
    // template route calls this function again with useTemplate false, which keeps the two from
    // calling each other without end.
    if (useTemplate && !defaultDocumentTemplateURL().isEmpty())
        return makeUntitledDocumentWithContentsOfURL(defaultDocumentTemplateURL(), error);
    auto document = makeDocumentObject(type, error);
    if (!document || !document->initWithType(type, error))
        return nullptr;
    return document;
}

std::shared_ptr<kit::Document> TLDocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                                   kit::Error* error) {
    auto document = makeDocumentObject(type, error);
    // The object is only allocated up to here; init does the reading. A failure in either step
    // returns null, with the error passed through to the step that failed.
    if (!document || !document->initWithContentsOfURL(url, type, error))
        return nullptr;
    return document;
}

std::shared_ptr<kit::Document> TLDocumentController::makeDocumentForURL(const QUrl& url, const QUrl& contentsURL,
                                                                        const QString& type, kit::Error* error) {
    auto document = makeDocumentObject(type, error);
    if (!document || !document->initForURL(url, contentsURL, type, error))
        return nullptr;
    return document;
}

std::shared_ptr<TLOutlineDocument> TLDocumentController::makeUntitledDocumentWithContentsOfURL(const QUrl& url,
                                                                                               kit::Error* error) {
    return makeUntitledDocumentWithContentsOfURL(url, false, error);
}

std::shared_ptr<TLOutlineDocument>
TLDocumentController::makeUntitledDocumentWithContentsOfURL(const QUrl& givenURL, bool keepOriginalFileType,
                                                            kit::Error* error) {
    const QString operation = QStringLiteral("makeUntitledDocumentWithContentsOfURL");
    // An empty URL stands for the default template, so callers can ask for a new document without
    // knowing where the template is.
    const QUrl url = givenURL.isEmpty() ? defaultDocumentTemplateURL() : givenURL;
    // Neither a file nor a default template: nothing to read.
    if (url.isEmpty()) {
        kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileReadNoSuchFile, QString()));
        return nullptr;
    }
    const QString type = typeForContentsOfURL(url);
    // Passes false so that the default template is not applied on top of the file about to be
    // read.
    auto made = makeUntitledDocumentOfType(type, false, error);
    if (!made)
        return nullptr;
    auto document = std::dynamic_pointer_cast<TLOutlineDocument>(made);
    if (!document) {
        // The object is not handed to the caller, so it is closed here before the error is
        // reported. A failed read below does the same.
        made->close();
        kit::Error::assign(error, notAnOutlineDocumentError());
        return nullptr;
    }
    if (!document->readFromURL(url, type, error)) {
        qCWarning(lcDocumentController).noquote()
            << QStringLiteral("%1: Unable to read from '%2'").arg(operation, url.toString());
        document->close();
        return nullptr;
    }
    // The type the untitled document will have. An OPML template gives OPML. Another template
    // keeps the document's file type if it is of an OPML type or keepOriginalFileType is set, and
    // otherwise gets the default type. An ordinary file gets the default type even with
    // keepOriginalFileType set.
    QString newType;
    if (TLUTI::isOPMLTemplateType(type))
        newType = TLUTI::opml();
    else if (TLBook::isTemplateType(type))
        newType = TLBook::isOPMLType(type) || keepOriginalFileType ? document->fileType() : defaultType();
    else
        newType = defaultType();
    document->setOutlineEditable(true);
    // Comes after reading, as the document should keep the contents of the URL but not pass for
    // that file.
    document->becomeUntitledWithType(newType);
    return document;
}

std::shared_ptr<TLOutlineDocument>
TLDocumentController::openUntitledDocumentWithContentsOfURL(const QUrl& url, bool display, kit::Error* error) {
    auto document = makeUntitledDocumentWithContentsOfURL(url, error);
    if (!document)
        return nullptr;
    addDocumentAndDisplay(document, display);
    return document;
}

std::shared_ptr<kit::Document> TLDocumentController::openUntitledDocumentAndDisplay(bool display, kit::Error* error) {
    auto document = VUIDocumentController::openUntitledDocumentAndDisplay(display, error);
    // A failed open gives a null document, which the cast passes on as null, so the steps below
    // are skipped and the error stays as the base class left it.
    if (auto outline = std::dynamic_pointer_cast<TLOutlineDocument>(document)) {
        if (outline->isOutlineEditable())
            outline->editFirstRow();
        // Runs after editing has begun, so that metadata changes recorded while opening do not
        // count against a fresh document.
        outline->clearMetadataChanges();
    }
    return document;
}

void TLDocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) {
    VUIDocumentController::openDocumentWithContentsOfURL(url, display, std::move(completion));
}

std::shared_ptr<TLOutlineDocument> TLDocumentController::createDocumentForScriptingAndDisplay(bool display,
                                                                                              kit::Error* error) {
    auto made = TLApplication::newScriptingDocumentOfClass(DocumentClassName, error);
    auto document = std::dynamic_pointer_cast<TLOutlineDocument>(made);
    if (!document) {
        // An error is assigned only for an object of the wrong class. When nothing was made, the
        // call above had the error pointer and its report is left untouched.
        if (made)
            kit::Error::assign(error, notAnOutlineDocumentError());
        return nullptr;
    }
    addDocument(document);
    // Window controllers are made even when display is false, and before prepareForScripting runs;
    // display decides only whether the windows are shown.
    document->makeWindowControllers();
    document->prepareForScripting();
    if (display)
        document->showWindows();
    return document;
}

// --- Open panel ---

void TLDocumentController::beginOpenPanel(kit::OpenPanel& panel, const QStringList& types,
                                          std::function<void(int result, const QList<QUrl>& urls)> completion) {
    // Panels may end in any order: each one leaves the list, and the innermost still running is in progress.
    m_openPanels.append(&panel);
    if (m_templatePicker)
        m_templatePicker->performClose(nullptr);
    // The panel's address is captured just for comparison with the list and with
    // m_untitledUnlessOpened, and is not followed after the panel has ended.
    VUIDocumentController::beginOpenPanel(
        panel, types, [this, ended = &panel, completion = std::move(completion)](int result, const QList<QUrl>& urls) {
            // Leaves the list before the completion runs. Otherwise a document added by the
            // completion would find this finished panel still in progress and cancel it.
            m_openPanels.removeAll(ended);
            const bool untitledUnlessOpened = m_untitledUnlessOpened == ended;
            // Cleared before the completion, which may itself begin another panel, so the request
            // is honoured once and for this panel alone.
            if (untitledUnlessOpened)
                m_untitledUnlessOpened = nullptr;
            if (completion)
                completion(result, urls);
            // Cancelling with no documents open brings up an untitled one; cancelling with one
            // open does nothing. An OK answer never does, even if opening the chosen files left
            // the list empty. The list is read after the completion, so documents it added count.
            if (untitledUnlessOpened && result != kit::ModalResponse::OK && documents().isEmpty()) {
                kit::Error error;
                if (!openUntitledDocumentAndDisplay(true, &error))
                    presentError(error);
            }
        });
}

// --- Alerts ---

std::shared_ptr<kit::Alert> TLDocumentController::fileReplaceAlert(const QString& folderPath, const QString& fileName) {
    auto alert = kit::Alert::make();
    // The message shows the name without its extension and only the last part of the folder:
    // "Notes.txt" in "/Users/me/Work" appears as "Notes" and "Work".
    alert->setMessageText(kit::localizedFormat(QStringLiteral("\"%@\" already exists. Do you want to replace it?"),
                                               {kit::Paths::deletingPathExtension(fileName)}));
    alert->setInformativeText(kit::localizedFormat(
        QStringLiteral("A file or folder with the same name already exists in %@. Replacing it will overwrite its "
                       "current contents."),
        {kit::Paths::lastPathComponent(folderPath)}));
    // Modal answers go by the order in which buttons are added, so Replace is the first answer and
    // Cancel the second.
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Replace")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    return alert;
}

// --- Folders ---

QString TLDocumentController::libraryFolder() {
    return kit::Paths::expandingTilde(kit::FileSystem::applicationSupportDirectory());
}

QStringList TLDocumentController::_pluginsPathRelativeToLibraryFolder() {
    return {QStringLiteral("The Vesk Group"), QStringLiteral("Tandrel"), QStringLiteral("Plug-Ins")};
}

QStringList TLDocumentController::_clippingsPathRelativeToLibraryFolder() {
    return {QStringLiteral("The Vesk Group"), QStringLiteral("Tandrel"), QStringLiteral("Clippings")};
}

namespace {
// Only builds the path, one component at a time; nothing is created on disk.
QString inLibrary(const QStringList& components) {
    QString path = TLDocumentController::libraryFolder();
    for (const QString& component : components)
        path = kit::Paths::appendingPathComponent(path, component);
    return path;
}
} // namespace

QString TLDocumentController::applicationFolderPath(bool create, kit::Error* error) {
    // With no library folder, the components would join into a path that leads nowhere useful, so
    // this is reported as a write error instead.
    if (libraryFolder().isEmpty()) {
        kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileWriteUnknown, QString()));
        return {};
    }
    // Takes the first two of the three plug-in path components, which drops the last folder and
    // leaves its parent. Changing the depth of that list changes this result too.
    const QString folder = inLibrary(_pluginsPathRelativeToLibraryFolder().mid(0, 2));
    // With create false the path is returned whether or not the folder exists; with create true an
    // empty string means it could not be made.
    if (create && !kit::FileSystem::createDirectory(folder, error))
        return {};
    return folder;
}

QString TLDocumentController::pluginsFolderPath() {
    return inLibrary(_pluginsPathRelativeToLibraryFolder());
}

QString TLDocumentController::personalClippingsFolderPathCreateIfNecessary(bool create) const {
    const QString path = inLibrary(_clippingsPathRelativeToLibraryFolder());
    if (create)
        kit::FileSystem::createDirectory(path); // callers find out when they write into it
    return path;
}

// --- LinkBack review ---

QList<std::shared_ptr<TLOutlineDocument>> TLDocumentController::documentsWithOpenLinkBacks() const {
    QList<std::shared_ptr<TLOutlineDocument>> list;
    for (const auto& document : outlineDocuments()) {
        if (document->hasOpenLinkBacks())
            list.append(document);
    }
    return list;
}

QList<std::shared_ptr<kit::Document>> TLDocumentController::documentsInZOrder() const {
    // The ordered windows come first, front to back. Windows missing from that list are added
    // behind them, so their documents are not lost.
    QList<kit::Window*> windows = kit::Application::shared().orderedWindows();
    for (kit::Window* window : kit::Application::shared().windows())
        if (!windows.contains(window))
            windows.append(window);
    const auto open = documents();
    QList<std::shared_ptr<kit::Document>> list;
    for (kit::Window* window : windows) {
        kit::WindowController* controller = window->windowController();
        const kit::Responder* owner = controller ? controller->document() : nullptr;
        if (!owner)
            continue;
        // The window knows its owner only as a bare pointer. Matching it by address against the
        // open documents yields the shared pointer, and an owner that is not an open document is
        // left out.
        for (const auto& document : open)
            if (document.get() == owner) {
                list.append(document);
                break;
            }
    }
    return list;
}

// True lets quitting go on and false holds it back. With no open LinkBacks the answer is true
// without asking.
bool TLDocumentController::reviewOpenLinkBacks() {
    const auto documents = documentsWithOpenLinkBacks();
    if (documents.isEmpty())
        return true;
    QString message;
    // One document with one link gets the singular text, and one with three links the plural with
    // that number. For several documents the number shown is that of the documents, not of their
    // links.
    if (documents.size() == 1) {
        const int links = documents.first()->numberOfOpenLinkBacks();
        message = links == 1
                      ? kit::localizedFormat(QStringLiteral("\"%@\" has a LinkBack attachment open in another "
                                                            "application. Do you want to review this document?"),
                                             {documents.first()->displayName()})
                      : kit::localizedFormat(QStringLiteral("\"%@\" has %ld LinkBack attachments open in other "
                                                            "applications. Do you want to review this document?"),
                                             {documents.first()->displayName(), links});
    } else {
        message = kit::localizedFormat(QStringLiteral("There are %ld documents with LinkBack attachments open in other "
                                                      "applications. Do you want to review these documents?"),
                                       {int(documents.size())});
    }
    auto alert = kit::Alert::make();
    alert->setMessageText(message);
    alert->setInformativeText(kit::localized(
        QStringLiteral("Tandrel can not determine if LinkBack attachments open in other applications have been "
                       "modified. If you don't review your documents, any unsaved changes made to LinkBack "
                       "attachments open in other applications will be discarded.")));
    // The order of these three buttons has to match the cases of the switch below: review, quit,
    // cancel.
    alert->addButtonWithTitle(documents.size() < 2 ? kit::localized(QStringLiteral("Review Document..."))
                                                   : kit::localized(QStringLiteral("Review Documents...")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Quit Anyway")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    switch (alert->runModal()) {
    case kit::ModalResponse::AlertFirstButton:
        // Starts the review and still answers false, so the application stays open while the user
        // goes through the attachments.
        _makeDocumentsReviewOpenLinkBacks();
        return false;
    case kit::ModalResponse::AlertSecondButton:
        return true;
    case kit::ModalResponse::AlertThirdButton:
        return false;
    // An answer that matches no button counts as Cancel, since going on could discard changes.
    default:
        qCWarning(lcDocumentController) << "unexpected answer to the LinkBack review";
        return false;
    }
}

void TLDocumentController::_makeDocumentsReviewOpenLinkBacks() {
    // Asks each outline document, including those that reviewOpenLinkBacks did not count as having
    // open LinkBacks.
    for (const auto& document : outlineDocuments())
        document->reviewOpenLinkBackAttachments();
}
