/*
 * Checks application-level pieces: the passphrase prompt, preference URLs, the message of the day,
 * feedback mail, help lookup, appearance values, window cascading and toolbars. Tests that need
 * resources write them to a temporary folder and then make that folder the main bundle, which is
 * reset afterwards. Dialogs are answered by a test responder whose answers are queued before the
 * prompt runs, and URLs go to a callback that collects them. The main bundle, the user defaults
 * and the list of changeable preferences are shared by the whole process, so the tests clear what
 * they depend on.
 */
#include "Frameworks/VeskAppKit/VAAppearance.h"
#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Frameworks/VeskAppKit/VAController.h"
#include "Frameworks/VeskAppKit/VAOK.h"
#include "Frameworks/VeskAppKit/VAPassphrasePrompt.h"
#include "Frameworks/VeskAppKit/VAToolbarWindowController.h"
#include "Frameworks/VeskAppKit/VAWindowCascade.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Creates missing parent folders and replaces a file that already exists, which the feedback test
// uses to rewrite Info.json. A failed ASSERT here leaves just this helper; the calling test
// carries on.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A main bundle of the test's own making, restored afterwards.
class BundleFixture : public ::testing::Test {
protected:
    // Writes Info.json but does not install the bundle; a test adds its own resources first and
    // then calls useBundle.
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        writeFile(
            folder->filePath(QStringLiteral("Info.json")),
            R"json({"CFBundleName": "Tandrel", "CFBundleShortVersionString": "6.0", "CFBundleVersion": "6.0.2 (1234)",
                      "VAFeedbackAddress": "feedback@example.com"})json");
    }
    // Runs before the folder member is destroyed, so the main bundle never refers to a deleted
    // folder.
    void TearDown() override { kit::Bundle::setMainBundle(nullptr); }
    // Call it again after changing Info.json: the new bundle brings in the new values.
    void useBundle() { kit::Bundle::setMainBundle(kit::Bundle::bundleWithPath(folder->path())); }
    QString resource(const QString& name) const { return folder->filePath(QStringLiteral("Resources/") + name); }

    std::unique_ptr<kit::TemporaryDirectory> folder;
};

// --- VAPassphrasePrompt ---

TEST(VAPassphrasePromptTest, ARefusedPassphraseKeepsThePromptOpenWithTheMessage) {
    kit::TestResponder responder;
    auto prompt =
        VAPassphrasePrompt::make(VAPassphrasePromptHasAuxiliaryButton | VAPassphrasePromptChecksExistingPassphrase);
    prompt->setTitle(QStringLiteral("Enter the document password to make changes."));
    prompt->setOKButton(QStringLiteral("Change Password..."), 1000);
    prompt->setCancelButton(VACancel(), 1001);
    prompt->setAuxiliaryButton(QStringLiteral("Remove Password"), 1002);
    // A returned text is the error to show and keeps the prompt open; a null string accepts the
    // passphrase and lets runModal end with the tag of the pressed button.
    prompt->setAcceptAction([](int tag, const QString& passphrase) {
        if ((tag == 1000 || tag == 1002) && passphrase != QStringLiteral("secret"))
            return QStringLiteral("Incorrect password");
        return QString();
    });
    // The answers are used up in order, one for each attempt: "wrong" is refused by the accept
    // action, the empty one by the prompt, and "secret" is accepted.
    responder.answer(kit::TestAnswer::typing(QStringLiteral("wrong"), 1002));
    responder.answer(kit::TestAnswer::typing(QString(), 1002));
    responder.answer(kit::TestAnswer::typing(QStringLiteral("secret"), 1002));
    EXPECT_EQ(prompt->runModal(), 1002);
    EXPECT_EQ(prompt->password(), QStringLiteral("secret"));
    // The accept action would have called the empty passphrase incorrect too. The second message
    // differs because the prompt checks for an empty entry before it asks the action.
    EXPECT_EQ(responder.last().errorMessages,
              (QStringList{QStringLiteral("Incorrect password"), QStringLiteral("Enter a password.")}));
    EXPECT_EQ(responder.last().buttons, (QStringList{QStringLiteral("Change Password..."), QStringLiteral("Cancel"),
                                                     QStringLiteral("Remove Password")}));
    // The passphrase stays readable after runModal so that the caller can fetch it, and remains in
    // the prompt until it is cleared.
    prompt->clearPassword();
    EXPECT_TRUE(prompt->password().isEmpty());
}

