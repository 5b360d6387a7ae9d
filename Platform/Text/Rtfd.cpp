/*
 * Converts rich text with attachments between an AttributedString and four stored shapes: a file
 * map, a wrapper tree, a folder on disk and one flattened byte string. The file map sits in the
 * middle: writing goes through fileMap() first and then to the target shape, while reading gathers
 * a map and hands it to fromFileMap(), which lets RtfReader ask for attachments by name. Plain RTF
 * in a regular-file wrapper goes straight to the reader instead. Readers that gather folders add a
 * marker for each one below the root and then drop those that turn out to be filled, so a
 * remaining marker means an empty folder. Failures are reported through the error argument with an
 * empty result or false.
 */
#include "Platform/Text/Rtfd.h"

#include "Platform/Text/RtfReader.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/TextErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

namespace kit::Rtfd {

namespace {

// The view ends before the literal's terminating zero, so the magic is 7 bytes long and the file
// count starts at offset 7.
constexpr QByteArrayView FlatMagic("TRTFD1\n");
constexpr int MaxFiles = 10000;
// Both size limits are inclusive: four files of exactly 256 MiB reach the 1 GiB total and pass,
// and one more byte in a fifth is refused.
constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
constexpr qint64 MaxTotalSize = 1024LL * 1024 * 1024;
constexpr int MaxDepth = 32; // names in a path: folders inside folders, then the file

Error tooLarge() {
    return Error::make(FoundationErrorDomain, TextErrorCode::FileReadTooLarge,
                       QStringLiteral("The rich text document is too large to read."));
}

Error tooDeep() {
    return Error::make(FoundationErrorDomain, TextErrorCode::FileReadCorruptFile,
                       QStringLiteral("The rich text document nests folders too deeply."));
}

// The one canonical form of folders in a file map: a "name/" entry only for a folder with nothing else in it.
// A marker sorts just before what the folder holds, so the next entry tells.
void dropMarkersOfFoldersWithFiles(FileMap& files) {
    // The successor is taken before erasing and compared by prefix. With "A/", "A/B/" and "A/B/c"
    // both markers go, since each is followed by a key that starts with it; with only "A/" and
    // "A/B/" the first goes and "A/B/" stays as the empty folder.
    for (auto it = files.begin(); it != files.end();) {
        const auto next = std::next(it);
        if (it.key().endsWith(u'/') && next != files.end() && next.key().startsWith(it.key()))
            it = files.erase(it);
        else
            it = next;
    }
}

// Counts what is read against the limits.
class ReadBudget {
public:
    // Must be called before the file is inserted, because files.size() is the count without it.
    // Folder markers already in the map count towards MaxFiles too. A refused file leaves the
    // total unchanged.
    bool add(const FileMap& files, qint64 size) {
        if (files.size() >= MaxFiles || size > MaxFileSize || m_total + size > MaxTotalSize)
            return false;
        m_total += size;
        return true;
    }

private:
    qint64 m_total = 0;
};

Error corrupt(const QString& message) {
    return Error::make(FoundationErrorDomain, TextErrorCode::FileReadCorruptFile, message);
}

void appendUInt32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Reads at pos and moves it on by four. With fewer than four bytes left it returns false and
// changes neither pos nor value.
bool readUInt32(const QByteArray& data, qsizetype& pos, quint32& value) {
    if (data.size() - pos < 4)
        return false;
    value = qFromBigEndian<quint32>(data.constData() + pos);
    pos += 4;
    return true;
}

} // namespace

// One trailing "/" is taken off first, so "A/" is judged as the single name "A". Splitting keeps
// empty parts, which isSafeFileName() refuses; that is how "/A", "A//B" and "A//" fail. The length
// limit counts the whole path, including the trailing "/".
bool isSafeFilePath(const QString& path) {
    QStringView view(path);
    if (view.endsWith(u'/'))
        view.chop(1);
    if (view.isEmpty() || path.size() > 1024)
        return false;
    int depth = 0;
    for (const QStringView name : view.split(u'/')) {
        if (++depth > MaxDepth || !isSafeFileName(name.toString()))
            return false;
    }
    return true;
}

// Both slash kinds are refused because either can separate folders, depending on the platform.
// Names such as "..." or ".hidden" pass, as only the exact names "." and ".." are special. Length
// is counted in UTF-16 units, not in bytes.
bool isSafeFileName(const QString& name) {
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || name.size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == QChar(0) || c.unicode() < 0x20)
            return false;
    }
    return true;
}

