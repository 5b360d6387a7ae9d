/*
 * Keeps the list of open documents and takes each one from a type or file to windows on screen.
 * Opening has a fixed order: look the URL up among the open documents, work out its type from the
 * bundle's table and then the type registry, have a registered factory make the object, let an
 * init operation read it, and only then list it and show it. Untitled documents, relaunch and
 * duplicates share the later steps. User defaults hold the recent files, and a JSON file carries
 * the open documents to the next launch. Quitting and closing walk the documents one at a time
 * through callbacks.
 */
#include "Platform/Kit/DocumentController.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Document.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuDelegate.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kit {

namespace {

// Not owning. The first controller constructed puts itself here and its destructor takes it out
// again, so ownedController may stay empty while this is set.
DocumentController* sharedController = nullptr;
// The controller shared() made itself; one made by the application lives as long as its maker keeps it.
std::unique_ptr<DocumentController> ownedController;

// A list of URL strings, newest first; noteNewRecentDocumentURL keeps the order and the length.
const QString recentDocumentsKey = QStringLiteral("RecentDocumentURLs");
// A plain folder path, not a URL. beginOpenPanel writes it after a confirmed choice and reads it
// for the next panel.
const QString lastOpenFolderKey = QStringLiteral("OpenPanelLastFolder");

// Fills the Open Recent menu as it opens.
class RecentDocumentsMenu : public QObject, public MenuDelegate {
public:
    // The menu is the Qt parent, so it deletes this delegate; makeRecentDocumentsMenu can create
    // one with new and keep no pointer.
    explicit RecentDocumentsMenu(Menu* menu)
        : QObject(menu) {}

