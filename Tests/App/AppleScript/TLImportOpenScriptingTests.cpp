// Scripts importing files into a document, opening documents and links, copying rows and keeping conduit settings.
#include "App/AppleScript/TLConduitSettingsDomainScriptProxy.h"
#include "App/AppleScript/TLImportScriptCommand.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLOpenScriptCommands.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskAppKit/VAController.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/TestResponder.h"
#include "Tests/App/AppleScript/ScriptingDocumentFixture.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

using kit::ScriptValue;
using Spec = kit::ScriptObjectSpecifier;
using Position = kit::ScriptPositionalSpecifier::Position;

// A file format of the tests' own, read by an importer that does what the test asks.
const QString fixtureType = QStringLiteral("com.example.import-fixture");
// Chooses what the fixture importer does: Rows makes a row and an editor state, NoEditorState
// makes the row alone, and Throw raises before it makes anything.
enum class FixtureMode { Rows, NoEditorState, Throw };
// The registered factory creates the importer during a command, where a test can't reach it, so
// the choice is passed through this global. It is read when the import runs, not when the file is
// written.
FixtureMode g_fixtureMode = FixtureMode::Rows;

class FixtureImporter : public TLDocumentImporter {
public:
    using TLDocumentImporter::TLDocumentImporter;
    // Returns true even when no editor state was added, so the import itself counts as done and
    // the command has to notice the missing state by itself.
    bool performImport(kit::Error*) override {
        if (g_fixtureMode == FixtureMode::Throw)
            throw kit::Exception::invalidArgument(QStringLiteral("the importer broke"));
        outline()->rootItem()->makeChildAtIndex(0, QStringLiteral("Fixture row"));
        if (g_fixtureMode == FixtureMode::Rows)
            addEditorState(std::make_shared<TLEditorState>(nullptr, nullptr));
        return true;
    }
};

// May be called before each test: the static is initialised by the first call alone, so the type
// and its importer are registered once in the process.
void registerFixtureFormat() {
    static const bool registered = [] {
        kit::TypeDeclaration declaration;
        declaration.identifier = fixtureType;
        declaration.conformsTo = {QStringLiteral("public.data")};
        declaration.filenameExtensions = {QStringLiteral("importfixture")};
        declaration.origin = kit::TypeDeclaration::Origin::Exported;
        kit::TypeIdentifierRegistry::shared().registerType(declaration);
        // Ties the importer to the fixture type through a factory, which hands the file wrapper
        // over to the importer it creates.
        TLPlugInRegistry::shared().registerImporterClass(
            {QStringLiteral("FixtureImporter"), {fixtureType},
             [](const QString& type, std::shared_ptr<kit::FileWrapper> wrapper, TLOutline* outline) {
                 return std::make_unique<FixtureImporter>(type, std::move(wrapper), outline);
             }});
        return true;
    }();
    Q_UNUSED(registered);
}

// Makes one outline element for each topic, all at the top level. The topics go in unescaped, so
// they must be free of characters that XML treats specially, such as & and <.
QString opml(const QStringList& topics) {
    QString body;
    for (const QString& topic : topics)
        body += QStringLiteral("<outline text=\"%1\"/>").arg(topic);
    return QStringLiteral("<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>t</title></head><body>%1</body></opml>")
        .arg(body);
}

