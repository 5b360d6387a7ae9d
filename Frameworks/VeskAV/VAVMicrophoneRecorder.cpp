/*
 * Records the default audio input as AAC in an MPEG-4 file and turns the signals of a
 * QMediaRecorder into the events of VAVRecorder. The commands normally just ask the recorder to
 * change; started, paused and resumed are sent from stateChanged once the change has happened. The
 * end can be reached through a stopped state, through an error, or through stop() on a recorder
 * that is already stopped. All three go through m_ended, so the listener hears of one outcome.
 */
#include "Frameworks/VeskAV/VAVRecorder.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

class MicrophoneRecorder final : public VAVRecorder {
public:
    MicrophoneRecorder() {
        m_session.setAudioInput(&m_input);
        m_session.setRecorder(&m_recorder);
        QObject::connect(&m_recorder, &QMediaRecorder::recorderStateChanged, &m_recorder,
                         [this](QMediaRecorder::RecorderState state) { stateChanged(state); });
        // Some backends report no duration while recording: the time shown is the longer of theirs and our own
        // clock of the time spent recording.
        m_tick.setInterval(250);
        // The recorder is the context object of this connection, so ticks no longer reach the
        // lambda once the recorder is destroyed.
        QObject::connect(&m_tick, &QTimer::timeout, &m_recorder, [this] { reportDuration(); });
        QObject::connect(&m_recorder, &QMediaRecorder::durationChanged, &m_recorder,
                         [this](qint64) { reportDuration(); });
        QObject::connect(&m_recorder, &QMediaRecorder::errorOccurred, &m_recorder,
                         [this](QMediaRecorder::Error, const QString& text) { fail(text); });
    }

    QString containerExtension() const override { return QStringLiteral("m4a"); }

    void start(const QString& outputPath, bool highQuality) override {
        m_outputPath = outputPath;
        // The device is looked up at each start, so a default input changed since construction is
        // the one used.
        m_input.setDevice(QMediaDevices::defaultAudioInput());
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_recorder.setMediaFormat(format);
        m_recorder.setQuality(highQuality ? QMediaRecorder::HighQuality : QMediaRecorder::LowQuality);
        m_recorder.setEncodingMode(QMediaRecorder::ConstantQualityEncoding);
        m_recorder.setOutputLocation(QUrl::fromLocalFile(outputPath));
        m_recorder.record();
    }

    void pause() override { m_recorder.pause(); }
    void resume() override { m_recorder.record(); }

    void stop() override {
        // A recorder that is already stopped would send no further state change, so the outcome is
        // reported from here instead of waiting for stateChanged.
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState)
            end();
        else
            m_recorder.stop();
    }

private:
    double recordedSeconds() const {
        const qint64 own = m_recordedBefore + (m_clock.isValid() ? m_clock.elapsed() : 0);
        // Both values are in milliseconds. With a backend duration of 0 and 2500 ms on our own
        // clock, the result is 2.5 seconds.
        return std::max(m_recorder.duration(), own) / 1000.0;
    }

    void reportDuration() {
        if (events().durationChanged)
            events().durationChanged(recordedSeconds());
    }

    void stateChanged(QMediaRecorder::RecorderState state) {
        // A valid clock means a span of recording is open. Its time is added to m_recordedBefore
        // before the events go out: 4 s recorded, a pause of 10 s and 2 s more give 4000 + 2000
        // ms, so the pause does not count.
        if (state != QMediaRecorder::RecordingState && m_clock.isValid()) {
            m_recordedBefore += m_clock.elapsed();
            m_clock.invalidate();
            m_tick.stop();
        }
        if (state == QMediaRecorder::RecordingState) {
            m_clock.start();
            m_tick.start();
        }
        switch (state) {
        case QMediaRecorder::RecordingState:
            // Both the first record() and a resume arrive here as RecordingState; m_started tells
            // them apart.
            if (!m_started) {
                m_started = true;
                if (events().started)
                    events().started();
            } else if (events().resumed) {
                events().resumed();
            }
            break;
        case QMediaRecorder::PausedState:
            if (events().paused)
                events().paused();
            break;
        case QMediaRecorder::StoppedState:
            // A stop nobody asked for is the capture breaking off; what was written is still the recording.
            end();
            break;
        }
    }

    void end() {
        if (m_ended)
            return;
        m_ended = true;
        const QFileInfo file(m_outputPath);
        // The outcome is judged by the file itself: a missing or empty one is a failure even when
        // the recorder stopped normally.
        if (file.exists() && file.size() > 0) {
            if (events().finished)
                events().finished();
        } else {
            // fail() returns at once while m_ended is set, so the flag is cleared to let it
            // report, and fail() sets it again.
            m_ended = false;
            fail(QString());
        }
    }

    void fail(const QString& reason) {
        // An error may be followed by a stopped state or come after one; whichever is handled
        // second finds the flag set and stays silent.
        if (m_ended)
            return;
        m_ended = true;
        if (events().failed)
            events().failed(kit::Error::make(
                QStringLiteral("VAVAudioControllerErrorDomain"), 1, QStringLiteral("The audio could not be recorded."),
                reason.isEmpty() ? QStringLiteral("The recording device stopped.") : reason));
    }

    // Members are destroyed in reverse order, so the recorder and the input go before the session
    // they are attached to.
    QMediaCaptureSession m_session;
    QAudioInput m_input;
    QMediaRecorder m_recorder;
    QString m_outputPath;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_recordedBefore = 0;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<VAVRecorder> VAVMakeMicrophoneRecorder() {
    return std::make_unique<MicrophoneRecorder>();
}
