/*
 * Drives the application object, its controller and the document controller from launch to quit
 * and reads the outcome back from menus, documents and presented dialogs. The fixture rebuilds the
 * three objects for each of its tests, because the application, the preferences, the plug-ins
 * folder and the run loop are shared by the whole process. A test first sets preferences, plug-ins
 * and scripted dialog answers, then launches or sends an action, then lets the responder settle
 * before it checks. Answers have to be queued before the step that raises the dialog. Tests that
 * need a real window register the real document class over the test one; two tests at the end of
 * their groups need no fixture.
 */
#include "App/Application/AppleEventManager.h"
#include "App/Application/TLAboutPanelController.h"
#include "App/Application/TLApplication.h"
#include "App/Application/TLController.h"
#include "App/Application/TLLaunch.h"
#include "App/Application/TLSecurityScopedBookmarkCache.h"
#include "App/Collaboration/CollaborationClientSetup.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/LinkBack/LinkBack.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"
#include "Frameworks/VeskJS/PlugInActionKeyboardShortcuts.h"
#include "Frameworks/VeskJS/VJSMenuController.h"
#include "Frameworks/VeskJS/VJSURLDownloader.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/AppTestSupport.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QTextBrowser>

namespace {

// The objects are held by pointer so that they can be made after the shared state is reset and
// destroyed in a fixed order. The plug-in install test also calls TearDown and SetUp itself, so
// both have to work repeatedly within one test.
class TLControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared instances outlive a test, so they are reset before the new objects are made.
        kit::Application::shared().resetForTesting();
        kit::DocumentController::resetSharedForTesting();
        // A value left by an earlier test would change what launch does. With both removed, the
        // registered defaults apply, and a test that wants another value sets it between here and
        // launch.
        kit::UserDefaults::standard().removeValue(QStringLiteral("GroupActivitiesCollaboration"));
        kit::UserDefaults::standard().removeValue(QStringLiteral("AppearanceKind"));
        // The folder is emptied before the reload; the other way round, the plug-ins of an earlier
        // test would still be listed.
        QDir(TLDocumentController::pluginsFolderPath()).removeRecursively();
        TLXSLPlugin::reloadPlugins();
        application = std::make_unique<TLApplication>();
        controller = std::make_unique<TLController>();
        documents = std::make_unique<TLDocumentController>();
        registerTestDocumentClass(*documents);
        // Errors then appear among the responder's presentations, which is how the open request
        // test counts its alerts.
        kit::ModalPresenter::shared().installAsErrorPresenter();
        kit::Application::shared().setDelegate(controller.get());
        folder = kit::TemporaryDirectory::make();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use the
        // folder without checking it again.
        ASSERT_TRUE(folder);
    }
    void TearDown() override {
        // The application holds a plain pointer to the controller, so it is cleared before the
        // controller is destroyed. The objects then go in the reverse order of their making.
        kit::Application::shared().setDelegate(nullptr);
        documents.reset();
        kit::DocumentController::resetSharedForTesting();
        controller.reset();
        application.reset();
        kit::Application::shared().resetForTesting();
        // The main run loop is shared by the process too, and is reset once the objects that used
        // it are gone.
        kit::RunLoop::main().resetForTesting();
    }

    // Kept apart from SetUp so that a test can set preferences, add plug-ins or queue answers
    // first. The requests are the files the application is started with; without any, launch shows
    // the open panel.
    void launch(const QList<QUrl>& requests = {}) {
        kit::Application::shared().finishLaunching(requests);
        responder.settle();
    }
    // Null both when no item has the title and when the item has no submenu, so callers assert the
    // result or rely on a menu that launch is known to build.
    kit::Menu* menuTitled(const QString& title) const {
        kit::MenuItem* item = kit::Application::shared().mainMenu()->itemWithTitle(title);
        return item ? item->submenu() : nullptr;
    }
    // Counts panels presented since the responder was last cleared, including those already
    // closed. Expected numbers therefore grow through a test and do not tell how many are up.
    int openPanelsShown() const {
        int count = 0;
        for (const auto& p : responder.presentations())
            count += p.kind == kit::Presentation::Kind::OpenPanel;
        return count;
    }
    // Writes the Info.json and answers the folder around it: for "Web.tlxsl" the result is the
    // Web.tlxsl folder inside the temporary one, which is what a user would open.
    QString makePlugin(const QString& name, const QByteArray& info = "{}") {
        return QFileInfo(writeTestFile(*folder, name + QStringLiteral("/Info.json"), info)).path();
    }

    // A direct member, unlike the others, so its queue and its presentations survive a TearDown
    // and SetUp inside a test; such a test has to clear it.
    kit::TestResponder responder;
    std::unique_ptr<TLApplication> application;
    std::unique_ptr<TLController> controller;
    std::unique_ptr<TLDocumentController> documents;
    std::unique_ptr<kit::TemporaryDirectory> folder;
};

