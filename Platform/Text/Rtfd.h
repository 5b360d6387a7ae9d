#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Text/AttributedString.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace kit {

// RTFD: rich text with attachments. Its files are "TXT.rtf" (the text, naming attachments by file name)
// beside the attachment files; an attachment that is a folder (another RTFD, say) is a folder beside them.
//
// Forms:
//  - a folder on disk holding those files;
//  - a file map (path -> contents), what a higher layer's file wrapper holds. Paths are plain names joined by "/"
//    ("Inner.rtfd/TXT.rtf"); a path ending in "/" is a folder with nothing in it;
//  - the flattened form carried on the pasteboard, one byte string:
//        "TRTFD1\n"                                  magic and version
//        uint32 count                                number of files (big-endian, as every integer here)
//        count times: uint32 nameLength, name (UTF-8), uint32 dataLength, data
//    The first file is "TXT.rtf". Names are paths as in the file map.
//
// Reading is bounded (file count, sizes, folders inside folders); names must be plain names inside the RTFD: no
// "..", no absolute paths, and no symbolic links.
namespace Rtfd {

inline const QString TextFileName = QStringLiteral("TXT.rtf");

using FileMap = QMap<QString, QByteArray>;

FileMap fileMap(const AttributedString& text, TextRange range);
inline FileMap fileMap(const AttributedString& text) {
    return fileMap(text, text.fullRange());
}
AttributedString fromFileMap(const FileMap& files, Error* error = nullptr);

// A folder file wrapper holding the files; reading takes a folder wrapper (its files and folders, links ignored)
// or a regular-file wrapper holding the flattened form or plain RTF.
std::shared_ptr<FileWrapper> fileWrapper(const AttributedString& text, TextRange range);
inline std::shared_ptr<FileWrapper> fileWrapper(const AttributedString& text) {
    return fileWrapper(text, text.fullRange());
}
AttributedString fromFileWrapper(const FileWrapper& wrapper, Error* error = nullptr);

bool writeFolder(const AttributedString& text, const QString& folderPath, Error* error = nullptr);

// A file map as a folder wrapper and as files in a folder on disk (made when missing): what an RTFD is made of, and
// the files of an attachment that is a folder.
std::shared_ptr<FileWrapper> folderWrapper(const FileMap& files);
bool writeFiles(const FileMap& files, const QString& folderPath, Error* error = nullptr);
AttributedString readFolder(const QString& folderPath, Error* error = nullptr);

QByteArray flattened(const AttributedString& text, TextRange range);
inline QByteArray flattened(const AttributedString& text) {
    return flattened(text, text.fullRange());
}
AttributedString fromFlattened(const QByteArray& data, Error* error = nullptr);

// Whether data begins like the flattened form.
bool isFlattened(const QByteArray& data);
FileMap fileMapFromFlattened(const QByteArray& data, Error* error = nullptr);
QByteArray flattenedFromFileMap(const FileMap& files);

// Whether a name is acceptable as a file inside an RTFD.
bool isSafeFileName(const QString& name);
// Whether a path of the file map is: safe names joined by "/", not nested too deeply.
bool isSafeFilePath(const QString& path);

} // namespace Rtfd

} // namespace kit
