/*
 * Tests documents, the document controller and the application controller, with a test responder
 * standing in for the user. The document tests load a real file from a temporary folder, change it
 * behind the document's back and check what a save, an autosave or the encryption panel then does.
 * Answers are queued on the responder before the call that asks, and the presentations it recorded
 * are checked afterwards. The controller tests reset the shared document controller around each
 * test, because the first one made becomes the shared one. Both fixtures reset the main run loop
 * when they end, so nothing pending reaches the next test.
 */
#include "Frameworks/VeskUI/VUIController.h"
#include "Frameworks/VeskUI/VUIDocument.h"
#include "Frameworks/VeskUI/VUIDocumentController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/DocumentWindowController.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

const QString NoteType = QStringLiteral("com.example.note");

// Runs the event loop in slices of up to 10 ms until the condition holds or the time is up. The
// condition is evaluated once more at the end, so one that comes true in the last slice still
// counts.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Opening with WriteOnly truncates, so the new data replaces the old content entirely. A short
// write gives false as well as a failed open.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A document whose file content is its text, byte for byte, so a test can tell from the text alone
// whether the file was read again.
class NoteDocument : public VUIDocument {
public:
    QByteArray text;
    bool supportsEncryption() const override { return true; }
    bool readFromData(const QByteArray& data, const QString&, kit::Error*) override {
        text = data;
        return true;
    }
    QByteArray dataOfType(const QString&, kit::Error*) override { return text; }
};

class VUIDocumentTest : public ::testing::Test {
protected:
    // Replaces the folder, the file and the document each time it runs, so a test may call it
    // again to start over. It leaves the responder as it was.
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        path = folder->filePath(QStringLiteral("note.txt"));
        ASSERT_TRUE(writeFile(path, "saved"));
        document = std::make_shared<NoteDocument>();
        ASSERT_TRUE(document->initWithContentsOfURL(QUrl::fromLocalFile(path), NoteType));
    }
    void TearDown() override { kit::RunLoop::main().resetForTesting(); }

    // Another program rewrites the file a moment later (so its time differs).
    void changeOnDisk(const QByteArray& data) {
        QThread::msleep(15);
        ASSERT_TRUE(writeFile(path, data));
    }

    // Declared before the document, so the fixture lets go of the document before the folder
    // holding its file is removed.
    std::unique_ptr<kit::TemporaryDirectory> folder;
    QString path;
    std::shared_ptr<NoteDocument> document;
    kit::TestResponder responder;
};

TEST_F(VUIDocumentTest, SavingOverAnUnchangedFileNeedsNoQuestion) {
    kit::Error error;
    EXPECT_TRUE(document->canSaveToURL(document->fileURL(), &error, kit::SaveOperation::Save));
    EXPECT_TRUE(responder.presentations().isEmpty());
}

TEST_F(VUIDocumentTest, AFileChangedElsewhereStopsAnAutosaveQuietly) {
    changeOnDisk("theirs");
    kit::Error error;
    // The same change on disk as in the next test, but an autosave must not interrupt the user: it
    // is refused with a cancelled error and nothing is presented.
    EXPECT_FALSE(document->canSaveToURL(document->fileURL(), &error, kit::SaveOperation::AutosaveInPlace));
    EXPECT_TRUE(error.isUserCancelled());
    EXPECT_TRUE(responder.presentations().isEmpty());
}

TEST_F(VUIDocumentTest, AFileChangedElsewhereAsksBeforeASave) {
    // One answer to the question and its outcome. "Save Anyway" lets the save go on with the text
    // in memory, "Revert" refuses it and reads "theirs" from the disk, and "Cancel" refuses it and
    // leaves "mine" alone.
    struct Case {
        QString button;
        bool canSave;
        QByteArray textAfter;
    };
    const QList<Case> cases = {
        {QStringLiteral("Save Anyway"), true, "mine"},
        {QStringLiteral("Revert"), false, "theirs"},
        {QStringLiteral("Cancel"), false, "mine"},
    };
    for (const Case& c : cases) {
        // Each case needs a document that has not yet noticed a change, since the case before may
        // have reverted it or settled the question.
        SetUp();
        document->text = "mine";
        changeOnDisk("theirs");
        // The responder outlives the SetUp call, so without this the count of one presentation
        // below would include those of earlier cases.
        responder.clear();
        responder.answer(kit::TestAnswer::button(c.button));
        kit::Error error;
        EXPECT_EQ(document->canSaveToURL(document->fileURL(), &error, kit::SaveOperation::Save), c.canSave)
            << c.button.toStdString();
        // Both refusals are reported as a cancel by the user, also the one that reverted, so a
        // caller has no failure to show.
        EXPECT_EQ(error.isUserCancelled(), !c.canSave) << c.button.toStdString();
        EXPECT_EQ(document->text, c.textAfter) << c.button.toStdString();
        ASSERT_EQ(responder.presentations().size(), 1);
        EXPECT_EQ(responder.last().buttons,
                  (QStringList{QStringLiteral("Save Anyway"), QStringLiteral("Revert"), QStringLiteral("Cancel")}));
    }
}

