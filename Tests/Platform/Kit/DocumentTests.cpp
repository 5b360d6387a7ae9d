/*
 * Exercises the life of a document against real files in a temporary folder: reading, counting
 * changes, saving, autosaving, reverting, closing and duplicating, and then the thinning of stored
 * versions. A typical test opens a document through the fixture, edits it, saves through a helper
 * that runs the main loop until the completion arrives, and compares the file, the URL and the
 * edited state. Tests that raise a question queue the answer first, then start the action, let the
 * responder settle and spin until the callback has recorded a result. The shared controller, the
 * main run loop and the untitled numbering outlive a single test, so the fixture resets them
 * around it. The pruning test stands apart, with its own store and a fixed time.
 */
#include "DocumentTestSupport.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/DocumentVersionStore.h"
#include "Platform/Kit/DocumentWindowController.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace doctest;
using kit::SaveOperation;

namespace {

// GoogleTest builds a new fixture object for each test, so the folder and its files are not
// carried from one test to the next. What does carry over is process-wide state, which SetUp and
// TearDown put back.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // folder without checking it again.
        ASSERT_TRUE(folder);
        installTestController();
        // The numbering is shared by the whole process. Without this reset, the names "Untitled"
        // and "Untitled 2" expected below would depend on which tests ran earlier.
        kit::Document::resetUntitledNumbersForTesting();
    }
    // Runs while the folder and the other fixture members still exist, because GoogleTest destroys
    // the fixture object after TearDown. The files are therefore still there while the controller
    // and the run loop are being reset.
    void TearDown() override {
        kit::DocumentController::resetSharedForTesting();
        kit::RunLoop::main().resetForTesting();
    }

    QString path(const QString& name) const { return folder->filePath(name); }

    // A titled document read from a file holding `contents`.
    std::shared_ptr<TextDocument> openDocument(const QString& name, const QByteArray& contents) {
        // EXPECT is used here because the ASSERT macros return without a value and so do not
        // compile in a function that returns a document. After a failure the caller still gets an
        // object and goes on, with the failure recorded.
        EXPECT_TRUE(writeFile(path(name), contents));
        auto document = std::make_shared<TextDocument>();
        kit::Error error;
        EXPECT_TRUE(document->initWithContentsOfURL(QUrl::fromLocalFile(path(name)), TextType, &error)) << error;
        return document;
    }

    // Saves and waits for the completion; answers its error.
    kit::Error save(kit::Document& document, const QString& target, SaveOperation operation,
                    const QString& type = TextType) {
        // The completion may run inside saveToURL or later from the run loop, so its outcome goes
        // into locals captured by reference, and the helper stays in this frame, spinning, until
        // the flag is set. That also makes it usable for both synchronous and asynchronous writes.
        bool called = false;
        kit::Error result;
        document.saveToURL(QUrl::fromLocalFile(target), type, operation, [&](const kit::Error& error) {
            EXPECT_FALSE(called) << "completion ran twice";
            called = true;
            result = error;
        });
        EXPECT_TRUE(spinUntil([&] { return called; }));
        return result;
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
};

// --- Reading and the change count ---

TEST_F(DocumentTest, ReadingTakesURLTypeAndContents) {
    auto document = openDocument(QStringLiteral("a.txd"), "hello");
    EXPECT_EQ(document->text, "hello");
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(path(QStringLiteral("a.txd"))));
    EXPECT_EQ(document->fileType(), TextType);
    EXPECT_EQ(document->displayName(), QStringLiteral("a.txd"));
    EXPECT_TRUE(document->fileModificationDate().isValid());
    EXPECT_FALSE(document->isDocumentEdited());
}

// A failed read has to leave the document without a URL. Otherwise it would look like a titled
// document, and a later save could aim at a file that was not read.
TEST_F(DocumentTest, ReadingAMissingFileFailsWithItsError) {
    TextDocument document;
    kit::Error error;
    EXPECT_FALSE(
        document.initWithContentsOfURL(QUrl::fromLocalFile(path(QStringLiteral("none.txd"))), TextType, &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileReadNoSuchFile);
    EXPECT_TRUE(document.fileURL().isEmpty());
}

TEST_F(DocumentTest, ReadingOnAWorkerThreadMakesNoWidget) {
    ASSERT_TRUE(writeFile(path(QStringLiteral("w.txd")), "worker"));
    std::shared_ptr<TextDocument> document;
    // The document is both made and filled on the worker, and the main thread looks at it only
    // after the join. The join orders the two threads, so the shared pointer and the text need no
    // lock.
    std::thread worker([&] {
        document = std::make_shared<TextDocument>();
        document->initWithContentsOfURL(QUrl::fromLocalFile(path(QStringLiteral("w.txd"))), TextType);
    });
    worker.join();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->text, "worker");
    // Reading must not create user interface as a side effect, since Qt allows widgets on the main
    // thread only. An empty list of top-level widgets shows that no window was made on the way.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_NE(document->undoManager(), nullptr); // made on first use on the main thread
}