    // Rebuilds the whole menu on each call, so changes to the stored list need no notice to the
    // menu.
    void menuNeedsUpdate(Menu& menu) override {
        menu.removeAllItems();
        // Asking exists() first keeps the opening of a menu from creating a controller as a side
        // effect.
        const QList<QUrl> urls =
            DocumentController::exists() ? DocumentController::shared().recentDocumentURLs() : QList<QUrl>();
        for (const QUrl& url : urls) {
            const QString path = url.toLocalFile();
            // A missing file is only left out of the menu, not taken off the stored list, so it
            // shows again once its path exists, for instance after a volume is mounted.
            if (!QFileInfo::exists(path))
                continue;
            MenuItem* item = menu.addItem(Paths::lastPathComponent(path), QStringLiteral("openRecentDocument:"));
            // The openRecentDocument: action reads the URL back from here; the title is just the
            // last path component and could not identify the file.
            item->setRepresentedObject(url);
            item->setToolTip(path);
        }
        if (menu.numberOfItems() > 0)
            menu.addSeparatorItem();
        menu.addItem(localized(QStringLiteral("Clear Menu")), QStringLiteral("clearRecentDocuments:"));
    }
};

// Changes the first character only, so "plain text" becomes "Plain text" and later capitals stay
// as they are.
QString capitalized(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace

DocumentController::DocumentController() {
    // The first instance wins. An application with its own subclass has to construct it before
    // anything calls shared(), or the plain controller made there stays the shared one.
    if (!sharedController) {
        sharedController = this;
        if (QCoreApplication::instance())
            Application::shared().setDocumentControllerResponder(this);
    }
    registerActions();
}

DocumentController::~DocumentController() {
    // A second controller that never became the shared one leaves the pointer and the
    // application's responder alone when it goes.
    if (sharedController == this) {
        sharedController = nullptr;
        if (Application::exists())
            Application::shared().setDocumentControllerResponder(nullptr);
    }
}

DocumentController& DocumentController::shared() {
    // The constructor sets sharedController itself, which is why the new object is only stored
    // here and not assigned to the pointer.
    if (!sharedController)
        ownedController = std::make_unique<DocumentController>();
    return *sharedController;
}

bool DocumentController::exists() {
    return sharedController != nullptr;
}

void DocumentController::resetSharedForTesting() {
    if (sharedController) {
        // The copy holds the documents while the member list is emptied. Document destructors that
        // reach back to the controller then find an empty list, not one in the middle of being
        // cleared.
        const auto documents = sharedController->m_documents;
        sharedController->m_documents.clear();
        Q_UNUSED(documents); // released here, after the list no longer names them
    }
    // Destroys only a controller that shared() made. One made by the application stays alive and
    // is merely forgotten by the line after this.
    ownedController.reset();
    sharedController = nullptr;
}

// --- Classes and types ---

void DocumentController::registerDocumentClass(const QString& className, DocumentFactory factory) {
    m_factories.insert(className, std::move(factory));
}

QList<DocumentTypeInfo> DocumentController::documentTypes() const {
    // The table is read from the main bundle on first use and kept. The separate flag lets an
    // empty table count as loaded, so it isn't read again on each call.
    if (!m_typesSet) {
        m_types = Bundle::mainBundle()->documentTypes();
        m_typesSet = true;
    }
    return m_types;
}

// The identifier the rest of the class uses for a table entry: its first content type, or its name
// when it declares none. typeInfo accepts both forms, so the result can be passed back to it.
QString DocumentController::typeIdentifierOf(const DocumentTypeInfo& info) {
    return info.contentTypes.isEmpty() ? info.name : info.contentTypes.first();
}

QStringList DocumentController::documentClassNames() const {
    QStringList names;
    for (const auto& info : documentTypes()) {
        if (!names.contains(info.documentClass))
            names.append(info.documentClass);
    }
    return names;
}

// The first matching entry wins, so table order decides when two entries declare the same type.
// Content types are compared without regard to case, names exactly.
std::optional<DocumentTypeInfo> DocumentController::typeInfo(const QString& type) const {
    for (const auto& info : documentTypes()) {
        if (info.contentTypes.contains(type, Qt::CaseInsensitive) || info.name == type)
            return info;
    }
    return std::nullopt;
}

QString DocumentController::documentClassForType(const QString& type) const {
    if (auto info = typeInfo(type))
        return info->documentClass;
    return {};
}

// Collects the types of the class's entries whatever their role, in table order and without
// repeats. An entry with no content types contributes its name, as in typeIdentifierOf.
QStringList DocumentController::readableTypesForClass(const QString& className) const {
    QStringList types;
    for (const auto& info : documentTypes()) {
        if (info.documentClass != className)
            continue;
        for (const QString& type : info.contentTypes.isEmpty() ? QStringList{info.name} : info.contentTypes) {
            if (!types.contains(type))
                types.append(type);
        }
    }
    return types;
}

// Same collection as readableTypesForClass, limited to entries with the Editor role; a type the
// class can only view is left out.
QStringList DocumentController::writableTypesForClass(const QString& className) const {
    QStringList types;
    for (const auto& info : documentTypes()) {
        if (info.documentClass != className || info.role != QStringLiteral("Editor"))
            continue;
        for (const QString& type : info.contentTypes.isEmpty() ? QStringList{info.name} : info.contentTypes) {
            if (!types.contains(type))
                types.append(type);
        }
    }
    return types;
}

// Spans all classes. Entries with role None are declared but not opened by this application, so
// they are skipped.
QStringList DocumentController::readableTypes() const {
    QStringList types;
    for (const auto& info : documentTypes()) {
        if (info.role == QStringLiteral("None"))
            continue;
        for (const QString& type : info.contentTypes.isEmpty() ? QStringList{info.name} : info.contentTypes) {
            if (!types.contains(type))
                types.append(type);
        }
    }
    return types;
}

// Table order matters here: the first Editor entry becomes the type of new untitled documents.
// Empty when there is no such entry.
QString DocumentController::defaultType() const {
    for (const auto& info : documentTypes()) {
        if (info.role == QStringLiteral("Editor"))
            return typeIdentifierOf(info);
    }
    return {};
}

// Tries three sources in turn: the table entry's name, localized through InfoPlist with the name
// itself as fallback, then the registry's description, then the bare identifier. The result is
// therefore empty only for an empty type.
QString DocumentController::displayNameForType(const QString& type) const {
    if (auto info = typeInfo(type)) {
        const QString name = Bundle::mainBundle()->localizedString(info->name, info->name, QStringLiteral("InfoPlist"));
        if (!name.isEmpty())
            return name;
    }
    const QString description = TypeIdentifierRegistry::shared().localizedDescription(type);
    return description.isEmpty() ? type : description;
}

QString DocumentController::roleForType(const QString& type) const {
    if (auto info = typeInfo(type))
        return info->role;
    return {};
}

bool DocumentController::isPackageType(const QString& type) const {
    // Only a positive answer from the table is final. An entry that is not marked as a package
    // still leaves the question to the registry.
    if (auto info = typeInfo(type); info && info->isPackage)
        return true;
    return TypeIdentifierRegistry::shared().isPackage(type);
}

// Decides the type in two stages: the extension against the bundle's table, then the registry. The
// table comes first so that the application's own declaration beats a system-wide one for the same
// extension. An empty result means failure.
QString DocumentController::typeForContentsOfURL(const QUrl& url, Error* error) const {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
        Error::assign(
            error, Error::make(URLErrorDomain, ErrorCode::URLUnsupported, QStringLiteral("Only files can be opened.")));
        return {};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists()) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileReadNoSuchFile, path));
        return {};
    }
    const QString extension = Paths::pathExtension(path).toLower();
    if (!extension.isEmpty()) {
        for (const auto& entry : documentTypes()) {
            if (!entry.extensions.contains(extension, Qt::CaseInsensitive))
                continue;
            // A folder matches only a package type, a file only a flat one.
            if (info.isDir() != entry.isPackage)
                continue;
            return typeIdentifierOf(entry);
        }
    }
    // When this gives nothing, the loop below matches nothing and the empty string is returned,
    // with error as the registry left it.
    const QString type = TypeIdentifierRegistry::shared().typeForFileURL(url, error);
    // A registered type may be one of ours under another of its declared identifiers.
    for (const auto& entry : documentTypes()) {
        for (const QString& content : entry.contentTypes) {
            // Returns the declared identifier, not the one found, because typeInfo and the factory
            // lookup know only declared ones. If the table declares public.text and the found type
            // conforms to it, the result is public.text.
            if (!type.isEmpty() && TypeIdentifierRegistry::shared().conformsTo(type, content))
                return content;
        }
    }
    return type;
}

