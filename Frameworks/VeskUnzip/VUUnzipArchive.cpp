/*
 * Opens a zip archive through libzip from a file or from memory, lists its entries and unpacks
 * them one at a time within given limits. Both initializers build a libzip source and pass it to
 * openSource, which checks the archive, refuses it for a single unacceptable name and records the
 * entries with their declared sizes. A read by name finds the entry and goes on to dataForEntry,
 * which tests the declared sizes before unpacking and holds the data to them. Bytes unpacked are
 * counted over the object's life, so earlier reads reduce what later ones may take.
 */
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("VUUnzipArchive", text);
}

QString libzipMessage(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

bool isLocalHeaderStart(const QByteArray& data) {
    return data.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

// Frees a libzip source unless ownership has passed to an archive.
struct SourceGuard {
    zip_source_t* source = nullptr;
    ~SourceGuard() {
        if (source)
            zip_source_free(source);
    }
};

} // namespace

// Judges the name as text, without looking at the file system. Only a whole ".." component is
// refused: "a/b.txt", "a..b" and "a/" pass, while "/a", "a/../b" and "C:x" do not.
bool VUUnzipArchive::isSafeEntryName(const QString& name) {
    // C interfaces end a string at a NUL, so a name holding one could be read as a shorter name
    // than the one checked here.
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    // A backslash is a separator to some unpackers ("..\\x"); no name of ours holds one.
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // A drive letter ("C:x") is absolute to some unpackers.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false;
    const QStringList components = name.split(QLatin1Char('/'));
    return std::none_of(components.begin(), components.end(),
                        [](const QString& component) { return component == QLatin1String(".."); });
}

kit::Error VUUnzipArchive::makeError(int code, const QString& reason) const {
    // The caller's description names the archive in messages; without one, the last part of the
    // path does.
    const QString name = m_description.isEmpty() ? QFileInfo(m_path).fileName() : m_description;
    QString description;
    switch (code) {
    case VUUnzipErrorNotAZipArchive:
        description = tr("\u201c%1\u201d is not a zip archive.");
        break;
    case VUUnzipErrorDamaged:
        description = tr("The zip archive \u201c%1\u201d is damaged.");
        break;
    case VUUnzipErrorUnsafeEntryName:
        description = tr("The zip archive \u201c%1\u201d holds an entry whose name points outside the archive.");
        break;
    case VUUnzipErrorTooLarge:
        description = tr("The zip archive \u201c%1\u201d unpacks to more data than is allowed.");
        break;
    case VUUnzipErrorNoSuchEntry:
        description = tr("The zip archive \u201c%1\u201d has no such entry.");
        break;
    // VUUnzipErrorUnsupported comes here too; its details are in the failure reason.
    default:
        description = tr("The zip archive \u201c%1\u201d can\u2019t be read.");
        break;
    }
    kit::Error error = kit::Error::make(VUUnzipErrorDomain, code, description.arg(name));
    if (!reason.isEmpty())
        error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    if (!m_path.isEmpty())
        error.setUserInfoValue(kit::FilePathErrorKey, m_path);
    return error;
}

std::unique_ptr<VUUnzipArchive> VUUnzipArchive::initWithPath(const QString& path, kit::Error* error,
                                                             const VUUnzipLimits& limits) {
    // Check the file through Qt first so that a missing or unreadable file gives the usual file error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Asked only after opening failed, to tell a missing file from one that exists but can't
        // be read, such as one without read permission.
        const bool missing = !file.exists();
        kit::Error failure = kit::Error::make(
            kit::FoundationErrorDomain, missing ? kit::ErrorCode::FileReadNoSuchFile : kit::ErrorCode::FileReadUnknown,
            tr("The file \u201c%1\u201d couldn\u2019t be opened.").arg(QFileInfo(path).fileName()));
        failure.setUserInfoValue(kit::FilePathErrorKey, path);
        failure.setUserInfoValue(kit::LocalizedFailureReasonKey, file.errorString());
        kit::Error::assign(error, failure);
        return nullptr;
    }
    // Four bytes are enough for openSource to detect an empty file and to compare the signature.
    const QByteArray header = file.read(4);
    const qint64 archiveSize = file.size();
    file.close();

    std::unique_ptr<VUUnzipArchive> archive(new VUUnzipArchive);
    archive->m_path = path;
    archive->m_limits = limits;
    archive->m_archiveSize = archiveSize;
    // A libzip error may own memory, so each way out pairs init with fini, and fini comes after
    // the message has been copied.
    zip_error_t zipError;
    zip_error_init(&zipError);
    // libzip reads the file itself, so a large archive is never loaded whole.
    zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &zipError);
    if (!source) {
        kit::Error::assign(error, archive->makeError(VUUnzipErrorDamaged, libzipMessage(&zipError)));
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return archive->openSource(source, header, error) ? std::move(archive) : nullptr;
}

