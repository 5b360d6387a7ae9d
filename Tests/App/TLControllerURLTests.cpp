/*
 * Drives the program's custom-scheme links through its controller and checks what opens, what the
 * user is asked and which error comes back. A fixture builds the application and controller,
 * records outgoing URLs instead of opening them, and works with a scripted responder that stands
 * in for the user. The usual path is to queue the answers, dispatch a link, call settle() so that
 * deferred work runs, and then inspect the recorded presentations and open documents. Answers must
 * be queued before the action that consumes them. Two aliases reuse the fixture for the template
 * save sheet and for finding documents by path.
 */
#include "App/Application/TLApplication.h"
#include "App/Application/TLController.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLRuntimeConfiguration.h"
#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskJS/VJSHandleInstallScriptURL.h"
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"
#include "Frameworks/VeskJS/VJSVeskLinkSupport.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistryView.h"
#include "Frameworks/VeskUI/VUIErrorReporting.h"
#include "Platform/Kit/ErrorRecovery.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "App/Documents/TLDocumentController.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DockMenu.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

// Compared as a whole message. Several tests expect a count of zero for this text and would pass
// if the wording changed, so the test for an unknown row, which expects exactly one, is what keeps
// the constant honest.
const QString notAvailable = QStringLiteral("The linked row is not available.");

