/*
 * Unpacks a zip archive held in a regular-file wrapper into an in-memory tree of folder and file
 * wrappers. Both public overloads lead to unzip, which opens the archive from the wrapper's bytes
 * and walks its entries in archive order; folderAt finds or makes the parent folders, then the
 * file is read and added. The first failing entry ends the walk with nullptr, so no half-filled
 * tree is handed out.
 */
#include "Frameworks/VeskUnzip/VUUnzippedFileWrapper.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("VUUnzipArchive", text);
}

kit::Error damaged(const QString& description, const QString& reason) {
    kit::Error error = kit::Error::make(VUUnzipErrorDomain, VUUnzipErrorDamaged,
                                        tr("The zip archive \u201c%1\u201d is damaged.").arg(description));
    error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    return error;
}

// The folder for the given path components below root, made as needed; nullptr when a file is in the way.
std::shared_ptr<kit::FileWrapper> folderAt(const std::shared_ptr<kit::FileWrapper>& root, const QStringList& path) {
    std::shared_ptr<kit::FileWrapper> folder = root;
    // An empty path gives root itself. For "a/b/c.txt" the path is a, b: the first such entry
    // makes both folders, later ones find them under the same keys.
    for (const QString& component : path) {
        std::shared_ptr<kit::FileWrapper> child = folder->fileWrapperForKey(component);
        if (!child) {
            child = kit::FileWrapper::directoryWithFileWrappers();
            child->setPreferredFilename(component);
            child->setFilename(component);
            folder->addFileWrapper(child);
        } else if (!child->isDirectory()) {
            // Reached when "a" came earlier as a file and "a/b" follows.
            return nullptr;
        }
        folder = child;
    }
    return folder;
}

// The package of wrapper's archive; with wanted, only the top-level files so named are unpacked.
std::shared_ptr<kit::FileWrapper> unzip(const kit::FileWrapper& wrapper, const QStringList* wanted, kit::Error* error,
                                        const VUUnzipLimits& limits) {
    const QString name = wrapper.filename().isEmpty() ? wrapper.preferredFilename() : wrapper.filename();
    if (!wrapper.isRegularFile()) {
        kit::Error::assign(error, kit::Error::make(VUUnzipErrorDomain, VUUnzipErrorNotAZipArchive,
                                                   tr("\u201c%1\u201d is not a zip archive.").arg(name)));
        return nullptr;
    }
    auto archive = VUUnzipArchive::initWithPath({}, wrapper.regularFileContents(), name, error, limits);
    if (!archive)
        return nullptr;
    // Refuse before unpacking anything when the declared sizes already pass the cap; the bytes actually
    // unpacked are held to it again entry by entry. Entries left packed do not count.
    if (!wanted && archive->declaredUncompressedSize() > limits.maxTotalSize) {
        kit::Error::assign(error, kit::Error::make(VUUnzipErrorDomain, VUUnzipErrorTooLarge,
                                                   tr("The zip archive \u201c%1\u201d unpacks to more data than "
                                                      "is allowed.")
                                                       .arg(name)));
        return nullptr;
    }

    auto root = kit::FileWrapper::directoryWithFileWrappers();
    root->setPreferredFilename(wrapper.preferredFilename());
    root->setFilename(wrapper.filename());
    for (const VUUnzipEntry& entry : archive->entries()) {
        // Compared with the stored name before it is split, so asking for "x.xml" does not find
        // "./x.xml".
        if (wanted && !wanted->contains(entry.name()))
            continue;
        // "./Data//a.png" becomes Data, a.png. A name such as "./" leaves nothing: it means root,
        // which already exists.
        QStringList components = entry.name().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        components.removeAll(QStringLiteral("."));
        if (components.isEmpty())
            continue;
        // "Data/a.png" gives the folder path Data and the leaf a.png. From here on an empty leaf
        // marks a directory entry.
        const QString leaf = entry.isDirectory() ? QString() : components.takeLast();
        const std::shared_ptr<kit::FileWrapper> folder = folderAt(root, components);
        // A repeated directory entry passes, but a second file of the same name, or a file named
        // like an existing folder, fails the whole archive.
        if (!folder || (!leaf.isEmpty() && folder->fileWrapperForKey(leaf))) {
            kit::Error::assign(error, damaged(name, tr("Conflicting entry: %1").arg(entry.name())));
            return nullptr;
        }
        if (leaf.isEmpty())
            continue;
        // Kept locally because the caller's error may be nullptr, and empty data alone cannot tell
        // a failure from an empty file.
        kit::Error readError;
        const QByteArray data = archive->dataForEntry(entry, &readError);
        if (readError) {
            kit::Error::assign(error, readError);
            return nullptr;
        }
        auto file = kit::FileWrapper::regularFileWithContents(data, leaf);
        file->setFilename(leaf);
        // The key returned must be the leaf itself; otherwise the file could not be looked up by
        // its entry's name.
        if (folder->addFileWrapper(file) != leaf) {
            kit::Error::assign(error, damaged(name, tr("Conflicting entry: %1").arg(entry.name())));
            return nullptr;
        }
    }
    return root;
}

} // namespace

std::shared_ptr<kit::FileWrapper> unzippedFileWrapper(const kit::FileWrapper& wrapper, kit::Error* error,
                                                      const VUUnzipLimits& limits) {
    return unzip(wrapper, nullptr, error, limits);
}

std::shared_ptr<kit::FileWrapper> unzippedFileWrapper(const kit::FileWrapper& wrapper, const QStringList& entryNames,
                                                      kit::Error* error, const VUUnzipLimits& limits) {
    // An empty list still gives a non-null pointer, so it unpacks nothing and returns an empty
    // folder rather than the full package.
    return unzip(wrapper, &entryNames, error, limits);
}