TEST(VAPassphrasePromptTest, OptionsDecideTheHintAndTheAuxiliaryButton) {
    auto plain = VAPassphrasePrompt::make(0);
    plain->setHint(QStringLiteral("the usual"));
    plain->setAuxiliaryButton(QStringLiteral("More"), 1002);
    // Without the matching option, a hint or an auxiliary button that was set is ignored, so
    // callers may set them whatever the options are.
    EXPECT_TRUE(plain->prompt().hint().isEmpty());
    EXPECT_FALSE(plain->buttonTitles().contains(QStringLiteral("More")));
    auto hinted = VAPassphrasePrompt::make(VAPassphrasePromptShowsHint);
    hinted->setHint(QStringLiteral("the usual"));
    EXPECT_EQ(hinted->prompt().hint(), QStringLiteral("the usual"));
}

TEST(VAPassphrasePromptTest, CancelGivesTheCancelTag) {
    kit::TestResponder responder;
    // No cancel button is set up here, so the result is the standard cancel response and not a tag
    // of the caller's, such as the 1001 used above.
    auto prompt = VAPassphrasePrompt::make(0);
    responder.answer(kit::TestAnswer::cancel());
    EXPECT_EQ(prompt->runModal(), kit::ModalResponse::Cancel);
}

// --- VAController ---

class VAControllerTest : public BundleFixture {
protected:
    void TearDown() override {
        // Registered keys are static and would otherwise stay changeable in later tests.
        VAController::resetURLChangeablePreferencesForTesting();
        BundleFixture::TearDown();
    }
};

TEST_F(VAControllerTest, PreferenceURLsChangeOnlyRegisteredKeys) {
    VAController::registerURLChangeablePreference(QStringLiteral("ShowsRuler"));
    VAController::registerURLChangeablePreference(QStringLiteral("FontSize"));
    auto& defaults = kit::UserDefaults::standard();
    struct Case {
        const char* url;
        bool ok;
    };
    const QList<Case> cases = {
        {"tandrel:///change-preference?ShowsRuler=YES&FontSize=14", true},
        {"tandrel:///change-preference?ShowsRuler=NO&Secret=1", false}, // one unknown key: nothing changes
        {"tandrel:///change-preference", false},
    };
    // The cases run in order on the same defaults, so the values checked after the loop must come
    // from the first URL and outlive the two refused ones.
    for (const Case& c : cases) {
        kit::Error error;
        EXPECT_EQ(VAController::handleChangePreferenceURL(QUrl(QString::fromLatin1(c.url)), &error), c.ok) << c.url;
        // An error is set exactly when the URL is refused.
        EXPECT_EQ(error.isNull(), c.ok) << c.url;
    }
    // The second URL asks for NO but also names an unregistered key. Had the keys been applied one
    // by one, ShowsRuler would be false by now, so the names must be checked before a value is
    // stored.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("ShowsRuler")));
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("FontSize")), 14.0);
    EXPECT_FALSE(defaults.hasUserValue(QStringLiteral("Secret")));
}

TEST_F(VAControllerTest, TheMessageOfTheDayShowsOncePerVersion) {
    writeFile(resource(QStringLiteral("MessageOfTheDay.html")), "<p>new</p>");
    useBundle();
    // A version remembered from an earlier run would count as already shown and keep the page from
    // opening.
    kit::UserDefaults::standard().removeValue(QStringLiteral("VAMessageOfTheDayVersion"));
    VAController controller;
    QList<QUrl> opened;
    controller.setURLOpener([&](const QUrl& url) { opened.append(url); });
    controller.checkMessageOfTheDay();
    // The first call has noted the version, so this one opens nothing and the list stays at one
    // URL.
    controller.checkMessageOfTheDay();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toLocalFile().endsWith(QStringLiteral("MessageOfTheDay.html")));
    // Constructing a controller is enough to make it the shared one.
    EXPECT_EQ(VAController::sharedController(), &controller);
}

TEST_F(VAControllerTest, FeedbackIsAMailToTheDeclaredAddressAndIsOfferedOnlyWithOne) {
    useBundle();
    VAController controller;
    QList<QUrl> opened;
    controller.setURLOpener([&](const QUrl& url) { opened.append(url); });
    kit::MenuItem item(QStringLiteral("Send Feedback…"), QStringLiteral("sendFeedback:"));
    EXPECT_TRUE(controller.validateItem(item));
    controller.sendFeedback();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened.first().path(), QStringLiteral("feedback@example.com"));
    EXPECT_EQ(controller.applicationName(), QStringLiteral("Tandrel"));

    // The new Info.json declares no feedback address. The same controller then refuses the item,
    // so the address has to be looked up on use and not remembered from construction.
    writeFile(folder->filePath(QStringLiteral("Info.json")), R"json({"CFBundleName": "Tandrel"})json");
    useBundle();
    EXPECT_FALSE(controller.validateItem(item));
    // Calling the action directly, without validating first, must also do nothing when there is no
    // address; the count stays at one.
    controller.sendFeedback();
    EXPECT_EQ(opened.size(), 1);
}

