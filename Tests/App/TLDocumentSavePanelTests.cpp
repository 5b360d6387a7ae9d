/*
 * Exercises saving, exporting and reopening of TLDocument through the save and open panels, using
 * real files in a temporary folder. A test queues an answer on the responder, starts the panel
 * through the document or controller, and turns the event loop until the result arrives. Other
 * tests skip the modal run: they set the save operation, call prepareSavePanel on a panel of their
 * own, and inspect the accessory view's pop-up, note and name field. The last exported type and
 * default directory are static state of TLDocument, so the fixture clears them before each test.
 */
#include "App/Documents/TLDocument.h"

#include "App/Documents/TLDocumentController.h"
#include "App/Documents/TLSavePanelAccessoryView.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLBookArchive.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/TestResponder.h"
#include "Tests/App/SaveDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

using kit::SaveOperation;

// Owns what a test needs: the document controller, a temporary folder, the window controllers and
// the scripted responder. Documents receive their window controllers as raw pointers, so this
// fixture must keep those objects alive while the documents use them.
class SavePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared controller is process-wide, so it is reset before a new one is built and
        // again in TearDown. Without this a test could meet the documents or registrations of the
        // test before it.
        kit::DocumentController::resetSharedForTesting();
        kit::ModalPresenter::shared().installAsErrorPresenter();
        controller = std::make_unique<TLDocumentController>();
        TLDocument::registerDocumentClass(*controller);
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        // Both settings are static and outlast a document. A type left over from an earlier export
        // would change which format the next test finds preselected, and a leftover directory
        // would change where its panel starts.
        TLDocument::setLastExportedType(QString());
        TLDocument::setDefaultSaveDirectory(QString());
        // Several tests expect the file they just saved or opened at index 0 of the recent list,
        // so the list starts out empty.
        controller->clearRecentDocuments();
    }
    void TearDown() override {
        // Windows go before the controller, so they are destroyed while the controller still
        // exists with the documents it holds.
        windows.clear();
        controller.reset();
        kit::DocumentController::resetSharedForTesting();
    }

    // A new document of the type with two rows and a window, added to the controller as the program does.
    std::shared_ptr<TLDocument> newDocument(const QString& type = TLUTI::tloutlinePackage()) {
        // The controller hands back its base document type, hence the cast. Making the document
        // does not list it with the controller; the addDocument call at the end does that, once
        // rows and window are in place.
        auto made = controller->makeUntitledDocumentOfType(type, false);
        auto document = std::dynamic_pointer_cast<TLDocument>(made);
        EXPECT_TRUE(document);
        TLOutline* outline = document->outline();
        // Tests that reopen a saved document compare its top-level row count with this 2, so
        // changing the loop bound means changing those expectations too.
        for (int i = 0; i < 2; ++i)
            outline->rootItem()->importerAppendChildItem(TLItem::create(outline->baseSchema()));
        // The document gets only the raw pointer; ownership moves into the windows vector, which
        // keeps the object alive until TearDown.
        auto window = std::make_unique<TLWindowController>();
        document->addWindowController(window.get());
        windows.push_back(std::move(window));
        controller->addDocument(document);
        return document;
    }

    // Runs the document's panel for the operation (the responder answers it) until the save has finished.
    bool runPanel(TLDocument& document, SaveOperation operation) {
        // The optional separates "not reported yet" from a reported false, which is what a
        // cancelled panel gives. The callback may come after runModalSavePanel returns, so the
        // loop keeps processing events, with a cap on its turns so that a lost callback becomes a
        // test failure rather than a hang. In that case the helper returns false.
        std::optional<bool> saved;
        document.runModalSavePanel(operation, [&](kit::Document&, bool didSave) { saved = didSave; });
        for (int turns = 0; !saved && turns < 100000; ++turns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(saved.has_value()) << "the panel never reported";
        return saved.value_or(false);
    }

    // Opens through File > Open: the open panel answered with the files.
    std::shared_ptr<TLDocument> openThroughPanel(const QList<QUrl>& chosen) {
        // The answer has to be queued before the action is sent, because the panel takes it when
        // it is presented; settle then lets the opening finish before the documents are searched.
        responder.answer(kit::TestAnswer::ok(chosen));
        controller->tryToPerform(QStringLiteral("openDocument:"), nullptr);
        responder.settle();
        for (const auto& document : controller->documents()) {
            // A single chosen file may lie inside a package, so it is compared by its enclosing
            // package: choosing Kept.tloutline/contents.xml finds the document whose file is
            // Kept.tloutline. Untitled documents are passed over because they have no path to
            // compare. The exact URL match below covers the other choices, and null means that no
            // open document matched.
            if (!document->fileURL().isEmpty() && chosen.size() == 1 &&
                kit::enclosingPackagePath(chosen.first().toLocalFile()) ==
                    QFileInfo(document->fileURL().toLocalFile()).absoluteFilePath())
                return std::dynamic_pointer_cast<TLDocument>(document);
            if (chosen.contains(document->fileURL()))
                return std::dynamic_pointer_cast<TLDocument>(document);
        }
        return nullptr;
    }

    std::unique_ptr<TLDocumentController> controller;
    std::unique_ptr<kit::TemporaryDirectory> folder;
    std::vector<std::unique_ptr<TLWindowController>> windows;
    // Stands in for the user: answers are queued ahead of the panel, and last() describes the most
    // recent presentation, including its directory, title, content types and accessory.
    kit::TestResponder responder;
};

