#include "App/Application/TLController.h"
#include "App/Application/TLMainMenu.h"
#include "App/Application/TandrelAppearance.h"
#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/RecordingBar.h"
#include "App/Window/RecordingBarViewController.h"
#include "App/Window/TLWindowController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskAV/VAVAudioController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/TouchBar.h"
#include "Platform/Kit/TouchBarItem.h"
#include "Platform/Kit/Window.h"
#include "Platform/Text/TextAttachment.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A document controller whose recording device the test decides.
class DeviceController : public TLDocumentController {
public:
    // Read each time availability is asked, so a test can change it in the middle of a run and the
    // next validation sees the new value.
    bool device = true;
    bool isRecordingDeviceAvailable() const override { return device; }
};

// A source that cannot record: it fails when started or when stopped, as a device that went away would.
class FailingRecorder : public VAVRecorder {
public:
    // Start fails at once and never reports a start. Stop reports a normal start first, so the
    // failure arrives while a recording is in progress.
    enum class When { Start, Stop };
    explicit FailingRecorder(When when)
        : m_when(when) {}
    QString containerExtension() const override { return QStringLiteral("m4a"); }
    // Reports through the event callbacks before returning, so the caller must have set them
    // before calling start. Both arguments are ignored and no file is written.
    void start(const QString&, bool) override {
        if (m_when == When::Start) {
            fail();
            return;
        }
        // A callback may be unset; calling an empty std::function would throw.
        if (events().started)
            events().started();
    }
    void pause() override {}
    void resume() override {}
    // Fails whichever moment was chosen, because a recorder built to fail at the start has no
    // successful stop either.
    void stop() override { fail(); }

private:
    // The one place both failures pass through. Tests compare the message text word for word with
    // what the user is shown, so changing it here means changing them too.
    void fail() {
        if (events().failed)
            events().failed(
                kit::Error::make(QStringLiteral("TestAudio"), 7, QStringLiteral("The microphone went away.")));
    }
    When m_when;
};

