/*
 * Runs one recording at a time as a state machine driven by the recorder's events. beginRecording
 * asks the delegate for a folder and settings, makes a recorder and starts it; the events then
 * move the state on. A finished file is read into memory and offered to the delegate, whose answer
 * decides whether it is removed. Refusals, failures and normal ends alike pass through
 * returnToIdle, which resets the state before telling the delegate.
 */
#include "Frameworks/VeskAV/VAVAudioController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/RunLoop.h"

#include <QAudioDevice>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QUuid>

namespace {

// Returns a reference to the one factory of the process, so setRecorderFactory can assign through
// it. The environment is read only at the first call; a factory set later replaces the tone
// recorder.
VAVAudioController::RecorderFactory& recorderFactory() {
    static VAVAudioController::RecorderFactory factory = []() -> VAVAudioController::RecorderFactory {
        if (qEnvironmentVariableIntValue("TANDREL_AUDIO_TONE_INPUT") == 1)
            return [] { return std::make_unique<VAVToneRecorder>(); };
        return {};
    }();
    return factory;
}

// An error that reports nothing more: what it wraps was told already.
kit::Error alreadyReported(const kit::Error& error) {
    kit::Error cancelled(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled);
    if (error)
        cancelled.setUnderlyingError(error);
    return cancelled;
}

kit::Error controllerError(int code, const QString& description, const QString& suggestion = {}) {
    return kit::Error::make(VAVAudioControllerErrorDomain, code, description, suggestion);
}

} // namespace

VAVAudioController::VAVAudioController() = default;

// m_alive is declared last and so destroyed before m_recorder; a callback held elsewhere then
// fails its token test.
VAVAudioController::~VAVAudioController() {
    // A recording cut short by the controller's end keeps its file.
    if (m_recorder)
        m_recorder->setEvents({});
}

bool VAVAudioController::isRecordingDeviceAvailable() {
    if (recorderFactory())
        return true;
    return !QMediaDevices::audioInputs().isEmpty();
}

void VAVAudioController::setRecorderFactory(RecorderFactory factory) {
    recorderFactory() = std::move(factory);
}

QString VAVAudioController::attachmentNameForDate(const QDateTime& date, const QString& extension) {
    // The time is written with dots, 14:07:09 as 14.07.09, because Windows allows no colon in a
    // file name.
    const QString stem =
        kit::localizedFormat(QStringLiteral("Recording %@"), {date.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))});
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

void VAVAudioController::beginRecording() {
    if (m_state != State::Idle || !m_delegate)
        return;
    // Leaving Idle before the delegate is asked makes a nested beginRecording return at once, and
    // lets recorderFailed report, since it ignores calls when idle.
    m_state = State::Starting;
    const QString folder = m_delegate->audioControllerTemporaryRecordingPath(this);
    if (folder.isEmpty()) {
        // The delegate has shown why there is no folder.
        recorderFailed(kit::Error());
        return;
    }
    // Read once here and used again when saving, so the settings at the start hold for the whole
    // recording.
    m_exportSettings = m_delegate->audioControllerExportSettings(this);
    const QString preset = m_exportSettings.value(VAVExportPresetNameKey, AVAssetExportPresetPassthrough).toString();
    if (preset != AVAssetExportPresetPassthrough) {
        recorderFailed(controllerError(2, kit::localized(QStringLiteral("The recording cannot be exported.")),
                                       kit::localized(QStringLiteral("Only the recorded file itself can be kept."))));
        return;
    }
    if (!isRecordingDeviceAvailable()) {
        recorderFailed(controllerError(3, kit::localized(QStringLiteral("No audio input device is available.")),
                                       kit::localized(QStringLiteral("Connect a microphone and try again."))));
        return;
    }
    const RecorderFactory& factory = recorderFactory();
    // The recorder is used below without a null test, so a factory must return one. It has to
    // exist before the path is built, which takes its extension.
    m_recorder = factory ? factory() : VAVMakeMicrophoneRecorder();
    m_currentTime = 0;
    m_recordingPath = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') +
                                            m_recorder->containerExtension());
    // Each callback tests this token before touching the controller: it expires with m_alive, so a
    // late call does nothing.
    std::weak_ptr<int> alive = m_alive;
    VAVRecorder::Events events;
    events.started = [this, alive] {
        if (alive.lock())
            recorderStarted();
    };
    events.paused = [this, alive] {
        // A pause reported after a stop was requested is dropped, as the state is then Stopping.
        if (!alive.lock() || m_state != State::Recording)
            return;
        m_state = State::Paused;
        if (m_viewDelegate)
            m_viewDelegate->audioControllerDidEnterRecordingPausedState(this);
    };
    events.resumed = [this, alive] {
        if (!alive.lock() || m_state != State::Paused)
            return;
        m_state = State::Recording;
        if (m_viewDelegate)
            m_viewDelegate->audioControllerDidEnterRecordingState(this);
    };
    events.durationChanged = [this, alive](double seconds) {
        if (!alive.lock() || !isRecording())
            return;
        m_currentTime = seconds;
        // No levels are measured here; both power values are passed as 0.
        if (m_viewDelegate)
            m_viewDelegate->audioControllerCurrentRecordingTimeDidChange(this, seconds, 0, 0);
    };
    events.finished = [this, alive] {
        if (alive.lock())
            recorderFinished();
    };
    events.failed = [this, alive](const kit::Error& error) {
        if (alive.lock())
            recorderFailed(error);
    };
    // The events go in before start, so a recorder that reports during start is heard.
    m_recorder->setEvents(std::move(events));
    m_recorder->start(m_recordingPath, m_optimizedForQuality);
}