TEST_F(DocumentTest, ReopeningFromOtherContentsCountsAsEdited) {
    ASSERT_TRUE(writeFile(path(QStringLiteral("saved.txd")), "saved"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("autosaved.txd")), "newer"));
    TextDocument document;
    ASSERT_TRUE(document.initForURL(QUrl::fromLocalFile(path(QStringLiteral("saved.txd"))),
                                    QUrl::fromLocalFile(path(QStringLiteral("autosaved.txd"))), TextType));
    EXPECT_EQ(document.text, "newer");
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(path(QStringLiteral("saved.txd"))));
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(DocumentTest, UntitledDocumentsAreNumbered) {
    TextDocument first;
    TextDocument second;
    // Neither document asks for its name here. The number is taken no later than the first
    // displayName call, and asking the first document again after the second has its name must not
    // hand out a new number.
    first.initWithType(TextType);
    second.initWithType(TextType);
    EXPECT_EQ(first.displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(second.displayName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(first.displayName(), QStringLiteral("Untitled")); // kept once given
}

TEST_F(DocumentTest, ChangeTypesMoveTheEditedState) {
    // One row applies its changes in order to a fresh document and names the two states expected
    // at the end. They are separate: "edited" compares with the saved file, "unautosaved" asks
    // whether there is something an autosave would still have to write.
    struct Case {
        QList<int> changes;
        bool edited;
        bool unautosaved;
    };
    // A plain sum of the changes is not enough. Done then Undone gives +1 - 1 = 0 and is unedited,
    // but Undone then Done gives -1 + 1 = 0 and must still be edited, because the new change
    // replaced the redo path to the saved state. Further undo and redo do not repair that; Cleared
    // does. Note too that Done then Undone still leaves something to autosave, although the
    // document is back at its saved state.
    const QList<Case> cases = {
        {{kit::ChangeType::Done}, true, true},
        {{kit::ChangeType::Done, kit::ChangeType::Undone}, false, true},
        {{kit::ChangeType::Done, kit::ChangeType::Undone, kit::ChangeType::Redone}, true, true},
        // A new change below the saved state: no undo leads back to it.
        {{kit::ChangeType::Undone, kit::ChangeType::Done}, true, true},
        {{kit::ChangeType::Undone, kit::ChangeType::Done, kit::ChangeType::Undone, kit::ChangeType::Redone},
         true,
         true},
        {{kit::ChangeType::Undone, kit::ChangeType::Done, kit::ChangeType::Cleared}, false, false},
        {{kit::ChangeType::Done, kit::ChangeType::Cleared}, false, false},
        {{kit::ChangeType::Done, kit::ChangeType::Autosaved}, true, false}, // stays edited until saved
        {{kit::ChangeType::ReadOtherContents}, true, false},
        {{kit::ChangeType::Done | kit::ChangeType::Discardable}, true, false},
    };
    for (const Case& c : cases) {
        TextDocument document;
        document.inPlace = false;
        for (int change : c.changes)
            document.updateChangeCount(change);
        // The streamed number is the length of the row's change list, which helps to find the
        // failing row but does not identify it, as several rows have the same length.
        EXPECT_EQ(document.isDocumentEdited(), c.edited) << c.changes.size();
        EXPECT_EQ(document.hasUnautosavedChanges(), c.unautosaved) << c.changes.size();
    }
}

TEST_F(DocumentTest, UndoStepsCountAsChangesAndEachChangeTellsTheWindows) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    // Replaces the window's reaction with a log, so the test sees the sequence of notifications
    // and not just the last state. The override does not call the base class, hence no window is
    // needed.
    class Recorder : public kit::DocumentWindowController {
    public:
        QList<bool> told;
        void setDocumentEdited(bool edited) override { told.append(edited); }
    };
    Recorder controller;
    document->addWindowController(&controller);
    EXPECT_EQ(controller.typedDocument(), document.get());

    document->edit("one");
    EXPECT_TRUE(document->isDocumentEdited());
    document->undoManager()->undo();
    // Undo and redo called directly do not end the event by themselves. Ending it here makes each
    // step settle on its own before the state is checked, so that the undo and the redo are not
    // taken as one group.
    kit::endOfEvent();
    EXPECT_FALSE(document->isDocumentEdited());
    document->undoManager()->redo();
    kit::endOfEvent();
    EXPECT_TRUE(document->isDocumentEdited());
    // Three entries for edit, undo and redo: none is missing, none is doubled, and attaching the
    // controller does not add one of its own.
    EXPECT_EQ(controller.told, (QList<bool>{true, false, true}));
    // The controller lives on the stack and is destroyed before the document, which was declared
    // earlier. Detaching it first keeps the document from holding a pointer to a dead object.
    document->removeWindowController(&controller);
}

TEST_F(DocumentTest, AnUndoAndANewEditInOneEventLeaveTheDocumentEdited) {
    auto document = openDocument(QStringLiteral("e.txd"), "old");
    document->edit("one");
    ASSERT_TRUE(save(*document, path(QStringLiteral("e.txd")), SaveOperation::Save).isNull());
    // The saved state is "one", count 0. Undo goes to "old", count -1, and the new edit brings the
    // sum back to 0 although "two" was not saved. Using apply and ending the event by hand puts
    // both steps into one event, the case where a count taken once per event would see no
    // difference.
    document->undoManager()->undo();
    document->apply("two");
    kit::endOfEvent();
    EXPECT_TRUE(document->isDocumentEdited()) << "\"two\" is not saved";
    // Undoing "two" leads to "old", which lies before the save. The saved text "one" can no longer
    // be reached by undo or redo, so the document must stay edited at this point as well.
    document->undoManager()->undo();
    EXPECT_EQ(document->text, "old");
    EXPECT_TRUE(document->isDocumentEdited()) << "\"old\" is not saved either";
}

// Counts through one event with several steps: two edits give 2, two undos give 0, and the new
// edit gives 1. If the two undos were counted as one, the result would be 2 and the final undo
// would not bring the document back to unedited.
TEST_F(DocumentTest, StepsUndoneInTheEventOfANewEditCountEach) {
    auto document = openDocument(QStringLiteral("n.txd"), "saved");
    document->edit("one");
    document->edit("two");
    document->undoManager()->undo();
    document->undoManager()->undo();
    document->apply("three");
    kit::endOfEvent();
    EXPECT_EQ(document->changeCount(), 1);
    document->undoManager()->undo();
    EXPECT_EQ(document->text, "saved");
    EXPECT_FALSE(document->isDocumentEdited());
}

// The save sits in the middle of the undo history: "saved", then "one" on disk, then "two". The
// walk passes the saved point in both directions, going 1, 0, -1, 0, 1, and the document is
// unedited just at 0. A negative count is as much a difference from the file as a positive one.
TEST_F(DocumentTest, UndoingBackToTheSavedStateIsCleanAndRedoingIsEdited) {
    auto document = openDocument(QStringLiteral("u.txd"), "saved");
    document->edit("one");
    ASSERT_TRUE(save(*document, path(QStringLiteral("u.txd")), SaveOperation::Save).isNull());
    document->edit("two");
    document->undoManager()->undo();
    EXPECT_FALSE(document->isDocumentEdited()) << "at the saved state";
    document->undoManager()->undo();
    EXPECT_TRUE(document->isDocumentEdited()) << "before the saved state";
    document->undoManager()->redo();
    EXPECT_FALSE(document->isDocumentEdited());
    document->undoManager()->redo();
    EXPECT_TRUE(document->isDocumentEdited());
}

// --- Saving ---

TEST_F(DocumentTest, SaveWritesOverTheFileAndClearsChanges) {
    auto document = openDocument(QStringLiteral("s.txd"), "old");
    document->edit("new");
    EXPECT_TRUE(save(*document, path(QStringLiteral("s.txd")), SaveOperation::Save).isNull());
    EXPECT_EQ(readFile(path(QStringLiteral("s.txd"))), "new");
    EXPECT_FALSE(document->isDocumentEdited());
    // Nothing of the safe save is left beside the file.
    EXPECT_EQ(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("s.txd")});
}

