/*
 * Does file operations that report failure through a return value and an optional Error, which
 * makeError() builds with a user-facing text, the path and often a reason. Checks made up front
 * choose the clearer error; the system call that follows still decides the outcome. For replacing
 * an item, itemReplacementDirectory() provides a folder on the item's own device, because
 * replaceItem() works by renames and these can't cross devices. The standard folders are created
 * on request, so a path returned by their getters names an existing folder.
 */
#include "Platform/Foundation/FileSystem.h"

#include "Platform/Foundation/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

QString displayName(const QString& path) {
    return Paths::lastPathComponent(path);
}

// Swaps two existing items in one atomic step, so neither name is missing at any moment. It
// returns false where the file system has no such operation.
bool exchangePaths(const QString& a, const QString& b) {
    const QByteArray pa = QFile::encodeName(a);
    const QByteArray pb = QFile::encodeName(b);
    return ::renameat2(AT_FDCWD, pa.constData(), AT_FDCWD, pb.constData(), RENAME_EXCHANGE) == 0;
}

// Fails with EEXIST instead of replacing an item made at the destination meanwhile.
bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray pf = QFile::encodeName(from);
    const QByteArray pt = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, pf.constData(), AT_FDCWD, pt.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the flag or the call isn't supported here. Others, such as EEXIST
    // or EXDEV, are final, and errno is left for the caller to read.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link() also refuses an existing destination, so the no-replace rule holds on this path too.
    // Folders can't be hard-linked, so for them it fails.
    return ::link(pf.constData(), pt.constData()) == 0 && ::unlink(pf.constData()) == 0;
}

bool renamePath(const QString& from, const QString& to) {
    const QByteArray pf = QFile::encodeName(from);
    const QByteArray pt = QFile::encodeName(to);
    return ::rename(pf.constData(), pt.constData()) == 0;
}

bool removeRecursively(const QString& path) {
    const QFileInfo info(path);
    // isDir() follows links. Without the second test, a link to a folder would have the target's
    // contents deleted; this way only the link goes.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

QString ensureFolder(const QString& path, Error* error) {
    // QStandardPaths returns an empty string when it can't determine a location.
    if (path.isEmpty()) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, path,
                                                   QStringLiteral("The folder has no location.")));
        return {};
    }
    if (!FileSystem::createDirectory(path, error))
        return {};
    return path;
}

} // namespace

Error FileSystem::makeError(int code, const QString& path, const QString& reason) {
    QString description;
    switch (code) {
    case ErrorCode::FileReadNoSuchFile:
    case ErrorCode::FileNoSuchFile:
        description = QStringLiteral("The file “%1” couldn’t be opened because there is no such file.");
        break;
    case ErrorCode::FileWriteUnknown:
        description = QStringLiteral("The file “%1” couldn’t be saved.");
        break;
    default:
        description = QStringLiteral("The file “%1” couldn’t be opened.");
        break;
    }
    // The text shows just the last component, "b.txt" for "/home/a/b.txt"; the full path travels
    // in the user info.
    Error error = Error::make(FoundationErrorDomain, code, description.arg(displayName(path)));
    error.setUserInfoValue(FilePathErrorKey, path);
    if (!reason.isEmpty())
        error.setUserInfoValue(LocalizedFailureReasonKey, reason);
    return error;
}

// QSaveFile writes to a temporary file and renames it over the path in commit(), so the old
// contents stay in place until all data is written.
bool FileSystem::writeAtomically(const QString& path, const QByteArray& data, Error* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, path, file.errorString()));
        return false;
    }
    // A short write, as on a full disk, skips commit() and leaves the old file untouched. The
    // error text is taken before the write is cancelled.
    if (file.write(data) != data.size() || !file.commit()) {
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

QByteArray FileSystem::readContents(const QString& path, Error* error) {
    QFile file(path);
    // Tested first so that a missing file gets its own code, 260, rather than the general 256. A
    // link whose target is gone counts as missing here, unlike in fileExists().
    if (!QFileInfo::exists(path)) {
        Error::assign(error, makeError(ErrorCode::FileReadNoSuchFile, path));
        return {};
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        Error::assign(error, makeError(ErrorCode::FileReadUnknown, path, file.errorString()));
        return {};
    }
    QByteArray data = file.readAll();
    // An empty file also gives an empty array, so only the error tells it from a failed read. The
    // out-parameter isn't touched on success, so callers should pass in a null Error.
    if (file.error() != QFileDevice::NoError) {
        Error::assign(error, makeError(ErrorCode::FileReadUnknown, path, file.errorString()));
        return {};
    }
    return data;
}

bool FileSystem::fileExists(const QString& path, bool* isDirectory) {
    const QFileInfo info(path);
    // exists() follows links, so the link test is needed for one whose target is gone. Such a link
    // can then still be removed or moved, and it blocks a move onto its name.
    const bool exists = info.exists() || info.isSymLink();
    if (isDirectory)
        *isDirectory = exists && info.isDir();
    return exists;
}

bool FileSystem::createDirectory(const QString& path, Error* error) {
    const QFileInfo info(path);
    // An existing folder, or a link to one, counts as success.
    if (info.isDir())
        return true;
    if (info.exists()) {
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, path,
                                       QStringLiteral("A file with that name is in the way of the folder.")));
        return false;
    }
    if (!QDir().mkpath(path)) {
        Error::assign(error,
                      makeError(ErrorCode::FileWriteUnknown, path, QStringLiteral("The folder could not be made.")));
        return false;
    }
    return true;
}

