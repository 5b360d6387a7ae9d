#include "App/Application/TLController.h"
#include "App/Documents/TLDocument.h"
#include "App/Inspectors/TLDocumentMetadataInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/TextField.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocumentMetadataInspectorTest : public DocumentWindowTest {
public:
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
        posts = kit::NotificationCenter::defaultCenter().addObserver(
            TLBookMetadataChangedNotification, book, [this](const kit::Notification&) { ++postCount; });
    }
    static void type(QWidget* target, const QString& text) {
        kit::EventDispatchScope event;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, text);
        QTest::keyClick(target, Qt::Key_Return);
    }

    TLController application;
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLDocumentMetadataInspector* inspector = nullptr;
    TLBook* book = nullptr;
    int postCount = 0;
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
    EXPECT_EQ(postCount, 1);
    // The inspector's own write does not redisplay it; a change made elsewhere does.
    const int redisplays = inspector->redisplayCount();
    inspector->setMetadataValue(QStringLiteral("Mine"), TLBookMetadataCommentKey);
    EXPECT_EQ(inspector->redisplayCount(), redisplays);
    inspector->setMetadataValue(QString(), TLBookMetadataCommentKey);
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
    EXPECT_EQ(postCount, 1);
    inspector->setMetadataValue(QString(), TLBookMetadataTitleKey);
    EXPECT_FALSE(book->metadata().contains(TLBookMetadataTitleKey));

    // A change made elsewhere shows at once; undo too.
    book->setMetadataValue(QStringLiteral("Someone's"), TLBookMetadataCopyrightKey);
    EXPECT_EQ(o.copyrightTextField->text(), QStringLiteral("Someone's"));
    document->undoManager()->undo();
    EXPECT_EQ(o.titleTextField->text(), QStringLiteral("Plans"));
    EXPECT_FALSE(inspector->isChangingMetadata());
}

TEST_F(DocumentMetadataInspectorTest, ListsDropWhatIsNoStringAndDeletingTheLastEntryRemovesTheKey) {
    open();
    TLDocumentMetadataInspector::Outlets& o = inspector->outlets();
    EXPECT_EQ(inspector->stringListKey(), TLBookMetadataAuthorsKey);

    book->setMetadataValue(QStringLiteral("not a list"), TLBookMetadataAuthorsKey);
    EXPECT_TRUE(inspector->stringList().isEmpty());
    book->setMetadataValue(QVariantList{QStringLiteral("a"), 3, QStringLiteral("b")}, TLBookMetadataAuthorsKey);
    EXPECT_EQ(inspector->stringList(), (QStringList{"a", "b"}));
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
    if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
        pane->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/DocumentMetadata.png"));
}