// Gives null when the panel has no accessory or one of another class, so callers that go on to use
// it at length assert on it first.
TLSavePanelAccessoryView* accessoryOf(kit::SavePanel& panel) {
    return qobject_cast<TLSavePanelAccessoryView*>(panel.accessoryView());
}

// --- The default save: one file, reopened from the Open dialog and from Open Recent ---

TEST_F(SavePanelTest, TheDefaultSaveIsOneZipFileThatReopensFromOpenAndOpenRecent) {
    auto document = newDocument();
    // The answer below supplies only a file name, so the folder has to come from the panel's
    // starting directory. Pointing the default at the temporary folder puts Shopping.tloutline
    // there, and the later check on last().directory confirms that the panel began in that place.
    TLDocument::setDefaultSaveDirectory(folder->path());
    responder.answer(kit::TestAnswer::saveAs(QStringLiteral("Shopping.tloutline")));
    ASSERT_TRUE(runPanel(*document, SaveOperation::Save));
    const QString file = folder->filePath(QStringLiteral("Shopping.tloutline"));
    EXPECT_EQ(responder.last().directory, QUrl::fromLocalFile(folder->path())) << "an untitled save starts there";
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(file));
    ASSERT_TRUE(QFileInfo(file).isFile()) << "one file, not a folder";
    kit::Error error;
    // Opening the bytes as an archive and finding contents.xml in it shows that the single file
    // really is a zip package, which the isFile check alone could not tell.
    auto archive = VUUnzipArchive::initWithPath(file, kit::FileSystem::readContents(file), {}, &error);
    ASSERT_TRUE(archive) << error.localizedDescription().toStdString();
    EXPECT_FALSE(archive->entriesWithNamePrefix(QStringLiteral("contents.xml")).isEmpty());
    EXPECT_EQ(controller->recentDocumentURLs().value(0), QUrl::fromLocalFile(file));

    // The document is closed before each reopening. Otherwise the lookup by URL could return the
    // instance that is still open, and the row count would say nothing about what was written to
    // disk.
    document->close();
    auto reopened = openThroughPanel({QUrl::fromLocalFile(file)});
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->outline()->rootItem()->countOfChildren(), 2);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::OpenPanel);
    reopened->close();

    // Open Recent lists the file by name; choosing it opens the document again.
    kit::Menu recent;
    kit::DocumentController::makeRecentDocumentsMenu(&recent);
    recent.update();
    // The first item must be the file and the last Clear Menu, with at least one more item between
    // them.
    ASSERT_GE(recent.numberOfItems(), 3);
    kit::MenuItem* item = recent.itemAtIndex(0);
    EXPECT_EQ(item->title(), QStringLiteral("Shopping.tloutline"));
    EXPECT_EQ(recent.itemAtIndex(recent.numberOfItems() - 1)->title(), QStringLiteral("Clear Menu"));
    // Sends the menu item's own action with the item as sender, the way a click would. Since the
    // earlier document was closed, documentForURL can only find one that this action opened.
    controller->tryToPerform(item->action(), item);
    auto fromRecent = controller->documentForURL(QUrl::fromLocalFile(file));
    ASSERT_TRUE(fromRecent);
    EXPECT_EQ(std::dynamic_pointer_cast<TLDocument>(fromRecent)->outline()->rootItem()->countOfChildren(), 2);
}

