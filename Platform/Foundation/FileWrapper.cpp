/*
 * Builds trees of files, folders and symbolic links in memory, reads them from disk and writes
 * them back. Reading goes through withURL(), which checks the URL and lets readItem() descend
 * folder by folder. Writing goes through writeToURL(), which has writeItem() lay out the complete
 * tree in a staging folder and then swaps it into place with FileSystem::replaceItem(). Child maps
 * hold no null pointers, because every path that inserts a child rejects null first; the writing
 * code dereferences children on that strength.
 */
#include "Platform/Foundation/FileWrapper.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kit {

namespace {

// Reads errno, so it must run before another call can change it; the callers use it straight after
// the failed system call.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Null entries are dropped, which keeps the child map free of null pointers. The children are
// shared with the caller rather than copied, so later changes to one show in both places.
std::shared_ptr<FileWrapper>
FileWrapper::directoryWithFileWrappers(const QMap<QString, std::shared_ptr<FileWrapper>>& children) {
    std::shared_ptr<FileWrapper> wrapper(new FileWrapper(Kind::Directory));
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (!it.value())
            continue;
        // The key becomes the preferred name only when the child has none. A child called "a.txt"
        // passed under the key "b.txt" keeps "a.txt" as its preferred name and is still stored and
        // written as "b.txt".
        if (it.value()->m_preferredFilename.isEmpty())
            it.value()->m_preferredFilename = it.key();
        wrapper->m_children.insert(it.key(), it.value());
    }
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::regularFileWithContents(const QByteArray& contents,
                                                                  const QString& preferredFilename) {
    std::shared_ptr<FileWrapper> wrapper(new FileWrapper(Kind::RegularFile));
    wrapper->m_contents = contents;
    wrapper->m_preferredFilename = preferredFilename;
    return wrapper;
}

std::shared_ptr<FileWrapper> FileWrapper::symbolicLinkWithDestination(const QString& destination) {
    std::shared_ptr<FileWrapper> wrapper(new FileWrapper(Kind::SymbolicLink));
    wrapper->m_linkDestination = destination;
    return wrapper;
}

// Children move onto a heap-allocated list, and each item is stripped of its own children before
// it is released, so its destructor finds an empty map. For nested folders A > B > C, destroying A
// queues B, then B's turn queues C, and B dies without recursing into C.
FileWrapper::~FileWrapper() {
    // Folders only this one holds are emptied here, without one destructor per level on the stack (an archive's
    // entry names may nest folders thousands deep).
    std::vector<std::shared_ptr<FileWrapper>> pending;
    for (auto& child : m_children)
        pending.push_back(std::move(child));
    m_children.clear();
    while (!pending.empty()) {
        std::shared_ptr<FileWrapper> item = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means the local pointer is the last owner. An item that someone else still
        // holds must keep its children, so here it only loses this one reference.
        if (item.use_count() == 1) {
            for (auto& child : item->m_children)
                pending.push_back(std::move(child));
            item->m_children.clear();
        }
    }
}

// Turns the URL into an absolute path and checks that something is there before reading. The
// outcome is a complete tree or nullptr, not a partial tree.
std::shared_ptr<FileWrapper> FileWrapper::withURL(const QUrl& url, ReadingOptions options, Error* error) {
    if (!url.isLocalFile()) {
        Error::assign(error, Error::make(URLErrorDomain, ErrorCode::URLUnsupported,
                                         QStringLiteral("“%1” is not a file URL.").arg(url.toString())));
        return nullptr;
    }
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is missing. The isSymLink() test
    // keeps such a link readable, since the link itself is what gets wrapped.
    if (!info.exists() && !info.isSymLink()) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileReadNoSuchFile, path));
        return nullptr;
    }
    std::shared_ptr<FileWrapper> wrapper = readItem(path, options, error);
    // readItem() returns nullptr with no error for sockets, devices and the like. Inside a folder
    // that means skipping the entry, but here it was the requested item, so an error is filled in.
    if (!wrapper && error && error->isNull())
        *error = FileSystem::makeError(ErrorCode::FileReadUnknown, path,
                                       QStringLiteral("It is not a file, folder or symbolic link."));
    return wrapper;
}

