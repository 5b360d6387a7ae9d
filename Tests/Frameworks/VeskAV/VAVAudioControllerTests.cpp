/*
 * Runs the audio controller from the start of a recording back to idle, with a tone recorder in
 * place of real input and a delegate that logs its calls. The fixture installs a factory that also
 * leaves the test a pointer to the recorder, so a test begins recording, advances the tone by hand
 * and then stops. The stop passes the finished file to the delegate, whose answer decides whether
 * the file is removed or kept, and the idle call comes last. The final test uses a tone recorder
 * by itself, without the controller.
 */
#include "Frameworks/VeskAV/VAVAudioController.h"

#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// What a document controller would be: it records every call and answers the save as told.
struct Owner : VAVAudioControllerDelegate, VAVAudioControllerViewDelegate {
    QString folder;
    QVariantMap settings = {{VAVExportPresetNameKey, AVAssetExportPresetPassthrough},
                            {VAVOutputFileTypeKey, AVFileTypeAppleM4A},
                            {VAVDestinationFileExtensionKey, QStringLiteral("m4a")}};
    bool acceptSave = true;
    QStringList calls;
    // Optional, so that a missing idle call can be told from a reason whose value is zero.
    std::optional<int> idleReason;
    kit::Error idleError;
    kit::Error beginError;
    std::shared_ptr<kit::FileWrapper> saved;
    QString savedName;
    QList<double> times;

    void audioControllerDidBeginRecording(VAVAudioController*) override { calls << "began"; }
    void audioControllerDidBeginRecordingFailed(VAVAudioController*, const kit::Error& error) override {
        calls << "beginFailed";
        beginError = error;
    }
    void audioControllerDidReturnToIdleState(VAVAudioController*, int reason, const kit::Error& error) override {
        calls << "idle";
        idleReason = reason;
        idleError = error;
    }
    QString audioControllerTemporaryRecordingPath(VAVAudioController*) override { return folder; }
    QVariantMap audioControllerExportSettings(VAVAudioController*) override { return settings; }
    void audioControllerSaveAudioFileWrapper(VAVAudioController*, std::shared_ptr<kit::FileWrapper> wrapper,
                                             const QString& name, std::function<void(bool)> completion) override {
        calls << "save";
        saved = wrapper;
        savedName = name;
        // Answers before returning, so the outcome of the save is settled by the time
        // stopAndCloseRecorder returns and the tests can check it without running an event loop.
        completion(acceptSave);
    }
    void audioControllerDidEnterRecordingState(VAVAudioController*) override { calls << "recordingState"; }
    void audioControllerDidEnterRecordingPausedState(VAVAudioController*) override { calls << "pausedState"; }
    void audioControllerCurrentRecordingTimeDidChange(VAVAudioController*, double seconds, float, float) override {
        times << seconds;
    }
};

class AudioControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        owner.folder = folder.path();
        VAVAudioController::setRecorderFactory([this] {
            // With false, time moves by the test's calls to advance; the ToneRecorder test below
            // passes true for one that follows the wall clock.
            auto made = std::make_unique<VAVToneRecorder>(440, false);
            // A borrowed pointer: ownership goes out with the return value, so tone may be used
            // only while that recorder is alive. It stays null until the factory has run.
            tone = made.get();
            return made;
        });
        controller.setDelegate(&owner);
        controller.setViewDelegate(&owner);
    }
    void TearDown() override {
        // The factory is set through a static call and captures this fixture, so it must be
        // replaced before the fixture goes, or a later controller would call into a dead object.
        VAVAudioController::setRecorderFactory({});
        // Delivers events that are still queued while the controller and the owner exist.
        QCoreApplication::processEvents();
    }
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files); }

    QTemporaryDir folder;
    Owner owner;
    // Declared after owner, so it is destroyed before the delegate that SetUp gives it.
    VAVAudioController controller;
    VAVToneRecorder* tone = nullptr;
};

// Reads four bytes without a length check, so at + 4 must not pass the end of the data.
quint32 le32(const QByteArray& data, int at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

TEST_F(AudioControllerTest, RecordsPausesAndHandsOverTheFileThenRemovesIt) {
    controller.beginRecording();
    ASSERT_TRUE(tone);
    EXPECT_EQ(controller.state(), VAVAudioController::State::Recording);
    tone->advance(0.5);
    controller.toggleRecordPause();
    EXPECT_EQ(controller.state(), VAVAudioController::State::Paused);
    tone->advance(10); // nothing is recorded while paused
    controller.toggleRecordPause();
    tone->advance(0.25);
    // Taken before the stop, so that the removal of the file can be checked afterwards.
    const QString path = controller.recordingPath();
    EXPECT_TRUE(QFile::exists(path));
    controller.stopAndCloseRecorder();

    // Resuming enters the recording state again but does not count as a new beginning, hence two
    // "recordingState" entries and a single "began". The save comes before the idle call.
    EXPECT_EQ(owner.calls, (QStringList{"began", "recordingState", "pausedState", "recordingState", "save", "idle"}));
    EXPECT_EQ(owner.idleReason, VAVIdleReasonStopped);
    EXPECT_TRUE(owner.idleError.isNull());
    ASSERT_FALSE(owner.times.isEmpty());
    // 0.5 s before the pause and 0.25 s after it; the 10 s in between add nothing.
    EXPECT_NEAR(owner.times.last(), 0.75, 0.001);
    // The tone source writes WAV, so the attachment is named for what it holds, not "m4a".
    EXPECT_TRUE(owner.savedName.startsWith(QStringLiteral("Recording "))) << owner.savedName.toStdString();
    EXPECT_TRUE(owner.savedName.endsWith(QStringLiteral(".wav")));
    ASSERT_TRUE(owner.saved);
    const QByteArray wav = owner.saved->regularFileContents();
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 4), QByteArray("WAVE"));
    // In the plain 44-byte WAV header the sample rate is at byte 24 and the size of the sound data
    // at byte 40, both little-endian.
    const quint32 rate = le32(wav, 24);
    EXPECT_EQ(rate, 22050u); // smaller file by default
    EXPECT_EQ(le32(wav, 40), quint32(wav.size() - 44));
    // 0.75 * 22050 = 16537.5, which lround takes to 16538 samples; at two bytes for a sample that
    // makes 33076 bytes.
    EXPECT_EQ(le32(wav, 40), quint32(std::lround(0.75 * rate)) * 2);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(filesInFolder().isEmpty());
    EXPECT_EQ(controller.state(), VAVAudioController::State::Idle);
}