// Works on a document with the rows First and Last and on a temporary folder for the files to
// import. The helpers write those files, build the specifiers that say where rows should go, and
// read back the rows under a parent, so that a test can compare whole lists of topics.
class TLScriptedFilesTest : public ScriptingDocumentTest {
protected:
    void SetUp() override {
        ScriptingDocumentTest::SetUp();
        registerFixtureFormat();
        // The mode is global, so one left by an earlier test has to be put back.
        g_fixtureMode = FixtureMode::Rows;
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        root = outline->rootItem();
        root->makeChildAtIndex(0, QStringLiteral("First"));
        root->makeChildAtIndex(1, QStringLiteral("Last"));
        // Forgets how First and Last were made. A test can then undo until nothing is left and end
        // at these two rows, not at an empty outline.
        document->undoManager()->removeAllActions();
    }
    void TearDown() override {
        // The book maker is static and outlives the test. One set by a test captures that test's
        // local variables, so it mustn't be left for a later import to call.
        TLImportScriptCommand::setBookMakerForTesting(nullptr);
        ScriptingDocumentTest::TearDown();
    }
    // The file is closed as the function returns, so its contents are written out by the time a
    // test uses the URL.
    QUrl write(const QString& name, const QByteArray& contents) const {
        const QString path = QDir(folder->path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return QUrl::fromLocalFile(path);
    }
    QUrl writeOPML(const QString& name, const QStringList& topics) const { return write(name, opml(topics).toUtf8()); }
    static ScriptValue files(const QList<QUrl>& urls) {
        ScriptValue::List list;
        for (const QUrl& url : urls)
            list << ScriptValue(url);
        return list;
    }
    static Spec::Ptr specifier(TLItem* row) { return kit::objectSpecifier(TLItemScriptability::scriptObject(row)); }
    static Spec::Ptr specifier(const std::shared_ptr<TLDocument>& of) { return kit::objectSpecifier(kit::ScriptObject::of(of)); }
    // A position such as After is relative to the target row, while End needs a target that names
    // a collection, such as a row's scriptChildren.
    static ScriptValue at(Position position, Spec::Ptr target) {
        return ScriptValue(kit::ScriptPositionalSpecifier::make(position, std::move(target)));
    }
    ScriptValue endOfDocument() const { return at(Position::End, Spec::property(nullptr, specifier(document), "scriptChildren")); }
    static kit::ScriptReply import(const QList<QUrl>& urls, const ScriptValue& location) {
        return run("import", files(urls), {{"at", location}});
    }
    // Lists direct children only, so rows that landed a level too deep would be missing from the
    // result.
    static QStringList topics(TLItem* parent) {
        QStringList list;
        for (const auto& child : parent->children())
            list << child->displayStringForOutlineColumn();
        return list;
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
    TLItem* root = nullptr;
};

// --- import

TEST_F(TLScriptedFilesTest, ImportRefusalsNameTheirCauseAndInsertNothing) {
    // This file is never written. The files below exist, but each of the bad ones fails at a later
    // stage: finding an importer, reading the contents, or getting an editor state.
    const QUrl missing = QUrl::fromLocalFile(QDir(folder->path()).filePath("missing.opml"));
    const QUrl picture = write("picture.png", "\x89PNG");
    const QUrl damaged = write("damaged.opml", "<opml><body><outline");
    // Holds for the whole test, but it affects only the one file in the fixture format. The OPML
    // files have another importer.
    g_fixtureMode = FixtureMode::NoEditorState;
    const QUrl stateless = write("stateless.importfixture", "x");
    const QUrl good = writeOPML("good.opml", {"Good"});
    // An empty logged text means that the case makes no demand on the log.
    struct Case {
        const char* name;
        QList<QUrl> urls;
        ScriptValue location;
        QString message;
        QString logged;
    };
    // The good files in these lists matter as much as the bad ones: {good, damaged, good} must
    // leave First and Last alone, so rows that were read before the failure can't have been
    // inserted.
    const Case cases[] = {
        {"columns of a document", {good}, at(Position::End, Spec::property(nullptr, specifier(document), "scriptColumns")),
         "Cannot import rows under a \"document\".", {}},
        {"descendants of a row", {good}, at(Position::End, Spec::property(nullptr, specifier(root->childAtIndex(0)), "descendents")),
         "Cannot import relative to the \"descendents\" property on a row.", {}},
        {"no such file", {good, missing}, endOfDocument(),
         QStringLiteral("Cannot determine format of file \"%1\".").arg(missing.toString()), "Cannot determine type for file"},
        {"no importer", {picture}, endOfDocument(),
         QStringLiteral("No importer for file \"%1\" of type \"public.png\".").arg(picture.toString()), {}},
        {"damaged among good ones", {good, damaged, good}, endOfDocument(),
         QStringLiteral("Cannot import file \"%1\".").arg(damaged.toString()), "Cannot load file"},
        {"no editor state", {stateless}, endOfDocument(),
         QStringLiteral("No editor state imported from file \"%1\".").arg(stateless.toString()), {}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the single line expected in the log can't come from
        // the case before.
        MessageCapture log;
        const kit::ScriptReply reply = import(c.urls, c.location);
        EXPECT_EQ(reply.errorNumber, 4) << c.name;
        EXPECT_EQ(reply.errorString, c.message) << c.name;
        if (!c.logged.isEmpty())
            EXPECT_TRUE(log.lines().filter(c.logged).size() == 1) << c.name << ": " << log.lines().join('|').toStdString();
        EXPECT_EQ(topics(root), QStringList({"First", "Last"})) << c.name;
    }
}

TEST_F(TLScriptedFilesTest, ImportedFilesLandInOrderWhereAskedAndUndoTakesThemBack) {
    const QUrl one = writeOPML("one.opml", {"A", "B"});
    const QUrl two = writeOPML("two.opml", {"C"});
    // After First means index 1. The two rows of the first file go there, followed by the row of
    // the second, which gives First, A, B, C, Last.
    const kit::ScriptReply reply = import({one, two}, at(Position::After, specifier(root->childAtIndex(0))));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(topics(root), QStringList({"First", "A", "B", "C", "Last"}));

    ASSERT_TRUE(import({two}, endOfDocument()).succeeded());
    EXPECT_EQ(topics(root), QStringList({"First", "A", "B", "C", "Last", "C"})) << "the end appends";
    // Index 5 is the second C, the row appended by the import just before. It has no children yet,
    // so A and B become its only ones.
    TLItem* last = root->childAtIndex(5);
    ASSERT_TRUE(import({one}, at(Position::End, Spec::property(nullptr, specifier(last), "scriptChildren"))).succeeded());
    EXPECT_EQ(topics(last), QStringList({"A", "B"}));

    // Groups that are still open are closed first, so that undo works on complete ones.
    endAnyOpenUndoGroups();
    while (document->undoManager()->canUndo())
        document->undoManager()->undo();
    EXPECT_EQ(topics(root), QStringList({"First", "Last"}));
}

TEST_F(TLScriptedFilesTest, AWindowlessDocumentGetsTheRowsWithoutWindowSettings) {
    kit::Error error;
    // Passing false for display opens the document without a window, and the assertion below makes
    // sure of it before the import is tried.
    auto windowless = std::dynamic_pointer_cast<TLDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
    ASSERT_TRUE(windowless && !windowless->windowController());
    const QUrl one = writeOPML("one.opml", {"A"});
    const kit::ScriptReply reply =
        import({one}, at(Position::End, Spec::property(nullptr, specifier(windowless), "scriptChildren")));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(topics(windowless->outline()->rootItem()), QStringList({"A"}));
}

TEST_F(TLScriptedFilesTest, EveryBookReadIsClosedWhateverHappens) {
    // Locals are destroyed in reverse order, so being declared first makes this list go last. Each
    // book is given only a bare pointer to its undo manager, and clearing the books between cases
    // leaves the managers alone.
    QList<std::shared_ptr<kit::UndoManager>> undoManagers; // outlive the books
    QList<std::shared_ptr<TLBook>> books;
    // Takes the place of the command's own way of making books and keeps a reference to each, so
    // that a book can still be asked whether it was closed after the command has let go of it.
    TLImportScriptCommand::setBookMakerForTesting([&](const std::shared_ptr<kit::UndoManager>& undoManager) {
        undoManagers << undoManager;
        books << std::make_shared<TLBook>(undoManager.get());
        return books.last();
    });
    const QUrl good = writeOPML("good.opml", {"A"});
    const QUrl damaged = write("damaged.opml", "not xml");
    const QUrl throwing = write("throws.importfixture", "x");
    struct Case {
        const char* name;
        QList<QUrl> urls;
        FixtureMode mode;
        int books;
    };
    // A book is made for each file that is tried, including the one that fails. With {good,
    // damaged, good} that is two, because the import stops at the damaged file and never reaches
    // the third.
    const Case cases[] = {
        {"imported", {good, good}, FixtureMode::Rows, 2},
        {"a file fails", {good, damaged, good}, FixtureMode::Rows, 2},
        {"an importer throws", {good, throwing}, FixtureMode::Throw, 2},
    };
    for (const Case& c : cases) {
        // Without this the books of earlier cases would be counted again.
        books.clear();
        g_fixtureMode = c.mode;
        const kit::ScriptReply reply = import(c.urls, endOfDocument());
        ASSERT_EQ(books.size(), c.books) << c.name;
        for (const auto& book : books)
            EXPECT_TRUE(book->isClosed()) << c.name;
        if (c.mode == FixtureMode::Throw)
            EXPECT_EQ(reply.errorNumber, TLScriptCommand::ErrorNumber) << reply.errorString.toStdString();
    }
    // The first case alone inserted rows, one A for each of its two files. The good file at the
    // head of each failing case left nothing behind.
    EXPECT_EQ(topics(root), QStringList({"First", "Last", "A", "A"}));
}

TEST_F(TLScriptedFilesTest, AnEncryptedFileAsksForItsPasswordThroughTheDestination) {
    const kit::ScriptReply made = run("make", std::nullopt, {{"new", "document"}});
    auto locked = made.result.toObject().shared<TLDocument>();
    ASSERT_TRUE(locked);
    locked->outline()->rootItem()->makeChildAtIndex(0, QStringLiteral("Secret row"));
    // Set before the save, so that the file on disk is encrypted.
    locked->setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword("secret"));
    const QString path = QDir(folder->path()).filePath("locked.tloutline");
    ASSERT_TRUE(saveAsOutline(*locked, path).isNull());

    kit::TestResponder responder;
    // The answer has to be in place before the import starts, because the prompt comes up while
    // the command is running.
    responder.answer(kit::TestAnswer::cancel());
    kit::ScriptReply reply = import({QUrl::fromLocalFile(path)}, endOfDocument());
    // Cancelling the prompt refuses the import with the same number as a file that can't be
    // imported, and the prompt isn't shown a second time.
    EXPECT_EQ(reply.errorNumber, 4);
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::PassphrasePrompt);
    EXPECT_EQ(topics(root), QStringList({"First", "Last"}));

    responder.answer(kit::TestAnswer::typing(QStringLiteral("secret"), kit::ModalResponse::OK));
    reply = import({QUrl::fromLocalFile(path)}, endOfDocument());
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(topics(root), QStringList({"First", "Last", "Secret row"}));
}

// --- open with results

// Holds each asynchronous open until the test lets it complete, in the order it chooses.
class HoldingDocumentController : public TLDocumentController {
public:
    // Nothing is opened here. The request is kept with its completion, so the command goes on
    // waiting until the test calls release.
    void openDocumentWithContentsOfURL(const QUrl& url, bool display, OpenCompletion completion) override {
        held.append({url, display, std::move(completion)});
    }
    // Works on a copy and leaves the entry in the list. Indexes therefore keep meaning the order
    // in which the opens were asked for, and the copy stays good if more opens are added
    // meanwhile.
    void release(int index) {
        Held open = held.at(index);
        // Names the base class so that the document really opens. A plain call would come back to
        // the override above and be held again.
        TLDocumentController::openDocumentWithContentsOfURL(open.url, open.display, open.completion);
    }
    struct Held {
        QUrl url;
        bool display;
        OpenCompletion completion;
    };
    QList<Held> held;
};

// Runs the open command against a controller that holds every asynchronous open. A test starts the
// command with open, lets the held opens finish through release in the order it wants, and looks
// at answered after each one to see whether the command has replied yet.
class TLOpenWithResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        startScriptingApplication(application, controller);
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
    }
    void TearDown() override {
        endScriptingApplication(application, controller);
    }
    // Makes a file holding a single row with the given topic, by which the document can be
    // recognised once it has been opened again.
    QUrl saved(const QString& name, const QString& topic, const QString& type = TLUTI::tloutline()) {
        kit::Error error;
        auto made = std::dynamic_pointer_cast<TLDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
        EXPECT_TRUE(made);
        made->outline()->rootItem()->makeChildAtIndex(0, topic);
        const QString path = QDir(folder->path()).filePath(name);
        EXPECT_TRUE(saveDocument(*made, path, kit::SaveOperation::SaveAs, type).isNull());
        // Closed so that the open under test has to read the file and doesn't find the document
        // already open.
        made->close();
        return QUrl::fromLocalFile(path);
    }
    // The name has the outline extension but the contents can't be read as one, so the failure
    // comes only when the held open is released.
    QUrl damaged() const {
        const QString path = QDir(folder->path()).filePath("damaged.tloutline");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\3\4 not a zip");
        return QUrl::fromLocalFile(path);
    }
    // Starts the command; answered is set with the reply once it answers.
    void open(const QList<QUrl>& urls, ScriptValue::Record arguments = {}) {
        ScriptValue::List list;
        for (const QUrl& url : urls)
            list << ScriptValue(url);
        // Clears the reply of an earlier open, which could otherwise be taken for the answer to
        // this one.
        answered.reset();
        kit::ScriptRunner::shared().run({"open", ScriptValue(list), arguments},
                                        [this](const kit::ScriptReply& reply) { answered = reply; });
        // Gives queued work twenty turns of the event loop, so that the opens have reached the
        // controller when this returns. The reply may well still be missing, as the opens are
        // held.
        for (int turns = 0; turns < 20; ++turns)
            QCoreApplication::processEvents();
    }
    // Expects each value to be a document with at least one row, as the files made by saved are.
    static QStringList topicsOf(const ScriptValue& result) {
        QStringList list;
        for (const ScriptValue& value : result.toList())
            list << value.toObject().as<TLDocument>()->outline()->rootItem()->childAtIndex(0)->displayStringForOutlineColumn();
        return list;
    }

    std::unique_ptr<TLApplication> application;
    std::unique_ptr<HoldingDocumentController> controller;
    std::unique_ptr<kit::TemporaryDirectory> folder;
    // Stays empty until the command answers, so waiting can be told from having answered with an
    // error.
    std::optional<kit::ScriptReply> answered;
    kit::TestResponder responder; // the controller shows the failed open's error
};