// No answer is queued, so the start-up panel ends as cancelled. The last two expectations rest on
// that.
TEST_F(TLControllerTest, LaunchSetsUpTheMainMenuAndShowsTheOpenPanel) {
    launch();
    const TLMainMenu& menu = controller->mainMenu();
    kit::MenuItem* sortOnceHolder = menu.sortOnceMenu->itemInSupermenu();
    EXPECT_EQ(sortOnceHolder->action(), QStringLiteral("doNothing_sortOnce:"));
    EXPECT_EQ(sortOnceHolder->target(), nullptr);
    // Hidden because SetUp removed the preference and its registered default is false.
    EXPECT_TRUE(menu.collaborateMenuItem->isHidden());
    EXPECT_EQ(menu.linkBackEditMenuItem->title(), LinkBackEditNoneMenuTitle());
    EXPECT_EQ(menu.keepSortedMenu->delegate(), controller.get());

    // No plug-in offers help: neither the placeholder nor the separator above it is left.
    kit::Menu* help = menuTitled(QStringLiteral("Help"));
    // Fatal, since the next lines dereference the menu.
    ASSERT_TRUE(help);
    EXPECT_EQ(help->itemWithTitle(QStringLiteral("Plug-In Help")), nullptr);
    EXPECT_FALSE(help->itemAtIndex(help->numberOfItems() - 1)->isSeparatorItem());
    // The automation menu sits before Help.
    kit::Menu* main = kit::Application::shared().mainMenu();
    // Neighbouring positions are compared, not fixed ones, so menus added further left do not
    // disturb the check.
    EXPECT_EQ(main->indexOfItem(main->itemWithTitle(VJSMenuController::menuTitle())) + 1,
              main->indexOfItem(main->itemWithTitle(QStringLiteral("Help"))));

    EXPECT_TRUE(controller->attachmentBookmarkCache());
    EXPECT_EQ(VJSURLDownloader::urlScheme(), QStringLiteral("org.tandrel.Tandrel"));
    EXPECT_TRUE(CollaborationClientSetup::isWatchingGroupActivities());
    EXPECT_TRUE(AppleEventManager::shared().hasEventHandler(AppleEventManager::fourCharCode("ascr"),
                                                            AppleEventManager::fourCharCode("cmnt")));
    // Launch shows the open panel rather than an untitled document; cancelled with nothing open, it leaves an
    // untitled one, since without a window there is no menu bar to go on from.
    EXPECT_EQ(openPanelsShown(), 1);
    EXPECT_EQ(documents->documents().size(), 1);
}

TEST_F(TLControllerTest, CollaborateIsShownWhenThePreferenceIsOnBeforeLaunch) {
    // Set after SetUp has removed the value and before launch, where the menu item's visibility is
    // decided.
    kit::UserDefaults::standard().setValue(QStringLiteral("GroupActivitiesCollaboration"), true);
    launch();
    EXPECT_FALSE(controller->mainMenu().collaborateMenuItem->isHidden());
}

TEST_F(TLControllerTest, PluginHelpItemsReplaceThePlaceholder) {
    // The plug-in is written straight into the plug-ins folder, past the install dialogs. Its
    // Info.json names two help pages, one inside its Resources and one that climbs out with
    // "../x", so exactly one item may reach the menu.
    const QString plugin =
        kit::Paths::appendingPathComponent(TLDocumentController::pluginsFolderPath(), QStringLiteral("Web.tlxsl"));
    ASSERT_TRUE(kit::FileSystem::createDirectory(plugin));
    ASSERT_TRUE(
        kit::FileSystem::writeAtomically(plugin + QStringLiteral("/Info.json"),
                                         R"({"CFBundleIdentifier": "org.example.web", "CFBundleName": "Web Page",
            "TLXSLHelp": [{"title": "Web Page Help", "page": "help.html"}, {"title": "Escape", "page": "../x"}]})"));
    ASSERT_TRUE(kit::FileSystem::createDirectory(plugin + QStringLiteral("/Resources")));
    ASSERT_TRUE(kit::FileSystem::writeAtomically(plugin + QStringLiteral("/Resources/help.html"), "<p>help</p>"));
    // SetUp read the folder while it was empty, so it has to be read again, and before launch
    // fills the Help menu.
    TLXSLPlugin::reloadPlugins();
    launch();
    kit::Menu* help = menuTitled(QStringLiteral("Help"));
    kit::MenuItem* last = help->itemAtIndex(help->numberOfItems() - 1);
    EXPECT_EQ(last->title(), QStringLiteral("Web Page Help"));
    // The separator directly above the single item shows that the placeholder was replaced and
    // that nothing else was added.
    EXPECT_TRUE(help->itemAtIndex(help->numberOfItems() - 2)->isSeparatorItem());
    EXPECT_EQ(help->itemWithTitle(QStringLiteral("Escape")), nullptr); // a page outside the plug-in is not offered
    // The plug-in's identifier also serves as a document type, with the bundle name as its display
    // name.
    EXPECT_EQ(documents->displayNameForType(QStringLiteral("org.example.web")), QStringLiteral("Web Page"));
}

