#pragma once

#include "Platform/Foundation/Error.h"

#include <QUrl>

class QTextEdit;
namespace kit {
class Window;
}

// Who an attach-file sheet inserts into: the text view, and whether its text is plain (then the file goes in as
// its address rather than as an attachment).
class VSAttachmentCreationDelegate {
public:
    virtual ~VSAttachmentCreationDelegate() = default;
    virtual bool isPlainText() const = 0;
    // Asked once a file is chosen; null inserts nothing.
    virtual QTextEdit* textViewForAttachmentCreation() = 0;
};

// The attach-file sheet: asks for a file, then inserts it at the text view's insertion point as an attachment
// holding a copy of the file.
class VSAttachmentCreationController {
public:
    // Runs the open panel (modal; the test responder answers it in tests). Answers whether a file went in; a file
    // that cannot be read is reported in *error (and shown when error is null).
    bool runWithWindow(kit::Window* window, VSAttachmentCreationDelegate* delegate, kit::Error* error = nullptr);
    // The second half, for a file already chosen.
    static bool insertFileAtURL(const QUrl& url, VSAttachmentCreationDelegate* delegate, kit::Error* error);

    // The largest file the sheet copies into text.
    static constexpr qint64 maximumFileSize = qint64(64) * 1024 * 1024;
};
