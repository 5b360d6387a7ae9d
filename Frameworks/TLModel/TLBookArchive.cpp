/*
 * Turns a folder wrapper into the bytes of one zip archive and back, all in memory. For writing,
 * the tree is flattened into a list of entries, which libzip packs into a growable buffer that is
 * read back once the archive is closed. Reading is narrower: it looks up just the names the caller
 * lists and builds a flat folder from those found. Failure shows as empty bytes or a null wrapper,
 * with the reason in the error.
 */
#include "Frameworks/TLModel/TLBookArchive.h"

#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/FileWrapper.h"

#include <zip.h>

#include <list>

namespace {

kit::Error zipError(const QString& reason) {
    return TLModelErrors::make(TLModelErrorWriteFailed, QStringLiteral("The document could not be archived."), reason);
}

// Picks formats that are already compressed, where deflating again costs time for little gain. The
// match ignores case, so "previews/64x64.PNG" gives "png" and is stored.
bool isStoredExtension(const QString& name) {
    static const QStringList stored = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("gif"), QStringLiteral("m4a"), QStringLiteral("zip")};
    return stored.contains(name.section(QLatin1Char('.'), -1).toLower());
}

struct Entry {
    QString name;
    QByteArray contents;
    bool directory;
};

// Walks depth first, listing a folder ahead of its contents: "previews/" and then
// "previews/64x64.png". Names come from the wrapper's keys, and the trailing slash marks a
// directory.
void collect(const kit::FileWrapper& folder, const QString& prefix, std::list<Entry>& entries) {
    for (auto it = folder.fileWrappers().cbegin(); it != folder.fileWrappers().cend(); ++it) {
        const QString name = prefix + it.key();
        const auto& child = it.value();
        if (child->isDirectory()) {
            entries.push_back({name + QLatin1Char('/'), {}, true});
            collect(*child, name + QLatin1Char('/'), entries);
        } else if (child->isRegularFile()) {
            entries.push_back({name, child->regularFileContents(), false});
        }
    }
}

} // namespace

// An archive with entries starts with a local file header, an empty one with its end record, so
// either signature counts.
bool TLBookArchive::isZipData(const QByteArray& data) {
    return data.startsWith(QByteArrayLiteral("PK\x03\x04")) || data.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

QByteArray TLBookArchive::zipData(const kit::FileWrapper& package, kit::Error* error) {
    if (!package.isDirectory()) {
        kit::Error::assign(error, zipError(QStringLiteral("Only folders are archived.")));
        return {};
    }
    // The entries' bytes must live until the archive is closed.
    std::list<Entry> entries;
    collect(package, QString(), entries);
    // "contents.xml" first: the desktop tells our zip from any other by that name right after the first header.
    entries.sort([](const Entry& a, const Entry& b) {
        // Testing b as well keeps this a strict ordering. The list sort is stable, so the other
        // entries stay in walk order, folders before their files.
        return a.name == QLatin1String("contents.xml") && b.name != QLatin1String("contents.xml");
    });

    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!buffer) {
        kit::Error::assign(error, zipError(QString::fromUtf8(zip_error_strerror(&zerror))));
        zip_error_fini(&zerror);
        return {};
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        kit::Error::assign(error, zipError(QString::fromUtf8(zip_error_strerror(&zerror))));
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(buffer);
        zip_error_fini(&zerror);
        return {};
    }
    zip_error_fini(&zerror);
    // Closing or discarding the archive drops its reference to the buffer. This extra one keeps
    // the finished bytes readable afterwards, and each path below must release it.
    zip_source_keep(buffer);
    auto failArchive = [&](const QString& reason) {
        kit::Error::assign(error, zipError(reason));
        zip_discard(archive);
        zip_source_free(buffer);
        return QByteArray();
    };
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (entry.directory) {
            if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                return failArchive(QString::fromUtf8(zip_strerror(archive)));
            continue;
        }
        // The 0 means libzip neither copies nor frees the bytes; it reads them when the archive is
        // closed.
        zip_source_t* source =
            zip_source_buffer(archive, entry.contents.constData(), zip_uint64_t(entry.contents.size()), 0);
        if (!source)
            return failArchive(QString::fromUtf8(zip_strerror(archive)));
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive owns the source only after a successful add.
            zip_source_free(source);
            return failArchive(QString::fromUtf8(zip_strerror(archive)));
        }
        // The fastest deflate level: autosaves of large outlines happen often, and XML shrinks well at any level.
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 isStoredExtension(entry.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here. A failed close leaves the archive open, so the reason
    // is copied before the discard frees it.
    if (zip_close(archive) < 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        kit::Error::assign(error, zipError(reason));
        return {};
    }
    QByteArray out;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            out.resize(qsizetype(size));
            // A short read would be a truncated archive, so it is cleared and reported like an
            // empty result.
            const zip_int64_t read = zip_source_read(buffer, out.data(), zip_uint64_t(size));
            if (read != size)
                out.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (out.isEmpty())
        kit::Error::assign(error, zipError(QStringLiteral("The archive could not be read back.")));
    return out;
}

std::shared_ptr<kit::FileWrapper> TLBookArchive::packageFromZipData(const QByteArray& data, const QStringList& entries,
                                                                    const QString& name, kit::Error* error) {
    auto archive = VUUnzipArchive::initWithPath({}, data, name, error);
    if (!archive)
        return nullptr;
    auto package = kit::FileWrapper::directoryWithFileWrappers();
    package->setPreferredFilename(name);
    for (const QString& entryName : entries) {
        const std::optional<VUUnzipEntry> entry = archive->entryNamed(entryName);
        // An absent entry is no error here; the caller must check for entries it requires.
        if (!entry)
            continue;
        kit::Error entryError;
        const QByteArray contents = archive->dataForEntry(*entry, &entryError);
        // Success is judged by the error because an entry may be legitimately empty. One
        // unreadable entry abandons the whole package.
        if (!entryError.isNull()) {
            kit::Error::assign(error, entryError);
            return nullptr;
        }
        package->addRegularFile(contents, entryName);
    }
    return package;
}