// Fixture for the recording tests: it adds a controllable device, a tone recorder and the main
// menu to the document window fixture. Tests reach the recorder and the controller through plain
// pointers, whose lifetimes are noted at the fields.
class AudioRecording : public DocumentWindowTest {
public:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        // The same controller, with a device the test decides.
        controller.reset();
        // The old controller goes and the shared one is cleared before the replacement is built,
        // so that the two do not exist side by side.
        kit::DocumentController::resetSharedForTesting();
        auto made = std::make_unique<DeviceController>();
        // Taken before the move, since afterwards only the base class pointer is at hand and it
        // has no device flag.
        devices = made.get();
        controller = std::move(made);
        // Registration is made on a controller object, so it has to be done again for each new one
        // before documents are made with it.
        TLDocument::registerDocumentClass(*controller);
        useTone();
        menu = TLMainMenu::make();
        // The menu is installed after the controller is in place; tests read command titles and
        // enabled states from it through editItem.
        kit::Application::shared().setMainMenu(menu.mainMenu);
    }
    // The order matters: recordings end first while documents, controller and recorder factory
    // still exist, then the menu goes, then the base fixture takes down the rest.
    void TearDown() override {
        // Documents still recording close after their audio is in: give the stops their turns.
        for (const auto& document : documents)
            if (document->isRecordingDocument())
                controller->stopRecording();
        // Stopping only begins the end of a recording. Going on before the controller lets go of
        // the document would tear down objects that the remaining steps still use.
        waitUntil([this] { return !controller->recordingDocument(); });
        // The application lets go of the menu before it is deleted; the other way round it could
        // be left with a pointer to a deleted menu.
        kit::Application::shared().setMainMenu(nullptr);
        delete menu.mainMenu.data();
        DocumentWindowTest::TearDown();
        // The tone factory captures this fixture, so it must not outlive it. An empty factory also
        // keeps one test's recorder choice from reaching the next.
        VAVAudioController::setRecorderFactory({});
    }

    // Only sets the factory. The recorder is made when a recording starts, so tone is null or
    // still refers to an earlier recorder until then.
    void useTone() {
        VAVAudioController::setRecorderFactory([this] {
            auto made = std::make_unique<VAVToneRecorder>(440, false);
            // Ownership leaves with the return value; the fixture keeps a plain pointer so that
            // tests can feed in sound.
            tone = made.get();
            return made;
        });
    }
    void useFailing(FailingRecorder::When when) {
        // Failing recorders are not tone recorders, so the pointer is cleared and a test can check
        // it before advancing.
        tone = nullptr;
        // The moment is captured by value because the factory runs later, after this function has
        // returned.
        VAVAudioController::setRecorderFactory([when] { return std::make_unique<FailingRecorder>(when); });
    }

    // Pumps Qt events in slices of up to 10 ms and ends a run loop turn after each, so work queued
    // in either place moves on. It gives up after 30 seconds. The condition is evaluated
    // repeatedly, and once more at the end, so it should have no side effects. A timeout is
    // recorded as a failure but does not stop the test.
    static void waitUntil(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            kit::RunLoop::main().endOfEvent();
        }
        EXPECT_TRUE(done()) << "timed out";
    }

    std::shared_ptr<TLDocument> shownDocument(const QStringList& topics) {
        auto document = makeDocument(topics);
        kit::Window* window = document->windowController()->window();
        window->show();
        window->activateWindow();
        // activateWindow is a request to the window system that may be granted late or not at all.
        // Setting Qt's active window directly gives QApplication::focusWidget a window to work
        // from, which typing into a row relies on.
        QApplication::setActiveWindow(window);
        settle();
        return document;
    }
    static RecordingBar* barOf(TLDocument& document) { return document.windowController()->recordingBar(); }
    // Asks the window whether the accessory is showing. The bar object can exist while hidden, so
    // a non-null barOf does not answer this.
    static bool barShown(TLDocument& document) {
        TLWindowController* window = document.windowController();
        return accessoryViewControllerIsShowing(*window->window(), window->recordingBarViewController());
    }
    // Returns the first attachment in the topic's text, scanning character by character, or a null
    // attachment if the cell holds no text or the text holds no attachment. Tests use isNull on
    // the result to tell whether the audio reached the row.
    static kit::TextAttachment attachmentOfTopic(TLItem* item, const TLOutline& outline) {
        const auto text = item->valueForColumn(outline.baseSchema()->outlineColumn()).value<TLTextStoragePtr>();
        if (!text)
            return {};
        const kit::AttributedString string = text->attributedString();
        for (int i = 0; i < string.length(); ++i)
            if (!string.attachment(i).isNull())
                return string.attachment(i);
        return {};
    }
    // Finds an Edit menu item by action rather than title, since the recording commands change
    // their titles. Gives null if no item has that action.
    kit::MenuItem* editItem(const QString& action) {
        kit::Menu* edit = menu.mainMenu->itemWithTitle(QStringLiteral("Edit"))->submenu();
        // Updating first brings titles and enabled states up to date, as opening the menu would.
        // Fetch the item again after each change instead of keeping an earlier result.
        edit->update(Qt::NoModifier);
        for (kit::MenuItem* item : edit->items())
            if (item->action() == action)
                return item;
        return nullptr;
    }
    // Matches on the action because the label switches between starting and ending. The item is
    // not validated here; callers do that before they read its label or enabled state.
    static kit::ToolbarItem* recordToolbarItem(TLDocument& document) {
        kit::Toolbar* toolbar = document.windowController()->window()->toolbar();
        if (!toolbar)
            return nullptr;
        for (kit::ToolbarItem* item : toolbar->items())
            if (item->action() == QLatin1String("startStopAudioRecording:"))
                return item;
        return nullptr;
    }
    static void click(kit::Button* button) {
        // A fatal assertion leaves only this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(button);
        QTest::mouseClick(button->qButton(), Qt::LeftButton);
        settle();
    }
    // Asks for the path without creating the folder. Listing a folder that does not exist gives an
    // empty list, so tests can check for leftover files either way.
    QString recordingsFolder() const { return controller->temporaryAudioRecordingPath(); }

    // Points into the controller made in SetUp and is valid only as long as that one lives. A test
    // that replaces the controller must not use it afterwards.
    DeviceController* devices = nullptr;
    // Owned by the recording it was made for, and gone when that ends. Read what is needed from
    // it, such as the sample rate, before stopping.
    VAVToneRecorder* tone = nullptr;
    TLMainMenu menu;
};

