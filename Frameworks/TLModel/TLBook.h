#pragma once

#include "Frameworks/TLModel/TLBookAttachmentHost.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLVariableDomain.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class TLEditorState;
class TLItemTreeController;
class TLOutline;
class TLSaveConfiguration;
class VFDocumentEncryptionSettings;
namespace kit {
class FileWrapper;
class NotificationCenter;
class UndoManager;
} // namespace kit

// Posted (object: the book) when something the user did not type wants to be saved soon (a recording finished).
inline const QString TLBookWantsAutosaveNotification = QStringLiteral("TLBookWantsAutosaveNotification");
// Posted (object: the book) after setMetadataValue changed a value; user info "key".
inline const QString TLBookMetadataChangedNotification = QStringLiteral("TLBookMetadataChangedNotification");
inline const QString TLBookOutlineBinding = QStringLiteral("outline");
inline const QString TLBookEncryptionSettingsBinding = QStringLiteral("encryptionSettings");

// Metadata keys the book keeps (the first five are lists of strings; an empty list is stored as no value).
inline const QString TLBookMetadataAuthorsKey = QStringLiteral("kMDItemAuthors");
inline const QString TLBookMetadataOrganizationsKey = QStringLiteral("kMDItemOrganizations");
inline const QString TLBookMetadataLanguagesKey = QStringLiteral("kMDItemLanguages");
inline const QString TLBookMetadataKeywordsKey = QStringLiteral("kMDItemKeywords");
inline const QString TLBookMetadataProjectsKey = QStringLiteral("kMDItemProjects");
inline const QString TLBookMetadataTitleKey = QStringLiteral("kMDItemTitle");
inline const QString TLBookMetadataCommentKey = QStringLiteral("kMDItemComment");
inline const QString TLBookMetadataCopyrightKey = QStringLiteral("kMDItemCopyright");
inline const QString TLBookMetadataDateCreatedKey = QStringLiteral("dateCreated");   // HTTP date text
inline const QString TLBookMetadataDateModifiedKey = QStringLiteral("dateModified"); // HTTP date text
inline const QString TLBookMetadataEncodingKey = QStringLiteral("encoding");         // OPML: the encoding's name
// OPML head values kept as metadata.
inline const QString TLBookMetadataOwnerNameKey = QStringLiteral("ownerName");
inline const QString TLBookMetadataOwnerEmailKey = QStringLiteral("ownerEmail");
inline const QString TLBookMetadataOwnerIdKey = QStringLiteral("ownerId");
inline const QString TLBookMetadataDocsKey = QStringLiteral("docs");

// How a file was read (the out value of readFromURL).
enum TLBookImportBehavior : int {
    TLBookImportBehaviorNone = 0,    // a file of a type the book writes: it keeps its URL and type
    TLBookImportBehaviorUpgrade = 1, // the older XML form, read after the upgrade question
    TLBookImportBehaviorReplace = 2, // contents merged into another book (never from readFromURL)
    TLBookImportBehaviorImport = 3,  // read by an importer: the document becomes untitled
};

// The disk form of the native types (the file-type pop-up's tags).
enum TLBookTypeOfFileOnDisk : int {
    TLBookTypeOfFileOnDiskByType = 0, // as the save type says: one zip file for the native types
    TLBookTypeOfFileOnDiskFlat = 1,   // one zip file
    TLBookTypeOfFileOnDiskPackage = 2 // a folder
};

// The platform's save operations.
enum TLBookSaveType : int {
    TLBookSaveTypeSave = 0,
    TLBookSaveTypeSaveAs = 1,
    TLBookSaveTypeSaveTo = 2,
    TLBookSaveTypeAutosaveElsewhere = 3,
    TLBookSaveTypeAutosaveInPlace = 4,
    TLBookSaveTypeAutosaveAs = 5,
};

