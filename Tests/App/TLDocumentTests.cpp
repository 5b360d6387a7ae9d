/*
 * Drives TLDocument through saves, exports, imports, encryption, format upgrades and script
 * commands, working on files in a temporary folder. The usual path is to build a document with a
 * few rows and a window, save it through a helper that waits for completion, then read the file
 * into a fresh document and compare the two. Alerts and password prompts are met by answers queued
 * on a test responder, so an answer has to be queued before the call that asks for it. The upgrade
 * prompt flag, the user defaults, the plug-in registry and the plug-ins folder are shared across
 * the process, so a test that changes them can affect the next one.
 */
#include "App/Documents/TLDocument.h"

#include "App/Application/TLErrorDomain.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskUnzip/VUUnzippedFileWrapper.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/DocumentVersionStore.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/TestResponder.h"
#include "Tests/App/SaveDocument.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <future>

namespace {

using kit::SaveOperation;

QString path(const kit::TemporaryDirectory& folder, const QString& name) {
    return folder.filePath(name);
}

// Runs the save and the main queue until its completion has run.
kit::Error save(TLDocument& document, const QString& file, const QString& type, SaveOperation operation) {
    // The shared helper takes the operation before the type, while callers here pass the type
    // first, so the two are swapped. A null error means the save succeeded.
    return saveDocument(document, file, operation, type);
}

// A plain-text importer: one row per line.
class LinesImporter : public TLDocumentImporter {
public:
    using TLDocumentImporter::TLDocumentImporter;
    // Contents that begin with "fail" give a made-up error and return false before the outline is
    // touched, which lets one importer serve both the good and the failing case.
    bool performImport(kit::Error* error) override {
        const QByteArray data = wrapper()->regularFileContents();
        if (data.startsWith("fail")) {
            kit::Error::assign(error, kit::Error::make(QStringLiteral("test"), 9, QStringLiteral("bad lines")));
            return false;
        }
        TLSchema* schema = outline()->baseSchema();
        // Splitting "one\ntwo\n" gives "one", "two" and an empty last piece. The empty piece is
        // skipped, so two rows result. The text of a line is dropped, as the tests compare row
        // counts alone.
        for (const QByteArray& line : data.split('\n')) {
            if (!line.isEmpty())
                outline()->rootItem()->importerAppendChildItem(TLItem::create(schema));
        }
        return true;
    }
};
// The importer test registers this type itself, so it means nothing to the program before that
// test has run.
const QString kLinesType = QStringLiteral("org.example.lines");

// Documents are locals of each test and are gone before TearDown runs, while the window
// controllers they point to belong to the fixture and live until TearDown clears them.
class TLDocumentTest : public ::testing::Test {
protected:
    // The shared document controller is reset before this test's own is made, so that one from an
    // earlier test does not carry over.
    void SetUp() override {
        kit::DocumentController::resetSharedForTesting();
        kit::ModalPresenter::shared().installAsErrorPresenter();
        controller = std::make_unique<TLDocumentController>();
        TLDocument::registerDocumentClass(*controller);
        folder = kit::TemporaryDirectory::make();
        // A fatal failure here makes the framework skip the test body, so the tests can use the
        // folder without checking it again.
        ASSERT_TRUE(folder);
        // The flag is static and outlives a test. Setting it here undoes the work of a test that
        // ended with prompting switched off.
        TLDocument::setPromptOnFileFormatUpgrade(true);
    }
    // Windows and controller are released by hand because members would otherwise be destroyed
    // after this method, and so after the shared controller had been reset.
    void TearDown() override {
        windows.clear();
        controller.reset();
        kit::DocumentController::resetSharedForTesting();
    }

    // An untitled document of the type with a title, rows and a window whose view state is changed.
    std::shared_ptr<TLDocument> makeDocument(const QString& type, int rows = 3) {
        // The default of three rows is what the later counts rest on: a reopened file has 3 rows,
        // or 4 where a test adds one. When this returns, windows.back() is the window of the new
        // document.
        auto document = std::make_shared<TLDocument>();
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a document.
        EXPECT_TRUE(document->initWithType(type));
        TLOutline* outline = document->outline();
        outline->setOutlineTitle(QStringLiteral("Plans"));
        // Rows are appended directly to the root item with the outline's own base schema, the same
        // call an importer uses.
        for (int i = 0; i < rows; ++i)
            outline->rootItem()->importerAppendChildItem(TLItem::create(outline->baseSchema()));
        attachWindow(*document);
        return document;
    }
    // The fixture keeps ownership and the document gets a plain pointer. Moving the unique_ptr
    // into the vector does not move the window controller itself, so the pointer stays good as the
    // vector grows. The local named controller hides the fixture's member of the same name.
    TLWindowController* attachWindow(TLDocument& document) {
        auto window = std::make_unique<TLWindowController>();
        TLWindowController* controller = window.get();
        document.addWindowController(controller);
        // A mark the panes leave alone when they write their view state before a save.
        controller->editorState()->setMetadataForAttachment(QStringLiteral("test-mark"),
                                                            {{QStringLiteral("mark"), QStringLiteral("row-1")}});
        // The state starts out dirty so that a test can tell a save that wrote it, and so cleaned
        // it, from one that failed.
        controller->editorState()->setIsDirty(true);
        windows.push_back(std::move(window));
        return controller;
    }
    // Gives null when the read fails and drops the half-read document, leaving the reason in the
    // error if the caller passed one. The type is the caller's to choose and is not worked out
    // from the file name.
    std::shared_ptr<TLDocument> open(const QString& file, const QString& type, kit::Error* error = nullptr) {
        auto document = std::make_shared<TLDocument>();
        if (!document->initWithContentsOfURL(QUrl::fromLocalFile(file), type, error))
            return nullptr;
        return document;
    }

