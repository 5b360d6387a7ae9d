/*
 * Reads a saved document into a map of attributes in stages: the path becomes a file wrapper,
 * which is decrypted, unzipped if it is an archive, and reduced to the bytes of one XML document,
 * which are decompressed and parsed into a ParserContext. Entries from "metadata.xml" are merged
 * before the context adds its own. Each stage either hands on a simpler form or ends the import,
 * and problems go as text lines to one handler shared by the whole process. Attributes gathered
 * before a later stage fails stay in the caller's map.
 */
#include "Extensions/Spotlight/MetadataImporter.h"

#include "Extensions/Spotlight/ParserContext.h"
#include "Frameworks/VeskFoundation/VFDataCompression.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFXMLParser.h"
#include "Frameworks/VeskUnzip/VUUnzippedFileWrapper.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cstdio>
#include <exception>

namespace {

MetadataImporterDiagnosticsHandler& diagnosticsHandler() {
    static MetadataImporterDiagnosticsHandler handler;
    return handler;
}

// Messages must bring their own newline, since neither the handler nor standard error gets one
// added here.
void report(const QString& message) {
    if (const MetadataImporterDiagnosticsHandler& handler = diagnosticsHandler()) {
        handler(message);
        return;
    }
    std::fputs(message.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// A regular file's contents, refused past the cap rather than read into memory.
std::shared_ptr<kit::FileWrapper> readRegularFile(const QString& path, const QString& name) {
    // Null covers both a file that cannot be opened and one over the cap; a file of exactly the
    // cap is still read. Callers treat the two cases alike.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MetadataImporterLimits::maxFileSize)
        return nullptr;
    // By the file's size: asking for the cap would reserve it for every file.
    const QByteArray contents = file.read(file.size());
    std::shared_ptr<kit::FileWrapper> wrapper = kit::FileWrapper::regularFileWithContents(contents, name);
    wrapper->setFilename(name);
    return wrapper;
}

// The item at path as the importer needs it, links never followed. Of a package only the two entries read are
// loaded; an entry that is a link stays a link and so has no contents.
std::shared_ptr<kit::FileWrapper> documentFileWrapper(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // lstat describes a link itself, where stat would describe its target and let the S_ISREG test
    // below pass for a linked file.
    if (::lstat(native.constData(), &status) != 0)
        return nullptr;
    const QString name = QFileInfo(path).fileName();
    // The link wrapper is neither a regular file nor a directory, the two kinds importData can get
    // XML from.
    if (S_ISLNK(status.st_mode))
        return kit::FileWrapper::symbolicLinkWithDestination(QFileInfo(path).symLinkTarget());
    if (S_ISREG(status.st_mode))
        return readRegularFile(path, name);
    if (!S_ISDIR(status.st_mode))
        return nullptr;
    std::shared_ptr<kit::FileWrapper> folder = kit::FileWrapper::directoryWithFileWrappers();
    folder->setFilename(name);
    folder->setPreferredFilename(name);
    const QDir dir(path);
    for (const QString& entryName : {QStringLiteral("metadata.xml"), QStringLiteral("contents.xml")}) {
        const QString entryPath = dir.filePath(entryName);
        struct stat entryStatus {};
        // A missing entry is left out of the folder. For "metadata.xml" that is harmless; for
        // "contents.xml" importData later reports its absence.
        if (::lstat(QFile::encodeName(entryPath).constData(), &entryStatus) != 0)
            continue;
        std::shared_ptr<kit::FileWrapper> entry;
        if (S_ISREG(entryStatus.st_mode))
            entry = readRegularFile(entryPath, entryName);
        // The placeholder keeps "exists but unreadable" apart from "absent": for "contents.xml"
        // importData then says it is unable to read the contents, not that there is no such entry.
        if (!entry) {
            // A link, a folder, a device or a file past the cap: present, but with nothing to read.
            entry = kit::FileWrapper::symbolicLinkWithDestination(QString());
            entry->setPreferredFilename(entryName);
        }
        entry->setPreferredFilename(entryName);
        folder->addFileWrapper(entry);
    }
    return folder;
}

bool isScalar(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// Qt gives a list of strings its own type id, so both must be tested; toList() converts either
// one.
bool isArray(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// Single-valued keys are replaced and multi-valued ones extended. With kMDItemKeywords already
// ["a"], a plain "b" gives ["a", "b"] and an array ["b", "c"] gives ["a", "b", "c"]; duplicates
// are kept. An array under a single-valued key is dropped, leaving any earlier value in place.
void mergeMetadata(const QVariantMap& metadata, QVariantMap& attributes) {
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        // One bad entry is reported and passed over, so the remaining keys are still merged.
        if (!value.isValid()) {
            report(QStringLiteral("CFDictionaryGetValueIfPresent gave NULL value for '%1'\n").arg(key));
            continue;
        }
        const bool multiValued = MetadataImporterAttributeIsMultiValued(key);
        if (!multiValued) {
            if (isScalar(value))
                attributes.insert(key, value);
            continue;
        }
        // Not an array and not a plain value (data, a dictionary): skipped rather than taken apart.
        if (!isScalar(value) && !isArray(value))
            continue;
        const QVariant existing = attributes.value(key);
        // An earlier value that is not an array is not carried over; the list then starts empty.
        QVariantList values = isArray(existing) ? existing.toList() : QVariantList();
        if (isScalar(value))
            values.append(value);
        else
            values.append(value.toList());
        attributes.insert(key, values);
    }
}

// Nothing here can fail the import: a property list that is damaged or not a dictionary is
// reported and leaves attributes untouched, and empty contents are passed over silently.
// metadataPath is used only in messages.
void readMetadataFile(const std::shared_ptr<kit::FileWrapper>& entry, const QString& metadataPath,
                      QVariantMap& attributes) {
    const QByteArray contents = entry->regularFileContents();
    if (contents.isEmpty())
        return;
    kit::Error error;
    const QVariant plist = kit::PropertyList::read(contents, &error);
    if (!plist.isValid()) {
        report(QStringLiteral("CFPropertyListCreateFromXMLData failed for '%1'\n").arg(metadataPath));
        if (!error.isNull())
            report(QStringLiteral("   error = %1\n").arg(error.localizedDescription()));
        return;
    }
    if (plist.typeId() != QMetaType::QVariantMap) {
        report(QStringLiteral("Expected a dictionary in '%1', but got something with a type id of %2\n")
                   .arg(metadataPath)
                   .arg(ulong(plist.typeId())));
        return;
    }
    mergeMetadata(plist.toMap(), attributes);
}

bool importData(QVariantMap& attributes, const QString& contentTypeUTI, const QString& path) {
    std::shared_ptr<kit::FileWrapper> wrapper = documentFileWrapper(path);
    if (!wrapper) {
        report(QStringLiteral("-[NSFileWrapper initWithURL:options:error:] failed for '%1'\n").arg(path));
        return false;
    }

    std::shared_ptr<VFEncryptionInfo> info;
    // Encryption details are added as soon as info is set, before the wrapper is examined. A null
    // wrapper with info counts as success, as the document is encrypted and only its header can be
    // told; a null wrapper without info is a failure.
    wrapper = VFDocumentEncryptionSettings::decryptFileWrapper(wrapper, &info, std::nullopt);
    if (info)
        info->addMetadata(attributes);
    if (!wrapper)
        return info != nullptr;

    // A single file may be a zipped package or plain XML. Success replaces the wrapper with the
    // unpacked one, while the "not a zip archive" error is no failure: the wrapper stays as it is
    // and its bytes are taken as XML further down.
    if (wrapper->isRegularFile()) {
        VUUnzipLimits limits;
        limits.maxEntrySize = MetadataImporterLimits::maxZipEntrySize;
        limits.maxTotalSize = MetadataImporterLimits::maxZipTotalSize;
        // Only the two entries read are unpacked: anything else in the archive costs nothing.
        kit::Error unzipError;
        if (std::shared_ptr<kit::FileWrapper> package = unzippedFileWrapper(
                *wrapper, {QStringLiteral("metadata.xml"), QStringLiteral("contents.xml")}, &unzipError, limits)) {
            wrapper = package;
        } else if (!unzipError.is(VUUnzipErrorDomain, VUUnzipErrorNotAZipArchive)) {
            // A zip archive, but one that cannot be read: say why, not that its bytes are no XML.
            const QString reason = unzipError.localizedFailureReason();
            report(QStringLiteral("not a Tandrel document: %1%2\n")
                       .arg(unzipError.localizedDescription(), reason.isEmpty() ? QString() : u' ' + reason));
            return false;
        }
    }

    QByteArray data;
    if (wrapper->isRegularFile()) {
        data = wrapper->regularFileContents();
    } else if (wrapper->isDirectory()) {
        // This must come before context.addMetadata, so that the values gathered from the contents
        // are added to a map already holding these. For a zipped document the path built here
        // names no real file and serves messages only.
        if (std::shared_ptr<kit::FileWrapper> metadata = wrapper->fileWrapperForKey(QStringLiteral("metadata.xml")))
            readMetadataFile(metadata, QDir(path).filePath(QStringLiteral("metadata.xml")), attributes);
        std::shared_ptr<kit::FileWrapper> contents = wrapper->fileWrapperForKey(QStringLiteral("contents.xml"));
        if (!contents) {
            report(QStringLiteral("no contents.xml?\n"));
            return false;
        }
        if (!contents->isRegularFile()) {
            report(QStringLiteral("Unable to read file contents for %1\n").arg(path));
            return false;
        }
        data = contents->regularFileContents();
    } else {
        report(QStringLiteral("unknown content type '%1'\n").arg(contentTypeUTI));
        return false;
    }

    const VFDataCompressionContainer container = VFDataGuessCompressionContainer(data);
    if (container != VFDataCompressionContainer::None) {
        // When decompression gives no result, the data goes on unchanged and the parser decides
        // whether it is XML.
        if (std::optional<QByteArray> decompressed =
                VFDataCreateDecompressedData(data, container, MetadataImporterLimits::maxDecompressedSize))
            data = *decompressed;
    }

    // Indentation between the elements of an outline carries no meaning and is ignored, but inside
    // "lit" and "styled-text" spaces are part of the text and must survive.
    auto whitespace = std::make_shared<VFXMLWhitespaceBehavior>();
    whitespace->setBehavior(VFXMLWhitespaceHandling::Ignore, QStringLiteral("outline"));
    whitespace->setBehavior(VFXMLWhitespaceHandling::Preserve, QStringLiteral("lit"));
    whitespace->setBehavior(VFXMLWhitespaceHandling::Preserve, QStringLiteral("styled-text"));
    // The parser is given the context's address and fills it during parseData, so the context is
    // declared first and outlives it. Its root name and metadata are read only after a successful
    // parse.
    ParserContext context;
    VFXMLParser parser(whitespace, VFXMLWhitespaceHandling::Default, &context);
    kit::Error parseError;
    if (!parser.parseData(data, &parseError)) {
        report(QStringLiteral("not a Tandrel document: %1\n").arg(parseError.localizedDescription()));
        return false;
    }
    // Well-formed XML of another kind (OPML, any other XML) is no outline of ours: counting nothing in it is not a
    // success.
    if (context.rootElementName() != QLatin1String("outline")) {
        report(QStringLiteral("not a Tandrel document: the root element is \"%1\", not \"outline\"\n")
                   .arg(context.rootElementName()));
        return false;
    }
    context.addMetadata(attributes);
    return true;
}

} // namespace

// Exceptions stop here and become a plain false with no message of their own, so callers need to
// handle only the return value.
bool MetadataImporterImportData(QVariantMap& attributes, const QString& contentTypeUTI, const QString& path) {
    try {
        return importData(attributes, contentTypeUTI, path);
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

// mergeMetadata relies on this list to choose between appending and replacing. A key missing from
// it counts as single-valued, so an array stored under that key would be discarded.
bool MetadataImporterAttributeIsMultiValued(const QString& attribute) {
    static const QSet<QString> multiValued = {
        QStringLiteral("kMDItemAuthors"),    QStringLiteral("kMDItemOrganizations"),
        QStringLiteral("kMDItemLanguages"),  QStringLiteral("kMDItemKeywords"),
        QStringLiteral("kMDItemProjects"),   QStringLiteral("kMDItemContributors"),
        QStringLiteral("kMDItemEditors"),    QStringLiteral("kMDItemPublishers"),
        QStringLiteral("kMDItemRecipients"), QStringLiteral("kMDItemEmailAddresses"),
        QStringLiteral("kMDItemWhereFroms"), TandrelNamedStylesAttribute,
        TandrelColumnTitlesAttribute,
    };
    return multiValued.contains(attribute);
}

// The handler stays in place until the next call, so one that captures local variables must be
// replaced before they go out of scope. An empty function sends messages back to standard error.
void setMetadataImporterDiagnosticsHandler(MetadataImporterDiagnosticsHandler handler) {
    diagnosticsHandler() = std::move(handler);
}