// Adds the application, its controller and a scratch folder to the document window fixture. Tests
// reach the controller in two ways: through its static functions, and through appController where
// the recorders or the delegate matter.
class TLControllerURLTest : public DocumentWindowTest {
protected:
    // The order matters. The shared application is reset before a new TLApplication is built, the
    // base fixture runs once that exists, and the controller becomes the delegate last.
    void SetUp() override {
        kit::Application::shared().resetForTesting();
        application = std::make_unique<TLApplication>();
        DocumentWindowTest::SetUp();
        appController = std::make_unique<TLController>();
        kit::Application::shared().setDelegate(appController.get());
        // Both openers are replaced by recorders, so a test can look at the URLs and no browser or
        // help viewer starts.
        appController->setURLOpener([this](const QUrl& url) { desktopOpened.append(url); });
        VAApplication::shared().setHelpOpener([this](const QUrl& url) { helpShown.append(url); });
        // The registry is reached through a static function and so outlives a single test. Without
        // this loop, folders connected by an earlier test would show up in the folder counts and
        // template lists of the next.
        for (const VUIConnectedFolder& folder : TLController::folderRegistry().folders())
            TLController::folderRegistry().removeFolder(folder.identifier);
        // The install test expects its first declined request to leave no Tidy.js, which holds
        // only if no earlier run left one behind.
        QDir(VJSHandleInstallScriptURL::plugInsFolder()).removeRecursively();
        temporary = kit::TemporaryDirectory::make();
        ASSERT_TRUE(temporary);
    }
    // The delegate was set from appController.get(), a plain pointer that owns nothing, so it is
    // cleared before the controller is destroyed. The controller goes before the application, the
    // reverse of SetUp.
    void TearDown() override {
        DocumentWindowTest::TearDown();
        kit::Application::shared().setDelegate(nullptr);
        appController.reset();
        application.reset();
        kit::Application::shared().resetForTesting();
        kit::RunLoop::main().resetForTesting();
    }
    // Calls the static form of openURL, which reports an unhandled link by returning false and
    // filling the error. The member form, used in one test, differs in that it sends foreign
    // schemes to the desktop. The error may be left out.
    static bool dispatch(const QString& url, kit::Error* error = nullptr) {
        return TLController::openURL(QUrl(url), QString(), error);
    }
    // Adds 0 or 1 for each recorded presentation. The record grows until responder.clear(), so
    // loops that expect an exact count clear it in each pass.
    int alertsTitled(const QString& text) const {
        int count = 0;
        for (const auto& p : responder.presentations())
            count += p.messageText == text;
        return count;
    }
    // Creates the folder as well as naming it. A repeated call with the same name is harmless,
    // since mkpath succeeds on a folder that exists.
    QString folderPath(const QString& name) const {
        const QString path = QDir(temporary->path()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // A saved, closed document in a connected folder; answers a link to its second row.
    QUrl savedLinkedDocument(QString* rowIdentifier = nullptr) {
        const QString folder = folderPath(QStringLiteral("Shared"));
        auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
        // Read while the document is open; the link built below needs it after the document has
        // been closed.
        const QString identifier = row(*document, 1)->identifier();
        const QString file = QDir(folder).filePath(QStringLiteral("Plan.tloutline"));
        EXPECT_TRUE(saveAsOutline(*document, file).isNull());
        document->close();
        // The fixture's list holds a reference too. Closing, clearing the list and settling
        // together give the state the callers rely on: a file on disk with no open document for
        // it.
        documents.clear();
        settle();
        // The link can be made only for a file in a connected folder, so the folder is registered
        // first. The result carries the row as a query item, row=<identifier>.
        TLController::folderRegistry().addFolder(folder, {VUIConnectedFolderUse::Documents});
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("row"), identifier);
        if (rowIdentifier)
            *rowIdentifier = identifier;
        return TLController::folderRegistry().veskLinkForFileURL(QUrl::fromLocalFile(file), query);
    }
    // Matches the path text exactly, without resolving symbolic links, so callers must pass the
    // same spelling the document has. The answer is null when nothing matches and also when the
    // match is not a TLDocument.
    std::shared_ptr<TLDocument> openDocumentAt(const QString& file) const {
        for (const auto& document : kit::DocumentController::shared().documents())
            if (document->fileURL().toLocalFile() == file)
                return std::dynamic_pointer_cast<TLDocument>(document);
        return nullptr;
    }

    // Created in SetUp rather than on construction, because the shared application has to be reset
    // beforehand.
    std::unique_ptr<TLApplication> application;
    std::unique_ptr<TLController> appController;
    std::unique_ptr<kit::TemporaryDirectory> temporary;
    QList<QUrl> desktopOpened;
    // Holds the resolved page, a local file URL that may carry a fragment, not the link that asked
    // for it.
    QList<QUrl> helpShown;
};

// QUrl lowercases the scheme while parsing, so TANDREL:/help is accepted. Paths keep their case
// and must match in full: /HELP and /help/extra are both refused.
TEST_F(TLControllerURLTest, TheDispatcherDecidesByTheExactPathOfEitherScheme) {
    const struct {
        // One row holds the link, the value openURL returns and whether a help page opens. A true
        // result does not imply help: /contact-vesk is accepted and opens none.
        const char* url;
        bool result;
        bool showsHelp;
    } cases[] = {
        {"tandrel:/help?links.html", true, true},
        {"TANDREL:/help", true, true},
        {"org.tandrel.Tandrel:/help?anchor:LinkedRows", true, true},
        {"tandrel:/contact-vesk", true, false},
        {"tandrel:/script-callback?token=secret", true, false},
        {"tandrel:/help/extra", false, false},
        {"tandrel:/HELP", false, false},
        {"tandrel:/collaboration", true, false},
        {"tandrel:/collaboration/more", false, false},
        {"tandrel:/run-script/more", false, false},
        {"tandrel:/", false, false},
        {"tandrel:/change-preference?NotRegistered=YES", false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.url);
        // showsHelp is compared with whether the list is empty, so a page left from the previous
        // case would make the next one fail.
        helpShown.clear();
        kit::Error error;
        EXPECT_EQ(dispatch(QString::fromLatin1(test.url), &error), test.result);
        // Return value and error have to agree: a handled link leaves the error null, a refused
        // one fills it.
        EXPECT_EQ(error.isNull(), test.result);
        EXPECT_EQ(!helpShown.isEmpty(), test.showsHelp);
    }
    // Checked once for the whole table. Even the refused links raise no dialog, because the caller
    // gets the error and decides how to show it.
    EXPECT_TRUE(responder.presentations().isEmpty());
}

// A foreign scheme and one of our own with an unknown path give the same error. The suggestion
// names only the scheme, so tandrel:/help/extra yields: Tandrel does not handle "tandrel" URLs.
TEST_F(TLControllerURLTest, UnsupportedURLsFailWithTheInvalidURLError) {
    for (const char* url : {"http://example.org/open", "tandrel:/help/extra"}) {
        SCOPED_TRACE(url);
        const QUrl given(QString::fromLatin1(url));
        kit::Error error;
        EXPECT_FALSE(TLController::openURL(given, QString(), &error));
        EXPECT_EQ(error.domain(), kit::URLErrorDomain);
        EXPECT_EQ(error.code(), -1002);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid URL"));
        EXPECT_EQ(error.localizedRecoverySuggestion(),
                  QStringLiteral("Tandrel does not handle \"%1\" URLs").arg(given.scheme()));
    }
    // Also covers a refused link with no error pointer given.
    EXPECT_FALSE(dispatch(QStringLiteral("mailto:someone@example.org")));

    // The instance form: other schemes go to the desktop, ours to the dispatcher.
    EXPECT_TRUE(appController->openURL(QUrl(QStringLiteral("http://example.org/open"))));
    EXPECT_EQ(desktopOpened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/open"))});
    EXPECT_TRUE(helpShown.isEmpty());
    EXPECT_TRUE(appController->openURL(QUrl(QStringLiteral("tandrel:/help"))));
    EXPECT_EQ(helpShown.size(), 1);
}

TEST_F(TLControllerURLTest, RowLinksOpenInTheDocumentHoldingTheRow) {
    auto first = makeDocument({QStringLiteral("Alpha")});
    auto second = makeDocument({QStringLiteral("Beta"), QStringLiteral("Gamma")});
    TLItem* gamma = row(*second, 1);
    kit::Error error;
    // Three slashes mean an empty host and the path /open, the same path as in the one-slash link
    // further down. The row decides the document here, whichever window is in front.
    EXPECT_TRUE(dispatch(QStringLiteral("org.tandrel.tandrel:///open?row=") + gamma->identifier(), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(second->windowController()->treeController()->selectedItems(), QList<TLItem*>{gamma});

    // No query: the main window's document.
    first->windowController()->window()->makeKeyAndOrderFront(nullptr);
    settle();
    // A precondition for the next link: it names no row, so its outcome depends on which window is
    // the main one.
    ASSERT_EQ(kit::Application::shared().mainWindow(), first->windowController()->window());
    TLItem* alpha = row(*first, 0);
    // No row named: the main window's document takes the link (and its focus).
    EXPECT_TRUE(dispatch(QStringLiteral("org.tandrel.Tandrel:/open?focus=") + alpha->identifier(), &error));
    settle();
    EXPECT_EQ(alertsTitled(notAvailable), 0);
    EXPECT_EQ(first->windowController()->focusItems(), QList<TLItem*>{alpha});
    // The other document must stay untouched, which shows that the focus was not applied to every
    // open document.
    EXPECT_TRUE(second->windowController()->focusItems().isEmpty());
}

// The link itself is well formed, so openURL answers true with a null error. That the row is
// missing is found and reported later, from deferred work, which is why the alert count is checked
// both before and after settle().
TEST_F(TLControllerURLTest, AnUnknownRowAnswersYesThenShowsTheAlertWithItsHelp) {
    makeDocument({QStringLiteral("Alpha")});
    kit::Error error;
    EXPECT_TRUE(dispatch(QStringLiteral("tandrel:/open?row=no-such-row"), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(alertsTitled(notAvailable), 0); // not before the dispatcher has returned
    settle();
    ASSERT_EQ(alertsTitled(notAvailable), 1);
    const kit::Presentation& shown = responder.last();
    EXPECT_EQ(
        shown.informativeText,
        QStringLiteral("Either the document containing the linked row is not open, or the row has been deleted."));
    EXPECT_TRUE(shown.showsHelp);
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("OK")});

    // The helper reads the anchor from the alert it is given, so a bare alert with that one
    // property is enough. "anchor:LinkedRows" becomes Help/links.html with the fragment
    // linked-rows.
    kit::Alert alert;
    alert.setHelpAnchor(QStringLiteral("anchor:LinkedRows"));
    EXPECT_TRUE(TLControllerAlertHelper().alertShowHelp(alert));
    ASSERT_EQ(helpShown.size(), 1);
    EXPECT_TRUE(helpShown.first().toLocalFile().endsWith(QStringLiteral("Help/links.html")));
    EXPECT_EQ(helpShown.first().fragment(), QStringLiteral("linked-rows"));
    // A browser can read it: the page is a real file.
    EXPECT_TRUE(QFileInfo(helpShown.first().toLocalFile()).isFile());

    // The Help menu's command, with no anchor: the index.
    EXPECT_TRUE(kit::Application::shared().sendAction(QStringLiteral("showHelp:")));
    ASSERT_EQ(helpShown.size(), 2);
    EXPECT_TRUE(helpShown.last().toLocalFile().endsWith(QStringLiteral("Help/index.html")));
    EXPECT_TRUE(QFileInfo(helpShown.last().toLocalFile()).isFile());
}

TEST_F(TLControllerURLTest, AConnectedFolderLinkOpensItsClosedDocumentAtTheRow) {
    QString identifier;
    const QUrl link = savedLinkedDocument(&identifier);
    ASSERT_FALSE(link.isEmpty());
    // Taken back from the link through the registry, so the conversion is exercised in both
    // directions and the path has the spelling openDocumentAt() will compare.
    const QString file = TLController::folderRegistry().fileURL(link).toLocalFile();
    // Without this the test could pass by merely selecting a row in a document that had stayed
    // open.
    ASSERT_FALSE(openDocumentAt(file));

    // As it arrives from a later launch: through the application's open requests.
    kit::Application::shared().openURLs({QUrl(link.toString(QUrl::FullyEncoded))});
    settle();
    auto opened = openDocumentAt(file);
    ASSERT_TRUE(opened);
    documents.push_back(opened);
    ASSERT_TRUE(opened->windowController());
    const QList<TLItem*> selected = opened->windowController()->treeController()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->identifier(), identifier);

    // Again, with the document open: the same document, brought forward.
    const auto count = kit::DocumentController::shared().documents().size();
    EXPECT_TRUE(dispatch(link.toString()));
    settle();
    EXPECT_EQ(kit::DocumentController::shared().documents().size(), count);
    EXPECT_TRUE(opened->windowController()->window()->isVisible());
    EXPECT_TRUE(responder.presentations().isEmpty());
}

// The link is made while the folder is connected and used after the connection is removed. Both
// dispatches answer true: the link was handled, whether or not the user then lets a document open.
TEST_F(TLControllerURLTest, ALinkToAFolderNotConnectedPromptsAndADeclineReportsNothing) {
    const QUrl link = savedLinkedDocument();
    // Kept before the entry is removed, because the folder chooser has to be answered with this
    // path later on.
    const QString folder = TLController::folderRegistry().folders().first().path;
    TLController::folderRegistry().removeFolder(TLController::folderRegistry().folders().first().identifier);

    responder.answer(kit::TestAnswer::key(QStringLiteral("\033")));
    EXPECT_TRUE(dispatch(link.toString()));
    settle();
    // Exactly one presentation means that the prompt was not followed by an error alert after the
    // decline.
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().messageText.contains(QStringLiteral("“Shared”")));
    EXPECT_TRUE(kit::DocumentController::shared().documents().isEmpty());

    // Connecting the folder in the prompt opens the document.
    responder.clear();
    // Answers are used in the order they are queued. The first accepts the prompt and the second
    // supplies the chosen folder.
    responder.answer(kit::TestAnswer::code(1000)).answer(kit::TestAnswer::ok({QUrl::fromLocalFile(folder)}));
    EXPECT_TRUE(dispatch(link.toString()));
    settle();
    auto opened = openDocumentAt(QDir(folder).filePath(QStringLiteral("Plan.tloutline")));
    ASSERT_TRUE(opened);
    documents.push_back(opened);
    EXPECT_EQ(TLController::folderRegistry().folders().size(), 1);
}

// The link fits two readings: the host is a connected folder's identifier and the path is a file
// in it, but the path and query also look like a row link. Were row links tried first, row=x would
// bring up the alert for an unavailable row, whose count must be zero.
TEST_F(TLControllerURLTest, AConnectedFolderLinkComesBeforeRowLinksAndItsOpenErrorIsPresented) {
    const QString folder = folderPath(QStringLiteral("Broken"));
    {
        // A file named like the row path, and damaged.
        QFile file(QDir(folder).filePath(QStringLiteral("open")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an outline");
    }
    const auto connected = TLController::folderRegistry().addFolder(folder, {VUIConnectedFolderUse::Documents});
    ASSERT_TRUE(connected);
    const QUrl link(QStringLiteral("tandrel://%1/open?row=x").arg(connected->identifier));
    EXPECT_TRUE(TLController::isVeskLink(link));
    EXPECT_TRUE(dispatch(link.toString()));
    settle();
    EXPECT_EQ(alertsTitled(notAvailable), 0);
    // Some report must appear after the failed open. The wording is left open here, as it belongs
    // to the document code and not to the link handling.
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_TRUE(kit::DocumentController::shared().documents().isEmpty());
}

TEST_F(TLControllerURLTest, ScriptLinksRunOrInstallOnlyAfterConsent) {
    QUrl run(QStringLiteral("tandrel:/run-script"));
    QUrlQuery runQuery;
    // A script that throws leaves visible evidence of having run: the failure alert. Its count is
    // therefore 0 after a decline and 1 after consent.
    runQuery.addQueryItem(QStringLiteral("script"), QStringLiteral("throw new Error('ran')"));
    run.setQuery(runQuery);
    const QString failed = QStringLiteral("The script from the link failed.");

    // Declined (Escape, and the default Return): nothing runs.
    for (const QString& key : {QStringLiteral("\033"), QStringLiteral("\r")}) {
        responder.clear();
        responder.answer(kit::TestAnswer::key(key));
        EXPECT_TRUE(dispatch(run.toString()));
        // Checked straight after dispatch, without settle(): unlike the row alert, this question
        // is asked before openURL returns.
        ASSERT_EQ(responder.presentations().size(), 1);
        EXPECT_TRUE(responder.last().informativeText.contains(QStringLiteral("unknown origin")));
        EXPECT_TRUE(responder.last().informativeText.contains(QStringLiteral("no outline")));
        EXPECT_EQ(alertsTitled(failed), 0);
    }
    responder.clear();
    responder.answer(kit::TestAnswer::button(QStringLiteral("Run Script")));
    EXPECT_TRUE(dispatch(run.toString()));
    EXPECT_EQ(alertsTitled(failed), 1);

    // In an environment: runs there, once.
    VJSEnvironment environment(QStringLiteral("Plan"));
    QUrl count(QStringLiteral("tandrel:/run-script"));
    QUrlQuery countQuery;
    // Counts its own runs in a global variable. The first invocation below is declined, so the
    // variable stays undefined; the second sets it to 0 + 1. A final value of 2 would mean that
    // the declined script ran as well.
    countQuery.addQueryItem(QStringLiteral("script"),
                            QStringLiteral("var runs = (typeof runs == 'number' ? runs : 0) + 1"));
    count.setQuery(countQuery);
    responder.clear();
    responder.answer(kit::TestAnswer::code(1001)).answer(kit::TestAnswer::code(1000));
    EXPECT_FALSE(VJSRemoteScriptInvocation(count, {}, &environment).begin());
    EXPECT_TRUE(VJSRemoteScriptInvocation(count, {}, &environment).begin());
    EXPECT_TRUE(responder.last().informativeText.contains(QStringLiteral("“Plan”")));
    EXPECT_EQ(environment.engine().globalObject().property(QStringLiteral("runs")).toInt(), 1);

    // Install: declined leaves no file, accepted writes it once, a second asks before replacing.
    QUrl install(QStringLiteral("tandrel:/install-script"));
    QUrlQuery installQuery;
    installQuery.addQueryItem(QStringLiteral("name"), QStringLiteral("Tidy"));
    installQuery.addQueryItem(QStringLiteral("script"), QStringLiteral("// tidy"));
    install.setQuery(installQuery);
    const QString installed = QDir(VJSHandleInstallScriptURL::plugInsFolder()).filePath(QStringLiteral("Tidy.js"));
    responder.clear();
    EXPECT_TRUE(dispatch(install.toString()));
    // No answer was queued, so the question is counted as unscripted, and the missing file shows
    // that this has the effect of a decline.
    EXPECT_EQ(responder.unscriptedCount(), 1);
    EXPECT_FALSE(QFile::exists(installed));
    responder.answer(kit::TestAnswer::code(1000));
    EXPECT_TRUE(dispatch(install.toString()));
    EXPECT_TRUE(QFile::exists(installed));
    // Two questions are expected now that the file exists: consent to install, then whether to
    // replace. Consent alone must not overwrite the file.
    responder.clear();
    responder.answer(kit::TestAnswer::code(1000)).answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    // Called directly because dispatch would hide the outcome: it answers true for an install link
    // even when the user declines, as the first request above shows.
    EXPECT_FALSE(VJSHandleInstallScriptURL::installFromURL(install));
    EXPECT_EQ(responder.presentations().size(), 2);

    // Names that are not plain file names are refused before anything is asked.
    for (const char* name : {"../Escape", "sub/dir", ".hidden", ""}) {
        SCOPED_TRACE(name);
        QUrl bad(QStringLiteral("tandrel:/install-script"));
        QUrlQuery badQuery;
        badQuery.addQueryItem(QStringLiteral("name"), QString::fromLatin1(name));
        badQuery.addQueryItem(QStringLiteral("script"), QStringLiteral("// x"));
        bad.setQuery(badQuery);
        responder.clear();
        EXPECT_FALSE(VJSHandleInstallScriptURL::installFromURL(bad));
        // A single presentation, and it is the refusal. A question followed by a refusal would
        // make two.
        ASSERT_EQ(responder.presentations().size(), 1);
        EXPECT_EQ(responder.last().messageText, QStringLiteral("The plug-in link is not valid."));
    }
    // Looks beside the plug-ins folder, where "../Escape" would have ended up had the name simply
    // been appended to the folder's path.
    EXPECT_FALSE(
        QFile::exists(QDir(VJSHandleInstallScriptURL::plugInsFolder()).filePath(QStringLiteral("../Escape.js"))));
}

TEST_F(TLControllerURLTest, LinkScriptsRunInAFreshEnvironmentForTheMainDocumentsOutline) {
    // Nothing is open yet, so there is no outline to make an environment for.
    EXPECT_EQ(appController->defaultScriptingEnvironmentForRemoteScript(), nullptr);
    kit::Application::shared().finishLaunching({});
    responder.settle();
    auto document = makeDocument({QStringLiteral("One")});
    document->windowController()->window()->makeKeyAndOrderFront(nullptr);
    settle();
    // This accessor does not create anything. The environment first comes into being when the
    // controller asks for it below, and the document then keeps that same one, shared with its
    // console.
    EXPECT_EQ(document->scriptingEnvironmentIfConfigured(), nullptr);
    VJSEnvironment* own = appController->defaultScriptingEnvironmentForRemoteScript();
    ASSERT_TRUE(own);
    EXPECT_EQ(own, document->scriptingEnvironmentIfConfigured());
    EXPECT_EQ(document->consoleScriptingContext(), &own->context());
    ASSERT_TRUE(own->context().hasGlobalObject());
    EXPECT_EQ(own->context().globalObject().target<TLOutline>(), document->outline());

    // The question names the document; the script runs once, not in the document's own engine.
    QUrl run(QStringLiteral("tandrel:/run-script"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("script"), QStringLiteral("var mark = 1"));
    run.setQuery(query);
    responder.clear();
    responder.answer(kit::TestAnswer::button(QStringLiteral("Run Script")));
    EXPECT_TRUE(dispatch(run.toString()));
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().informativeText.contains(QStringLiteral("“%1”").arg(document->displayName())));
    // The script did run, as consent was given, yet the global it sets is missing from the
    // document's engine. So it was given an engine of its own.
    EXPECT_TRUE(own->engine().globalObject().property(QStringLiteral("mark")).isUndefined());

    const struct {
        const char* name;
        // A null here stands for the stray environment declared after the table; the loop swaps it
        // in.
        VJSEnvironment* original;
        TLOutline* outline;
    } cases[] = {
        {"the document's", own, document->outline()},
        {"one no open document holds", nullptr, nullptr},
    };
    // Declared outside the loop because the temporary environment holds a pointer to its original
    // and must not outlive it.
    VJSEnvironment stray(QStringLiteral("Closed"));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        VJSEnvironment* original = test.original ? test.original : &stray;
        const auto temporary = VJSRemoteScriptInvocation::temporaryEnvironmentForExternalScript(original);
        ASSERT_TRUE(temporary);
        EXPECT_NE(temporary.get(), original);
        EXPECT_EQ(temporary->originalEnvironment(), original);
        // The outline is found by looking for an open document that has the original environment.
        // No document has the stray one, so its temporary environment gets no global object.
        EXPECT_EQ(temporary->context().hasGlobalObject(), test.outline != nullptr);
        if (test.outline)
            EXPECT_EQ(temporary->context().globalObject().target<TLOutline>(), test.outline);
        else
            EXPECT_TRUE(temporary->displayName().isEmpty()); // the question then says "no outline"
    }
}

TEST_F(TLControllerURLTest, LaunchSetsUpTheRegistryForScriptLinksAndTheMenuOpensItsWindow) {
    // Cleared first, so that the check below can succeed only if launching sets the registry
    // again, not because an earlier test did.
    VJSVeskLinkSupport::setDefaultRegistry(nullptr);
    kit::Application::shared().finishLaunching({});
    responder.settle();
    EXPECT_EQ(VJSVeskLinkSupport::defaultRegistry(), &TLController::folderRegistry());
    EXPECT_EQ(TLDocumentController::sharedDocumentController()->folderRegistry(), TLController::opaqueFolderRegistry());
    kit::MenuItem* file = kit::Application::shared().mainMenu()->itemWithTitle(QStringLiteral("File"));
    ASSERT_TRUE(file && file->submenu());
    kit::MenuItem* item = file->submenu()->itemWithTitle(QStringLiteral("Connected Folders…"));
    ASSERT_TRUE(item);
    // Sends the item's own action with the item as sender, as choosing it from the menu would.
    EXPECT_TRUE(kit::Application::shared().sendAction(item->action(), nullptr, item));
    ASSERT_TRUE(VUIConnectedFolderRegistryView::current());
    EXPECT_EQ(VUIConnectedFolderRegistryView::current()->proposedUse(), VUIConnectedFolderUse::Documents);
    EXPECT_TRUE(VUIConnectedFolderRegistryView::current()->window()->isVisible());
    // The current view is reached through a static function, and the test of the missing templates
    // folder expects none at its start, so the window must not stay behind.
    VUIConnectedFolderRegistryView::closeWindow();
}

TEST_F(TLControllerURLTest, TheMissingTemplatesFolderErrorOffersToConnectAFolderForTemplates) {
    const kit::Error error = TLDocument::missingTemplateFolderError();
    EXPECT_EQ(error.domain(), QStringLiteral("com.veskgroup.framework.Tandrel.TLDocument"));
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("No templates folder."));
    // The order is part of the contract, since the attempter is called with an index into this
    // list: 0 connects a folder, 1 cancels.
    EXPECT_EQ(error.userInfo().value(kit::LocalizedRecoveryOptionsKey).toStringList(),
              (QStringList{QStringLiteral("Connect Folder…"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(error.userInfo().value(VUIShouldOfferToReportErrorUserInfoKey).toBool());
    // A missing key would read as false too. This check makes sure that the error says so
    // explicitly.
    EXPECT_TRUE(error.userInfo().contains(VUIShouldOfferToReportErrorUserInfoKey));
    const kit::RecoveryAttempter attempter = kit::recoveryAttempter(error);
    ASSERT_TRUE(attempter);

    // Cancel opens nothing; "Connect Folder…" opens the window afterwards, proposing the templates use.
    EXPECT_TRUE(attempter(error, 1));
    // Gives a window that was wrongly scheduled the chance to appear before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(VUIConnectedFolderRegistryView::current());
    EXPECT_TRUE(attempter(error, 0));
    // Not open yet: the attempter only schedules the window, and the next turn of the event loop
    // opens it.
    EXPECT_FALSE(VUIConnectedFolderRegistryView::current());
    QCoreApplication::processEvents();
    ASSERT_TRUE(VUIConnectedFolderRegistryView::current());
    EXPECT_EQ(VUIConnectedFolderRegistryView::current()->proposedUse(), VUIConnectedFolderUse::Templates);
    VUIConnectedFolderRegistryView::closeWindow();
}

TEST_F(TLControllerURLTest, TheDockMenuHoldsTwoCommandsAndTheDesktopEntryOffersThem) {
    for (int i = 0; i < 2; ++i) { // a new menu each time, always the same two items
        std::unique_ptr<kit::Menu> menu = appController->applicationDockMenu(kit::Application::shared());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->numberOfItems(), 2);
        EXPECT_EQ(menu->items()[0]->action(), QStringLiteral("newDocument:"));
        EXPECT_EQ(menu->items()[1]->action(), QStringLiteral("openDocument:"));
        if (i == 1) {
            // Compares the checked-in desktop entry with text generated from the menu. A change to
            // the dock menu's commands has to be made in that file too, at its end, or this fails.
            // One pass is enough, as both menus hold the same items.
            QFile entry(qEnvironmentVariable("TANDREL_SOURCE_DIR") + QStringLiteral("/App/Resources/tandrel.desktop"));
            ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(entry.readAll())
                            .endsWith(kit::DockMenu::desktopEntryText(kit::DockMenu::desktopActions(*menu),
                                                                      QStringLiteral("tandrel"))));
        }
    }
    // A launch with actions opens no untitled document and sends them once launched.
    EXPECT_TRUE(appController->applicationShouldOpenUntitledFile(kit::Application::shared()));
    appController->setLaunchActions({QStringLiteral("newDocument:")});
    EXPECT_FALSE(appController->applicationShouldOpenUntitledFile(kit::Application::shared()));
}

// --- The template and clipping save sheet ---

using PredeterminedSaveTest = TLControllerURLTest;

// Clicks a button of the sheet as the user would.
void clickSheetButton(TLDocument& document, const char* objectName) {
    // A failed ASSERT here leaves this helper only, and the calling test goes on. Callers
    // therefore check the outcome of the click themselves.
    kit::Window* sheet = document.predeterminedSaveLocationWindow();
    ASSERT_TRUE(sheet);
    sheet->show(); // the test responder records sheets without showing them
    auto* button = sheet->findChild<kit::Button*>(QString::fromLatin1(objectName));
    ASSERT_TRUE(button);
    // The kit button is a wrapper; the click has to reach the Qt button inside it.
    auto* push = button->findChild<QAbstractButton*>();
    ASSERT_TRUE(push);
    QTest::mouseClick(push, Qt::LeftButton);
}

// Turns the main queue until the condition holds (a save writes on another thread), for at most a minute.
bool waitUntil(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        kit::RunLoop::main().endOfEvent();
    }
    // Evaluated once more after the loop, so a condition that became true just as the time ran out
    // still counts.
    return condition();
}

// Sends real key events instead of setting the text, so whatever reacts to typing in the field
// takes part. The proposed name is selected and deleted first, or the new text would be added to
// it.
void typeSaveName(TLDocument& document, const QString& name) {
    QLineEdit* field = document.predeterminedSaveLocationSaveName();
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, name);
}

// SetUp has emptied the registry, so no folder is available for templates. Besides the error, the
// test checks that the aborted attempt leaves no sheet, no template flag and no file URL on the
// document.
TEST_F(PredeterminedSaveTest, WithoutATemplatesFolderTheErrorShowsInsteadOfTheSheet) {
    auto document = makeDocument({QStringLiteral("One")});
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    document->saveDocumentAsTemplate(nullptr);
    responder.settle();
    settle();
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("No templates folder."));
    EXPECT_EQ(responder.last().buttons, (QStringList{QStringLiteral("Connect Folder…"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(document->predeterminedSaveLocationWindow());
    EXPECT_FALSE(document->savingAsTemplate());
    EXPECT_TRUE(document->fileURL().isEmpty());

    // A later ordinary save is not taken for a template save.
    EXPECT_FALSE(document->shouldSaveAsTemplate());
}

TEST_F(PredeterminedSaveTest, ThePopUpListsTemplateFoldersAndTheirSubfoldersOnly) {
    const QString templates = folderPath(QStringLiteral("Templates"));
    ASSERT_TRUE(TLController::folderRegistry().addFolder(folderPath(QStringLiteral("Docs")),
                                                         {VUIConnectedFolderUse::Documents}));
    ASSERT_TRUE(TLController::folderRegistry().addFolder(templates, {VUIConnectedFolderUse::Templates}));
    // Turns the items into text, one '>' for each level of indentation. The items belong to the
    // caller, hence the deletion once their titles have been copied.
    auto names = [] {
        QStringList titles;
        const QList<kit::MenuItem*> items = TLDocument::templateFolderMenuItems();
        for (kit::MenuItem* item : items) {
            titles.append(QString(item->indentationLevel(), QLatin1Char('>')) + item->title());
            EXPECT_FALSE(item->image().isNull());
        }
        qDeleteAll(items);
        return titles;
    };
    // Docs is missing because it is connected for documents, not for templates.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Templates")}));

    // A file sorting before a folder does not hide it; hidden folders and package contents stay out; deeper
    // folders are listed too.
    QFile(QDir(templates).filePath(QStringLiteral("A file.txt"))).open(QIODevice::WriteOnly);
    QDir(templates).mkpath(QStringLiteral("B Work/Deep"));
    QDir(templates).mkpath(QStringLiteral(".hidden"));
    QDir(templates).mkpath(QStringLiteral("Plan.tloutline/inside"));
    // Depth is not shown beyond one level: "B Work/Deep" appears as ">Deep", not ">>Deep".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Templates"), QStringLiteral(">B Work"), QStringLiteral(">Deep")}));

    auto document = makeDocument({QStringLiteral("One")});
    document->saveDocumentAsTemplate(nullptr);
    settle();
    kit::PopUpButton* popUp = document->predeterminedSaveLocationPopUp();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->numberOfItems(), 3);
    EXPECT_TRUE(popUp->isEnabled());
    // The item carries its folder's URL, so the save can use that and need not depend on the
    // title.
    EXPECT_EQ(popUp->itemAtIndex(0)->representedObject().toUrl(), QUrl::fromLocalFile(templates));
    EXPECT_TRUE(document->predeterminedAbortButton()->isHidden()); // not closing
    clickSheetButton(*document, "PredeterminedCancelButton");
    settle();

    // One folder alone: a single, disabled item.
    QDir(QDir(templates).filePath(QStringLiteral("B Work"))).removeRecursively();
    document->saveDocumentAsTemplate(nullptr);
    settle();
    ASSERT_TRUE(document->predeterminedSaveLocationPopUp());
    EXPECT_EQ(document->predeterminedSaveLocationPopUp()->numberOfItems(), 1);
    EXPECT_FALSE(document->predeterminedSaveLocationPopUp()->isEnabled());
    clickSheetButton(*document, "PredeterminedCancelButton");
    settle();
}

TEST_F(PredeterminedSaveTest, SaveAsTemplateWritesTheTemplateTypeUnderTheTypedName) {
    const QString templates = folderPath(QStringLiteral("Templates"));
    ASSERT_TRUE(TLController::folderRegistry().addFolder(templates, {VUIConnectedFolderUse::Templates}));
    // Asked of the type registry rather than written out, so the expected names follow the
    // registered types.
    const QString extension = kit::TypeIdentifierRegistry::shared().preferredFilenameExtension(
        TLDocumentController::sharedDocumentController()->defaultTemplateType());
    ASSERT_FALSE(extension.isEmpty());
    const QString opmlExtension = VFPreferredFilenameExtensionForTypePreferringNative(TLUTI::opmltemplate());
    // An extension is added to "Weekly" but not doubled on "Daily", which already has it. An OPML
    // document becomes an OPML template, not one of the default template type.
    const struct {
        QString documentType;
        QString typed;
        QString file;
        QString savedType;
    } cases[] = {
        {TLUTI::tloutline(), QStringLiteral("Weekly"), QStringLiteral("Weekly.") + extension,
         TLUTI::tltemplatePackage()},
        {TLUTI::tloutline(), QStringLiteral("Daily.") + extension, QStringLiteral("Daily.") + extension,
         TLUTI::tltemplatePackage()},
        {TLUTI::opml(), QStringLiteral("Agenda"), QStringLiteral("Agenda.") + opmlExtension, TLUTI::opmltemplate()},
    };
    for (const auto& c : cases) {
        auto document = makeDocument({QStringLiteral("One")});
        document->setFileType(c.documentType);
        // The display name includes the extension, and the sheet is expected to propose it
        // without: "Plan".
        document->setDisplayName(QStringLiteral("Plan.") +
                                 kit::TypeIdentifierRegistry::shared().preferredFilenameExtension(c.documentType));
        document->showWindows();
        responder.clear();
        document->saveDocumentAsTemplate(nullptr);
        settle();
        ASSERT_TRUE(document->predeterminedSaveLocationSaveName());
        EXPECT_EQ(document->predeterminedSaveLocationSaveName()->text(), QStringLiteral("Plan"));
        ASSERT_EQ(responder.presentations().size(), 1);
        EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Sheet);
        EXPECT_EQ(kit::sheetParent(*document->predeterminedSaveLocationWindow()), document->windowForSheet());
        typeSaveName(*document, c.typed);
        clickSheetButton(*document, "PredeterminedSaveButton");
        const QString file = QDir(templates).filePath(c.file);
        // The file URL stays empty until the write has finished on its own thread, so it serves as
        // the signal that the save is complete.
        EXPECT_TRUE(waitUntil([&] { return !document->fileURL().isEmpty(); }));
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(file)) << c.typed.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(document->fileType(), c.savedType);
        EXPECT_FALSE(document->predeterminedSaveLocationWindow());
        EXPECT_FALSE(document->savingAsTemplate());
    }
}

TEST_F(PredeterminedSaveTest, ANameThatIsNotOneFileNameKeepsTheSheetAndReportsNothing) {
    const QString templates = folderPath(QStringLiteral("Templates"));
    ASSERT_TRUE(TLController::folderRegistry().addFolder(templates, {VUIConnectedFolderUse::Templates}));
    auto document = makeDocument({QStringLiteral("One")});
    int reports = 0;
    // The panel is run directly, since saveDocumentAsTemplate() takes no completion handler and
    // the test counts its calls. The template flag must then be set by hand.
    document->setSavingAsTemplate(true);
    document->runModalSavePanel(kit::SaveOperation::SaveAs, [&](kit::Document&, bool) { ++reports; });
    settle();
    // All five names are tried in the same sheet. A sheet that closed after one of them would fail
    // the check at the start of the next pass.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../Out"),
                                QStringLiteral("a/b")}) {
        responder.clear();
        ASSERT_TRUE(document->predeterminedSaveLocationSaveName());
        document->predeterminedSaveLocationSaveName()->setText(name);
        clickSheetButton(*document, "PredeterminedSaveButton");
        responder.settle();
        settle();
        EXPECT_TRUE(document->predeterminedSaveLocationWindow()) << name.toStdString();
        // The sheet's own presentation was cleared above, so the one counted here is the message
        // about the name.
        EXPECT_EQ(responder.presentations().size(), 1) << name.toStdString();
        EXPECT_EQ(reports, 0);
    }
    EXPECT_TRUE(QDir(templates).isEmpty());
    // "../Out" would have landed here, in the parent of the Templates folder.
    EXPECT_TRUE(QDir(temporary->path()).entryList({QStringLiteral("Out*")}).isEmpty());
    clickSheetButton(*document, "PredeterminedCancelButton");
    settle();
    // Cancelling is the first thing that completes the operation, and it is reported once.
    EXPECT_EQ(reports, 1);
}

