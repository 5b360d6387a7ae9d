/*
 * Exercises a TLDocumentController from the outside: type classification, making documents from
 * files and templates, the open panel, scripting, the replace alert and the library folders. The
 * tests that make documents write small files into a temporary folder or name a type, then judge
 * the outcome by the returned document, the kit::Error and the controller's document list.
 * TestOutlineDocument plays the document class and counts or records the calls made on it. The
 * shared document controller and the shared OutlinerResourcePickerSourceProvider outlive a single
 * test, so the fixture has to put both back after each one.
 */
#include "App/Documents/TLDocumentController.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/TestResponder.h"
#include "Tests/App/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class TLDocumentControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the construction below, so that no shared controller from an earlier test
        // is in place when this one is built.
        kit::DocumentController::resetSharedForTesting();
        kit::ModalPresenter::shared().installAsErrorPresenter();
        controller = std::make_unique<TLDocumentController>();
        registerTestDocumentClass(*controller);
        folder = kit::TemporaryDirectory::make();
        // A fatal failure here ends SetUp before folder is dereferenced, and GoogleTest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(folder);
        // No built-in templates: a test that wants a default template sets one.
        OutlinerResourcePickerSourceProvider::shared().setBuiltInTemplatesFolder(folder->filePath("no-templates"));
    }
    // Runs after a failed test too, so a default template set by one test cannot turn up in the
    // next. The controller is destroyed before the shared state is reset.
    void TearDown() override {
        OutlinerResourcePickerSourceProvider::shared().setBuiltInTemplatesFolder({});
        OutlinerResourcePickerSourceProvider::shared().setDefaultTemplateURL({});
        controller.reset();
        kit::DocumentController::resetSharedForTesting();
    }

    std::unique_ptr<TLDocumentController> controller;
    // Destroyed after TearDown has run, so the files stay in place for as long as the controller
    // lives.
    std::unique_ptr<kit::TemporaryDirectory> folder;
    kit::TestResponder responder;
};