// --- VAApplication ---

TEST_F(BundleFixture, HelpQueriesStayInsideTheHelpFolder) {
    writeFile(resource(QStringLiteral("Help/index.html")), "index");
    writeFile(resource(QStringLiteral("Help/rows.html")), "rows");
    // Maps an anchor name to a page and a fragment: "anchor:LinkedRows" becomes rows.html with the
    // fragment "linked".
    writeFile(resource(QStringLiteral("Help/anchors.json")), R"json({"LinkedRows": "rows.html#linked"})json");
    // This is where "../../secret.html" leads from Resources/Help, so a lookup that followed the
    // dots would find a real file and the test would notice.
    writeFile(folder->filePath(QStringLiteral("secret.html")), "outside");
    useBundle();
    VAApplication application;
    struct Case {
        QString query;
        QString file;
        QString fragment;
    };
    const QList<Case> cases = {
        {QStringLiteral("rows.html"), QStringLiteral("rows.html"), {}},
        {QStringLiteral("anchor:LinkedRows"), QStringLiteral("rows.html"), QStringLiteral("linked")},
        {QStringLiteral("../../secret.html"), QStringLiteral("index.html"), {}},
        {QStringLiteral("/etc/passwd"), QStringLiteral("index.html"), {}},
        {QString(), QStringLiteral("index.html"), {}},
    };
    for (const Case& c : cases) {
        // A query that leaves the help folder, or names nothing, is answered with the index page,
        // so the caller gets a page to show in these cases too.
        const QUrl url = application.helpURLForQuery(c.query);
        EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), c.file) << c.query.toStdString();
        EXPECT_EQ(url.fragment(), c.fragment) << c.query.toStdString();
    }
    EXPECT_EQ(application.buildVersionNumber(), QStringLiteral("6.0.2 (1234)"));
}

// Keeps the leading digits and dots and drops the rest: "6.0.2 (1234)" ends at the space and "6b3"
// ends at the "b".
TEST(VAApplicationTest, CleanVersionStrings) {
    EXPECT_EQ(VAApplication::cleanVersionString(QStringLiteral("6.0.2 (1234)")), QStringLiteral("6.0.2"));
    EXPECT_EQ(VAApplication::cleanVersionString(QStringLiteral("6b3")), QStringLiteral("6"));
    EXPECT_EQ(VAApplication::cleanVersionString(QStringLiteral("7")), QStringLiteral("7"));
}

// --- VAAppearance ---

TEST(VAAppearanceTest, ValuesAndColoursByKeyPath) {
    // Colours come in several shapes: a hex string, a grey level, red, green and blue parts from 0
    // to 1, or a light and dark pair holding a further colour. Dots in a key path step into nested
    // maps.
    const QVariantMap values = {
        {QStringLiteral("Sidebar"),
         QVariantMap{{QStringLiteral("Width"), 180.5},
                     {QStringLiteral("Text"), QVariantMap{{QStringLiteral("light"), QStringLiteral("#000000")},
                                                          {QStringLiteral("dark"), QStringLiteral("#FFFFFF")}}}}},
        {QStringLiteral("Accent"), QStringLiteral("#FF000080")},
        {QStringLiteral("Grey"), QVariantMap{{QStringLiteral("white"), 0.5}}},
        {QStringLiteral("Blue"),
         QVariantMap{{QStringLiteral("r"), 0}, {QStringLiteral("g"), 0}, {QStringLiteral("b"), 1}}},
    };
    VAAppearance appearance(values);
    EXPECT_EQ(appearance.CGFloatForKeyPath(QStringLiteral("Sidebar.Width")), 180.5);
    // A missing number reads as zero, so a caller can't tell it from a stored zero.
    EXPECT_EQ(appearance.floatForKeyPath(QStringLiteral("Sidebar.Missing")), 0.0);
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Sidebar.Text"), kit::Appearance::Light), QColor(Qt::black));
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Sidebar.Text"), kit::Appearance::Dark), QColor(Qt::white));
    const QColor accent = appearance.colorForKeyPath(QStringLiteral("Accent"));
    EXPECT_EQ(accent.red(), 255);
    // The alpha comes last in the string: 0x80 is 128. Qt's own reading of eight digits puts alpha
    // first and would give red 0 and alpha 255 here.
    EXPECT_EQ(accent.alpha(), 128);
    // 0.5 * 255 is 127.5, and 128 is the expected channel value.
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Grey")).red(), 128);
    EXPECT_EQ(appearance.colorForKeyPath(QStringLiteral("Blue")), QColor(Qt::blue));
    // Width is a number, so the path can't go deeper; the result is an invalid colour, which
    // callers can test for.
    EXPECT_FALSE(appearance.colorForKeyPath(QStringLiteral("Sidebar.Width.Deeper")).isValid());
}