// Makes a bare object without reading anything; the caller must still run one of the init
// operations. The document isn't listed yet either.
std::shared_ptr<Document> DocumentController::makeDocumentObjectForType(const QString& type, Error* error) const {
    const QString className = documentClassForType(type);
    auto factory = m_factories.value(className);
    // A class with no factory of its own falls back to the one registered under an empty class
    // name.
    if (!factory)
        factory = m_factories.value(QString());
    // The type check is needed beside the factory check: an unknown type has an empty class name,
    // which would otherwise pick up the fallback factory and make a document for it.
    if (!factory || !typeInfo(type)) {
        Error::assign(error, Error::make(FoundationErrorDomain, ErrorCode::FileReadUnknown,
                                         QStringLiteral("The document could not be opened."),
                                         QStringLiteral("Tandrel cannot open files of this type.")));
        return nullptr;
    }
    auto document = factory();
    if (document)
        document->setDocumentClassName(className);
    return document;
}

// --- Documents ---

void DocumentController::addDocument(const std::shared_ptr<Document>& document) {
    // Adding the same document twice is harmless, and removeDocument relies on there being one
    // entry at most.
    if (!document || m_documents.contains(document))
        return;
    document->observeUndoManager(); // made on a worker thread, it has not watched its undo manager yet
    m_documents.append(document);
}

// The list may hold the last reference, in which case the document is destroyed as this returns.
// Code that goes on using the document afterwards needs a shared pointer of its own.
void DocumentController::removeDocument(Document* document) {
    for (int i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i].get() == document) {
            auto kept = m_documents.takeAt(i); // released after the list changed
            return;
        }
    }
}

// Finds an open document by the file it stands for, not by spelling alone. Canonical paths resolve
// symbolic links, so a link and its target give the same document. An untitled document has no URL
// and is passed over.
std::shared_ptr<Document> DocumentController::documentForURL(const QUrl& url) const {
    if (!url.isLocalFile())
        return nullptr;
    const QString wanted = QFileInfo(url.toLocalFile()).canonicalFilePath();
    for (const auto& document : m_documents) {
        const QUrl fileURL = document->fileURL();
        if (fileURL.isEmpty())
            continue;
        const QString path = QFileInfo(fileURL.toLocalFile()).canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist. Without the isEmpty test two
        // different missing files would compare equal; they are matched by their normalized URLs
        // instead, where "/a/../b.txt" equals "/b.txt".
        if ((!wanted.isEmpty() && path == wanted) ||
            fileURL.adjusted(QUrl::NormalizePathSegments) == url.adjusted(QUrl::NormalizePathSegments))
            return document;
    }
    return nullptr;
}

