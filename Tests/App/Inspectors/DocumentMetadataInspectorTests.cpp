/*
 * Runs the native metadata section and the OPML head section against documents in shown windows,
 * checking what reaches the book, what comes back to the controls and what ends up in a file. In
 * both fixtures open() builds the window, finds the section in the window's inspector registry and
 * hands it the book and editor state, so it has to come first. Edits then arrive from two sides:
 * through the section, or straight on the book. In the native section, redisplay counts tell the
 * two apart, because its own writes must not redisplay it while outside changes must.
 */
#include "App/Application/TLController.h"
#include "App/Documents/TLDocument.h"
#include "App/Inspectors/TLDocumentMetadataInspector.h"
#include "App/Inspectors/TLOPMLDocumentInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskInspector/VITabbedInspector.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/TextField.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Until open() has run, the pointers below are null, so each test calls it before anything that
// uses them.
class DocumentMetadataInspectorTest : public DocumentWindowTest {
public:
    // Returns void because a failed ASSERT leaves the function with a plain return. The order
    // matters: the window is shown and settled, the section is found in its registry, the
    // interface is loaded, and then the objects are handed over.
    void open() {
        document = makeDocument({QStringLiteral("One")});
        window = document->windowController();
        window->window()->show();
        settle();
        for (VIInspectorController* controller : window->inspectorRegistry()->controllers())
            for (VIInspector* candidate : controller->inspectors())
                if (auto* found = dynamic_cast<TLDocumentMetadataInspector*>(candidate))
                    inspector = found;
        ASSERT_NE(inspector, nullptr);
        inspector->loadInterface();
        inspector->inspectObjects({window->book(), window->editorState()});
        book = window->book();
        // Registered at the end, so notices sent while the window opens are not counted, and
        // limited to this book as sender. The observer lasts as long as the token does.
        posts = kit::NotificationCenter::defaultCenter().addObserver(
            TLBookMetadataChangedNotification, book, [this](const kit::Notification&) { ++postCount; });
    }
    // Replaces a field's text as one event: select all, erase, type, Return. The value is read
    // right after the call, so Return has to be the step that commits it.
    static void type(QWidget* target, const QString& text) {
        kit::EventDispatchScope event;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, text);
        QTest::keyClick(target, Qt::Key_Return);
    }

    // Members are built in this order and destroyed in reverse, so the application object is there
    // before open() makes a document and is the last of them to go.
    TLController application;
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLDocumentMetadataInspector* inspector = nullptr;
    TLBook* book = nullptr;
    int postCount = 0;
    // Declared last and so destroyed first: the callback writes to postCount and must be gone
    // before it is.
    kit::ObserverToken posts;
};

} // namespace

