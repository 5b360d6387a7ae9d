/*
 * Reads outline documents into a book and writes them out again, as native XML, OPML or through
 * importer and exporter plug-ins. A read turns a URL into a file wrapper, which BookReader takes
 * through decryption, unzipping or inflating, and parsing, collecting the results in a
 * ReadOutcome. The book takes that outcome over once the whole read has succeeded, so a failed
 * read leaves the current outline, metadata and encryption settings in place. Writing goes the
 * other way, from the outline and metadata in memory to a file wrapper. The on-disk form,
 * compression flag and encryption settings left by the last read or setter shape what a save
 * produces.
 */
#include "Frameworks/TLModel/TLBook.h"

#include "Frameworks/TLModel/TLBookArchive.h"
#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOPMLReader.h"
#include "Frameworks/TLModel/TLOPMLWriter.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLOutlineXMLWriter.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/FileSystem.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>

namespace {

// Entry names shared by the folder form and the zip form. The reader looks up the first two by
// these names, so changing one makes existing documents unreadable.
const QString kContents = QStringLiteral("contents.xml");
const QString kMetadata = QStringLiteral("metadata.xml");
const QString kPreviews = QStringLiteral("previews");
// Version 1 is written for the TL3 types and version 2 for the native ones. A file numbered above
// 2 counts as written by a newer program.
constexpr int kOlderFormatVersion = 1;
constexpr int kNativeFormatVersion = 2;
constexpr int kMaxPasswordAttempts = 20;

kit::Error readError(int code, const QString& reason) {
    return TLModelErrors::make(code, QStringLiteral("The document could not be opened."), reason);
}

// Shaped like readError, but with a code and description of its own, so that a size limit is not
// reported as damage.
kit::Error tooLargeError(const QString& reason) {
    return TLModelErrors::make(TLModelErrorTooLarge, QStringLiteral("The document is too large to open."), reason);
}

// The largest item read into memory: the zip reader's cap on one entry.
const qint64 kMaximumItemSize = VUUnzipLimits().maxEntrySize;

// The item at a file URL as the book reads it. Of a package only "contents.xml" and "metadata.xml" are read (the
// book uses nothing else of it); a regular file is read whole. Each within kMaximumItemSize, else the too-large
// error. Anything else (a link, a missing item) reads as the file wrapper reads it, with its errors.
std::shared_ptr<kit::FileWrapper> readDocumentItem(const QUrl& url, bool package, kit::Error* error) {
    const QFileInfo info(url.toLocalFile());
    // Returns nullptr so that a caller can record the error and leave in one return statement.
    auto tooLarge = [&](const QFileInfo& item) {
        kit::Error::assign(error, tooLargeError(QStringLiteral("\u201c%1\u201d holds %2 bytes; at most %3 are read.")
                                                    .arg(item.fileName())
                                                    .arg(item.size())
                                                    .arg(kMaximumItemSize)));
        return nullptr;
    };
    // The link test stands first because QFileInfo's other queries follow a link to its target.
    if (info.isSymLink() || !info.exists())
        return kit::FileWrapper::withURL(url, {}, error);
    // The size is checked before anything is loaded, so an oversized file costs no memory. A file
    // of exactly kMaximumItemSize bytes still passes.
    if (info.isFile() && info.size() > kMaximumItemSize)
        return tooLarge(info);
    // A folder of an importer's type goes to the file wrapper as it is, since the two entry names
    // below mean something only in the book's own packages.
    if (!info.isDir() || !package)
        return kit::FileWrapper::withURL(url, {}, error);
    // The folder is rebuilt in memory, so its names are set by hand. The preferred name is the one
    // BookReader shows when it asks about a newer version.
    auto folder = kit::FileWrapper::directoryWithFileWrappers();
    folder->setFilename(info.fileName());
    folder->setPreferredFilename(info.fileName());
    for (const QString& name : {kContents, kMetadata}) {
        const QFileInfo entry(QDir(info.filePath()).filePath(name));
        // A link or a missing entry is passed over without an error here. readPackage reports a
        // missing "contents.xml", and readMetadata accepts a missing "metadata.xml".
        if (entry.isSymLink() || !entry.isFile())
            continue;
        if (entry.size() > kMaximumItemSize)
            return tooLarge(entry);
        QFile file(entry.filePath());
        // An entry that exists but cannot be opened fails the read. Passing it over would open the
        // document without its metadata, and the next save would then lose it.
        if (!file.open(QIODevice::ReadOnly)) {
            kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileReadUnknown, entry.filePath(),
                                                                 file.errorString()));
            return nullptr;
        }
        folder->addRegularFile(file.readAll(), name);
    }
    return folder;
}

// Used when the delegate declines without giving an error of its own, so that a user's choice is
// told apart from a damaged file.
kit::Error userCancelled() {
    return kit::Error(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled);
}

// Tests the two leading bytes that mark a gzip stream. The size test protects the indexing, and
// the casts matter where char is signed: there 0x8b would read as -117 and not match.
bool isGzip(const QByteArray& data) {
    return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b;
}

// Compresses in a single deflate call and returns an empty array on failure.
QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    // Window bits of 15 + 16 ask zlib for a gzip header and trailer instead of its own wrapper.
    // Without the 16, isGzip would not recognize the result on the next read.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst-case size for one pass, so the single call below has room to
    // finish. The buffer is cut to the real length afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    // zlib may declare next_in without const, hence the cast; deflate just reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // A result other than Z_STREAM_END means the stream is incomplete, so the partial output is
    // dropped.
    return result == Z_STREAM_END ? out : QByteArray();
}