FileMap fileMap(const AttributedString& text, TextRange range) {
    RtfWriter writer(RtfWriter::Target::Rtfd);
    FileMap files;
    // write() has to run before the loop, since it is what fills writer.attachments().
    files.insert(TextFileName, writer.write(text, range));
    for (const auto& [name, attachment] : writer.attachments()) {
        if (!attachment.isFolder()) {
            files.insert(name, attachment.contents());
            continue;
        }
        // A folder attachment becomes one entry per file under "name/", or the bare marker when it
        // holds nothing, so that it still exists after a round trip.
        const QString prefix = name + u'/';
        if (attachment.folderFiles().isEmpty())
            files.insert(prefix, QByteArray());
        for (auto it = attachment.folderFiles().begin(); it != attachment.folderFiles().end(); ++it) {
            // The check is made on the joined path because the prefix adds a level: an inner path
            // of 32 names is fine by itself but has 33 here, and is left out.
            if (isSafeFilePath(prefix + it.key()))
                files.insert(prefix + it.key(), it.value());
        }
    }
    return files;
}

AttributedString fromFileMap(const FileMap& files, Error* error) {
    if (!files.contains(TextFileName)) {
        Error::assign(error, corrupt(QStringLiteral("The rich text document has no text file.")));
        return {};
    }
    RtfReader reader;
    QHash<QString, TextAttachment> folders; // a text may name one folder many times
    // The lambda keeps references to the local cache and the caller's map, which is sound because
    // read() below finishes before this function returns. An empty TextAttachment is the answer
    // for a name that does not resolve.
    reader.setAttachmentResolver([&files, &folders](const QString& name) {
        // Names come from the document: only plain names of files it holds resolve.
        if (!isSafeFileName(name) || name == TextFileName)
            return TextAttachment();
        // A file is looked up before a folder, so if the map holds both "A" and "A/b", the name
        // "A" gives the file.
        if (const auto file = files.constFind(name); file != files.cend())
            return TextAttachment(name, *file);
        if (const auto folder = folders.constFind(name); folder != folders.cend())
            return *folder;
        // A folder's files are the entries under "name/", next to each other in the map.
        const QString prefix = name + u'/';
        // Holds the folder's entries with the prefix cut off: for "Inner.rtfd/", 11 characters,
        // the key "Inner.rtfd/TXT.rtf" becomes "TXT.rtf".
        FileMap inside;
        bool found = false;
        for (auto it = files.lowerBound(prefix); it != files.cend() && it.key().startsWith(prefix); ++it) {
            found = true;
            // The key equal to the prefix is the folder's own marker. It sets found but adds no
            // entry, so an empty folder resolves to an attachment with no files rather than to
            // nothing.
            if (it.key().size() > prefix.size() && isSafeFilePath(it.key()))
                inside.insert(it.key().mid(prefix.size()), it.value());
        }
        if (!found)
            return TextAttachment();
        // A map passed in by a caller may still carry markers for filled subfolders, so the
        // canonical form is restored here as well.
        dropMarkersOfFoldersWithFiles(inside);
        TextAttachment attachment;
        attachment.setFileName(name);
        attachment.setFolderFiles(inside);
        folders.insert(name, attachment);
        return attachment;
    });
    return reader.read(files.value(TextFileName), error);
}

std::shared_ptr<FileWrapper> fileWrapper(const AttributedString& text, TextRange range) {
    return folderWrapper(fileMap(text, range));
}

