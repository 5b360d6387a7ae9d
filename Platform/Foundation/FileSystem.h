#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/TemporaryDirectory.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace kit {

// File operations with kit::Error reporting, and the user's standard folders.
// Errors: FoundationErrorDomain, FileReadNoSuchFile/FileNoSuchFile for missing items, FileReadUnknown for other
// read failures, FileWriteUnknown for write failures; the path is in the user info under FilePathErrorKey.
class FileSystem {
public:
    // Writes through QSaveFile: the old contents stay until the new ones are complete and on disk.
    static bool writeAtomically(const QString& path, const QByteArray& data, Error* error = nullptr);
    // The whole file; empty with an error when it cannot be read.
    static QByteArray readContents(const QString& path, Error* error = nullptr);

    static bool fileExists(const QString& path, bool* isDirectory = nullptr);
    // Makes the folder and any missing parents; true when it exists afterwards.
    static bool createDirectory(const QString& path, Error* error = nullptr);
    // Makes the folders a file at path needs.
    static bool createPathToFile(const QString& path, Error* error = nullptr);
    // Removes a file, link or folder with its contents; a missing item is an error.
    static bool removeItem(const QString& path, Error* error = nullptr);
    // Moves the item to the user's Trash (the desktop's trash folder of its volume); the place it went to in
    // resultingPath. A failure leaves the item where it was.
    static bool trashItem(const QString& path, QString* resultingPath = nullptr, Error* error = nullptr);
    // Tests: a trash that answers for every trashItem (null: the real one).
    static void setTrashForTesting(std::function<bool(const QString& path)> trash);
    // Fails when destination exists.
    static bool moveItem(const QString& source, const QString& destination, Error* error = nullptr);
    // Puts replacement where original is in one rename (exchanging the two when original exists, so that
    // folders too are replaced at once), then removes the old item. Both must be on one volume.
    static bool replaceItem(const QString& original, const QString& replacement, Error* error = nullptr);
    // Makes the folder's entries durable (fsync of the folder), as after a rename into it; best effort.
    static void syncFolder(const QString& path);

    // A fresh folder on the same volume as path (beside it when possible), for writing a replacement of
    // path and then replaceItem(); removed when the object goes away.
    static std::unique_ptr<TemporaryDirectory> itemReplacementDirectory(const QString& path, Error* error = nullptr);
    // What a write killed part-way left beside path: folders of the replacement pattern, owned by this user, holding
    // nothing but an item of path's name and untouched for a quarter of an hour (a write in progress is left alone).
    // itemReplacementDirectory runs it before each write; readers of documents run it when they open one.
    static void removeLeftoverReplacementDirectories(const QString& path);

    // The user's standard folders, made when missing; empty with a write error when that is impossible.
    // Application support and caches are the roots (XDG data and cache homes): callers add their own
    // sub-folders, as the platform's callers do. State is the application's folder in the XDG state home.
    static QString applicationSupportDirectory(Error* error = nullptr);
    static QString cachesDirectory(Error* error = nullptr);
    static QString documentsDirectory(Error* error = nullptr);
    static QString stateDirectory(Error* error = nullptr);
    static QString temporaryDirectory();
    static QString homeDirectory();

    // The error FileSystem reports for a path: code, the path in the user info, a description naming the file.
    static Error makeError(int code, const QString& path, const QString& reason = {});
};

} // namespace kit