TEST_F(PredeterminedSaveTest, ReplacingAsksFirstAndADeclineLeavesEverything) {
    const QString templates = folderPath(QStringLiteral("Templates"));
    ASSERT_TRUE(TLController::folderRegistry().addFolder(templates, {VUIConnectedFolderUse::Templates}));
    const QString extension = kit::TypeIdentifierRegistry::shared().preferredFilenameExtension(
        TLDocumentController::sharedDocumentController()->defaultTemplateType());
    const QString existing = QDir(templates).filePath(QStringLiteral("Weekly.") + extension);
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    auto document = makeDocument({QStringLiteral("One")});
    // A list records how often the handler is called as well as with what value. The final {true}
    // shows that the declined replacement was not reported.
    QList<bool> reports;
    document->setSavingAsTemplate(true);
    document->runModalSavePanel(kit::SaveOperation::SaveAs, [&](kit::Document&, bool written) { reports.append(written); });
    settle();
    typeSaveName(*document, QStringLiteral("Weekly"));

    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    clickSheetButton(*document, "PredeterminedSaveButton");
    responder.settle();
    settle();
    // The question shows the name as typed, although the file found to exist carries the
    // extension.
    EXPECT_EQ(responder.last().messageText, QStringLiteral("\"Weekly\" already exists. Do you want to replace it?"));
    EXPECT_TRUE(document->predeterminedSaveLocationWindow());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_EQ(document->fileType(), TLUTI::tloutline()); // the type changes only with a write

    // The same sheet is used again without retyping, so the name must have survived the decline.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Replace")));
    clickSheetButton(*document, "PredeterminedSaveButton");
    responder.settle();
    EXPECT_TRUE(waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<bool>{true});
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(existing));
    QFile written(existing);
    // A template may be written as a folder or as a single file. A folder in this place proves
    // that the old file is gone; otherwise its content must have changed. The file is opened
    // before it is read because && works from left to right.
    EXPECT_TRUE(QFileInfo(existing).isDir() || (written.open(QIODevice::ReadOnly) && written.readAll() != "old"));
}