    std::unique_ptr<TLDocumentController> controller;
    std::unique_ptr<kit::TemporaryDirectory> folder;
    // Holds the windows of the documents made by the current test, newest last. Adding a window
    // for another document changes what back() returns, so take the editor state you need before
    // that.
    std::vector<std::unique_ptr<TLWindowController>> windows;
    // Plays the user: queued answers are used up in the order they were given, and what was
    // presented is recorded for checking afterwards.
    kit::TestResponder responder;
};

// --- Reading and saving every native type ---

TEST_F(TLDocumentTest, EveryNativeTypeSavesAndReopensWithItsEditorStates) {
    struct Case {
        QString type;
        const char* file;
        // False for OPML, where the row count is the one thing compared after reopening.
        bool keepsEditorStates;
    };
    const QList<Case> cases = {
        {TLUTI::tloutlinePackage(), "a.tloutline", true},
        {TLUTI::tltemplatePackage(), "b.tltemplate", true},
        {TLUTI::tl3Package(), "c.tl3", true},
        {TLUTI::opml(), "d.opml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto document = makeDocument(c.type);
        TLEditorState* state = windows.back()->editorState();
        const QString file = path(*folder, QString::fromUtf8(c.file));
        ASSERT_TRUE(save(*document, file, c.type, SaveOperation::SaveAs).isNull());
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(file));
        EXPECT_FALSE(state->isDirty()) << "a written editor state is clean";
        EXPECT_FALSE(document->isDocumentEdited());

        // Prompting is off while the file is reopened so that no type in the table can stop at the
        // upgrade question. It is switched on again before the ASSERT, since a failed ASSERT
        // leaves the test at once.
        TLDocument::setPromptOnFileFormatUpgrade(false);
        // The type comes from the written file's URL and not from the table, so the case also
        // fails if the saved file is not recognised.
        auto reopened = open(file, TLBook::typeForURL(QUrl::fromLocalFile(file)));
        TLDocument::setPromptOnFileFormatUpgrade(true);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->outline()->rootItem()->countOfChildren(), 3);
        if (c.keepsEditorStates) {
            EXPECT_EQ(reopened->outline()->outlineTitle(), QStringLiteral("Plans"));
            // One window was attached, so one editor state is expected back.
            ASSERT_EQ(reopened->importedEditorStates().size(), 1);
            EXPECT_EQ(reopened->importedEditorStates()
                          .first()
                          ->metadataForAttachment(QStringLiteral("test-mark"))
                          .value(QStringLiteral("mark")),
                      QStringLiteral("row-1"));
        }
    }
}

// Follows one document through the kinds of save. Save As gives it a place, an autosave and a
// plain save write there again, and an export must leave that place alone.
TEST_F(TLDocumentTest, SaveAutosaveAndExportKeepTheirOwnPlaces) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString file = path(*folder, QStringLiteral("plan.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());

    // A change, then an autosave in place over the same file.
    document->outline()->rootItem()->importerAppendChildItem(TLItem::create(document->outline()->baseSchema()));
    // Marks the document as changed, so that the autosave has something to clear:
    // hasUnautosavedChanges is true before it and false after it.
    document->updateChangeCount(kit::ChangeType::Done);
    EXPECT_TRUE(document->hasUnautosavedChanges());
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::AutosaveInPlace).isNull());
    EXPECT_FALSE(document->hasUnautosavedChanges());
    // Three rows from makeDocument and the one added make four, which shows that the autosave
    // wrote the new content and did not merely reset the change count.
    EXPECT_EQ(open(file, TLUTI::tloutlinePackage())->outline()->rootItem()->countOfChildren(), 4);

    // An export writes a copy; the document stays where it is and the type is remembered.
    const QString exported = path(*folder, QStringLiteral("plan.opml"));
    ASSERT_TRUE(save(*document, exported, TLUTI::opml(), SaveOperation::SaveTo).isNull());
    // Lets work that the export left queued on the main loop run before the document's place and
    // type are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(QFile(exported).open(QIODevice::ReadOnly));
    // The last exported type is asked of the class and not of this document, so it is shared by
    // all documents in the process.
    EXPECT_EQ(TLDocument::lastExportedType(), TLUTI::opml());
    // "dateCreated" is stamped on an export to OPML only.
    EXPECT_TRUE(document->book()->metadataValueForKey(TLBookMetadataDateCreatedKey).toString().endsWith("GMT"));

    // A plain save writes over the file.
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::Save).isNull());
    // The qualified name asks the base class directly and goes past an override in TLDocument.
    EXPECT_FALSE(document->TLOutlineDocument::isDocumentEdited());
}

TEST_F(TLDocumentTest, SaveNotifiesBeforeWritingAndTakesTheWindowsInOrder) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    // makeDocument has already attached one window, so this is the second. Both the count during
    // the save and the count after reopening are therefore 2.
    attachWindow(*document);
    int notified = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        TLDocumentWillSaveNotification, document.get(), [&](const kit::Notification&) {
            ++notified;
            // The check sits inside the observer because the order is the point: the editor states
            // must have been gathered by the time the notification is posted.
            EXPECT_EQ(document->savingEditorStateCountForTesting(), 2);
        });
    ASSERT_TRUE(
        save(*document, path(*folder, QStringLiteral("two.tloutline")), document->fileType(), SaveOperation::SaveAs)
            .isNull());
    EXPECT_EQ(notified, 1);
    // The front window's rows are pictured.
    EXPECT_FALSE(document->savingPreviewImageForTesting().isNull());
    auto reopened = open(path(*folder, QStringLiteral("two.tloutline")), TLUTI::tloutlinePackage());
    EXPECT_EQ(reopened->importedEditorStates().size(), 2);
}

