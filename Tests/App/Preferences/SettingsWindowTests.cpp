/*
 * Works the settings panes with clicks and key presses, then reads the stored preferences and
 * often rebuilds the window to see the stored value shown again. The fixture owns one preference
 * controller at a time; show switches it to a pane and casts the current client, and reopen does
 * the same on a new controller. The tests share state that outlives a controller: the user
 * defaults, the template provider and the replaceable hooks for device names, folders and
 * programs. TearDown clears a fixed list of keys, and whatever lies outside that list has to be
 * put back by the test that changed it. Some refreshes wait for the end of an event, so those
 * tests end the event explicitly before checking.
 */
#include "App/Preferences/TLAudioRecordingPreferences.h"
#include "App/Preferences/TLGeneralPreferences.h"
#include "App/Preferences/TLKeyboardPreferences.h"
#include "App/Preferences/TLPlainTextExportPreferences.h"
#include "App/Preferences/TLPreferenceController.h"
#include "App/Preferences/TLRTFExportPreferences.h"
#include "App/Preferences/TLRichTextLineField.h"
#include "Frameworks/TLDataTypes/TLLengthFormatter.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLTreeEditorPreferences.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLRTFExportStyle.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Frameworks/VeskAppKit/VAHierarchicalPopUpController.h"
#include "Frameworks/VeskAppKit/VAOpenSystemPreferencePane.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/TextAttributes.h"
#include "Platform/Text/TextEncoding.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>

namespace {

// Panes are looked up by these strings, so they have to match the identifiers in the controller's
// own declarations.
const QString generalPane = QStringLiteral("com.veskgroup.tandrel.preferences.general");
const QString keyboardPane = QStringLiteral("com.veskgroup.tandrel.preferences.keyboard");
const QString audioPane = QStringLiteral("com.veskgroup.tandrel.preferences.audio-recording");
const QString textPane = QStringLiteral("com.veskgroup.tandrel.preferences.text");
const QString rtfPane = QStringLiteral("com.veskgroup.tandrel.preferences.rtf");

// The same store that the panes write to, so a test can check the result of a click without asking
// the pane. Values stay in it from one test to the next until they are removed.
kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

// Gives each test a new controller and removes the listed defaults afterwards, so the tests do not
// depend on the order in which they run.
class SettingsTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can replace it halfway, which stands for a restart. Pane
    // pointers belong to the controller they came from; after a replacement they must be fetched
    // again from the new one.
    std::unique_ptr<TLPreferenceController> settings = std::make_unique<TLPreferenceController>();
    kit::TestResponder responder;

    void TearDown() override {
        // The controller goes first, because a live pane reacts to changes of the defaults and
        // should not be refreshing itself while the keys are being removed.
        settings.reset();
        // A test that starts writing another key must add it here or restore it itself. The last
        // pane shown is remembered too, and the first test expects the general pane to open, which
        // holds only while nothing is remembered.
        for (const char* key : {"AppearanceKind", "DistractionFreeFullScreenMode", "TLNewDocumentsUseDefaultTemplate",
                                   "TLDefaultDocumentTemplate", "TLOPMLThemeTemplate", "TLAudioRecordingCompressionOptimizedForQuality",
                                   "TLRTFHandleWidth", "TLRTFCheckedItemString", "TLDefaultStringEncoding",
                                   "VAFavoriteCharsets", "TLPTECheckedItemString", "VAPreferencesCurrentPane",
                                   "TLPropagateStylesOnItemCreation", "VUIPasteBehavior"})
            defaults().removeValue(QString::fromLatin1(key));
        // These texts are cached outside the panes, so removing the keys is not enough: the title
        // of a template chosen in one test could show up on the button in the next.
        TLGeneralPreferences::clearCachedTemplateTexts();
    }
    template <class Pane>
    Pane* show(const QString& identifier) {
        // The switch has to come before the cast, which looks only at the client that is current.
        // The cast gives null if that client is of another class, so Pane must be the class
        // declared for the identifier.
        settings->showPaneWithIdentifier(identifier);
        return dynamic_cast<Pane*>(settings->currentClient());
    }
    // A fresh settings window, as after a restart.
    template <class Pane>
    Pane* reopen(const QString& identifier) {
        // The new controller is built before the assignment destroys the old one, so both exist
        // for a moment. Whatever the new one shows must come from stored values, as nothing is
        // handed over.
        settings = std::make_unique<TLPreferenceController>();
        return show<Pane>(identifier);
    }
};