// nullptr without an error: an item of another kind, to be left out.
std::shared_ptr<FileWrapper> FileWrapper::readItem(const QString& path, ReadingOptions options, Error* error) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // lstat() describes the link itself rather than its target, so links become link wrappers and
    // a link to a parent folder cannot send the recursion round in circles.
    if (::lstat(native.constData(), &status) != 0) {
        Error::assign(
            error, FileSystem::makeError(errno == ENOENT ? ErrorCode::FileReadNoSuchFile : ErrorCode::FileReadUnknown,
                                         path, errnoText()));
        return nullptr;
    }
    const QString name = Paths::lastPathComponent(path);
    std::shared_ptr<FileWrapper> wrapper;
    if (S_ISLNK(status.st_mode)) {
        // st_size is only a hint, as some file systems report 0 for links, hence the minimum of
        // 255. readlink() adds no terminator and returns the byte count: for the target "a/b" the
        // buffer has 256 bytes, length is 3, and truncate() cuts it to those 3.
        QByteArray target(qMax<qint64>(status.st_size, 255) + 1, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileReadUnknown, path, errnoText()));
            return nullptr;
        }
        target.truncate(length);
        wrapper = symbolicLinkWithDestination(QFile::decodeName(target));
    } else if (S_ISREG(status.st_mode)) {
        // An empty result is also what an empty file gives, so the local error is what tells
        // failure from success, even when the caller passed no error pointer.
        Error readError;
        QByteArray contents = FileSystem::readContents(path, &readError);
        if (readError) {
            Error::assign(error, readError);
            return nullptr;
        }
        wrapper = regularFileWithContents(contents);
    } else if (S_ISDIR(status.st_mode)) {
        wrapper = directoryWithFileWrappers();
        QDir dir(path);
        // Hidden brings in dot files and System brings in links with missing targets, both of
        // which a plain listing would lose from the copy.
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // An unreadable folder also lists as empty. Without this check it would be read as an
        // empty folder, and writing the wrapper back would drop its contents.
        if (names.isEmpty() && !dir.isReadable()) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileReadUnknown, path,
                                                       QStringLiteral("The folder cannot be read.")));
            return nullptr;
        }
        for (const QString& childName : names) {
            // A fresh error for each child separates an unreadable child, which fails the whole
            // read, from an item of another kind, which is passed over.
            Error childError;
            std::shared_ptr<FileWrapper> child = readItem(dir.filePath(childName), options, &childError);
            if (childError) {
                Error::assign(error, childError);
                return nullptr;
            }
            if (child)
                wrapper->m_children.insert(childName, child);
        }
    } else {
        return nullptr;
    }
    wrapper->m_filename = name;
    wrapper->m_preferredFilename = name;
    return wrapper;
}

// The child is stored under the returned key, which can differ from its preferred name; that name
// is left as it is. Callers need the key to find the entry with fileWrapperForKey().
QString FileWrapper::addFileWrapper(const std::shared_ptr<FileWrapper>& child) {
    if (!isDirectory() || !child || child.get() == this || !Paths::isSafeFilename(child->m_preferredFilename))
        return {};
    const QString preferred = child->m_preferredFilename;
    QString candidate = preferred;
    const QString extension = Paths::pathExtension(preferred);
    const QString base = Paths::deletingPathExtension(preferred);
    // With "a.txt" and "a 2.txt" already present, adding another "a.txt" tries "a 2.txt", then "a
    // 3.txt", and returns the latter. The number goes before the extension so that the file type
    // is kept.
    for (int number = 2; m_children.contains(candidate); ++number) {
        candidate = base + QLatin1Char(' ') + QString::number(number);
        if (!extension.isEmpty())
            candidate += QLatin1Char('.') + extension;
    }
    m_children.insert(candidate, child);
    return candidate;
}

QString FileWrapper::addRegularFile(const QByteArray& contents, const QString& preferredFilename) {
    return addFileWrapper(regularFileWithContents(contents, preferredFilename));
}

// Finds the entry by identity, not by name. A child stored under two keys loses one entry per
// call, and a wrapper that is not a child changes nothing.
void FileWrapper::removeFileWrapper(const std::shared_ptr<FileWrapper>& child) {
    const QString key = keyForFileWrapper(child);
    if (!key.isEmpty())
        m_children.remove(key);
}

// Compares pointers, so a different wrapper with equal contents does not match. The search looks
// at direct children and returns the first match in key order.
QString FileWrapper::keyForFileWrapper(const std::shared_ptr<FileWrapper>& child) const {
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it.value() == child)
            return it.key();
    }
    return {};
}

