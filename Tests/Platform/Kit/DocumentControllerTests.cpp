/*
 * Checks how the shared document controller opens, lists, names, reviews and restores documents,
 * using TextDocument and real files in a temporary folder. Setup installs a fresh controller and
 * restarts untitled numbering, and teardown drops the controller and resets the main run loop, so
 * tests do not depend on one another. A test typically writes a file, opens it through a helper
 * that turns the controller's callback into plain values, and compares those with the controller's
 * list. Autosaving and the review at quit may finish later, so those tests process events until
 * the callback has come. The relaunch test swaps in a second controller halfway and restores from
 * what the first one saved.
 */
#include "DocumentTestSupport.h"

#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Kit/TestResponder.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace doctest;

namespace {

// TearDown runs before the members are destroyed, so the controller is reset while the temporary
// folder still exists. The controller pointer does not own anything and must be taken again
// whenever a test installs another controller.
class DocumentControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        controller = &installTestController();
        // The count is shared by all documents of the process; without this, the names Untitled
        // and Untitled 2 would depend on which tests ran before.
        kit::Document::resetUntitledNumbersForTesting();
    }
    void TearDown() override {
        kit::DocumentController::resetSharedForTesting();
        kit::RunLoop::main().resetForTesting();
    }

    // Writes a real file in the temporary folder and gives its URL. A file already there under
    // that name is overwritten.
    QUrl file(const QString& name, const QByteArray& contents = "text") {
        writeFile(folder->filePath(name), contents);
        return QUrl::fromLocalFile(folder->filePath(name));
    }

    // What one open request reported. The count of calls lets a test tell a callback that never
    // came from one that came twice.
    struct Opened {
        std::shared_ptr<kit::Document> document;
        bool alreadyOpen = false;
        kit::Error error;
        int calls = 0;
    };
    // The callback writes into a local by reference, so this helper relies on the controller
    // calling back before openDocumentWithContentsOfURL returns. A test of a later callback needs
    // storage that lives longer.
    Opened open(const QUrl& url) {
        Opened result;
        controller->openDocumentWithContentsOfURL(
            url, false, [&](const std::shared_ptr<kit::Document>& document, bool alreadyOpen, const kit::Error& error) {
                result.document = document;
                result.alreadyOpen = alreadyOpen;
                result.error = error;
                ++result.calls;
            });
        return result;
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
    kit::DocumentController* controller = nullptr;
    kit::TestResponder responder;
};

// The text and package types have the role Editor and the export type has None. That is why the
// export type is absent from the readable types and from Save As, and appears only for SaveTo.
TEST_F(DocumentControllerTest, TypesAndRolesComeFromTheDeclarations) {
    EXPECT_EQ(controller->defaultType(), TextType);
    EXPECT_EQ(controller->readableTypes(), (QStringList{TextType, PackageType}));
    EXPECT_EQ(controller->writableTypesForClass(QStringLiteral("TextDocument")), (QStringList{TextType, PackageType}));
    EXPECT_EQ(controller->documentClassForType(PackageType), QStringLiteral("TextDocument"));
    EXPECT_EQ(controller->displayNameForType(TextType), QStringLiteral("Text Document"));
    TextDocument document;
    // This document is made directly, not by the controller, so its class name has to be set by
    // hand.
    document.setDocumentClassName(QStringLiteral("TextDocument"));
    EXPECT_EQ(document.writableTypesForSaveOperation(kit::SaveOperation::SaveAs), (QStringList{TextType, PackageType}));
    EXPECT_EQ(document.writableTypesForSaveOperation(kit::SaveOperation::SaveTo),
              (QStringList{TextType, PackageType, ExportType}));
}

// The folder x.txp must exist on disk for this check. A path with nothing there gives an empty
// type and a FileReadNoSuchFile error, not a guess from the name.
TEST_F(DocumentControllerTest, TypeForContentsOfURLTellsPackageFoldersFromFiles) {
    ASSERT_TRUE(QDir().mkpath(folder->filePath(QStringLiteral("x.txp"))));
    EXPECT_EQ(controller->typeForContentsOfURL(QUrl::fromLocalFile(folder->filePath(QStringLiteral("x.txp")))),
              PackageType);
    EXPECT_EQ(controller->typeForContentsOfURL(file(QStringLiteral("y.txd"))), TextType);
    kit::Error error;
    EXPECT_TRUE(controller->typeForContentsOfURL(QUrl::fromLocalFile(folder->filePath(QStringLiteral("none"))), &error)
                    .isEmpty());
    EXPECT_EQ(error.code(), kit::ErrorCode::FileReadNoSuchFile);
}