// Builds the tree from paths alone, creating each folder the first time a path goes through it.
// For "A/B/c" it makes "A/" and "A/B/" and puts the file c in the second; a later "A/d" finds "A/"
// in the hash and reuses it.
std::shared_ptr<FileWrapper> folderWrapper(const FileMap& files) {
    const auto root = FileWrapper::directoryWithFileWrappers();
    QHash<QString, std::shared_ptr<FileWrapper>> folders; // by path, with the trailing "/"
    for (auto it = files.begin(); it != files.end(); ++it) {
        const bool isFolder = it.key().endsWith(u'/');
        const QStringList names = it.key().chopped(isFolder ? 1 : 0).split(u'/');
        std::shared_ptr<FileWrapper> parent = root;
        QString path;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i == names.size() - 1 && !isFolder) {
                parent->addFileWrapper(FileWrapper::regularFileWithContents(it.value(), names[i]));
                break;
            }
            path += names[i] + u'/';
            // operator[] adds a null pointer for a new path, which marks a folder not made yet.
            // The reference is valid only until the next insertion into the hash, so parent takes
            // a copy of the pointer before the loop goes on.
            std::shared_ptr<FileWrapper>& folder = folders[path];
            if (!folder) {
                folder = FileWrapper::directoryWithFileWrappers();
                folder->setPreferredFilename(names[i]);
                parent->addFileWrapper(folder);
            }
            parent = folder;
        }
    }
    return root;
}

AttributedString fromFileWrapper(const FileWrapper& wrapper, Error* error) {
    // A regular file is told apart by its first bytes: with the magic it is parsed as the
    // flattened form, otherwise it is read as plain RTF, with no resolver for attachments.
    if (wrapper.isRegularFile()) {
        const QByteArray contents = wrapper.regularFileContents();
        if (isFlattened(contents))
            return fromFlattened(contents, error);
        return RtfReader().read(contents, error);
    }
    if (!wrapper.isDirectory()) {
        Error::assign(error, corrupt(QStringLiteral("The rich text document is damaged.")));
        return {};
    }
    // Folders are walked with a list of those still to read, never a call per level.
    struct Folder {
        // Not owned: the caller's wrapper tree must stay alive and unchanged during the walk.
        const FileWrapper* wrapper;
        QString prefix;
        int depth;
    };
    FileMap files;
    ReadBudget budget;
    QList<Folder> pending{{&wrapper, QString(), 0}};
    while (!pending.isEmpty()) {
        const Folder folder = pending.takeLast();
        // Added before the children are looked at, so a folder whose children are all skipped
        // still arrives as an empty folder. The root has depth 0 and gets no marker, since its
        // prefix is empty.
        if (folder.depth > 0)
            files.insert(folder.prefix, QByteArray());
        const auto& children = folder.wrapper->fileWrappers();
        for (auto it = children.begin(); it != children.end(); ++it) {
            // Links could lead anywhere; names must stay inside.
            if (!it.value() || !isSafeFileName(it.key()))
                continue;
            // The root's children have depth 1, so depth equals the number of names in the path
            // and agrees with isSafeFilePath(): 32 names pass, and a 33rd fails the whole read
            // instead of silently losing content.
            if (folder.depth + 1 > MaxDepth) {
                Error::assign(error, tooDeep());
                return {};
            }
            // A child that is neither a regular file nor a directory matches no branch and is left
            // out.
            if (it.value()->isRegularFile()) {
                const QByteArray contents = it.value()->regularFileContents();
                if (!budget.add(files, contents.size())) {
                    Error::assign(error, tooLarge());
                    return {};
                }
                files.insert(folder.prefix + it.key(), contents);
            } else if (it.value()->isDirectory()) {
                pending.append({it.value().get(), folder.prefix + it.key() + u'/', folder.depth + 1});
            }
        }
    }
    dropMarkersOfFoldersWithFiles(files);
    return fromFileMap(files, error);
}

bool writeFolder(const AttributedString& text, const QString& folderPath, Error* error) {
    return writeFiles(fileMap(text), folderPath, error);
}