// Inflates with a cap, so that a small hostile file cannot fill memory.
std::optional<QByteArray> gunzip(const QByteArray& data, kit::Error* error) {
    z_stream stream{};
    // As in gzip, 15 + 16 selects the gzip format; a bare zlib stream is refused.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        kit::Error::assign(error,
                           readError(TLModelErrorMalformedFile, QStringLiteral("The compressed data is damaged.")));
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[64 * 1024];
    int result = Z_OK;
    // Each pass inflates up to 64 KiB into the stack buffer and appends it, since the full size is
    // not known beforehand.
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // Truncated data ends here too: once the input is used up, inflate reports Z_BUF_ERROR
        // rather than Z_OK, so the loop cannot spin without progress.
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            kit::Error::assign(error,
                               readError(TLModelErrorMalformedFile, QStringLiteral("The compressed data is damaged.")));
            return std::nullopt;
        }
        // avail_out is the space left over, so the difference is what this pass produced. With 536
        // bytes left of 65536, 65000 are appended.
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // The zip reader's rule: the contents the program writes pass it, a bomb does not.
        if (!VUUnzipLimits().admitsEntry(out.size(), data.size())) {
            // The limit is tested after each chunk, so inflating stops at the first chunk that
            // breaks it instead of after the whole stream.
            inflateEnd(&stream);
            kit::Error::assign(error, readError(TLModelErrorTooLarge, QStringLiteral("The document is too large.")));
            return std::nullopt;
        }
    }
    inflateEnd(&stream);
    return out;
}

// Matches by substring, so "public.jpeg" and "image/jpeg" both give "jpg". An unrecognized type
// falls back to "png".
QString previewExtension(const QString& imageType) {
    const QString type = imageType.toLower();
    if (type.contains(QLatin1String("jpeg")) || type.contains(QLatin1String("jpg")))
        return QStringLiteral("jpg");
    if (type.contains(QLatin1String("tiff")))
        return QStringLiteral("tiff");
    return QStringLiteral("png");
}

// Receives the images that the addPreviews callback delivers during a save and keeps them until
// they are put into the previews folder.
class PreviewCollector : public TLPreviewAdder {
public:
    // File name to image data. Two images with the same size and extension share a key, so the
    // later one replaces the earlier.
    QMap<QString, QByteArray> files;
    // Named by the stored image's pixel size, whatever unit the caller gives.
    void addPreviewImageData(const QByteArray& data, const QString& imageType, uint width, uint height) override {
        if (data.isEmpty())
            return;
        QBuffer buffer;
        buffer.setData(data);
        // QImageReader can usually tell the size from the image header, without decoding the
        // pixels.
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // If the format does not report a size, the caller's width and height stay in use.
        if (size.isValid() && size.width() > 0 && size.height() > 0) {
            width = uint(size.width());
            height = uint(size.height());
        }
        // A JPEG of 800 by 600 pixels becomes "800x600.jpg".
        files.insert(QStringLiteral("%1x%2.%3").arg(width).arg(height).arg(previewExtension(imageType)), data);
    }
};

// These are the types that can be encrypted and can switch between the folder form and a single
// file.
bool isNativeType(const QString& type) {
    return TLUTI::isTLOutlineType(type);
}

// Keeps the book's previous outline when reading fails: readers fill a new outline, swapped in at the end.
struct ReadOutcome {
    // Null until one of the readers succeeds. A true result from BookReader::read implies that it
    // is set, and readFromFileWrapper relies on that.
    std::unique_ptr<TLOutline> outline;
    QList<std::shared_ptr<TLEditorState>> editorStates;
    // In a package this comes from "metadata.xml" first; what the XML itself carries is the
    // fallback.
    QVariantMap metadata;
    // Starts as the requested type and is corrected when the contents turn out to be something
    // else.
    QString fileType;
    int importBehavior = TLBookImportBehaviorNone;
    // Stays ByType for imported files; the book's own formats set it to package or flat.
    int typeOfFileOnDisk = TLBookTypeOfFileOnDiskByType;
    // Set for a plain file that was gzipped, or from the importers' default. A gzipped
    // "contents.xml" inside a package does not set it.
    bool compressed = false;
    // Stays 0 when no native XML was parsed, as with OPML, which keeps the version-based choice of
    // type out of play.
    int formatVersion = 0;
    // Set after a successful decryption. The book keeps it so that the next native save is
    // encrypted again without asking.
    std::shared_ptr<VFDocumentEncryptionSettings> encryption;
};

} // namespace

// makeOutline reads m_undoManager and m_center, so the class must declare both before m_outline:
// members are initialized in declaration order, not in the order of this list.
TLBook::TLBook(kit::UndoManager* undoManager, kit::NotificationCenter* center)
    : m_undoManager(undoManager)
    , m_center(center)
    , m_outline(makeOutline()) {}

TLBook::~TLBook() = default;

int TLBook::nativeFormatVersion() {
    return kNativeFormatVersion;
}

// The version stamped into written XML. The fallback covers a program that has not set one on
// QCoreApplication.
QString TLBook::applicationVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("6.0.0") : version;
}

std::unique_ptr<TLOutline> TLBook::makeOutline() const {
    return std::make_unique<TLOutline>(m_undoManager, m_center);
}

// Swaps in a new outline and announces it. The old one is kept alive until observers have been
// told, because valueForKey hands the outline out as a raw pointer. It is invalidated last, when
// observers have had the chance to move to the new one.
void TLBook::replaceOutline(std::unique_ptr<TLOutline> outline) {
    willChange(TLBookOutlineBinding);
    std::unique_ptr<TLOutline> old = std::move(m_outline);
    m_outline = std::move(outline);
    didChange(TLBookOutlineBinding);
    if (old)
        old->invalidate();
}

// Can be called repeatedly; m_closed makes later calls do nothing. The outline object itself stays
// allocated, so m_outline remains a valid pointer, though to an invalidated outline.
void TLBook::close() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_outline) {
        m_outline->invalidate();
        m_outline->styleContext()->invalidate();
    }
    // Gives up the book's hold on the encryption settings. This bypasses setEncryptionSettings, so
    // observers are not told.
    m_encryptionSettings.reset();
}

// --- Types

bool TLBook::isTemplateType(const QString& type) {
    return TLUTI::isTemplateType(type);
}
bool TLBook::isOPMLType(const QString& type) {
    return TLUTI::isOPMLType(type);
}