TEST_F(TLDocumentTest, ReadOnlyOutlineRefusesAutosaveQuietly) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString file = path(*folder, QStringLiteral("ro.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());
    // The first save has to come before this, as an autosave in place needs a file to write over.
    // From here on the document counts as being viewed, and the refusal arrives as a
    // user-cancelled error and not as a real failure.
    document->setOutlineEditable(false);
    EXPECT_TRUE(document->isInViewingMode());
    const kit::Error error = save(*document, file, document->fileType(), SaveOperation::AutosaveInPlace);
    EXPECT_TRUE(error.isUserCancelled());
}

// --- Untitled documents from each kind of source ---

TEST_F(TLDocumentTest, UntitledFromATypeHasOneNewEditorState) {
    // Built without makeDocument, which would attach a window and set a title. The state checked
    // here is the one that initWithType provides by itself.
    auto document = std::make_shared<TLDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutlinePackage()));
    ASSERT_EQ(document->importedEditorStates().size(), 1);
    EXPECT_TRUE(document->importedEditorStates().first()->isNewDocument());
    EXPECT_EQ(document->book()->typeOfFileOnDisk(), TLBookTypeOfFileOnDiskByType);
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_FALSE(document->shouldSaveAsTemplate());
}

TEST_F(TLDocumentTest, UntitledFromATemplateTakesItsContents) {
    auto made = makeDocument(TLUTI::tltemplatePackage(), 2);
    const QString file = path(*folder, QStringLiteral("Weekly.tltemplate"));
    ASSERT_TRUE(save(*made, file, made->fileType(), SaveOperation::SaveAs).isNull());

    kit::Error error;
    // The controller hands back its general document type. The cast gives null both when no
    // document was made and when it is of another class, so the assertion prints the error to tell
    // the two apart.
    auto document = std::dynamic_pointer_cast<TLDocument>(
        controller->makeUntitledDocumentWithContentsOfURL(QUrl::fromLocalFile(file), &error));
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    EXPECT_TRUE(document->fileURL().isEmpty());
    // The new document takes the default type and not the template's, and it has no URL, so it is
    // not tied to the template file it was read from.
    EXPECT_EQ(document->fileType(), controller->defaultType());
    EXPECT_FALSE(document->shouldSaveAsTemplate());
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
}