// The questions reading can raise; the document answers them. Called on the reading thread.
class TLBookEncryptionDelegate {
public:
    virtual ~TLBookEncryptionDelegate() = default;
    // A password for an encrypted file (count: 1 for the first request, 2 after a wrong one, ...); nullopt to stop,
    // with a user-cancelled error.
    virtual std::optional<QString> promptForPasswordWithCount(int count, const QString& hint, kit::Error* error) = 0;
    // Runs the costly key derivation of one password attempt; a document runs it off the main thread with its
    // progress shown. Here it runs in place.
    virtual void performKeyDerivation(const std::function<void()>& work) { work(); }
    // The older XML form: false stops the open; *openReadOnly may be set.
    virtual bool performUpgradeToType(const QString& type, bool* openReadOnly, kit::Error* error) {
        Q_UNUSED(type);
        Q_UNUSED(openReadOnly);
        Q_UNUSED(error);
        return true;
    }
    // A file whose format version is newer than this build's: false stops the open.
    virtual bool shouldLoadFileWrittenByNewerVersion(const QString& fileName, const QString& fileVersion,
                                                     const QString& appVersion) {
        Q_UNUSED(fileName);
        Q_UNUSED(fileVersion);
        Q_UNUSED(appVersion);
        return true;
    }
};

// What the preview step of a save is handed: it adds zero or more preview images. Sizes are in points; the file is
// named "<width>x<height>.<extension of the image type>" in the "previews" folder.
class TLPreviewAdder {
public:
    virtual ~TLPreviewAdder() = default;
    virtual void addPreviewImageData(const QByteArray& data, const QString& imageType, uint width, uint height) = 0;
};
using TLBookAddPreviews = std::function<void(TLPreviewAdder&)>;

// The stored document: one outline, its metadata, encryption, file type and the form on disk. Reads every type
// of TLBook::readableTypes() and writes every type of writableTypes(); the native formats are described in
// docs/native-format.md.
//
// Ownership: the book owns its outline (replaced by each read; observers of "outline" hear it, prior and after).
// The undo manager and the notification centre are the document's and outlive the book.
class TLBook : public kit::Observable {
public:
    explicit TLBook(kit::UndoManager* undoManager = nullptr, kit::NotificationCenter* center = nullptr);
    ~TLBook() override;
    TLBook(const TLBook&) = delete;
    TLBook& operator=(const TLBook&) = delete;

    kit::UndoManager* undoManager() const { return m_undoManager; }
    TLOutline* outline() const { return m_outline.get(); }
    // Lets go of the outline's resources; the book is not used afterwards.
    void close();

    // The program's help for attachments (LinkBack, linked files); null until one is installed.
    TLBookAttachmentHost* attachmentHost() const { return m_attachmentHost.get(); }
    void setAttachmentHost(std::shared_ptr<TLBookAttachmentHost> host) { m_attachmentHost = std::move(host); }
    bool isClosed() const { return m_closed; }

    // --- Reading
    // Fills the outline from the file at url of type (a TLUTI type; empty: guessed from the file). The stored
    // editor states come back in *editorStates (made with the book's undo manager), the import behaviour in
    // *importBehavior. On failure the book's outline is left as it was.
    bool readFromURL(const QUrl& url, const QString& type, int* importBehavior,
                     QList<std::shared_ptr<TLEditorState>>* editorStates, TLBookEncryptionDelegate* encryptionDelegate,
                     kit::Error* error);
    // The same from a file wrapper already in memory (a folder, a zip file, a plain file, the encrypted form).
    bool readFromFileWrapper(const std::shared_ptr<kit::FileWrapper>& wrapper, const QString& type, int* importBehavior,
                             QList<std::shared_ptr<TLEditorState>>* editorStates,
                             TLBookEncryptionDelegate* encryptionDelegate, kit::Error* error);
    // Applies the styles, colours and named styles of the document (a template) at url.
    bool themeDocumentWithFileAtURL(const QUrl& url, kit::Error* error);

    // --- Writing
    // The whole document in the configuration's type, with the editor states and (for unencrypted native types)
    // the previews the step adds. treeController: the rows an exporter walks (null: all rows).
    std::shared_ptr<kit::FileWrapper>
    fileWrapperWithConfiguration(const TLSaveConfiguration& configuration, int saveType, const QString& exportingName,
                                 TLItemTreeController* treeController, const QList<TLEditorState*>& editorStates,
                                 const TLBookAddPreviews& addPreviews, kit::Error* error);
    void rereadBaggageFileWrappersForWritingToAbsoluteURL(const QUrl& url);
    void prepareForSave();
    void didSaveToURL(const QUrl& url, const std::shared_ptr<kit::FileWrapper>& fileWrapper, int saveType);
    // Pasteboard data of rows (the item pasteboard type) and back; rows read are made for the book's outline and
    // not inserted.
    QByteArray pasteboardDataForItems(const QList<class TLItem*>& items, kit::Error* error = nullptr) const;
    QList<std::shared_ptr<TLItem>> itemsFromPasteboardData(const QByteArray& data, kit::Error* error = nullptr) const;
    // After a revert read the file again: attachments opened from the old contents take the re-read ones.
    void updatePresentedAttachmentsForDocumentRevert();