TEST(RecordingBarText, ElapsedTimeReadsAsHoursMinutesSeconds) {
    // Fractions are cut towards zero, not rounded: 3725.9 is 1 hour, 2 minutes and 5 seconds, and
    // 59.999 stays at 59. So -0.5 becomes plain zero without a sign, while -1.5 keeps its minus as
    // one second. Hours are not wrapped at a day and may take three digits: 360000 / 3600 = 100.
    const QList<std::pair<double, QString>> cases = {
        {0, "00:00:00"},     {3725.9, "01:02:05"},  {-0.5, "00:00:00"},
        {-1.5, "-00:00:01"}, {360000, "100:00:00"}, {59.999, "00:00:59"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RecordingBar::_stringForTimeInterval(seconds), text) << seconds;
}

// The user's path: type a topic, Start Recording in the toolbar, pause and resume in the bar, end it there; the audio
// is in the edited row, the recording file is gone, and the document holds the audio when saved and read again.
TEST_F(AudioRecording, ToolbarRecordingEndsAsAnAttachmentOfTheEditedRowThatIsSaved) {
    auto document = shownDocument({QString()});
    TLOutlineView* view = document->windowController()->outlineView();
    // The row has to be in editing before recording starts, as the test is about audio going into
    // the text being typed.
    ASSERT_TRUE(view->editRow(0, view->defaultRowLayout()->outlineColumn()));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Idea "));
    settle();

    kit::ToolbarItem* record = recordToolbarItem(*document);
    ASSERT_TRUE(record);
    // Label and enabled state are refreshed by validation, so it is called before they are read,
    // here and again after the recording has started.
    record->validate();
    EXPECT_TRUE(record->isEnabled());
    EXPECT_EQ(record->label(), QStringLiteral("Start Recording"));
    EXPECT_FALSE(record->image().isNull());
    ASSERT_TRUE(record->performAction());
    settle();
    ASSERT_TRUE(document->isRecordingDocument());
    EXPECT_TRUE(barShown(*document));
    record->validate();
    EXPECT_EQ(record->label(), QStringLiteral("End Recording"));
    EXPECT_TRUE(view->isEditing()) << "starting keeps the row in editing";

    RecordingBar* bar = barOf(*document);
    ASSERT_TRUE(bar && tone);
    // The tone recorder's time moves by these calls, not by the clock, so results are exact. 2.4
    // seconds shows as 2 because the display cuts the fraction.
    tone->advance(2.4);
    EXPECT_EQ(bar->elapsedRecordingTime->text(), QStringLiteral("00:00:02"));
    EXPECT_EQ(bar->recordingPausedLabelField->text(), QStringLiteral("Recording"));
    ASSERT_TRUE(editItem(QStringLiteral("toggleRecordingPaused:"))->isEnabled());
    EXPECT_EQ(editItem(QStringLiteral("startStopAudioRecording:"))->title(), QStringLiteral("End Audio Recording"));

    click(bar->pauseResumeRecordingButton);
    EXPECT_TRUE(bar->isPaused());
    EXPECT_EQ(bar->recordingPausedLabelField->text(), QStringLiteral("Paused"));
    EXPECT_EQ(bar->pauseResumeRecordingButton->image(), bar->resumeImage());
    EXPECT_TRUE(document->isRecordingPaused());
    // The menu, the bar and the document must agree on the paused state although the click went to
    // the bar alone.
    EXPECT_EQ(editItem(QStringLiteral("toggleRecordingPaused:"))->title(), QStringLiteral("Resume Audio Recording"));
    tone->advance(5); // paused: not recorded
    click(bar->pauseResumeRecordingButton);
    EXPECT_FALSE(bar->isPaused());
    tone->advance(0.6);

    const int rate = tone->sampleRate(); // the recorder goes with the recording
    const QStringList before = QDir(recordingsFolder()).entryList(QDir::Files);
    // One file exists while recording. The same folder is listed again after the end, when the
    // file should have been removed.
    EXPECT_EQ(before.size(), 1);
    click(bar->recordingDoneButton);
    // The document leaves the controller when the ending is complete, so the checks on the bar,
    // the file and the autosave come after this wait.
    waitUntil([&] { return !controller->recordingDocument(); });
    EXPECT_FALSE(barShown(*document));
    EXPECT_TRUE(QDir(recordingsFolder()).entryList(QDir::Files).isEmpty()) << "the document holds the audio now";
    EXPECT_FALSE(document->hasUnautosavedChanges()) << "the document was autosaved";
    EXPECT_TRUE(responder.presentations().isEmpty());

    // The row stayed in editing throughout, so the edit is committed before the topic is read from
    // the outline.
    view->commitEditing();
    const kit::TextAttachment audio = attachmentOfTopic(row(*document, 0), *document->outline());
    ASSERT_FALSE(audio.isNull());
    EXPECT_TRUE(audio.fileName().endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(audio.contents().left(4), QByteArray("RIFF"));
    // A WAV header of 44 bytes, then two bytes per sample. The recorded time is 2.4 + 0.6 = 3.0
    // seconds; had the 5 paused seconds been written, the size would correspond to 8.0.
    EXPECT_EQ(audio.contents().size(), 44 + 2 * qRound(3.0 * rate));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Recorded.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reread = reopen(file);
    const kit::TextAttachment read = attachmentOfTopic(row(*reread, 0), *reread->outline());
    // Contents and name are both compared, so the save must carry the sound bytes and the file's
    // identity, not just an attachment character.
    EXPECT_EQ(read.contents(), audio.contents());
    EXPECT_EQ(read.name(), audio.name());
}

TEST_F(AudioRecording, TheBarRecoloursOnItsNextPaintAfterAnAppearanceChange) {
    // Fixed to light first, so the result does not depend on the look of the machine running the
    // test.
    kit::Application::shared().setAppearance(kit::Appearance::Light);
    auto document = shownDocument({QStringLiteral("a")});
    document->startStopAudioRecording();
    RecordingBar* bar = barOf(*document);
    ASSERT_TRUE(bar);
    // Grabbing renders the widget and so forces a paint. The bar's dark state and images are read
    // after a grab because they are brought up to date while painting.
    bar->grab();
    EXPECT_FALSE(bar->hasDarkAppearance());
    const QImage lightPause = bar->pauseImage();
    kit::Application::shared().setAppearance(kit::Appearance::Dark);
    const QImage painted = bar->grab().toImage();
    EXPECT_TRUE(bar->hasDarkAppearance());
    EXPECT_NE(bar->pauseImage(), lightPause) << "the images are tinted for the dark look";
    // The top of the bar is (near) the dark gradient's top colour.
    const QColor top = painted.pixelColor(1, 1);
    const QColor wanted = TandrelAppearance::appearance().colorForKeyPath(QStringLiteral("TLDarkRecordingBarTopColor"));
    // The differences of the three channels are added up and may reach 12 in total, for instance 4
    // in each. The sampled pixel lies one row down the gradient, so an exact match is not
    // expected.
    EXPECT_LE(std::abs(top.red() - wanted.red()) + std::abs(top.green() - wanted.green()) +
                  std::abs(top.blue() - wanted.blue()),
              12)
        << top.name().toStdString() << " " << wanted.name().toStdString();
    // The appearance belongs to the shared application, so it is handed back to the system setting
    // for the tests that follow.
    kit::Application::shared().setAppearance(kit::Appearance::System);
}

// The title-bar accessory that follows the chrome is the recording bar: its palette goes dark and light with it.
TEST_F(AudioRecording, TheTitlebarAppearanceReachesTheRecordingBar) {
    auto document = shownDocument({QStringLiteral("a")});
    document->startStopAudioRecording();
    RecordingBar* bar = barOf(*document);
    ASSERT_TRUE(bar);
    TLWindowController* window = document->windowController();
    window->setTitlebarAppearanceDark(true);
    // Lightness runs from 0 to 255, so 128 splits dark from light without tying the test to
    // particular palette colours.
    EXPECT_LT(bar->palette().color(QPalette::Window).lightness(), 128);
    window->setTitlebarAppearanceDark(false);
    EXPECT_GE(bar->palette().color(QPalette::Window).lightness(), 128);
    document->startStopAudioRecording();
}

TEST_F(AudioRecording, CommandsFollowEditabilityFeatureAndDevice) {
    auto document = shownDocument({QStringLiteral("a")});
    kit::ToolbarItem* record = recordToolbarItem(*document);
    ASSERT_TRUE(record);
    // Goes through all eight combinations. Starting is enabled in just one of them, where all
    // three conditions hold; pausing is disabled in all eight because nothing is being recorded.
    for (const bool editable : {true, false})
        for (const bool feature : {true, false})
            for (const bool device : {true, false}) {
                SCOPED_TRACE(QStringLiteral("editable %1 feature %2 device %3")
                                 .arg(editable)
                                 .arg(feature)
                                 .arg(device)
                                 .toStdString());
                // The features are copied, changed and set as a new object, so the object the
                // outline held before is left as it was.
                auto features = std::make_shared<TLOutlineSupportedFeatures>(*document->outline()->supportedFeatures());
                features->setSupportsAudioRecording(feature);
                document->outline()->setSupportedFeatures(features);
                document->setOutlineEditable(editable);
                devices->device = device;
                // Runs after all three conditions are set, since the toolbar item keeps its last
                // state until it is validated again. The menu needs no such call here because
                // editItem updates it.
                record->validate();
                EXPECT_EQ(record->isEnabled(), editable && feature && device);
                EXPECT_EQ(editItem(QStringLiteral("startStopAudioRecording:"))->isEnabled(),
                          editable && feature && device);
                EXPECT_FALSE(editItem(QStringLiteral("toggleRecordingPaused:"))->isEnabled());
            }
}

TEST_F(AudioRecording, WithoutAMicrophoneTheMenuCommandIsDisabled) {
    // With no factory the availability question goes to the machine itself. If it has an input the
    // rest cannot be tested, hence the skip.
    VAVAudioController::setRecorderFactory({});
    if (VAVAudioController::isRecordingDeviceAvailable())
        GTEST_SKIP() << "this machine has an audio input";
    // The real controller asks the machine.
    controller.reset();
    kit::DocumentController::resetSharedForTesting();
    // From here on the fixture's devices pointer refers to a controller that is gone; the plain
    // controller has no switch for the device.
    controller = std::make_unique<TLDocumentController>();
    TLDocument::registerDocumentClass(*controller);
    auto document = shownDocument({QStringLiteral("a")});
    kit::MenuItem* start = editItem(QStringLiteral("startStopAudioRecording:"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->title(), QStringLiteral("Start Audio Recording"));
    EXPECT_FALSE(start->isEnabled());
    // Sent anyway (a script, a stale item): a clear error, nothing recorded, nothing left waiting.
    document->startStopAudioRecording();
    settle();
    EXPECT_FALSE(controller->recordingDocument());
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_EQ(responder.last().messageText, QStringLiteral("No audio input device is available."));
}

TEST_F(AudioRecording, OnlyOneRecordingAtATime) {
    auto first = shownDocument({QStringLiteral("a")});
    auto second = shownDocument({QStringLiteral("b")});
    first->startStopAudioRecording();
    // The first recording must really be running; otherwise the second start would succeed and the
    // checks below would test something else.
    ASSERT_TRUE(first->isRecordingDocument());
    second->startStopAudioRecording();
    settle();
    // The count is as important as the text: starting the first recording showed nothing and the
    // refusal shows one message.
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().asSheet);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("Another recording session is in progress."));
    EXPECT_EQ(responder.last().informativeText,
              QStringLiteral("Only one recording session may be active at a time. Please stop your other recording "
                             "before you start a new one."));
    EXPECT_TRUE(first->isRecordingDocument());
    EXPECT_FALSE(barShown(*second));
    // Pausing from the other document leaves the recording alone.
    second->toggleRecordingPaused();
    // The state is read from the shared audio controller, since the second document's own flag
    // alone would not show that the first recording was paused.
    EXPECT_EQ(controller->audioController()->state(), VAVAudioController::State::Recording);
    EXPECT_FALSE(second->isRecordingPaused());
    // The recording document's own button stops rather than starts another.
    first->startStopAudioRecording();
    waitUntil([&] { return !controller->recordingDocument(); });
    // Still the one message from the refused start, so ending the first recording added none.
    EXPECT_EQ(responder.presentations().size(), 1);
}

// How each way a recording can end reaches the user, the bar, the document and a waiting stop callback.
TEST_F(AudioRecording, EndingsOfARecording) {
    // One row per ending: what to arrange and what must then be true. A kept file means the sound
    // could not be safely stored in the document, so the recording is left on disk for the user.
    struct Case {
        const char* name;
        // A failing recorder must be chosen before the start, because the factory is asked when
        // recording begins. The other cases are arranged once recording runs, so that the start
        // itself is normal.
        bool beforeStart; // arrange before the recording starts, else before it stops
        std::function<void(AudioRecording&, TLDocument&)> arrange;
        QString presented; // the message shown, empty for none
        bool audioInDocument;
        bool fileKept;
    };
    QTemporaryDir folder;
    const QList<Case> cases = {
        {"success", false, [](AudioRecording&, TLDocument&) {}, QString(), true, false},
        {"capture fails on stop", true,
         [](AudioRecording& t, TLDocument&) { t.useFailing(FailingRecorder::When::Stop); },
         QStringLiteral("The microphone went away."), false, false},
        {"not inserted (read-only outline)", false,
         [](AudioRecording&, TLDocument& d) { d.outline()->setIsEditable(false); },
         QStringLiteral("The recording could not be added to the document."), false, true},
        {"inserted, autosave fails", false,
         [&folder](AudioRecording&, TLDocument& d) {
             // Saved into a folder that then goes: the autosave in place cannot write.
             const QString place = folder.filePath(QStringLiteral("gone"));
             ASSERT_TRUE(QDir().mkpath(place));
             ASSERT_TRUE(saveAsOutline(d, place + QStringLiteral("/d.tloutline")).isNull());
             // The document still has its location but the folder is gone, so the audio can enter
             // the outline while writing it out fails. That is why this case expects both the
             // attachment and the kept file.
             ASSERT_TRUE(QDir(place).removeRecursively());
         },
         QStringLiteral("The recording could not be added to the document."), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages from the previous case would otherwise count against this one.
        responder.clear();
        auto document = shownDocument({QStringLiteral("topic")});
        document->windowController()->outlineView()->selectRow(0);
        document->setRecordingPaused(true); // a new recording never starts paused
        if (c.beforeStart)
            c.arrange(*this, *document);
        document->startStopAudioRecording();
        ASSERT_TRUE(document->isRecordingDocument());
        EXPECT_FALSE(document->isRecordingPaused());
        EXPECT_TRUE(barShown(*document));
        if (!c.beforeStart)
            c.arrange(*this, *document);
        // No sound is added for the failing recorder: there is no tone recorder then, and the
        // pointer is null.
        if (tone && !c.beforeStart)
            tone->advance(0.3);
        int stopped = 0;
        // The counter must reach exactly one in every case, failures included, so that whoever
        // waits for the stop is neither left hanging nor called twice.
        controller->stopRecordingWithCompletionBlock([&stopped] { ++stopped; });
        waitUntil([&] { return !controller->recordingDocument(); });
        settle();
        EXPECT_EQ(stopped, 1);
        EXPECT_FALSE(barShown(*document));
        QStringList shown;
        for (const kit::Presentation& p : responder.presentations())
            shown << p.messageText;
        if (c.presented.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
        else
            EXPECT_TRUE(shown.contains(c.presented)) << shown.join(" | ").toStdString();
        // The sound and the file are checked separately because the cases differ in both: neither
        // remains after a failed capture, and both remain after a failed autosave.
        EXPECT_EQ(!attachmentOfTopic(row(*document, 0), *document->outline()).isNull(), c.audioInDocument);
        EXPECT_EQ(!QDir(recordingsFolder()).entryList(QDir::Files).isEmpty(), c.fileKept);
        // The stored callback ran once and is gone: the next recording's stop does not call it again.
        useTone();
        document->outline()->setIsEditable(true);
        document->startStopAudioRecording();
        // The same command starts and then stops, so this second call ends the recording begun
        // just above.
        document->startStopAudioRecording();
        waitUntil([&] { return !controller->recordingDocument(); });
        EXPECT_EQ(stopped, 1);
        // Kept files are cleared away, otherwise the next case would find them and its check for
        // an empty folder would fail.
        QDir(recordingsFolder()).removeRecursively();
    }
}

TEST_F(AudioRecording, AStartTheDeviceRefusesShowsItsErrorOnce) {
    useFailing(FailingRecorder::When::Start);
    auto document = shownDocument({QStringLiteral("a")});
    document->startStopAudioRecording();
    settle();
    EXPECT_FALSE(controller->recordingDocument());
    EXPECT_FALSE(barShown(*document));
    // Exactly one message: the failure must not be reported both by the recorder's callback and
    // again by the start command.
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("The microphone went away."));
}

TEST_F(AudioRecording, ClosingTheRecordingDocumentPutsTheAudioInFirst) {
    for (const bool stopFails : {false, true}) {
        SCOPED_TRACE(stopFails ? "the stop fails" : "the stop succeeds");
        stopFails ? useFailing(FailingRecorder::When::Stop) : useTone();
        auto document = shownDocument({QStringLiteral("a")});
        document->windowController()->outlineView()->selectRow(0);
        document->startStopAudioRecording();
        ASSERT_TRUE(document->isRecordingDocument());
        // Empty until the close question is answered, so a late answer can be told from a refusal.
        // The callback writes to this local, which has to stay alive until the wait is over.
        std::optional<bool> answer;
        document->canCloseDocument([&](bool shouldClose) { answer = shouldClose; });
        waitUntil([&] { return answer.has_value(); });
        EXPECT_FALSE(controller->recordingDocument());
        // A failed stop must still let the close question be answered; the document then has no
        // audio. With a good stop the attachment is already in the row by the time the answer
        // arrives.
        EXPECT_EQ(!attachmentOfTopic(row(*document, 0), *document->outline()).isNull(), !stopFails);
    }
}

TEST_F(AudioRecording, QuittingWhileRecordingPutsTheAudioInFirstThenAsksAgain) {
    TLController delegate;
    // The application keeps a pointer to this local object, so it is taken back at the end of the
    // test before the object goes.
    kit::Application::shared().setDelegate(&delegate);
    auto document = shownDocument({QStringLiteral("a")});
    document->windowController()->outlineView()->selectRow(0);
    document->startStopAudioRecording();
    ASSERT_TRUE(document->isRecordingDocument());
    tone->advance(0.5);
    // Queued before quitting is requested, so that it is ready when the question comes.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel"))); // the unsaved-changes question
    kit::Application::shared().terminate();
    waitUntil([&] { return !controller->recordingDocument(); });
    settle();
    EXPECT_FALSE(attachmentOfTopic(row(*document, 0), *document->outline()).isNull());
    // Asked again once the audio was in: the document with it is reviewed, and Cancel keeps the program running.
    EXPECT_EQ(responder.pendingAnswerCount(), 0);
    EXPECT_FALSE(kit::Application::shared().hasTerminated());
    kit::Application::shared().setDelegate(nullptr);
}

TEST_F(AudioRecording, TemporaryFolderIsMadeWhenAskedAndFailsClearly) {
    const QString caches = kit::FileSystem::cachesDirectory();
    const QString expected =
        caches + QLatin1Char('/') + kit::Bundle::mainBundle()->bundleIdentifier() + QStringLiteral("/AudioRecordings");
    // Starts from nothing, so the next checks can show that asking for the path does not create
    // the folder while the creating call does.
    QDir(caches + QLatin1Char('/') + kit::Bundle::mainBundle()->bundleIdentifier()).removeRecursively();
    EXPECT_EQ(controller->temporaryAudioRecordingPath(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(controller->temporaryAudioRecordingPathCreateIfNecessary(true), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // A file where the application's cache folder belongs: no folder, an error, no path.
    QDir(caches + QLatin1Char('/') + kit::Bundle::mainBundle()->bundleIdentifier()).removeRecursively();
    // A plain file now has the name of the parent folder, so the folder below it cannot be made.
    // Opening for writing and closing is enough to leave an empty file there.
    QFile blocker(caches + QLatin1Char('/') + kit::Bundle::mainBundle()->bundleIdentifier());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(controller->temporaryAudioRecordingPathCreateIfNecessary(true).isEmpty());
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_TRUE(responder.last().messageText.contains(QStringLiteral("could not be created")));
    // A recording asked for then does not start, and nothing waits for it.
    auto document = shownDocument({QStringLiteral("a")});
    document->startStopAudioRecording();
    settle();
    EXPECT_FALSE(controller->recordingDocument());
    // The file lies in the shared caches directory; left there, it would keep later recordings
    // from starting, as just shown.
    QFile::remove(blocker.fileName());
}

// --- Touch bar ---

class RecordingTouchBar : public AudioRecording {
protected:
    ContentTreeController* treeOf(TLDocument& document) { return document.windowController()->treeController(); }
    // Lets a test change several features in one step on a copy, which then replaces the outline's
    // current set.
    void setFeatures(TLDocument& document, const std::function<void(TLOutlineSupportedFeatures&)>& change) {
        auto features = std::make_shared<TLOutlineSupportedFeatures>(*document.outline()->supportedFeatures());
        change(*features);
        document.outline()->setSupportedFeatures(features);
    }
    // Updates the bar for the view's present state before looking the item up. Gives null if the
    // bar does not contain the recording item.
    kit::TouchBarItem* recordItem(TLDocument& document) {
        TLOutlineView* view = document.windowController()->outlineView();
        view->updateTouchBarForCurrentState(true);
        return view->touchBar()->itemForIdentifier(QStringLiteral("touchBar.RecordAudio"));
    }
    kit::TouchBarItem* popoverItem(TLDocument& document, const QString& identifier) {
        kit::TouchBarItem* record = recordItem(document);
        return record && record->popoverTouchBar() ? record->popoverTouchBar()->itemForIdentifier(identifier) : nullptr;
    }
};

TEST_F(RecordingTouchBar, IdentifierListsPerBarAndFeatures) {
    auto document = shownDocument({QStringLiteral("a")});
    ContentTreeController* tree = treeOf(*document);
    TLOutlineView* view = document->windowController()->outlineView();
    // Stands for the identifiers the outline view brings itself, to show where the tree controller
    // places its own items around them.
    const QStringList own = {QStringLiteral("own")};
    const QString editing = OutlineViewEditingTouchBarItemIdentifier;
    const QString selectedRow = OutlineViewSelectedRowTouchBarItemIdentifier;
    const QString general = OutlineViewGeneralTouchBarItemIdentifier;
    const QString column = OutlineViewSelectedColumnTouchBarItemIdentifier;
    // What the user may add when customizing is compared apart from what is shown at first. Order
    // counts in both lists.
    struct Case {
        QString bar;
        QStringList allowed;
        QStringList shown;
    };
    const QStringList common = {"own", "touchBar.ApplyTheme", "touchBar.Print", "touchBar.ToggleInspectors",
                                "touchBar.ToggleSidebar"};
    const QStringList rowExtras = {"touchBar.ToggleEditingNote", "touchBar.ShowNote", "touchBar.FocusWindow",
                                   "touchBar.UnfocusAll", "touchBar.RecordAudio"};
    // The shown lists are shorter than the allowed ones: printing can be added to all four bars
    // but is in none by default. In the general bar the view's own items come in the middle, after
    // themes and sidebar.
    const QList<Case> all = {
        {editing, common + rowExtras, {"own", "touchBar.RecordAudio"}},
        {selectedRow,
         common + rowExtras,
         {"own", "touchBar.ToggleEditingNote", "touchBar.ShowNote", "touchBar.RecordAudio"}},
        {general,
         common + QStringList{"touchBar.RecordAudio"},
         {"touchBar.ApplyTheme", "touchBar.ToggleSidebar", "own", "touchBar.ToggleInspectors", "touchBar.RecordAudio"}},
        {column, common, {"own"}},
    };
    for (const Case& c : all) {
        SCOPED_TRACE(c.bar.toStdString());
        EXPECT_EQ(tree->customizationAllowedItemIdentifiersForOutlineView(view, c.bar, own), c.allowed);
        EXPECT_EQ(tree->defaultItemIdentifiersForOutlineView(view, c.bar, own), c.shown);
    }
    // Without sidebar, inspectors, recording, focusing and columns none of their items is offered.
    setFeatures(*document, [](TLOutlineSupportedFeatures& f) {
        f.setSupportsSidebar(false);
        f.setSupportsInspectors(false);
        f.setSupportsAudioRecording(false);
        f.setSupportsFocusing(false);
        f.setSupportsMultipleColumns(false);
    });
    // Passed in as the view's own items this time, to show that even those are filtered out when
    // the outline does not support multiple columns.
    const QStringList columnItems = {OutlineViewAddColumnTouchBarItemIdentifier,
                                     OutlineViewRemoveColumnTouchBarItemIdentifier};
    EXPECT_EQ(tree->customizationAllowedItemIdentifiersForOutlineView(view, column, columnItems),
              (QStringList{"touchBar.ApplyTheme", "touchBar.Print"}));
    EXPECT_EQ(tree->customizationAllowedItemIdentifiersForOutlineView(view, selectedRow, own),
              (QStringList{"own", "touchBar.ApplyTheme", "touchBar.Print", "touchBar.ToggleEditingNote",
                           "touchBar.ShowNote"}));
    EXPECT_EQ(tree->defaultItemIdentifiersForOutlineView(view, general, own),
              (QStringList{"touchBar.ApplyTheme", "own"}));
    EXPECT_FALSE(tree->recordAudioItem());
    kit::TouchBar bar;
    // An unsupported feature also yields no item when its identifier is asked for directly, for
    // example from a saved customization.
    EXPECT_FALSE(tree->outlineViewMakeTouchBarItem(view, bar, QStringLiteral("touchBar.FocusWindow")));
    EXPECT_FALSE(tree->outlineViewMakeTouchBarItem(view, bar, QStringLiteral("touchBar.RecordAudio")));
}

TEST_F(RecordingTouchBar, RecordItemFollowsTheRecording) {
    auto document = shownDocument({QStringLiteral("a")});
    ContentTreeController* tree = treeOf(*document);
    kit::TouchBarItem* record = recordItem(*document);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind(), kit::TouchBarItem::Kind::Popover);
    EXPECT_EQ(record->customizationLabel(), QStringLiteral("Record Audio"));
    EXPECT_FALSE(record->isPopoverShown());
    // Made again (a new bar for a new context): the same item.
    kit::TouchBar other;
    // Identity is compared, not equal content, so the popover state and the pointers held below
    // remain those of one item.
    EXPECT_EQ(tree->outlineViewMakeTouchBarItem(document->windowController()->outlineView(), other,
                                                QStringLiteral("touchBar.RecordAudio"))
                  .get(),
              record);

    ASSERT_TRUE(record->performAction()); // the collapsed button starts recording
    settle();
    ASSERT_TRUE(document->isRecordingDocument());
    EXPECT_TRUE(record->isPopoverShown());
    kit::TouchBarItem* pause = record->popoverTouchBar()->itemForIdentifier(QStringLiteral("touchBar.PauseRecording"));
    ASSERT_TRUE(pause);
    // The flexible spaces are not counted among the items, so the number is 2 rather than 4.
    EXPECT_EQ(record->popoverTouchBar()->items().size(), 2); // pause and stop between two flexible spaces
    EXPECT_EQ(pause->imageName(), QStringLiteral("RecordAudio-Pause"));
    ASSERT_TRUE(pause->performAction());
    EXPECT_TRUE(document->isRecordingPaused());
    // Document flag, audio controller and image are checked together, since the button is useful
    // only if all three change with it.
    EXPECT_EQ(controller->audioController()->state(), VAVAudioController::State::Paused);
    EXPECT_EQ(pause->imageName(), QStringLiteral("RecordAudio-Resume"));
    EXPECT_FALSE(pause->image().isNull());
    ASSERT_TRUE(pause->performAction());
    EXPECT_EQ(pause->imageName(), QStringLiteral("RecordAudio-Pause"));
    EXPECT_EQ(controller->audioController()->state(), VAVAudioController::State::Recording);

    // Hiding and showing the item brings it in line again.
    record->dismissPopover();
    record->setVisible(false);
    EXPECT_TRUE(record->isPopoverShown());

    kit::TouchBarItem* stop = record->popoverTouchBar()->itemForIdentifier(QStringLiteral("touchBar.StopRecording"));
    ASSERT_TRUE(stop);
    ASSERT_TRUE(stop->performAction());
    // Checked before waiting: the popover closes as soon as stopping is requested, not when the
    // audio has been put in. The check after the wait makes sure that the ending does not open it
    // again.
    EXPECT_FALSE(record->isPopoverShown());
    waitUntil([&] { return !controller->recordingDocument(); });
    EXPECT_FALSE(record->isPopoverShown());
}

TEST_F(RecordingTouchBar, ApplyThemeAndPrintAreAimedAtTheDocument) {
    auto document = shownDocument({QStringLiteral("a")});
    int themes = 0;
    // Replaces the real theme chooser with a counter on the window controller. The item is aimed
    // at the document, so a count of one shows that the action sent there finds its way to this
    // handler.
    document->windowController()->kit::Responder::addAction(QStringLiteral("chooseTemplateThemeForDocument:"),
                                                            [&themes](QObject*) { ++themes; });
    TLOutlineView* view = document->windowController()->outlineView();
    view->updateTouchBarForCurrentState(true);
    kit::TouchBarItem* theme = view->touchBar()->itemForIdentifier(QStringLiteral("touchBar.ApplyTheme"));
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->target(), document.get());
    EXPECT_EQ(theme->title(), QStringLiteral("Apply Theme"));
    EXPECT_FALSE(theme->image().isNull());
    ASSERT_TRUE(theme->performAction());
    EXPECT_EQ(themes, 1);
    kit::TouchBarItem* print = view->touchBar()->itemForIdentifier(QStringLiteral("touchBar.Print"));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->target(), document.get());
    // Printing is compared by target and action and not performed.
    EXPECT_EQ(print->action(), QStringLiteral("printDocument:"));
}

} // namespace