QStringList TLBook::readableTypes() {
    QStringList types = TLUTI::documentTypes();
    // Taken out of the book's own types, these two come back through the loop below if an importer
    // plug-in claims them.
    types.removeAll(TLUTI::tl2());
    types.removeAll(TLUTI::tlo2());
    TLPlugInRegistry::shared().loadAllPlugIns();
    // The contains test keeps a type that both the book and a plug-in read from being listed
    // twice.
    for (const QString& type : TLPlugInRegistry::shared().importableTypes())
        if (!types.contains(type))
            types << type;
    return types;
}

// The types the book writes itself. What exporter plug-ins can produce is not part of this list.
QStringList TLBook::writableTypes() {
    return {TLUTI::tloutlinePackage(),   TLUTI::tloutline(),   TLUTI::tltemplatePackage(),
            TLUTI::tltemplate(),         TLUTI::tl3Package(),  TLUTI::tl3(),
            TLUTI::tl3templatePackage(), TLUTI::tl3template(), TLUTI::opml(),
            TLUTI::opmltemplate()};
}

// The suffix is the part after the last dot, so "plan.old.opml" counts as "opml". Whether the item
// is a folder is passed along because one extension can stand for both a package type and a flat
// type.
QString TLBook::typeForURL(const QUrl& url) {
    const QFileInfo info(url.toLocalFile());
    return TLUTI::typeForFilenameExtension(info.suffix(), info.isDir());
}

bool TLBook::canChangeTypeOfFileOnDisk(const QString& type) {
    return isNativeType(type);
}
// The compression flag matters just for the older single-file form, the one place where
// fileWrapperWithConfiguration applies gzip.
bool TLBook::canStoreCompressed(const QString& type) {
    return TLUTI::isTL3FlatDocumentType(type) || type == TLUTI::tl3template();
}

// An unchanged type returns early, so observers hear about real changes only. The outline's
// supported features are not touched; updateSupportedFeaturesWithNewFileType must be called
// separately.
void TLBook::setFileType(const QString& type) {
    if (type == m_fileType)
        return;
    willChange(QStringLiteral("fileType"));
    m_fileType = type;
    didChange(QStringLiteral("fileType"));
}

// Returns true if the outline was given new features. The sets are compared by value, and a null
// on either side counts as a difference, even when both are null.
bool TLBook::updateSupportedFeaturesWithNewFileType(const QString& type) {
    auto features = TLOutlineSupportedFeatures::supportedFeaturesForFileType(type);
    const auto& current = m_outline->supportedFeatures();
    if (current && features && *current == *features)
        return false;
    m_outline->setSupportedFeatures(features);
    return true;
}

// Unlike the compression flag, this change registers no undo step.
void TLBook::setTypeOfFileOnDisk(int type) {
    if (type == m_typeOfFileOnDisk)
        return;
    willChange(QStringLiteral("typeOfFileOnDisk"));
    m_typeOfFileOnDisk = type;
    didChange(QStringLiteral("typeOfFileOnDisk"));
}

QString TLBook::setShouldStoreCompressedUndoActionName() {
    return QStringLiteral("Change Compression");
}

// Undo works by calling this setter again with the old value. Going from false to true registers a
// call with false; when undo runs it, that call registers one with true, which becomes the redo.
void TLBook::setShouldStoreCompressed(bool value) {
    if (value == m_shouldStoreCompressed)
        return;
    const bool old = m_shouldStoreCompressed;
    willChange(QStringLiteral("shouldStoreCompressed"));
    m_shouldStoreCompressed = value;
    didChange(QStringLiteral("shouldStoreCompressed"));
    // A book can lack an undo manager, as the temporary one in themeDocumentWithFileAtURL does.
    if (m_undoManager) {
        m_undoManager->registerUndo(this, [this, old] { setShouldStoreCompressed(old); });
        m_undoManager->setActionName(setShouldStoreCompressedUndoActionName());
    }
}

bool TLBook::isInsideApplicationWrapper() const {
    if (!m_fileURL.isLocalFile())
        return false;
    const QString app = QCoreApplication::applicationDirPath();
    // Compares against the parent of the executable's folder. For a program in "/opt/app/bin" the
    // prefix is "/opt/app/", so "/opt/app/share/x" matches. The added slash keeps "/opt/app2/x"
    // from matching.
    return !app.isEmpty() && m_fileURL.toLocalFile().startsWith(QFileInfo(app).absolutePath() + QLatin1Char('/'));
}

void TLBook::finishedMakingUntitledDocumentWithEditorState(TLEditorState* editorState) {
    m_outline->importerMakeUntitledDocumentWithEditorState(editorState);
}

// --- Metadata