TEST_F(DocumentControllerTest, OpeningAFileTwiceGivesOneDocument) {
    const QUrl url = file(QStringLiteral("once.txd"), "content");
    const Opened first = open(url);
    ASSERT_TRUE(first.document) << first.error;
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.alreadyOpen);
    EXPECT_EQ(std::static_pointer_cast<TextDocument>(first.document)->text, "content");
    EXPECT_EQ(first.document->documentClassName(), QStringLiteral("TextDocument"));

    // The same file by another spelling of its path.
    const Opened second = open(QUrl::fromLocalFile(folder->path() + QStringLiteral("/./once.txd")));
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.alreadyOpen);
    EXPECT_EQ(second.document, first.document);
    EXPECT_EQ(controller->documents().size(), 1);
    EXPECT_EQ(controller->documentForURL(url), first.document);
    // value(0) gives an empty URL when the list is empty, so a missing entry fails the comparison
    // instead of reading out of bounds.
    EXPECT_EQ(controller->recentDocumentURLs().value(0), url);
}

// Closing takes the document off the list at once; no events are processed between the two checks.
TEST_F(DocumentControllerTest, DocumentsAreListedInOpeningOrder) {
    const Opened a = open(file(QStringLiteral("a.txd")));
    const Opened b = open(file(QStringLiteral("b.txd")));
    EXPECT_EQ(controller->documents(), (QList<std::shared_ptr<kit::Document>>{a.document, b.document}));
    a.document->close();
    EXPECT_EQ(controller->documents(), QList<std::shared_ptr<kit::Document>>{b.document});
}

// No declared type has this extension. The failure must arrive both ways: through the callback,
// once and with a null document, and as a presentation to the user.
TEST_F(DocumentControllerTest, AnUnknownOrDamagedFileIsReportedAndOpensNothing) {
    const Opened unknown = open(file(QStringLiteral("notes.unknown-extension")));
    EXPECT_FALSE(unknown.document);
    EXPECT_FALSE(unknown.error.isNull());
    EXPECT_EQ(unknown.calls, 1);
    EXPECT_TRUE(controller->documents().isEmpty());
    EXPECT_EQ(responder.presentations().size(), 1); // the error was shown
}

// The first untitled document carries no number and the second starts at 2. Both are listed
// although neither has a file.
TEST_F(DocumentControllerTest, UntitledDocumentsOfTheDefaultType) {
    auto first = controller->openUntitledDocumentAndDisplay(false);
    auto second = controller->openUntitledDocumentAndDisplay(false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->fileType(), TextType);
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(controller->documents().size(), 2);
}

// The titled document has a file and autosaves in place, so it is written without a question. The
// untitled one has nowhere to go, so the user is asked, and Cancel turns the whole answer into
// false.
TEST_F(DocumentControllerTest, ReviewOnQuitAutosavesTitledDocumentsAndStopsOnCancel) {
    const Opened titled = open(file(QStringLiteral("t.txd"), "old"));
    auto typed = std::static_pointer_cast<TextDocument>(titled.document);
    typed->edit("new");
    auto untitled = std::static_pointer_cast<TextDocument>(controller->openUntitledDocumentAndDisplay(false));
    untitled->edit("draft");
    // The answer is queued before the review starts, so it is ready when the question is put.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    QList<bool> answers;
    controller->reviewUnsavedDocuments([&](bool shouldTerminate) { answers.append(shouldTerminate); });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{false});
    // Cancelling does not take back the autosave: the file went from old to new.
    EXPECT_EQ(readFile(folder->filePath(QStringLiteral("t.txd"))), "new");
    EXPECT_EQ(controller->documents().size(), 2); // every document stays open
}

TEST_F(DocumentControllerTest, TheFirstControllerMadeIsTheSharedOne) {
    // Setup has already installed a shared controller, which must go before another can become the
    // first one made.
    kit::DocumentController::resetSharedForTesting();
    class AppController : public kit::DocumentController {};
    AppController mine;
    EXPECT_EQ(&kit::DocumentController::shared(), &mine);
}

} // namespace

namespace {

// The untitled document has no file, so its text can only come back from autosaved contents; it is
// therefore autosaved, and waited for, before the restoration state is saved.
TEST_F(DocumentControllerTest, OpenDocumentsReopenAtTheNextLaunch) {
    const Opened titled = open(file(QStringLiteral("kept.txd"), "kept"));
    auto untitled = std::static_pointer_cast<TextDocument>(controller->openUntitledDocumentAndDisplay(false));
    untitled->edit("draft");
    bool autosaved = false;
    untitled->autosaveWithImplicitCancellability(false, [&](const kit::Error&) { autosaved = true; });
    ASSERT_TRUE(spinUntil([&] { return autosaved; }));
    ASSERT_TRUE(controller->saveRestorationState());

    // The next launch.
    controller = &installTestController();
    const auto restored = controller->restoreDocuments();
    ASSERT_EQ(restored.size(), 2);
    // Restored documents come in the order they were opened. The earlier document is still held by
    // this test, so its URL can be compared after its controller was replaced.
    EXPECT_EQ(restored[0]->fileURL(), titled.document->fileURL());
    EXPECT_FALSE(restored[0]->isDocumentEdited());
    EXPECT_TRUE(restored[1]->fileURL().isEmpty());
    EXPECT_EQ(std::static_pointer_cast<TextDocument>(restored[1])->text, "draft");
    EXPECT_TRUE(restored[1]->isDocumentEdited());          // reopened from its autosaved contents
    EXPECT_TRUE(controller->restoreDocuments().isEmpty()); // kept once
}

} // namespace