TEST_F(DocumentTest, SaveAsMovesTheDocumentSettingEachPropertyOnce) {
    auto document = openDocument(QStringLiteral("a.txd"), "text");
    document->edit("changed");
    // The counters start again after opening, so calls made while reading the file do not count
    // and the 1 expected below belongs to the save alone.
    document->setFileURLCalls = 0;
    document->setFileTypeCalls = 0;
    EXPECT_TRUE(save(*document, path(QStringLiteral("b.txp")), SaveOperation::SaveAs, PackageType).isNull());
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(path(QStringLiteral("b.txp"))));
    EXPECT_EQ(document->fileType(), PackageType);
    EXPECT_EQ(document->setFileURLCalls, 1);
    EXPECT_EQ(document->setFileTypeCalls, 1);
    EXPECT_FALSE(document->isDocumentEdited());
    // The old file keeps "text", not "changed": saving under a new name moves the document but
    // does not bring the previous file up to date.
    EXPECT_EQ(readFile(path(QStringLiteral("a.txd"))), "text");
}

TEST_F(DocumentTest, SaveToWritesACopyAndLeavesTheDocumentAlone) {
    auto document = openDocument(QStringLiteral("a.txd"), "text");
    document->edit("changed");
    const QUrl url = document->fileURL();
    // The count is compared exactly, not just the edited flag. A copy that reset or raised the
    // count would upset the distance to the saved state, and later undo steps would report the
    // wrong result.
    const int count = document->changeCount();
    EXPECT_TRUE(save(*document, path(QStringLiteral("copy.exp")), SaveOperation::SaveTo, ExportType).isNull());
    EXPECT_EQ(readFile(path(QStringLiteral("copy.exp"))), "changed");
    EXPECT_EQ(document->fileURL(), url);
    EXPECT_EQ(document->fileType(), TextType);
    EXPECT_EQ(document->changeCount(), count);
    EXPECT_TRUE(document->isDocumentEdited());
}