void TLBook::setMetadataValue(const QVariant& value, const QString& key) {
    // Works on a copy that is made invalid when the value is empty. An invalid value then means
    // that the key is to be removed.
    QVariant stored = value;
    // Lists of strings: an empty list is no value.
    if ((stored.metaType().id() == QMetaType::QStringList || stored.metaType().id() == QMetaType::QVariantList) &&
        stored.toList().isEmpty())
        stored = QVariant();
    if (stored.isValid() && stored.metaType().id() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    // Both tests are needed: value() returns an invalid variant for a missing key, which looks the
    // same as a key stored with an invalid value. Setting nothing on a missing key returns here
    // without a notification.
    if (m_metadata.value(key) == stored && m_metadata.contains(key) == stored.isValid())
        return;
    if (stored.isValid())
        m_metadata.insert(key, stored);
    else
        m_metadata.remove(key);
    // A book without a center of its own posts to the default one. The post comes after the map
    // has changed, so a handler that looks up the key sees the new value.
    kit::NotificationCenter& center = m_center ? *m_center : kit::NotificationCenter::defaultCenter();
    center.post(TLBookMetadataChangedNotification, this, {{QStringLiteral("key"), key}});
}

// --- Encryption

bool TLBook::supportsEncryption() const {
    // A book that has no type yet counts as able to be encrypted.
    return m_fileType.isEmpty() || isNativeType(m_fileType);
}

// Nothing is encrypted at this point; the settings take effect when fileWrapperWithConfiguration
// next writes a native type. A null pointer turns encryption off.
void TLBook::setEncryptionSettings(const std::shared_ptr<VFDocumentEncryptionSettings>& settings) {
    setAndAnnounce(TLBookEncryptionSettingsBinding, m_encryptionSettings, settings);
}

// --- Observable

QVariant TLBook::valueForKey(const QString& key) const {
    if (key == QLatin1String("fileType"))
        return m_fileType;
    if (key == QLatin1String("typeOfFileOnDisk"))
        return m_typeOfFileOnDisk;
    if (key == QLatin1String("shouldStoreCompressed"))
        return m_shouldStoreCompressed;
    // The pointer is borrowed: replaceOutline invalidates and destroys the outline behind it, so
    // observers must fetch it again after a change.
    if (key == TLBookOutlineBinding)
        return QVariant::fromValue(static_cast<void*>(m_outline.get()));
    // Only whether and which settings: the key material never leaves them.
    if (key == TLBookEncryptionSettingsBinding)
        return QVariant::fromValue(static_cast<const void*>(m_encryptionSettings.get()));
    // An unknown key gives an invalid variant rather than an error.
    return {};
}

// Goes through the setters, so notifications and undo work as for direct calls. The outline and
// the encryption settings can be observed but not set by key, and give false like an unknown key.
bool TLBook::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("fileType")) {
        setFileType(value.toString());
        return true;
    }
    if (key == QLatin1String("typeOfFileOnDisk")) {
        setTypeOfFileOnDisk(value.toInt());
        return true;
    }
    if (key == QLatin1String("shouldStoreCompressed")) {
        setShouldStoreCompressed(value.toBool());
        return true;
    }
    return false;
}

// --- Reading

bool TLBook::readFromURL(const QUrl& url, const QString& type, int* importBehavior,
                         QList<std::shared_ptr<TLEditorState>>* editorStates,
                         TLBookEncryptionDelegate* encryptionDelegate, kit::Error* error) {
    kit::Error readFailure;
    // A type given by the caller wins over the one derived from the file name.
    const QString fileType = type.isEmpty() ? typeForURL(url) : type;
    // Decides how a folder is read. An empty type is treated as one of the book's own, so such a
    // folder is cut down to the two entries the book uses.
    const bool nativeType = fileType.isEmpty() || TLUTI::documentTypes().contains(fileType);
    auto wrapper = readDocumentItem(url, nativeType, &readFailure);
    if (!wrapper) {
        kit::Error::assign(error, readFailure);
        return false;
    }
    if (!readFromFileWrapper(wrapper, fileType, importBehavior, editorStates, encryptionDelegate, error))
        return false;
    // Set after the read has succeeded, so a failed attempt leaves the book tied to its previous
    // file.
    m_fileURL = url;
    // What a save of this document killed part-way left beside it.
    kit::FileSystem::removeLeftoverReplacementDirectories(url.toLocalFile());
    return true;
}

namespace {

// Carries out a single read. read() chooses the route from the type and the leading bytes, and the
// other methods each deal with one layer and add to the outcome. The book's state is not changed
// here, so after a false result the whole reader can simply be dropped.
class BookReader {
public:
    TLBook& book;
    kit::UndoManager* undoManager;
    kit::NotificationCenter* center;
    // May be null. Encrypted documents then fail, while newer and older versions load without a
    // question.
    TLBookEncryptionDelegate* delegate;
    ReadOutcome outcome;
    QString fileName;

    // Has no undo manager, so that filling the outline does not leave steps the user could undo.
    std::unique_ptr<TLOutline> newOutline() const { return std::make_unique<TLOutline>(nullptr, center); }

    // Asks for a password until one works, the user gives up or the attempts run out. The hint is
    // fetched first, without a password, so a damaged header is reported before anyone is asked.
    bool decrypt(const QByteArray& data, QByteArray* payload, kit::Error* error) {
        kit::Error hintError;
        const std::optional<QString> hint = VFDocumentEncryptionSettings::passwordHintForData(data, &hintError);
        if (!hint) {
            kit::Error::assign(error, readError(TLModelErrorEncryption, hintError.localizedDescription()));
            return false;
        }
        if (!delegate) {
            kit::Error failure = readError(TLModelErrorEncryption, QStringLiteral("The document is encrypted."));
            kit::Error::assign(error, failure);
            return false;
        }
        // The count starts at 1 and is passed to the prompt, so the delegate can tell the first
        // request from a retry.
        for (int count = 1; count <= kMaxPasswordAttempts; ++count) {
            kit::Error promptError;
            const std::optional<QString> password = delegate->promptForPasswordWithCount(count, *hint, &promptError);
            // No password means that the prompt was ended. An error from the prompt takes
            // precedence over the plain cancellation.
            if (!password) {
                kit::Error::assign(error, promptError ? promptError : userCancelled());
                return false;
            }
            kit::Error decryptError;
            std::shared_ptr<VFDocumentEncryptionSettings> settings;
            std::optional<QByteArray> plain;
            // The lambda fills locals by reference and plain is tested right afterwards, so
            // performKeyDerivation must have run it to completion before returning.
            delegate->performKeyDerivation([&] {
                plain = VFDocumentEncryptionSettings::decryptData(data, *password, &settings, &decryptError);
            });
            if (plain) {
                *payload = *plain;
                outcome.encryption = settings;
                return true;
            }
            // A wrong password leads to another prompt. Other failures end the read at once, with
            // the cause attached as the underlying error.
            if (!decryptError.is(VFEncryptionErrorDomain, VFEncryptionErrorWrongPassword)) {
                kit::Error failure = readError(TLModelErrorEncryption, decryptError.localizedDescription());
                failure.setUnderlyingError(decryptError);
                kit::Error::assign(error, failure);
                return false;
            }
        }
        // Reached after the twentieth wrong password.
        kit::Error::assign(error, readError(TLModelErrorEncryption, QStringLiteral("Incorrect password")));
        return false;
    }