// The count is followed step by step: 1 from launch, 2 with the panel begun here, still 2 after a
// request while that panel is up, and 3 after a request once it is cancelled.
TEST_F(TLControllerTest, AnUntitledFileShowsTheOpenPanelOnlyWhenNoneIsUp) {
    launch();
    EXPECT_EQ(openPanelsShown(), 1);
    auto panel = kit::OpenPanel::openPanel();
    // No settle comes between this and the request, so the request meets a panel that is still up.
    // It is answered with true all the same.
    documents->beginOpenPanel(*panel, {}, {});
    EXPECT_TRUE(controller->applicationOpenUntitledFile(kit::Application::shared()));
    EXPECT_EQ(openPanelsShown(), 2); // the one begun above, nothing more
    panel->cancel();
    responder.settle();
    EXPECT_TRUE(controller->applicationOpenUntitledFile(kit::Application::shared()));
    responder.settle();
    EXPECT_EQ(openPanelsShown(), 3);
    EXPECT_EQ(documents->documents().size(), 1) << "the launch panel's untitled document, and no other";
}

TEST_F(TLControllerTest, OnlyTheStartUpPanelLeavesAnUntitledDocument) {
    // A file chosen in the start-up panel opens alone.
    const QString notes = writeTestFile(*folder, QStringLiteral("notes.tloutline"), "notes");
    // Queued before launch, because launch itself raises the panel that takes this answer.
    responder.answer(kit::TestAnswer::ok({QUrl::fromLocalFile(notes)}));
    launch();
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_EQ(documents->documents().front()->fileURL(), QUrl::fromLocalFile(notes));

    // With every document closed, a panel the user opens and cancels leaves nothing.
    documents->documents().front()->close();
    ASSERT_TRUE(documents->documents().isEmpty());
    // Nothing is queued for this panel, so it ends as cancelled like an unanswered start-up panel,
    // but here no untitled document may follow.
    kit::Application::shared().sendAction(QStringLiteral("openDocument:"), documents.get(), nullptr);
    responder.settle();
    EXPECT_TRUE(documents->documents().isEmpty());
}