// An untitled document has no file to write over, so the autosave goes to the controller's
// autosave directory. That settles the autosave state but not the edited one, and the document
// stays untitled: its URL remains empty, and the copy is known just by autosavedContentsFileURL.
TEST_F(DocumentTest, AutosaveElsewhereKeepsAnUntitledDocumentsContents) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    document->edit("draft");
    bool done = false;
    document->autosaveWithImplicitCancellability(false, [&](const kit::Error& error) {
        EXPECT_TRUE(error.isNull()) << error;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(document->writes, QList<SaveOperation>{SaveOperation::AutosaveElsewhere});
    const QString autosaved = document->autosavedContentsFileURL().toLocalFile();
    EXPECT_TRUE(autosaved.startsWith(kit::DocumentController::autosaveDirectory()));
    EXPECT_EQ(readFile(autosaved), "draft");
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_FALSE(document->hasUnautosavedChanges());
    EXPECT_TRUE(document->fileURL().isEmpty());
}

// A failure anywhere in the write leaves the old file byte for byte and reaches the completion.
TEST_F(DocumentTest, AFailedSaveLeavesTheOldFileAndReportsTheError) {
    struct Case {
        const char* name;
        // Arms the fault on the document, where the row needs one, and names the path to save to.
        // It runs after the file has been read and edited, so the fault hits the save and not the
        // setup.
        std::function<QString(const QString& folder, TextDocument&)> prepare; // answers the target
        int code;
    };
    const QList<Case> cases = {
        {"writer fails half-way (no space)",
         [](const QString& folder, TextDocument& document) {
             document.failHalfWay = true;
             return folder + QStringLiteral("/doc.txd");
         },
         kit::ErrorCode::FileWriteUnknown},
        {"folder does not exist",
         [](const QString& folder, TextDocument&) { return folder + QStringLiteral("/missing/doc.txd"); },
         kit::ErrorCode::FileWriteUnknown},
        {"writer answers an error",
         [](const QString& folder, TextDocument& document) {
             document.failOutright = true;
             return folder + QStringLiteral("/doc.txd");
         },
         kit::ErrorCode::FileWriteUnknown},
    };
    for (const Case& c : cases) {
        // Opening writes doc.txd again, so a row starts from the same file and a fresh document,
        // and fault flags from the previous row are gone.
        auto document = openDocument(QStringLiteral("doc.txd"), "the old contents");
        document->edit("the new contents that never land");
        const QString target = c.prepare(folder->path(), *document);
        const kit::Error error = save(*document, target, SaveOperation::Save);
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_EQ(readFile(path(QStringLiteral("doc.txd"))), "the old contents") << c.name;
        EXPECT_TRUE(document->isDocumentEdited()) << c.name;
        // The listing includes hidden entries, so a leftover temporary item is found whatever its
        // name. It also shows that the "missing" folder of the second row was not created by the
        // failed save.
        EXPECT_EQ(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("doc.txd")})
            << c.name << ": the fresh item was not removed";
    }
}

TEST_F(DocumentTest, AFailedSaveIntoAnUnwritableFolderLeavesTheOldFile) {
    // Permission bits do not stop root, so the save would succeed there and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(writeFile(locked + QStringLiteral("/doc.txd"), "kept"));
    auto document = std::make_shared<TextDocument>();
    ASSERT_TRUE(document->initWithContentsOfURL(QUrl::fromLocalFile(locked + QStringLiteral("/doc.txd")), TextType));
    document->edit("lost");
    // Taking away write permission on the folder prevents new entries in it, while doc.txd itself
    // stays writable. A save that fell back to writing over the file directly would therefore
    // succeed and be caught by the checks below. The document must be read before this point, and
    // the folder is opened again right after the save, before a check can fail, so that it can be
    // removed with the test's files.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const kit::Error error = save(*document, locked + QStringLiteral("/doc.txd"), SaveOperation::Save);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(readFile(locked + QStringLiteral("/doc.txd")), "kept");
}

TEST_F(DocumentTest, APackageWriteFailingHalfWayLeavesThePackageIntact) {
    class PackageDocument : public TextDocument {
    public:
        // Stands for a writer that stops after the first of two files. It overwrites "first" in
        // whatever place it is given, so the old package survives only if the save hands it some
        // other location and puts the result in place after success.
        bool writeToURL(const QUrl& url, const QString&, SaveOperation, const QUrl&, kit::Error* error) override {
            QDir().mkpath(url.toLocalFile());
            writeFile(url.toLocalFile() + QStringLiteral("/first"), "new first");
            kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                                       QStringLiteral("Disk full")));
            return false;
        }
    };
    const QString package = path(QStringLiteral("p.txp"));
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(writeFile(package + QStringLiteral("/first"), "old first"));
    ASSERT_TRUE(writeFile(package + QStringLiteral("/second"), "old second"));
    PackageDocument document;
    // URL and type are set by hand, which makes the document titled without reading the package.
    // The save is then one over an existing item, as with an opened document.
    document.setFileURL(QUrl::fromLocalFile(package));
    document.setFileType(PackageType);
    EXPECT_FALSE(save(document, package, SaveOperation::Save, PackageType).isNull());
    EXPECT_EQ(readFile(package + QStringLiteral("/first")), "old first");
    EXPECT_EQ(readFile(package + QStringLiteral("/second")), "old second");
}