TEST_F(DocumentMetadataInspectorTest, WritesSkipEmptyAndEqualValuesAndOnlyOutsideChangesRedisplay) {
    open();
    TLDocumentMetadataInspector::Outlets& o = inspector->outlets();

    // Typed into the title field: stored as one named step.
    type(o.titleTextField, QStringLiteral("Plans"));
    EXPECT_EQ(book->metadataValueForKey(TLBookMetadataTitleKey).toString(), QStringLiteral("Plans"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Document Info"));
    // Five letters typed, one notice: the field stores its value when editing ends, not at each
    // key.
    EXPECT_EQ(postCount, 1);
    // The inspector's own write does not redisplay it; a change made elsewhere does.
    const int redisplays = inspector->redisplayCount();
    inspector->setMetadataValue(QStringLiteral("Mine"), TLBookMetadataCommentKey);
    EXPECT_EQ(inspector->redisplayCount(), redisplays);
    // Takes the comment away again, so that the empty string tried below meets a key with no
    // value.
    inspector->setMetadataValue(QString(), TLBookMetadataCommentKey);
    // The two direct comment writes were counted as well. Setting the count back to 1 gives the
    // quiet cases a known start.
    postCount = 1;

    struct Case {
        QVariant value;
        QString key;
    };
    const Case silent[] = {
        {QStringLiteral("Plans"), TLBookMetadataTitleKey}, // equal
        {QString(), TLBookMetadataCommentKey},             // "" against none
        {QVariantList(), TLBookMetadataKeywordsKey},        // [] against none
        {QVariant::fromValue(nullptr), TLBookMetadataCopyrightKey}, // null against none
    };
    for (const Case& c : silent)
        inspector->setMetadataValue(c.value, c.key);
    // Still 1 after four writes: a value equal to the stored one, or an empty one where nothing is
    // stored, is not passed on and so sends no notice.
    EXPECT_EQ(postCount, 1);
    // Empty against a stored Plans is a real change. It removes the key instead of storing an
    // empty string, so contains() is the right question.
    inspector->setMetadataValue(QString(), TLBookMetadataTitleKey);
    EXPECT_FALSE(book->metadata().contains(TLBookMetadataTitleKey));

    // A change made elsewhere shows at once; undo too.
    book->setMetadataValue(QStringLiteral("Someone's"), TLBookMetadataCopyrightKey);
    EXPECT_EQ(o.copyrightTextField->text(), QStringLiteral("Someone's"));
    document->undoManager()->undo();
    EXPECT_EQ(o.titleTextField->text(), QStringLiteral("Plans"));
    EXPECT_FALSE(inspector->isChangingMetadata());
}

// Controls follow "metadata.<key>" of the inspector: a change made elsewhere reaches an observer of the key path
// through the new proxy, and the inspector's own write is announced by the proxy only.
TEST_F(DocumentMetadataInspectorTest, TheMetadataIsAKeyValueObjectAndAThrowingStoreLeavesTheMarkCleared) {
    open();
    const QString path = QStringLiteral("metadata.") + TLBookMetadataTitleKey;
    QVariantList seen;
    // Held in a named variable because the observation ends with its token. The callback refers to
    // seen, which is declared earlier and so outlives it.
    const kit::ObserverToken observation =
        kit::observe(inspector, path, kit::KeyValueObservingOption::New,
                     [&](const kit::KeyValueChange& change) { seen.append(change.newValue); });
    book->setMetadataValue(QStringLiteral("From a script"), TLBookMetadataTitleKey);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().toString(), QStringLiteral("From a script"));
    EXPECT_EQ(inspector->outlets().titleTextField->text(), QStringLiteral("From a script"));

    // Through the key path, as a bound control writes: "" is stored as no value.
    seen.clear();
    const int redisplays = inspector->redisplayCount();
    EXPECT_TRUE(inspector->setValueForKeyPath(path, QString()));
    EXPECT_FALSE(book->metadata().contains(TLBookMetadataTitleKey));
    EXPECT_EQ(inspector->redisplayCount(), redisplays);
    // Exactly one announcement: the book's notice about this write must not come back as a second
    // one.
    EXPECT_EQ(seen.size(), 1);
    document->undoManager()->undo();
    EXPECT_EQ(inspector->valueForKeyPath(path).toString(), QStringLiteral("From a script"));

    // A list entry is a key-value object too: changing its string writes the list.
    inspector->setStringList({QStringLiteral("Ada")});
    ASSERT_EQ(inspector->stringListEntries().size(), 1);
    // The list belongs to the authors key, the one selected at the start, so replacing Ada by
    // Grace in the entry has to reach the book as a new one-entry list.
    EXPECT_TRUE(inspector->stringListEntries().first()->setValueForKey(QStringLiteral("string"), QStringLiteral("Grace")));
    EXPECT_EQ(book->metadataValueForKey(TLBookMetadataAuthorsKey).toStringList(), QStringList{"Grace"});

    // A store that throws: the exception goes on, and the inspector no longer counts writes as its own.
    kit::ObserverToken thrower = kit::NotificationCenter::defaultCenter().addObserver(
        TLBookMetadataChangedNotification, book,
        [](const kit::Notification&) { throw kit::Exception::invalidArgument(QStringLiteral("refused")); });
    // The notice is delivered inside the write, so the observer's exception passes through
    // setMetadataValue while the write is still marked as the inspector's own.
    EXPECT_THROW(inspector->setMetadataValue(QStringLiteral("x"), TLBookMetadataCommentKey), kit::Exception);
    // A mark left set would make later outside changes look like the inspector's own, and they
    // would no longer redisplay it.
    EXPECT_FALSE(inspector->isChangingMetadata());
    // Without this the next write to the book would throw into the test.
    thrower.reset();
    const int before = inspector->redisplayCount();
    book->setMetadataValue(QStringLiteral("Later"), TLBookMetadataCommentKey);
    EXPECT_GT(inspector->redisplayCount(), before);
}

// The password button runs the document's own encryption panel: set with a hint, saved, asked for on opening,
// then removed; the summary and the button follow each step.
TEST_F(DocumentMetadataInspectorTest, ThePasswordIsSetAndRemovedFromTheInspector) {
    kit::TestResponder responder;
    open();
    // The button's command goes along the window's responder chain: the pane must be in the window.
    if (!window->editorState()->isInspectorSidebarVisible())
        window->toggleInspectorPanel();
    settle();
    VITabbedInspector* tabbed = window->inspectorRegistry()->controllers().front()->inspector();
    ASSERT_NE(tabbed->buttonForTab(QStringLiteral("com.veskgroup.tandrel.inspector.document")), nullptr);
    QTest::mouseClick(tabbed->buttonForTab(QStringLiteral("com.veskgroup.tandrel.inspector.document")),
                      Qt::LeftButton);
    window->window()->makeKeyAndOrderFront(nullptr);
    settle();
    auto& o = inspector->outlets();
    ASSERT_TRUE(inspector->canEncryptFile());
    EXPECT_EQ(o.encryptionButton->title(), QStringLiteral("Set Password\u2026"));
    EXPECT_TRUE(o.encryptionButton->isEnabled());

    // One click meets two answers, used in the order queued. The first hint contains the password
    // itself and is refused, so the second is needed to finish the panel.
    kit::TestAnswer revealing = kit::TestAnswer::typing(QStringLiteral("sesame-open"));
    revealing.hint = QStringLiteral("it is sesame-open");
    kit::TestAnswer answer = kit::TestAnswer::typing(QStringLiteral("sesame-open"));
    answer.hint = QStringLiteral("the cave");
    responder.answer(revealing).answer(answer);
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(o.encryptionButton->qButton(), Qt::LeftButton);
    }
    responder.settle();
    ASSERT_TRUE(book->encryptionSettings());
    // A single message for two answers: the first was refused and the second accepted.
    EXPECT_EQ(responder.last().errorMessages, QStringList{"The hint must not contain the password."});
    EXPECT_EQ(book->encryptionSettings()->passwordHint(), QStringLiteral("the cave"));
    EXPECT_TRUE(o.encryptionSummaryField->text().contains(QStringLiteral("hint")));
    EXPECT_FALSE(o.encryptionSummaryField->text().contains(QStringLiteral("cave")));
    EXPECT_EQ(o.encryptionButton->title(), QStringLiteral("Change Password\u2026"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Locked.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    // Drops what the first panel recorded, so last() below speaks of the prompt shown on opening.
    responder.clear();
    // Queued before the document is read, because the password is asked for during
    // initWithContentsOfURL.
    responder.answer(kit::TestAnswer::typing(QStringLiteral("sesame-open"), kit::ModalResponse::OK));
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline()));
    EXPECT_EQ(responder.last().hint, QStringLiteral("the cave"));
    EXPECT_TRUE(reopened->isEncrypted());

    // Removing needs the password; then the summary says so again.
    responder.clear();
    // Three answers for one click, in the order the steps come: choose removal, enter the current
    // password, then take the first button of the last panel.
    responder.answer(kit::TestAnswer::button(QStringLiteral("Remove Encryption")));
    responder.answer(kit::TestAnswer::typing(QStringLiteral("sesame-open"), kit::ModalResponse::AlertThirdButton));
    responder.answer(kit::TestAnswer::code(kit::ModalResponse::AlertFirstButton));
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(o.encryptionButton->qButton(), Qt::LeftButton);
    }
    responder.settle();
    EXPECT_FALSE(book->encryptionSettings());
    EXPECT_EQ(o.encryptionSummaryField->text(), QStringLiteral("Not encrypted"));
    EXPECT_EQ(o.encryptionButton->title(), QStringLiteral("Set Password\u2026"));
}