TEST_F(TLOpenWithResultsTest, AnswersTheDocumentsInTheOrderTheirOpensComplete) {
    const QUrl a = saved("a.tloutline", "A");
    const QUrl b = saved("b.tloutline", "B");
    const QUrl bad = damaged();

    // The opens are held in the order given: a is 0, the damaged file is 1 and b is 2.
    open({a, bad, b}, {{"skipping errors", true}});
    ASSERT_EQ(controller->held.size(), 3);
    EXPECT_FALSE(answered);
    // B finishes first, then the damaged file, then A. The result is B, A: the order of
    // completion, with the failure left out and not given a place.
    controller->release(2);
    controller->release(1);
    EXPECT_FALSE(answered) << "one open is still outstanding";
    controller->release(0);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answered->succeeded()) << answered->errorString.toStdString();
    EXPECT_EQ(topicsOf(answered->result), QStringList({"B", "A"}));
    for (const auto& opened : controller->documents())
        EXPECT_TRUE(std::dynamic_pointer_cast<TLDocument>(opened)->windowController()) << "visible by default";
}

TEST_F(TLOpenWithResultsTest, WithoutSkippingTheFirstFailureAnswersAndLaterOpensGoUnreported) {
    const QUrl a = saved("a.tloutline", "A");
    const QUrl b = saved("b.tloutline", "B");
    const QUrl bad = damaged();

    // Nothing is said about skipping errors, so a single failure is enough to end the command.
    open({a, bad, b}, {{"with properties", ScriptValue::Record{{"visible", false}}}});
    // A success on its own doesn't answer, as two opens are still outstanding.
    controller->release(0);
    EXPECT_FALSE(answered);
    // The failure answers at once, although b hasn't been released yet.
    controller->release(1);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->errorNumber, TLScriptCommand::ErrorNumber);
    EXPECT_FALSE(answered->errorString.isEmpty());
    // Emptied so that a second answer to the same command would show.
    answered.reset();
    controller->release(2);
    EXPECT_FALSE(answered) << "answered once";
    // The two are A and B. The damaged file left no document behind.
    EXPECT_EQ(controller->documents().size(), 2) << "the later open still opens its document";
    for (const auto& opened : controller->documents())
        EXPECT_FALSE(std::dynamic_pointer_cast<TLDocument>(opened)->windowController()) << "visible false: no window";
}