TEST_F(SavePanelTest, AFolderDocumentOpensFromInsideAndSavesBackAsAFolder) {
    auto document = newDocument();
    // The on-disk form is a property of the book and must be set before saving: it is what turns
    // the same .tloutline name into a directory instead of one file.
    document->book()->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage); // the user's choice
    const QString package = folder->filePath(QStringLiteral("Kept.tloutline"));
    ASSERT_TRUE(saveDocument(*document, package, SaveOperation::SaveAs).isNull());
    ASSERT_TRUE(QFileInfo(package).isDir());
    document->close();

    // A file inside the package chosen in the dialog stands for the package.
    auto reopened = openThroughPanel({QUrl::fromLocalFile(package + QStringLiteral("/contents.xml"))});
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->fileURL(), QUrl::fromLocalFile(package));
    EXPECT_EQ(controller->recentDocumentURLs().value(0), QUrl::fromLocalFile(package));
    // A third row changes the content before the second save, which goes to the same path with the
    // plain Save operation. The folder form must come from what was read at opening, as this test
    // does not set it again on the reopened book.
    reopened->outline()->rootItem()->importerAppendChildItem(TLItem::create(reopened->outline()->baseSchema()));
    ASSERT_TRUE(saveDocument(*reopened, package, SaveOperation::Save).isNull());
    EXPECT_TRUE(QFileInfo(package).isDir()) << "the folder form stays";
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/contents.xml")));
}

TEST_F(SavePanelTest, ANewDocumentMadeFromAFolderDocumentIsSavedAsOneFile) {
    auto source = newDocument(TLUTI::tltemplatePackage());
    source->book()->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    const QString folderTemplate = folder->filePath(QStringLiteral("Weekly.tltemplate"));
    ASSERT_TRUE(saveDocument(*source, folderTemplate, SaveOperation::SaveAs).isNull());
    ASSERT_TRUE(QFileInfo(folderTemplate).isDir());

    auto made = std::dynamic_pointer_cast<TLDocument>(
        controller->makeUntitledDocumentWithContentsOfURL(QUrl::fromLocalFile(folderTemplate)));
    ASSERT_TRUE(made);
    // The source book was set to the package form explicitly, yet the document made from it reads
    // ByType. The choice therefore belongs to the template and is not carried over, and the save
    // below yields a regular file.
    EXPECT_EQ(made->book()->typeOfFileOnDisk(), TLBookTypeOfFileOnDiskByType);
    const QString file = folder->filePath(QStringLiteral("Week 1.tloutline"));
    ASSERT_TRUE(saveDocument(*made, file, SaveOperation::SaveAs).isNull());
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST_F(SavePanelTest, ATabIndentedTextFileOpensFromTheDialogAsAnUntitledOutline) {
    const QString text = folder->filePath(QStringLiteral("list.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Tabs give the depth: Apples and Pears become children of Fruit, and Bread is back at the top
    // level. Four lines thus give the two top-level rows expected below.
    file.write("Fruit\n\tApples\n\tPears\nBread\n");
    // Closing flushes the buffered text to disk before the controller reads the file.
    file.close();
    // openThroughPanel is no use here, since it finds documents by their file URL and an imported
    // one has none. The result is taken from the controller's list instead, which must hold
    // exactly this document.
    responder.answer(kit::TestAnswer::ok({QUrl::fromLocalFile(text)}));
    controller->tryToPerform(QStringLiteral("openDocument:"), nullptr);
    responder.settle();
    ASSERT_EQ(controller->documents().size(), 1);
    auto document = std::dynamic_pointer_cast<TLDocument>(controller->documents().first());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->fileURL().isEmpty()) << "an import is a new document";
    EXPECT_EQ(document->fileType(), TLUTI::tloutlinePackage());
    EXPECT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
    EXPECT_TRUE(responder.last().allowedContentTypes.contains(QStringLiteral("public.plain-text")));
}

// --- The format pop-up decides what is written ---

TEST_F(SavePanelTest, AnExportThroughThePanelWritesEachOfferedTypeAndLeavesTheDocumentAlone) {
    auto document = newDocument();
    // Saving first gives the document a file and a name. The exports below answer the panel
    // without naming a file, so they land beside Own.tloutline under the base name Own, for
    // example as Own.opml.
    const QString own = folder->filePath(QStringLiteral("Own.tloutline"));
    ASSERT_TRUE(saveDocument(*document, own, SaveOperation::SaveAs).isNull());
    const QStringList offered = document->_writableTypesForSavePanelForSaveOperation(SaveOperation::SaveTo);
    ASSERT_TRUE(offered.contains(TLUTI::opml()));
    // The exporters' formats are offered beside the book's.
    for (const QString& exported : {kit::TypeIdentifiers::PlainText, kit::TypeIdentifiers::RTF, kit::TypeIdentifiers::RTFD})
        EXPECT_TRUE(offered.contains(exported)) << exported.toStdString();
    for (const QString& type : offered) {
        SCOPED_TRACE(type.toStdString());
        std::optional<bool> saved;
        // Drops what the previous round recorded, so that last() describes this round's panel.
        responder.clear();
        kit::TestAnswer choose = kit::TestAnswer::ok();
        // Runs while the panel is up and before the OK takes effect, so the format chosen here is
        // the one written. The document's panel exists only at that time, which is why the
        // accessory is fetched from the responder inside the callback.
        choose.whileShown = [&] {
            // Chosen as a user does: the pop-up's item.
            auto* accessory = qobject_cast<TLSavePanelAccessoryView*>(responder.last().accessory);
            ASSERT_TRUE(accessory);
            kit::PopUpButton* popUp = accessory->fileTypePopUpButton();
            for (int i = 0; i < popUp->numberOfItems(); ++i) {
                // Items are matched by the file type in their attached record rather than by
                // title, because titles are display names that a delegate may change.
                if (popUp->itemAtIndex(i)->representedObject().value<TLSavePanelFileTypeRecord>().fileType == type)
                    popUp->chooseItem(popUp->itemAtIndex(i));
            }
        };
        responder.answer(choose);
        document->runModalSavePanel(SaveOperation::SaveTo, [&](kit::Document&, bool didSave) { saved = didSave; });
        for (int turns = 0; !saved && turns < 100000; ++turns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(saved.value_or(false));
        EXPECT_EQ(responder.last().title, QStringLiteral("Export"));
        EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), type);
        // A type may have no extension, in which case the file is expected as plain Own without a
        // trailing dot.
        const QString extension = TLDocument::_fileExtensionForUTIs({type}, true);
        const QString written =
            folder->filePath(extension.isEmpty() ? QStringLiteral("Own") : QStringLiteral("Own.") + extension);
        ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        // Each format is recognised by its content, not its extension. RTFD is checked through a
        // path inside it, because it is a directory and cannot be read as one file. Whatever
        // matches no earlier branch must be a zip archive, so a new exporter with another format
        // needs a branch of its own here.
        if (TLUTI::isOPMLType(type))
            EXPECT_TRUE(kit::FileSystem::readContents(written).contains("<opml"));
        else if (type == kit::TypeIdentifiers::RTF)
            EXPECT_TRUE(kit::FileSystem::readContents(written).startsWith("{\\rtf"));
        else if (type == kit::TypeIdentifiers::RTFD)
            EXPECT_TRUE(QFileInfo::exists(written + QStringLiteral("/TXT.rtf")));
        else if (type == kit::TypeIdentifiers::PlainText || extension.isEmpty())
            EXPECT_FALSE(kit::FileSystem::readContents(written).isEmpty());
        else
            EXPECT_TRUE(TLBookArchive::isZipData(kit::FileSystem::readContents(written)));
        // The older formats are written as the native one (the type is normalised before writing).
        EXPECT_EQ(TLDocument::lastExportedType(), TLUTI::preferredFileType(type));
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(own)) << "an export is a copy";
        EXPECT_EQ(document->fileType(), TLUTI::tloutlinePackage());
        EXPECT_FALSE(document->isDocumentEdited());
        // Another export preselects the type exported last.
        kit::SavePanel panel;
        // prepareSavePanel reads the operation to decide what to preselect, so it is set first.
        // The panel is never run: preparing it is enough to replace the type left by the finished
        // export with the preferred form of that type.
        document->setSaveOperation(SaveOperation::SaveTo);
        ASSERT_TRUE(document->prepareSavePanel(panel));
        EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), TLUTI::preferredFileType(type));
    }
}