std::unique_ptr<VUUnzipArchive> VUUnzipArchive::initWithPath(const QString& path, const QByteArray& data,
                                                             const QString& description, kit::Error* error,
                                                             const VUUnzipLimits& limits) {
    std::unique_ptr<VUUnzipArchive> archive(new VUUnzipArchive);
    archive->m_path = path;
    archive->m_description = description;
    archive->m_limits = limits;
    // libzip reads straight from this buffer and, given 0 as its free flag, doesn't own it. The
    // member must stay unchanged while m_zip is open; the destructor discards m_zip before the
    // members go.
    archive->m_data = data;
    archive->m_archiveSize = data.size();

    zip_error_t zipError;
    zip_error_init(&zipError);
    // An empty buffer still needs a valid pointer for libzip.
    static const char empty = 0;
    const char* bytes = archive->m_data.isEmpty() ? &empty : archive->m_data.constData();
    zip_source_t* source = zip_source_buffer_create(bytes, zip_uint64_t(archive->m_data.size()), 0, &zipError);
    if (!source) {
        kit::Error::assign(error, archive->makeError(VUUnzipErrorDamaged, libzipMessage(&zipError)));
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return archive->openSource(source, archive->m_data.left(4), error) ? std::move(archive) : nullptr;
}

// Takes charge of source whatever the result: the guard frees it until the open succeeds, then
// m_zip owns it. On a false result the initializers drop the whole object, and its destructor
// closes a handle that was already open.
bool VUUnzipArchive::openSource(zip_source_t* source, const QByteArray& header, kit::Error* error) {
    SourceGuard guard{source};
    // libzip takes empty data for an empty archive; no document is one, and nothing else should read as one.
    if (header.isEmpty()) {
        kit::Error::assign(error, makeError(VUUnzipErrorNotAZipArchive, tr("The file is empty.")));
        return false;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    // ZIP_CHECKCONS makes libzip compare the directory with the entries' own headers, so an
    // archive where they disagree fails here and not at a later read.
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!m_zip) {
        const int code = zip_error_code_zip(&zipError);
        // Data that starts like a zip archive but has no readable directory was cut short or damaged.
        const bool notZip = code == ZIP_ER_NOZIP && !isLocalHeaderStart(header);
        // Plain text gives ZIP_ER_NOZIP and is reported as no zip archive. The same code on data
        // that begins with the entry signature counts as damage, as does any other code.
        kit::Error::assign(
            error, makeError(notZip ? VUUnzipErrorNotAZipArchive : VUUnzipErrorDamaged, libzipMessage(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    guard.source = nullptr; // the archive owns it now
    zip_error_fini(&zipError);

    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // With ZIP_FL_ENC_GUESS libzip detects the stored encoding and returns the name as UTF-8,
        // which fromUtf8 below needs.
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            kit::Error::assign(error, makeError(VUUnzipErrorDamaged, QString::fromUtf8(zip_strerror(m_zip))));
            return false;
        }
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafeEntryName(name)) {
            kit::Error failure = makeError(VUUnzipErrorUnsafeEntryName, tr("Refused entry name: %1").arg(name));
            kit::Error::assign(error, failure);
            return false;
        }
        // libzip's sizes are unsigned, so they are capped at INT64_MAX to keep the signed value
        // from turning negative. A size that is not known counts as 0.
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX)) : 0;
        const qint64 compressed =
            (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(stat.comp_size, INT64_MAX)) : 0;
        // The room left is compared first, so the sum can't overflow. At INT64_MAX - 10, a size of
        // 5 is added normally, while 20 sets the total to INT64_MAX.
        m_declaredTotal = size > INT64_MAX - m_declaredTotal ? INT64_MAX : m_declaredTotal + size;
        // Each index is appended in turn with no gaps, so an entry's place in m_entries equals its
        // libzip index. dataForEntry depends on this.
        m_entries.append(VUUnzipEntry(i, name, size, compressed));
    }
    return true;
}

VUUnzipArchive::~VUUnzipArchive() {
    // Closes the archive without writing and releases its source; there is no handle when opening
    // failed.
    if (m_zip)
        zip_discard(m_zip);
}

// Compares text, not folders: "a/b" also matches "a/bc.txt", so a folder's prefix should end in
// "/". An empty prefix gives every entry, in archive order.
QList<VUUnzipEntry> VUUnzipArchive::entriesWithNamePrefix(const QString& prefix) const {
    QList<VUUnzipEntry> result;
    for (const auto& entry : m_entries)
        if (entry.name().startsWith(prefix))
            result.append(entry);
    return result;
}

// When names repeat, the first in archive order is returned; a later one can still be read by
// passing its own entry to dataForEntry.
std::optional<VUUnzipEntry> VUUnzipArchive::entryNamed(const QString& name) const {
    for (const auto& entry : m_entries)
        if (entry.name() == name)
            return entry;
    return std::nullopt;
}