    // Parses into a local outline and moves it to the outcome at the end, so a parse error or a
    // refusal leaves nothing half-filled behind.
    bool readNativeXML(const QByteArray& data, kit::Error* error) {
        auto outline = newOutline();
        TLOutlineXMLReader::Contents contents;
        if (!TLOutlineXMLReader::readContents(data, *outline, &contents, undoManager, center, error))
            return false;
        // The version comes out of the parse, so the question follows it. With a native version of
        // 2, a file marked 3 asks the delegate, while 1 and 2 pass.
        if (contents.formatVersion > kNativeFormatVersion) {
            if (delegate &&
                !delegate->shouldLoadFileWrittenByNewerVersion(fileName, QString::number(contents.formatVersion),
                                                               QString::number(kNativeFormatVersion))) {
                kit::Error::assign(error, userCancelled());
                return false;
            }
            // Marks the outline so that later code can tell it came from a newer version.
            outline->setOnLoadNewerVersion(true);
        }
        outcome.editorStates = contents.editorStates;
        outcome.formatVersion = contents.formatVersion;
        // Metadata already taken from "metadata.xml" wins over what the XML holds.
        if (outcome.metadata.isEmpty())
            outcome.metadata = contents.metadata;
        outcome.outline = std::move(outline);
        return true;
    }

    bool readMetadata(const kit::FileWrapper& package, kit::Error* error) {
        auto metadata = package.fileWrapperForKey(kMetadata);
        // The entry is optional, because a document without metadata is saved without it.
        if (!metadata || !metadata->isRegularFile())
            return true;
        kit::Error plistError;
        const QVariant list = kit::PropertyList::read(metadata->regularFileContents(), &plistError);
        // The top level must be a dictionary. Damage fails the read rather than opening the
        // document with its information missing, which a later save would make permanent.
        if (plistError || list.metaType().id() != QMetaType::QVariantMap) {
            kit::Error::assign(error, readError(TLModelErrorBadValue, QStringLiteral("\"metadata.xml\" is damaged.")));
            return false;
        }
        // Lists of strings are kept as string lists (what the inspectors set).
        QVariantMap map = list.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().metaType().id() == QMetaType::QVariantList) {
                const QVariantList items = it.value().toList();
                // Converts a list only if its items are strings throughout; a mixed list stays as
                // it is. std::all_of is true for an empty list, so that becomes an empty string
                // list.
                if (std::all_of(items.cbegin(), items.cend(),
                                [](const QVariant& v) { return v.metaType().id() == QMetaType::QString; }))
                    it.value() = QVariant(it.value().toStringList());
            }
        outcome.metadata = map;
        return true;
    }

    // Serves both a real folder and the package unpacked from a zip file, which have the same
    // entries.
    bool readPackage(const kit::FileWrapper& package, kit::Error* error) {
        auto contents = package.fileWrapperForKey(kContents);
        if (!contents || !contents->isRegularFile()) {
            kit::Error::assign(
                error, readError(TLModelErrorMissingEntry, QStringLiteral("The document has no \"contents.xml\".")));
            return false;
        }
        QByteArray data = contents->regularFileContents();
        // "contents.xml" may itself be gzipped. That is not noted in outcome.compressed, which
        // describes a whole file stored with gzip.
        if (isGzip(data)) {
            auto inflated = gunzip(data, error);
            if (!inflated)
                return false;
            data = *inflated;
        }
        // The order matters: readNativeXML fills the metadata just when it is still empty, so
        // "metadata.xml" has to be read before it.
        return readMetadata(package, error) && readNativeXML(data, error);
    }

    // Handles a single file of XML. The root element decides between OPML and native XML, so a
    // wrongly named file still reaches the right parser.
    bool readPlainFile(QByteArray data, const QString& type, kit::Error* error) {
        if (isGzip(data)) {
            auto inflated = gunzip(data, error);
            if (!inflated)
                return false;
            data = *inflated;
            // Remembered so that the book can store the file with gzip again.
            outcome.compressed = true;
        }
        QString root;
        int version = 0;
        QString problem;
        if (!TLOutlineXMLReader::peekRoot(data, &root, &version, &problem)) {
            kit::Error::assign(error, readError(TLModelErrorMalformedFile,
                                                QStringLiteral("The file is not an outline. %1").arg(problem)));
            return false;
        }
        if (root == QLatin1String("opml")) {
            auto outline = newOutline();
            TLOPMLReader::Result result;
            if (!TLOPMLReader::read(data, *outline, &result, undoManager, center, error))
                return false;
            outcome.outline = std::move(outline);
            outcome.editorStates = result.editorStates;
            outcome.metadata = result.metadata;
            // OPML found under another type changes the book's type to OPML, matching what was
            // actually read.
            if (!TLUTI::isOPMLType(type))
                outcome.fileType = TLUTI::opml();
            return true;
        }
        Q_UNUSED(version);
        return readNativeXML(data, error);
    }