std::shared_ptr<Document> DocumentController::documentForWindow(const Window* window) const {
    if (!window)
        return nullptr;
    for (const auto& document : m_documents) {
        for (WindowController* controller : document->windowControllers()) {
            // isWindowLoaded comes first so that a lookup never asks for the window of a
            // controller that has not loaded one.
            if (controller->isWindowLoaded() && controller->window() == window)
                return document;
        }
    }
    return nullptr;
}

std::shared_ptr<Document> DocumentController::currentDocument() const {
    if (!Application::exists())
        return nullptr;
    return documentForWindow(Application::shared().mainWindow());
}

// Follows the application's window order, then appends documents that have no window there in the
// order they were added. A document with several windows takes the place of its first. The result
// is a copy, so callers may close documents while walking it.
QList<std::shared_ptr<Document>> DocumentController::orderedDocuments() const {
    QList<std::shared_ptr<Document>> ordered;
    if (Application::exists()) {
        for (Window* window : Application::shared().orderedWindows()) {
            auto document = documentForWindow(window);
            if (document && !ordered.contains(document))
                ordered.append(document);
        }
    }
    for (const auto& document : m_documents) {
        if (!ordered.contains(document))
            ordered.append(document);
    }
    return ordered;
}

bool DocumentController::hasEditedDocuments() const {
    for (const auto& document : m_documents) {
        if (document->isDocumentEdited())
            return true;
    }
    return false;
}

// --- Making documents ---

std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString& type, Error* error) {
    // The two steps behind each make method: the factory gives an object, then an init operation
    // fills it. If either fails, the object is dropped, null is returned and nothing has been
    // added to m_documents.
    auto document = makeDocumentObjectForType(type, error);
    if (!document || !document->initWithType(type, error))
        return nullptr;
    return document;
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                            Error* error) {
    auto document = makeDocumentObjectForType(type, error);
    if (!document || !document->initWithContentsOfURL(url, type, error))
        return nullptr;
    return document;
}

std::shared_ptr<Document> DocumentController::makeDocumentForURL(const QUrl& url, const QUrl& contentsURL,
                                                                 const QString& type, Error* error) {
    auto document = makeDocumentObjectForType(type, error);
    // The type must describe contentsURL, since that is what gets read; url only becomes the
    // document's file and may be empty.
    if (!document || !document->initForURL(url, contentsURL, type, error))
        return nullptr;
    return document;
}

std::shared_ptr<Document> DocumentController::openUntitledDocumentAndDisplay(bool display, Error* error) {
    auto document = makeUntitledDocumentOfType(defaultType(), error);
    if (!document)
        return nullptr;
    addDocumentAndDisplay(document, display);
    return document;
}

void DocumentController::addDocumentAndDisplay(const std::shared_ptr<Document>& document, bool display) {
    // Listed before its windows are made, so that code run by makeWindowControllers or showWindows
    // already finds it through the controller.
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
}

// The quiet counterpart of openDocumentWithContentsOfURL: errors go only to completion and the
// recent list isn't touched. If url is already open, that document is returned as it is and
// contentsURL is not read.
void DocumentController::reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display,
                                              OpenCompletion completion) {
    if (!url.isEmpty()) {
        if (auto open = documentForURL(url)) {
            if (display)
                open->showWindows();
            if (completion)
                completion(open, true, {});
            return;
        }
    }
    Error error;
    // The type comes from the file that will be read. With an autosaved copy, url may be empty or
    // its file may be gone.
    const QString type = typeForContentsOfURL(contentsURL, &error);
    std::shared_ptr<Document> document = type.isEmpty() ? nullptr : makeDocumentForURL(url, contentsURL, type, &error);
    if (!document) {
        if (completion)
            completion(nullptr, false, error);
        return;
    }
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    if (completion)
        completion(document, false, {});
}

void DocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) {
    // The one exit for all outcomes: shows the error, then reports it. A user-cancelled error is
    // passed on without being shown. It captures by reference, which holds because it is called
    // only before this method returns.
    auto finish = [&](const std::shared_ptr<Document>& document, bool alreadyOpen, const Error& error) {
        if (!error.isNull() && !error.isUserCancelled())
            presentError(error);
        if (completion)
            completion(document, alreadyOpen, error);
    };
    if (auto open = documentForURL(url)) {
        if (display)
            open->showWindows();
        finish(open, true, {});
        return;
    }
    Error error;
    const QString type = typeForContentsOfURL(url, &error);
    if (type.isEmpty()) {
        finish(nullptr, false, error);
        return;
    }
    auto document = makeDocumentWithContentsOfURL(url, type, &error);
    if (!document) {
        finish(nullptr, false, error);
        return;
    }
    addDocument(document);
    // Reached only after a successful read, so a file that fails to open does not enter the recent
    // list. A file that was already open keeps its place there.
    noteNewRecentDocumentURL(url);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    finish(document, false, {});
}

// Fills in only what the caller left unset: filters or a folder already on the panel are kept. The
// allowed types and the treatment of packages are set regardless.
void DocumentController::beginOpenPanel(OpenPanel& panel, const QStringList& types,
                                        std::function<void(int result, const QList<QUrl>& urls)> completion) {
    panel.setAllowedContentTypes(types);
    panel.setTreatsFilePackagesAsDirectories(false);
    if (panel.fileTypeFilters().isEmpty())
        panel.setFileTypeFilters(openPanelFiltersForTypes(types));
    // The folder of the last file opened, else the documents folder.
    if (panel.directoryURL().isEmpty()) {
        const QString last = UserDefaults::standard().stringValue(lastOpenFolderKey);
        // The remembered folder may have been deleted or unmounted since, hence the isDir test
        // before it is used.
        const QString folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : FileSystem::documentsDirectory();
        if (!folder.isEmpty())
            panel.setDirectoryURL(QUrl::fromLocalFile(folder));
    }
    std::shared_ptr<OpenPanel> kept = std::static_pointer_cast<OpenPanel>(retainedOrBorrowed<SavePanel>(&panel));
    panel.begin([kept, completion](int response) {
        // Remembers the folder that contains the first chosen item. Choosing "/docs/a.txt" stores
        // "/docs", and so does a package folder "/docs/a.pkg". A cancelled panel leaves the stored
        // value alone.
        if (response == ModalResponse::OK && !kept->URLs().isEmpty() && kept->URLs().first().isLocalFile())
            UserDefaults::standard().setValue(lastOpenFolderKey,
                                              QFileInfo(kept->URLs().first().toLocalFile()).absolutePath());
        if (completion)
            completion(response, response == ModalResponse::OK ? kept->URLs() : QList<QUrl>());
    });
}

// The bundle's own entry answers when it lists extensions; otherwise the registry's declaration
// does. An empty list makes openPanelFiltersForTypes give the type no row.
QStringList DocumentController::filenameExtensionsForType(const QString& type) const {
    if (auto info = typeInfo(type); info && !info->extensions.isEmpty())
        return info->extensions;
    if (const auto declaration = TypeIdentifierRegistry::shared().declaration(type))
        return declaration->filenameExtensions;
    return {};
}

// Builds the panel's filter rows: one for all types together, one per type, then one without
// patterns. If A has rtf and both B and C have txt, the rows are All Documents (*.rtf, *.txt), A,
// B and All Files.
QList<FileTypeFilter> DocumentController::openPanelFiltersForTypes(const QStringList& types) const {
    QList<FileTypeFilter> byType;
    QStringList every;
    for (const QString& type : types) {
        QStringList patterns;
        for (const QString& extension : filenameExtensionsForType(type))
            patterns.append(QStringLiteral("*.") + extension.toLower());
        // Run after lowering the case, so that "TXT" and "txt" collapse into one "*.txt".
        patterns.removeDuplicates();
        if (patterns.isEmpty())
            continue;
        bool shared = false;
        // Two types with the same patterns in the same order would give rows that filter alike;
        // the first type's row stands for both.
        for (const FileTypeFilter& filter : byType)
            shared = shared || filter.patterns == patterns;
        if (!shared)
            byType.append({capitalized(displayNameForType(type)), patterns});
        for (const QString& pattern : patterns) {
            if (!every.contains(pattern))
                every.append(pattern);
        }
    }
    QList<FileTypeFilter> filters;
    // With no extension known for any type, the combined row is left out and All Files is the only
    // choice.
    if (!every.isEmpty())
        filters.append({localized(QStringLiteral("All Documents")), every});
    filters.append(byType);
    filters.append({localized(QStringLiteral("All Files")), {}});
    return filters;
}