TEST_F(DocumentMetadataInspectorTest, ListsDropWhatIsNoStringAndDeletingTheLastEntryRemovesTheKey) {
    open();
    TLDocumentMetadataInspector::Outlets& o = inspector->outlets();
    EXPECT_EQ(inspector->stringListKey(), TLBookMetadataAuthorsKey);
    // The OPML section is given nothing to inspect (and so stays hidden) for a native document.
    for (VIInspectorController* controller : window->inspectorRegistry()->controllers())
        for (VIInspector* candidate : controller->inspectors())
            if (auto* opml = dynamic_cast<TLOPMLDocumentInspector*>(candidate))
                EXPECT_TRUE(window->inspectorRegistry()->copyObjectsInterestingToInspector(opml).isEmpty());

    // A lone string under a list key is read as an empty list, not as a list of one.
    book->setMetadataValue(QStringLiteral("not a list"), TLBookMetadataAuthorsKey);
    EXPECT_TRUE(inspector->stringList().isEmpty());
    // The number 3 is dropped and the order of the two strings is kept.
    book->setMetadataValue(QVariantList{QStringLiteral("a"), 3, QStringLiteral("b")}, TLBookMetadataAuthorsKey);
    EXPECT_EQ(inspector->stringList(), (QStringList{"a", "b"}));
    // Reading the book itself shows that 3 is gone from the stored value too: toStringList would
    // otherwise turn it into a third string.
    EXPECT_EQ(book->metadataValueForKey(TLBookMetadataAuthorsKey).toStringList(), (QStringList{"a", "b"}));
    ASSERT_EQ(o.stringListTableView->count(), 2);

    // Delete both entries with the button: the key goes.
    EXPECT_FALSE(o.deleteButton->isEnabled());
    o.stringListTableView->selectAll();
    EXPECT_TRUE(o.deleteButton->isEnabled());
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(o.deleteButton, Qt::LeftButton);
    }
    EXPECT_FALSE(book->metadata().contains(TLBookMetadataAuthorsKey));

    // Add a keyword through the table, then save: the list and the title are in the file.
    inspector->setStringListKey(TLBookMetadataKeywordsKey);
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(o.addButton, Qt::LeftButton);
    }
    ASSERT_EQ(o.stringListTableView->count(), 1);
    // Changing the item's text is enough for the book to receive the list; no Return or further
    // call follows.
    o.stringListTableView->item(0)->setText(QStringLiteral("travel"));
    EXPECT_EQ(book->metadataValueForKey(TLBookMetadataKeywordsKey).toStringList(), QStringList{"travel"});
    type(o.titleTextField, QStringLiteral("Trip"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Info.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline()));
    EXPECT_EQ(reopened->book()->metadataValueForKey(TLBookMetadataKeywordsKey).toStringList(), QStringList{"travel"});
    EXPECT_EQ(reopened->book()->metadataValueForKey(TLBookMetadataTitleKey).toString(), QStringLiteral("Trip"));

    QWidget* pane = inspector->view();
    pane->resize(pane->sizeHint().expandedTo(QSize(280, 0)));
    // Pictures are kept when the variable names a directory; unset or empty, none is written.
    if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
        pane->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/DocumentMetadata.png"));
}