TEST_F(SavePanelTest, ChoosingAFormatChangesTheExtensionAtOnceAndShowsTheOPMLNote) {
    auto document = newDocument();
    auto panel = kit::SavePanel::savePanel();
    // The name is set without an extension before preparing, so the expected Plan.tloutline shows
    // that preparing the panel adds the extension of the preselected type.
    panel->setNameFieldStringValue(QStringLiteral("Plan"));
    document->setSaveOperation(SaveOperation::SaveAs);
    ASSERT_TRUE(document->prepareSavePanel(*panel));
    EXPECT_TRUE(panel->allowsOtherFileTypes());
    TLSavePanelAccessoryView* accessory = accessoryOf(*panel);
    ASSERT_TRUE(accessory);
    EXPECT_EQ(accessory->fileTypeLabel(), QStringLiteral("File Format:"));
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Plan.tloutline"));
    // isHidden is used because the accessory is never shown in this test. isVisible would be false
    // for the note either way, whereas isHidden on a child tells whether it was explicitly hidden.
    EXPECT_TRUE(accessory->fileTypeDescription()->isHidden());

    kit::PopUpButton* popUp = accessory->fileTypePopUpButton();
    for (int i = 0; i < popUp->numberOfItems(); ++i) {
        if (popUp->itemAtIndex(i)->representedObject().value<TLSavePanelFileTypeRecord>().fileType == TLUTI::opml())
            popUp->chooseItem(popUp->itemAtIndex(i));
    }
    EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), TLUTI::opml());
    EXPECT_EQ(panel->currentContentType(), TLUTI::opml());
    // The old extension is replaced, not appended to: Plan.tloutline becomes Plan.opml as soon as
    // the item is chosen, without the panel being run.
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Plan.opml"));
    EXPECT_FALSE(accessory->fileTypeDescription()->isHidden());
    EXPECT_EQ(accessory->fileTypeDescription()->text(), TLSavePanelAccessoryView::descriptionStringForOPMLFiles());
}