void DocumentController::makeRecentDocumentsMenu(Menu* menu) {
    if (menu)
        menu->setDelegate(new RecentDocumentsMenu(menu));
}

void DocumentController::runOpenPanelForTypes(const QStringList& types,
                                              std::function<void(int result, const QList<QUrl>& urls)> completion) {
    auto panel = OpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    beginOpenPanel(*panel, types, std::move(completion));
}

// --- Autosave ---

QString DocumentController::autosaveDirectory(Error* error) {
    const QString root = FileSystem::applicationSupportDirectory(error);
    if (root.isEmpty())
        return {};
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty())
        application = QStringLiteral("Tandrel");
    const QString folder =
        Paths::appendingPathComponent(Paths::appendingPathComponent(root, application), QStringLiteral("Autosaved"));
    if (!FileSystem::createDirectory(folder, error))
        return {};
    // Autosaved copies hold the user's contents, so the folder is limited to its owner. This is
    // applied on each call, to an existing folder too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// --- Restoration ---

QString DocumentController::restorationStatePath() {
    // Empty when there is no state directory. Saving treats that as an error, restoring as nothing
    // to restore.
    const QString folder = FileSystem::stateDirectory();
    return folder.isEmpty() ? QString() : Paths::appendingPathComponent(folder, QStringLiteral("OpenDocuments.json"));
}

// Writes one entry per document that can be read back. The keys "file", "contents", "type" and
// "windows" are the format restoreDocuments expects, so both methods have to change together.
bool DocumentController::saveRestorationState(Error* error) const {
    QJsonArray entries;
    for (const auto& document : orderedDocuments()) {
        const QUrl file = document->fileURL();
        const QUrl contents = document->autosavedContentsFileURL();
        // An untitled document that was never autosaved has nothing on disk to reopen.
        if (file.isEmpty() && contents.isEmpty())
            continue;
        QJsonArray windows;
        for (Window* window : document->restorableWindows())
            windows.append(window->restorationIdentifier());
        QJsonObject entry;
        // Both paths are written even when empty; restoreDocuments turns an empty path back into
        // an empty URL.
        entry.insert(QStringLiteral("file"), file.toLocalFile());
        entry.insert(QStringLiteral("contents"), contents.toLocalFile());
        entry.insert(QStringLiteral("type"), document->fileType());
        entry.insert(QStringLiteral("windows"), windows);
        entries.append(entry);
    }
    const QString path = restorationStatePath();
    if (path.isEmpty()) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, path));
        return false;
    }
    return FileSystem::writeAtomically(path, QJsonDocument(entries).toJson(), error);
}

QList<std::shared_ptr<Document>> DocumentController::restoreDocuments() {
    QList<std::shared_ptr<Document>> restored;
    const QString path = restorationStatePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return restored;
    const QJsonArray entries = QJsonDocument::fromJson(FileSystem::readContents(path)).array();
    // Removed before any document is opened, so a document that brings the launch down is not
    // tried again at the next one.
    FileSystem::removeItem(path);
    // Paths are checked again because files may have moved or gone since the state was written. A
    // relative path is refused, as it would depend on the current directory.
    auto existingFile = [](const QString& path) {
        return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo::exists(path) ? QUrl::fromLocalFile(path)
                                                                                        : QUrl();
    };
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QUrl file = existingFile(entry.value(QStringLiteral("file")).toString());
        const QUrl contents = existingFile(entry.value(QStringLiteral("contents")).toString());
        const QString type = entry.value(QStringLiteral("type")).toString();
        // Skipped when neither file is left, when the type is no longer declared, or when the file
        // is already open. An empty file URL finds no open document, so untitled entries pass the
        // last test.
        if ((file.isEmpty() && contents.isEmpty()) || !typeInfo(type) || documentForURL(file))
            continue;
        Error error;
        // Autosaved contents take precedence over the file, since they carry the later changes. If
        // only the contents are left, file is empty and the document comes back untitled.
        auto document = contents.isEmpty() ? makeDocumentWithContentsOfURL(file, type, &error)
                                           : makeDocumentForURL(file, contents, type, &error);
        if (!document) {
            qWarning() << "DocumentController: could not reopen" << file << contents << error;
            continue;
        }
        addDocument(document);
        QStringList identifiers;
        for (const QJsonValue& window : entry.value(QStringLiteral("windows")).toArray())
            identifiers.append(window.toString());
        // An entry without windows still asks once, with an empty identifier, so that the document
        // gets a chance to make its first window.
        if (identifiers.isEmpty())
            identifiers.append(QString());
        // Weak pointers: restoring or showing one window may destroy another before the loop below
        // reaches it. The callback fills this local list by reference, so completion has to run
        // while the list is still in scope.
        QList<QPointer<Window>> windows;
        for (const QString& identifier : identifiers) {
            document->restoreDocumentWindowWithIdentifier(identifier, {}, [&windows](Window* window, const Error&) {
                if (window)
                    windows.append(window);
            });
        }
        document->showWindows();
        // Windows restored beside the document's own (a script console, say) come back too.
        for (const auto& window : windows) {
            if (window && !window->isVisible())
                window->orderFront(nullptr);
        }
        restored.append(document);
    }
    return restored;
}

