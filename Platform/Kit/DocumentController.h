#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Kit/Responder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

class Document;
class Menu;
class OpenPanel;
class Window;
struct FileTypeFilter;

// The one document controller of the process: document types and classes from the main bundle's Info table,
// the open documents in the order they were added, opening files (one document per file), untitled documents,
// the open panel, recent documents and the review of unsaved documents on quit. It is the responder chain's last
// link.
//
// The first controller constructed becomes the shared one (a subclass is made early at launch, before any
// document); shared() makes a base one when none exists. It lives for the process. Main thread only.
class DocumentController : public Responder {
public:
    using DocumentFactory = std::function<std::shared_ptr<Document>()>;
    using OpenCompletion =
        std::function<void(const std::shared_ptr<Document>& document, bool documentWasAlreadyOpen, const Error& error)>;

    DocumentController();
    ~DocumentController() override;

    static DocumentController& shared();
    static bool exists();
    // Drops the shared controller and its documents (between tests); the next construction becomes shared.
    static void resetSharedForTesting();

    // --- Classes and types ---
    // The factory that makes documents of a class named in the Info table's NSDocumentClass. An empty class name
    // is the fallback for types whose entry names none.
    void registerDocumentClass(const QString& className, DocumentFactory factory);
    // The document types (main bundle's unless set).
    QList<DocumentTypeInfo> documentTypes() const;
    void setDocumentTypes(const QList<DocumentTypeInfo>& types) {
        m_types = types;
        m_typesSet = true;
    }
    // The entry's first content type, else its name: the type identifier used throughout.
    static QString typeIdentifierOf(const DocumentTypeInfo& info);
    QStringList documentClassNames() const;
    QString documentClassForType(const QString& type) const;
    // Every declared type of the class; its editor types.
    QStringList readableTypesForClass(const QString& className) const;
    QStringList writableTypesForClass(const QString& className) const;
    // Every type some class reads.
    QStringList readableTypes() const;
    // The first editor type.
    virtual QString defaultType() const;
    virtual QString displayNameForType(const QString& type) const;
    std::optional<DocumentTypeInfo> typeInfo(const QString& type) const;
    QString roleForType(const QString& type) const;
    bool isPackageType(const QString& type) const;
    // Folders with the extension of a package type and files by extension, then the type registry.
    virtual QString typeForContentsOfURL(const QUrl& url, Error* error = nullptr) const;
    // A fresh document of the class for the type, not yet initialised; null with an error when none is known.
    std::shared_ptr<Document> makeDocumentObjectForType(const QString& type, Error* error = nullptr) const;

    // --- Documents ---
    QList<std::shared_ptr<Document>> documents() const { return m_documents; }
    virtual void addDocument(const std::shared_ptr<Document>& document);
    virtual void removeDocument(Document* document);
    std::shared_ptr<Document> documentForURL(const QUrl& url) const;
    std::shared_ptr<Document> documentForWindow(const Window* window) const;
    // The main window's document.
    std::shared_ptr<Document> currentDocument() const;
    // Documents with a visible window, by their frontmost window, then the others in adding order.
    QList<std::shared_ptr<Document>> orderedDocuments() const;
    bool hasEditedDocuments() const;