TEST_F(DocumentTest, SavesKeepVersionsOfTheEarlierFile) {
    auto document = openDocument(QStringLiteral("v.txd"), "first");
    document->edit("second");
    ASSERT_TRUE(save(*document, path(QStringLiteral("v.txd")), SaveOperation::Save).isNull());
    document->edit("third");
    ASSERT_TRUE(save(*document, path(QStringLiteral("v.txd")), SaveOperation::Save).isNull());
    // A save keeps the contents it replaces, so two saves leave "first" and "second", oldest
    // first. The current text "third" is in the file and not among the versions.
    const QList<QUrl> versions = document->versionURLs();
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(readFile(versions[0].toLocalFile()), "first");
    EXPECT_EQ(readFile(versions[1].toLocalFile()), "second");
    EXPECT_TRUE(versions[0].toLocalFile().startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"))));
    // The versions lie under the data directory and not in the test's folder, so they would stay
    // behind when that folder is removed.
    kit::DocumentVersionStore::shared().removeVersions(document->fileURL());
}

// The saving thread (T7): main stays parked until the write unblocks it, synchronous hops still run, and the
// completion follows the write.
TEST_F(DocumentTest, AnAsynchronousWriteParksMainUntilItUnblocks) {
    auto document = openDocument(QStringLiteral("t.txd"), "old");
    document->edit("new");
    document->async = true;
    std::atomic<bool> hopRan{false};
    std::atomic<bool> mainRanMeanwhile{false};
    std::atomic<bool> asyncBlockRanWhileParked{false};
    std::atomic<bool> unblocked{false};
    document->duringWrite = [&] {
        EXPECT_FALSE(kit::isMainThread());
        // Queued while main is still parked in saveToURL. The block records whether it ran before
        // the flag was set; it must wait, whereas the synchronous hop on the next line must get
        // through, or the worker would block on main while main waits for the worker.
        kit::runOnMainAsync([&] { asyncBlockRanWhileParked = !unblocked; });
        kit::runOnMainSync([&] { hopRan = true; });
        // Set before unblocking. The other way round, main could run the queued block between the
        // two statements and report a false early run.
        unblocked = true;
        document->unblockUserInteraction();
        // Main runs on: a block it runs now is seen before the write ends.
        QElapsedTimer timer;
        timer.start();
        // Holds the write open until main has run a block, which proves that main was released
        // while the write was still going on. The limit of five seconds turns a main thread that
        // stays parked into a failed check and not a hang.
        while (!mainRanMeanwhile && timer.elapsed() < 5000)
            QThread::msleep(1);
    };
    bool completed = false;
    bool mainRanBeforeCompletion = false;
    document->saveToURL(document->fileURL(), TextType, SaveOperation::Save, [&](const kit::Error& error) {
        EXPECT_TRUE(error.isNull()) << error;
        mainRanBeforeCompletion = mainRanMeanwhile;
        completed = true;
    });
    // saveToURL returns once the worker has unblocked it, so the hop has already run. The
    // completion has not, because it follows the end of the write, and the write is still waiting
    // for the block posted just below.
    EXPECT_TRUE(hopRan);
    EXPECT_FALSE(completed);
    kit::runOnMainAsync([&] { mainRanMeanwhile = true; });
    ASSERT_TRUE(spinUntil([&] { return completed; }));
    EXPECT_TRUE(mainRanBeforeCompletion);
    EXPECT_FALSE(asyncBlockRanWhileParked);
    EXPECT_EQ(readFile(path(QStringLiteral("t.txd"))), "new");
}

// --- Autosave ---

TEST_F(DocumentTest, AutosaveInPlaceWritesOnceAfterTheDelayAndNotBefore) {
    // With the clock under the test's control, the delay passes without real waiting, and the
    // checks on either side of the deadline do not depend on the speed of the machine.
    kit::ManualClockScope clock;
    auto document = openDocument(QStringLiteral("auto.txd"), "old");
    document->edit("new");
    document->edit("newer"); // does not push the autosave back
    EXPECT_TRUE(document->hasScheduledAutosave());
    // Brackets the delay: nothing is written after 9.9 seconds, and the next step reaches 10.1
    // seconds, when one write has happened. Both edits end up in it, so the file holds "newer".
    clock.advance(std::chrono::milliseconds(9900));
    EXPECT_TRUE(document->writes.isEmpty());
    EXPECT_EQ(readFile(path(QStringLiteral("auto.txd"))), "old");
    bool cancellableWhileWriting = false;
    // The flag holds just during an autosave, so it has to be sampled from inside the write. The
    // check after the advance shows that it is dropped again once the write is over.
    document->duringWrite = [&] { cancellableWhileWriting = document->autosavingIsImplicitlyCancellable(); };
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(document->writes, QList<SaveOperation>{SaveOperation::AutosaveInPlace});
    EXPECT_TRUE(cancellableWhileWriting);
    EXPECT_FALSE(document->autosavingIsImplicitlyCancellable());
    EXPECT_EQ(readFile(path(QStringLiteral("auto.txd"))), "newer");
    // An autosave in place updates the file but does not count as the user's save, so the edited
    // state remains.
    EXPECT_TRUE(document->isDocumentEdited());
    clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(document->writes.size(), 1); // nothing new to write
}

TEST_F(DocumentTest, DiscardableChangesAndViewingModeScheduleNoAutosave) {
    kit::ManualClockScope clock;
    auto document = openDocument(QStringLiteral("d.txd"), "old");
    document->updateChangeCount(kit::ChangeType::Done | kit::ChangeType::Discardable);
    auto viewing = openDocument(QStringLiteral("v.txd"), "old");
    // Viewing mode is set before the change, so the change itself must not start the timer. Twenty
    // seconds is about twice the autosave delay, enough for a wrongly scheduled write to show up
    // in either document.
    viewing->setInViewingMode(true);
    viewing->updateChangeCount(kit::ChangeType::Done);
    clock.advance(std::chrono::seconds(20));
    EXPECT_TRUE(document->writes.isEmpty());
    EXPECT_TRUE(viewing->writes.isEmpty());
}

// --- Revert ---

TEST_F(DocumentTest, RevertReadsTheFileAgainAndDropsUndo) {
    auto document = openDocument(QStringLiteral("r.txd"), "saved");
    document->edit("changed");
    ASSERT_TRUE(document->undoManager()->canUndo());
    ASSERT_TRUE(document->revertToContentsOfURL(document->fileURL(), TextType));
    EXPECT_EQ(document->text, "saved");
    EXPECT_FALSE(document->isDocumentEdited());
    // The undo steps describe edits to text that has just been replaced. Kept, they would apply to
    // contents they do not fit and move the count away from the file's state.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// --- Closing ---

class DocumentCloseTest : public DocumentTest {
protected:
    // As a member it exists before SetUp and is destroyed after TearDown, so alerts and panels
    // raised at any time in between go to it and not to the screen.
    kit::TestResponder responder;
};

TEST_F(DocumentCloseTest, AnUneditedDocumentClosesWithoutAsking) {
    auto document = openDocument(QStringLiteral("c.txd"), "text");
    int answers = 0;
    document->canCloseDocument([&](bool shouldClose) {
        EXPECT_TRUE(shouldClose);
        ++answers;
    });
    // There is no spinning here: with nothing to save, the answer has to come before
    // canCloseDocument returns.
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(responder.presentations().isEmpty());
}

// A titled document has a place to write to, so closing saves the edit there without a question.
// The answer follows the write, and the list would show a second answer or a second write.
TEST_F(DocumentCloseTest, AnEditedTitledDocumentAutosavesInPlaceOnceThenCloses) {
    auto document = openDocument(QStringLiteral("c.txd"), "text");
    document->edit("edited");
    QList<bool> answers;
    document->canCloseDocument([&](bool shouldClose) { answers.append(shouldClose); });
    ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_EQ(document->writes, QList<SaveOperation>{SaveOperation::AutosaveInPlace});
    EXPECT_EQ(readFile(path(QStringLiteral("c.txd"))), "edited");
    EXPECT_TRUE(responder.presentations().isEmpty());
}

TEST_F(DocumentCloseTest, AnEditedUntitledDocumentAsksOnceAndHonoursCancel) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    document->edit("draft");
    // A window, so that the question is a sheet and a second request can arrive while it is up.
    kit::DocumentWindowController controller(new kit::Window());
    document->addWindowController(&controller);
    document->showWindows();
    ASSERT_NE(document->windowForSheet(), nullptr);
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    QList<bool> first;
    QList<bool> second;
    document->canCloseDocument([&](bool shouldClose) { first.append(shouldClose); });
    // Arrives while the sheet of the first request is still up. It must not raise another alert,
    // yet its callback is owed an answer, so the one Cancel yields false for both and a single
    // presentation is recorded.
    document->canCloseDocument([&](bool shouldClose) { second.append(shouldClose); }); // joins the first
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return !first.isEmpty() && !second.isEmpty(); }));
    EXPECT_EQ(first, QList<bool>{false});
    EXPECT_EQ(second, QList<bool>{false});
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText,
              QStringLiteral("Do you want to save the changes made to the document “Untitled”?"));
    EXPECT_EQ(responder.last().buttons,
              (QStringList{QStringLiteral("Save…"), QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(document->writes.isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(responder.last().asSheet);
    document->removeWindowController(&controller);
}

TEST_F(DocumentCloseTest, DeleteRemovesTheAutosavedCopyAndCloses) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    document->edit("draft");
    bool autosaved = false;
    document->autosaveWithImplicitCancellability(false, [&](const kit::Error&) { autosaved = true; });
    ASSERT_TRUE(spinUntil([&] { return autosaved; }));
    const QString copy = document->autosavedContentsFileURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(copy));
    responder.answer(kit::TestAnswer::button(QStringLiteral("Delete")));
    QList<bool> answers;
    document->canCloseDocument([&](bool shouldClose) { answers.append(shouldClose); });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{true});
    // Choosing Delete discards the draft for good, so the autosaved copy must go as well; left
    // behind, it would be an orphan of a document the user gave up.
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(DocumentCloseTest, SaveFromTheCloseAlertRunsTheSavePanel) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    document->edit("kept");
    // Answers are used in the order they are queued: the first goes to the close alert, the second
    // to the save panel that the alert leads to. The close is granted after the panel's save has
    // landed and the document has taken the new URL.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Save…")));
    responder.answer(kit::TestAnswer::ok({QUrl::fromLocalFile(path(QStringLiteral("kept.txd")))}));
    QList<bool> answers;
    document->canCloseDocument([&](bool shouldClose) { answers.append(shouldClose); });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_EQ(readFile(path(QStringLiteral("kept.txd"))), "kept");
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(path(QStringLiteral("kept.txd"))));
}