TEST_F(SavePanelTest, TheFormatIsChosenWithTheKeyboard) {
    auto document = newDocument();
    auto panel = kit::SavePanel::savePanel();
    panel->setNameFieldStringValue(QStringLiteral("Plan"));
    document->setSaveOperation(SaveOperation::SaveAs);
    ASSERT_TRUE(document->prepareSavePanel(*panel));
    TLSavePanelAccessoryView* accessory = accessoryOf(*panel);
    ASSERT_TRUE(accessory);
    // The pop-up needs to be on screen to take the focus and the key presses that follow.
    accessory->show();
    kit::PopUpButton* popUp = accessory->fileTypePopUpButton();
    popUp->setFocus();
    // Space opens the pop-up's menu; arrows move to "OPML Document", Return chooses it.
    bool chose = false;
    // Scheduled before Space is pressed, because the open menu handles events itself and the key
    // click returns only after the menu has closed. The timer fires in the meantime and works the
    // menu from within.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        // Two rounds of the menu's length are enough to reach any item wherever the highlight
        // starts. If the title is not found, Escape closes the menu, so the test fails on the flag
        // instead of waiting in an open menu.
        for (int i = 0; i < 2 * menu->actions().size(); ++i) {
            if (menu->activeAction() && menu->activeAction()->text() == QStringLiteral("OPML Document"))
                break;
            QTest::keyClick(menu, Qt::Key_Down);
        }
        chose = menu->activeAction() && menu->activeAction()->text() == QStringLiteral("OPML Document");
        QTest::keyClick(menu, chose ? Qt::Key_Return : Qt::Key_Escape);
    });
    QTest::keyClick(popUp, Qt::Key_Space);
    ASSERT_TRUE(chose);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("OPML Document"));
    EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), TLUTI::opml());
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Plan.opml"));
}

// --- Preselected type ---

class NothingWritableDocument : public TLDocument {
public:
    QStringList writableTypesForSaveOperation(SaveOperation) const override { return {}; }
};

TEST_F(SavePanelTest, ThePreselectedTypeFollowsOperationTemplateLastExportAndDocumentType) {
    // Read together, the rows give the precedence. The template flag selects the template type. An
    // export takes the last exported type, or else the package form of the document's own type, so
    // a tl3 document exports as tl3Package. Save As ignores the last export: with OPML exported
    // last, a flat outline still gets tloutlinePackage, and so does a tl3 document.
    const struct {
        const char* name;
        SaveOperation operation;
        bool asTemplate;
        QString lastExported;
        QString documentType;
        QString expected;
    } cases[] = {
        {"first export takes the document's type", SaveOperation::SaveTo, false, {}, TLUTI::opml(), TLUTI::opml()},
        {"export after OPML", SaveOperation::SaveTo, false, TLUTI::opml(), TLUTI::tloutlinePackage(), TLUTI::opml()},
        {"export of a flat document takes its package twin",
         SaveOperation::SaveTo,
         false,
         {},
         TLUTI::tloutline(),
         TLUTI::tloutlinePackage()},
        {"a flat document's Save As", SaveOperation::SaveAs, false, TLUTI::opml(), TLUTI::tloutline(),
         TLUTI::tloutlinePackage()},
        {"an older document's Save As", SaveOperation::SaveAs, false, {}, TLUTI::tl3(), TLUTI::tloutlinePackage()},
        {"an older document's export keeps the older package",
         SaveOperation::SaveTo,
         false,
         {},
         TLUTI::tl3(),
         TLUTI::tl3Package()},
        {"a template", SaveOperation::SaveAs, true, {}, TLUTI::tloutlinePackage(), TLUTI::tltemplatePackage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = newDocument();
        // All four inputs must be in place before prepareSavePanel, which works out the type. A
        // new document for each row keeps one row's choice from reaching the next.
        document->setFileType(c.documentType);
        document->setShouldSaveAsTemplate(c.asTemplate);
        TLDocument::setLastExportedType(c.lastExported);
        document->setSaveOperation(c.operation);
        kit::SavePanel panel;
        ASSERT_TRUE(document->prepareSavePanel(panel));
        EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), c.expected);
        // The type is held in two places, the document and the accessory, and they must agree, or
        // the pop-up would show a format other than the one the document goes on to use.
        EXPECT_EQ(accessoryOf(panel)->selectedFileType(), c.expected);
    }

    auto empty = std::make_shared<NothingWritableDocument>();
    ASSERT_TRUE(empty->initWithType(TLUTI::tloutlinePackage()));
    kit::SavePanel panel;
    // An empty list is not a failure: preparing still succeeds, and the selected type is simply
    // empty.
    ASSERT_TRUE(empty->prepareSavePanel(panel));
    EXPECT_TRUE(empty->fileTypeFromLastRunSavePanel().isEmpty());
    EXPECT_TRUE(accessoryOf(panel)->fileTypes().isEmpty());
}