    // Finds the route in a fixed order: importer plug-ins, decryption, folder, zip file, plain
    // XML. The file type is settled after the contents are known, and the upgrade question comes
    // last.
    bool read(const std::shared_ptr<kit::FileWrapper>& wrapper, const QString& type, kit::Error* error) {
        outcome.fileType = type;
        // Importer plug-ins first: their types are not the book's.
        if (!type.isEmpty() && !TLUTI::documentTypes().contains(type)) {
            if (const TLDocumentImporterClass* importerClass = TLDocumentImporter::classForType(type))
                return runImporter(*importerClass, wrapper, type, error);
            kit::Error::assign(error, readError(TLModelErrorUnknownFileType,
                                                QStringLiteral("Files of the type \"%1\" cannot be read.").arg(type)));
            return false;
        }
        // The variable may be replaced by the decrypted contents below, while wrapper keeps the
        // names of the original item.
        std::shared_ptr<kit::FileWrapper> file = wrapper;
        // Decryption goes before the format tests because the encrypted bytes hide the format. The
        // payload then passes through the same branches as an unencrypted file.
        if (file->isRegularFile() && VFDocumentEncryptionSettings::fileWrapperMayBeEncrypted(*file)) {
            QByteArray payload;
            if (!decrypt(file->regularFileContents(), &payload, error))
                return false;
            file = kit::FileWrapper::regularFileWithContents(payload, wrapper->preferredFilename());
        }
        if (file->isDirectory()) {
            outcome.typeOfFileOnDisk = TLBookTypeOfFileOnDiskPackage;
            if (!readPackage(*file, error))
                return false;
        } else if (file->isRegularFile() && TLBookArchive::isZipData(file->regularFileContents())) {
            kit::Error unzipError;
            // A wrapper built in memory may have no file name, so the preferred name fills in.
            const QString name = wrapper->filename().isEmpty() ? wrapper->preferredFilename() : wrapper->filename();
            // Just the two named entries are asked for, so previews in the zip file are not needed
            // for reading.
            auto package = TLBookArchive::packageFromZipData(file->regularFileContents(), {kContents, kMetadata}, name,
                                                             &unzipError);
            if (!package) {
                // A package over the unzip limits is reported as too large, other unzip failures
                // as a malformed file.
                kit::Error failure = unzipError.is(VUUnzipErrorDomain, VUUnzipErrorTooLarge)
                                         ? tooLargeError(unzipError.localizedDescription())
                                         : readError(TLModelErrorMalformedFile, unzipError.localizedDescription());
                failure.setUnderlyingError(unzipError);
                kit::Error::assign(error, failure);
                return false;
            }
            // The unpacked package is a folder in memory, but on disk the document was one file,
            // and saving should keep it so.
            outcome.typeOfFileOnDisk = TLBookTypeOfFileOnDiskFlat;
            if (!readPackage(*package, error))
                return false;
        } else if (file->isRegularFile()) {
            outcome.typeOfFileOnDisk = TLBookTypeOfFileOnDiskFlat;
            if (!readPlainFile(file->regularFileContents(), type, error))
                return false;
        } else {
            kit::Error::assign(error,
                               readError(TLModelErrorMalformedFile, QStringLiteral("The item is not a document.")));
            return false;
        }
        // Encryption goes with the native types, so an encrypted document opened under another
        // type, such as OPML, is given the native one.
        if (outcome.encryption && !TLUTI::isTLOutlineType(outcome.fileType))
            outcome.fileType = TLUTI::tloutline();
        const bool package = outcome.typeOfFileOnDisk == TLBookTypeOfFileOnDiskPackage;
        // With no type given, the version decides: 1 makes it a TL3 type, which leads askUpgrade
        // to put its question. The test against 0 leaves out contents that carry no version.
        if (outcome.fileType.isEmpty() && outcome.formatVersion > 0 && outcome.formatVersion <= kOlderFormatVersion)
            outcome.fileType = package ? TLUTI::tl3Package() : TLUTI::tl3();
        if (outcome.fileType.isEmpty())
            outcome.fileType = outcome.typeOfFileOnDisk == TLBookTypeOfFileOnDiskPackage ? TLUTI::tloutlinePackage()
                                                                                         : TLUTI::tloutline();
        // Comes last because it needs both the final file type and the finished outline.
        return askUpgrade(error);
    }

    // The older XML form reads as is, once the document agrees to the upgrade.
    bool askUpgrade(kit::Error* error) {
        if (!TLUTI::isTL3Type(outcome.fileType))
            return true;
        // Set before the delegate is consulted, so the caller learns of the upgrade even when
        // there is no delegate. The file type itself stays the older one.
        outcome.importBehavior = TLBookImportBehaviorUpgrade;
        if (!delegate)
            return true;
        bool readOnly = false;
        kit::Error upgradeError;
        if (!delegate->performUpgradeToType(TLUTI::preferredFileType(outcome.fileType), &readOnly, &upgradeError)) {
            kit::Error::assign(error, upgradeError ? upgradeError : userCancelled());
            return false;
        }
        // The delegate may agree to open the document without upgrading it; the outline is then
        // locked against edits.
        if (readOnly)
            outcome.outline->setIsEditable(false);
        return true;
    }

    bool runImporter(const TLDocumentImporterClass& importerClass, const std::shared_ptr<kit::FileWrapper>& wrapper,
                     const QString& type, kit::Error* error) {
        // The importer works on a raw pointer to this outline. Being declared first, the outline
        // outlives the importer when an early return destroys both.
        auto outline = newOutline();
        std::unique_ptr<TLDocumentImporter> importer =
            importerClass.make ? importerClass.make(type, wrapper, outline.get()) : nullptr;
        if (!importer) {
            kit::Error::assign(error, readError(TLModelErrorImportFailed, QStringLiteral("No importer for the file.")));
            return false;
        }
        kit::Error importError;
        // The returned value decides, not the error. An importer that fails without an error gets
        // a general one.
        if (!importer->performImport(&importError)) {
            kit::Error failure =
                importError ? importError
                            : readError(TLModelErrorImportFailed, QStringLiteral("The file could not be imported."));
            kit::Error::assign(error, failure);
            return false;
        }
        outcome.editorStates = importer->editorStates();
        outcome.outline = std::move(outline);
        outcome.importBehavior = TLBookImportBehaviorImport;
        // Imported files take a common default instead of the source file's own compression. The
        // on-disk form keeps its initial value, ByType.
        outcome.compressed = TLDocumentImporter::importedFilesShouldStoreCompressed();
        return true;
    }
};

} // namespace

