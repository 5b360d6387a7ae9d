/*
 * Exercises TLDocument together with its windows: making them from stored view states, passing
 * links, commands and file types on to them, then reverting, closing, duplicating and opening a
 * sample file. Each test gets a fresh document controller and temporary folder from the fixture,
 * builds small untitled documents and pumps the event queue by hand. Work that a document queues,
 * such as putting up new windows after a revert, is seen only once turnMainQueue() has run, so
 * where that call stands decides which state a check sees. Marks stored in the view states tell
 * the windows apart after a trip through a file.
 */
#include "App/Documents/TLDocument.h"

#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskJS/ConsoleWindowController.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/SaveDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>

namespace {

using kit::SaveOperation;

// Recording devices as the test says.
class TestDocumentController : public TLDocumentController {
public:
    // Starts false for each test, because SetUp makes a new controller; the validation test sets
    // it anew for each case.
    bool deviceAvailable = false;
    bool isRecordingDeviceAvailable() const override { return deviceAvailable; }
};

// Each turn ends its event as the application does, so end-of-event work (queued selectors) runs too.
void turnMainQueue() {
    // There is no condition to wait for. Repeated passes let work that queues further work finish
    // too, and a pass returns early when nothing is pending, so this does not wait for a slow
    // timer.
    for (int turn = 0; turn < 20; ++turn) {
        kit::EventDispatchScope event;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Documents from makeDocument() are added to the one controller held here, which is how TearDown
// finds and closes what a test left open.
class TLDocumentWindowsTest : public ::testing::Test {
protected:
    // The shared controller is reset before the new one is made and again after it is destroyed,
    // so none carries over between tests. If the folder cannot be made, the failed ASSERT makes
    // gtest skip the test body but still run TearDown.
    void SetUp() override {
        kit::DocumentController::resetSharedForTesting();
        kit::ModalPresenter::shared().installAsErrorPresenter();
        controller = std::make_unique<TestDocumentController>();
        TLDocument::registerDocumentClass(*controller);
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
    }
    void TearDown() override {
        for (const auto& document : controller->documents())
            document->close();
        // Lets the closes finish their queued work while the controller still exists; only then is
        // it destroyed.
        turnMainQueue();
        controller.reset();
        kit::DocumentController::resetSharedForTesting();
    }

    // An untitled document with rows, added to the controller.
    std::shared_ptr<TLDocument> makeDocument(const QString& type = TLUTI::tloutlinePackage(), int rows = 3) {
        auto document = std::make_shared<TLDocument>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns a document.
        EXPECT_TRUE(document->initWithType(type));
        TLOutline* outline = document->outline();
        // Later tests count these rows exactly: the revert test asks for two and the failed revert
        // expects the default three. They rely on an outline fresh from initWithType() having no
        // rows of its own.
        for (int i = 0; i < rows; ++i)
            outline->rootItem()->importerAppendChildItem(TLItem::create(outline->baseSchema()));
        // TearDown and the restoration test work from the controller's list, so a document left
        // out of it would be neither closed nor restored.
        controller->addDocument(document);
        return document;
    }
    // A view state told apart by a mark that the panes leave alone when they write their state before a save.
    std::shared_ptr<TLEditorState> editorState(TLDocument& document, const QString& mark) {
        auto state = std::make_shared<TLEditorState>(document.undoManager());
        // selections() reads the mark back under the same two keys, so both places must change
        // together.
        state->setMetadataForAttachment(QStringLiteral("test-mark"), {{QStringLiteral("mark"), mark}});
        return state;
    }
    QString file(const QString& name) const { return folder->filePath(name); }
    kit::Error save(TLDocument& document, const QString& path, SaveOperation operation = SaveOperation::SaveAs,
                    const QString& type = {}) {
        return saveDocument(document, path, operation, type);
    }
    // Opening answers through a callback, so this pumps events until the callback has run. The
    // result is null when the open failed, gave another class of document or never answered, so
    // callers must assert on it before use.
    std::shared_ptr<TLDocument> openThroughController(const QString& path) {
        std::shared_ptr<kit::Document> opened;
        bool done = false;
        controller->openDocumentWithContentsOfURL(
            QUrl::fromLocalFile(path), true,
            [&](const std::shared_ptr<kit::Document>& document, bool, const kit::Error& error) {
                EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
                opened = document;
                done = true;
            });
        // The bound turns an open that never answers into a null result instead of a hung test. If
        // the callback ran before the call returned, done is already true and the loop is skipped.
        for (int turn = 0; !done && turn < 100000; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return std::dynamic_pointer_cast<TLDocument>(opened);
    }
    // Gives one entry per window, so comparing the list checks the number of windows as well as
    // their marks.
    QStringList selections(const TLDocument& document) const {
        QStringList found;
        for (TLWindowController* window : document.tlWindowControllers())
            found << window->editorState()
                         ->metadataForAttachment(QStringLiteral("test-mark"))
                         .value(QStringLiteral("mark"))
                         .toString();
        // Sorting keeps the order of the windows out of the comparison: windows marked b and a
        // also give {a, b}.
        found.sort();
        return found;
    }

    std::unique_ptr<TestDocumentController> controller;
    // Must last for the whole test, since file() builds its paths inside it and several tests read
    // back what they saved there.
    std::unique_ptr<kit::TemporaryDirectory> folder;
    // One responder serves a whole test, so a test that loops over several cases has to clear it
    // before each of them.
    kit::TestResponder responder;
};

// --- Making the windows ---

TEST_F(TLDocumentWindowsTest, OneWindowPerStoredEditorStateRestoredAfterClosingAndReopening) {
    auto document = makeDocument();
    auto first = editorState(*document, QStringLiteral("a"));
    auto second = editorState(*document, QStringLiteral("b"));
    // Done before the observer is added, so this call cannot be counted; the one post expected
    // below has to come from handing the states over or from making the windows.
    second->setFocusedItemIDs({QStringLiteral("b")});
    int focusedPosts = 0;
    // No sender is given as a filter, so the lambda itself compares the sender and counts the
    // posts that come from second.
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        TLEditorStateFocusedItemIDsDidChangeNotification, nullptr, [&](const kit::Notification& notification) {
            if (notification.object() == second.get())
                ++focusedPosts;
        });
    document->setImportedEditorStates({first, second});
    document->makeWindowControllers();

    const QList<TLWindowController*> windows = document->tlWindowControllers();
    ASSERT_EQ(windows.size(), 2);
    // Making the windows uses up the imported list. The windows then hold the very same state
    // objects, not copies, as the pointer comparison below shows.
    EXPECT_TRUE(document->importedEditorStates().isEmpty());
    QList<TLEditorState*> states{windows[0]->editorState(), windows[1]->editorState()};
    EXPECT_TRUE(states.contains(first.get()) && states.contains(second.get())) << "each window keeps its own state";
    EXPECT_FALSE(first->isNewDocument());
    EXPECT_EQ(focusedPosts, 1) << "only the state with focused rows is announced";

    // Saved, closed and reopened at the next launch: two windows with the same view states.
    const QString path = file(QStringLiteral("two.tloutline"));
    ASSERT_TRUE(save(*document, path).isNull());
    document->showWindows();
    // Has to happen while the document is open and already has a file: after close() the
    // controller lists no document that could be recorded.
    ASSERT_TRUE(controller->saveRestorationState());
    document->close();
    turnMainQueue();
    // With the list empty, the document found after restoring cannot be the old one still lying
    // open.
    EXPECT_TRUE(controller->documents().isEmpty());

    const auto restored = controller->restoreDocuments();
    ASSERT_EQ(restored.size(), 1);
    auto reopened = std::dynamic_pointer_cast<TLDocument>(restored.first());
    ASSERT_TRUE(reopened);
    // The reopened document is a new object, so these marks have travelled through storage rather
    // than stayed in first and second.
    EXPECT_EQ(selections(*reopened), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(TLDocumentWindowsTest, NoStoredEditorStateStillOpensOneWindow) {
    struct Case {
        const char* name;
        bool untitled; // a new document (one new state) or a file that stored none
    };
    for (const Case& test : {Case{"new document", true}, Case{"file without view state", false}}) {
        SCOPED_TRACE(test.name);
        auto document = makeDocument();
        // Emptying the list stands in for a file that stored no view, so makeWindowControllers()
        // has to come up with a state of its own. The untitled case keeps the state it was created
        // with.
        if (!test.untitled)
            document->setImportedEditorStates({});
        document->makeWindowControllers();
        ASSERT_EQ(document->tlWindowControllers().size(), 1);
        EXPECT_FALSE(document->windowController()->editorState()->isNewDocument());
        EXPECT_TRUE(document->importedEditorStates().isEmpty());
        document->close();
    }
}

TEST_F(TLDocumentWindowsTest, EditFirstRowStartsEditingTheFirstRow) {
    auto document = makeDocument();
    document->makeWindowControllers();
    document->showWindows();
    // Work queued by showing the windows finishes first, so the isEditing() check sees the effect
    // of editFirstRow() alone.
    turnMainQueue();
    TLOutlineView* view = document->windowController()->outlineView();
    ASSERT_TRUE(view);
    document->editFirstRow();
    EXPECT_TRUE(view->isEditing());
}

TEST_F(TLDocumentWindowsTest, ViewingModeOpensANonEditableOutline) {
    auto document = makeDocument();
    // Set before the windows are made, because the test is about how a document opens in this
    // mode, not about switching an open window over.
    document->setInViewingMode(true);
    document->makeWindowControllers();
    EXPECT_FALSE(document->outline()->isEditable());
    EXPECT_FALSE(document->isOutlineEditable());

    // Editing the first row of a read-only outline only beeps.
    const int beeps = kit::Application::exists() ? kit::Application::shared().beepCount() : 0;
    document->editFirstRow();
    // The beep counter belongs to the Application object. Without one the call above is still
    // made, but all it has to do is return.
    if (kit::Application::exists()) {
        EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
    }
}

TEST_F(TLDocumentWindowsTest, AFileTypeWithOtherFeaturesReachesEveryWindow) {
    struct Case {
        QString type;
        bool featuresChange;
    };
    for (const Case& test : {Case{TLUTI::tloutline(), false}, Case{TLUTI::opml(), true}}) {
        SCOPED_TRACE(test.type.toStdString());
        auto document = makeDocument();
        document->setImportedEditorStates(
            {editorState(*document, QStringLiteral("1")), editorState(*document, QStringLiteral("2"))});
        document->makeWindowControllers();
        // The windows name their toolbar afresh each time they apply features.
        for (TLWindowController* window : document->tlWindowControllers())
            window->setCurrentToolbarConfigurationName(QStringLiteral("before"));
        // The document starts as a tloutline package. Going to plain tloutline brings the same
        // features, so the name "before" must survive in both windows; going to OPML changes them,
        // so both windows must replace it.
        document->setFileType(test.type);
        for (TLWindowController* window : document->tlWindowControllers())
            EXPECT_EQ(window->currentToolbarConfigurationName() != QLatin1String("before"), test.featuresChange);
        document->close();
    }
}

// An exporter that walks the rows as a window shows them: it notes the tree controller it was given.
class ShownRowsExporter : public TLDocumentExporter {
public:
    ShownRowsExporter(const QString& type, TLOutline* outline, TLItemTreeController** seen)
        : TLDocumentExporter(type, outline)
        , m_seen(seen) {}
    // Returns fixed contents and sets no error, so that the save succeeds; the result the test
    // cares about is the pointer written to *m_seen.
    std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error*) override {
        *m_seen = treeController();
        return kit::FileWrapper::regularFileWithContents("rows");
    }

private:
    // Borrowed, not owned. The registered factory makes the exporter during the save and the test
    // never holds it, so the finding is reported through the test's own variable.
    TLItemTreeController** m_seen;
};

TEST_F(TLDocumentWindowsTest, ExportOfTheRowsAsShownGetsTheFrontWindowsTreeController) {
    const QString type = QStringLiteral("org.example.shown-rows");
    TLItemTreeController* seen = nullptr;
    // The factory ties the made-up type to ShownRowsExporter; the save below passes the same type,
    // and that is what brings this exporter into play.
    TLPlugInRegistry::shared().registerExporterClass(std::make_shared<TLSimpleDocumentExporterClass>(
        QStringLiteral("Shown rows"), QStringList{type},
        [&seen](const QString& exportType, TLOutline* outline) {
            return std::make_unique<ShownRowsExporter>(exportType, outline, &seen);
        },
        true));
    auto document = makeDocument();
    document->makeWindowControllers();
    document->showWindows();
    // seen starts as null, so without this check a window lacking a tree controller would make the
    // last comparison pass as null equals null.
    ASSERT_TRUE(document->windowController()->treeController());

    const kit::Error result = save(*document, file(QStringLiteral("rows.txt")), SaveOperation::SaveTo, type);
    ASSERT_TRUE(result.isNull()) << result.localizedDescription().toStdString();
    EXPECT_EQ(seen, document->windowController()->treeController());
}

TEST_F(TLDocumentWindowsTest, DocumentLinksSetTheFocusThenSelectTheRows) {
    auto document = makeDocument(TLUTI::tloutlinePackage(), 3);
    document->makeWindowControllers();
    document->showWindows();
    TLWindowController* window = document->windowController();
    QList<TLItem*> rows;
    // Plain pointers will do here, since the test removes no rows and the document that holds them
    // lives until the end.
    for (const auto& row : document->outline()->rootItem()->children())
        rows << row.get();
    const QString first = rows[0]->identifier();
    const QString second = rows[1]->identifier();
    struct Case {
        QString query;
        QList<TLItem*> focusBefore;
        QList<TLItem*> focusAfter;
        QList<TLItem*> selected; // empty: the selection is not looked at
    };
    // A star keeps the focus as it was, so row 2 stays focused. A slash clears it, and so does a
    // link without any focus part. Several identifiers focus several rows, and one that matches no
    // row is dropped: with "nowhere" in the list, just rows 0 and 1 are focused. The last case
    // leaves an empty focus empty and selects row 1.
    const QList<Case> cases = {
        {QStringLiteral("focus=*"), {rows[2]}, {rows[2]}, {}},
        {QStringLiteral("focus=/"), {rows[2]}, {}, {}},
        {QString(), {rows[2]}, {}, {}},
        {QStringLiteral("focus=%1&focus=%2&focus=nowhere").arg(first, second), {}, {rows[0], rows[1]}, {}},
        {QStringLiteral("focus=*&row=%1").arg(second), {}, {}, {rows[1]}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        // Each case sets its own starting focus, because the link before it may have changed it;
        // the cases therefore do not depend on their order.
        window->setFocusItems(test.focusBefore);
        QUrl url(QStringLiteral("tandrel:///document"));
        url.setQuery(test.query);
        kit::Error error;
        EXPECT_TRUE(document->openDocumentURL(url, &error));
        EXPECT_TRUE(error.isNull());
        const QList<TLItem*> focus = window->focusItems();
        // The focus is compared as a set, so its order does not matter, while the selection below
        // is compared as a list.
        EXPECT_EQ(QSet<TLItem*>(focus.begin(), focus.end()),
                  QSet<TLItem*>(test.focusAfter.begin(), test.focusAfter.end()));
        if (!test.selected.isEmpty()) {
            EXPECT_EQ(window->treeController()->selectedItems(), test.selected);
        }
    }
}

// --- Validation ---

TEST_F(TLDocumentWindowsTest, DocumentCommandsValidateByEditabilityFeaturesAndRecording) {
    struct Case {
        const char* action;
        bool editable;
        bool encrypted;
        bool theming;
        bool device;
        bool paused;
        bool enabled;
        const char* title; // menu title afterwards; empty: unchanged
    };
    // Neighbouring rows differ in a flag or two, which shows what each command depends on.
    // Encrypting needs an editable document unless it is already encrypted. Choosing a theme needs
    // both editing and theming, and starting a recording needs both editing and a device. Pausing
    // stays disabled in both its rows, as no recording was started, yet its title still follows
    // the paused flag. Duplicating works on a read-only document.
    const Case cases[] = {
        {"saveDocument:", true, false, true, false, false, true, ""},
        {"saveDocument:", false, false, true, false, false, false, ""},
        {"encryptDocument:", true, false, true, false, false, true, ""},
        {"encryptDocument:", false, false, true, false, false, false, ""},
        {"encryptDocument:", false, true, true, false, false, true, ""},
        {"chooseTemplateThemeForDocument:", true, false, true, false, false, true, ""},
        {"chooseTemplateThemeForDocument:", true, false, false, false, false, false, ""},
        {"chooseTemplateThemeForDocument:", false, false, true, false, false, false, ""},
        {"startStopAudioRecording:", true, false, true, true, false, true, "Start Audio Recording"},
        {"startStopAudioRecording:", true, false, true, false, false, false, "Start Audio Recording"},
        {"startStopAudioRecording:", false, false, true, true, false, false, "Start Audio Recording"},
        {"toggleRecordingPaused:", true, false, true, true, false, false, "Pause Audio Recording"},
        {"toggleRecordingPaused:", true, false, true, true, true, false, "Resume Audio Recording"},
        {"duplicateDocument:", false, false, true, false, false, true, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.action) + (test.editable ? " editable" : " read-only"));
        auto document = makeDocument();
        document->makeWindowControllers();
        document->setOutlineEditable(test.editable);
        if (test.encrypted)
            document->setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword("secret"));
        document->outline()->supportedFeatures()->setSupportsTheming(test.theming);
        document->setRecordingPaused(test.paused);
        controller->deviceAvailable = test.device;

        // The title starts as "Item", so finding it unchanged shows that validation left it alone,
        // while the recording commands must replace it even when they end up disabled.
        kit::MenuItem item(QStringLiteral("Item"), QString::fromLatin1(test.action));
        EXPECT_EQ(document->validateItem(item), test.enabled);
        EXPECT_EQ(item.title(), *test.title ? QString::fromLatin1(test.title) : QStringLiteral("Item"));
        document->close();
    }
}

// --- Revert ---

TEST_F(TLDocumentWindowsTest, RevertBringsBackTheSavedContentsInNewWindows) {
    // Runs with one and with two windows, so that the number of windows after the revert has to
    // come from the saved view states and not from a default of one.
    for (int windowCount : {1, 2}) {
        SCOPED_TRACE(windowCount);
        auto document = makeDocument(TLUTI::tloutlinePackage(), 2);
        QList<std::shared_ptr<TLEditorState>> states;
        for (int i = 0; i < windowCount; ++i)
            states << editorState(*document, QStringLiteral("w%1").arg(i));
        document->setImportedEditorStates(states);
        document->makeWindowControllers();
        document->showWindows();
        const QString path = file(QStringLiteral("revert%1.tloutline").arg(windowCount));
        ASSERT_TRUE(save(*document, path).isNull());

        TLOutline* outline = document->outline();
        // The row is added and the change counted by hand, so the document differs from its file
        // in two ways that the revert must undo: three rows against two, and the edited flag.
        outline->rootItem()->importerAppendChildItem(TLItem::create(outline->baseSchema()));
        document->updateChangeCount(kit::ChangeType::Done);
        document->showScriptConsole();
        ASSERT_TRUE(document->consoleWindowController());
        // A QPointer becomes null when its window is destroyed, so the check at the end can accept
        // a destroyed window as well as a hidden one.
        QList<QPointer<kit::Window>> oldWindows;
        for (TLWindowController* window : document->tlWindowControllers())
            oldWindows << window->window();

        kit::Error error;
        // The revert works in two steps. By the time this returns, the console and the old window
        // controllers are gone; the new windows come from queued work. The checks up to
        // turnMainQueue() look at the state in between, where the old windows are still visible
        // but fully transparent.
        ASSERT_TRUE(document->revertToContentsOfURL(QUrl::fromLocalFile(path), document->fileType(), &error));
        EXPECT_FALSE(document->consoleWindowController()) << "a revert drops the console";
        EXPECT_TRUE(document->tlWindowControllers().isEmpty()) << "new windows come on the next turn";
        for (const auto& window : oldWindows)
            ASSERT_TRUE(window && window->isVisible() && window->alphaValue() == 0.0) << "old windows hold their place";

        turnMainQueue();
        EXPECT_EQ(document->outline()->rootItem()->children().size(), 2) << "the saved rows are back";
        EXPECT_FALSE(document->isDocumentEdited()) << "the saved contents and view state are back";
        ASSERT_EQ(document->tlWindowControllers().size(), windowCount);
        // Built in ascending order, w0 then w1, to match the sorted list that selections()
        // returns.
        QStringList expected;
        for (int i = 0; i < windowCount; ++i)
            expected << QStringLiteral("w%1").arg(i);
        EXPECT_EQ(selections(*document), expected);
        for (TLWindowController* window : document->tlWindowControllers())
            EXPECT_TRUE(window->window()->isVisible());
        for (const auto& window : oldWindows)
            EXPECT_TRUE(!window || !window->isVisible()) << "old windows are closed";
        document->close();
    }
}

TEST_F(TLDocumentWindowsTest, RevertWhileClosingMakesNoWindowsAndCloses) {
    auto document = makeDocument();
    document->makeWindowControllers();
    const QString path = file(QStringLiteral("closing.tloutline"));
    ASSERT_TRUE(save(*document, path).isNull());
    // Set by hand so that the revert finds a close already in progress. Its queued step must then
    // close the document instead of making windows; the test never calls close() itself.
    document->setClosing(true);
    ASSERT_TRUE(document->revertToContentsOfURL(QUrl::fromLocalFile(path), document->fileType()));
    turnMainQueue();
    EXPECT_TRUE(document->windowControllers().isEmpty());
    EXPECT_TRUE(document->isClosed());
}

TEST_F(TLDocumentWindowsTest, FailedRevertStillGivesTheDocumentAWindow) {
    auto document = makeDocument();
    document->makeWindowControllers();
    kit::Error error;
    // This file was never written, so reading it fails, and the call must report that through both
    // its result and the error.
    EXPECT_FALSE(document->revertToContentsOfURL(QUrl::fromLocalFile(file(QStringLiteral("gone.tloutline"))),
                                                 document->fileType(), &error));
    EXPECT_FALSE(error.isNull());
    turnMainQueue();
    // Counted after the queue has run, so the check holds whether the old window was kept or a new
    // one made in its place.
    EXPECT_EQ(document->tlWindowControllers().size(), 1);
    EXPECT_EQ(document->outline()->rootItem()->children().size(), 3) << "a failed read keeps the rows";
}

// --- Close ---

TEST_F(TLDocumentWindowsTest, CloseWithUnsavedChangesAsksOnceAndAnswersEveryRequest) {
    struct Case {
        const char* name;
        kit::TestAnswer answer;
        bool shouldClose;
    };
    for (const Case& test : {Case{"cancel", kit::TestAnswer::button(QStringLiteral("Cancel")), false},
                             Case{"delete", kit::TestAnswer::button(QStringLiteral("Delete")), true}}) {
        SCOPED_TRACE(test.name);
        // Drops what the previous case left behind, so that the count of one presentation below
        // belongs to this case alone.
        responder.clear();
        auto document = makeDocument();
        document->makeWindowControllers();
        document->showWindows();
        // The unsaved change is what gives the document something to ask about.
        document->updateChangeCount(kit::ChangeType::Done);
        responder.answer(test.answer);
        QList<bool> answers;
        document->canCloseDocument([&](bool shouldClose) { answers << shouldClose; });
        EXPECT_TRUE(document->closing());
        // Arrives while the first request is still waiting, as closing() has just shown, and has
        // to join it rather than ask again. Cancel therefore gives {false, false} and Delete gives
        // {true, true}, each from a single question.
        document->canCloseDocument([&](bool shouldClose) { answers << shouldClose; });
        responder.settle();
        turnMainQueue();
        EXPECT_EQ(responder.presentations().size(), 1) << "one question for both requests";
        EXPECT_EQ(answers, (QList<bool>{test.shouldClose, test.shouldClose})) << "each request answered once";
        // The flag must drop after Cancel too; left set, it would make a later request look like
        // part of a close still under way.
        EXPECT_FALSE(document->closing());
        // Needed after Cancel, which leaves the document open.
        document->close();
    }
}

TEST_F(TLDocumentWindowsTest, TemplateWhosePredeterminedSaveWasCancelledStaysOpen) {
    auto document = makeDocument(TLUTI::tltemplatePackage());
    // The same document serves both passes, so the second also shows that a refused close leaves
    // nothing behind that blocks the next one.
    for (bool cancelled : {true, false}) {
        document->setPredeterminedSaveDidCancel(cancelled);
        // An optional tells a missing answer from a refusal. In the first pass the expected answer
        // is false, which a plain bool could hold without the callback ever having run.
        std::optional<bool> answer;
        document->canCloseDocument([&](bool shouldClose) { answer = shouldClose; });
        turnMainQueue();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, !cancelled);
        EXPECT_FALSE(document->closing());
    }
}

TEST_F(TLDocumentWindowsTest, CloseLeavesNoBookNoUndoAndNoWindows) {
    auto document = makeDocument();
    document->makeWindowControllers();
    document->showWindows();
    // A group closed by hand gives a finished undo step at once, before the queue has turned, so
    // the assertion below proves that close() has something to discard.
    document->undoManager()->beginUndoGrouping();
    document->outline()->setOutlineTitle(QStringLiteral("Undoable"));
    document->undoManager()->endUndoGrouping();
    ASSERT_TRUE(document->undoManager()->canUndo());
    QPointer<kit::Window> window = document->windowController()->window();
    document->close();
    turnMainQueue();
    // The test's own shared pointer keeps the document alive after the controller has let go of
    // it, so it can still be questioned here and closed a second time.
    EXPECT_EQ(document->book(), nullptr);
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_TRUE(document->windowControllers().isEmpty());
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_FALSE(controller->documents().contains(document));
    document->close(); // twice is harmless
}

// --- Restoration of the console ---

TEST_F(TLDocumentWindowsTest, ConsoleWindowIsRestoredByItsIdentifier) {
    auto document = makeDocument();
    kit::Window* restored = nullptr;
    kit::Error error;
    // The callback has to run before this call returns, since restored is checked with no turn of
    // the queue in between.
    document->restoreDocumentWindowWithIdentifier(ConsoleWindowController::Identifier, {},
                                                  [&](kit::Window* window, const kit::Error& result) {
                                                      restored = window;
                                                      error = result;
                                                  });
    ASSERT_TRUE(restored);
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(restored, document->consoleWindowController()->window());
    EXPECT_EQ(restored->restorationIdentifier(), ConsoleWindowController::Identifier);
    // Brings the console on screen before restorableWindows() is asked about it.
    restored->orderFront(nullptr);
    EXPECT_TRUE(document->restorableWindows().contains(restored));
}

// --- Duplicate ---

TEST_F(TLDocumentWindowsTest, DuplicateOfAnOlderFormatBecomesNative) {
    struct Case {
        QString type;
        QString copyType;
    };
    TLDocument::setPromptOnFileFormatUpgrade(false); // the copy is read back in the older form
    // A tl3 document must give a tloutline copy, while a package stays a package, so conversion
    // touches the older format alone. Either way the copy has no file yet, carries the full set of
    // tloutline features and comes with one window.
    for (const Case& test :
         {Case{TLUTI::tl3(), TLUTI::tloutline()}, Case{TLUTI::tloutlinePackage(), TLUTI::tloutlinePackage()}}) {
        SCOPED_TRACE(test.type.toStdString());
        auto document = makeDocument(test.type);
        document->makeWindowControllers();
        kit::Error error;
        auto copy = std::dynamic_pointer_cast<TLDocument>(document->duplicateAndReturnError(&error));
        ASSERT_TRUE(copy) << error.localizedDescription().toStdString();
        EXPECT_EQ(copy->fileType(), test.copyType);
        EXPECT_TRUE(copy->fileURL().isEmpty());
        EXPECT_EQ(*copy->outline()->supportedFeatures(), *TLOutlineSupportedFeatures::tloutlineSupportedFeatures());
        EXPECT_EQ(copy->tlWindowControllers().size(), 1);
        copy->close();
        document->close();
    }
    // The setting is static, so it would otherwise stay off for the tests that run after this one.
    TLDocument::setPromptOnFileFormatUpgrade(true);
}

// --- The sample document, end to end ---

TEST_F(TLDocumentWindowsTest, SampleDocumentOpensIntoAWindowWithItsPanes) {
    // Relies on TANDREL_SOURCE_DIR being set for the test run. When it is not, the path starts at
    // /Samples and the next check fails and prints it.
    const QString sample = qEnvironmentVariable("TANDREL_SOURCE_DIR") + QStringLiteral("/Samples/Welcome.tloutline");
    ASSERT_TRUE(QFileInfo::exists(sample)) << sample.toStdString();
    auto document = openThroughController(sample);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->tlWindowControllers().size(), 1);
    TLWindowController* window = document->windowController();
    ASSERT_TRUE(window->window()->isVisible());
    QSplitter* panes = window->mainSplitView();
    ASSERT_TRUE(panes);
    EXPECT_EQ(panes->count(), 3) << "sidebar, content and inspector";
    EXPECT_TRUE(window->tlContentViewController());

    // Resizing and laying out come before the edited checks, so that anything the panes write
    // while they settle would be caught as an edit. The fixed size also keeps the picture below
    // comparable between runs.
    window->window()->resize(1000, 700);
    turnMainQueue();
    EXPECT_FALSE(document->isDocumentEdited()) << "opening a file is not an edit";
    EXPECT_FALSE(window->window()->isWindowModified()) << "nor does its title say so";
    const QImage picture = window->window()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Goes under the current directory, not the fixture's temporary folder, so the picture can be
    // looked at after the run.
    const QString outputFolder = QDir::current().filePath(QStringLiteral("TLDocumentWindowsTests-output"));
    QDir().mkpath(outputFolder);
    const QString output = QDir(outputFolder).filePath(QStringLiteral("Welcome-window.png"));
    ASSERT_TRUE(picture.save(output));
    // The result of this extra copy is ignored, so a platform without /tmp does not fail the test.
    picture.save(QStringLiteral("/tmp/tandrel-window.png"));
    std::printf("window picture: %s\n", qPrintable(output));

    // Not blank: more than one colour, and not almost all one.
    QHash<QRgb, int> colours;
    // Looks at every fourth pixel in both directions, which keeps the count cheap: a picture of
    // 1000 by 700 gives 250 times 175, or 43750 samples.
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            ++colours[picture.pixel(x, y)];
    int most = 0;
    int total = 0;
    for (int count : colours) {
        most = std::max(most, count);
        total += count;
    }
    EXPECT_GT(colours.size(), 8);
    // Whole-number arithmetic: of 43750 samples the commonest colour must cover fewer than 41562.
    // A window that painted only its background would fail here or on the count of colours.
    EXPECT_LT(most, total * 95 / 100);
}

TEST_F(TLDocumentWindowsTest, ANewDocumentsWindowSetUpIsNotAnEdit) {
    kit::Error error;
    auto document = std::dynamic_pointer_cast<TLDocument>(controller->openUntitledDocumentAndDisplay(true, &error));
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    // Queued set-up of the window runs first, so any change it made to the view state would show
    // in isDirty().
    turnMainQueue();
    TLWindowController* window = document->windowController();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->editorState()->isDirty()) << "nothing to save about the view of an untouched document";
    document->close();
}