TEST_F(TLOpenWithResultsTest, TemplatesOpenUntitledAndOpenDocumentsAnswerThemselves) {
    const QUrl plan = saved("plan.tltemplate", "From template", TLUTI::tltemplate());
    const QUrl a = saved("a.tloutline", "A");

    open({a});
    controller->release(0);
    ASSERT_TRUE(answered && answered->succeeded());
    // Keeps the document that the first open answered with, to be compared with the answer of the
    // second.
    const auto first = answered->result.toList().value(0).toObject().shared<TLDocument>();

    open({plan, a});
    // The entry of the first open is still in the list, so a size of 2 means that the second open
    // added just one, for a.
    ASSERT_EQ(controller->held.size(), 2) << "the template opened at once, not through the controller";
    // Index 1 is the second request for a, whose document is already open.
    controller->release(1);
    ASSERT_TRUE(answered && answered->succeeded()) << answered->errorString.toStdString();
    const ScriptValue::List result = answered->result.toList();
    // The template stands first because it was ready before the held open was released.
    ASSERT_EQ(result.size(), 2);
    EXPECT_TRUE(result.at(0).toObject().as<TLDocument>()->fileURL().isEmpty()) << "untitled from the template";
    EXPECT_EQ(result.at(1).toObject().shared<TLDocument>(), first) << "the open document answers";

    // There is nothing to wait for, so the command answers without a release, and with an empty
    // list, not a missing value.
    open({});
    ASSERT_TRUE(answered && answered->succeeded());
    EXPECT_EQ(answered->result.type(), ScriptValue::Type::List);
    EXPECT_TRUE(answered->result.toList().isEmpty());
}

