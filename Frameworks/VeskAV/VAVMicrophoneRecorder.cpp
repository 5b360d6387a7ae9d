#include "Frameworks/VeskAV/VAVRecorder.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>

namespace {

class MicrophoneRecorder final : public VAVRecorder {
public:
    MicrophoneRecorder() {
        m_session.setAudioInput(&m_input);
        m_session.setRecorder(&m_recorder);
        QObject::connect(&m_recorder, &QMediaRecorder::recorderStateChanged, &m_recorder,
                         [this](QMediaRecorder::RecorderState state) { stateChanged(state); });
        QObject::connect(&m_recorder, &QMediaRecorder::durationChanged, &m_recorder, [this](qint64 milliseconds) {
            if (events().durationChanged)
                events().durationChanged(milliseconds / 1000.0);
        });
        QObject::connect(&m_recorder, &QMediaRecorder::errorOccurred, &m_recorder,
                         [this](QMediaRecorder::Error, const QString& text) { fail(text); });
    }

    QString containerExtension() const override { return QStringLiteral("m4a"); }

    void start(const QString& outputPath, bool highQuality) override {
        m_outputPath = outputPath;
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
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState)
            end();
        else
            m_recorder.stop();
    }

private:
    void stateChanged(QMediaRecorder::RecorderState state) {
        switch (state) {
        case QMediaRecorder::RecordingState:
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
        if (file.exists() && file.size() > 0) {
            if (events().finished)
                events().finished();
        } else {
            m_ended = false;
            fail(QString());
        }
    }

    void fail(const QString& reason) {
        if (m_ended)
            return;
        m_ended = true;
        if (events().failed)
            events().failed(kit::Error::make(QStringLiteral("VAVAudioControllerErrorDomain"), 1,
                                             QStringLiteral("The audio could not be recorded."),
                                             reason.isEmpty() ? QStringLiteral("The recording device stopped.")
                                                              : reason));
    }

    QMediaCaptureSession m_session;
    QAudioInput m_input;
    QMediaRecorder m_recorder;
    QString m_outputPath;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<VAVRecorder> VAVMakeMicrophoneRecorder() {
    return std::make_unique<MicrophoneRecorder>();
}