// --- Recent documents ---

QList<QUrl> DocumentController::recentDocumentURLs() const {
    QList<QUrl> urls;
    for (const QString& text : UserDefaults::standard().stringListValue(recentDocumentsKey)) {
        const QUrl url(text);
        // Entries that do not parse as a file URL are dropped from the result but stay in the
        // stored list.
        if (url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void DocumentController::noteNewRecentDocumentURL(const QUrl& url) {
    if (!url.isLocalFile())
        return;
    QStringList list = UserDefaults::standard().stringListValue(recentDocumentsKey);
    // Taking out the old entry first moves a reopened file to the front without repeating it:
    // noting c on [a, b, c] gives [c, a, b]. The comparison is by URL text. Trimming then drops
    // the oldest.
    list.removeAll(url.toString());
    list.prepend(url.toString());
    while (list.size() > maximumRecentDocumentCount())
        list.removeLast();
    UserDefaults::standard().setValue(recentDocumentsKey, list);
}

void DocumentController::clearRecentDocuments() {
    UserDefaults::standard().removeValue(recentDocumentsKey);
}

// --- Quitting ---

void DocumentController::reviewUnsavedDocuments(std::function<void(bool shouldTerminate)> completion) {
    // Works on a snapshot taken now; a document opened during the review is not looked at.
    reviewNext(orderedDocuments(), std::move(completion));
}

// Handles documents up to the first edited one, then returns and lets that document's callback
// call this again with the rest. With a clean, a titled edited and an untitled edited document,
// the first is skipped, the second autosaved, the third asks the user. The callbacks hold the
// document so that it outlives the wait.
void DocumentController::reviewNext(QList<std::shared_ptr<Document>> pending, std::function<void(bool)> completion) {
    while (!pending.isEmpty()) {
        auto document = pending.takeFirst();
        if (!document->isDocumentEdited())
            continue;
        if (!document->fileURL().isEmpty()) {
            // Titled: keep the changes in the file, not cancellable.
            document->autosaveWithImplicitCancellability(false,
                                                         [this, document, pending, completion](const Error& error) {
                                                             // A failed save stops the review and answers false,
                                                             // so changes that could not be written keep the
                                                             // application running. A user-cancelled error does
                                                             // not stop it; the next document follows.
                                                             if (!error.isNull() && !error.isUserCancelled()) {
                                                                 document->presentError(error, {});
                                                                 if (completion)
                                                                     completion(false);
                                                                 return;
                                                             }
                                                             reviewNext(pending, completion);
                                                         });
            return;
        }
        // Untitled, so there is no file to save into without asking. A positive answer only
        // permits closing: the review moves on and leaves the document open.
        document->canCloseDocument([this, document, pending, completion](bool shouldClose) {
            if (!shouldClose) {
                if (completion)
                    completion(false);
                return;
            }
            reviewNext(pending, completion);
        });
        return;
    }
    // Reached once no edited document is left in the list, at once when there was none.
    if (completion)
        completion(true);
}

// Unlike the quit review, this closes each document as it is allowed and goes on after a refusal.
// The final answer is true only if none refused, which includes having no documents.
void DocumentController::closeAllDocuments(std::function<void(bool didCloseAll)> completion) {
    // A separate list is needed because close() removes the document from m_documents during the
    // walk. The three shared objects keep the state alive between callbacks that may arrive after
    // this method has returned.
    auto pending = std::make_shared<QList<std::shared_ptr<Document>>>(orderedDocuments());
    auto allClosed = std::make_shared<bool>(true);
    auto next = std::make_shared<std::function<void()>>();
    *next = [pending, allClosed, completion, next] {
        if (pending->isEmpty()) {
            if (completion)
                completion(*allClosed);
            *next = nullptr; // breaks the cycle
            return;
        }
        auto document = pending->takeFirst();
        // Holding the document here matters: close() takes it off the controller's list, which may
        // be the only other owner.
        document->canCloseDocument([document, allClosed, next](bool shouldClose) {
            if (shouldClose)
                document->close();
            else
                *allClosed = false;
            if (*next)
                (*next)();
        });
    };
    (*next)();
}

std::shared_ptr<Document> DocumentController::duplicateDocumentWithContentsOfURL(const QUrl& url, bool copying,
                                                                                const QString& displayName,
                                                                                Error* error) {
    const QString type = typeForContentsOfURL(url, error);
    if (type.isEmpty())
        return nullptr;
    // The empty first URL makes the copy untitled, so saving it asks for a place and doesn't
    // overwrite the source.
    auto copy = makeDocumentForURL({}, url, type, error);
    if (!copy)
        return nullptr;
    // The contents are in memory: a copy never writes back into the file it came from.
    if (copying)
        copy->setAutosavedContentsFileURL({});
    // With no name given, one is built from the file name without its extension: "/docs/Plan.txt"
    // gives "Plan copy".
    QString name = displayName;
    if (name.isEmpty())
        name = localizedFormat(QStringLiteral("%@ copy"), {Paths::deletingPathExtension(Paths::lastPathComponent(
                                                              url.toLocalFile()))});
    copy->setDisplayName(name);
    addDocumentAndDisplay(copy, true);
    return copy;
}

// --- Errors ---

bool DocumentController::presentError(const Error& error) {
    // Returns false without showing anything for a null or user-cancelled error; otherwise
    // willPresentError may replace the error before the presenter shows it.
    if (error.isNull() || error.isUserCancelled())
        return false;
    return ModalPresenter::shared().presentErrorModally(willPresentError(error));
}

// --- Actions ---

void DocumentController::registerActions() {
    addAction(QStringLiteral("newDocument:"), [this](QObject*) {
        Error error;
        // openUntitledDocumentAndDisplay only returns its error, so the action presents it. The
        // open actions below do not, because openDocumentWithContentsOfURL presents its own.
        if (!openUntitledDocumentAndDisplay(true, &error))
            presentError(error);
    });
    addAction(QStringLiteral("openDocument:"), [this](QObject*) {
        runOpenPanelForTypes(typesForOpenPanel(), [this](int result, const QList<QUrl>& urls) {
            if (result != ModalResponse::OK)
                return;
            // Each file is opened on its own; one that fails shows its error and the rest still
            // follow.
            for (const QUrl& url : urls)
                openDocumentWithContentsOfURL(url, true, {});
        });
    });
    addAction(QStringLiteral("clearRecentDocuments:"), [this](QObject*) { clearRecentDocuments(); });
    addAction(QStringLiteral("openRecentDocument:"), [this](QObject* sender) {
        // A sender that is not a menu item, or an item without a file URL, does nothing.
        auto* item = qobject_cast<MenuItem*>(sender);
        const QUrl url = item ? item->representedObject().toUrl() : QUrl();
        if (url.isLocalFile())
            openDocumentWithContentsOfURL(url, true, {});
    });
    // Tests the stored list, not the visible rows: clearing stays possible when all the recent
    // files are missing and the menu shows none.
    addValidator(QStringLiteral("validateClearRecentDocumentsMenuItem:"),
                 [this](UserInterfaceItem&) { return !recentDocumentURLs().isEmpty(); });
    // Sends each edited document its own saveDocument: action, so a subclass's handling of that
    // action applies here too.
    addAction(QStringLiteral("saveAllDocuments:"), [this](QObject*) {
        for (const auto& document : m_documents) {
            if (document->isDocumentEdited())
                document->tryToPerform(QStringLiteral("saveDocument:"), nullptr);
        }
    });
}

} // namespace kit