// --- VAWindowCascade ---

TEST(VAWindowCascadeTest, NewFramesStepPastOccupiedPlacesAndStayOnScreen) {
    VAWindowCascade cascade;
    const QRect screen(0, 0, 1000, 800);
    const QRect start(100, 100, 400, 300);
    const QRect first = cascade.nextWindowFrame(start, {}, screen);
    // With nothing occupied, the starting frame comes back unchanged.
    EXPECT_EQ(first, start);
    const QRect second = cascade.nextWindowFrame(start, {first}, screen);
    // The starting place is now taken, so the frame moves one step right and down and keeps its
    // size.
    EXPECT_EQ(second.topLeft(), start.topLeft() + QPoint(VAWindowCascade::Step, VAWindowCascade::Step));
    EXPECT_EQ(second.size(), start.size());
    // A frame that would leave the visible area starts again at the starting place.
    QList<QRect> occupied;
    // Occupies a diagonal of places from the start. Height is the tighter limit: the frame ends at
    // 400 on a screen 800 high, leaving 400 to move down but 500 to move right.
    for (int i = 0; i < 40; ++i)
        occupied.append(
            QRect(start.topLeft() + QPoint(i * VAWindowCascade::Step, i * VAWindowCascade::Step), start.size()));
    // Drops what the two earlier calls left in the cascade, so the outcome depends on the
    // arguments below.
    cascade.reset();
    const QRect wrapped = cascade.nextWindowFrame(start, occupied, screen);
    EXPECT_TRUE(screen.contains(wrapped));
}

// --- VAToolbarWindowController ---

TEST_F(BundleFixture, TheToolbarComesFromItsDefinitions) {
    // The file name must match toolbarConfigurationName, "Test". The "default" list gives the
    // order of the toolbar and "items" describes the custom entries; the flexible space is a
    // standard item and needs no description.
    writeFile(resource(QStringLiteral("Toolbars/Test.json")), R"json({
        "default": ["ToggleSidebar", "NSToolbarFlexibleSpaceItem", "ShowInfo"],
        "items": {
            "ToggleSidebar": {"label": "Sidebar", "action": "toggleSidebar:", "navigational": true},
            "ShowInfo": {"label": "Info", "paletteLabel": "Show Info", "toolTip": "Show the inspector",
                         "action": "showInfo:", "visibilityPriority": 1000}
        }})json");
    useBundle();
    class Controller : public VAToolbarWindowController {
    public:
        QString toolbarConfigurationName() const override { return QStringLiteral("Test"); }
        // With saving on, an arrangement stored earlier could take the place of the default list
        // compared below.
        bool shouldAutosaveToolbarConfiguration() const override { return false; }
    };
    Controller controller;
    ASSERT_TRUE(controller.window());
    kit::Toolbar* toolbar = controller.toolbar();
    ASSERT_TRUE(toolbar);
    // The identifier is built from the configuration name followed by " Toolbar".
    EXPECT_EQ(toolbar->identifier(), QStringLiteral("Test Toolbar"));
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{QStringLiteral("ToggleSidebar"), kit::ToolbarFlexibleSpaceItemIdentifier,
                           QStringLiteral("ShowInfo")}));
    kit::ToolbarItem* info = toolbar->itemWithIdentifier(QStringLiteral("ShowInfo"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->label(), QStringLiteral("Info"));
    EXPECT_EQ(info->paletteLabel(), QStringLiteral("Show Info"));
    EXPECT_EQ(info->action(), QStringLiteral("showInfo:"));
    EXPECT_EQ(info->visibilityPriority(), 1000);
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("ToggleSidebar"))->isNavigational());
    EXPECT_TRUE(controller.allowedItemIdentifiers(*toolbar).contains(QStringLiteral("ShowInfo")));
}

// The passphrase prompt test also expects the literal "Cancel" from a button made with VACancel,
// so a changed text has to be changed there as well.
TEST(VAOKTest, StandardTexts) {
    EXPECT_EQ(VAOK(), QStringLiteral("OK"));
    EXPECT_EQ(VACancel(), QStringLiteral("Cancel"));
}

} // namespace