// Stops at the first failure and leaves what was already written in place. Files in the folder
// that the map does not name are not touched.
bool writeFiles(const FileMap& files, const QString& folderPath, Error* error) {
    QDir dir(folderPath);
    if (!dir.exists() && !QDir().mkpath(folderPath)) {
        Error::assign(error,
                      Error::make(FoundationErrorDomain, TextErrorCode::FileWriteUnknown,
                                  QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(folderPath)));
        return false;
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = dir.filePath(it.key());
        const bool isFolder = it.key().endsWith(u'/');
        // Parent folders are made for each entry, since a map may hold "A/b" with no entry for "A"
        // itself. mkpath() also succeeds when the folder already exists.
        if (!QDir().mkpath(isFolder ? path : QFileInfo(path).path())) {
            Error::assign(error,
                          Error::make(FoundationErrorDomain, TextErrorCode::FileWriteUnknown,
                                      QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(it.key())));
            return false;
        }
        if (isFolder)
            continue;
        QSaveFile file(path);
        // QSaveFile writes to a temporary file that replaces the target only on commit(), so a
        // failed or short write leaves an earlier file of that name intact. The order matters:
        // commit() is reached only when the full size was written.
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size() || !file.commit()) {
            Error error2 = Error::make(FoundationErrorDomain, TextErrorCode::FileWriteUnknown,
                                       QStringLiteral("The file \u201c%1\u201d could not be written.").arg(it.key()));
            error2.setUserInfoValue(FilePathErrorKey, dir.filePath(it.key()));
            Error::assign(error, error2);
            return false;
        }
    }
    return true;
}

AttributedString readFolder(const QString& folderPath, Error* error) {
    const QFileInfo folder(folderPath);
    // A path that exists but is not a folder is reported the same way as a missing one.
    if (!folder.isDir()) {
        Error e = Error::make(
            FoundationErrorDomain, ErrorCode::FileReadNoSuchFile,
            QStringLiteral("The rich text document \u201c%1\u201d could not be found.").arg(folder.fileName()));
        e.setUserInfoValue(FilePathErrorKey, folderPath);
        Error::assign(error, e);
        return {};
    }
    struct Folder {
        QString path;
        QString prefix;
        int depth;
    };
    FileMap files;
    ReadBudget budget;
    // The starting path is made canonical because each entry's resolved parent is compared with it
    // below. If the given path went through a link, the comparison would fail for every entry and
    // nothing would be read.
    QList<Folder> pending{{folder.canonicalFilePath(), QString(), 0}};
    while (!pending.isEmpty()) {
        const Folder current = pending.takeLast();
        if (current.depth > 0)
            files.insert(current.prefix, QByteArray());
        const QFileInfoList entries = QDir(current.path).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Only what lies inside the folder itself; links could lead anywhere.
            if (entry.isSymLink() || !isSafeFileName(entry.fileName()) ||
                QFileInfo(entry.canonicalPath()).canonicalFilePath() != current.path)
                continue;
            if (current.depth + 1 > MaxDepth) {
                Error::assign(error, tooDeep());
                return {};
            }
            if (entry.isDir()) {
                pending.append({entry.canonicalFilePath(), current.prefix + entry.fileName() + u'/', current.depth + 1});
                continue;
            }
            // QDir::System also lists things such as pipes and sockets, which are neither folders
            // nor files and must not be opened.
            if (!entry.isFile())
                continue;
            // The size from the listing is checked before opening, so a file over the limit is
            // refused without being loaded into memory.
            if (!budget.add(files, entry.size())) {
                Error::assign(error, tooLarge());
                return {};
            }
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                // Only the main text is essential. An attachment that cannot be opened is skipped,
                // and so is a "TXT.rtf" deeper down, which belongs to a folder attachment.
                if (current.depth == 0 && entry.fileName() == TextFileName) {
                    Error::assign(error, Error::make(FoundationErrorDomain, ErrorCode::FileReadUnknown,
                                                     QStringLiteral("The rich text document could not be read.")));
                    return {};
                }
                continue;
            }
            files.insert(current.prefix + entry.fileName(), file.readAll());
        }
    }
    dropMarkersOfFoldersWithFiles(files);
    return fromFileMap(files, error);
}

bool isFlattened(const QByteArray& data) {
    return data.startsWith(QByteArray(FlatMagic.data(), FlatMagic.size()));
}