// Each row is one call of openFiles. The last row mixes the outcomes: notes.tloutline gives true
// and a titled document, README gives false and an alert, theme.tltemplate gives true and an
// untitled document, so the replies are true, false, true and the three counts are 1 each.
TEST_F(TLControllerTest, OpenRequestsGetOneReplyEach) {
    launch();
    writeTestFile(*folder, QStringLiteral("README"), "text");
    writeTestFile(*folder, QStringLiteral("theme.tltemplate"), "template");
    writeTestFile(*folder, QStringLiteral("notes.tloutline"), "notes");
    // It has the same extension as notes.tloutline, so its type is accepted and the failure comes
    // only from reading the contents.
    writeTestFile(*folder, QStringLiteral("broken.tloutline"), "unreadable");
    // Replies are listed in the order of the files. A document counts as untitled when it has no
    // file URL, which is what opening a template must produce.
    struct Case {
        const char* name;
        QStringList files;
        QList<bool> replies;
        int untitled;
        int titled;
        int alerts;
    };
    const QList<Case> cases = {
        {"no extension", {"README"}, {false}, 0, 0, 1}, // nothing else would tell the user
        {"template", {"theme.tltemplate"}, {true}, 1, 0, 0},
        {"other file", {"notes.tloutline"}, {true}, 0, 1, 0},
        {"failed open", {"broken.tloutline"}, {false}, 0, 0, 1},
        {"several", {"notes.tloutline", "README", "theme.tltemplate"}, {true, false, true}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Documents and presentations of the previous row are dropped, so the counts below belong
        // to this row alone.
        for (const auto& document : documents->documents())
            documents->removeDocument(document.get());
        responder.clear();
        // The controller's list of replies keeps growing over the rows, so only the part after
        // this position is compared.
        const int repliesBefore = controller->sentOpenReplies().size();
        QStringList paths;
        for (const QString& file : c.files)
            paths.append(folder->filePath(file));
        controller->openFiles(kit::Application::shared(), paths);
        responder.settle();

        EXPECT_EQ(controller->sentOpenReplies().mid(repliesBefore), c.replies);
        int untitled = 0, titled = 0;
        // The conditional yields one of the two counters itself, and the increment applies to that
        // one.
        for (const auto& document : documents->documents())
            ++(document->fileURL().isEmpty() ? untitled : titled);
        EXPECT_EQ(untitled, c.untitled);
        EXPECT_EQ(titled, c.titled);
        EXPECT_EQ(responder.presentations().size(), c.alerts); // an error is shown once
    }
}

TEST_F(TLControllerTest, AFileOnTheCommandLineOpensAtLaunchWithoutThePanel) {
    const QString path = writeTestFile(*folder, QStringLiteral("notes.tloutline"), "notes");
    // The file goes in as a launch request, yet it is answered through the same list of replies as
    // files opened later. The controller is new, so the whole list can be compared.
    launch({QUrl::fromLocalFile(path)});
    EXPECT_EQ(openPanelsShown(), 0);
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_EQ(controller->sentOpenReplies(), QList<bool>{true});
}

// The table separates two outcomes that are easy to mix up. In the last row the user agrees to
// install but keeps the existing plug-in: nothing is replaced, and the application still quits.
TEST_F(TLControllerTest, PluginFilesAskBeforeInstallingAndQuitOnlyAfterTheInstall) {
    const QString installed =
        kit::Paths::appendingPathComponent(TLDocumentController::pluginsFolderPath(), QStringLiteral("Web.tlxsl"));
    // The answers are button titles in the order the dialogs appear; the second dialog comes only
    // when a plug-in of that name exists. installsNew means the new contents are in place and the
    // source is gone.
    struct Case {
        const char* name;
        bool existing;
        QStringList answers;
        bool installsNew;
        bool terminates;
    };
    const QList<Case> cases = {
        {"cancel", false, {"Cancel"}, false, false},
        {"install into an empty folder", false, {"Install and Quit"}, true, true},
        {"install over an existing one", true, {"Install and Quit", "Replace"}, true, true},
        {"install, then keep the existing one", true, {"Install and Quit", "Cancel"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Quitting leaves the application terminated, so each row starts with a new one. SetUp
        // also empties the plug-ins folder, which removes what the previous row installed. The
        // framework's own SetUp and TearDown enclose the loop, so the calls stay paired.
        TearDown();
        SetUp();
        launch();
        // Drops the open panel that launch showed, so that the first presentation below is the
        // install question.
        responder.clear();
        if (c.existing) {
            ASSERT_TRUE(kit::FileSystem::createDirectory(installed));
            // The contents "old" and "new" tell the two plug-ins apart; a check that the file
            // exists could not, as it does in both of the last rows.
            ASSERT_TRUE(kit::FileSystem::writeAtomically(installed + QStringLiteral("/Info.json"), "old"));
        }
        const QString source = makePlugin(QStringLiteral("Web.tlxsl"), "new");
        bool installedAtQuit = false;
        for (const QString& answer : c.answers) {
            kit::TestAnswer scripted = kit::TestAnswer::button(answer);
            responder.answer(scripted);
        }
        controller->openFiles(kit::Application::shared(), {source});
        responder.settle();
        installedAtQuit = kit::FileSystem::readContents(installed + QStringLiteral("/Info.json")) == "new";

        // Even a cancelled install is answered with true: the request was dealt with, and the user
        // has already seen a dialog about it.
        EXPECT_EQ(controller->sentOpenReplies(), QList<bool>{true});
        // Fatal, because first() needs a list that is not empty.
        ASSERT_GE(responder.presentations().size(), 1);
        EXPECT_EQ(responder.presentations().first().messageText, QStringLiteral("Install Plugin"));
        EXPECT_EQ(responder.presentations().first().buttons,
                  (QStringList{QStringLiteral("Install and Quit"), QStringLiteral("Cancel")}));
        EXPECT_TRUE(responder.presentations().first().informativeText.contains(QStringLiteral("\"Web.tlxsl\"")));
        EXPECT_EQ(installedAtQuit, c.installsNew);
        // A plug-in is moved, not copied: the source remains exactly when nothing was installed.
        EXPECT_EQ(QFileInfo::exists(source), !c.installsNew);
        EXPECT_EQ(kit::Application::shared().hasTerminated(), c.terminates);
        // Clears the source a row may have left, so that the next row writes its own.
        QDir(source).removeRecursively();
    }
}

TEST_F(TLControllerTest, AppearanceFollowsThePreferenceAtOnce) {
    launch();
    struct Case {
        int kind;
        kit::Appearance expected;
    };
    // The order of the rows matters. The out of range 7 is expected to keep Light only because the
    // row before it set Light.
    const QList<Case> cases = {{2, kit::Appearance::Dark},
                               {1, kit::Appearance::Light},
                               {7, kit::Appearance::Light}, // out of range: unchanged
                               {0, kit::Appearance::System}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        kit::UserDefaults::standard().setValue(QStringLiteral("AppearanceKind"), c.kind);
        // Read right after the preference is set, with no settle between, so the change has to be
        // applied at once.
        EXPECT_EQ(kit::Application::shared().appearance(), c.expected);
    }
}

TEST_F(TLControllerTest, QuittingReviewsLinkBacksThenFlushesTheBookmarkCache) {
    // Time moves only when the test advances it, so the cache's delayed flush cannot run by itself
    // before the quit.
    kit::ManualClockScope time;
    launch();
    auto document = std::make_shared<TestOutlineDocument>();
    documents->addDocument(document);
    // One open LinkBack is enough to make quitting ask first.
    document->openLinkBacks = 1;

    // First attempt: Cancel has to stop the termination altogether.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    kit::Application::shared().terminate();
    EXPECT_FALSE(kit::Application::shared().hasTerminated());
    EXPECT_TRUE(responder.last().messageText.contains(QStringLiteral("has a LinkBack attachment open")));
    EXPECT_EQ(responder.last().buttons.first(), QStringLiteral("Review Document..."));

    TLSecurityScopedBookmarkCache* cache = controller->attachmentBookmarkCache();
    // With any earlier cache file gone, the file found at the end must have been written by
    // quitting.
    QFile::remove(cache->cacheFileURL().toLocalFile());
    cache->attemptToCacheBookmarkForFileURL(QUrl::fromLocalFile(writeTestFile(*folder, QStringLiteral("x.png"), "x")),
                                            document.get());
    // One second is not enough for the delayed flush. The assertion below makes sure there is
    // still something for the quit to write.
    time.advance(std::chrono::seconds(1));
    ASSERT_TRUE(cache->hasPendingFlush());

    responder.answer(kit::TestAnswer::button(QStringLiteral("Quit Anyway")));
    // No settle follows, so the flush has to be complete by the time terminate returns; a flush
    // merely scheduled would fail here.
    kit::Application::shared().terminate();
    EXPECT_TRUE(kit::Application::shared().hasTerminated());
    EXPECT_TRUE(QFileInfo::exists(cache->cacheFileURL().toLocalFile()));
    EXPECT_FALSE(cache->hasPendingFlush());
}

TEST_F(TLControllerTest, EveryActionClosesItsUndoGroups) {
    launch();
    kit::UndoManager undo;
    // The action opens an undo group and leaves it open. Only the code that sends actions can
    // bring the level back to 0.
    controller->addAction(QStringLiteral("groupingAction:"), [&](QObject*) { undo.beginUndoGrouping(); });
    // Actions can be sent through the application object or through the shared platform
    // application, and both routes have to close the groups. A group leaked by the first pass
    // would also show in the second.
    for (bool throughPlatform : {false, true}) {
        SCOPED_TRACE(throughPlatform);
        if (throughPlatform)
            kit::Application::shared().sendAction(QStringLiteral("groupingAction:"));
        else
            application->sendAction(QStringLiteral("groupingAction:"));
        EXPECT_EQ(undo.groupingLevel(), 0);
    }
}

TEST_F(TLControllerTest, MenuValidation) {
    launch();
    kit::MenuItem typewriter(QStringLiteral("Typewriter"), QStringLiteral("toggleTypewriterMode:"));
    kit::MenuItem intro(QStringLiteral("Intro"), QStringLiteral("showIntro:"));
    kit::MenuItem other(QStringLiteral("Other"), QStringLiteral("newDocument:"));
    // The setting is static and outlives the test, so the loop ends with false and leaves
    // typewriter mode off.
    for (bool typewriterMode : {true, false}) {
        TLOutlineView::setUseTypewriterMode(typewriterMode);
        EXPECT_TRUE(controller->validateMenuItem(typewriter));
        EXPECT_EQ(typewriter.state(), typewriterMode ? kit::ControlState::On : kit::ControlState::Off);
    }
    // The item is refused and also hidden by the validation itself, while an action such as
    // newDocument: is let through.
    EXPECT_FALSE(controller->validateMenuItem(intro));
    EXPECT_TRUE(intro.isHidden());
    EXPECT_TRUE(controller->validateMenuItem(other));
    EXPECT_FALSE(controller->shouldEnableSaveDocumentAsTemplate()); // no current document
}

// Runs without launch. The document is made from a class name and gets the default type, but the
// caller holds it alone: it is not listed and has no window.
TEST_F(TLControllerTest, ScriptingDocumentsAreNeitherAddedNorShown) {
    kit::Error error;
    auto document = TLApplication::newScriptingDocumentOfClass(TLDocumentController::DocumentClassName, &error);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->fileType(), documents->defaultType());
    EXPECT_TRUE(documents->documents().isEmpty());
    EXPECT_TRUE(document->windowControllers().isEmpty());
    // An unknown class name gives no document and fills in the error.
    EXPECT_FALSE(TLApplication::newScriptingDocumentOfClass(QStringLiteral("NoSuchClass"), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(TLControllerTest, AboutPanelShowsTheTagAndThanksLines) {
    controller->showAboutPanel();
    // The cast is unchecked, so the controller answered here must really be a
    // TLAboutPanelController.
    auto& panel = static_cast<TLAboutPanelController&>(controller->aboutPanelController());
    const QString html = panel.creditsView()->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("Your thoughts, in order.")));
    // The lines are compared as markup, since the help anchors inside the links matter as much as
    // the words.
    EXPECT_TRUE(panel.thanksLine().startsWith(QStringLiteral("Thanks to <a href='help:anchor:multimarkdown'>")));
    EXPECT_TRUE(panel.thanksLine().endsWith(QStringLiteral("<a href='help:anchor:linkback'>LinkBack</a>.")));
    panel.panel()->close();
}

} // namespace

namespace {

TEST(TLLaunch, RegistersTheBundleDefaults) {
    // These are the values that hold once the fixture has removed the preferences: 0 for the
    // system appearance and false for a hidden Collaborate item.
    TLLaunch::registerDefaults();
    auto& defaults = kit::UserDefaults::standard();
    EXPECT_EQ(defaults.registeredDefault(QStringLiteral("AppearanceKind")).toInt(), 0);
    EXPECT_EQ(defaults.registeredDefault(QStringLiteral("GroupActivitiesCollaboration")).toBool(), false);
    EXPECT_FALSE(defaults.registeredDefault(QStringLiteral("VCCCrashReportAddress")).toString().isEmpty());
    EXPECT_EQ(kit::Bundle::mainBundle()->bundleIdentifier(), QStringLiteral("org.tandrel.Tandrel"));
    EXPECT_TRUE(kit::Bundle::mainBundle()->urlSchemes().contains(QStringLiteral("tandrel")));
}

} // namespace

// The delegate is asked twice, first without a main document window and then with one. The stale
// items show that a menu is rebuilt on each request and not merely added to.
TEST_F(TLControllerTest, SortingAndColumnsMenusAreFilledByTheMainDocumentWindow) {
    launch();
    const TLMainMenu& menu = controller->mainMenu();
    ASSERT_EQ(menu.showColumnsMenu->delegate(), controller.get());
    // No document window: the sorting menus are emptied, the columns menu keeps only its fixed items.
    menu.keepSortedMenu->addItem(QStringLiteral("stale"), QString());
    menu.showColumnsMenu->addItem(QStringLiteral("stale"), QString());
    controller->menuNeedsUpdate(*menu.keepSortedMenu);
    EXPECT_EQ(menu.keepSortedMenu->numberOfItems(), 0);
    // The three fixed items remain and the stale one is gone. Further down, more than three means
    // that the window has added its columns.
    EXPECT_EQ(menu.showColumnsMenu->numberOfItems(), 3);

    // From here a real document with a real window is needed, which the fixture's test class does
    // not stand in for.
    TLDocument::registerDocumentClass(*documents);
    auto document = std::make_shared<TLDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutline()));
    documents->addDocument(document);
    // The window controller exists only after this call, which is why the pointer is fetched and
    // asserted afterwards.
    document->makeWindowControllers();
    TLWindowController* window = document->windowController();
    ASSERT_TRUE(window);
    window->window()->show();
    window->window()->makeMainWindow();
    responder.settle();
    // The delegate looks for the main window, so without this the checks below would run against
    // no window at all.
    ASSERT_EQ(kit::Application::shared().mainWindow(), window->window());

    controller->menuNeedsUpdate(*menu.keepSortedMenu);
    controller->menuNeedsUpdate(*menu.sortOnceMenu);
    controller->menuNeedsUpdate(*menu.showColumnsMenu);
    EXPECT_EQ(menu.keepSortedMenu->itemAtIndex(0)->action(), QStringLiteral("clearSorting:"));
    EXPECT_GT(menu.sortOnceMenu->numberOfItems(), 0);
    EXPECT_EQ(menu.sortOnceMenu->itemAtIndex(0)->action(), QStringLiteral("sortSelectionByColumn:"));
    EXPECT_GT(menu.showColumnsMenu->numberOfItems(), 3);
    EXPECT_EQ(menu.showColumnsMenu->itemAtIndex(1)->action(), QStringLiteral("hideColumns:"));
    // Closed while the controllers still exist, and settled so that the work the close leaves
    // behind runs before TearDown.
    document->close();
    responder.settle();
}

