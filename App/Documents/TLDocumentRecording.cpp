/*
 * Starts, pauses and stops audio recording for a document and keeps its toolbar and windows in
 * step. The shared document controller does the recording, and isRecordingDocument tells whether
 * it belongs to this document. The handlers for begin, failure and stop update the windows or show
 * the error. Recorded audio enters the outline as an attachment, followed by an autosave.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/FilterSymbols.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/ToolbarItem.h"

namespace {

// Takes a null window, or one without a tree, and does nothing then, so callers can pass
// windowController() unchecked.
void updateRecordingStateOfWindow(TLWindowController* window) {
    if (ContentTreeController* tree = window ? window->treeController() : nullptr)
        tree->updateRecordingState();
}

} // namespace

void TLDocument::startStopAudioRecording(QObject*) {
    TLDocumentController* controller = TLDocumentController::sharedDocumentController();
    if (!controller)
        return;
    if (isRecordingDocument())
        controller->stopRecording();
    else
        controller->startRecordingInDocument(this);
    updateRecordingStateOfWindow(windowController());
}

void TLDocument::toggleRecordingPaused(QObject*) {
    // Only the recording document pauses: the controller's one recording may belong to another document.
    if (!isRecordingDocument())
        return;
    TLDocumentController::sharedDocumentController()->toggleRecordPause();
    // The document flips its own flag with each toggle it sends and does not read the state back
    // from the controller.
    m_recordingPaused = !m_recordingPaused;
    updateRecordingStateOfWindow(windowController());
}

void TLDocument::stopRecording(QObject*) {
    if (isRecordingDocument())
        TLDocumentController::sharedDocumentController()->stopRecording();
}

void TLDocument::setUpRecordingToolbarItem(kit::ToolbarItem* item, bool isRecording) {
    if (!item)
        return;
    const QString label =
        kit::localized(isRecording ? QStringLiteral("End Recording") : QStringLiteral("Start Recording"));
    // The label stands for the state of the whole item: if it already matches, the icon is not
    // drawn again. Label and image must therefore change together.
    if (item->label() == label)
        return;
    item->setLabel(label);
    const QIcon icon = filterSymbolIcon(isRecording ? QStringLiteral("stop.fill") : QStringLiteral("microphone"));
    item->setImage(icon.pixmap(QSize(32, 32)).toImage());
}

bool TLDocument::validateToolbarItem(kit::ToolbarItem& item) {
    const QString action = item.action();
    // Without an outline this is null, and both actions below come out disabled.
    const TLOutlineSupportedFeatures* features = outline() ? outline()->supportedFeatures().get() : nullptr;
    if (action == QLatin1String("startStopAudioRecording:")) {
        // The label and icon are refreshed before the answer is worked out, so they are right even
        // on a disabled item.
        setUpRecordingToolbarItem(&item, isRecordingDocument());
        TLDocumentController* controller = TLDocumentController::sharedDocumentController();
        return isOutlineEditable() && features && features->supportsAudioRecording() && controller &&
               controller->isRecordingDeviceAvailable();
    }
    if (action == QLatin1String("chooseTemplateThemeForDocument:"))
        return isOutlineEditable() && features && features->supportsTheming();
    return TLOutlineDocument::validateToolbarItem(item);
}

void TLDocument::didBeginRecording() {
    TLWindowController* window = windowController();
    if (window)
        window->didBeginRecording();
    updateRecordingStateOfWindow(window);
}

void TLDocument::beginRecordingFailedWithError(const kit::Error& error) {
    presentError(error, {});
}

void TLDocument::recordingDidStopWithReason(int reason, const kit::Error& error) {
    // Reason 0 is an end with no error to show; for other values the error is presented.
    if (reason != 0)
        presentError(error, {});
    // Every window of the document lets its bar go: the window that began may no longer be the front one.
    for (TLWindowController* window : tlWindowControllers()) {
        window->didEndRecording();
        updateRecordingStateOfWindow(window);
    }
}

void TLDocument::saveAudioFileWrapper(std::shared_ptr<kit::FileWrapper> fileWrapper, const QString& attachmentName,
                                      std::function<void(bool success)> completion) {
    TLWindowController* window = windowController();
    TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
    TLOutlineView* outlineView = content ? content->outlineView() : nullptr;
    // The insertion is the last part of this condition, so it is tried only with a view and a
    // wrapper at hand.
    if (!outlineView || !fileWrapper || !outlineView->insertAttachmentWithFileWrapper(*fileWrapper, attachmentName)) {
        if (completion)
            completion(false);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    autosaveWithImplicitCancellability(false, [this, alive, completion](const kit::Error& error) {
        // The error needs a living document to present it, but the completion runs either way. It
        // gets false when the autosave fails, even though the attachment is already in the
        // outline.
        if (error && alive.lock())
            presentError(error, {});
        if (completion)
            completion(!error);
    });
}

void TLDocument::chooseTemplateThemeForDocument(QObject* sender) {
    if (TLWindowController* window = windowController())
        window->tryToPerform(QStringLiteral("chooseTemplateThemeForDocument:"), sender);
}