TEST_F(DocumentMetadataInspectorTest, TheFileTypeAndTheEncryptionSummaryNameNoSecret) {
    open();
    auto& o = inspector->outlets();
    EXPECT_FALSE(o.encryptionSummaryField->isHidden());
    EXPECT_TRUE(o.compressOnDiskButton->isHidden());
    EXPECT_EQ(inspector->encryptionSummary(), QStringLiteral("Not encrypted"));
    if (book->supportsEncryption()) {
        auto settings = VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("sesame-open"),
                                                                           QStringLiteral("the cave"));
        ASSERT_TRUE(settings);
        book->setEncryptionSettings(settings);
        inspector->redisplay();
        const QString summary = o.encryptionSummaryField->text();
        EXPECT_TRUE(summary.startsWith(QStringLiteral("Encrypted"))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("hint")));
        // Looks for part of the password and part of the hint, so a shortened form in the summary
        // would fail too.
        EXPECT_FALSE(summary.contains(QStringLiteral("sesame")));
        EXPECT_FALSE(summary.contains(QStringLiteral("cave")));
    }
    if (inspector->canEditTypeOfFileOnDisk()) {
        kit::EventDispatchScope event;
        // Found by tag rather than by position; the tag is the same number the book then reports
        // as its file type.
        o.typeOfFilePopUpButton->chooseItem(
            o.typeOfFilePopUpButton->menu()->itemWithTag(TLBookTypeOfFileOnDiskPackage));
        EXPECT_EQ(book->typeOfFileOnDisk(), int(TLBookTypeOfFileOnDiskPackage));
    }
}