TEST_F(PredeterminedSaveTest, ClosingAnEditedTemplateAsksWhereAndCancelKeepsItOpen) {
    const QString templates = folderPath(QStringLiteral("Templates"));
    ASSERT_TRUE(TLController::folderRegistry().addFolder(templates, {VUIConnectedFolderUse::Templates}));
    struct Case {
        const char* button;
        bool closes;
    };
    // The two ways out of the sheet without saving differ in one respect: Cancel also stops the
    // close, while Abort lets it go ahead and gives up the changes.
    for (const Case& c : {Case{"PredeterminedCancelButton", false}, Case{"PredeterminedAbortButton", true}}) {
        auto document = std::make_shared<TLDocument>();
        ASSERT_TRUE(document->initWithType(TLUTI::tloutline()));
        document->becomeUntitledWithType(TLUTI::tltemplatePackage()); // a template being edited
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        ASSERT_TRUE(document->shouldSaveAsTemplate());
        // Marks the document as edited; an unchanged one would have nothing to ask about when
        // closing.
        document->updateChangeCount(kit::ChangeType::Done);

        // Empty until the close is answered, which keeps "no answer yet" apart from "answered no".
        std::optional<bool> shouldClose;
        responder.answer(kit::TestAnswer::button(QStringLiteral("Save…")));
        document->canCloseDocument([&](bool answer) { shouldClose = answer; });
        responder.settle();
        settle();
        ASSERT_TRUE(document->predeterminedSaveLocationWindow()) << c.button;
        // Shown because the sheet belongs to a close. In an ordinary template save the same button
        // is hidden.
        EXPECT_FALSE(document->predeterminedAbortButton()->isHidden());
        clickSheetButton(*document, c.button);
        settle();
        ASSERT_TRUE(shouldClose.has_value()) << c.button;
        EXPECT_EQ(*shouldClose, c.closes) << c.button;
        // Both flags must be back to false whichever button was used, or a later save or close
        // would start from the state of this one.
        EXPECT_FALSE(document->closing());
        EXPECT_FALSE(document->predeterminedSaveDidCancel());
        EXPECT_TRUE(QDir(templates).isEmpty());
    }
}

} // namespace