TEST_F(TLControllerTest, ShareIsEnabledExactlyWhenTheMainDocumentWindowOffersSomething) {
    launch();
    const TLMainMenu& menu = controller->mainMenu();
    ASSERT_EQ(menu.fileMenu->delegate(), controller.get());
    // Stale items of a closed window do not enable it.
    menu.shareMenuItem->submenu()->addItem(QStringLiteral("stale"), QString());
    // Enabled by hand, so that the disabled state below can only come from the delegate.
    menu.shareMenuItem->setEnabled(true);
    controller->menuNeedsUpdate(*menu.fileMenu);
    EXPECT_FALSE(menu.shareMenuItem->isEnabled());

    TLDocument::registerDocumentClass(*documents);
    auto document = std::make_shared<TLDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutline()));
    documents->addDocument(document);
    document->makeWindowControllers();
    TLWindowController* window = document->windowController();
    ASSERT_TRUE(window);
    window->window()->show();
    window->window()->makeMainWindow();
    responder.settle();
    controller->menuNeedsUpdate(*menu.fileMenu);
    kit::Menu* share = menu.shareMenuItem->submenu();
    EXPECT_EQ(share->itemWithTitle(QStringLiteral("stale")), nullptr);
    // What can be shared is not fixed, so the enabled state is compared with whether the submenu
    // has items and not with an expected number.
    EXPECT_EQ(menu.shareMenuItem->isEnabled(), share->numberOfItems() > 0);
    document->close();
    responder.settle();
}