// The text is written out of map order because fileMapFromFlattened() demands it first, while an
// attachment like "A.png" would sort before it. A lone "TXT.rtf" of 5 bytes takes 7 + 4 + 4 + 7 +
// 4 + 5 = 31 bytes.
QByteArray flattenedFromFileMap(const FileMap& files) {
    QByteArray out(FlatMagic.data(), FlatMagic.size());
    appendUInt32(out, quint32(files.size()));
    // The text first, then the attachments by name.
    auto appendFile = [&out](const QString& name, const QByteArray& data) {
        const QByteArray utf8 = name.toUtf8();
        appendUInt32(out, quint32(utf8.size()));
        out += utf8;
        appendUInt32(out, quint32(data.size()));
        out += data;
    };
    if (files.contains(TextFileName))
        appendFile(TextFileName, files.value(TextFileName));
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key() != TextFileName)
            appendFile(it.key(), it.value());
    }
    return out;
}

QByteArray flattened(const AttributedString& text, TextRange range) {
    return flattenedFromFileMap(fileMap(text, range));
}

// Strict parser: one bad entry rejects everything. A successful result holds at least "TXT.rtf",
// so an empty map means failure.
FileMap fileMapFromFlattened(const QByteArray& data, Error* error) {
    const Error damaged = corrupt(QStringLiteral("The flattened rich text is damaged."));
    if (!data.startsWith(QByteArray(FlatMagic.data(), FlatMagic.size()))) {
        Error::assign(error, damaged);
        return {};
    }
    qsizetype pos = FlatMagic.size();
    quint32 count = 0;
    if (!readUInt32(data, pos, count) || count == 0 || count > quint32(MaxFiles)) {
        Error::assign(error, damaged);
        return {};
    }
    FileMap files;
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameLength = 0, dataLength = 0;
        // Lengths are compared with the bytes left, data.size() - pos, before pos moves, so pos
        // does not pass the end and no sum of untested lengths is needed.
        if (!readUInt32(data, pos, nameLength) || nameLength > 1024 || qsizetype(nameLength) > data.size() - pos) {
            Error::assign(error, damaged);
            return {};
        }
        const QString name = QString::fromUtf8(data.constData() + pos, nameLength);
        pos += nameLength;
        // The data length is read first because the later conditions rely on it. Duplicate names
        // are refused rather than letting the later one win, and a folder marker must carry no
        // data.
        if (!readUInt32(data, pos, dataLength) || qsizetype(dataLength) > data.size() - pos || !isSafeFilePath(name) ||
            files.contains(name) || (i == 0 && name != TextFileName) || (name.endsWith(u'/') && dataLength > 0)) {
            Error::assign(error, damaged);
            return {};
        }
        files.insert(name, data.mid(pos, dataLength));
        pos += dataLength;
    }
    // Bytes left over after the last entry mean that the count and the content disagree.
    if (pos != data.size()) {
        Error::assign(error, damaged);
        return {};
    }
    // No file may stand where a path needs a folder.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Looks up every leading part that must be a folder: for "A/B/c" these are "A" and "A/B".
        // Finding either as a file is an error, because the map could not be laid out on disk. A
        // trailing "/" ends the loop.
        for (qsizetype slash = it.key().indexOf(u'/'); slash >= 0 && slash < it.key().size() - 1;
             slash = it.key().indexOf(u'/', slash + 1)) {
            if (files.contains(it.key().left(slash))) {
                Error::assign(error, damaged);
                return {};
            }
        }
    }
    dropMarkersOfFoldersWithFiles(files);
    return files;
}

AttributedString fromFlattened(const QByteArray& data, Error* error) {
    // A local error is needed because the caller may pass null, and a parse failure must still be
    // noticed here. Otherwise the empty map would go on to fromFileMap() and be reported as a
    // missing text file instead of damaged data.
    Error local;
    const FileMap files = fileMapFromFlattened(data, &local);
    if (local) {
        Error::assign(error, local);
        return {};
    }
    return fromFileMap(files, error);
}

} // namespace kit::Rtfd