TEST_F(SettingsTest, TheWindowShowsItsPanesFromTheToolbar) {
    // Asserted rather than expected, since a different number of panes would make the indexes and
    // titles below meaningless.
    ASSERT_EQ(settings->declarations().size(), 5u);
    settings->showPreferencesPanel();
    ASSERT_TRUE(settings->currentClient());
    EXPECT_EQ(settings->currentClient()->identifier(), generalPane);
    EXPECT_EQ(settings->window()->title(), "General");
    QToolBar* bar = settings->paneToolBar();
    ASSERT_EQ(bar->actions().size(), 5);
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"General", "Keyboard", "Audio Recording", "Plain Text", "RTF"}));
    // Actions follow the order of the titles above, counted from 0, so 3 is Plain Text and 0 is
    // General.
    bar->actions().at(3)->trigger();
    EXPECT_EQ(settings->currentClient()->identifier(), textPane);
    // The address is kept so that the trip to General and back can show that the same object
    // returns, not an equal new one.
    VAPreferenceClient* text = settings->currentClient();
    bar->actions().at(0)->trigger();
    bar->actions().at(3)->trigger();
    EXPECT_EQ(settings->currentClient(), text); // made once and kept
    // The last pane shown comes back first.
    settings = std::make_unique<TLPreferenceController>();
    settings->showPreferencesPanel();
    EXPECT_EQ(settings->currentClient()->identifier(), textPane);
}

TEST_F(SettingsTest, DamagedPaneDeclarationsAreLeftOut) {
    // Text that does not parse and a document whose top level is an object instead of an array
    // both give an empty list.
    EXPECT_TRUE(VAPreferenceController::declarationsFromData("not json").empty());
    EXPECT_TRUE(VAPreferenceController::declarationsFromData(R"({"identifier": "a"})").empty());
    // Four entries go in and two come out. The one without an identifier and the bare number are
    // dropped, while "b" stays although its class is unknown, because class names are not checked
    // at this stage. Within "a" the number 3 is dropped from the defaults and "k" is kept.
    const auto declarations = VAPreferenceController::declarationsFromData(
        R"([{"identifier": "a", "class": "TLKeyboardPreferences", "defaults": ["k", 3]}, {"class": "X"}, 7,
            {"identifier": "b", "class": "NoSuchPane"}])");
    ASSERT_EQ(declarations.size(), 2u);
    EXPECT_EQ(declarations[0].defaults, QStringList({"k"}));
    // Without this registration the class name in "a" could not be turned into a pane.
    TLPreferenceController::registerPaneClasses();
    VAPreferenceController controller(declarations);
    EXPECT_TRUE(controller.clientWithIdentifier("a"));
    // Two ways to get no client: "b" is declared but its class was never registered, and "c" is
    // not declared at all.
    EXPECT_FALSE(controller.clientWithIdentifier("b"));
    EXPECT_FALSE(controller.clientWithIdentifier("c"));
}

TEST_F(SettingsTest, AppearanceIsStoredAndSelectedAgain) {
    for (int kind : {2, 1, 0}) {
        SCOPED_TRACE(kind);
        auto* general = show<TLGeneralPreferences>(generalPane);
        QComboBox* picker = general->appearancePicker();
        // Starts on an entry other than the target so that the key press makes a real change: kind
        // 0 goes from 1 up to 0, kind 1 from 0 down to 1, and kind 2 from 0 down twice. The last
        // step uses keys because a combo box emits its activated signal only for a choice made by
        // the user, not for setCurrentIndex.
        picker->setCurrentIndex(kind == 0 ? 1 : 0);
        QTest::keyClick(picker, kind == 0 ? Qt::Key_Up : Qt::Key_Down);
        if (kind == 2)
            QTest::keyClick(picker, Qt::Key_Down);
        EXPECT_EQ(TLGeneralPreferences::appearanceKindPreference()->integerValue(), kind);
        // This replaces the controller, so general and picker must not be used past this line; the
        // next round fetches them anew.
        EXPECT_EQ(reopen<TLGeneralPreferences>(generalPane)->appearancePicker()->currentIndex(), kind);
    }
}