// The Font menu's traits follow the key window's outline view while it (or its cell editor) has the focus.
TEST_F(TLControllerTest, FontMenuTraitItemsFollowTheOutlineViewWhileItHasTheFocus) {
    launch();
    const TLMainMenu& menu = controller->mainMenu();
    ASSERT_EQ(menu.fontMenu->delegate(), controller.get());
    TLDocument::registerDocumentClass(*documents);
    auto document = std::make_shared<TLDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutline()));
    TLOutline* outline = document->outline();
    // The outline gets one row, because traits apply to a selection. It is row 0 in the view, so
    // the pointer kept here can later tell whether Ctrl+B reached it.
    TLItem::Ptr row = TLItem::create(outline->baseSchema());
    row->setValueFromDisplayString(QStringLiteral("One"), outline->baseSchema()->outlineColumn());
    outline->rootItem()->importerAppendChildItem(row);
    documents->addDocument(document);
    document->makeWindowControllers();
    TLWindowController* window = document->windowController();
    ASSERT_TRUE(window);
    window->window()->show();
    window->window()->makeKeyAndOrderFront(nullptr);
    responder.settle();
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    ASSERT_GT(view->numberOfRows(), 0);
    view->selectRow(0);
    kit::MenuItem* bold = menu.fontMenu->itemWithTitle(QStringLiteral("Bold"));
    kit::MenuItem* italic = menu.fontMenu->itemWithTitle(QStringLiteral("Italic"));
    ASSERT_TRUE(bold && italic);
    // Imitates opening the menu by emitting the signals of a popup without showing one. Both items
    // are disabled first, so an enabled item afterwards was enabled by the opening.
    const auto open = [&] {
        bold->setEnabled(false);
        italic->setEnabled(false);
        emit menu.fontMenu->aboutToShow();
        emit menu.fontMenu->aboutToHide();
    };

    ASSERT_TRUE(window->window()->makeFirstResponder(view));
    open();
    EXPECT_TRUE(bold->isEnabled());
    EXPECT_TRUE(italic->isEnabled());
    // The focus is unchanged, so only the locked outline can account for the disabled item.
    document->outline()->setIsEditable(false);
    open();
    EXPECT_FALSE(bold->isEnabled()) << "a locked outline takes no traits";
    document->outline()->setIsEditable(true);

    // Elsewhere the items are left to ordinary validation: nothing in the chain takes them.
    ASSERT_TRUE(window->window()->makeFirstResponder(window->searchField()));
    open();
    EXPECT_FALSE(bold->isEnabled());
    // The opposite starting state: above, a disabled item stayed disabled, and here an enabled one
    // has to stay enabled. The delegate is called directly because the open helper would disable
    // the item first.
    bold->setEnabled(true);
    controller->menuWillOpen(*menu.fontMenu);
    EXPECT_TRUE(bold->isEnabled()) << "without the outline view's focus the delegate changes nothing";

    // The keys of the menus the controller is the delegate of reach their items.
    ASSERT_TRUE(window->window()->makeFirstResponder(view));
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    responder.settle();
    EXPECT_TRUE(row->style()->isBold()) << "Ctrl+B from the Font menu";
    // Making the row bold changed the document. With the change count cleared, Ctrl+W can close
    // the window without asking about saving.
    document->updateChangeCount(kit::ChangeType::Cleared);
    // Closing may delete the window. The guarded pointer then turns null, so the check accepts a
    // deleted window as well as a hidden one.
    QPointer<kit::Window> host = window->window();
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    responder.settle();
    EXPECT_TRUE(!host || !host->isVisible()) << "Ctrl+W from the File menu";
    document->close();
    responder.settle();
}

