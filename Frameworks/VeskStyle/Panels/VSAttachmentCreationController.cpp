/*
 * Turns a file picked in a modal panel into content at a text view's insertion point. The panel
 * step only chooses; it hands the URL to the insertion step, which can also be called directly for
 * a file already at hand. The text is touched only after the file has passed its checks and been
 * read. Failures travel as a kit::Error, while a cancelled panel or a missing text view just gives
 * false.
 */
#include "Frameworks/VeskStyle/Panels/VSAttachmentCreationController.h"

#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Window.h"
#include "Platform/Text/AttributedString.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextEdit>

namespace {

kit::Error attachError(const QString& reason) {
    kit::Error error = kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
                                        kit::localized(QStringLiteral("The file could not be attached.")));
    error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    return error;
}

} // namespace

bool VSAttachmentCreationController::runWithWindow(kit::Window* window, VSAttachmentCreationDelegate* delegate,
                                                   kit::Error* error) {
    if (!delegate)
        return false;
    auto panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized(QStringLiteral("Attach File")));
    panel->setPrompt(kit::localized(QStringLiteral("Attach")));
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    Q_UNUSED(window);
    if (panel->runModal() != kit::ModalResponse::OK || panel->URLs().isEmpty())
        return false;
    // A local error is passed down so that a failure is noticed even when the caller gave no place
    // for it. It is then shown on the window, or by the application when there is no window.
    kit::Error failure;
    const bool inserted = insertFileAtURL(panel->URLs().first(), delegate, &failure);
    if (failure) {
        if (error)
            *error = failure;
        else if (window)
            window->presentError(failure);
        else
            kit::Application::shared().presentError(failure);
    }
    return inserted;
}

// The delegate must not be null here; runWithWindow checks it before calling.
bool VSAttachmentCreationController::insertFileAtURL(const QUrl& url, VSAttachmentCreationDelegate* delegate,
                                                     kit::Error* error) {
    const QFileInfo info(url.toLocalFile());
    if (!url.isLocalFile() || !info.isFile()) {
        kit::Error::assign(error, attachError(kit::localized(QStringLiteral("Only files can be attached."))));
        return false;
    }
    // Tested before the wrapper is made. The limit itself is allowed: 67108864 bytes pass,
    // 67108865 do not.
    if (info.size() > maximumFileSize) {
        kit::Error::assign(error, attachError(kit::localized(QStringLiteral("The file is too large to be attached."))));
        return false;
    }
    kit::Error readError;
    const auto wrapper = kit::FileWrapper::withURL(url, {}, &readError);
    if (!wrapper || readError) {
        // The reader's own error wins; without one, the file's name becomes the failure reason.
        kit::Error::assign(error, readError ? readError : attachError(info.fileName()));
        return false;
    }
    QTextEdit* textView = delegate->textViewForAttachmentCreation();
    if (!textView)
        return false;
    QTextCursor cursor = textView->textCursor();
    if (delegate->isPlainText()) {
        cursor.insertText(QUrl::fromLocalFile(info.absoluteFilePath()).toString());
    } else {
        const kit::TextAttachment attachment = VSTextAttachment::attachmentWithFileWrapper(*wrapper, error);
        if (attachment.isNull())
            return false;
        VSTextAttachment::attributedStringWithAttachment(attachment).insertAtTextCursor(cursor);
    }
    // textCursor() gave a copy, so it must be set back for the view's insertion point to follow
    // the inserted content.
    textView->setTextCursor(cursor);
    return true;
}