QByteArray VUUnzipArchive::dataForEntryNamed(const QString& name, kit::Error* error) const {
    const std::optional<VUUnzipEntry> entry = entryNamed(name);
    if (!entry) {
        kit::Error::assign(error, makeError(VUUnzipErrorNoSuchEntry, name));
        return {};
    }
    return dataForEntry(*entry, error);
}

// Empty data is not by itself a failure, since an entry of no bytes gives the same; failures also
// set error.
QByteArray VUUnzipArchive::dataForEntry(const VUUnzipEntry& entry, kit::Error* error) const {
    // The entry may come from another archive, so its index and name must both match this one's
    // list. The sizes used from here on are those of the own record.
    if (entry.index() < 0 || entry.index() >= m_entries.size() || m_entries.at(entry.index()).name() != entry.name()) {
        kit::Error::assign(error, makeError(VUUnzipErrorNoSuchEntry, entry.name()));
        return {};
    }
    const VUUnzipEntry& known = m_entries.at(entry.index());
    // What earlier reads left of the total. With a limit of 100 and 70 bytes read, 30 remain, so
    // an entry declaring 40 is refused.
    const qint64 allowedTotal = std::max<qint64>(0, m_limits.maxTotalSize - m_bytesRead);
    // A declared compressed size is believed only as far as the archive is long.
    const qint64 compressed = std::min(known.compressedSize(), m_archiveSize);
    if (!m_limits.admitsEntry(known.uncompressedSize(), compressed) || known.uncompressedSize() > allowedTotal) {
        kit::Error::assign(error, makeError(VUUnzipErrorTooLarge, known.name()));
        return {};
    }
    // A directory that declares data is not skipped; it is read like any other entry.
    if (known.isDirectory() && known.uncompressedSize() == 0)
        return {};

    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(known.index()), 0);
    if (!file) {
        zip_error_t* zipError = zip_get_error(m_zip);
        const int code = zip_error_code_zip(zipError);
        // A missing password or an unknown method says nothing about the archive's condition, so
        // these codes are kept apart from damage.
        const bool unsupported = code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_COMPNOTSUPP ||
                                 code == ZIP_ER_ENCRNOTSUPP;
        kit::Error::assign(
            error, makeError(unsupported ? VUUnzipErrorUnsupported : VUUnzipErrorDamaged, libzipMessage(zipError)));
        // The handle keeps its last error; it is cleared once the message has been copied, so it
        // can't be taken for a later call's.
        zip_error_clear(m_zip);
        return {};
    }

    // Never trust the declared size alone: read at most one byte past it, and fail if that byte exists.
    const qint64 declared = known.uncompressedSize();
    QByteArray data;
    // Allocated only after the limits were checked, so a huge declared size is refused before it
    // can claim memory.
    data.resize(declared);
    qint64 filled = 0;
    int failure = 0;
    QString reason;
    while (true) {
        // True at once for an entry declaring 0 bytes. For one declaring 5, the loop probes after
        // the fifth byte: no further byte ends it normally, a sixth is an error.
        if (filled == data.size()) {
            char extra;
            const zip_int64_t more = zip_fread(file, &extra, 1);
            if (more > 0) {
                failure = VUUnzipErrorDamaged;
                reason = tr("The entry \u201c%1\u201d holds more data than it declares.").arg(known.name());
            } else if (more < 0) {
                failure = VUUnzipErrorDamaged;
                reason = QString::fromUtf8(zip_file_strerror(file));
            }
            break;
        }
        // A call may deliver fewer bytes than asked for, so reading continues at filled until the
        // buffer is full or the data ends.
        const zip_int64_t got = zip_fread(file, data.data() + filled, zip_uint64_t(data.size() - filled));
        if (got < 0) {
            failure = VUUnzipErrorDamaged;
            reason = QString::fromUtf8(zip_file_strerror(file));
            break;
        }
        if (got == 0) {
            failure = VUUnzipErrorDamaged;
            reason = tr("The entry \u201c%1\u201d holds less data than it declares.").arg(known.name());
            break;
        }
        filled += got;
    }
    // Closing checks the CRC of what was read.
    const int closed = zip_fclose(file);
    // The file is closed in either case, but an earlier failure keeps its own, more exact reason.
    if (!failure && closed != 0) {
        failure = VUUnzipErrorDamaged;
        zip_error_t closeError;
        // zip_fclose returns its error as a plain code, so a temporary error object is needed to
        // get the text.
        zip_error_init_with_code(&closeError, closed);
        reason = libzipMessage(&closeError);
        zip_error_fini(&closeError);
    }
    if (failure) {
        kit::Error::assign(error, makeError(failure, reason));
        return {};
    }
    // Only complete reads count. Reading the same entry twice counts its bytes twice.
    m_bytesRead += filled;
    return data;
}