TEST_F(TLDocumentTest, ImportedFileBecomesUntitled) {
    // The registry is shared and the registration is left in place when the test ends. No other
    // test in this suite reads a file of this type.
    TLPlugInRegistry::shared().registerImporterClass({QStringLiteral("Lines"),
                                                      {kLinesType},
                                                      [](const QString& type, std::shared_ptr<kit::FileWrapper> wrapper,
                                                         TLOutline* outline) -> std::unique_ptr<TLDocumentImporter> {
                                                          return std::make_unique<LinesImporter>(
                                                              type, std::move(wrapper), outline);
                                                      }});
    const QString file = path(*folder, QStringLiteral("list.lines"));
    ASSERT_TRUE(kit::FileSystem::writeAtomically(file, "one\ntwo\n"));
    int nameChanges = 0;
    auto document = std::make_shared<TLDocument>();
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        TLDocumentNameDidChangeNotification, document.get(), [&](const kit::Notification&) { ++nameChanges; });
    ASSERT_TRUE(document->initWithContentsOfURL(QUrl::fromLocalFile(file), kLinesType));
    EXPECT_TRUE(document->fileURL().isEmpty()) << "an import is untitled";
    // The document reports the type it would be saved as, not the type it was imported from.
    EXPECT_EQ(document->fileType(), controller->defaultType());
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 2);

    // A failing importer gives its error and no document.
    ASSERT_TRUE(kit::FileSystem::writeAtomically(file, "fail"));
    kit::Error error;
    EXPECT_FALSE(open(file, kLinesType, &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(TLDocumentTest, OPMLFilesAreReadWithTheChosenTheme) {
    auto theme = makeDocument(TLUTI::tltemplatePackage(), 1);
    // Red serves as a marker: finding it in a document read from OPML shows that the theme was
    // applied.
    theme->outline()->setAlternateColor(QColor(Qt::red));
    const QString themeFile = path(*folder, QStringLiteral("Theme.tltemplate"));
    ASSERT_TRUE(save(*theme, themeFile, theme->fileType(), SaveOperation::SaveAs).isNull());
    auto plain = makeDocument(TLUTI::opml(), 2);
    const QString opmlFile = path(*folder, QStringLiteral("plain.opml"));
    ASSERT_TRUE(save(*plain, opmlFile, TLUTI::opml(), SaveOperation::SaveAs).isNull());
    const QString brokenTheme = path(*folder, QStringLiteral("Broken.tltemplate"));
    ASSERT_TRUE(kit::FileSystem::writeAtomically(brokenTheme, "not a template"));

    // The last two cases both end without the theme's colour, but for different reasons: one names
    // no theme and the other names a file that is not a template. Neither may keep the OPML file
    // from opening.
    struct Case {
        const char* name;
        QString theme; // the "TLOPMLThemeTemplate" preference
        bool themed;
    };
    for (const Case& test : {Case{"chosen theme", themeFile, true}, Case{"no theme", QString(), false},
                             Case{"unreadable theme", brokenTheme, false}}) {
        SCOPED_TRACE(test.name);
        // The preference has to be set before the file is opened, because the theme is applied as
        // part of reading it.
        kit::UserDefaults::standard().setValue(QStringLiteral("TLOPMLThemeTemplate"), test.theme);
        auto document = open(opmlFile, TLUTI::opml());
        ASSERT_TRUE(document) << "a theme that cannot be applied does not stop the file opening";
        // Comparing two bools lets one line check both outcomes: red for the chosen theme, and not
        // red for the other two.
        EXPECT_EQ(document->outline()->alternateColor() == QColor(Qt::red), test.themed);
        EXPECT_FALSE(document->undoManager()->canUndo()) << "the theme is not an undoable change";
    }
    // The preference belongs to the process and names a file in this test's folder, so it is
    // cleared for the tests that follow.
    kit::UserDefaults::standard().setValue(QStringLiteral("TLOPMLThemeTemplate"), QString());
}

// --- Bad input ---

TEST_F(TLDocumentTest, UnreadableFilesFailWithAnError) {
    const QString garbage = path(*folder, QStringLiteral("garbage.tloutline"));
    // The content starts like a zip file but has no valid entry behind it. The second path in the
    // loop is not created at all. Both must end in a real error, not in the cancelled kind that
    // stands for a user's choice.
    ASSERT_TRUE(kit::FileSystem::writeAtomically(garbage, QByteArray("PK\x03\x04 not really a zip")));
    for (const QString& file : {garbage, path(*folder, QStringLiteral("missing.tloutline"))}) {
        SCOPED_TRACE(file.toStdString());
        kit::Error error;
        EXPECT_FALSE(open(file, TLUTI::tloutline(), &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_FALSE(error.isUserCancelled());
    }
}

TEST_F(TLDocumentTest, FailedSaveLeavesTheOldFileIntact) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString file = path(*folder, QStringLiteral("keep.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());
    TLEditorState* state = windows.back()->editorState();
    // The successful save above cleaned the state, so it is dirtied again to show that the failed
    // write leaves it so.
    state->setIsDirty(true);
    // This fourth row exists in memory alone. The last line of the test still finds 3 rows in the
    // file, which proves that neither failed save got through to it.
    document->outline()->rootItem()->importerAppendChildItem(TLItem::create(document->outline()->baseSchema()));

    // The write itself fails: a type nothing writes.
    kit::Error error = save(*document, file, QStringLiteral("org.example.nothing"), SaveOperation::Save);
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(state->isDirty()) << "a failed write keeps the editor state dirty";
    EXPECT_FALSE(document->lastSaveOperationSucceeded());

    // The folder vanished under the document.
    const QString gone = path(*folder, QStringLiteral("gone/keep.tloutline"));
    // The folder "gone" is not created, so there is nowhere to write. A Save As that fails must
    // also leave the document at its old URL.
    error = save(*document, gone, document->fileType(), SaveOperation::SaveAs);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(file));
    EXPECT_EQ(open(file, TLUTI::tloutlinePackage())->outline()->rootItem()->countOfChildren(), 3);
}

// --- Script saves ---

TEST_F(TLDocumentTest, ScriptSaveTypesAndAFailedScriptSaveFollowedByAGoodOne) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString file = path(*folder, QStringLiteral("script.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());

    // No "File" argument is given, so the target is the document's own file, and that is the path
    // the error message has to name.
    kit::ScriptCommand bad(QStringLiteral("save"), {{QStringLiteral("FileType"), QStringLiteral("org.example.none")}});
    kit::Error error;
    document->handleSaveScriptCommand(bad, &error);
    EXPECT_EQ(error.domain(), TLErrorDomain());
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to save document."));
    EXPECT_EQ(error.localizedRecoverySuggestion(),
              QStringLiteral("Tried to save document to %1 with a type of org.example.none, but this isn't a writable "
                             "type for TLDocument")
                  .arg(file));
    // The failure is reported twice, once through the error and once on the command itself, so
    // that the calling script sees it too.
    EXPECT_NE(bad.scriptErrorNumber(), 0);
    EXPECT_EQ(document->pendingSaveScriptCommand(), nullptr);

    // The next saves are not held to the refused type.
    kit::ScriptCommand good(QStringLiteral("save"));
    // The earlier error is cleared so that the null check below speaks for this call alone.
    error = {};
    document->handleSaveScriptCommand(good, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    // An ordinary save in the document's own type has to work as well, which it could not if the
    // refused type or its command were still held.
    EXPECT_TRUE(save(*document, file, document->fileType(), SaveOperation::AutosaveInPlace).isNull());

    // A writable type other than the document's is written in that type.
    const QString opml = path(*folder, QStringLiteral("script.opml"));
    kit::ScriptCommand asOPML(QStringLiteral("save"), {{QStringLiteral("File"), QUrl::fromLocalFile(opml)},
                                                       {QStringLiteral("FileType"), TLUTI::opml()}});
    error = {};
    document->handleSaveScriptCommand(asOPML, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    // Looks for the OPML tag because the file name alone would not show which format was written.
    EXPECT_TRUE(kit::FileSystem::readContents(opml).contains("<opml"));
}

// An export transform plug-in is offered for export only and writes the file its stylesheet makes; a failing one
// writes nothing.
TEST_F(TLDocumentTest, AnExportPlugInIsAnExportFormatWrittenByItsStylesheet) {
    const QString plugins = path(*folder, QStringLiteral("Plug-Ins"));
    const QString plugin = plugins + QStringLiteral("/Titles.tlxsl");
    // Makes the parent folders first, then reports success only if every byte went out. The QFile
    // is closed as the lambda returns, so the content is on disk before the plug-ins are loaded.
    auto write = [](const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(plugin + QStringLiteral("/Info.json"),
                      R"({"CFBundleIdentifier": "com.example.titles", "CFBundleName": "Titles",
                          "TLXSLResultFormat": "public.plain-text"})"));
    // The body is the one part that varies. It sits in a template that matches the document root
    // with text output, so what the body yields is the whole exported file.
    auto setStylesheet = [&](const QByteArray& body) {
        return write(plugin + QStringLiteral("/Resources/Transform.xsl"),
                     "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                     "<xsl:output method=\"text\"/><xsl:template match=\"/\">" +
                         body + "</xsl:template></xsl:stylesheet>");
    };
    ASSERT_TRUE(setStylesheet("rows: <xsl:value-of select=\"count(//item)\"/>"));
    // The folder is set before the reload, and both come after the plug-in's files are written, so
    // that the reload finds a complete plug-in.
    TLXSLPlugin::setPluginsFolder(plugins);
    TLXSLPlugin::reloadPlugins();

    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString identifier = QStringLiteral("com.example.titles");
    // A plug-in's identifier doubles as a file type. It appears among the types for an export but
    // not for Save As, as a document cannot live in a format made by a stylesheet.
    EXPECT_TRUE(document->writableTypesForSaveOperation(SaveOperation::SaveTo).contains(identifier));
    EXPECT_FALSE(document->writableTypesForSaveOperation(SaveOperation::SaveAs).contains(identifier));
    const QString exported = path(*folder, QStringLiteral("rows.txt"));
    const kit::Error error = save(*document, exported, identifier, SaveOperation::SaveTo);
    EXPECT_TRUE(error.isNull()) << error.localizedFailureReason().toStdString();
    // makeDocument gives three rows and the stylesheet counts the item elements, so the text is
    // "rows: 3".
    EXPECT_EQ(kit::FileSystem::readContents(exported), QByteArray("rows: 3"));
    EXPECT_EQ(document->fileType(), TLUTI::tloutlinePackage()) << "an export leaves the document's type";

    // The stylesheet now tries to pull in another file through document(). The export must fail
    // and leave no output file behind. The plug-ins are not reloaded, so the changed stylesheet
    // has to take effect at the next export.
    ASSERT_TRUE(setStylesheet("<xsl:copy-of select=\"document('/etc/passwd')\"/>"));
    const QString refused = path(*folder, QStringLiteral("refused.txt"));
    EXPECT_FALSE(save(*document, refused, identifier, SaveOperation::SaveTo).isNull());
    EXPECT_FALSE(QFileInfo::exists(refused));
    // The setting is static and names this test's temporary folder, so it must not outlive that
    // folder.
    TLXSLPlugin::setPluginsFolder(QString());
}

TEST_F(TLDocumentTest, ScriptingFileWrapperOfAnUntitledDocumentWritesNothing) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    kit::Error error;
    auto wrapper = document->scriptingFileWrapperOfType(TLUTI::opml(), &error);
    ASSERT_TRUE(wrapper) << error.localizedDescription().toStdString();
    EXPECT_TRUE(wrapper->isRegularFile());
    // Nothing else in this test writes to the folder, so a leftover from building the wrapper
    // would show here.
    EXPECT_TRUE(QDir(folder->path()).isEmpty());
}

// --- Type lists ---

TEST_F(TLDocumentTest, SavePanelOffersPackagesAndTheOlderFormOnlyForExport) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QStringList hidden = {TLUTI::tl3DynamicHTML(), TLUTI::tl2(), TLUTI::tlo2(), TLUTI::opmltemplate()};
    for (SaveOperation operation : {SaveOperation::Save, SaveOperation::SaveAs, SaveOperation::SaveTo}) {
        SCOPED_TRACE(int(operation));
        // The writable list says what the document can write and the offered list what the save
        // panel shows. The checks below hold the second to be a subset of the first.
        const QStringList writable = document->writableTypesForSaveOperation(operation);
        const QStringList offered = document->_writableTypesForSavePanelForSaveOperation(operation);
        for (const QString& type : hidden)
            EXPECT_FALSE(offered.contains(type)) << type.toStdString();
        // The two forms of the current format are not shown side by side: where the package form
        // can be written, the other form is left out.
        if (writable.contains(TLUTI::tloutlinePackage())) {
            EXPECT_FALSE(offered.contains(TLUTI::tloutline()));
        }
        if (writable.contains(TLUTI::tl3Package())) {
            // The older package may well be writable for Save and Save As, but the panel shows it
            // for an export alone.
            EXPECT_EQ(offered.contains(TLUTI::tl3Package()), operation == SaveOperation::SaveTo);
        }
        for (const QString& type : offered)
            EXPECT_TRUE(writable.contains(type));
    }
}

TEST_F(TLDocumentTest, FileURLChangesPostTheNameNotification) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    int posted = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        TLDocumentNameDidChangeNotification, document.get(), [&](const kit::Notification&) { ++posted; });
    const QUrl url = QUrl::fromLocalFile(path(*folder, QStringLiteral("n.tloutline")));
    document->setFileURL(url);
    // Setting the same URL again posts nothing, so the count stays at 1. Clearing the URL is a
    // change and brings it to 2.
    document->setFileURL(url);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(document->book()->fileURL(), url);
    document->setFileURL(QUrl());
    EXPECT_EQ(posted, 2);
}

TEST_F(TLDocumentTest, PreviewIsTakenFromTheFrontOutlineViewUnlessEncrypted) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    TLOutlineView view;
    view.resize(500, 300);
    windows.back()->setOutlineView(&view);
    const QString file = path(*folder, QStringLiteral("seen.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());
    const QImage preview = document->savingPreviewImageForTesting();
    ASSERT_FALSE(preview.isNull());
    // The same bounds that previewRectForBounds keeps: a width of at most 768 and a height of 1.3
    // times the width, rounded up. A preview 500 wide would be 650 high.
    EXPECT_LE(preview.width(), 768);
    EXPECT_EQ(preview.height(), int(std::ceil(1.3 * preview.width())));
    // The saved document is a single zipped file, so it is unpacked in memory to look for the
    // stored picture inside.
    auto package =
        unzippedFileWrapper(*kit::FileWrapper::regularFileWithContents(kit::FileSystem::readContents(file)));
    ASSERT_TRUE(package);
    auto previews = package->fileWrapperForKey(QStringLiteral("previews"));
    EXPECT_TRUE(previews && !previews->fileWrappers().isEmpty()) << "the file stores the picture";

    // The document still holds the picture from the first save at this point. The encrypted save
    // has to drop it, not just refrain from making a new one.
    document->setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword("secret"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::Save).isNull());
    EXPECT_TRUE(document->savingPreviewImageForTesting().isNull());
}

TEST_F(TLDocumentTest, BookWantingAnAutosaveGetsOneAtOnce) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString file = path(*folder, QStringLiteral("auto.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());
    document->outline()->rootItem()->importerAppendChildItem(TLItem::create(document->outline()->baseSchema()));
    // The notification is posted for the book, and the save it sets off may finish on a later turn
    // of the main loop.
    kit::NotificationCenter::defaultCenter().post(TLBookWantsAutosaveNotification, document->book());
    // Turns the loop until the autosave is done. The limit on turns makes a save that does not
    // come fail the test instead of hanging it.
    for (int turns = 0; document->hasUnautosavedChanges() && turns < 100000; ++turns)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(document->hasUnautosavedChanges());
    EXPECT_EQ(open(file, TLUTI::tloutlinePackage())->outline()->rootItem()->countOfChildren(), 4);
}

TEST(TLDocumentPreview, RectangleIsBoundedAndProportioned) {
    struct Case {
        QRectF bounds;
        double left, right;
        QRectF expected;
    };
    // In the first case the width of 1000 is cut to 768, and 1.3 times 768 is 998.4, rounded up to
    // 999. In the last, 520 less 10 on either side leaves 500 and moves the left edge to 10, while
    // the top stays at 20. The height of the bounds does not limit the result: 400 still gives
    // 650.
    const QList<Case> cases = {
        {QRectF(0, 0, 1000, 400), 0, 0, QRectF(0, 0, 768, 999)},
        {QRectF(0, 0, 500, 400), 0, 0, QRectF(0, 0, 500, 650)},
        {QRectF(0, 20, 520, 400), 10, 10, QRectF(10, 20, 500, 650)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLDocument::previewRectForBounds(c.bounds, c.left, c.right), c.expected);
}

// --- Encryption ---

class TLDocumentEncryptionTest : public TLDocumentTest {
protected:
    // The encryption is set before the first save, so no readable form of the document is written
    // at this path. The document is gone when this returns, so a later open has to get everything
    // from the file, password included.
    QString writeEncrypted(const QString& hint = {}) {
        auto document = makeDocument(TLUTI::tloutlinePackage());
        document->setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword("secret", hint));
        const QString file = path(*folder, QStringLiteral("locked.tloutline"));
        EXPECT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());
        EXPECT_TRUE(document->savingPreviewImageForTesting().isNull());
        return file;
    }
};

TEST_F(TLDocumentEncryptionTest, OpeningAsksForThePasswordAndRefusesAWrongOne) {
    const QString file = writeEncrypted(QStringLiteral("the usual"));
    // Clears what the setup presented, so that what is examined below comes from the open.
    responder.clear();

    responder.answer(kit::TestAnswer::typing(QStringLiteral("secret"), kit::ModalResponse::OK));
    auto document = open(file, TLUTI::tloutlinePackage());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isEncrypted());
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 3);
    const kit::Presentation& prompt = responder.last();
    EXPECT_EQ(prompt.kind, kit::Presentation::Kind::PassphrasePrompt);
    EXPECT_EQ(prompt.hint, QStringLiteral("the usual"));
    // The sentence may be carried by the message or by the title of the prompt, and either will
    // do.
    EXPECT_TRUE(prompt.messageText.contains("The document \"locked.tloutline\" requires a password to open.") ||
                prompt.title.contains("The document \"locked.tloutline\" requires a password to open."));
    EXPECT_TRUE(prompt.informativeText.isEmpty());

    // A wrong password, then the prompt, asking again, says so; dismissed, the open fails quietly.
    responder.answer(kit::TestAnswer::typing(QStringLiteral("wrong"), kit::ModalResponse::OK));
    // Two answers for two prompts: the wrong password brings the prompt back, and this dismisses
    // it. Without a second answer the repeated prompt would have nothing to reply to it.
    responder.answer(kit::TestAnswer::cancel());
    kit::Error error;
    EXPECT_FALSE(open(file, TLUTI::tloutlinePackage(), &error));
    EXPECT_TRUE(error.isUserCancelled());
    EXPECT_EQ(responder.last().informativeText, QStringLiteral("Incorrect password"));
}

// The derivation of each attempt runs beside the main loop, which goes on turning (windows repaint, timers fire).
TEST_F(TLDocumentEncryptionTest, TheKeyDerivationLeavesTheMainLoopRunning) {
    const QString file = writeEncrypted();
    bool turned = false;
    // A zero timer fires when the event loop turns, and this test does not turn the loop itself.
    // If the flag is set by the time open returns, the loop must have turned during the open.
    QTimer::singleShot(0, [&] { turned = true; });
    responder.answer(kit::TestAnswer::typing(QStringLiteral("secret"), kit::ModalResponse::OK));
    auto document = open(file, TLUTI::tloutlinePackage());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 3);
    EXPECT_TRUE(turned);
}