void VAVAudioController::recorderStarted() {
    if (m_state != State::Starting)
        return;
    m_state = State::Recording;
    if (m_delegate)
        m_delegate->audioControllerDidBeginRecording(this);
    if (m_viewDelegate) {
        m_viewDelegate->audioControllerDidEnterRecordingState(this);
        m_viewDelegate->audioControllerCurrentRecordingTimeDidChange(this, 0, 0, 0);
    }
}

void VAVAudioController::recorderFailed(const kit::Error& error) {
    // A failure after the return to idle is ignored, so the delegate is not told twice.
    if (m_state == State::Idle)
        return;
    // Taken now because returnToIdle resets the state. A recording still in Starting has never
    // been announced as begun.
    const bool began = m_state != State::Starting;
    if (!m_recordingPath.isEmpty())
        QFile::remove(m_recordingPath);
    if (!began) {
        // The delegate gets the real error here, or a cancelled one if there is none; the idle
        // call below then carries it only wrapped as cancelled, so it is not shown twice.
        if (m_delegate)
            m_delegate->audioControllerDidBeginRecordingFailed(this, error ? error : alreadyReported({}));
        returnToIdle(VAVIdleReasonBeginFailed, alreadyReported(error));
        return;
    }
    returnToIdle(VAVIdleReasonCaptureFailed,
                 error ? error
                       : controllerError(1, kit::localized(QStringLiteral("The audio could not be recorded."))));
}

void VAVAudioController::toggleRecordPause() {
    if (!m_recorder)
        return;
    // The state changes only when the recorder's paused or resumed event arrives, so a second
    // toggle before that repeats the same request.
    if (m_state == State::Recording)
        m_recorder->pause();
    else if (m_state == State::Paused)
        m_recorder->resume();
}

void VAVAudioController::stopAndCloseRecorder() {
    if (m_state != State::Starting && !isRecording())
        return;
    // Starting is kept, so a failure after an early stop still counts as one to begin. Stopping
    // turns away a second stop and late duration events.
    if (m_state != State::Starting)
        m_state = State::Stopping;
    m_recorder->stop();
}

void VAVAudioController::recorderFinished() {
    // A recorder that finishes by itself, without a stop, is accepted too; a repeated finish is
    // not.
    if (m_state == State::Idle || m_state == State::Saving)
        return;
    m_state = State::Saving;
    // A copy, because returnToIdle clears m_recordingPath and the completion may run later.
    const QString path = m_recordingPath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        returnToIdle(
            VAVIdleReasonCaptureFailed,
            controllerError(4, kit::localized(QStringLiteral("The recording could not be read.")), file.errorString()));
        return;
    }
    const QByteArray contents = file.readAll();
    file.close();
    // Passthrough keeps the recorder's container; the destination extension names it when it is that container.
    QString extension = m_recorder ? m_recorder->containerExtension() : QString();
    const QString destination = m_exportSettings.value(VAVDestinationFileExtensionKey).toString();
    const QString type = m_exportSettings.value(VAVOutputFileTypeKey, AVFileTypeAppleM4A).toString();
    // A recorder writing "wav" keeps "wav" whatever the settings ask for, since the bytes are not
    // converted.
    if (!destination.isEmpty() && extension == QLatin1String("m4a") && type == AVFileTypeAppleM4A)
        extension = destination;
    const QString name = attachmentNameForDate(QDateTime::currentDateTime(), extension);
    auto wrapper = kit::FileWrapper::regularFileWithContents(contents, name);
    // The delegate may have been cleared during the recording; the file then stays in its folder.
    if (!m_delegate) {
        saveDidComplete(false, path);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    // Shared by all copies of the completion, so only the first answer counts. The delegate must
    // answer: until then the state stays Saving and beginRecording does nothing.
    auto answered = std::make_shared<bool>(false);
    m_delegate->audioControllerSaveAudioFileWrapper(this, wrapper, name, [this, alive, answered, path](bool success) {
        if (!alive.lock() || std::exchange(*answered, true))
            return;
        saveDidComplete(success, path);
    });
}

void VAVAudioController::saveDidComplete(bool success, const QString& path) {
    if (success) {
        // The file goes only after the delegate has confirmed; on failure it is the only copy sure
        // to remain, so the error names its path.
        QFile::remove(path);
        returnToIdle(VAVIdleReasonStopped, kit::Error());
        return;
    }
    returnToIdle(
        VAVIdleReasonSaveFailed,
        controllerError(5, kit::localized(QStringLiteral("The recording could not be added to the document.")),
                        kit::localizedFormat(QStringLiteral("It is kept in “%@”."), {QDir::toNativeSeparators(path)})));
}

void VAVAudioController::returnToIdle(int reason, const kit::Error& error) {
    m_state = State::Idle;
    m_recordingPath.clear();
    m_currentTime = 0;
    if (m_recorder) {
        // The recorder may be the one calling; it goes once its call has returned.
        m_recorder->setEvents({});
        // The move leaves m_recorder null, and the shared pointer keeps the lambda copyable.
        std::shared_ptr<VAVRecorder> finished(std::move(m_recorder));
        kit::runOnMainAsync([finished] {});
    }
    // Comes last, with everything reset, so the delegate can start a new recording from inside
    // this call.
    if (m_delegate)
        m_delegate->audioControllerDidReturnToIdleState(this, reason, error);
}