TEST_F(VUIDocumentTest, ASaveIntoAMissingFolderIsRefused) {
    kit::Error error;
    // The folder "none" is never created, so the refusal is about the place to save to and not
    // about a changed file.
    EXPECT_FALSE(document->canSaveToURL(QUrl::fromLocalFile(folder->filePath(QStringLiteral("none/x.txt"))), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(VUIDocumentTest, WindowControllersOfAClassFrontFirst) {
    // A subclass that adds nothing but its type, which is what the lookup by class selects on.
    class Special : public kit::DocumentWindowController {
    public:
        using kit::DocumentWindowController::DocumentWindowController;
    };
    kit::DocumentWindowController plain(new kit::Window());
    Special back(new kit::Window());
    Special front(new kit::Window());
    // The controllers are added in the order plain, back, front, while the windows are brought up
    // with front last. Finding front first therefore shows that the order follows the windows and
    // not the adding.
    document->addWindowController(&plain);
    document->addWindowController(&back);
    document->addWindowController(&front);
    back.showWindow();
    front.window()->makeKeyAndOrderFront();
    const auto specials = document->orderedWindowControllersOfClass<Special>();
    ASSERT_EQ(specials.size(), 2);
    EXPECT_EQ(document->frontWindowControllerOfClass<Special>(), &front);
    EXPECT_EQ(document->orderedWindowControllers().first(), &front);
    // The controllers live on this function's stack while the document belongs to the fixture and
    // outlives them, so it has to let go of them here. The casts give the list a single element
    // type.
    for (auto* controller : {static_cast<kit::WindowController*>(&plain), static_cast<kit::WindowController*>(&back),
                             static_cast<kit::WindowController*>(&front)})
        document->removeWindowController(controller);
}

TEST_F(VUIDocumentTest, TheEncryptionPanelSetsAPasswordOnlyWhenConfirmed) {
    bool done = false;
    // Queued before the panel is shown, so the answer is ready when the panel asks.
    responder.answer(kit::TestAnswer::cancel());
    document->showEncryptionPanelAllowingEdits(true, [&] { done = true; });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(document->isEncrypted());
    EXPECT_FALSE(document->isDocumentEdited());

    // Cleared for the second round; otherwise the wait below would end at once on the first
    // round's result.
    done = false;
    kit::TestAnswer answer = kit::TestAnswer::typing(QStringLiteral("correct horse"));
    // The panel asks for the password twice, and the answer has to fill both fields alike.
    answer.confirmation = QStringLiteral("correct horse");
    responder.answer(answer);
    document->showEncryptionPanelAllowingEdits(true, [&] { done = true; });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(document->isEncrypted());
    EXPECT_TRUE(document->encryptionSettings()->passwordDidMatch(QStringLiteral("correct horse")));
    // Setting a password counts as an edit, whereas the cancelled panel above left the document
    // unedited.
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(VUIDocumentTest, TheEncryptionPanelWithoutEditsOnlyTells) {
    bool done = false;
    // No answer is queued here, because the panel has nothing to ask when edits are not allowed.
    document->showEncryptionPanelAllowingEdits(false, [&] { done = true; });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(responder.last().messageText, QStringLiteral("This document is not encrypted."));
}

// --- Controllers ---

class VUIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the controller is made: a shared one left over would keep the new one
        // from becoming the shared controller.
        kit::DocumentController::resetSharedForTesting();
        documentController = std::make_unique<VUIDocumentController>();
        kit::DocumentTypeInfo note;
        note.name = QStringLiteral("Note");
        note.role = QStringLiteral("Editor");
        note.contentTypes = {NoteType};
        note.extensions = {QStringLiteral("note")};
        // This string has to match the name registered below, which is how the type finds the
        // factory that makes its documents.
        note.documentClass = QStringLiteral("NoteDocument");
        documentController->setDocumentTypes({note});
        documentController->registerDocumentClass(QStringLiteral("NoteDocument"),
                                                  [] { return std::make_shared<NoteDocument>(); });
    }
    void TearDown() override {
        // The controller is destroyed first and the shared pointer reset after it, so the next
        // test starts with neither.
        documentController.reset();
        kit::DocumentController::resetSharedForTesting();
        kit::RunLoop::main().resetForTesting();
    }
    std::unique_ptr<VUIDocumentController> documentController;
    kit::TestResponder responder;
};

TEST_F(VUIControllerTest, TheFirstDocumentControllerMadeIsShared) {
    EXPECT_EQ(VUIDocumentController::sharedDocumentController(), documentController.get());
    auto document = documentController->openUntitledDocumentAndDisplay(false);
    ASSERT_TRUE(document);
    EXPECT_EQ(documentController->vuiDocuments().size(), 1);
}

TEST_F(VUIControllerTest, QuittingWithAnUnsavedUntitledDocumentHonoursCancel) {
    VUIController controller;
    EXPECT_EQ(VUIController::sharedController(), &controller);
    auto& application = kit::Application::shared();
    // With no documents open there is nothing to ask about, so quitting goes ahead at once.
    EXPECT_EQ(controller.applicationShouldTerminate(application), kit::TerminateReply::TerminateNow);

    // The cast holds because the factory registered in SetUp makes nothing but NoteDocument.
    auto document = std::static_pointer_cast<NoteDocument>(documentController->openUntitledDocumentAndDisplay(false));
    document->text = "draft";
    // The text is a plain field, so assigning it tells the document nothing; the change has to be
    // counted for the document to be unsaved.
    document->updateChangeCount(kit::ChangeType::Done);
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    EXPECT_EQ(controller.applicationShouldTerminate(application), kit::TerminateReply::TerminateCancel);
    // Cancelling leaves the document open, and the user was asked just once.
    EXPECT_EQ(documentController->documents().size(), 1);
    EXPECT_EQ(responder.presentations().size(), 1);
}

} // namespace