// The version store holds copies in the clear: once a document is saved encrypted, its earlier versions are gone,
// and later saves keep none.
TEST_F(TLDocumentEncryptionTest, EncryptingRemovesThePlaintextVersions) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    const QString file = path(*folder, QStringLiteral("diary.tloutline"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::SaveAs).isNull());
    document->outline()->rootItem()->importerAppendChildItem(TLItem::create(document->outline()->baseSchema()));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::Save).isNull());
    // The Save As created the file and had nothing earlier to keep. The plain save replaced that
    // content, which makes one version.
    ASSERT_EQ(document->versionURLs().size(), 1);
    // The folder's path is taken while versions exist, so that its absence can be checked once
    // they are gone.
    const QString versions = kit::DocumentVersionStore::shared().folderForFile(QUrl::fromLocalFile(file));
    ASSERT_TRUE(QFileInfo(versions).isDir());

    document->setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword("secret"));
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::Save).isNull());
    EXPECT_TRUE(document->versionURLs().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(versions));
    // By now the content being replaced is itself encrypted, and still no version of it may be
    // kept.
    ASSERT_TRUE(save(*document, file, document->fileType(), SaveOperation::Save).isNull());
    EXPECT_FALSE(QFileInfo::exists(versions));
}

TEST_F(TLDocumentEncryptionTest, PromptFromAnotherThreadRunsOnTheMainThread) {
    const QString file = writeEncrypted();
    responder.clear();
    responder.answer(kit::TestAnswer::typing(QStringLiteral("secret"), kit::ModalResponse::OK));
    auto document = std::make_shared<TLDocument>();
    auto reading = std::async(std::launch::async, [&] {
        return document->initWithContentsOfURLForPreviewGeneration(QUrl::fromLocalFile(file), TLUTI::tloutlinePackage(),
                                                                   true);
    });
    // The main thread must go on handling events while the other one reads, because the password
    // prompt is run here. Waiting on the result straight away would leave each thread waiting for
    // the other.
    while (reading.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(reading.get());
    EXPECT_FALSE(document->isUserInteractionAllowed());
    ASSERT_FALSE(responder.presentations().isEmpty());
    // The file was written without a hint, so the prompt has none to show.
    EXPECT_TRUE(responder.last().hint.isEmpty());
}

// A document read on another thread (a preview, a background open) is filled in on the main thread, where its undo
// manager lives: a file without a margin colour gets the default one there.
TEST_F(TLDocumentTest, WhatAReadOnAnotherThreadLearntIsAppliedOnTheMainThread) {
    const QString file = path(*folder, QStringLiteral("plain.tloutline"));
    // The document is made as a folder with its contents file inside, which is the package form on
    // disk. The markup sets no margin colour, so the default has to be filled in.
    QDir().mkpath(file);
    ASSERT_TRUE(kit::FileSystem::writeAtomically(file + QStringLiteral("/contents.xml"),
                                                 "<outline version=\"2\"><root/></outline>"));
    QList<bool> onMainThread;
    // No sender is named, since the outline that will post the notification is not at hand before
    // the read.
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        TLOutlineMarginColorDidChangeNotification, nullptr,
        [&](const kit::Notification&) { onMainThread << kit::isMainThread(); });
    auto document = std::make_shared<TLDocument>();
    auto reading = std::async(std::launch::async, [&] {
        return document->initWithContentsOfURLForPreviewGeneration(QUrl::fromLocalFile(file), TLUTI::tloutlinePackage(),
                                                                   true);
    });
    while (reading.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(reading.get());
    EXPECT_TRUE(document->outline()->marginColor().isValid());
    // Comparing the whole list checks two things at once: the colour was set exactly once, and
    // that happened on the main thread.
    EXPECT_EQ(onMainThread, QList<bool>{true});
}

TEST_F(TLDocumentEncryptionTest, RemovingTheEncryptionNeedsThePassword) {
    auto document = makeDocument(TLUTI::tloutlinePackage());
    // The encryption is set in memory and the document is not saved, so the panel works on the
    // document's settings and needs no file.
    document->setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword("secret"));
    responder.clear();
    bool completed = false;

    // A wrong password keeps the prompt open; cancelling it changes nothing.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Remove Encryption")));
    responder.answer(kit::TestAnswer::typing(QStringLiteral("wrong"), kit::ModalResponse::AlertThirdButton));
    responder.answer(kit::TestAnswer::cancel());
    document->showEncryptionPanelAllowingEdits(true, [&] { completed = true; });
    // Lets the queued answers play out. The completion is expected to have run by the time this
    // returns, even though nothing was changed.
    responder.settle();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(document->isEncrypted());
    EXPECT_EQ(responder.presentations().first().messageText, QStringLiteral("This document is encrypted on disk."));
    EXPECT_EQ(responder.presentations().first().buttons, (QStringList{"Change...", "Cancel", "Remove Encryption"}));

    // The right password removes it, and the notice's dismissal completes.
    responder.clear();
    completed = false;
    responder.answer(kit::TestAnswer::button(QStringLiteral("Remove Encryption")));
    responder.answer(kit::TestAnswer::typing(QStringLiteral("secret"), kit::ModalResponse::AlertThirdButton));
    // The third answer dismisses the notice that follows a successful removal. The completion
    // waits for that, not just for the right password.
    responder.answer(kit::TestAnswer::code(kit::ModalResponse::AlertFirstButton));
    document->showEncryptionPanelAllowingEdits(true, [&] { completed = true; });
    responder.settle();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(document->isEncrypted());
    EXPECT_EQ(responder.last().messageText, QStringLiteral("The password has been removed."));
    EXPECT_EQ(responder.last().informativeText, QStringLiteral("The document will no longer be encrypted on disk."));
}