// Reads first and commits afterwards. Nothing in the book changes before reader.read has returned
// true, and no step after that can return failure.
bool TLBook::readFromFileWrapper(const std::shared_ptr<kit::FileWrapper>& wrapper, const QString& type,
                                 int* importBehavior, QList<std::shared_ptr<TLEditorState>>* editorStates,
                                 TLBookEncryptionDelegate* encryptionDelegate, kit::Error* error) {
    if (!wrapper) {
        kit::Error::assign(error, readError(TLModelErrorMissingEntry, QStringLiteral("There is no file.")));
        return false;
    }
    // Aggregate initialization follows the order of BookReader's members, with {} as the empty
    // outcome. Adding or moving a member there means adjusting this line.
    BookReader reader{*this, m_undoManager, m_center, encryptionDelegate, {}, wrapper->preferredFilename()};
    if (!reader.read(wrapper, type, error))
        return false;

    ReadOutcome& outcome = reader.outcome;
    // Built without undo; from now on edits are the document's.
    outcome.outline->setUndoManager(m_undoManager);
    // The style context has an undo manager of its own; if it were left out, style edits would not
    // be undoable.
    outcome.outline->styleContext()->setUndoManager(m_undoManager);
    replaceOutline(std::move(outcome.outline));
    m_metadata = outcome.metadata;
    m_encryptionSettings = outcome.encryption;
    m_typeOfFileOnDisk = outcome.typeOfFileOnDisk;
    // Assigned directly because setShouldStoreCompressed would register an undo step for merely
    // opening a file.
    m_shouldStoreCompressed = outcome.compressed;
    setFileType(outcome.fileType);
    // Acts on m_outline, so it has to come after replaceOutline; earlier it would change the
    // outline about to be thrown away.
    updateSupportedFeaturesWithNewFileType(outcome.fileType);
    // Both results are optional; themeDocumentWithFileAtURL passes null for them.
    if (importBehavior)
        *importBehavior = outcome.importBehavior;
    if (editorStates)
        *editorStates = outcome.editorStates;
    return true;
}

bool TLBook::themeDocumentWithFileAtURL(const QUrl& url, kit::Error* error) {
    // The theme is read into a temporary book without an undo manager. Since no delegate is passed
    // either, an encrypted theme fails, and an older one opens without the upgrade question.
    TLBook theme(nullptr, m_center);
    if (!theme.readFromURL(url, {}, nullptr, nullptr, nullptr, error))
        return false;
    const TLOutline& source = *theme.outline();
    // Reached after the theme has been read in full, so a failed read leaves this document's
    // styles alone.
    TLOutline& target = *m_outline;
    // Named styles by name: existing ones take the theme's values, the others are added.
    VSNamedStyleList& targetList = target.styleContext()->namedStyleList();
    for (const auto& style : source.styleContext()->namedStyleList().styles()) {
        auto existing = targetList.styleWithName(style->name());
        // A missing style is created in the target's own style context, so the document does not
        // depend on the theme book, which is gone after this call.
        if (!existing) {
            existing = VSNamedStyle::create(target.styleContext(), style->name());
            targetList.appendStyle(existing);
        }
        // Cleared first; otherwise an attribute the theme leaves undefined would keep its old
        // value and mix the two looks.
        existing->removeLocallyDefinedAttributesAndInheritedNamedStyles();
        existing->setLocallyDefinedAttributes(style->copyLocallyDefinedAttributes());
    }
    // Does the same for the styles without a name. A style missing on either side is skipped.
    auto copy = [](const std::shared_ptr<VSStyle>& from, const std::shared_ptr<VSStyle>& to) {
        if (!from || !to)
            return;
        to->removeLocallyDefinedAttributesAndInheritedNamedStyles();
        to->setLocallyDefinedAttributes(from->copyLocallyDefinedAttributes());
    };
    copy(source.baseStyle(), target.baseStyle());
    copy(source.columnTitleStyle(), target.columnTitleStyle());
    // Depths count from 1 and the list from 0, so depth 1 takes entry 0. Levels deeper than the
    // theme defines keep their own look.
    for (int depth = 1; depth <= source.allLevelStyles().size(); ++depth)
        copy(source.allLevelStyles()[depth - 1], target.levelStyleForDepth(depth));
    // An invalid QColor means that the theme sets no such color, and the document keeps its own.
    // The same goes for the four colors below.
    if (source.alternateColor().isValid())
        target.setAlternateColor(source.alternateColor());
    if (source.horizontalGridColor().isValid())
        target.setHorizontalGridColor(source.horizontalGridColor());
    if (source.verticalGridColor().isValid())
        target.setVerticalGridColor(source.verticalGridColor());
    if (source.marginColor().isValid())
        target.setMarginColor(source.marginColor());
    if (source.backgroundColor().isValid())
        target.setBackgroundColor(source.backgroundColor());
    return true;
}

// --- Writing

void TLBook::rereadBaggageFileWrappersForWritingToAbsoluteURL(const QUrl&) {
    // Everything the book writes is in memory: attachments travel inside "contents.xml".
}

void TLBook::prepareForSave() {}

void TLBook::didSaveToURL(const QUrl& url, const std::shared_ptr<kit::FileWrapper>&, int saveType) {
    // These two kinds of save write a copy elsewhere, so the book stays tied to its original file.
    if (saveType == TLBookSaveTypeSaveTo || saveType == TLBookSaveTypeAutosaveElsewhere)
        return;
    if (url.isValid())
        m_fileURL = url;
}

