#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>

#include <functional>
#include <memory>

// The source of a recording: captures audio into one file. The audio controller drives it and listens to its
// events, which arrive on the main thread, in this order: started, then any of paused / resumed / duration,
// then finished or failed exactly once. A recorder records once; the controller makes a new one per recording.
class VAVRecorder {
public:
    struct Events {
        std::function<void()> started;
        std::function<void()> paused;
        std::function<void()> resumed;
        std::function<void(double seconds)> durationChanged;
        // The file at the output path is complete.
        std::function<void()> finished;
        // Nothing usable was written (or the capture broke off); the error says why.
        std::function<void(const kit::Error& error)> failed;
    };

    virtual ~VAVRecorder() = default;

    void setEvents(Events events) { m_events = std::move(events); }
    // The extension of the container the recorder writes ("m4a", "wav").
    virtual QString containerExtension() const = 0;
    // Starts writing to the path; highQuality chooses quality over a small file.
    virtual void start(const QString& outputPath, bool highQuality) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the recording; finished (or failed) follows.
    virtual void stop() = 0;

protected:
    const Events& events() const { return m_events; }

private:
    Events m_events;
};

// Recordings from the default audio input: AAC in an MPEG-4 audio file, through Qt Multimedia.
std::unique_ptr<VAVRecorder> VAVMakeMicrophoneRecorder();

// A recorder with no device: a generated sine tone, written as 16-bit mono PCM in a WAV file. With
// followsWallClock, a timer on the main loop adds the tone of the time that passed while recording (not while
// paused); otherwise only advance() adds any, which is how tests keep time. `frequency` in Hz; high quality
// samples at 44.1 kHz, else 22.05 kHz.
class VAVToneRecorder : public VAVRecorder {
public:
    explicit VAVToneRecorder(double frequency = 440, bool followsWallClock = true);
    ~VAVToneRecorder() override;

    QString containerExtension() const override { return QStringLiteral("wav"); }
    void start(const QString& outputPath, bool highQuality) override;
    void pause() override;
    void resume() override;
    void stop() override;

    // Adds `seconds` of tone now (what the timer does on its own every tick); tests drive time with it.
    void advance(double seconds);
    int sampleRate() const { return m_sampleRate; }
    double recordedSeconds() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    double m_frequency;
    bool m_followsWallClock;
    int m_sampleRate = 22050;
};