// --- open location

class TLOpenLocationTest : public TLScriptedFilesTest {};

TEST_F(TLOpenLocationTest, TextThatIsNoURLIsRefused) {
    const kit::ScriptReply reply = run("open location", ScriptValue("not a url"));
    EXPECT_EQ(reply.errorNumber, 6);
    EXPECT_EQ(reply.errorString, "Cannot build a URL from the string \"not a url\"");
}

TEST_F(TLOpenLocationTest, ARowLinkSelectsTheRowInItsWindow) {
    TLItem* last = root->childAtIndex(1);
    // The link names the row by its identifier, so it reaches Last wherever that row stands in the
    // outline.
    const kit::ScriptReply reply =
        run("open location", ScriptValue(QStringLiteral("tandrel:/open?row=%1").arg(last->identifier())));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    const auto& selected = document->windowController()->treeController()->selectedNodes();
    ASSERT_EQ(selected.size(), 1);
    // The selection is made of tree nodes, so the row has to be taken from its node before it is
    // compared.
    EXPECT_EQ(selected.first()->directlyRepresentedObject(), last);
}

TEST_F(TLOpenLocationTest, TheDebugLineLeavesOutTheQueryAndFragment) {
    const auto debug = VFPreference::preferenceForKey(QStringLiteral("DebugOpenURL"), false);
    // The preference is shared by the whole process, so it is on for this one command only and off
    // again before the checks, which could end the test early.
    debug->setBoolValue(true);
    MessageCapture log;
    run("open location", ScriptValue("tandrel:/nowhere?token=s3cret#frag"));
    debug->setBoolValue(false);
    // The filter picks out the command's own debug line, since other messages may be logged while
    // the link is handled.
    const QStringList lines = log.lines().filter("-[OpenURLCommand performDefaultImplementation]: evaluatedArguments=");
    ASSERT_EQ(lines.size(), 1) << log.lines().join('|').toStdString();
    EXPECT_TRUE(lines.first().contains("urlString=[tandrel:/nowhere], url=[tandrel:/nowhere]")) << lines.first().toStdString();
    EXPECT_FALSE(lines.first().contains("s3cret"));
    EXPECT_FALSE(lines.first().contains("frag"));
}