bool FileSystem::createPathToFile(const QString& path, Error* error) {
    // Made absolute first, so that a bare "notes.txt" has a parent: the current folder.
    const QString parent = Paths::deletingLastPathComponent(QFileInfo(path).absoluteFilePath());
    return createDirectory(parent, error);
}

bool FileSystem::removeItem(const QString& path, Error* error) {
    if (!fileExists(path)) {
        Error::assign(error, makeError(ErrorCode::FileNoSuchFile, path));
        return false;
    }
    if (!removeRecursively(path)) {
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, path, QStringLiteral("It could not be removed.")));
        return false;
    }
    return true;
}

namespace {
// An empty function means that the real Trash is used.
std::function<bool(const QString&)>& trashForTesting() {
    static std::function<bool(const QString&)> trash;
    return trash;
}
} // namespace

void FileSystem::setTrashForTesting(std::function<bool(const QString& path)> trash) {
    trashForTesting() = std::move(trash);
}

bool FileSystem::trashItem(const QString& path, QString* resultingPath, Error* error) {
    if (!fileExists(path)) {
        Error::assign(error, makeError(ErrorCode::FileNoSuchFile, path));
        return false;
    }
    QString trashed;
    // The test function returns no new location, so resultingPath then receives an empty string.
    const bool moved = trashForTesting() ? trashForTesting()(path) : QFile::moveToTrash(path, &trashed);
    if (!moved) {
        Error::assign(
            error, makeError(ErrorCode::FileWriteUnknown, path, QStringLiteral("It could not be moved to the Trash.")));
        return false;
    }
    if (resultingPath)
        *resultingPath = trashed;
    return true;
}