// Document and template are exclusive, and so are full and not full. A native type is true once in
// each pair: tl3Package is a document without full support, tltemplate a template with it. The
// types from tl2 down are false in all four columns.
TEST_F(TLDocumentControllerTest, TypeTestsClassifyEveryType) {
    struct Case {
        QString type;
        bool document, templateType, notFull, full;
    };
    const QList<Case> cases = {
        {TLUTI::tloutlinePackage(), true, false, false, true},
        {TLUTI::tloutline(), true, false, false, true},
        {TLUTI::tltemplatePackage(), false, true, false, true},
        {TLUTI::tltemplate(), false, true, false, true},
        {TLUTI::tl3Package(), true, false, true, false},
        {TLUTI::tl3(), true, false, true, false},
        {TLUTI::tl3templatePackage(), false, true, true, false},
        {TLUTI::tl3template(), false, true, true, false},
        {TLUTI::tl2(), false, false, false, false},
        {TLUTI::opml(), false, false, false, false},
        {TLUTI::opmltemplate(), false, false, false, false},
        {TLUTI::tlxsl(), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        EXPECT_EQ(TLDocumentController::isDocumentFileType(c.type), c.document);
        EXPECT_EQ(TLDocumentController::isTemplateFileType(c.type), c.templateType);
        EXPECT_EQ(TLDocumentController::isNotFullSupportedNativeFileType(c.type), c.notFull);
        EXPECT_EQ(TLDocumentController::isFullSupportedNativeFileType(c.type), c.full);
        // Legacy has no column because the answer is false for all twelve types, tl2 included.
        EXPECT_FALSE(TLDocumentController::isLegacyFileType(c.type));
    }
    EXPECT_EQ(controller->defaultType(), TLUTI::tloutlinePackage());
    EXPECT_EQ(controller->defaultTemplateType(), TLUTI::tltemplatePackage());
    EXPECT_EQ(controller->templateFileExtension(), QStringLiteral("tltemplate"));
}

// A file of each type made into an untitled document: the class it gets, the type it ends with, template or not.
TEST_F(TLDocumentControllerTest, UntitledDocumentFromAFileTakesTheTypeRules) {
    struct Case {
        // Every case writes the same bytes, so the type found for the file can differ only through
        // its name.
        const char* file;
        bool keepOriginalType;
        QString readLeavesType; // empty: the read keeps the type it was given
        QString expectedType;
        bool isTemplate;
    };
    // keepOriginalType makes a difference for templates: native.tltemplate ends as
    // tloutlinePackage with false and as tltemplate with true. Plain documents end as
    // tloutlinePackage either way, even older.tl3 and outline.opml with true. Without keeping,
    // outline.opmltemplate becomes opml, not the native type. In the last case the read itself
    // changes the type to tloutline, and that type wins over the tl3template the file came with.
    const QList<Case> cases = {
        {"plain.tloutline", false, {}, TLUTI::tloutlinePackage(), false},
        {"plain.tloutline", true, {}, TLUTI::tloutlinePackage(), false},
        {"older.tl3", true, {}, TLUTI::tloutlinePackage(), false},
        {"native.tltemplate", false, {}, TLUTI::tloutlinePackage(), true},
        {"native.tltemplate", true, {}, TLUTI::tltemplate(), true},
        {"older.tl3template", false, {}, TLUTI::tloutlinePackage(), true},
        {"older.tl3template", true, {}, TLUTI::tl3template(), true},
        {"outline.opmltemplate", false, {}, TLUTI::opml(), true},
        {"outline.opml", true, {}, TLUTI::tloutlinePackage(), false},
        {"converted.tl3template", true, TLUTI::tloutline(), TLUTI::tloutline(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = writeTestFile(*folder, QString::fromLatin1(c.file), "rows");
        const QString type = controller->typeForContentsOfURL(QUrl::fromLocalFile(path));
        EXPECT_EQ(controller->documentClassForType(type), TLDocumentController::DocumentClassName);
        // Asks about the file's own type, before any document exists. That is why
        // converted.tl3template counts as a template here although its document ends as tloutline.
        EXPECT_EQ(TLUTI::isTemplateType(type), c.isTemplate);

        // Registered again for each case so that the factory hands out a document with this row's
        // readLeavesType. The captured row lives in cases, which outlasts every use of the factory
        // in the loop.
        controller->registerDocumentClass(TLDocumentController::DocumentClassName, [&c] {
            auto document = std::make_shared<TestOutlineDocument>();
            document->typeAfterRead = c.readLeavesType;
            return document;
        });
        kit::Error error;
        auto document =
            controller->makeUntitledDocumentWithContentsOfURL(QUrl::fromLocalFile(path), c.keepOriginalType, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        EXPECT_EQ(document->fileType(), c.expectedType);
        // The document takes the contents of the file but not its location, which is what makes it
        // untitled.
        EXPECT_TRUE(document->fileURL().isEmpty());
        EXPECT_TRUE(document->isOutlineEditable());
        // The cast holds because the factory registered above makes nothing but
        // TestOutlineDocument.
        EXPECT_EQ(static_cast<TestOutlineDocument&>(*document).text, QByteArray("rows"));
        EXPECT_FALSE(controller->documents().contains(document)); // made, not added
    }
}

// The factory keeps a second reference in made, so the document can still be inspected after the
// controller has failed and returned null.
TEST_F(TLDocumentControllerTest, AFileThatCannotBeReadClosesTheHalfMadeDocument) {
    std::shared_ptr<TestOutlineDocument> made;
    controller->registerDocumentClass(TLDocumentController::DocumentClassName, [&made] {
        made = std::make_shared<TestOutlineDocument>();
        return made;
    });
    const QString path = writeTestFile(*folder, QStringLiteral("bad.tltemplate"), "unreadable");
    kit::Error error;
    EXPECT_FALSE(controller->makeUntitledDocumentWithContentsOfURL(QUrl::fromLocalFile(path), &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileReadCorruptFile);
    // Shows that the factory ran, so the failure came from reading and not from finding a class.
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->closed);
}

// An empty URL leaves only the default template to start from, and the fixture sets none. The call
// must then return null with an error, whereas openUntitledDocumentAndDisplay in the same state
// succeeds with a blank document.
TEST_F(TLDocumentControllerTest, NoFileAndNoDefaultTemplateFailsBeforeReading) {
    kit::Error error;
    EXPECT_FALSE(controller->makeUntitledDocumentWithContentsOfURL(QUrl(), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(TLDocumentControllerTest, NewDocumentsStartFromTheDefaultTemplate) {
    const QString path = writeTestFile(*folder, QStringLiteral("default.tltemplate"), "template rows");
    // Set on the shared provider, not on the controller; TearDown clears it again.
    OutlinerResourcePickerSourceProvider::shared().setDefaultTemplateURL(QUrl::fromLocalFile(path));
    kit::Error error;
    auto document =
        std::dynamic_pointer_cast<TestOutlineDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    EXPECT_EQ(document->text, QByteArray("template rows"));
    // The tltemplate file gives a tloutlinePackage document, the same conversion as in the table
    // above when the original type is not kept.
    EXPECT_EQ(document->fileType(), TLUTI::tloutlinePackage());
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_EQ(document->editFirstRowCount, 1);
    EXPECT_EQ(document->clearMetadataCount, 1);
    // Opening also adds the document to the controller, unlike
    // makeUntitledDocumentWithContentsOfURL, which leaves that to its caller.
    EXPECT_TRUE(controller->documents().contains(document));
}

// With no template the open still succeeds. Metadata is cleared once as before, but editing of the
// first row is skipped because the blank outline cannot be edited.
TEST_F(TLDocumentControllerTest, WithoutATemplateANewDocumentIsBlankAndNotEditedIfReadOnly) {
    kit::Error error;
    auto document =
        std::dynamic_pointer_cast<TestOutlineDocument>(controller->openUntitledDocumentAndDisplay(false, &error));
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->text.isEmpty());
    EXPECT_EQ(document->editFirstRowCount, 0); // the blank outline is not editable
    EXPECT_EQ(document->clearMetadataCount, 1);
}

TEST_F(TLDocumentControllerTest, AddingAndRemovingPostNotificationsAndAddingCancelsTheOpenPanel) {
    // Both observers append to one list, so the final comparison checks the order and would also
    // catch a notification posted twice.
    QStringList posted;
    auto added = kit::NotificationCenter::defaultCenter().addObserver(
        TLDocumentController::DocumentDidAddNotification, controller.get(),
        [&](const kit::Notification& n) { posted.append(n.name()); });
    auto removed = kit::NotificationCenter::defaultCenter().addObserver(
        TLDocumentController::DocumentDidRemoveNotification, controller.get(),
        [&](const kit::Notification& n) { posted.append(n.name()); });

    // Stays empty until the callback runs, which tells a panel that never ended from one that
    // ended with Cancel.
    std::optional<int> panelResult;
    auto panel = kit::OpenPanel::openPanel();
    controller->beginOpenPanel(*panel, {}, [&](int result, const QList<QUrl>&) { panelResult = result; });
    EXPECT_EQ(controller->openPanelInProgress(), panel.get());

    auto document = std::make_shared<TestOutlineDocument>();
    controller->addDocument(document);
    // The result is read only after settling, so the callback need not run inside addDocument
    // itself.
    responder.settle();
    ASSERT_TRUE(panelResult.has_value());
    EXPECT_EQ(*panelResult, kit::ModalResponse::Cancel);
    EXPECT_EQ(controller->openPanelInProgress(), nullptr);

    controller->removeDocument(document.get());
    EXPECT_EQ(posted, (QStringList{TLDocumentController::DocumentDidAddNotification,
                                   TLDocumentController::DocumentDidRemoveNotification}));
}

// Begun panels behave like a stack from which any entry may leave. Ending the inner one brings
// back the outer; ending the outer first leaves the inner current, and ending that gives null
// rather than the outer again. Both panels are begun without a callback.
TEST_F(TLDocumentControllerTest, NestedOpenPanelsRestoreTheOuterOneInEitherOrder) {
    auto outer = kit::OpenPanel::openPanel();
    auto inner = kit::OpenPanel::openPanel();
    controller->beginOpenPanel(*outer, {}, {});
    controller->beginOpenPanel(*inner, {}, {});
    EXPECT_EQ(controller->openPanelInProgress(), inner.get());
    inner->cancel();
    EXPECT_EQ(controller->openPanelInProgress(), outer.get());
    outer->cancel();
    // Lets the first round finish before the same two panel objects are begun again.
    responder.settle();
    EXPECT_EQ(controller->openPanelInProgress(), nullptr);

    // The outer one ending first leaves the inner one in progress, never a panel that has gone.
    controller->beginOpenPanel(*outer, {}, {});
    controller->beginOpenPanel(*inner, {}, {});
    outer->cancel();
    EXPECT_EQ(controller->openPanelInProgress(), inner.get());
    inner->cancel();
    // Checked before settling: the panel in progress must change as soon as cancel() returns.
    EXPECT_EQ(controller->openPanelInProgress(), nullptr);
    responder.settle();
}

// Passing false for display still gives a document of the default type that is prepared for
// scripting and added to the controller.
TEST_F(TLDocumentControllerTest, ScriptingDocumentsAreAddedWithWindowsOnlyWhenShown) {
    kit::Error error;
    auto document =
        std::dynamic_pointer_cast<TestOutlineDocument>(controller->createDocumentForScriptingAndDisplay(false, &error));
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    EXPECT_EQ(document->fileType(), controller->defaultType());
    EXPECT_TRUE(document->preparedForScripting);
    EXPECT_TRUE(controller->documents().contains(document));
    EXPECT_EQ(controller->outlineDocuments().size(), 1);
}

// The alert is built from the two strings alone: "Web.tlxsl" is shown as Web, and
// "/home/u/Plug-Ins" as its last component, Plug-Ins. The order of the buttons is part of the
// check.
TEST_F(TLDocumentControllerTest, ReplaceAlertNamesTheFileWithoutExtensionAndTheFolder) {
    auto alert =
        TLDocumentController::fileReplaceAlert(QStringLiteral("/home/u/Plug-Ins"), QStringLiteral("Web.tlxsl"));
    EXPECT_EQ(alert->messageText(), QStringLiteral("\"Web\" already exists. Do you want to replace it?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("A file or folder with the same name already exists in Plug-Ins. Replacing it will "
                             "overwrite its current contents."));
    EXPECT_EQ(alert->buttonTitles(), (QStringList{QStringLiteral("Replace"), QStringLiteral("Cancel")}));
}

TEST_F(TLDocumentControllerTest, LibraryFoldersLieInTheDataFolder) {
    // The expected paths are built from XDG_DATA_HOME, so it must be set to the folder the
    // controller uses.
    const QString data = QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    EXPECT_EQ(TLDocumentController::pluginsFolderPath(), data + QStringLiteral("/The Vesk Group/Tandrel/Plug-Ins"));
    const QString clippings = controller->personalClippingsFolderPath();
    EXPECT_EQ(clippings, data + QStringLiteral("/The Vesk Group/Tandrel/Clippings"));
    // Really deletes the clippings folder under XDG_DATA_HOME, so the tests must run with that
    // variable pointing at a disposable directory. Starting without the folder proves that the
    // last call creates it.
    QDir(clippings).removeRecursively();
    EXPECT_FALSE(QFileInfo::exists(clippings));
    EXPECT_TRUE(QFileInfo(controller->personalClippingsFolderPathCreateIfNecessary(true)).isDir());
}

TEST_F(TLDocumentControllerTest, DisplayNamesComeFromTheInfoTableFirst) {
    EXPECT_EQ(controller->displayNameForType(TLUTI::tloutlinePackage()), QStringLiteral("Tandrel Outline"));
    // A type can have a display name without being a document type: isDocumentFileType is false
    // for opml.
    EXPECT_EQ(controller->displayNameForType(TLUTI::opml()), QStringLiteral("OPML Document"));
}

// An empty class name is how the controller says that it has no class for a type. Making a
// document of such a type returns null and fills in the error.
TEST_F(TLDocumentControllerTest, UnknownTypesHaveNoDocumentClass) {
    EXPECT_TRUE(controller->documentClassForType(QStringLiteral("com.example.unknown")).isEmpty());
    kit::Error error;
    EXPECT_FALSE(controller->makeUntitledDocumentOfType(QStringLiteral("com.example.unknown"), false, &error));
    EXPECT_FALSE(error.isNull());
}

} // namespace