TEST_F(TLOpenLocationTest, ScriptRunAndSettingLinksAskFirstAndARefusalChangesNothing) {
    kit::TestResponder responder;
    // A script that would make a row if it ran.
    const QString script = QStringLiteral("throw new Error('ran')");
    QUrl runLink(QStringLiteral("tandrel:/run-script"));
    // The script holds spaces, quotes and parentheses, so it is percent-encoded to stay one query
    // value. The link is then passed on fully encoded, to keep it that way.
    runLink.setQuery(QStringLiteral("script=") + QString::fromLatin1(QUrl::toPercentEncoding(script)));
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    const kit::ScriptReply ran = run("open location", ScriptValue(runLink.toString(QUrl::FullyEncoded)));
    // Declining to run a script still counts as success for the command, whereas declining a
    // change of settings below is reported as -128.
    ASSERT_TRUE(ran.succeeded()) << ran.errorNumber << " " << ran.errorString.toStdString();
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("Run a script from a link?"));
    EXPECT_TRUE(responder.last().informativeText.contains(QStringLiteral("unknown origin")));

    const QString key = QStringLiteral("TLScriptedSettingForTesting");
    // A link can change a registered preference only, so without this the request would be refused
    // before it came to a question.
    VAController::registerURLChangeablePreference(key);
    // Starts with no stored value, so that the check after the refusal can tell "never written"
    // from "written as false".
    kit::UserDefaults::standard().removeValue(key);
    const QString link = QStringLiteral("tandrel:/change-preference?%1=YES").arg(key);
    responder.clear();
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    kit::ScriptReply reply = run("open location", ScriptValue(link));
    EXPECT_EQ(reply.errorNumber, -128);
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().informativeText.contains(key + QStringLiteral(" = true")));
    // An invalid value means that nothing was stored under the key, not even a default.
    EXPECT_FALSE(kit::UserDefaults::standard().value(key).isValid());

    // The same link again, this time accepted: the YES in its query is stored as true.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Change Settings")));
    reply = run("open location", ScriptValue(link));
    EXPECT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_TRUE(kit::UserDefaults::standard().value(key).toBool());
    // User defaults are shared with later tests, so the value isn't left behind.
    kit::UserDefaults::standard().removeValue(key);

    responder.clear();
    reply = run("open location", ScriptValue("tandrel:/change-preference?NotRegistered=YES"));
    EXPECT_NE(reply.errorNumber, 0);
    EXPECT_TRUE(responder.presentations().isEmpty()) << "a refused setting asks nothing";
    // The list of changeable preferences is global as well, so the key registered above is taken
    // out again.
    VAController::resetURLChangeablePreferencesForTesting();
}

// --- copy