// --- Format upgrade ---

class TLDocumentUpgradeTest : public TLDocumentTest {
protected:
    // Writes the older form as an export, so the document keeps its own type and place. The
    // responder is cleared so that the tests find only the alerts raised by their own opens.
    QString writeOlderForm() {
        auto document = makeDocument(TLUTI::tloutlinePackage());
        const QString file = path(*folder, QStringLiteral("Notes.tl3"));
        EXPECT_TRUE(save(*document, file, TLUTI::tl3(), SaveOperation::SaveTo).isNull());
        responder.clear();
        return file;
    }
};

TEST(TLDocumentUpgradePaths, BackupAndNewPathFollowTheFileName) {
    struct Case {
        QString path, newPath, backupName, backupPath;
    };
    // Just the last extension is taken off, so "a.b.tl3" becomes "a.b". The backup keeps the old
    // extension, and a name without one gets a backup without one, though its new path still ends
    // in ".tloutline". These are worked out as text, so the folders need not exist.
    const QList<Case> cases = {
        {"/Users/u/Notes.tl3", "/Users/u/Notes.tloutline", "Notes [backup]", "/Users/u/Notes [backup].tl3"},
        {"/Users/u/a.b.tl3", "/Users/u/a.b.tloutline", "a.b [backup]", "/Users/u/a.b [backup].tl3"},
        {"/Users/u/Notes", "/Users/u/Notes.tloutline", "Notes [backup]", "/Users/u/Notes [backup]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto paths = TLDocument::upgradePathsForPath(c.path, TLUTI::tloutlinePackage());
        EXPECT_EQ(paths.newPath, c.newPath);
        EXPECT_EQ(paths.backupName, c.backupName);
        EXPECT_EQ(paths.backupPath, c.backupPath);
        EXPECT_EQ(paths.containingDirectory, QStringLiteral("/Users/u"));
    }
}

TEST_F(TLDocumentUpgradeTest, UpgradeKeepsABackupAndOpensTheUpgradedFile) {
    const QString file = writeOlderForm();
    responder.answer(kit::TestAnswer::button(QStringLiteral("Upgrade")));
    kit::Error error;
    auto document = open(file, TLUTI::tl3(), &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    const kit::Presentation& alert = responder.last();
    EXPECT_EQ(alert.buttons, (QStringList{"Upgrade", "Open Read-Only", "Cancel"}));
    EXPECT_TRUE(alert.messageText.startsWith("Upgrade \"Notes.tl3\" to the "));
    EXPECT_TRUE(alert.informativeText.startsWith("Tandrel 5 has new features"));
    EXPECT_TRUE(alert.informativeText.endsWith("original document as \"Notes [backup]\"."));

    const QString upgraded = path(*folder, QStringLiteral("Notes.tloutline"));
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(upgraded));
    EXPECT_EQ(document->fileType(), TLUTI::tloutlinePackage());
    EXPECT_TRUE(document->isOutlineEditable());
    // The original has been moved, not copied: it is found under the backup name and no longer
    // under its old one.
    EXPECT_TRUE(kit::FileSystem::fileExists(path(*folder, QStringLiteral("Notes [backup].tl3"))));
    EXPECT_FALSE(kit::FileSystem::fileExists(file));
    // Prompting is still on and no answer is queued, so an upgrade question at this point would
    // have no reply.
    auto reopened = open(upgraded, TLBook::typeForURL(QUrl::fromLocalFile(upgraded)));
    ASSERT_TRUE(reopened) << "the upgraded file is in the new form and reads without a question";
    EXPECT_EQ(reopened->outline()->rootItem()->countOfChildren(), 3);
}

TEST_F(TLDocumentUpgradeTest, UpgradeThatCannotKeepItsBackupFailsAndTouchesNothing) {
    const QString file = writeOlderForm();
    const QString backup = path(*folder, QStringLiteral("Notes [backup].tl3"));
    // The backup's name is already taken. The upgrade must fail before it changes anything: the
    // original and the earlier backup keep their bytes, and no new file appears.
    ASSERT_TRUE(kit::FileSystem::writeAtomically(backup, "an earlier backup"));
    const QByteArray original = kit::FileSystem::readContents(file);
    responder.answer(kit::TestAnswer::button(QStringLiteral("Upgrade")));
    kit::Error error;
    EXPECT_FALSE(open(file, TLUTI::tl3(), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(error.isUserCancelled());
    EXPECT_EQ(kit::FileSystem::readContents(file), original);
    EXPECT_EQ(kit::FileSystem::readContents(backup), QByteArray("an earlier backup"));
    EXPECT_FALSE(kit::FileSystem::fileExists(path(*folder, QStringLiteral("Notes.tloutline"))));
}

TEST_F(TLDocumentUpgradeTest, OtherAnswersOpenReadOnlyCancelOrSkipTheQuestion) {
    const QString file = writeOlderForm();

    responder.answer(kit::TestAnswer::button(QStringLiteral("Open Read-Only")));
    auto readOnly = open(file, TLUTI::tl3());
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->isOutlineEditable());
    // Opening read-only leaves the document at the old file, with no upgraded copy in its place.
    EXPECT_EQ(readOnly->fileURL(), QUrl::fromLocalFile(file));

    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    kit::Error error;
    EXPECT_FALSE(open(file, TLUTI::tl3(), &error));
    EXPECT_TRUE(error.isUserCancelled());

    TLDocument::setPromptOnFileFormatUpgrade(false);
    // The count is taken just before the open and compared after it, which shows that this open
    // raised no alert. The document is then editable, yet still at its old path.
    const int shown = int(responder.presentations().size());
    auto silent = open(file, TLUTI::tl3());
    ASSERT_TRUE(silent);
    EXPECT_EQ(int(responder.presentations().size()), shown);
    EXPECT_TRUE(silent->isOutlineEditable());
    EXPECT_EQ(silent->fileURL(), QUrl::fromLocalFile(file));
}

TEST_F(TLDocumentTest, NewerVersionQuestionOpensOnlyWhenAsked) {
    responder.answer(kit::TestAnswer::button(QStringLiteral("Open File")));
    // The question is settled from the strings alone, and no such file is created. The second
    // argument is the version the file was written with, the 9 in the message.
    EXPECT_TRUE(TLDocument::shouldLoadFile(QStringLiteral("x.tloutline"), QStringLiteral("9"), QStringLiteral("2")));
    EXPECT_TRUE(responder.last().messageText.startsWith("'x.tloutline' was written by a newer version of '"));
    EXPECT_TRUE(responder.last().informativeText.startsWith("The file was written with version 9 while"));
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    EXPECT_FALSE(TLDocument::shouldLoadFile(QStringLiteral("x.tloutline"), QStringLiteral("9"), QStringLiteral("2")));
}

} // namespace
