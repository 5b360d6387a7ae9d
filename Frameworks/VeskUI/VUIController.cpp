/*
 * Carries application requests over to the document controller: quitting, the untitled document
 * and opening files. Quitting is the involved one, since the review of unsaved documents may
 * answer during the call or long after it.
 */
#include "Frameworks/VeskUI/VUIController.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentController.h"

VUIController::VUIController() = default;
VUIController::~VUIController() = default;

VUIController* VUIController::sharedController() {
    return dynamic_cast<VUIController*>(VAController::sharedController());
}

kit::TerminateReply VUIController::applicationShouldTerminate(kit::Application& application) {
    // A second quit request during a review starts no other one; the reply to the first settles
    // it.
    if (m_reviewing)
        return kit::TerminateReply::TerminateLater;
    if (!kit::DocumentController::exists() || !kit::DocumentController::shared().hasEditedDocuments())
        return kit::TerminateReply::TerminateNow;
    // Set before the review starts, because its completion may run inside the call and clear it
    // again.
    m_reviewing = true;
    // The review answers now (nothing asked) or later, from a sheet's completion.
    struct Review {
        bool answered = false;
        bool answer = false;
        bool replyLater = false;
    };
    // Shared with the completion, which can run after this method has returned.
    auto review = std::make_shared<Review>();
    kit::DocumentController::shared().reviewUnsavedDocuments([review, this, app = &application](bool shouldTerminate) {
        m_reviewing = false;
        if (review->replyLater) {
            app->replyToApplicationShouldTerminate(shouldTerminate);
            return;
        }
        review->answered = true;
        review->answer = shouldTerminate;
    });
    if (review->answered)
        return review->answer ? kit::TerminateReply::TerminateNow : kit::TerminateReply::TerminateCancel;
    // From here on the completion must send the reply itself, as the return value no longer can.
    review->replyLater = true;
    return kit::TerminateReply::TerminateLater;
}

bool VUIController::applicationOpenUntitledFile(kit::Application&) {
    kit::Error error;
    if (kit::DocumentController::shared().openUntitledDocumentAndDisplay(true, &error))
        return true;
    kit::DocumentController::shared().presentError(error);
    return false;
}

void VUIController::openURLs(kit::Application& application, const QList<QUrl>& urls) {
    bool allOpened = true;
    for (const QUrl& url : urls) {
        // Other URLs are passed over and do not count as failures.
        if (!url.isLocalFile())
            continue;
        kit::DocumentController::shared().openDocumentWithContentsOfURL(
            url, true, [&allOpened](const std::shared_ptr<kit::Document>& document, bool, const kit::Error&) {
                if (!document)
                    allOpened = false;
            });
    }
    application.replyToOpenOrPrint(allOpened);
}
