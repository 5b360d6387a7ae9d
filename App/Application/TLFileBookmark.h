#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QUrl>

// A lasting reference to a file: its path plus what finds it again (device and inode, size, modification time),
// stored as a small binary property list. There is no sandbox here, so a bookmark grants nothing; resolving
// checks that the file is still there.
class TLFileBookmark {
public:
    // The bookmark of an existing file or folder; empty with an error otherwise.
    static QByteArray bookmarkData(const QUrl& fileURL, kit::Error* error = nullptr);
    // The file the bookmark names: its path while something is there (stale when that is another file than the
    // one bookmarked, as after a save that replaced it), else the same file renamed within its folder (stale).
    // Empty with an error when the file is gone or the data is damaged.
    static QUrl resolve(const QByteArray& bookmark, bool* isStale = nullptr, kit::Error* error = nullptr);
};