TEST_F(SavePanelTest, LastExportedTypeReadsEmptyAsNone) {
    // Removing the stored value makes the "never exported" state, which reads as a null string. A
    // stored empty string has only to read as empty, so callers should test with isEmpty rather
    // than isNull.
    kit::UserDefaults::standard().removeValue(QStringLiteral("TLLastExportedType"));
    EXPECT_TRUE(TLDocument::lastExportedType().isNull());
    TLDocument::setLastExportedType(QString(""));
    EXPECT_TRUE(TLDocument::lastExportedType().isEmpty());
    TLDocument::setLastExportedType(TLUTI::opml());
    EXPECT_EQ(TLDocument::lastExportedType(), TLUTI::opml());
}

// --- Display names and order ---

TEST_F(SavePanelTest, NativeNamesAreShortenedInSaveAndSaveAsOnly) {
    auto document = newDocument();
    TLSavePanelAccessoryView accessory;
    // "Tandrel Outline (single file)" is the Info table's name of the flat type.
    const struct {
        bool normal;
        QString type;
        QString expected;
    } cases[] = {
        {true, TLUTI::tloutline(), QStringLiteral("Tandrel")},
        {true, TLUTI::tltemplate(), QStringLiteral("Tandrel Template")},
        {true, TLUTI::tl3(), QStringLiteral("Tandrel 3")},
        {true, TLUTI::opml(), QStringLiteral("OPML Document")},
        {false, TLUTI::tloutline(), QStringLiteral("Tandrel Outline (single file)")},
        {false, TLUTI::tloutlinePackage(), QStringLiteral("Tandrel Outline")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The flag alone switches between short and full names: the flat outline type reads
        // "Tandrel" when it is on and "Tandrel Outline (single file)" when it is off. The
        // accessory is passed only because the delegate method takes one.
        document->setNormalSaveOperation(c.normal);
        EXPECT_EQ(document->savePanelAccessoryViewDisplayNameForFileType(accessory, c.type), c.expected);
    }
}

TEST_F(SavePanelTest, ThePopUpSortsAlphabeticallyWithNativeNamesAheadOfOlderOnes) {
    // "Mid" sorts between the older "Alpha" and the native "Zeta": the old comparator was no order at all here.
    QList<TLSavePanelFileTypeRecord> records = {{QStringLiteral("mid"), QStringLiteral("m")},
                                                {QStringLiteral("Zeta"), QStringLiteral("n")},
                                                {QStringLiteral("Beta"), QStringLiteral("b")},
                                                {QStringLiteral("Alpha"), QStringLiteral("o")},
                                                {QStringLiteral("Yak"), QStringLiteral("t")}};
    // The second argument lists the native names and the third the older ones. Plain alphabetical
    // order would be Alpha, Beta, mid, Yak, Zeta; the two native names must come before Alpha,
    // which gives Yak, Zeta, Alpha, Beta, mid. Yak precedes Zeta although it is listed second, so
    // the order within the argument does not count.
    TLSavePanelAccessoryView::sortRecords(records, {QStringLiteral("Zeta"), QStringLiteral("Yak")},
                                          {QStringLiteral("Alpha")});
    QStringList order;
    for (const auto& record : records)
        order << record.displayName;
    EXPECT_EQ(order, (QStringList{"Yak", "Zeta", "Alpha", "Beta", "mid"}));

    // The real names: the native outline and template ahead of the older ones, the rest alphabetical.
    auto document = newDocument();
    document->setSaveOperation(SaveOperation::SaveTo);
    kit::SavePanel panel;
    ASSERT_TRUE(document->prepareSavePanel(panel));
    const QStringList titles = accessoryOf(panel)->fileTypePopUpButton()->itemTitles();
    ASSERT_TRUE(titles.contains(QStringLiteral("Tandrel 3 Outline")));
    // Alphabetically "Tandrel 3 Outline" would come first, as a digit sorts before a letter, so
    // this checks the native rule. The next line checks that native names are not simply moved to
    // the top: OPML Document is in neither group and keeps its alphabetical place ahead of them.
    EXPECT_LT(titles.indexOf(QStringLiteral("Tandrel Template")), titles.indexOf(QStringLiteral("Tandrel 3 Outline")));
    EXPECT_LT(titles.indexOf(QStringLiteral("OPML Document")), titles.indexOf(QStringLiteral("Tandrel Outline")));
}

// Gives every type starting with "same" one shared title, which forces a clash in the pop-up, and
// logs each reported change as "from->to" so a test can check both the count and the direction.
class RenamingDelegate : public TLSavePanelAccessoryViewDelegate {
public:
    std::optional<QString> savePanelAccessoryViewDisplayNameForFileType(TLSavePanelAccessoryView&,
                                                                        const QString& type) override {
        return type.startsWith(QStringLiteral("same")) ? QStringLiteral("Same") : type;
    }
    void savePanelAccessoryViewDidChangeFromFileType(TLSavePanelAccessoryView&, const QString& from,
                                                     const QString& to) override {
        changes << from + QStringLiteral("->") + to;
    }
    QStringList changes;
};

TEST_F(SavePanelTest, TwoRecordsOfOneTitleLeaveTheLaterAndReselectingCallsNoDelegate) {
    TLSavePanelAccessoryView* accessory = TLSavePanelAccessoryView::accessoryView();
    ASSERT_TRUE(accessory);
    // accessoryView() returns a raw pointer that the caller has to delete here, as the view is not
    // handed to a panel.
    std::unique_ptr<TLSavePanelAccessoryView> owned(accessory);
    RenamingDelegate delegate;
    accessory->setDelegate(&delegate);
    // The delegate is set before the types so that it can supply their titles. Three types give
    // only two titles, and the later same.two takes over the item from same.one.
    accessory->setFileTypes({QStringLiteral("same.one"), QStringLiteral("other"), QStringLiteral("same.two")});
    kit::PopUpButton* popUp = accessory->fileTypePopUpButton();
    ASSERT_EQ(popUp->numberOfItems(), 2);
    const int same = int(popUp->itemTitles().indexOf(QStringLiteral("Same")));
    ASSERT_GE(same, 0);
    EXPECT_EQ(popUp->itemAtIndex(same)->representedObject().value<TLSavePanelFileTypeRecord>().fileType,
              QStringLiteral("same.two"));

    // Selecting from code must not reach the delegate either: the change list is still empty after
    // this call and after the user picks the same item again. Only the move to another type is
    // logged.
    accessory->setSelectedFileType(QStringLiteral("other"));
    popUp->chooseItem(popUp->itemAtIndex(int(popUp->itemTitles().indexOf(QStringLiteral("other")))));
    EXPECT_TRUE(delegate.changes.isEmpty()) << "the selected type again";
    popUp->chooseItem(popUp->itemAtIndex(same));
    EXPECT_EQ(delegate.changes, (QStringList{QStringLiteral("other->same.two")}));
}

TEST_F(SavePanelTest, TheOPMLNoteShowsForOPMLOnlyAndIsEmptyInExports) {
    // Visibility and text are independent. The type decides whether the note is shown, and the
    // operation decides whether it has text: an OPML export shows an empty note, while a native
    // Save As keeps the text but hides it.
    const struct {
        SaveOperation operation;
        QString type;
        bool visible;
        bool hasText;
    } cases[] = {
        {SaveOperation::SaveAs, TLUTI::opml(), true, true},
        {SaveOperation::Save, TLUTI::opmltemplate(), true, true},
        {SaveOperation::SaveTo, TLUTI::opml(), true, false},
        {SaveOperation::SaveAs, TLUTI::tloutlinePackage(), false, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TLSavePanelAccessoryView> accessory(TLSavePanelAccessoryView::accessoryView());
        accessory->setSaveOperationType(c.operation);
        accessory->setFileTypes({TLUTI::opml(), TLUTI::opmltemplate(), TLUTI::tloutlinePackage()});
        accessory->setSelectedFileType(c.type);
        EXPECT_EQ(!accessory->fileTypeDescription()->isHidden(), c.visible) << c.type.toStdString();
        EXPECT_EQ(!accessory->fileTypeDescription()->text().isEmpty(), c.hasText) << c.type.toStdString();
    }
    // The two spaces after the full stop are part of the expected wording, so tidying the string
    // would fail this check.
    EXPECT_TRUE(
        TLSavePanelAccessoryView::descriptionStringForOPMLFiles().contains(QStringLiteral("types support.  Some")));
}

// --- The content type the panel follows ---

TEST_F(SavePanelTest, ATypeTheRegistryLacksFallsBackToItsShortenedIdentifier) {
    auto document = newDocument();
    kit::SavePanel panel;
    panel.setNameFieldStringValue(QStringLiteral("Plan"));
    // The full identifier is not registered, so the panel gets it with the last component removed,
    // which is the plain OPML type. The document still remembers the full one, so the two values
    // differ on purpose.
    document->_setFileTypeFromLastRunSavePanel(TLUTI::opml() + QStringLiteral(".variant"), &panel);
    EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), TLUTI::opml() + QStringLiteral(".variant"));
    EXPECT_EQ(panel.currentContentType(), TLUTI::opml());
    document->_setFileTypeFromLastRunSavePanel(TLUTI::tloutlinePackage(), &panel);
    EXPECT_EQ(panel.currentContentType(), TLUTI::tloutlinePackage());
    EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("Plan.tloutline"));
    // Without a dot there is no component to remove, and the panel keeps the type set just before.
    document->_setFileTypeFromLastRunSavePanel(QStringLiteral("nodots"), &panel);
    EXPECT_EQ(panel.currentContentType(), TLUTI::tloutlinePackage()) << "nothing to fall back to";
    // A null panel is accepted: only the document's remembered type changes.
    document->_setFileTypeFromLastRunSavePanel(TLUTI::opml(), nullptr);
    EXPECT_EQ(document->fileTypeFromLastRunSavePanel(), TLUTI::opml());
}