// The steps are staging folder, full write, then replacement, and an error at any step returns
// before the destination is touched by a later one. WritingAtomic is not tested, because every
// write takes this route.
bool FileWrapper::writeToURL(const QUrl& url, WritingOptions options, const QUrl& originalContentsURL, Error* error) {
    Q_UNUSED(originalContentsURL); // every write is complete, so unchanged children need no source
    if (!url.isLocalFile()) {
        Error::assign(error, Error::make(URLErrorDomain, ErrorCode::URLUnsupported,
                                         QStringLiteral("“%1” is not a file URL.").arg(url.toString())));
        return false;
    }
    const QString destination = QFileInfo(url.toLocalFile()).absoluteFilePath();
    const QString name = Paths::lastPathComponent(destination);
    if (!Paths::isSafeFilename(name) || name == QLatin1String("/")) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, destination,
                                                   QStringLiteral("The location is not a file name.")));
        return false;
    }
    // The staging object must live until replaceItem() has run, since its folder holds the new
    // item. On every return after this point its destruction removes the folder, including a
    // half-written tree.
    std::unique_ptr<TemporaryDirectory> staging = FileSystem::itemReplacementDirectory(destination, error);
    if (!staging)
        return false;
    // The staged item carries the destination's own name. FileSystem's clean-up of leftovers
    // recognises an abandoned staging folder by the item of that name inside it.
    const QString staged = staging->filePath(name);
    if (!writeItem(staged, error))
        return false;
    if (!FileSystem::replaceItem(destination, staged, error))
        return false;
    if (options.testFlag(WritingWithNameUpdating)) {
        // Only now that the write succeeded; a failed write must leave the names as they were.
        m_filename = name;
        // Walks the tree with an explicit list instead of recursion. The raw pointers stay valid
        // because the parents' maps own the children and are not changed here.
        std::vector<FileWrapper*> pending{this};
        while (!pending.empty()) {
            FileWrapper* folder = pending.back();
            pending.pop_back();
            for (auto it = folder->m_children.begin(); it != folder->m_children.end(); ++it) {
                it.value()->m_filename = it.key();
                if (it.value()->isDirectory())
                    pending.push_back(it.value().get());
            }
        }
    }
    return true;
}

// Creates the item at a path where nothing may exist yet: NewOnly, symlink() and mkdir() each fail
// on an existing name. The fresh staging folder meets that condition. Parts already written are
// left behind on failure, for the staging folder's removal to clear.
bool FileWrapper::writeItem(const QString& path, Error* error) {
    const QByteArray native = QFile::encodeName(path);
    switch (m_kind) {
    case Kind::RegularFile: {
        QFile file(path);
        // Synced before the rename that puts it in place: after a power loss the new name must not point at
        // nothing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(m_contents) != m_contents.size() ||
            !file.flush()) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, path, file.errorString()));
            return false;
        }
        // flush() has to come first: it hands Qt's buffered bytes to the kernel, and fsync() can
        // only push to disk what the kernel already has.
        if (::fsync(file.handle()) != 0) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, path, errnoText()));
            return false;
        }
        break;
    }
    case Kind::SymbolicLink:
        // The destination is stored as text and its target is not looked up, so a link to a
        // missing item is written without an error.
        if (::symlink(QFile::encodeName(m_linkDestination).constData(), native.constData()) != 0) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, path, errnoText()));
            return false;
        }
        break;
    case Kind::Directory:
        // The process umask reduces 0777, so a umask of 022 gives 0755.
        if (::mkdir(native.constData(), 0777) != 0) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, path, errnoText()));
            return false;
        }
        for (auto it = m_children.begin(); it != m_children.end(); ++it) {
            // Keys can come from callers' maps; one that is not a plain name could write outside the folder.
            if (!Paths::isSafeFilename(it.key())) {
                Error::assign(error,
                              FileSystem::makeError(ErrorCode::FileWriteUnknown, path,
                                                    QStringLiteral("“%1” is not a valid file name.").arg(it.key())));
                return false;
            }
            if (!it.value()->writeItem(Paths::appendingPathComponent(path, it.key()), error))
                return false;
        }
        // Comes after the loop because the sync must cover the entries just created. Syncing a
        // file secures its contents, while its name belongs to the folder; subfolders have done
        // the same by this point.
        FileSystem::syncFolder(path);
        break;
    }
    return true;
}

} // namespace kit