TEST_F(TLControllerTest, PlugInActionShortcutsAreEditedWithTheShortcutRecorder) {
    launch();
    const PlugInActionShortcutEditor* editor = PlugInActionKeyboardShortcuts::editorImplementation();
    // The editor is known only by its interface, so the cast checks which implementation is in
    // place after launch.
    ASSERT_TRUE(dynamic_cast<const ShortcutRecorderEditor*>(editor));
    std::optional<SRShortcut> recorded;
    QWidget parent;
    parent.show();
    // The control starts without a shortcut and reports through the callback, which fills the
    // optional above. The cast gives null if the editor makes some other widget.
    auto* control = qobject_cast<SRRecorderControl*>(
        editor->makeEditor(&parent, std::nullopt, [&](const std::optional<SRShortcut>& value) { recorded = value; }));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->parent(), &parent);
    ASSERT_TRUE(control->beginRecording());
    // The scan code is the kernel's key code plus 8, as X11 and xkb number keys: K is 37 there, so
    // 45 is sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, KEY_K + 8, 0, 0, QStringLiteral("k"));
    // Delivered directly and not queued, so the callback has run when this returns.
    QApplication::sendEvent(control, &press);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(SRRecorderControl::displayString(recorded), QStringLiteral("Ctrl+K"));
    EXPECT_EQ(control->objectValue(), recorded);
}

