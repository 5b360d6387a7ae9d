#pragma once

#include "Frameworks/VeskAV/VAVRecorder.h"
#include "Platform/Foundation/Error.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace kit {
class FileWrapper;
}

class VAVAudioController;

// Keys of the export settings the delegate gives, and the values this layer knows.
inline const QString VAVExportPresetNameKey = QStringLiteral("VAVExportPresetNameKey");
inline const QString VAVOutputFileTypeKey = QStringLiteral("VAVOutputFileTypeKey");
inline const QString VAVDestinationFileExtensionKey = QStringLiteral("VAVDestinationFileExtensionKey");
// The recording as it was written, not encoded again.
inline const QString AVAssetExportPresetPassthrough = QStringLiteral("AVAssetExportPresetPassthrough");
inline const QString AVFileTypeAppleM4A = QStringLiteral("com.apple.m4a-audio");

inline const QString VAVAudioControllerErrorDomain = QStringLiteral("VAVAudioControllerErrorDomain");

// Why the controller went back to idle: 0 is a normal stop whose audio the delegate took.
enum VAVIdleReason {
    VAVIdleReasonStopped = 0,
    VAVIdleReasonBeginFailed = 1,   // the recording never started (the error was given to didBeginRecordingFailed)
    VAVIdleReasonCaptureFailed = 2, // the capture broke off or its file could not be read
    VAVIdleReasonSaveFailed = 3,    // the delegate could not take the audio; the file is kept
};

// What the controller asks and tells its owner. Every call comes on the main thread.
class VAVAudioControllerDelegate {
public:
    virtual ~VAVAudioControllerDelegate() = default;
    virtual void audioControllerDidBeginRecording(VAVAudioController* controller) = 0;
    virtual void audioControllerDidBeginRecordingFailed(VAVAudioController* controller, const kit::Error& error) = 0;
    virtual void audioControllerDidReturnToIdleState(VAVAudioController* controller, int reason,
                                                     const kit::Error& error) = 0;
    // The folder recordings are written in while they are made; empty refuses the recording (the delegate has
    // said why).
    virtual QString audioControllerTemporaryRecordingPath(VAVAudioController* controller) = 0;
    virtual QVariantMap audioControllerExportSettings(VAVAudioController* controller) = 0;
    // The finished audio; completion(true) once the delegate holds it.
    virtual void audioControllerSaveAudioFileWrapper(VAVAudioController* controller,
                                                     std::shared_ptr<kit::FileWrapper> fileWrapper,
                                                     const QString& attachmentName,
                                                     std::function<void(bool success)> completion) = 0;
};

// What a view showing the recording is told (main thread).
class VAVAudioControllerViewDelegate {
public:
    virtual ~VAVAudioControllerViewDelegate() = default;
    virtual void audioControllerDidEnterRecordingState(VAVAudioController*) {}
    virtual void audioControllerDidEnterRecordingPausedState(VAVAudioController*) {}
    virtual void audioControllerCurrentRecordingTimeDidChange(VAVAudioController*, double seconds, float averagePower,
                                                              float peakPower) {
        Q_UNUSED(seconds);
        Q_UNUSED(averagePower);
        Q_UNUSED(peakPower);
    }
};

// The audio recorder of documents: one recording at a time, from a recorder it makes per recording (the default
// audio input, or the one the recorder factory makes). It records into a file in the delegate's temporary folder,
// hands the finished file to the delegate as a file wrapper and removes the file once the delegate holds it; when
// the hand-over fails the file stays where it is and the idle error names it.
//
// Ownership: the controller owns its recorder; delegate and view delegate are not owned and must be cleared
// before they go. Main thread only.
class VAVAudioController {
public:
    enum class State { Idle, Starting, Recording, Paused, Stopping, Saving };

    VAVAudioController();
    ~VAVAudioController();
    VAVAudioController(const VAVAudioController&) = delete;
    VAVAudioController& operator=(const VAVAudioController&) = delete;

    // At least one audio input device is present (or a recorder factory stands in for one).
    static bool isRecordingDeviceAvailable();
    // Makes the recorders of every controller from now on; none restores the default input. The environment
    // variable TANDREL_AUDIO_TONE_INPUT=1 installs a tone recorder at first use, for machines without a
    // microphone.
    using RecorderFactory = std::function<std::unique_ptr<VAVRecorder>()>;
    static void setRecorderFactory(RecorderFactory factory);

    VAVAudioControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VAVAudioControllerDelegate* delegate) { m_delegate = delegate; }
    VAVAudioControllerViewDelegate* viewDelegate() const { return m_viewDelegate; }
    void setViewDelegate(VAVAudioControllerViewDelegate* delegate) { m_viewDelegate = delegate; }
    // Quality over a small file, for the next recording.
    bool compressionOptimizedForQuality() const { return m_optimizedForQuality; }
    void setCompressionOptimizedForQuality(bool quality) { m_optimizedForQuality = quality; }

    State state() const { return m_state; }
    bool isRecording() const { return m_state == State::Recording || m_state == State::Paused; }
    // The file being written; empty when idle.
    QString recordingPath() const { return m_recordingPath; }
    VAVRecorder* recorder() const { return m_recorder.get(); }
    double currentRecordingTime() const { return m_currentTime; }

    // Starts a recording; only when idle.
    void beginRecording();
    // Pauses a running recording or resumes a paused one.
    void toggleRecordPause();
    // Ends the recording and hands its audio to the delegate; then back to idle.
    void stopAndCloseRecorder();

    // The attachment's name for a recording that ended at `date` with the extension.
    static QString attachmentNameForDate(const QDateTime& date, const QString& extension);

private:
    void recorderStarted();
    void recorderFailed(const kit::Error& error);
    void recorderFinished();
    void saveDidComplete(bool success, const QString& path);
    void returnToIdle(int reason, const kit::Error& error);

    VAVAudioControllerDelegate* m_delegate = nullptr;
    VAVAudioControllerViewDelegate* m_viewDelegate = nullptr;
    std::unique_ptr<VAVRecorder> m_recorder;
    State m_state = State::Idle;
    QString m_recordingPath;
    QVariantMap m_exportSettings;
    double m_currentTime = 0;
    bool m_optimizedForQuality = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