TEST_F(SettingsTest, GeneralCheckBoxesAndFullScreenMode) {
    auto* general = show<TLGeneralPreferences>(generalPane);
    // A click without a position goes to the middle of the widget, so the window is shown first to
    // have its controls laid out.
    settings->window()->show();
    // The initial state is not assumed: the test checks only that one click inverts it, and writes
    // this value back at the end.
    const bool urlify = VSTextAttachment::automaticURLifyEnabled()->boolValue();
    QTest::mouseClick(general->attachmentURLifyCheckbox(), Qt::LeftButton);
    EXPECT_EQ(VSTextAttachment::automaticURLifyEnabled()->boolValue(), !urlify);
    QTest::mouseClick(general->propagateStylesCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(TLItem::shouldPropagateStylesOnItemCreation()->boolValue());
    EXPECT_FALSE(general->allowAutomationCheckbox()->isChecked());
    QTest::mouseClick(general->allowAutomationCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(defaults().boolValue("TLAllowAutomationFromOtherPrograms"));
    // The second click also serves as cleanup, since TearDown does not remove this key and it
    // should end up false.
    QTest::mouseClick(general->allowAutomationCheckbox(), Qt::LeftButton);
    EXPECT_FALSE(defaults().boolValue("TLAllowAutomationFromOtherPrograms"));
    // Two buttons edit one boolean, so each is clicked to cover both directions.
    QTest::mouseClick(general->distractionFreeModeButton(), Qt::LeftButton);
    EXPECT_TRUE(defaults().boolValue("DistractionFreeFullScreenMode"));
    EXPECT_EQ(general->distractionFreeModeButton()->text(), "Distraction free — hide toolbars and sidebars");
    QTest::mouseClick(general->normalFullScreenModeButton(), Qt::LeftButton);
    EXPECT_FALSE(defaults().boolValue("DistractionFreeFullScreenMode"));
    // The paste settings sit in their container and edit the paste preference.
    auto* keep = general->pasteSettingsContainerView()->findChild<QRadioButton*>("PasteKind2");
    ASSERT_TRUE(keep);
    // A radio button answers clicks on its circle and label.
    QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(6, keep->height() / 2));
    EXPECT_EQ(VUIPasteSettingViewProvider::currentPasteBehavior(), VUIPasteKind::KeepFormatting);
    VSTextAttachment::automaticURLifyEnabled()->setBoolValue(urlify);
}

// Picks the template of that title in the picker sheet on the settings window, or cancels it.
void pickInSheet(kit::Window* window, const QString& title, bool cancel) {
    // A failed assertion in here returns from this helper only; the calling test carries on with
    // its next step.
    kit::Window* sheet = kit::attachedSheet(*window);
    ASSERT_TRUE(sheet);
    auto* grid = sheet->findChild<QListView*>(QStringLiteral("grid"));
    ASSERT_TRUE(grid);
    // Goes through all rows without stopping, so the last match would win if two had the same
    // title. With no match the current index stays as it was.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 0).data().toString() == title)
            grid->setCurrentIndex(grid->model()->index(row, 0));
    {
        // The braces end this scope before the event loop runs, so the click counts as finished by
        // the time the sheet is checked.
        kit::EventDispatchScope event;
        QTest::mouseClick(sheet->findChild<QPushButton*>(cancel ? QStringLiteral("cancel") : QStringLiteral("choose")),
                          Qt::LeftButton);
    }
    // The sheet may go away only while pending events are handled, so the check for it has to
    // follow this.
    QCoreApplication::processEvents();
    EXPECT_FALSE(kit::attachedSheet(*window));
}

TEST_F(SettingsTest, TheTemplateArea) {
    QTemporaryDir dir;
    // The provider is shared by the whole program; pointing it at a temporary folder keeps the
    // picker's contents down to the two files made below.
    OutlinerResourcePickerSourceProvider::shared().setBuiltInTemplatesFolder(dir.path());
    const QString report = dir.filePath("Report.tltemplate");
    const QString theme = dir.filePath("Night.tltemplate");
    // Empty files will do, because the titles seen in this test come from the file names:
    // Report.tltemplate shows as "Report".
    for (const QString& path : {report, theme}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto* general = show<TLGeneralPreferences>(generalPane);
    kit::Window* window = settings->window();
    window->show();
    EXPECT_EQ(general->useTemplateButton()->text(), "Use Template: ");
    EXPECT_EQ(general->currentOPMLDisplayTheme()->text(), "");
    EXPECT_TRUE(general->openResourceBrowserButton()->isChecked());
    // The choose button is usable only while "Use Template" is the selected option, which is why
    // that one is clicked next.
    EXPECT_FALSE(general->templateChooseButton()->isEnabled());

    QTest::mouseClick(general->useTemplateButton(), Qt::LeftButton, {}, QPoint(6, general->useTemplateButton()->height() / 2));
    EXPECT_TRUE(OutlinerResourcePickerSourceProvider::shared().usesDefaultTemplate());
    EXPECT_TRUE(general->templateChooseButton()->isEnabled());

    // A cancelled picker changes nothing; a chosen file becomes the default template.
    QTest::mouseClick(general->templateChooseButton(), Qt::LeftButton);
    // The sheet is looked for only after the pending events have run, as it need not be attached
    // when the click returns.
    QCoreApplication::processEvents();
    ASSERT_TRUE(kit::attachedSheet(*window));
    EXPECT_EQ(kit::attachedSheet(*window)->title(), "Choose a Template");
    // Report gets selected even in the cancelled run, which shows that a selection is not stored
    // until the choose button is clicked.
    pickInSheet(window, "Report", true);
    // The pane updates its texts at the end of an event. Without this call the unchanged text
    // below would prove nothing, as a wrong update could still be waiting.
    kit::endOfEvent();
    EXPECT_EQ(general->useTemplateButton()->text(), "Use Template: ");
    QTest::mouseClick(general->templateChooseButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    pickInSheet(window, "Report", false);
    kit::endOfEvent();
    EXPECT_EQ(general->useTemplateButton()->text(), "Use Template: Report");

    // Changes made elsewhere refresh the pane once, without reopening it.
    defaults().setValue(OutlinerResourcePickerSourceProvider::OPMLThemeTemplateKey, theme);
    defaults().setValue(OutlinerResourcePickerSourceProvider::UseDefaultTemplateKey, false);
    // Both values are already stored, yet the label is still blank: the refresh waits for the end
    // of the event, so several writes cost one refresh.
    EXPECT_EQ(general->currentOPMLDisplayTheme()->text(), "");
    kit::endOfEvent();
    EXPECT_EQ(general->currentOPMLDisplayTheme()->text(), "Night");
    EXPECT_TRUE(general->openResourceBrowserButton()->isChecked());
    EXPECT_FALSE(general->templateChooseButton()->isEnabled());
    // Turning the default template off keeps the chosen file, so turning it on again needs no new
    // choice.
    EXPECT_EQ(OutlinerResourcePickerSourceProvider::shared().defaultTemplateURL(), QUrl::fromLocalFile(report));

    // The theme picker shows the same grid of files. Report replaces the Night theme stored above,
    // so the check below cannot pass on the old value.
    QTest::mouseClick(general->themeChooseButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(kit::attachedSheet(*window));
    EXPECT_EQ(kit::attachedSheet(*window)->title(), "Choose a Theme");
    pickInSheet(window, "Report", false);
    EXPECT_EQ(OutlinerResourcePickerSourceProvider::shared().defaultOPMLThemeURL(), QUrl::fromLocalFile(report));
    // The temporary directory is deleted when the test returns, and the shared provider must not
    // go on pointing at it.
    OutlinerResourcePickerSourceProvider::shared().setBuiltInTemplatesFolder(QString());
}

TEST_F(SettingsTest, TheKeyboardPane) {
    auto* keyboard = show<TLKeyboardPreferences>(keyboardPane);
    EXPECT_TRUE(keyboard->wantsAutosizing());
    // A stored number and the state it should give to the three buttons.
    struct Case {
        int stored;
        bool newRow, newLine, split;
    };
    // Starts on a button that the first case does not want, so that case has to move the
    // selection.
    keyboard->returnInsertsNewLineButton()->setChecked(true);
    // 0 and 1 have buttons of their own, and any other number tried selects the split button: 2 is
    // its proper value, while 3 and -1 stand for stored numbers out of range.
    for (const Case& c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
                          Case{3, false, false, true}, Case{-1, false, false, true}}) {
        SCOPED_TRACE(c.stored);
        // The number is stored directly and the pane refreshed by hand, so this loop tests only
        // the way from preference to buttons. The clicks further down test the way back.
        TLTreeEditorPreferences::returnKeyActionPreference()->setIntegerValue(c.stored);
        keyboard->updateUI();
        EXPECT_EQ(keyboard->returnCreatesNewRowButton()->isChecked(), c.newRow);
        EXPECT_EQ(keyboard->returnInsertsNewLineButton()->isChecked(), c.newLine);
        EXPECT_EQ(keyboard->returnSplitsRowButton()->isChecked(), c.split);
    }
    settings->window()->show();
    // The loop leaves the split button selected, and clicking a selected radio button changes
    // nothing. Moving to another button first makes the next click a real change.
    QTest::mouseClick(keyboard->returnCreatesNewRowButton(), Qt::LeftButton);
    QTest::mouseClick(keyboard->returnSplitsRowButton(), Qt::LeftButton);
    EXPECT_EQ(TLTreeEditorPreferences::returnKeyAction(), 2);
    EXPECT_FALSE(keyboard->returnCreatesNewRowButton()->isChecked());
    EXPECT_FALSE(keyboard->returnInsertsNewLineButton()->isChecked());
    {
        VBDiagnosticCapture capture;
        // A sender that is none of the three buttons has no action to store. The pane reports it
        // once with a backtrace and the stored value stays 2.
        QObject stranger;
        keyboard->setValueForReturnKeyAction(&stranger);
        EXPECT_EQ(capture.backtraceMessages().size(), 1);
        EXPECT_EQ(TLTreeEditorPreferences::returnKeyAction(), 2);
    }
    // Tags as booleans, the named-style tag as it stands.
    QTest::mouseClick(keyboard->tabShouldNavigateCellsMatrix()->button(1), Qt::LeftButton);
    EXPECT_TRUE(TLTreeEditorPreferences::tabShouldNavigateCells());
    QTest::mouseClick(keyboard->tabShouldNavigateCellsMatrix()->button(0), Qt::LeftButton);
    EXPECT_FALSE(TLTreeEditorPreferences::tabShouldNavigateCells());
    // In spite of the singular name this returns a group, as does the named-style one below.
    QTest::mouseClick(keyboard->returnMayIndentRadioButton()->button(1), Qt::LeftButton);
    EXPECT_TRUE(TLTreeEditorPreferences::returnShouldPossiblyIndent());
    QTest::mouseClick(keyboard->namedStyleKeyBindingRadioButton()->button(1), Qt::LeftButton);
    EXPECT_EQ(VSNamedStyleList::namedStyleKeyBinding()->integerValue(), 1);
    // The four preferences changed here are restored by the test itself, since they live on after
    // the pane is gone.
    VSNamedStyleList::namedStyleKeyBinding()->restoreDefaultValue();
    TLTreeEditorPreferences::returnKeyActionPreference()->restoreDefaultValue();
    TLTreeEditorPreferences::tabShouldNavigateCellsPreference()->restoreDefaultValue();
    TLTreeEditorPreferences::returnShouldPossiblyIndentPreference()->restoreDefaultValue();
}

TEST_F(SettingsTest, TheAudioRecordingPane) {
    // The sources below capture device and folder by reference, so the test can change what they
    // report later. They have to be removed before these locals go out of scope.
    QString device = QStringLiteral("Built-in Microphone");
    TLAudioRecordingPreferences::setDefaultInputNameSource([&] { return device; });
    QTemporaryDir dir;
    QString folder = dir.filePath("Recordings");
    TLAudioRecordingPreferences::setTemporaryRecordingPathSource([&](bool) { return folder; });
    // Finding no settings program makes the pane hide its edit button, whatever is installed on
    // the machine running the test.
    VASetSystemSettingsProgramFinder([](const QString&) { return QString(); });

    auto* audio = show<TLAudioRecordingPreferences>(audioPane);
    settings->window()->show();
    EXPECT_EQ(audio->inputDeviceNameField()->text(), "Built-in Microphone");
    EXPECT_EQ(audio->temporaryAudioRecordingPath(), folder);
    // Asks whether the button would show if the box did, so the answer does not depend on the
    // window's own visibility.
    EXPECT_FALSE(audio->editPreferencesButton()->isVisibleTo(audio->controlBox()));
    EXPECT_TRUE(audio->compressionMatrix()->button(0)->isChecked());

    QTest::mouseClick(audio->compressionMatrix()->button(1), Qt::LeftButton);
    EXPECT_TRUE(defaults().boolValue("TLAudioRecordingCompressionOptimizedForQuality"));
    QTest::mouseClick(audio->compressionMatrix()->button(0), Qt::LeftButton);
    EXPECT_FALSE(defaults().boolValue("TLAudioRecordingCompressionOptimizedForQuality"));
    defaults().setValue("TLAudioRecordingCompressionOptimizedForQuality", true);
    EXPECT_TRUE(reopen<TLAudioRecordingPreferences>(audioPane)->compressionMatrix()->button(1)->isChecked());
    // reopen destroyed the earlier pane, so the pointer is taken from the new controller.
    audio = dynamic_cast<TLAudioRecordingPreferences*>(settings->currentClient());

    // A new default device shows when the settings window next becomes key.
    device = QStringLiteral("Headset");
    // The settings window must lose key status before it can become key again, and another window
    // takes it for that moment. Nothing refreshes the pane by hand, so the new name can only come
    // from that change.
    kit::Window other;
    other.show();
    other.makeKeyAndOrderFront();
    settings->window()->makeKeyAndOrderFront();
    EXPECT_EQ(audio->inputDeviceNameField()->text(), "Headset");

    // A folder that cannot be made: no path, and the open button opens nothing.
    folder.clear();
    audio->updateUI();
    EXPECT_TRUE(audio->temporaryAudioRecordingPathField()->text().isEmpty());
    EXPECT_FALSE(audio->openFolderButton()->isEnabled());
    // Called directly, because clicking a disabled button would never reach this method.
    audio->openTemporaryRecordingFolderButtonTapped(nullptr); // returns without opening anything

    // Ends the references to device and folder before both are destroyed.
    VASetSystemSettingsProgramFinder({});
    TLAudioRecordingPreferences::setDefaultInputNameSource({});
    TLAudioRecordingPreferences::setTemporaryRecordingPathSource({});
}

TEST_F(SettingsTest, SoundSettingsProgramsStartWithFixedArguments) {
    // The path and the arguments are added to one list, so a single comparison checks the program,
    // its arguments and that it was started just once.
    QStringList started;
    // Finds a single program and nothing else, so the outcome does not depend on what is
    // installed.
    VASetSystemSettingsProgramFinder([](const QString& program) {
        return program == "pavucontrol" ? QStringLiteral("/usr/bin/pavucontrol") : QString();
    });
    VASetSystemSettingsProgramStarter([&](const QString& path, const QStringList& arguments) {
        started << path << arguments;
        return true;
    });
    EXPECT_TRUE(VAOpenSystemPreferencePane("com.apple.preference.sound", "input"));
    EXPECT_EQ(started, QStringList({"/usr/bin/pavucontrol", "--tab=4"}));
    // The network pane has no program that this finder knows, so the call reports failure.
    EXPECT_FALSE(VAOpenSystemPreferencePane("com.apple.preference.network", ""));
    VASetSystemSettingsProgramFinder({});
    VASetSystemSettingsProgramStarter({});
}

TEST_F(SettingsTest, PlainTextStringsAndEncoding) {
    auto* text = show<TLPlainTextExportPreferences>(textPane);
    settings->window()->show();
    EXPECT_EQ(text->checkedTextField()->text(), "[x] ");
    // Selects the default text so that typing replaces it instead of adding to it.
    text->checkedTextField()->selectAll();
    QTest::keyClicks(text->checkedTextField(), "(done) ");
    // Return commits the edit. The trailing blank is part of the stored text and must not be
    // trimmed, as it separates the mark from what follows.
    QTest::keyClick(text->checkedTextField(), Qt::Key_Return);
    EXPECT_EQ(defaults().stringValue("TLPTECheckedItemString"), "(done) ");
    EXPECT_EQ(text->widthFormatter()->maximum(), 100.0);

    // Every entry of the menu goes to the defaults and back.
    VAHierarchicalPopUpController* encodings = text->encodingPopUpController();
    // Goes through all encodings because the default is stored as text: each must turn into a
    // string that converts back to the same identifier, and the menu must then find its entry from
    // that string.
    for (const kit::TextEncoding& encoding : kit::TextEncoding::availableEncodings()) {
        SCOPED_TRACE(encoding.name().toStdString());
        encodings->chooseValue(QVariant::fromValue(encoding.identifier()));
        EXPECT_EQ(cfStringEncodingForDefaultValue(defaults().stringValue("TLDefaultStringEncoding")),
                  encoding.identifier());
        text->updateUI();
        EXPECT_EQ(encodings->selectedValue().toUInt(), encoding.identifier());
    }
    // Choosing every encoding fills the recent list to its limit of five. The newest comes first,
    // so the last encoding of the loop heads it.
    EXPECT_EQ(encodings->recentValues().size(), 5);
    EXPECT_EQ(encodings->recentValues().constFirst().toUInt(), kit::TextEncoding::availableEncodings().constLast().identifier());
    // The recent section heads the menu without a heading, then the families.
    EXPECT_EQ(encodings->menu()->actions().at(5)->isSeparator(), true);
}

TEST_F(SettingsTest, RTFLengthsAreStoredInWholePoints) {
    auto* rtf = show<TLRTFExportPreferences>(rtfPane);
    settings->window()->show();
    const double maximum = rtf->widthFormatter()->maximum().value();
    struct Case {
        QString typed;
        double stored;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. An inch is 72 points, so
    // 0.25 in gives 18, and 100 in would be 7200 but is held to the formatter's maximum before it
    // is rounded.
    for (const Case& c : {Case{"2.5 pt", 2}, Case{"3.5 pt", 4}, Case{"0.49 pt", 0}, Case{"0.25 in", 18},
                          Case{"100 in", std::nearbyint(maximum)}}) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit* field = rtf->bulletWidthTextField();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(defaults().value("TLRTFHandleWidth").toDouble(), c.stored);
    }
    // The exporter's style reads the new width.
    TLRTFExportStyle::defaultStyle()->takeDefaultValues();
    EXPECT_EQ(TLRTFExportStyle::defaultStyle()->handleWidth(), std::nearbyint(maximum));
}

TEST_F(SettingsTest, RTFTextsKeepTheirLookWithoutParagraphStyle) {
    auto* rtf = show<TLRTFExportPreferences>(rtfPane);
    settings->window()->show();
    TLRichTextLineField* checked = rtf->checkedTextField();
    checked->setFocus();
    checked->selectAll();
    QTest::keyClicks(checked, "Done");
    // Typing leaves nothing selected, so the text is selected again for the bold toggle to apply
    // to it.
    checked->selectAll();
    checked->toggleBold();
    QTextCharFormat red;
    red.setForeground(Qt::red);
    QTextCursor cursor(checked->document());
    cursor.select(QTextCursor::Document);
    // Merging changes only the colour and leaves the bold weight that was just set.
    cursor.mergeCharFormat(red);
    // Changing the document through a cursor is not an edit by the user, so the signal that makes
    // the pane store the text is sent by hand.
    emit checked->editingFinished();

    // Reads the stored RTF bytes back instead of asking the field, so it checks what a later
    // reader would get.
    const kit::AttributedString stored =
        kit::attributedStringFromRtf(defaults().value("TLRTFCheckedItemString").toByteArray());
    EXPECT_EQ(stored.string(), "Done");
    EXPECT_EQ(stored.foregroundColor(0), QColor(Qt::red));
    // 700 is the usual weight for bold; heavier fonts pass as well.
    EXPECT_GE(stored.attribute(kit::TextAttribute::FontWeight, 0).toInt(), 700);
    // The field holds one line of text, so its alignment and spacing should not travel with the
    // stored text.
    EXPECT_FALSE(stored.containsAttribute(kit::TextAttribute::ParagraphStyle));
    EXPECT_EQ(reopen<TLRTFExportPreferences>(rtfPane)->checkedTextField()->fieldTextColor(), QColor(Qt::red));

    rtf = dynamic_cast<TLRTFExportPreferences*>(settings->currentClient());
    // An empty text carries no colour of its own, so the field must go back to black instead of
    // keeping the red it shows now.
    rtf->setAttributedStringOnTextField(kit::AttributedString(), rtf->checkedTextField());
    EXPECT_EQ(rtf->checkedTextField()->fieldTextColor(), QColor(Qt::black));
}

} // namespace