TEST_F(TLDocumentWindowsTest, TheSampleWindowAtRestFillsItsWidthAndGoesIdle) {
    const QString sample = qEnvironmentVariable("TANDREL_SOURCE_DIR") + QStringLiteral("/Samples/Welcome.tloutline");
    auto document = openThroughController(sample);
    ASSERT_TRUE(document);
    TLWindowController* window = document->windowController();
    TLOutlineView* view = window->outlineView();
    ASSERT_TRUE(view);
    TLTableColumn* outlineColumn = view->defaultRowLayout()->outlineColumn();
    // The outline column takes what the other columns leave, less room for a vertical scroll bar.
    const auto fills = [&] {
        // A visible scroll bar has already narrowed the viewport, so nothing more is taken off; a
        // hidden one has its width subtracted. With a viewport of 700 and a bar of 14 the columns
        // should total 686, and 685 to 687 pass.
        const int bar = view->verticalScrollBar()->isVisible() ? 0 : view->verticalScrollBar()->sizeHint().width();
        return std::abs(view->defaultRowLayout()->totalWidth() - (view->viewport()->width() - bar)) <= 1;
    };
    window->window()->resize(960, 640);
    turnMainQueue();
    EXPECT_TRUE(fills());
    // Shows that the column really took up spare room; a column stuck at its minimum could fill
    // the width by chance.
    EXPECT_GT(outlineColumn->width(), outlineColumn->minimumWidth());
    // The counters are cleared only once the resize has settled, so whatever the next turns count
    // is work the window does with nothing to react to.
    view->resetStatistics();
    turnMainQueue();
    EXPECT_EQ(view->statistics().layoutPasses, 0) << "an idle window lays nothing out";
    EXPECT_EQ(view->statistics().paints, 0);

    // With the inspector open the column keeps room to read; the outline scrolls sideways instead.
    ASSERT_TRUE(window->tryToPerform(QStringLiteral("toggleInspectorPanel:"), nullptr));
    turnMainQueue();
    // The action is a toggle, so this makes sure that it opened the inspector, which the checks
    // below depend on.
    ASSERT_TRUE(window->editorState()->isInspectorSidebarVisible());
    EXPECT_GE(outlineColumn->width(), ContentTreeController::ContentOutlineColumnMinimumWidth);
    // Either the columns still fit, or the minimum width has pushed them past the viewport, and
    // then there must be a range to scroll sideways.
    EXPECT_TRUE(fills() || view->horizontalScrollBar()->maximum() > 0);
    // Repeats the idle check, since the open inspector and the narrower outline could start a
    // layout loop that the first arrangement did not have.
    view->resetStatistics();
    turnMainQueue();
    EXPECT_EQ(view->statistics().layoutPasses, 0);
    EXPECT_EQ(view->statistics().paints, 0);
}

} // namespace