bool FileSystem::moveItem(const QString& source, const QString& destination, Error* error) {
    if (!fileExists(source)) {
        Error::assign(error, makeError(ErrorCode::FileNoSuchFile, source));
        return false;
    }
    // Gives a clear message in the usual case. An item that appears after this check is still not
    // overwritten, because the rename itself refuses.
    if (fileExists(destination)) {
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, destination,
                                       QStringLiteral("An item with the same name already exists.")));
        return false;
    }
    if (!renameNoReplace(source, destination)) {
        // A rename can't cross file systems, so a file is copied and its source then removed;
        // QFile::copy() doesn't overwrite either. A folder isn't copied and ends in the error
        // below.
        if (errno == EXDEV) {
            QFileInfo info(source);
            if (!info.isDir() && QFile::copy(source, destination) && QFile::remove(source))
                return true;
        }
        Error::assign(error,
                      makeError(ErrorCode::FileWriteUnknown, destination, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    return true;
}

// Flushes the folder's entries, where a rename is recorded, to disk. It is best effort: a failure
// isn't reported, since the rename has already happened.
void FileSystem::syncFolder(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Puts replacement at original's path and consumes it: after success nothing is meant to remain at
// replacement's path. Both paths must be on one file system. The methods are tried from the atomic
// exchange down to two separate renames, and the old item is deleted only once the new one is in
// place.
bool FileSystem::replaceItem(const QString& original, const QString& replacement, Error* error) {
    // Each way of success ends by making the renames durable with the folder they happened in.
    const QString parent = Paths::deletingLastPathComponent(QFileInfo(original).absoluteFilePath());
    auto replaced = [&parent] {
        syncFolder(parent);
        return true;
    };
    if (!fileExists(replacement)) {
        Error::assign(error, makeError(ErrorCode::FileNoSuchFile, replacement));
        return false;
    }
    // With no old item to keep, a plain rename is enough.
    if (!fileExists(original)) {
        if (!renamePath(replacement, original)) {
            Error::assign(error,
                          makeError(ErrorCode::FileWriteUnknown, original, QString::fromLocal8Bit(strerror(errno))));
            return false;
        }
        return replaced();
    }
    if (exchangePaths(replacement, original)) {
        // The result is ignored because the new item is already in place; a failure here only
        // leaves the old one behind.
        removeRecursively(replacement); // now the old item
        return replaced();
    }
    // Without an exchange (some file systems): a plain rename replaces files and empty folders at once;
    // otherwise move the old item aside first and put it back on failure.
    if (!QFileInfo(original).isDir() && renamePath(replacement, original))
        return replaced();
    // Reached for a folder, or when the plain rename failed, as when a folder replaces a file. The
    // old item waits beside the replacement: "x/doc" gives "x/doc.old".
    const QString aside = replacement + QStringLiteral(".old");
    if (!renamePath(original, aside)) {
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, original, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    if (!renamePath(replacement, original)) {
        // Putting the old item back may change errno, and the caller should learn why the
        // replacement failed.
        const int saved = errno;
        renamePath(aside, original);
        Error::assign(error, makeError(ErrorCode::FileWriteUnknown, original, QString::fromLocal8Bit(strerror(saved))));
        return false;
    }
    removeRecursively(aside);
    return replaced();
}

// Deletes replacement folders that an interrupted save left beside the item. Since this removes
// whole folders, a candidate must pass every test below, and a doubtful one stays.
void FileSystem::removeLeftoverReplacementDirectories(const QString& path) {
    // The listing's wildcard is looser than this: ".tandrel-replace-a1B2c3" matches, while
    // ".tandrel-replace-notes" has five characters at the end and is kept.
    static const QRegularExpression pattern(QStringLiteral("^\\.tandrel-replace-[A-Za-z0-9]{6}$"));
    constexpr qint64 idleSeconds = 15 * 60;
    const QFileInfo item(path);
    const QString name = item.fileName();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList candidates = item.dir().entryInfoList({QStringLiteral(".tandrel-replace-*")},
                                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& candidate : candidates) {
        // A folder changed 10 minutes ago gives 600, below 900, and is kept because a save may
        // still be using it. A modification time in the future gives a negative number and is kept
        // too.
        if (!pattern.match(candidate.fileName()).hasMatch() || candidate.isSymLink() ||
            candidate.ownerId() != ::geteuid() || candidate.lastModified().secsTo(now) < idleSeconds)
            continue;
        const QStringList held =
            QDir(candidate.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The folder must hold exactly one entry, named like this item. Empty folders, those for a
        // neighbouring item and those with an additional hidden file stay.
        if (held == QStringList{name})
            removeRecursively(candidate.filePath());
    }
}

// Returns a new folder from which a rename can reach the item, or nullptr with an error. Leftovers
// for the same item are cleared first. The first attempt passes no error, since its failure only
// leads to the second.
std::unique_ptr<TemporaryDirectory> FileSystem::itemReplacementDirectory(const QString& path, Error* error) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString parent = Paths::deletingLastPathComponent(absolute);
    removeLeftoverReplacementDirectories(absolute);
    // Beside the item is on its volume by construction; a hidden name keeps it out of file lists.
    if (auto directory = TemporaryDirectory::make(parent, QStringLiteral(".tandrel-replace-XXXXXX"), nullptr))
        return directory;
    // A read-only parent: the system temporary folder still works when it is on the same device.
    struct stat parentStat {};
    struct stat tempStat {};
    const QByteArray parentName = QFile::encodeName(parent);
    const QByteArray tempName = QFile::encodeName(QDir::tempPath());
    // Both folders must be readable to stat() and have equal device numbers. A /tmp kept in
    // memory, for example, differs from a home folder on disk, so it is refused here rather than
    // failing later in the rename.
    if (::stat(parentName.constData(), &parentStat) == 0 && ::stat(tempName.constData(), &tempStat) == 0 &&
        parentStat.st_dev == tempStat.st_dev)
        return TemporaryDirectory::make({}, QStringLiteral("tandrel-replace-XXXXXX"), error);
    Error::assign(error, makeError(ErrorCode::FileWriteUnknown, path,
                                   QStringLiteral("No folder for a safe save could be made beside it.")));
    return nullptr;
}

// The generic location is shared by applications and carries no application name, so callers add
// their own sub-folder. The same holds for cachesDirectory().
QString FileSystem::applicationSupportDirectory(Error* error) {
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), error);
}

QString FileSystem::cachesDirectory(Error* error) {
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), error);
}

QString FileSystem::documentsDirectory(Error* error) {
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), error);
}

QString FileSystem::stateDirectory(Error* error) {
    // XDG_STATE_HOME, default ~/.local/state (QStandardPaths knows it only from Qt 6.7).
    QString root = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is ignored, as the XDG specification asks; otherwise the folder would
    // depend on the current directory.
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        root = QDir::homePath() + QStringLiteral("/.local/state");
    QString path = root;
    // Empty names are skipped, so the path has no blank components. With organization "org" and
    // application "app", the default becomes ~/.local/state/org/app. Both names must be set before
    // the first call, or the state lands in a different folder.
    if (!QCoreApplication::organizationName().isEmpty())
        path = Paths::appendingPathComponent(path, QCoreApplication::organizationName());
    if (!QCoreApplication::applicationName().isEmpty())
        path = Paths::appendingPathComponent(path, QCoreApplication::applicationName());
    return ensureFolder(path, error);
}

QString FileSystem::temporaryDirectory() {
    return QDir::tempPath();
}

QString FileSystem::homeDirectory() {
    return QDir::homePath();
}

} // namespace kit