// Tries the forms in order and returns from the first that fits: XSL plug-in, exporter plug-in,
// OPML, older XML, then the native package. A null result means that nothing could be written.
std::shared_ptr<kit::FileWrapper> TLBook::fileWrapperWithConfiguration(const TLSaveConfiguration& configuration,
                                                                       int saveType, const QString& exportingName,
                                                                       TLItemTreeController* treeController,
                                                                       const QList<TLEditorState*>& editorStates,
                                                                       const TLBookAddPreviews& addPreviews,
                                                                       kit::Error* error) {
    Q_UNUSED(saveType);
    const QString type = configuration.fileType();
    // Returns an empty pointer so that a failure can be recorded and returned in one statement.
    auto writeFailed = [&](const QString& reason) {
        kit::Error::assign(
            error, TLModelErrors::make(TLModelErrorWriteFailed, QStringLiteral("Unable to save document."), reason));
        return std::shared_ptr<kit::FileWrapper>();
    };

    // The stylesheet works on native XML, written with an empty metadata map.
    if (const std::shared_ptr<TLXSLPlugin>& plugin = configuration.xslPlugin()) {
        const QByteArray result = plugin->transformContents(
            TLOutlineXMLWriter::contentsData(*m_outline, editorStates, kNativeFormatVersion, applicationVersion(), {}),
            error);
        // isNull, not isEmpty: a null array stands for failure, while a transformation that yields
        // no text still gives an empty file.
        return result.isNull() ? nullptr : kit::FileWrapper::regularFileWithContents(result);
    }

    if (!configuration.isBookFormat()) {
        const TLDocumentExporterClass* exporterClass = configuration.exporterClass();
        std::unique_ptr<TLDocumentExporter> exporter =
            exporterClass ? exporterClass->makeExporter(type, m_outline.get()) : nullptr;
        if (!exporter)
            return writeFailed(QStringLiteral("Nothing writes files of the type \"%1\".").arg(type));
        // The exporter needs these settings before fileWrapper is called, because that call
        // produces the output.
        exporter->setEditorStates(editorStates);
        exporter->setTreeController(treeController);
        exporter->setExportingName(exportingName);
        return exporter->fileWrapper(error);
    }

    // OPML takes a single editor state, so the first one is used, or none when the list is empty.
    if (TLUTI::isOPMLType(type))
        return kit::FileWrapper::regularFileWithContents(TLOPMLWriter::data(
            *m_outline, m_metadata, editorStates.isEmpty() ? nullptr : editorStates.first(), exportingName));

    const bool older = TLUTI::isTL3Type(type);
    // A single XML file has no place for "metadata.xml", so its metadata goes into the XML. For
    // packages an empty map is passed and the entry is written separately, which suits the order
    // in which the reader looks for it.
    const bool plainFile = older && !TLUTI::isPackageType(type);
    const QByteArray contents =
        TLOutlineXMLWriter::contentsData(*m_outline, editorStates, older ? kOlderFormatVersion : kNativeFormatVersion,
                                         applicationVersion(), plainFile ? m_metadata : QVariantMap());
    QByteArray metadata;
    // Without metadata the array stays empty and no "metadata.xml" is added.
    if (!m_metadata.isEmpty()) {
        kit::Error plistError;
        metadata = kit::PropertyList::write(m_metadata, kit::PropertyList::Format::XML, &plistError);
        if (plistError)
            return writeFailed(QStringLiteral("The document's information holds a value that cannot be stored."));
    }

    if (older) {
        if (TLUTI::isPackageType(type)) {
            auto package = kit::FileWrapper::directoryWithFileWrappers();
            package->addRegularFile(contents, kContents);
            if (!metadata.isEmpty())
                package->addRegularFile(metadata, kMetadata);
            return package;
        }
        // The one place where the compression flag has an effect. readPlainFile recognizes the
        // gzip header and sets the flag again.
        return kit::FileWrapper::regularFileWithContents(m_shouldStoreCompressed ? gzip(contents) : contents);
    }

    // A native document first takes shape as a folder in memory. It is then encrypted, returned as
    // it is or zipped.
    auto package = kit::FileWrapper::directoryWithFileWrappers();
    package->addRegularFile(contents, kContents);
    if (!metadata.isEmpty())
        package->addRegularFile(metadata, kMetadata);

    if (m_encryptionSettings) {
        // Encrypted: one file, no previews, nothing in the clear but the header.
        kit::Error zipError;
        // The payload is the zip form, so after decryption the reader's zip branch picks it up. An
        // empty array means that zipping failed.
        const QByteArray payload = TLBookArchive::zipData(*package, &zipError);
        if (payload.isEmpty()) {
            kit::Error::assign(error, zipError);
            return nullptr;
        }
        kit::Error encryptError;
        const QByteArray encrypted = m_encryptionSettings->encryptData(payload, &encryptError);
        if (encrypted.isEmpty()) {
            kit::Error failure = TLModelErrors::make(TLModelErrorEncryption, QStringLiteral("Unable to save document."),
                                                     encryptError.localizedDescription());
            failure.setUnderlyingError(encryptError);
            kit::Error::assign(error, failure);
            return nullptr;
        }
        return kit::FileWrapper::regularFileWithContents(encrypted);
    }

    // The callback is optional. Previews are extra entries that the book does not need when it
    // reads the document back.
    if (addPreviews) {
        PreviewCollector previews;
        addPreviews(previews);
        if (!previews.files.isEmpty()) {
            auto folder = kit::FileWrapper::directoryWithFileWrappers();
            for (auto it = previews.files.cbegin(); it != previews.files.cend(); ++it)
                folder->addRegularFile(it.value(), it.key());
            // The preferred name becomes the folder's entry name in the package, so it has to be
            // set before the folder is added.
            folder->setPreferredFilename(kPreviews);
            package->addFileWrapper(folder);
        }
    }

    // A folder is never one document to a file manager, a mail program or a sync tool: native documents are one
    // zip file unless the user chose the folder form.
    const bool flat = !canChangeTypeOfFileOnDisk(type) || m_typeOfFileOnDisk != TLBookTypeOfFileOnDiskPackage;
    // The folder form needs the explicit package setting. With the default, ByType, even a package
    // type is written as one zip file.
    if (!flat)
        return package;
    kit::Error zipError;
    const QByteArray zipped = TLBookArchive::zipData(*package, &zipError);
    // A valid zip file has at least its end record, so an empty result can only mean failure.
    if (zipped.isEmpty()) {
        kit::Error::assign(error, zipError);
        return nullptr;
    }
    return kit::FileWrapper::regularFileWithContents(zipped);
}

// Writes just the given items, in a form that itemsFromPasteboardData can read back.
QByteArray TLBook::pasteboardDataForItems(const QList<TLItem*>& items, kit::Error* error) const {
    Q_UNUSED(error);
    return TLOutlineXMLWriter::itemsData(*m_outline, items);
}

// Items are read in the context of this book's outline, which need not be the one they were copied
// from.
QList<std::shared_ptr<TLItem>> TLBook::itemsFromPasteboardData(const QByteArray& data, kit::Error* error) const {
    return TLOutlineXMLReader::readItems(data, *m_outline, error);
}

void TLBook::updatePresentedAttachmentsForDocumentRevert() {
    // Without an outline the list is empty, so no attachment of this book counts as still present.
    VSTextAttachment::updatePresentedFiles(this, m_outline ? m_outline->allAttachments() : QList<kit::TextAttachment>());
}
