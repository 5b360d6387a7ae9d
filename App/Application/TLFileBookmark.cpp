/*
 * Records a file's path and identity as a property list and later turns that record back into a
 * URL. Saving and resolving both go through identityOf, which fails when nothing is at the path.
 * Resolving tries the stored path first and only then looks through its folder for the same device
 * and inode. The key strings are the stored format, so changing one stops existing bookmarks from
 * being understood.
 */
#include "App/Application/TLFileBookmark.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <optional>

#include <sys/stat.h>

namespace {

const QString pathKey = QStringLiteral("path");
const QString deviceKey = QStringLiteral("device");
const QString inodeKey = QStringLiteral("inode");
const QString sizeKey = QStringLiteral("size");
const QString modifiedKey = QStringLiteral("modified");

struct Identity {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;
};

std::optional<Identity> identityOf(const QString& path) {
    // lstat describes a symbolic link itself rather than its target, so a link whose target is
    // gone still counts as present.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtime)};
}

kit::Error damagedBookmarkError() {
    return kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile,
                            QStringLiteral("The bookmark data is damaged."));
}

} // namespace

QByteArray TLFileBookmark::bookmarkData(const QUrl& fileURL, kit::Error* error) {
    // A URL that is not a local file becomes an empty path and ends in the same no-such-file error
    // as a missing file.
    const QString path = fileURL.isLocalFile() ? QDir::cleanPath(fileURL.toLocalFile()) : QString();
    const auto identity = path.isEmpty() ? std::nullopt : identityOf(path);
    if (!identity) {
        kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileReadNoSuchFile, path));
        return {};
    }
    const QVariantMap record{{pathKey, path},
                             {deviceKey, identity->device},
                             {inodeKey, identity->inode},
                             {sizeKey, identity->size},
                             {modifiedKey, identity->modified}};
    return kit::PropertyList::write(record, kit::PropertyList::Format::Binary, error);
}

QUrl TLFileBookmark::resolve(const QByteArray& bookmark, bool* isStale, kit::Error* error) {
    const QVariantMap record = kit::PropertyList::read(bookmark).toMap();
    // Data that yields no map gives an empty path, so it is reported as damaged just like a
    // relative path.
    const QString path = record.value(pathKey).toString();
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) {
        kit::Error::assign(error, damagedBookmarkError());
        return {};
    }
    const qint64 device = record.value(deviceKey).toLongLong();
    const qint64 inode = record.value(inodeKey).toLongLong();
    auto sameFile = [&](const Identity& identity) { return identity.device == device && identity.inode == inode; };

    // The path wins over the identity. If inode 41 was recorded and a save put inode 57 there, the
    // path is still returned, with isStale true.
    if (const auto identity = identityOf(path)) {
        if (isStale)
            *isStale = !sameFile(*identity);
        return QUrl::fromLocalFile(path);
    }
    // Renamed within its folder.
    const QString folder = kit::Paths::deletingLastPathComponent(path);
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Searches this one folder, not its subfolders, and takes the first match. Hidden and system
    // entries are listed so that a file renamed to a dot name is found too.
    for (const QString& name : names) {
        const QString candidate = kit::Paths::appendingPathComponent(folder, name);
        if (const auto identity = identityOf(candidate); identity && sameFile(*identity)) {
            if (isStale)
                *isStale = true;
            return QUrl::fromLocalFile(candidate);
        }
    }
    // isStale is written only on success; here it keeps the caller's value.
    kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileReadNoSuchFile, path));
    return {};
}