namespace {
class OPMLInspectorTest : public DocumentWindowTest {
public:
    // The document is built step by step here: initialised with its type, added to the controller,
    // and given its window before windowController() is asked for. Finding the section and handing
    // over the objects then follow as in the fixture above.
    void open() {
        document = std::make_shared<TLDocument>();
        ASSERT_TRUE(document->initWithType(TLUTI::opml()));
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        window = document->windowController();
        window->window()->show();
        settle();
        book = window->book();
        // Within this loop the name controller means an inspector controller and hides the
        // fixture's member used above.
        for (VIInspectorController* controller : window->inspectorRegistry()->controllers())
            for (VIInspector* candidate : controller->inspectors())
                if (auto* found = dynamic_cast<TLOPMLDocumentInspector*>(candidate))
                    inspector = found;
        ASSERT_NE(inspector, nullptr);
        ASSERT_TRUE(inspector->canInspectOutline(book->outline()));
        inspector->loadInterface();
        inspector->inspectObjects({book, window->editorState()});
    }

    TLController application;
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLOPMLDocumentInspector* inspector = nullptr;
    TLBook* book = nullptr;
};
} // namespace

TEST_F(OPMLInspectorTest, AnUnknownEncodingShowsOnTopAndTheDateModifiedIsWrittenInHTTPForm) {
    open();
    auto& o = inspector->outlets();
    // An OPML window has its own document tab, holding this section, in place of the native one.
    VITabbedInspector* tabbed = window->inspectorRegistry()->controllers().front()->inspector();
    QToolButton* opmlTab = tabbed->buttonForTab(TLOPMLDocumentInspectorTabIdentifier);
    ASSERT_NE(opmlTab, nullptr);
    EXPECT_FALSE(opmlTab->isHidden());
    EXPECT_TRUE(tabbed->buttonForTab(TLDocumentInspectorTabIdentifier)->isHidden());
    QTest::mouseClick(opmlTab, Qt::LeftButton);
    EXPECT_TRUE(tabbed->pageForTab(TLOPMLDocumentInspectorTabIdentifier)->isAncestorOf(inspector->view()));
    kit::PopUpButton* encodings = o.encodingPopUpButton;
    QStringList offered;
    // Separators become empty strings, so the comparison with encodingNames() covers grouping and
    // order as well as titles.
    for (kit::MenuItem* item : encodings->menu()->items())
        offered << (item->isSeparatorItem() ? QString() : item->title());
    EXPECT_EQ(offered, TLOPMLDocumentInspector::encodingNames());

    book->setMetadataValue(QStringLiteral("KOI8-R"), TLBookMetadataEncodingKey); // as read from a file
    // An encoding outside the offered names gets its own entry at index 0 with a separator at
    // index 1, so it can be shown as selected.
    EXPECT_EQ(encodings->itemAtIndex(0)->title(), QStringLiteral("KOI8-R"));
    EXPECT_TRUE(encodings->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(encodings->titleOfSelectedItem(), QStringLiteral("KOI8-R"));
    {
        kit::EventDispatchScope event;
        // Chosen by title, because the added entry has shifted the positions.
        encodings->chooseItem(encodings->menu()->itemWithTitle(QStringLiteral("UTF-8")));
    }
    EXPECT_EQ(book->metadataValueForKey(TLBookMetadataEncodingKey).toString(), QStringLiteral("UTF-8"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Document Info"));

    // Hour, minute and second of 19, 5 and 9 come out as 19:05:09, padded to two digits, and a UTC
    // time needs no shift before the GMT ending.
    EXPECT_EQ(TLOPMLDocumentInspector::httpDate(QDateTime(QDate(2026, 12, 27), QTime(19, 5, 9), QTimeZone::utc())),
              QStringLiteral("Sun, 27 Dec 2026 19:05:09 GMT"));
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(o.shouldUseDateModifiedButton, Qt::LeftButton);
    }
    const QString modified = book->metadataValueForKey(TLBookMetadataDateModifiedKey).toString();
    // The moment of the click is not known to the test, so the form is matched and not the value.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} GMT$"))
            .match(modified)
            .hasMatch())
        << modified.toStdString();
    EXPECT_TRUE(o.shouldUseDateModifiedButton->isChecked());
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(o.shouldUseDateModifiedButton, Qt::LeftButton);
    }
    // Holds whether the key is gone or has an empty value, since both read as an empty string.
    EXPECT_TRUE(book->metadataValueForKey(TLBookMetadataDateModifiedKey).toString().isEmpty());
    EXPECT_FALSE(o.shouldUseDateModifiedButton->isChecked());

    // The head's fields, typed as a user would; a change made elsewhere shows.
    {
        kit::EventDispatchScope event;
        o.ownerTextField->setFocus();
        QTest::keyClicks(o.ownerTextField, QStringLiteral("Ada"));
        QTest::keyClick(o.ownerTextField, Qt::Key_Return);
    }
    EXPECT_EQ(book->metadataValueForKey(TLBookMetadataOwnerNameKey).toString(), QStringLiteral("Ada"));
    // The head's title is the outline's title, which the file keeps.
    {
        kit::EventDispatchScope event;
        o.titleTextField->setFocus();
        QTest::keyClicks(o.titleTextField, QStringLiteral("Trip"));
        QTest::keyClick(o.titleTextField, Qt::Key_Return);
    }
    EXPECT_EQ(book->outline()->outlineTitle(), QStringLiteral("Trip"));
    const int before = inspector->redisplayCount();
    book->setMetadataValue(QStringLiteral("Grace"), TLBookMetadataOwnerNameKey);
    EXPECT_GT(inspector->redisplayCount(), before);
    EXPECT_EQ(o.ownerTextField->text(), QStringLiteral("Grace"));

    QTemporaryDir folder;
    QWidget* pane = inspector->view();
    pane->resize(pane->sizeHint().expandedTo(QSize(280, 0)));
    EXPECT_TRUE(pane->grab().save(folder.filePath(QStringLiteral("OPML.png"))));
    if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
        pane->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/OPMLInspector.png"));
    const QString file = folder.filePath(QStringLiteral("Head.opml"));
    // Saving stamps the creation date; the inspector hears of it on the main thread, never the saving one.
    QList<bool> heardOnMainThread;
    // In place before the save begins, and limited to this book, so it catches the notice sent for
    // the creation date.
    const kit::ObserverToken heard = kit::NotificationCenter::defaultCenter().addObserver(
        TLBookMetadataChangedNotification, book,
        [&](const kit::Notification&) { heardOnMainThread.append(kit::isMainThread()); });
    ASSERT_TRUE(saveDocument(*document, file).isNull());
    // Needed because an empty list contains no false and would pass the next check without a
    // single notice.
    ASSERT_FALSE(heardOnMainThread.isEmpty());
    EXPECT_FALSE(heardOnMainThread.contains(false));
    EXPECT_TRUE(pane->grab().save(folder.filePath(QStringLiteral("OPML-saved.png"))));
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::opml()));
    // Grace is the later write from outside; it has replaced the typed Ada. UTF-8 has likewise
    // replaced the KOI8-R set at the start.
    EXPECT_EQ(reopened->book()->metadataValueForKey(TLBookMetadataOwnerNameKey).toString(), QStringLiteral("Grace"));
    EXPECT_EQ(reopened->book()->metadataValueForKey(TLBookMetadataEncodingKey).toString(), QStringLiteral("UTF-8"));
    EXPECT_EQ(reopened->outline()->outlineTitle(), QStringLiteral("Trip"));
}