// --- The panel call ---

class ThrowingDocument : public TLDocument {
public:
    bool prepareSavePanel(kit::SavePanel&) override {
        sawNormal = normalSaveOperation();
        throw std::runtime_error("panel");
    }
    bool sawNormal = false;
};

TEST_F(SavePanelTest, AnExceptionOutOfThePanelResetsBothFlags) {
    auto document = std::make_shared<ThrowingDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutlinePackage()));
    // (A template save never reaches the panel: it goes to the save location sheet.)
    EXPECT_THROW(document->runModalSavePanel(SaveOperation::SaveAs, {}), std::runtime_error);
    // Seeing the flag on inside the call and off afterwards proves that it was cleared while the
    // exception passed through. The save operation is not rolled back and stays at SaveAs.
    EXPECT_TRUE(document->sawNormal);
    EXPECT_FALSE(document->normalSaveOperation());
    EXPECT_FALSE(document->savingAsTemplate());
    EXPECT_EQ(document->saveOperation(), SaveOperation::SaveAs);
}

TEST_F(SavePanelTest, TheDefaultSaveDirectoryFollowsOnlyDocumentsWithAFile) {
    // Read after SetUp cleared the setting, so this is the fallback directory, and it must exist
    // on disk.
    const QString before = TLDocument::defaultSaveDirectory();
    EXPECT_FALSE(before.isEmpty());
    EXPECT_TRUE(QFileInfo(before).isDir()) << "the documents folder, made when missing";

    auto untitled = newDocument();
    responder.answer(kit::TestAnswer::cancel());
    // Cancelling reports false through the callback. The document has no file yet, so running its
    // panel must leave the default directory as it was.
    EXPECT_FALSE(runPanel(*untitled, SaveOperation::SaveAs));
    EXPECT_EQ(TLDocument::defaultSaveDirectory(), before);

    const QString sub = folder->filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // Once the document has a file in sub, its next panel starts there and the default directory
    // follows, even though that export is cancelled.
    ASSERT_TRUE(saveDocument(*untitled, sub + QStringLiteral("/A.tloutline"), SaveOperation::SaveAs).isNull());
    responder.answer(kit::TestAnswer::cancel());
    EXPECT_FALSE(runPanel(*untitled, SaveOperation::SaveTo));
    EXPECT_EQ(TLDocument::defaultSaveDirectory(), sub);
    EXPECT_EQ(responder.last().directory, QUrl::fromLocalFile(sub)) << "a titled document starts beside its file";
}

} // namespace
