/*
 * Generates a sine tone and writes it as a WAV file. start() writes a header with a data length of
 * zero, advance() appends samples, and stop() goes back to the beginning to write the header again
 * with the final length. The count of samples written is the recorder's measure of time: both the
 * reported duration and the phase of the wave come from it. With the wall clock, each restart of
 * sinceTick yields the slice of time to add next.
 */
#include "Frameworks/VeskAV/VAVRecorder.h"

#include "Platform/Foundation/RunLoop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

constexpr int HeaderSize = 44;

QByteArray wavHeader(int sampleRate, quint32 dataBytes) {
    QByteArray header(HeaderSize, '\0');
    char* p = header.data();
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, p + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, p + at); };
    memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. One second at
    // 22050 Hz has 44100 data bytes, so 44136 is stored here.
    put32(4, 36 + dataBytes);
    memcpy(p + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, quint32(sampleRate));
    // Bytes per second: one channel of 2-byte samples, so 22050 Hz gives 44100.
    put32(28, quint32(sampleRate) * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(p + 36, "data", 4);
    put32(40, dataBytes);
    return header;
}

} // namespace

struct VAVToneRecorder::Private {
    QFile file;
    QTimer timer;
    QElapsedTimer sinceTick;
    qint64 samplesWritten = 0;
    bool recording = false;
    bool paused = false;
    bool ended = false;
};

VAVToneRecorder::VAVToneRecorder(double frequency, bool followsWallClock)
    : d(std::make_unique<Private>())
    , m_frequency(frequency)
    , m_followsWallClock(followsWallClock) {
    d->timer.setInterval(200);
    // restart() returns the elapsed time and begins the next slice in one step, so a late tick
    // adds a longer slice and no time is lost between ticks.
    QObject::connect(&d->timer, &QTimer::timeout, [this] {
        const double seconds = d->sinceTick.restart() / 1000.0;
        advance(seconds);
    });
}

VAVToneRecorder::~VAVToneRecorder() = default;

double VAVToneRecorder::recordedSeconds() const {
    return double(d->samplesWritten) / m_sampleRate;
}

void VAVToneRecorder::start(const QString& outputPath, bool highQuality) {
    m_sampleRate = highQuality ? 44100 : 22050;
    d->file.setFileName(outputPath);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        d->file.write(wavHeader(m_sampleRate, 0)) != HeaderSize) {
        const kit::Error error =
            kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                             QStringLiteral("The recording could not be written."), d->file.errorString());
        // With this set, a later stop() sends no second outcome. The task queued below holds
        // copies of the handler and the error, so it does not need the recorder to be alive when
        // it runs.
        d->ended = true;
        // Like a device, the recorder answers from the loop, never inside start.
        kit::runOnMainAsync([failed = events().failed, error] {
            if (failed)
                failed(error);
        });
        return;
    }
    d->recording = true;
    if (m_followsWallClock) {
        d->sinceTick.start();
        d->timer.start();
    }
    if (events().started)
        events().started();
}

void VAVToneRecorder::advance(double seconds) {
    if (!d->recording || d->paused || seconds <= 0)
        return;
    // A slice of 0.2 s at 22050 Hz is 4410 samples, or 8820 bytes.
    const qint64 count = qint64(std::llround(seconds * m_sampleRate));
    QByteArray samples(int(count * 2), '\0');
    for (qint64 i = 0; i < count; ++i) {
        // Time is counted from the start of the recording and not of the slice, so the wave
        // continues without a jump where two slices meet.
        const double t = double(d->samplesWritten + i) / m_sampleRate;
        // The peak is 0.3 * 32767, about 9830, well inside the range of 16 bits.
        const auto value = qint16(std::lround(0.3 * 32767 * std::sin(2 * std::numbers::pi * m_frequency * t)));
        qToLittleEndian(value, samples.data() + i * 2);
    }
    d->file.write(samples);
    d->samplesWritten += count;
    if (events().durationChanged)
        events().durationChanged(recordedSeconds());
}

void VAVToneRecorder::pause() {
    if (!d->recording || d->paused)
        return;
    // The time since the last tick must be added before paused is set, because advance() adds
    // nothing while paused.
    if (m_followsWallClock)
        advance(d->sinceTick.restart() / 1000.0);
    d->paused = true;
    if (events().paused)
        events().paused();
}

void VAVToneRecorder::resume() {
    if (!d->recording || !d->paused)
        return;
    d->paused = false;
    // The timer keeps ticking during a pause; restarting here drops the paused time since its last
    // tick, so it is not recorded as tone.
    d->sinceTick.restart();
    if (events().resumed)
        events().resumed();
}

void VAVToneRecorder::stop() {
    if (d->ended)
        return;
    // The last partial slice goes in while recording is still true; after that advance() would
    // ignore it.
    if (m_followsWallClock && !d->paused)
        advance(d->sinceTick.restart() / 1000.0);
    d->timer.stop();
    d->recording = false;
    d->ended = true;
    const quint32 dataBytes = quint32(d->samplesWritten * 2);
    // The flush belongs to the check: a write error that shows only when the buffer is emptied
    // still leads to failed instead of finished.
    const bool written =
        d->file.seek(0) && d->file.write(wavHeader(m_sampleRate, dataBytes)) == HeaderSize && d->file.flush();
    d->file.close();
    if (!written) {
        if (events().failed)
            events().failed(kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                             QStringLiteral("The recording could not be written.")));
        return;
    }
    if (events().finished)
        events().finished();
}