TEST_F(DocumentCloseTest, ACancelledSavePanelCallsDidSaveOnceWithNo) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    document->edit("text");
    responder.answer(kit::TestAnswer::cancel());
    QList<bool> saved;
    document->runModalSavePanel(SaveOperation::SaveAs, [&](kit::Document&, bool didSave) { saved.append(didSave); });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return !saved.isEmpty(); }));
    // The callback has to run even when nothing is saved, since a caller such as a pending close
    // waits for it. False tells it to stop, and the empty write list shows that cancelling did not
    // touch the disk.
    EXPECT_EQ(saved, QList<bool>{false});
    EXPECT_TRUE(document->writes.isEmpty());
}

TEST_F(DocumentCloseTest, TheSavePanelOffersTheFormatsAndFollowsTheChoice) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    document->setDocumentClassName(QStringLiteral("TextDocument"));
    document->edit("text");
    kit::TestAnswer answer = kit::TestAnswer::saveAs(QStringLiteral("choice"));
    // Runs while the panel is up, the one moment when the format menu can be reached through the
    // recorded presentation. The switch has to happen before OK is taken as the response, so that
    // the saved type comes from the menu.
    answer.whileShown = [&] {
        auto* formats = qobject_cast<QComboBox*>(responder.last().accessory);
        ASSERT_TRUE(formats);
        EXPECT_EQ(formats->count(), 2);
        formats->setCurrentIndex(1); // the package type
    };
    answer.response = kit::ModalResponse::OK;
    responder.answer(answer);
    QList<bool> saved;
    document->runModalSavePanel(SaveOperation::SaveAs, [&](kit::Document&, bool didSave) { saved.append(didSave); });
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return !saved.isEmpty(); }));
    EXPECT_EQ(saved, QList<bool>{true});
    EXPECT_EQ(document->fileType(), PackageType);
    EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), PackageType);
    // The name was given as "choice" without an extension. The ending .txp therefore comes from
    // the format picked in the menu, not from the type the document started with.
    EXPECT_TRUE(document->fileURL().toLocalFile().endsWith(QStringLiteral("/choice.txp")))
        << document->fileURL().toString().toStdString();
}

