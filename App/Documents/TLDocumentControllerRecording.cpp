/*
 * Runs a single audio recording session for the shared controller and ties it to the document that
 * asked for it. A start request is refused while a document is recording; otherwise the document
 * is remembered in m_recordingDocument and the audio controller begins. The delegate methods then
 * look that document up to report the start, a failure, the finished audio and the return to idle.
 * A caller that must wait for the end leaves a block in m_stopRecordingCompletionBlock, which is
 * taken by whichever comes first: the end of the save, the return to idle, or the stop request
 * itself when nothing is recording.
 */
#include "App/Documents/AudioRecordingSettings.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/RecordingBar.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskAppKit/VAOK.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/Alert.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Gives null for an empty pointer as well as for a document of another class, so callers need a
// single check.
TLDocument* asDocument(const std::shared_ptr<TLOutlineDocument>& document) {
    return dynamic_cast<TLDocument*>(document.get());
}

} // namespace

bool TLDocumentController::isRecordingDeviceAvailable() const {
    return VAVAudioController::isRecordingDeviceAvailable();
}

void TLDocumentController::startRecordingInDocument(TLDocument* document) {
    if (!document)
        return;
    // The two documents are not compared, so a document that is already recording is refused here
    // as well.
    if (recordingDocument()) {
        auto alert = kit::Alert::make();
        alert->setMessageText(kit::localized(QStringLiteral("Another recording session is in progress.")));
        alert->setInformativeText(kit::localized(QStringLiteral(
            "Only one recording session may be active at a time. Please stop your other recording before you start a "
            "new one.")));
        alert->addButtonWithTitle(VAOK());
        m_recordingAlert = alert;
        alert->beginSheetModalForWindow(document->windowForSheet(), {});
        return;
    }
    _reallyStartRecordingInDocument(document);
}

// Needs a non-null document that is owned by a shared pointer, since shared_from_this throws
// otherwise.
void TLDocumentController::_reallyStartRecordingInDocument(TLDocument* document) {
    auto shared = std::dynamic_pointer_cast<TLOutlineDocument>(document->shared_from_this());
    // Set before beginRecording, because the delegate methods find the document through it and a
    // callback during that call would be dropped without it.
    m_recordingDocument = shared;
    // A new recording never starts paused.
    document->setRecordingPaused(false);
    // The audio controller is made for the first recording and kept, so its delegate is set once.
    // The recording bar and the quality setting are set again for each recording, as both may have
    // changed since.
    if (!m_audioController) {
        m_audioController = std::make_unique<VAVAudioController>();
        m_audioController->setDelegate(this);
    }
    TLWindowController* window = document->windowController();
    m_audioController->setViewDelegate(window ? window->recordingBar() : nullptr);
    m_audioController->setCompressionOptimizedForQuality(AudioRecordingSettings::compressionOptimizedForQuality());
    m_audioController->beginRecording();
}

void TLDocumentController::toggleRecordPause() {
    if (recordingDocument() && m_audioController)
        m_audioController->toggleRecordPause();
}

void TLDocumentController::stopRecordingWithCompletionBlock(std::function<void()> completion) {
    // Stored before the stop is asked for, so a return to idle during that very call already finds
    // the block.
    m_stopRecordingCompletionBlock = std::move(completion);
    if (recordingDocument() && m_audioController && m_audioController->state() != VAVAudioController::State::Idle) {
        // The block runs once the audio controller is idle again (Stopping and Saving are on their way there).
        m_audioController->stopAndCloseRecorder();
        return;
    }
    // Nothing will hand audio over: nothing to wait for.
    m_recordingDocument.reset();
    // The member is emptied before the block runs, so the block may itself ask for another stop
    // without being run twice.
    if (auto block = std::exchange(m_stopRecordingCompletionBlock, {}))
        block();
}

// An empty result means failure, and the error has been presented by then. With create false the
// path comes back whether or not the folder exists.
QString TLDocumentController::temporaryAudioRecordingPathCreateIfNecessary(bool create) {
    kit::Error error;
    const QString caches = kit::FileSystem::cachesDirectory(&error);
    if (caches.isEmpty()) {
        presentError(error);
        return {};
    }
    const QString path = kit::Paths::appendingPathComponent(
        kit::Paths::appendingPathComponent(caches, kit::Bundle::mainBundle()->bundleIdentifier()),
        AudioRecordingSettings::TemporaryFolderName);
    if (!create || QFileInfo::exists(path))
        return path;
    // mkpath also makes missing parent folders, so the one named after the bundle identifier need
    // not exist yet.
    if (!QDir().mkpath(path)) {
        presentError(kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                      kit::localizedFormat(QStringLiteral("The folder “%@” could not be created."),
                                                           {QDir::toNativeSeparators(path)}),
                                      kit::localized(QStringLiteral("Audio is recorded there while it is made."))));
        return {};
    }
    return path;
}

QVariantMap TLDocumentController::audioExportSettings() {
    return {{VAVExportPresetNameKey, AVAssetExportPresetPassthrough},
            {VAVOutputFileTypeKey, AVFileTypeAppleM4A},
            {VAVDestinationFileExtensionKey, QStringLiteral("m4a")}};
}

// --- The audio controller's delegate ---

void TLDocumentController::audioControllerDidBeginRecording(VAVAudioController*) {
    if (TLDocument* document = asDocument(recordingDocument()))
        document->didBeginRecording();
}

void TLDocumentController::audioControllerDidBeginRecordingFailed(VAVAudioController*, const kit::Error& error) {
    if (TLDocument* document = asDocument(recordingDocument()))
        document->beginRecordingFailedWithError(error);
}

void TLDocumentController::audioControllerDidReturnToIdleState(VAVAudioController* controller, int reason,
                                                               const kit::Error& error) {
    std::shared_ptr<TLOutlineDocument> document = recordingDocument();
    // Cleared before the document hears of the stop, while the local shared pointer keeps the
    // document alive until the method ends.
    m_recordingDocument.reset();
    if (controller)
        controller->setViewDelegate(nullptr);
    if (TLDocument* recorded = asDocument(document))
        recorded->recordingDidStopWithReason(reason, error);
    // A stop that ended without handing audio over still lets a waiting close go on.
    if (auto block = std::exchange(m_stopRecordingCompletionBlock, {}))
        block();
}

QString TLDocumentController::audioControllerTemporaryRecordingPath(VAVAudioController*) {
    return temporaryAudioRecordingPathCreateIfNecessary(true);
}

QVariantMap TLDocumentController::audioControllerExportSettings(VAVAudioController*) {
    return audioExportSettings();
}

void TLDocumentController::audioControllerSaveAudioFileWrapper(VAVAudioController*,
                                                               std::shared_ptr<kit::FileWrapper> fileWrapper,
                                                               const QString& attachmentName,
                                                               std::function<void(bool success)> completion) {
    TLDocument* document = asDocument(recordingDocument());
    // The waiting stop block is left in place here, for the return to idle to run.
    if (!document) {
        if (completion)
            completion(false);
        return;
    }
    // The save's own completion is told first, then the waiting block runs, after a failed save
    // too. The return to idle then finds the member empty.
    document->saveAudioFileWrapper(fileWrapper, attachmentName, [this, completion](bool success) {
        if (completion)
            completion(success);
        if (auto block = std::exchange(m_stopRecordingCompletionBlock, {}))
            block();
    });
}