    // --- Making documents ---
    virtual std::shared_ptr<Document> makeUntitledDocumentOfType(const QString& type, Error* error = nullptr);
    virtual std::shared_ptr<Document> makeDocumentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                    Error* error = nullptr);
    virtual std::shared_ptr<Document> makeDocumentForURL(const QUrl& url, const QUrl& contentsURL, const QString& type,
                                                         Error* error = nullptr);
    // Makes an untitled document of the default type, adds it and, with display, shows its windows.
    virtual std::shared_ptr<Document> openUntitledDocumentAndDisplay(bool display, Error* error = nullptr);
    // An open document comes to front (alreadyOpen true); else the file's type, a new document read from it,
    // added and, with display, its windows made and shown. completion runs once, before this returns; errors
    // other than user-cancelled are presented.
    virtual void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion);
    // A document for url (none: untitled) read from contentsURL, added and, with display, shown. completion runs
    // once, before this returns; errors are not presented (the caller decides).
    virtual void reopenDocumentForURL(const QUrl& url, const QUrl& contentsURL, bool display,
                                      OpenCompletion completion);
    // A new untitled document with the contents of the file, added and shown, named displayName (empty: the file's
    // name with " copy"). copying: the file is only read and stays as it is; otherwise it becomes the document's
    // autosaved contents. Null with the error when the file cannot be read.
    virtual std::shared_ptr<Document> duplicateDocumentWithContentsOfURL(const QUrl& url, bool copying,
                                                                         const QString& displayName,
                                                                         Error* error = nullptr);
    // The open panel with the readable types; completion gets the chosen URLs (empty on cancel).
    virtual void beginOpenPanel(OpenPanel& panel, const QStringList& types,
                                std::function<void(int result, const QList<QUrl>& urls)> completion);
    // The types the Open dialog offers (every readable type here).
    virtual QStringList typesForOpenPanel() const { return readableTypes(); }
    // The Open dialog's list: "All Documents" (every type), one entry per type by its display name (types with the
    // same extensions share the first one's), then "All Files". Types without an extension only match "All Files".
    QList<FileTypeFilter> openPanelFiltersForTypes(const QStringList& types) const;
    // The extensions of a type: its Info table entry's, else its declaration's.
    QStringList filenameExtensionsForType(const QString& type) const;
    // The panel of openDocument:, for the types; completion gets 1 (OK) or 0.
    void runOpenPanelForTypes(const QStringList& types,
                              std::function<void(int result, const QList<QUrl>& urls)> completion);

    // --- Autosave ---
    // Seconds between a change and its autosave (default 10).
    Interval autosavingDelay() const { return m_autosavingDelay; }
    void setAutosavingDelay(Interval delay) { m_autosavingDelay = delay; }
    // The folder autosaves of untitled documents go to (made when missing).
    static QString autosaveDirectory(Error* error = nullptr);

    // --- Restoration ---
    // Remembers the open documents (file, autosaved contents, type, window identifiers) in the state folder, so that
    // the next launch can reopen them. Untitled documents without autosaved contents are left out.
    bool saveRestorationState(Error* error = nullptr) const;
    // Reopens what saveRestorationState kept, each document's windows through restoreDocumentWindowWithIdentifier,
    // then forgets it. Entries whose files are gone are skipped. Answers the documents reopened.
    QList<std::shared_ptr<Document>> restoreDocuments();
    static QString restorationStatePath();

    // --- Recent documents ---
    QList<QUrl> recentDocumentURLs() const;
    void noteNewRecentDocumentURL(const QUrl& url);
    void clearRecentDocuments();
    int maximumRecentDocumentCount() const { return 10; }
    // Makes the menu the Open Recent menu: each time it opens it lists the recent files that still exist (choosing
    // one opens it) and "Clear Menu". The menu owns what this installs.
    static void makeRecentDocumentsMenu(Menu* menu);

    // --- Quitting ---
    // Titled edited documents autosave in place (not cancellable); untitled edited ones ask as a close does.
    // completion(true) when the quit may go on; a "Cancel" gives false and leaves every document open.
    virtual void reviewUnsavedDocuments(std::function<void(bool shouldTerminate)> completion);
    // Closes every document that may close; completion(all closed).
    void closeAllDocuments(std::function<void(bool didCloseAll)> completion);

    // --- Errors ---
    // Modally; user-cancelled errors show nothing.
    bool presentError(const Error& error) override;

    QString responderName() const override { return QStringLiteral("DocumentController"); }

protected:
    // Adds a document just made and, when asked to display it, makes and shows its windows.
    void addDocumentAndDisplay(const std::shared_ptr<Document>& document, bool display);

private:
    void registerActions();
    void reviewNext(QList<std::shared_ptr<Document>> pending, std::function<void(bool)> completion);

    QHash<QString, DocumentFactory> m_factories;
    mutable QList<DocumentTypeInfo> m_types;
    mutable bool m_typesSet = false;
    QList<std::shared_ptr<Document>> m_documents;
    Interval m_autosavingDelay{10.0};
};

} // namespace kit