TEST_F(AudioControllerTest, QualitySettingChoosesTheSampleRate) {
    controller.setCompressionOptimizedForQuality(true);
    controller.beginRecording();
    tone->advance(0.1);
    controller.stopAndCloseRecorder();
    ASSERT_TRUE(owner.saved);
    EXPECT_EQ(le32(owner.saved->regularFileContents(), 24), 44100u);
}

TEST_F(AudioControllerTest, RefusedSaveKeepsTheFileAndSaysWhere) {
    owner.acceptSave = false;
    controller.beginRecording();
    tone->advance(0.2);
    const QString path = controller.recordingPath();
    controller.stopAndCloseRecorder();
    EXPECT_EQ(owner.idleReason, VAVIdleReasonSaveFailed);
    EXPECT_FALSE(owner.idleError.isNull());
    // The message has to name the kept file the way the platform writes paths, since the user
    // needs it to find the recording.
    EXPECT_TRUE(owner.idleError.localizedRecoverySuggestion().contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(QFile::exists(path));
    // A later recording starts afresh.
    owner.calls.clear();
    owner.acceptSave = true;
    controller.beginRecording();
    EXPECT_EQ(controller.state(), VAVAudioController::State::Recording);
    // A new path, so that the second recording cannot overwrite the one kept after the refused
    // save.
    EXPECT_NE(controller.recordingPath(), path);
}

TEST_F(AudioControllerTest, StartsThatCannotRecordEndIdleWithoutASecondMessage) {
    struct Case {
        const char* name;
        // Changes one thing in an otherwise working owner, so a failed start can be traced to that
        // change.
        std::function<void(Owner&)> arrange;
    };
    const QList<Case> cases = {
        {"no folder (the delegate told why)", [](Owner& o) { o.folder.clear(); }},
        {"a folder that is not there", [](Owner& o) { o.folder += QStringLiteral("/missing/deeper"); }},
        {"an export other than passthrough",
         [](Owner& o) { o.settings[VAVExportPresetNameKey] = QStringLiteral("AVAssetExportPresetAppleM4A"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner for each case starts with an empty call log and does not inherit the
        // settings changed by the case before.
        Owner fresh;
        fresh.folder = folder.path();
        c.arrange(fresh);
        controller.setDelegate(&fresh);
        controller.setViewDelegate(nullptr);
        controller.beginRecording();
        QCoreApplication::processEvents(); // a recorder answers a failed start from the loop
        // The exact list also shows that neither "began" nor "save" was sent for a start that
        // failed.
        EXPECT_EQ(fresh.calls, (QStringList{"beginFailed", "idle"}));
        EXPECT_EQ(fresh.idleReason, VAVIdleReasonBeginFailed);
        // The failure itself went to beginFailed; the idle error is one that shows nothing.
        EXPECT_TRUE(fresh.idleError.isUserCancelled());
        EXPECT_EQ(controller.state(), VAVAudioController::State::Idle);
        EXPECT_TRUE(filesInFolder().isEmpty());
    }
}

TEST_F(AudioControllerTest, StopAndPauseWhileIdleDoNothing) {
    controller.toggleRecordPause();
    controller.stopAndCloseRecorder();
    // With no recorder running, toggling must not start one and stopping must not report idle a
    // second time, so the log stays empty.
    EXPECT_TRUE(owner.calls.isEmpty());
    controller.beginRecording();
    controller.beginRecording(); // only when idle
    EXPECT_EQ(owner.calls.count("began"), 1);
}

// Here the recorder follows the clock, so the checks compare times and set an upper bound instead
// of expecting an exact length.
TEST(ToneRecorder, WallClockTimeStopsWhilePaused) {
    QTemporaryDir folder;
    VAVToneRecorder tone(440, true);
    bool finished = false;
    VAVRecorder::Events events;
    events.finished = [&] { finished = true; };
    tone.setEvents(events);
    tone.start(folder.filePath(QStringLiteral("a.wav")), false);
    tone.pause();
    const double atPause = tone.recordedSeconds();
    // Moving time by hand must not get round the pause either.
    tone.advance(3);
    EXPECT_DOUBLE_EQ(tone.recordedSeconds(), atPause);
    tone.resume();
    tone.stop();
    // No event loop runs in this test, so finished has to be reported before stop returns.
    EXPECT_TRUE(finished);
    QFile file(folder.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // At 22050 Hz and two bytes for a sample, 22050 bytes hold half a second. The 3 s passed to
    // advance would add 132300 bytes and break this bound if they were recorded.
    EXPECT_LT(file.size(), 44 + 22050); // well under a second of tone
}

} // namespace
