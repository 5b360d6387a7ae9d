#include "Platform/Text/Rtfd.h"

#include "Platform/Text/RtfReader.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/TextErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace kit::Rtfd {

namespace {

constexpr QByteArrayView FlatMagic("TRTFD1\n");
constexpr int MaxFiles = 10000;
constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
constexpr qint64 MaxTotalSize = 1024LL * 1024 * 1024;

Error corrupt(const QString& message) {
    return Error::make(FoundationErrorDomain, TextErrorCode::FileReadCorruptFile, message);
}

void appendUInt32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

bool readUInt32(const QByteArray& data, qsizetype& pos, quint32& value) {
    if (data.size() - pos < 4)
        return false;
    value = qFromBigEndian<quint32>(data.constData() + pos);
    pos += 4;
    return true;
}

} // namespace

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
    files.insert(TextFileName, writer.write(text, range));
    for (const auto& [name, attachment] : writer.attachments())
        files.insert(name, attachment.contents());
    return files;
}

AttributedString fromFileMap(const FileMap& files, Error* error) {
    if (!files.contains(TextFileName)) {
        Error::assign(error, corrupt(QStringLiteral("The rich text document has no text file.")));
        return {};
    }
    RtfReader reader;
    reader.setAttachmentResolver([&files](const QString& name) {
        // Names come from the document: only plain names of files it holds resolve.
        if (!isSafeFileName(name) || name == TextFileName || !files.contains(name))
            return TextAttachment();
        return TextAttachment(name, files.value(name));
    });
    return reader.read(files.value(TextFileName), error);
}

std::shared_ptr<FileWrapper> fileWrapper(const AttributedString& text, TextRange range) {
    const FileMap files = fileMap(text, range);
    QMap<QString, std::shared_ptr<FileWrapper>> children;
    for (auto it = files.begin(); it != files.end(); ++it)
        children.insert(it.key(), FileWrapper::regularFileWithContents(it.value(), it.key()));
    return FileWrapper::directoryWithFileWrappers(children);
}

AttributedString fromFileWrapper(const FileWrapper& wrapper, Error* error) {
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
    FileMap files;
    for (auto it = wrapper.fileWrappers().begin(); it != wrapper.fileWrappers().end(); ++it) {
        if (it.value() && it.value()->isRegularFile() && isSafeFileName(it.key()))
            files.insert(it.key(), it.value()->regularFileContents());
    }
    return fromFileMap(files, error);
}

bool writeFolder(const AttributedString& text, const QString& folderPath, Error* error) {
    const FileMap files = fileMap(text);
    QDir dir(folderPath);
    if (!dir.exists() && !QDir().mkpath(folderPath)) {
        Error::assign(error,
                      Error::make(FoundationErrorDomain, TextErrorCode::FileWriteUnknown,
                                  QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(folderPath)));
        return false;
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        QSaveFile file(dir.filePath(it.key()));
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
    if (!folder.isDir()) {
        Error e = Error::make(
            FoundationErrorDomain, ErrorCode::FileReadNoSuchFile,
            QStringLiteral("The rich text document \u201c%1\u201d could not be found.").arg(folder.fileName()));
        e.setUserInfoValue(FilePathErrorKey, folderPath);
        Error::assign(error, e);
        return {};
    }
    const QString root = folder.canonicalFilePath();
    FileMap files;
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(folderPath).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Files only, directly inside the folder; links could lead anywhere.
        if (entry.isSymLink() || !entry.isFile() || !isSafeFileName(entry.fileName()) ||
            QFileInfo(entry.canonicalPath()).canonicalFilePath() != root)
            continue;
        if (files.size() >= MaxFiles || entry.size() > MaxFileSize || total + entry.size() > MaxTotalSize) {
            Error::assign(error, Error::make(FoundationErrorDomain, TextErrorCode::FileReadTooLarge,
                                             QStringLiteral("The rich text document is too large to read.")));
            return {};
        }
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            if (entry.fileName() == TextFileName) {
                Error::assign(error, Error::make(FoundationErrorDomain, ErrorCode::FileReadUnknown,
                                                 QStringLiteral("The rich text document could not be read.")));
                return {};
            }
            continue;
        }
        const QByteArray contents = file.readAll();
        total += contents.size();
        files.insert(entry.fileName(), contents);
    }
    return fromFileMap(files, error);
}

bool isFlattened(const QByteArray& data) {
    return data.startsWith(QByteArray(FlatMagic.data(), FlatMagic.size()));
}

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
        if (!readUInt32(data, pos, nameLength) || nameLength > 1024 || qsizetype(nameLength) > data.size() - pos) {
            Error::assign(error, damaged);
            return {};
        }
        const QString name = QString::fromUtf8(data.constData() + pos, nameLength);
        pos += nameLength;
        if (!readUInt32(data, pos, dataLength) || qsizetype(dataLength) > data.size() - pos || !isSafeFileName(name) ||
            files.contains(name) || (i == 0 && name != TextFileName)) {
            Error::assign(error, damaged);
            return {};
        }
        files.insert(name, data.mid(pos, dataLength));
        pos += dataLength;
    }
    if (pos != data.size()) {
        Error::assign(error, damaged);
        return {};
    }
    return files;
}

AttributedString fromFlattened(const QByteArray& data, Error* error) {
    Error local;
    const FileMap files = fileMapFromFlattened(data, &local);
    if (local) {
        Error::assign(error, local);
        return {};
    }
    return fromFileMap(files, error);
}

} // namespace kit::Rtfd
