#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QFlags>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>

namespace kit {

// A file, folder or symbolic link held in memory, as read from disk or built to be written.
// A folder wrapper owns its children (shared_ptr) and keys them by unique names made from their
// preferred filenames; a child's filename is the name it had (or got) on disk.
class FileWrapper : public std::enable_shared_from_this<FileWrapper> {
public:
    enum class Kind { Directory, RegularFile, SymbolicLink };

    enum ReadingOption {
        ReadingImmediate = 1 << 0, // contents are always read at once; kept for callers that pass it
        ReadingWithoutMapping = 1 << 1,
    };
    Q_DECLARE_FLAGS(ReadingOptions, ReadingOption)

    enum WritingOption {
        WritingAtomic = 1 << 0,
        WritingWithNameUpdating = 1 << 1, // after a write, filenames are those written
    };
    Q_DECLARE_FLAGS(WritingOptions, WritingOption)

    static std::shared_ptr<FileWrapper>
    directoryWithFileWrappers(const QMap<QString, std::shared_ptr<FileWrapper>>& children = {});
    static std::shared_ptr<FileWrapper> regularFileWithContents(const QByteArray& contents,
                                                                const QString& preferredFilename = {});
    static std::shared_ptr<FileWrapper> symbolicLinkWithDestination(const QString& destination);
    // Reads the item at a file URL, symbolic links not followed, folders with all their contents.
    // Items that are none of the three kinds (sockets, devices) are left out. nullptr with an error
    // (FileReadNoSuchFile when missing) when it cannot be read.
    static std::shared_ptr<FileWrapper> withURL(const QUrl& url, ReadingOptions options = {}, Error* error = nullptr);
    ~FileWrapper();

    Kind kind() const { return m_kind; }
    bool isDirectory() const { return m_kind == Kind::Directory; }
    bool isRegularFile() const { return m_kind == Kind::RegularFile; }
    bool isSymbolicLink() const { return m_kind == Kind::SymbolicLink; }

    QString filename() const { return m_filename; }
    void setFilename(const QString& filename) { m_filename = filename; }
    QString preferredFilename() const { return m_preferredFilename; }
    // Renaming a child re-keys it in its parent only when it is added again; as on the platform.
    void setPreferredFilename(const QString& name) { m_preferredFilename = name; }

    // Regular files: the contents (empty for other kinds).
    QByteArray regularFileContents() const { return m_contents; }
    // Symbolic links: the destination as stored in the link (relative or absolute).
    QString symbolicLinkDestination() const { return m_linkDestination; }

    // Folders: children by key.
    const QMap<QString, std::shared_ptr<FileWrapper>>& fileWrappers() const { return m_children; }
    std::shared_ptr<FileWrapper> fileWrapperForKey(const QString& key) const { return m_children.value(key); }
    // Adds child under its preferred filename, or under "<name> 2.<ext>", "<name> 3.<ext>"... when that key is
    // taken; answers the key. Children without a preferred filename (or with an unsafe one: "/", "..") and
    // non-folder receivers are refused with an empty key.
    QString addFileWrapper(const std::shared_ptr<FileWrapper>& child);
    QString addRegularFile(const QByteArray& contents, const QString& preferredFilename);
    void removeFileWrapper(const std::shared_ptr<FileWrapper>& child);
    QString keyForFileWrapper(const std::shared_ptr<FileWrapper>& child) const;

    // Writes the item to a file URL, replacing what is there. The item is first written beside the
    // destination and then put in place in one rename, so a failure leaves the old item whole.
    // With WritingWithNameUpdating the wrapper's filename becomes the URL's last component and each
    // child's filename its key.
    bool writeToURL(const QUrl& url, WritingOptions options = {}, const QUrl& originalContentsURL = {},
                    Error* error = nullptr);

private:
    explicit FileWrapper(Kind kind)
        : m_kind(kind) {}
    static std::shared_ptr<FileWrapper> readItem(const QString& path, ReadingOptions options, Error* error);
    bool writeItem(const QString& path, Error* error);

    Kind m_kind;
    QString m_filename;
    QString m_preferredFilename;
    QByteArray m_contents;
    QString m_linkDestination;
    QMap<QString, std::shared_ptr<FileWrapper>> m_children;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileWrapper::ReadingOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileWrapper::WritingOptions)

} // namespace kit