// The placement is a static calculation on rectangles, so it is tested with plain numbers and
// without windows.
TEST(TLControllerPlacement, KeyboardShortcutsGoOverTheRequestingWindow) {
    const QRect window(100, 200, 800, 600); // a 30-pixel title bar over 570 of content
    // The origin in the case names is the bottom left corner. At (300, 100) with height 300 it is
    // (300, 400), inside the window, so that panel stays although its top is above. At (50, 250)
    // it is (50, 550), left of the window's edge at 100, so that one moves.
    struct Case {
        const char* name;
        QRect windowFrame;
        QRect shortcuts;
        // The new top left corner, or nothing to leave the panel alone. Across, the window's
        // centre 100 + 400 less half the panel's 400 gives 300. Down, the title bar is 600 - 570 =
        // 30 high and ends at 230, and the panel starts 5 above that, at 225.
        std::optional<QPoint> expected;
    } cases[] = {
        {"inside stays", window, QRect(300, 400, 400, 300), std::nullopt},
        {"outside is centred over the bottom of the title bar", window, QRect(1500, 50, 400, 300),
         QPoint(100 + 400 - 200, 225)},
        {"overlapping but with its origin outside moves", window, QRect(50, 250, 400, 300), QPoint(300, 225)},
        {"top-left outside but origin inside stays", window, QRect(300, 100, 400, 300), std::nullopt},
        {"no window stays", QRect(), QRect(1500, 50, 400, 300), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLController::keyboardShortcutsTopLeftAboveWindow(c.windowFrame, 570, c.shortcuts), c.expected)
            << c.name;
}

TEST_F(TLControllerTest, HelpWelcomeOpensTheShippedSampleOnceAndBringsItForward) {
    launch();
    // The sample is opened through the document controller, which has to make a real TLDocument
    // for its title to be read.
    TLDocument::registerDocumentClass(*documents);
    kit::MenuItem* welcome = menuTitled(QStringLiteral("Help"))->itemWithTitle(QStringLiteral("Welcome"));
    ASSERT_TRUE(welcome);
    // Launch has already left an untitled document, so the counts are taken relative to this.
    const size_t before = documents->documents().size();
    ASSERT_TRUE(kit::Application::shared().sendAction(welcome->action(), nullptr, welcome));
    responder.settle();
    ASSERT_EQ(documents->documents().size(), before + 1);
    auto document = std::dynamic_pointer_cast<TLDocument>(documents->documents().back());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->outline()->outlineTitle(), QStringLiteral("Welcome to Tandrel"));
    // Opened from a writable copy, so it can be saved like any other document.
    EXPECT_TRUE(QFileInfo(document->fileURL().toLocalFile()).isWritable());

    kit::Window* other = nullptr;
    // A second document is shown on top of the sample. Without it the sample would already be in
    // front, and bringing it forward could not be seen.
    auto second = std::make_shared<TLDocument>();
    ASSERT_TRUE(second->initWithType(TLUTI::tloutline()));
    documents->addDocument(second);
    second->makeWindowControllers();
    second->showWindows();
    other = second->windowController()->window();
    responder.settle();
    // Checks that the sample is really covered before the action is sent again.
    ASSERT_NE(kit::Application::shared().orderedWindows().value(0), document->windowController()->window());
    ASSERT_NE(other, nullptr);

    ASSERT_TRUE(kit::Application::shared().sendAction(welcome->action(), nullptr, welcome));
    responder.settle();
    // The two are the sample and the second document; a sample opened twice would make it three.
    EXPECT_EQ(documents->documents().size(), before + 2);
    EXPECT_EQ(kit::Application::shared().orderedWindows().value(0), document->windowController()->window());

    // A name with no resource opens nothing.
    controller->_showDocumentNamed(QStringLiteral("No Such Document"));
    responder.settle();
    EXPECT_EQ(documents->documents().size(), before + 2);
    second->close();
    document->close();
    responder.settle();
}