    // --- File
    const QUrl& fileURL() const { return m_fileURL; }
    void setFileURL(const QUrl& url) { m_fileURL = url; }
    const QString& fileType() const { return m_fileType; }
    void setFileType(const QString& type);
    bool updateSupportedFeaturesWithNewFileType(const QString& type);
    int typeOfFileOnDisk() const { return m_typeOfFileOnDisk; }
    void setTypeOfFileOnDisk(int type);
    static bool canChangeTypeOfFileOnDisk(const QString& type);
    bool shouldWriteAsWrapper() const { return m_shouldWriteAsWrapper; }
    void setShouldWriteAsWrapper(bool value) { m_shouldWriteAsWrapper = value; }
    // The older XML form may store its flat file compressed (gzip).
    static bool canStoreCompressed(const QString& type);
    bool shouldStoreCompressed() const { return m_shouldStoreCompressed; }
    void setShouldStoreCompressed(bool value); // undoable
    static QString setShouldStoreCompressedUndoActionName();
    bool isInsideApplicationWrapper() const;
    void finishedMakingUntitledDocumentWithEditorState(TLEditorState* editorState);
    void didLoadFromAutosave(bool value) { m_loadedFromAutosave = value; }
    bool loadedFromAutosave() const { return m_loadedFromAutosave; }

    // --- Types
    static bool isTemplateType(const QString& type);
    static bool isOPMLType(const QString& type);
    static QStringList readableTypes();
    static QStringList writableTypes();
    // The type of a file on disk from its name and form; empty when unknown.
    static QString typeForURL(const QUrl& url);

    // --- Metadata (kept in "metadata.xml"; posts TLBookMetadataChangedNotification)
    QVariant metadataValueForKey(const QString& key) const { return m_metadata.value(key); }
    void setMetadataValue(const QVariant& value, const QString& key);
    const QVariantMap& metadata() const { return m_metadata; }

    // --- Encryption
    bool supportsEncryption() const;
    const std::shared_ptr<VFDocumentEncryptionSettings>& encryptionSettings() const { return m_encryptionSettings; }
    // nullptr removes the encryption from the next save on.
    void setEncryptionSettings(const std::shared_ptr<VFDocumentEncryptionSettings>& settings);

    // Observable: "outline", "fileType", "typeOfFileOnDisk", "shouldStoreCompressed", "encryptionSettings".
    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

    // The format version this build writes, and the application version named in files.
    static int nativeFormatVersion();
    static QString applicationVersion();

    // The values of the variables that printed headers and footers show.
    TLVariableDomain& variableDomain() { return m_variableDomain; }
    const TLVariableDomain& variableDomain() const { return m_variableDomain; }
    void resetDocumentVariables() { m_variableDomain.resetDocumentVariables(); }

private:
    void replaceOutline(std::unique_ptr<TLOutline> outline);
    std::unique_ptr<TLOutline> makeOutline() const;

    kit::UndoManager* m_undoManager;
    std::shared_ptr<TLBookAttachmentHost> m_attachmentHost;
    kit::NotificationCenter* m_center;
    TLVariableDomain m_variableDomain;
    std::unique_ptr<TLOutline> m_outline;
    QUrl m_fileURL;
    QString m_fileType;
    int m_typeOfFileOnDisk = TLBookTypeOfFileOnDiskByType;
    bool m_shouldWriteAsWrapper = true;
    bool m_shouldStoreCompressed = false;
    bool m_loadedFromAutosave = false;
    bool m_closed = false;
    QVariantMap m_metadata;
    std::shared_ptr<VFDocumentEncryptionSettings> m_encryptionSettings;
};