TEST_F(TLScriptedFilesTest, CopyPutsRowsOfAWindowOnThePasteboard) {
    const QString refusal = QStringLiteral("Don't know how to copy the given items.");
    const auto column = Spec::index(nullptr, specifier(document), "scriptColumns", 0);
    // A column belongs to the document but is no row, so it can't be copied.
    kit::ScriptReply reply = run("copy", ScriptValue(column));
    EXPECT_EQ(reply.errorNumber, 6);
    EXPECT_EQ(reply.errorString, refusal);

    kit::Error error;
    // The second refusal concerns a real row, whose document has no window. It gets the same
    // number and text as the column.
    auto windowless = std::dynamic_pointer_cast<TLDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
    ASSERT_TRUE(windowless);
    TLItem* hidden = windowless->outline()->rootItem()->makeChildAtIndex(0, QStringLiteral("Hidden"));
    reply = run("copy", ScriptValue(specifier(hidden)));
    EXPECT_EQ(reply.errorNumber, 6);
    EXPECT_EQ(reply.errorString, refusal);

    const auto pasteboard = kit::Pasteboard::generalPasteboard();
    // Emptied so that whatever is pasted below must have been put there by this copy.
    pasteboard->clearContents();
    // The rows are named in reverse, Last before First, to show that the copy keeps the order of
    // the request and not that of the outline.
    reply = run("copy", ScriptValue(ScriptValue::List{ScriptValue(specifier(root->childAtIndex(1))),
                                                      ScriptValue(specifier(root->childAtIndex(0)))}));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // The pasteboard is read by pasting it into the other document. Index -1 appends, so the
    // copied rows follow Hidden.
    const QList<TLItem*> pasted = windowless->outline()->pasteItemsFromPasteboard(
        *pasteboard, nullptr, TLDragOperationCopy, TLUTI::tlXMLItemPboardType(), windowless->outline()->rootItem(), -1,
        nullptr, nullptr, 0, &error);
    EXPECT_EQ(topics(windowless->outline()->rootItem()), QStringList({"Hidden", "Last", "First"}));
    Q_UNUSED(pasted);
}

// --- conduit settings

class TLConduitSettingsScriptingTest : public TLScriptedFilesTest {
protected:
    // Names a domain of the row First by its identifier. The domain needn't exist yet: reading its
    // settings before anything was written gives a missing value, not an error.
    ScriptValue domain(const QString& name) const {
        return ScriptValue(Spec::uniqueID(nullptr, specifier(root->childAtIndex(0)), "scriptConduitSettingDomains", name));
    }
    ScriptValue setting(const QString& name, const QString& key) const {
        return ScriptValue(Spec::property(nullptr, domain(name).toSpecifier(), key));
    }
};

TEST_F(TLConduitSettingsScriptingTest, SettingsAreRecordsOfStringsAndRefusalsChangeNothing) {
    const QString recordText = QStringLiteral("Conduit settings must be a record.");
    const QString stringsText = QStringLiteral("Keys and values in the conduit settings record must be strings or 'missing "
                                               "value'.  Consider quoting your keys in \"|\" to ensure they are strings.");
    TLItem* row = root->childAtIndex(0);
    // After each case the settings are read back and compared with reads, whether the assignment
    // was accepted or refused.
    struct Case {
        const char* name;
        ScriptValue value;
        QString error;
        ScriptValue reads; // after
    };
    const ScriptValue::Record kept{{"token", "abc"}};
    // The cases run in order on one domain, so each starts from what the last accepted one stored.
    // The first stores token and cursor, and the four refusals after it must still read both. The
    // next accepted record replaces the whole, so cursor is gone and not merged in. A record with
    // nothing left to store reads back as a missing value.
    const Case cases[] = {
        {"a record of strings", ScriptValue::Record{{"token", "abc"}, {"cursor", "7"}}, {}, ScriptValue::Record{{"token", "abc"}, {"cursor", "7"}}},
        {"an integer value", ScriptValue::Record{{"count", 3}}, stringsText, ScriptValue::Record{{"token", "abc"}, {"cursor", "7"}}},
        {"missing value", ScriptValue(), recordText, ScriptValue::Record{{"token", "abc"}, {"cursor", "7"}}},
        {"a list", ScriptValue::List{"a"}, recordText, ScriptValue::Record{{"token", "abc"}, {"cursor", "7"}}},
        {"a string", "token", recordText, ScriptValue::Record{{"token", "abc"}, {"cursor", "7"}}},
        {"missing values are dropped", ScriptValue::Record{{"token", "abc"}, {"gone", ScriptValue()}}, {}, kept},
        {"an empty record", ScriptValue::Record{}, {}, ScriptValue()},
        {"only missing values", ScriptValue::Record{{"gone", ScriptValue()}}, {}, ScriptValue()},
    };
    EXPECT_TRUE(run("get", setting("org.example.sync", "settingDictionary")).result.isMissing()) << "never written";
    for (const Case& c : cases) {
        const kit::ScriptReply reply = run("set", setting("org.example.sync", "settingDictionary"), {{"to", c.value}});
        EXPECT_EQ(reply.errorNumber, c.error.isEmpty() ? 0 : TLScriptCommand::ErrorNumber) << c.name;
        EXPECT_EQ(reply.errorString, c.error) << c.name;
        EXPECT_EQ(run("get", setting("org.example.sync", "settingDictionary")).result, c.reads) << c.name;
    }
    // The accepted changes leave the undo action without a name, and so do the refused ones.
    EXPECT_EQ(document->undoManager()->undoActionName(), QString()) << "no undo name";

    ASSERT_TRUE(run("set", setting("org.example.sync", "externalIdentifier"), {{"to", "remote-1"}}).succeeded());
    // Read from the row itself, to show that the identifier reached the model and isn't only
    // echoed by the proxy.
    EXPECT_EQ(row->externalIdentifierForConduitSettingDomainForIdentifier("org.example.sync"), "remote-1");
    // A number isn't converted to text: it is refused, and the earlier identifier stays.
    kit::ScriptReply reply = run("set", setting("org.example.sync", "externalIdentifier"), {{"to", 12}});
    EXPECT_EQ(reply.errorNumber, TLScriptCommand::ErrorNumber);
    EXPECT_EQ(reply.errorString, "Conduit setting domain external identifiers must be strings.");
    EXPECT_EQ(run("get", setting("org.example.sync", "externalIdentifier")).result, ScriptValue("remote-1"));
    // Here a missing value is accepted and clears the identifier, while for the settings
    // themselves it is refused and an empty record does the clearing.
    ASSERT_TRUE(run("set", setting("org.example.sync", "externalIdentifier"), {{"to", ScriptValue()}}).succeeded());
    EXPECT_TRUE(run("get", setting("org.example.sync", "externalIdentifier")).result.isMissing());
}