namespace {

using DocumentsByPathTest = TLControllerURLTest;

TEST_F(DocumentsByPathTest, TheMainDocumentIsTheCurrentOneElseNone) {
    EXPECT_FALSE(TLController::mainDocument());
    auto first = makeDocument({QStringLiteral("Alpha")});
    auto second = makeDocument({QStringLiteral("Beta")});
    // Returns to the first document at the end, so an answer based on the order of creation or of
    // first activation would fail.
    for (const auto& front : {first, second, first}) {
        front->windowController()->window()->makeKeyAndOrderFront(nullptr);
        settle();
        EXPECT_EQ(TLController::mainDocument(), front);
    }
}

TEST_F(DocumentsByPathTest, DocumentsAreFoundByPathAndOpenedOnlyWhenAsked) {
    const QString folder = folderPath(QStringLiteral("ByPath"));
    const QString file = QDir(folder).filePath(QStringLiteral("Plan.tloutline"));
    {
        auto document = makeDocument({QStringLiteral("One")});
        ASSERT_TRUE(saveAsOutline(*document, file).isNull());
        document->close();
        documents.clear();
        settle();
    }
    // A symbolic link to the same document, used below to check that two paths lead to one
    // document.
    const QString link = QDir(folder).filePath(QStringLiteral("Link.tloutline"));
    ASSERT_TRUE(QFile::link(file, link));
    QFile damaged(QDir(folder).filePath(QStringLiteral("Damaged.tloutline")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an outline");
    damaged.close();

    // The flag tells a callback with no document and no error, which is a valid answer, from a
    // callback that was never made.
    struct Result {
        bool called = false;
        std::shared_ptr<kit::Document> document;
        kit::Error error;
    };
    // The callback writes into a local by reference, so it has to run before this returns;
    // settle() lets deferred opening finish first.
    auto find = [&](const QString& path, bool load) {
        Result result;
        appController->documentAtPath(path, load,
                                      [&](const std::shared_ptr<kit::Document>& document, const kit::Error& error) {
                                          result = {true, document, error};
                                      });
        settle();
        return result;
    };

    Result notLoaded = find(file, false);
    // A file that is not open is no error when loading was not requested: both document and error
    // are null.
    EXPECT_TRUE(notLoaded.called && !notLoaded.document && notLoaded.error.isNull());
    EXPECT_TRUE(kit::DocumentController::shared().documents().isEmpty());

    Result loaded = find(link, true);
    ASSERT_TRUE(loaded.called && loaded.document);
    EXPECT_TRUE(loaded.error.isNull());
    documents.push_back(std::dynamic_pointer_cast<TLDocument>(loaded.document));
    // Opened through the link, the document takes the URL of the real file. canonicalFilePath()
    // resolves links anywhere in the path, the scratch folder's included.
    EXPECT_EQ(loaded.document->fileURL(), QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath()));

    // Open already: the same document, through the link too, without opening again.
    for (const QString& path : {file, link}) {
        Result again = find(path, true);
        EXPECT_EQ(again.document, loaded.document);
    }
    EXPECT_EQ(kit::DocumentController::shared().documents().size(), 1);

    // A failed load still calls back, with a null document and the error.
    Result failing = find(damaged.fileName(), true);
    EXPECT_TRUE(failing.called);
    EXPECT_FALSE(failing.document);
    EXPECT_FALSE(failing.error.isNull());
}

} // namespace

TEST_F(TLControllerURLTest, ALinkScriptReadsTheSampleOutlinesDocumentOutlineAndEditors) {
    kit::Application::shared().finishLaunching({});
    responder.settle();
    const std::shared_ptr<TLDocument> document = reopen(QStringLiteral(TANDREL_SAMPLE_FILE));
    ASSERT_TRUE(document && document->outline());
    // A second window on the same document, so that the script's count of editors must be 2 and
    // cannot match by accident with a single one.
    document->windowController()->newWindow();
    document->windowController()->window()->makeKeyAndOrderFront(nullptr);
    settle();
    ASSERT_EQ(document->orderedWindowControllers().size(), 2);

    // The script reports what it reads by failing with it, which the failure alert then shows.
    QUrl run(QStringLiteral("tandrel:/run-script"));
    QUrlQuery query;
    // Each comparison becomes "true" or "false" and the parts are joined with spaces, so the
    // alert's text shows at once which of the five facts is wrong.
    query.addQueryItem(QStringLiteral("script"),
                       QStringLiteral("throw new Error([document instanceof OutlineDocument, document.outline === this,"
                                      " document.outline.document === document, document.editors.length,"
                                      " Object.prototype.toString.call(document.editors[0])].join(' '))"));
    run.setQuery(query);
    responder.clear();
    responder.answer(kit::TestAnswer::button(QStringLiteral("Run Script")));
    EXPECT_TRUE(dispatch(run.toString()));
    // The consent question comes first and names the document; the failure alert follows with the
    // script's text.
    ASSERT_EQ(responder.presentations().size(), 2);
    EXPECT_TRUE(responder.presentations().front().informativeText.contains(
        QStringLiteral("“%1”").arg(document->displayName())));
    EXPECT_EQ(responder.last().messageText, QStringLiteral("The script from the link failed."));
    EXPECT_TRUE(responder.last().informativeText.contains(
        QStringLiteral("Error: true true true 2 [object TLItemTreeController]")))
        << responder.last().informativeText.toStdString();
}