TEST_F(DocumentCloseTest, AnActivityBegunWhileTheSavePanelIsUpWaitsForIt) {
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    kit::DocumentWindowController controller(new kit::Window());
    document->addWindowController(&controller);
    document->showWindows();
    responder.answer(kit::TestAnswer::cancel());
    QStringList log;
    document->runModalSavePanel(SaveOperation::SaveAs,
                                [&](kit::Document&, bool) { log.append(QStringLiteral("panel")); });
    // The panel counts as an activity in progress, so this one is queued and the log is still
    // empty when the call returns. After the cancel, the panel's callback comes first and the
    // queued activity second.
    document->performActivityWithSynchronousWaiting(false, [&](std::function<void()> done) {
        log.append(QStringLiteral("activity"));
        done();
    });
    EXPECT_TRUE(log.isEmpty());
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (QStringList{QStringLiteral("panel"), QStringLiteral("activity")}));
    document->removeWindowController(&controller);
}

TEST_F(DocumentCloseTest, ClosingTheLastWindowAsksTheDocumentAndCancelKeepsItOpen) {
    auto& controller = kit::DocumentController::shared();
    auto document = std::make_shared<TextDocument>();
    document->initWithType(TextType);
    controller.addDocument(document);
    auto* windowController = new kit::DocumentWindowController(new kit::Window());
    document->addWindowController(windowController);
    document->showWindows();
    kit::Window* window = windowController->window();
    document->edit("draft");

    // The first round checks that a refusal changes nothing: the window stays visible and the
    // controller still lists the document. The second close must ask again and not reuse the
    // earlier answer, which gives the two presentations counted at the end.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Cancel")));
    window->performClose();
    responder.settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(controller.documents().contains(document));

    responder.answer(kit::TestAnswer::button(QStringLiteral("Delete")));
    window->performClose();
    responder.settle();
    ASSERT_TRUE(spinUntil([&] { return document->isClosed(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(controller.documents().contains(document));
    EXPECT_EQ(responder.presentations().size(), 2);
    delete windowController;
}

// --- Duplicate ---

TEST_F(DocumentTest, DuplicateMakesAnUntitledCopyAndLeavesTheOriginal) {
    auto document = openDocument(QStringLiteral("orig.txd"), "text");
    document->setDocumentClassName(QStringLiteral("TextDocument"));
    document->edit("edited");
    kit::Error error;
    auto copy = std::dynamic_pointer_cast<TextDocument>(document->duplicateAndReturnError(&error));
    ASSERT_TRUE(copy) << error;
    EXPECT_TRUE(copy->fileURL().isEmpty());
    EXPECT_EQ(copy->text, "edited");
    // The copy is named after the original without its extension, so "orig.txd" gives "orig copy".
    // It has no URL, and it takes the edited text held in memory, not the "text" on disk.
    EXPECT_EQ(copy->displayName(), QStringLiteral("orig copy"));
    EXPECT_TRUE(kit::DocumentController::shared().documents().contains(copy));
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(path(QStringLiteral("orig.txd"))));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(readFile(path(QStringLiteral("orig.txd"))), "text");
}

// --- Serialised work ---

TEST_F(DocumentTest, ActivitiesRunOneAtATimeInOrder) {
    TextDocument document;
    QStringList log;
    std::function<void()> endFirst;
    document.performActivityWithSynchronousWaiting(false, [&](std::function<void()> done) {
        log.append(QStringLiteral("first"));
        // Keeps the first activity open by storing its done function instead of calling it, so the
        // test decides when the second may begin.
        endFirst = done;
    });
    document.performActivityWithSynchronousWaiting(false, [&](std::function<void()> done) {
        log.append(QStringLiteral("second"));
        done();
    });
    EXPECT_EQ(log, QStringList{QStringLiteral("first")});
    endFirst();
    // Ending is idempotent: the extra call must neither run "second" again nor release an activity
    // that some later caller has in progress.
    endFirst(); // a second done() changes nothing
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

} // namespace

namespace {

// A version in the store as keepVersion names it, sparse when size is given.
void addVersion(const QString& folder, const QDateTime& date, qint64 size = 1) {
    QDir().mkpath(folder);
    QFile file(folder + u'/' + date.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")) + QStringLiteral(".txd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// Dates come in the order the store lists them, which the expectations below take as oldest first.
// The year is left out because the dates in the test are all in 2026.
QStringList keptDates(const kit::DocumentVersionStore& store, const QUrl& file) {
    QStringList dates;
    for (const auto& version : store.versions(file))
        dates << version.date.toString(QStringLiteral("MM-dd HH:mm"));
    return dates;
}

} // namespace

// Pruning keeps what the desktop's version stores keep: all of the last day, the newest of each day for a month,
// the newest of each week before that; then a cap on their number and size that the newest always passes.
TEST(DocumentVersionStoreTest, PruningThinsOutOlderVersionsAndCapsTheStore) {
    QTemporaryDir root;
    kit::DocumentVersionStore store(root.path());
    const QUrl file = QUrl::fromLocalFile(root.filePath(QStringLiteral("plan.txd")));
    const QString folder = store.folderForFile(file);
    // Passing the time to prune makes the result independent of the day the test runs. Noon leaves
    // room for versions less than 24 hours old that fall on the previous calendar day.
    const QDateTime now(QDate(2026, 12, 27), QTime(12, 0));
    for (int hours : {1, 5, 23})
        addVersion(folder, now.addSecs(-hours * 3600));
    for (const QTime& time : {QTime(10, 0), QTime(18, 0)})
        addVersion(folder, QDateTime(QDate(2026, 12, 25), time));
    for (int day : {16, 17})
        addVersion(folder, QDateTime(QDate(2026, 12, day), QTime(9, 0)));
    for (int day : {16, 18}) // one week (47), more than a month ago
        addVersion(folder, QDateTime(QDate(2026, 11, day), QTime(9, 0)));
    addVersion(folder, QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
    store.prune(file, now);
    // Of ten versions two go. Those 1, 5 and 23 hours old stay although two share a day. On 25
    // December 18:00 beats 10:00. 16 and 17 December stay, since days and not weeks count within
    // the month. In November the 18th beats the 16th of the same week, and 1 September is alone in
    // its week.
    EXPECT_EQ(keptDates(store, file), (QStringList{"09-01 09:00", "11-18 09:00", "12-16 09:00", "12-17 09:00",
                                                   "12-25 18:00", "12-26 13:00", "12-27 07:00", "12-27 11:00"}));

    // At most 64 versions; the newest first.
    QDir(folder).removeRecursively();
    // Seventy versions one minute apart all fall in the last day, so thinning by age removes none
    // and the cap alone acts. It keeps minutes 0 to 63 back from now, and the oldest one left, 63
    // minutes old, is listed first.
    for (int minutes = 0; minutes < 70; ++minutes)
        addVersion(folder, now.addSecs(-minutes * 60));
    store.prune(file, now);
    const auto many = store.versions(file);
    ASSERT_EQ(many.size(), kit::DocumentVersionStore::MaximumVersions);
    EXPECT_EQ(many.first().date, now.addSecs(-63 * 60));

    // At most 256 MiB in all, but a larger newest version stays.
    QDir(folder).removeRecursively();
    for (int hours : {1, 2, 3})
        addVersion(folder, now.addSecs(-hours * 3600), qint64(100) << 20);
    store.prune(file, now);
    // Three versions of 100 MiB make 300, over the limit of 256. Counting from the newest, two fit
    // with 200 and the third does not, so the one from 09:00 goes.
    EXPECT_EQ(keptDates(store, file), (QStringList{"12-27 10:00", "12-27 11:00"}));
    QDir(folder).removeRecursively();
    // At 300 MiB this version alone exceeds the limit. It stays because the newest is exempt;
    // without that, a large document would end up with no version at all.
    addVersion(folder, now.addSecs(-60), qint64(300) << 20);
    store.prune(file, now);
    EXPECT_EQ(store.versions(file).size(), 1);
}