TEST_F(TLConduitSettingsScriptingTest, ProxiesOfOneDomainAreEqualAndHashAlike) {
    TLItem* row = root->childAtIndex(0);
    // The first two proxies are separate objects for the same row and domain, so their equality
    // has to come from what they refer to. The other two differ in one part each, the domain or
    // the row, and either is enough to make them unequal.
    const TLConduitSettingsDomainScriptProxy a(row->shared_from_this(), "org.example.sync");
    const TLConduitSettingsDomainScriptProxy b(row->shared_from_this(), "org.example.sync");
    const TLConduitSettingsDomainScriptProxy other(row->shared_from_this(), "org.example.other");
    const TLConduitSettingsDomainScriptProxy elsewhere(root->childAtIndex(1)->shared_from_this(), "org.example.sync");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == other);
    EXPECT_FALSE(a == elsewhere);
}

TEST_F(TLConduitSettingsScriptingTest, SettingsSurviveSaveAndReopen) {
    TLItem* row = root->childAtIndex(0);
    // The values are chosen to be awkward to store: a line break inside one and the control
    // character U+0001 at the start of the other. Both have to come back unchanged.
    ASSERT_TRUE(run("set", setting("org.example.sync", "settingDictionary"),
                    {{"to", ScriptValue::Record{{"token", "a\nb"}, {"odd", QString(QChar(1)) + "x"}}}})
                    .succeeded());
    ASSERT_TRUE(run("set", setting("org.example.sync", "externalIdentifier"), {{"to", "remote-1"}}).succeeded());
    // The root row carries settings for the document as a whole. They are written directly to the
    // model here, under the same domain as the row's, to show that the two are kept apart in the
    // file.
    root->setValues({{"level", "document"}}, "org.example.sync");
    const QString path = QDir(folder->path()).filePath("synced.tloutline");
    ASSERT_TRUE(saveAsOutline(*document, path).isNull());

    // Reads the file into a book of its own, so the checks below see what was saved and not what
    // the open document still holds in memory.
    TLBook reread;
    kit::Error error;
    ASSERT_TRUE(reread.readFromURL(QUrl::fromLocalFile(path), {}, nullptr, nullptr, nullptr, &error))
        << error.localizedDescription().toStdString();
    TLItem* read = reread.outline()->rootItem()->childAtIndex(0);
    EXPECT_EQ(read->identifier(), row->identifier());
    EXPECT_EQ(read->valuesForConduit("org.example.sync"),
              (QMap<QString, QString>{{"token", "a\nb"}, {"odd", QString(QChar(1)) + "x"}}));
    EXPECT_EQ(read->externalIdentifierForConduitSettingDomainForIdentifier("org.example.sync"), "remote-1");
    EXPECT_EQ(reread.outline()->rootItem()->valuesForConduit("org.example.sync"),
              (QMap<QString, QString>{{"level", "document"}}));
    // The row Last was never given settings, so none may appear on it after the file has been
    // read.
    EXPECT_EQ(reread.outline()->rootItem()->childAtIndex(1)->countOfConduitSettingDomains(), 0);
}

} // namespace
