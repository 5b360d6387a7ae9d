// Paste and drop into a document window's outline as a user does them: the Edit menu's keys, the clipboard of
// another program, files dropped from outside; then the model, the saved file and undo.
#include "App/Application/TLMainMenu.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/InlineNotesAttachmentCellHost.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Frameworks/VeskStyle/VSTextAttachmentCell.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/PasteboardMemoryBackend.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ClipboardPasteboardBackend.h"
#include "Platform/Kit/DraggingInfo.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PasteboardMimeMapping.h"
#include "Platform/Kit/Window.h"
#include "Platform/Text/TextAttributes.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside QString and outside the unnamed one below. It makes a failed comparison of
// strings, or of lists of strings, print readable text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Declared ahead because describe() calls it for the rows it visits.
kit::TextAttachment attachmentOf(TLItem* row);

// One row as "level:text", in outline order; a row holding an attachment shows its name.
QStringList describe(TLOutline* outline) {
    QStringList rows;
    // The walk starts at the root's children, so the root itself gives no entry and a top-level
    // row reads as level 1, for example "1:first" with its child as "2:child".
    for (const auto& top : outline->rootItem()->children())
        top->apply([&](TLItem* item) {
            const kit::TextAttachment attachment = attachmentOf(item);
            rows << QStringLiteral("%1:%2").arg(item->level()).arg(attachment.isNull()
                                                                       ? item->displayStringForOutlineColumn()
                                                                       : attachment.name());
            return true;
        });
    return rows;
}

// Gives the first attachment in the row's outline column. The result is a null attachment when the
// column holds no text storage or the text has no attachment, so callers can test isNull() without
// checking the row first.
kit::TextAttachment attachmentOf(TLItem* row) {
    const auto text = row->valueForColumn(row->schema()->outlineColumn()).value<TLTextStoragePtr>();
    if (!text)
        return {};
    const kit::AttributedString string = text->attributedString();
    // The scan goes character by character because an attachment may follow ordinary text, as it
    // does when one is added to the row "second".
    for (int i = 0; i < string.length(); ++i)
        if (!string.attachment(i).isNull())
            return string.attachment(i);
    return {};
}

// Builds a pasteboard with a memory backend of its own, leaving the system clipboard untouched.
// Types are added in the order of the list, which lets a test put a less wanted type in front of
// the one it expects.
std::shared_ptr<kit::Pasteboard> memoryPasteboard(const QList<std::pair<QString, QByteArray>>& contents) {
    auto board =
        std::make_shared<kit::Pasteboard>(QStringLiteral("test"), std::make_shared<kit::PasteboardMemoryBackend>());
    for (const auto& [type, data] : contents) {
        // The type is declared before its data is stored, one pair at a time, so the given order
        // is kept.
        board->addTypes({type}, nullptr);
        board->setData(data, type);
    }
    return board;
}

// The function returns void because ASSERT_TRUE needs that. A failed open leaves this helper and
// not the calling test, which then goes on without the file. Closing happens in QFile's
// destructor, so the bytes are written out by the time the caller uses the path.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Adds to the window fixture what a real key press needs: an application menu and a general
// pasteboard joined to the clipboard. Key tests call activate(), then selectRow(), then press();
// other tests call the tree controller directly with a pasteboard from memoryPasteboard().
class PasteAndDrop : public DocumentWindowTest {
public:
    // GoogleTest runs this once before the first test of the suite, and the plug-ins go into a
    // shared registry, so the tests need not load them again.
    static void SetUpTestSuite() { TLPlugInRegistry::shared().loadAllPlugIns(); }
    void SetUp() override {
        DocumentWindowTest::SetUp();
        // Joins the general pasteboard to QClipboard. Without it, MIME data a test puts on the
        // clipboard would not be what Ctrl+V reads, nor would a copied row show up there.
        kit::ClipboardPasteboardBackend::installOnGeneralPasteboard();
        menu = TLMainMenu::make();
        // The shortcuts pressed by the tests belong to this menu's items, so it must be the
        // application's menu before a key is sent.
        kit::Application::shared().setMainMenu(menu.mainMenu);
    }
    void TearDown() override {
        // The application lets go of the menu before it is deleted, so it is never left with a
        // pointer to a destroyed menu while the windows are torn down.
        kit::Application::shared().setMainMenu(nullptr);
        delete menu.mainMenu.data();
        DocumentWindowTest::TearDown();
    }

    // Key presses go to the application's focus widget, which exists only while a window is
    // active. With two documents open, this also decides which of them receives the next shortcut.
    void activate(TLDocument& document) {
        kit::Window* window = document.windowController()->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        settle();
    }
    static TLOutlineView* viewOf(TLDocument& document) { return document.windowController()->outlineView(); }
    static ContentTreeController* treeOf(TLDocument& document) { return document.windowController()->treeController(); }
    // Sends the key to whatever widget has focus, be it the outline or a cell's field editor. The
    // assertion leaves just this helper, so a missing focus widget marks the test as failed but
    // does not stop it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }
    static void selectRow(TLDocument& document, int row) {
        TLOutlineView* view = viewOf(document);
        view->selectRow(row);
        // Selecting a row does not by itself guarantee the keyboard focus, so it is set here for
        // the next press() to reach this outline.
        view->setFocus();
        settle();
    }
    // Child index -1 under the root node means after the last top-level row: with "first" in the
    // outline, a pasted row comes second.
    TLItemTreeNodeInsertionLocation endOf(TLDocument& document) {
        return {treeOf(document)->rootNode(), -1};
    }

    // A drop of the MIME data at the end of the document's outline, as the view receives it.
    bool drop(TLDocument& document, QMimeData* mime, Qt::DropActions actions) {
        TLOutlineView* view = viewOf(document);
        // Lays out the cells first, so that the drop position is worked out from current row
        // geometry.
        view->layoutCells();
        // Four pixels above the bottom edge of the viewport is below the rows of a short outline,
        // so the drop lands after the last one.
        const QPoint point(40, view->viewport()->height() - 4);
        // The events follow the order Qt uses for a real drag: enter, move, then drop. They merely
        // point to the MIME data, so the caller still owns it and must keep it alive until this
        // returns.
        QDragEnterEvent enter(point, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(point, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // A refused move ends the attempt with no drop event, just as a real drag could not be
        // dropped there.
        if (!move.isAccepted())
            return false;
        QDropEvent event(point, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
        settle();
        return event.isAccepted();
    }

    TLMainMenu menu;
};

// --- Which type a paste reads

TEST_F(PasteAndDrop, ThePasteboardTypeIsChosenByPreferenceAndKind) {
    auto document = makeDocument({"one"});
    ContentTreeController* tree = treeOf(*document);
    const QString items = TLUTI::tlXMLItemPboardType();
    const QString string = kit::PasteboardType::String;
    const QString rtf = kit::PasteboardType::RTF;
    const QString rtfd = kit::PasteboardType::RTFD;
    const QString web = kit::PasteboardType::WebURLsWithTitles;
    const QString png = kit::PasteboardType::PNG;
    const QString url = kit::PasteboardType::URL;
    const QString file = kit::PasteboardType::FileURL;
    // In the cases with several types the expected one comes last, except where kind 1 keeps plain
    // text, so taking the first type would fail. String and RTF together show the effect of the
    // kind: 1 gives the string, 3 gives the RTF.
    const struct {
        const char* name;
        QStringList types; // in the pasteboard's order
        int kind;
        QString expected;
    } cases[] = {
        {"item rows before text", {string, items}, 1, items},
        {"web links before a string", {string, web}, 1, web},
        {"kind 1 keeps plain text", {string, rtf}, 1, string},
        {"otherwise rich text wins", {string, rtf}, 3, rtf},
        {"RTFD before RTF", {string, rtf, rtfd}, 3, rtfd},
        {"text RTF last", {string, kit::PasteboardType::TextRTF}, 3, kit::PasteboardType::TextRTF},
        {"kind 2 takes RTF first", {png, rtf}, 2, rtf},
        {"a picture with RTFD", {png, rtfd}, 1, rtfd},
        {"a picture alone", {png}, 1, png},
        {"a URL with a file URL", {url, file}, 1, file},
        {"a URL alone", {url}, 1, url},
        {"nothing accepted", {"org.example.unknown"}, 1, QString()},
    };
    for (const auto& c : cases) {
        // The file URL type gets a well-formed URL and the others a single byte, which is enough
        // because the test compares the chosen type's name and never reads the content.
        QList<std::pair<QString, QByteArray>> contents;
        for (const QString& type : c.types)
            contents.append({type, type == file ? QByteArray("file:///tmp") : QByteArray("x")});
        auto board = memoryPasteboard(contents);
        EXPECT_EQ(tree->_availableTypeFromPasteboard(*board, endOf(*document), c.kind), c.expected) << c.name;
    }
}

// Three inputs decide the kind. A requested kind other than the default stands as it is; the
// default becomes 3 for either styled type in an outline that supports styling; otherwise it
// becomes the user's setting.
TEST_F(PasteAndDrop, TheEffectiveKindFollowsTheStyledTypeAndTheUserSetting) {
    auto document = makeDocument({"one"});
    ContentTreeController* tree = treeOf(*document);
    // The setting is 2 so that it differs from the 3 of styled text and the explicit 1, which
    // makes clear where a result came from.
    VUIPasteSettingViewProvider::pasteBehaviorPreference()->setIntegerValue(2);
    const struct {
        QString type;
        int requested;
        bool styling;
        int expected;
    } cases[] = {
        {VSStyledTextStoragePboardType, VUIPasteKindDefault, true, 3},
        {VSStyledTextStorageOldPboardType, VUIPasteKindDefault, true, 3},
        {VSStyledTextStoragePboardType, VUIPasteKindDefault, false, 2},
        {VSStyledTextStoragePboardType, 1, true, 1},
        {kit::PasteboardType::RTF, VUIPasteKindDefault, true, 2},
        {kit::PasteboardType::RTF, 3, true, 3},
    };
    for (const auto& c : cases) {
        // The features are copied, changed and set again for every case, so the object the outline
        // already holds is not altered in place and a case does not inherit the styling flag of
        // the one before.
        auto features = std::make_shared<TLOutlineSupportedFeatures>(*document->outline()->supportedFeatures());
        features->setSupportsStyling(c.styling);
        document->outline()->setSupportedFeatures(features);
        EXPECT_EQ(tree->effectivePasteKind(c.type, c.requested), c.expected) << c.type.toStdString();
    }
    // The preference outlives the document, so it is left at 1 for later tests in the process. The
    // loop uses EXPECT and not ASSERT, so a failed case still reaches this line.
    VUIPasteSettingViewProvider::pasteBehaviorPreference()->setIntegerValue(1);
}

// --- Copy in one window, paste in another

TEST_F(PasteAndDrop, RowsCopiedInOneWindowPasteWithTheirColumnsInAnotherAndSurviveSaving) {
    auto source = makeDocument({"alpha", "beta"});
    auto target = makeDocument({"first"});
    // Both documents have a note on their rows' column and a child under "alpha".
    row(*source, 0)->makeChildAtIndex(0, TLColumnType::richTextValue("child"));
    // The note sits in a second column, so finding it after the paste shows that whole rows travel
    // and not just their outline text.
    row(*source, 0)->setValue(TLColumnType::richTextValue("a note"), source->outline()->baseSchema()->noteColumn());

    activate(*source);
    selectRow(*source, 0);
    press(Qt::Key_C, Qt::ControlModifier);
    // The copy must also offer plain text for other programs. Only its beginning is compared,
    // since the copied row has a child and a note as well.
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard->hasText());
    EXPECT_TRUE(clipboard->text().startsWith("alpha"));

    activate(*target);
    selectRow(*target, 0);
    press(Qt::Key_V, Qt::ControlModifier);
    // The paste goes after the selected row at the same level and brings the child along one level
    // deeper. "beta" was not selected and stays behind.
    EXPECT_EQ(describe(target->outline()), (QStringList{"1:first", "1:alpha", "2:child"}));
    EXPECT_EQ(row(*target, 1)->valueForNoteColumn().value<TLTextStoragePtr>()->string(), "a note");
    EXPECT_EQ(target->undoManager()->undoActionName(), "Paste Items");
    EXPECT_EQ(viewOf(*target)->selectedRow(), 1);

    QTemporaryDir folder;
    const QString file = folder.filePath("pasted.tloutline");
    // A false result means that the save succeeded.
    ASSERT_FALSE(saveAsOutline(*target, file));
    auto reopened = reopen(file);
    EXPECT_EQ(describe(reopened->outline()), (QStringList{"1:first", "1:alpha", "2:child"}));

    // Saving must not clear the undo history: a single undo still removes the pasted row together
    // with its child. The key reaches the target because its outline still has the focus after the
    // other document was reopened.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(describe(target->outline()), (QStringList{"1:first"}));
}

TEST_F(PasteAndDrop, TextFromAnotherProgramPastesAsRows) {
    auto document = makeDocument({"first"});
    activate(*document);
    selectRow(*document, 0);
    // The clipboard takes ownership of the MIME data in setMimeData(), so the test does not delete
    // it.
    auto* mime = new QMimeData;
    mime->setText("Groceries\n\tMilk\n\tBread\nChores");
    QGuiApplication::clipboard()->setMimeData(mime);
    press(Qt::Key_V, Qt::ControlModifier);
    // Leading tabs become outline levels: "Milk" has one tab and lands at level 2 under
    // "Groceries", while "Chores" has none and returns to level 1. The whole paste is one undo
    // step, so the single undo below removes four rows.
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:first", "1:Groceries", "2:Milk", "2:Bread", "1:Chores"}));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:first"}));

    // A spreadsheet's cells, as tabbed text alone: a row per line.
    auto board = memoryPasteboard({{VSExcelTabbedText1PboardType, "north\t1\nsouth\t2"}});
    kit::Error error;
    // Here the tab stands inside the line and not before it, so it makes no level: "north\t1"
    // gives one row that shows "north". The null argument is the dragging info, as this paste
    // comes from no drag.
    EXPECT_EQ(treeOf(*document)->pasteItemsFromPasteboard(*board, nullptr, endOf(*document), 1, &error).size(), 2);
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:first", "1:north", "1:south"}));
}

TEST_F(PasteAndDrop, ABrowserLinkPastesAsALinkWithItsTitle) {
    auto document = makeDocument({"first"});
    activate(*document);
    selectRow(*document, 0);
    // The same link is offered in three forms, but the title is in just one of them. A row called
    // "An Example" therefore proves that this form was read and not the plain URL or the string.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl("https://example.org/page")});
    const QString moz = QStringLiteral("https://example.org/page\nAn Example");
    // This MIME type carries UTF-16 text, the URL and the title split by a newline. size() counts
    // 16-bit units, so the byte length is twice that.
    mime->setData("text/x-moz-url", QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
    mime->setText("https://example.org/page");
    QGuiApplication::clipboard()->setMimeData(mime);
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(describe(document->outline()), (QStringList{"1:first", "1:An Example"}));
    const auto text = row(*document, 1)->valueForColumn(document->outline()->baseSchema()->outlineColumn());
    // The row shows the title, so the address has to survive as a link attribute, read here at the
    // first character.
    EXPECT_EQ(text.value<TLTextStoragePtr>()->attributedString().attribute(kit::TextAttribute::Link, 0).toUrl(),
              QUrl("https://example.org/page"));
}

TEST_F(PasteAndDrop, RowsPastedIntoACellBecomeRows) {
    auto source = makeDocument({"alpha"});
    auto target = makeDocument({"first"});
    activate(*source);
    selectRow(*source, 0);
    press(Qt::Key_C, Qt::ControlModifier);
    activate(*target);
    TLOutlineView* view = viewOf(*target);
    view->selectRow(0);
    ASSERT_TRUE(view->editSelectedRow());
    settle();
    // The paste has to start inside the cell. If the outline had the focus instead, this would
    // merely repeat an ordinary row paste.
    ASSERT_EQ(QApplication::focusWidget(), qobject_cast<QWidget*>(view->fieldEditor()));
    press(Qt::Key_V, Qt::ControlModifier);
    // Pasting rows ends the edit and inserts them after the edited row, leaving the text "first"
    // as it was.
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(describe(target->outline()), (QStringList{"1:first", "1:alpha"}));
}

// --- Files and pictures

TEST_F(PasteAndDrop, AFileDroppedFromOutsideIsAnAttachmentThatSurvivesSavingAndUndoes) {
    QTemporaryDir folder;
    const QString file = folder.filePath("report.txt");
    writeFile(file, "contents");
    auto document = makeDocument({"first"});
    activate(*document);

    auto* mime = new QMimeData;
    // Only a local file URL is offered, with no text or picture beside it, as a file manager may
    // do.
    mime->setUrls({QUrl::fromLocalFile(file)});
    EXPECT_TRUE(drop(*document, mime, Qt::CopyAction | Qt::MoveAction));
    ASSERT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
    // The row holds the bytes of the file itself, so the outline does not depend on the original
    // path. The same check after reopening shows that they were written to the saved document.
    EXPECT_EQ(attachmentOf(row(*document, 1)).contents(), QByteArray("contents"));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Paste Items");

    const QString saved = folder.filePath("with attachment.tloutline");
    ASSERT_FALSE(saveAsOutline(*document, saved));
    auto reopened = reopen(saved);
    ASSERT_EQ(reopened->outline()->rootItem()->countOfChildren(), 2);
    EXPECT_EQ(attachmentOf(row(*reopened, 1)).contents(), QByteArray("contents"));
    EXPECT_EQ(attachmentOf(row(*reopened, 1)).fileName(), "report.txt");

    document->undoManager()->undo();
    EXPECT_EQ(describe(document->outline()), (QStringList{"1:first"}));
    // The drag events never owned the MIME data, so it is released here once the drop is over.
    delete mime;
}

// The question appears only for a folder that may be both copied and linked. A plain file with the
// same actions, or a folder with copy alone, is pasted without asking. Copying turns the folder
// into a row with its file as a child, while an alias is one row.
TEST_F(PasteAndDrop, AFolderDropAsksWhetherToCopyOrLink) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("docs"));
    writeFile(folder.filePath("docs/a.txt"), "a");
    writeFile(folder.filePath("plain.txt"), "p");
    const struct {
        const char* name;
        QString path;
        Qt::DropActions actions;
        std::optional<QString> answer; // none: no question
        QStringList rows;
        bool linked;
    } cases[] = {
        {"Copy copies the folder in", folder.filePath("docs"), Qt::CopyAction | Qt::LinkAction, "Copy",
         {"1:first", "1:docs", "2:a.txt"}, false},
        {"Alias links", folder.filePath("docs"), Qt::CopyAction | Qt::LinkAction, "Alias", {"1:first", "1:docs"}, true},
        {"Cancel pastes nothing", folder.filePath("docs"), Qt::CopyAction | Qt::LinkAction, "Cancel", {"1:first"},
         false},
        {"files only: no question", folder.filePath("plain.txt"), Qt::CopyAction | Qt::LinkAction, std::nullopt,
         {"1:first", "1:plain.txt"}, false},
        {"copy only: no question", folder.filePath("docs"), Qt::CopyAction, std::nullopt,
         {"1:first", "1:docs", "2:a.txt"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = makeDocument({"first"});
        auto info = kit::DraggingInfo(nullptr, {}, c.actions, nullptr);
        info.draggingPasteboard()->writeObjects(QVariantList{QUrl::fromLocalFile(c.path)});
        // The responder gathers presentations across the cases, so the count is taken before the
        // paste and the difference compared.
        const int before = responder.presentations().size();
        // The answer is queued beforehand because the question is put and answered within the
        // paste call.
        if (c.answer)
            responder.answer(kit::TestAnswer::button(*c.answer));
        kit::Error error;
        treeOf(*document)->pasteItemsFromPasteboard(*info.draggingPasteboard(), &info, endOf(*document),
                                                   VUIPasteKindDefault, &error);
        // Holds for the Cancel case too: declining the question pastes nothing but is not reported
        // as an error.
        EXPECT_FALSE(error);
        EXPECT_EQ(int(responder.presentations().size()) - before, c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(responder.presentations().last().messageText, "Warning");
            EXPECT_EQ(responder.presentations().last().buttons, (QStringList{"Copy", "Alias", "Cancel"}));
        }
        EXPECT_EQ(describe(document->outline()), c.rows);
        // After Cancel there is no second row to look at. Otherwise an empty linked path means the
        // contents were copied in, and a path means the row refers to the original.
        if (c.rows.size() > 1) {
            EXPECT_EQ(VSTextAttachment::linkedFilePath(attachmentOf(row(*document, 1))).isEmpty(), !c.linked);
        }
    }
}

TEST_F(PasteAndDrop, DropsOfFilesAreRefusedOnTheDocumentItselfAndWithoutAttachments) {
    QTemporaryDir folder;
    auto document = makeDocument({"first"});
    const QString own = folder.filePath("own.tloutline");
    // The document needs a file on disk before a dragged path can be recognised as its own.
    ASSERT_FALSE(saveAsOutline(*document, own));
    const QString link = folder.filePath("link.tloutline");
    // The link has another name but leads to the same file, so comparing the path strings alone
    // would let the document be dropped into itself.
    ASSERT_TRUE(QFile::link(own, link));
    const QString other = folder.filePath("other.txt");
    writeFile(other, "o");
    ContentTreeController* tree = treeOf(*document);
    const TLDragOperationMask offered = TLDragOperationCopy | TLDragOperationLink;
    // Asks about a fresh drag for each call. The offered mask comes back unchanged when the drop
    // is allowed, and as none when it is refused.
    const auto allowed = [&](const QList<QVariant>& objects) {
        kit::DraggingInfo info(nullptr, {}, Qt::CopyAction | Qt::LinkAction, nullptr);
        info.draggingPasteboard()->writeObjects(objects);
        return tree->allowedDragOperationsForInfo(info, offered, endOf(*document));
    };
    EXPECT_EQ(allowed({QUrl::fromLocalFile(own)}), TLDragOperationNone);
    EXPECT_EQ(allowed({QUrl::fromLocalFile(link)}), TLDragOperationNone);
    EXPECT_EQ(allowed({QUrl::fromLocalFile(other)}), offered);
    EXPECT_EQ(allowed({QStringLiteral("text")}), offered);

    auto features = std::make_shared<TLOutlineSupportedFeatures>(*document->outline()->supportedFeatures());
    // Without attachments a file has nowhere to go, even one accepted a moment ago, while dragged
    // text needs none and keeps both operations.
    features->setSupportsAttachments(false);
    document->outline()->setSupportedFeatures(features);
    EXPECT_EQ(allowed({QUrl::fromLocalFile(other)}), TLDragOperationNone);
    EXPECT_EQ(allowed({QStringLiteral("text")}), offered);
}

TEST_F(PasteAndDrop, APictureShowsInItsRowScaledToTheColumn) {
    // Twice as wide as high and far wider than the column, so the picture must be scaled down and
    // its proportions are easy to check.
    QImage image(2000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    auto document = makeDocument({"first"});
    activate(*document);
    auto board = memoryPasteboard({{kit::PasteboardType::PNG, png}});
    kit::Error error;
    ASSERT_EQ(treeOf(*document)->pasteItemsFromPasteboard(*board, nullptr, endOf(*document), 1, &error).size(), 1);
    TLOutlineView* view = viewOf(*document);
    view->layoutCells();
    const QRectF cell = view->frameOfCellAtColumn(view->defaultRowLayout()->outlineColumn(), 1);
    // Scaled down to the column's width, keeping its shape.
    EXPECT_LE(cell.width(), 1000);
    // With the 2:1 picture the row should be about half as high as the cell is wide. A cell 600
    // wide would give 300, and the tolerance accepts 270 to 330 to leave room for padding.
    EXPECT_NEAR(view->rectOfRow(1).height(), cell.width() / 2, 30);
}

TEST_F(PasteAndDrop, AttachFileAddsARowHoldingTheChosenFile) {
    QTemporaryDir folder;
    const QString file = folder.filePath("chosen.txt");
    writeFile(file, "chosen contents");
    auto document = makeDocument({"first"});
    activate(*document);
    selectRow(*document, 0);
    // Queued before the command, because the file panel is answered while the command runs.
    responder.answer(kit::TestAnswer::ok({QUrl::fromLocalFile(file)}));
    ASSERT_TRUE(treeOf(*document)->tryToPerform("placeAttachment:", nullptr));
    settle();
    TLOutlineView* view = viewOf(*document);
    ASSERT_TRUE(view->isEditing());
    // The command leaves the new row in editing, so the edit is ended before the model is read.
    press(Qt::Key_Escape);
    ASSERT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
    EXPECT_EQ(attachmentOf(row(*document, 1)).contents(), QByteArray("chosen contents"));
    // Checks the way back as well: given just the attachment, the outline finds the row that holds
    // it.
    EXPECT_EQ(document->outline()->cellContainingAttachment(attachmentOf(row(*document, 1))).item(), row(*document, 1));
}

TEST_F(PasteAndDrop, AnAttachmentGoesIntoTheEditedCellElseTheSelectedRow) {
    auto document = makeDocument({"first", "second"});
    activate(*document);
    TLOutlineView* view = viewOf(*document);
    const auto wrapper = kit::FileWrapper::regularFileWithContents("data", "a.bin");
    selectRow(*document, 1);
    // No cell is being edited, so the attachment goes to the selected row. It joins the existing
    // text and does not replace it, and the name passed here is used instead of the wrapper's
    // "a.bin".
    ASSERT_TRUE(view->insertAttachmentWithFileWrapper(*wrapper, "Shown Name"));
    EXPECT_EQ(attachmentOf(row(*document, 1)).name(), "Shown Name");
    EXPECT_TRUE(row(*document, 1)->displayStringForOutlineColumn().startsWith("second"));
    document->undoManager()->undo();
    EXPECT_TRUE(attachmentOf(row(*document, 1)).isNull());

    view->selectRow(0);
    ASSERT_TRUE(view->editSelectedRow());
    // This time a cell is open, so its editor takes the attachment. Escape closes the editor but
    // keeps what was inserted, as the contents read from the row show.
    ASSERT_TRUE(view->insertAttachmentWithFileWrapper(*wrapper, {}));
    press(Qt::Key_Escape);
    EXPECT_EQ(attachmentOf(row(*document, 0)).contents(), QByteArray("data"));
    // A symbolic link wrapper has no contents of its own to embed, so the insertion is refused
    // with false.
    EXPECT_FALSE(view->insertAttachmentWithFileWrapper(*kit::FileWrapper::symbolicLinkWithDestination("/x"), {}));
}

TEST_F(PasteAndDrop, AnOpenedAttachmentTakesTheContentsARevertReads) {
    auto document = makeDocument({"first"});
    // Two attachments share the name "memo.txt": this one is presented as a file, and another with
    // new text takes its place in the row later. The path found here must stay the right one for
    // both.
    const kit::TextAttachment old("memo.txt", "old text");
    const QString path = VSTextAttachment::presentedFilePath(old, document->book());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), "memo.txt");
    // The name cannot lead out of the cache folder.
    const QString escaped = VSTextAttachment::presentedFilePath(kit::TextAttachment("../../evil", "x"), document->book());
    // Only the last part of "../../evil" is kept as the file name, so the parent steps are
    // dropped.
    EXPECT_EQ(QFileInfo(escaped).fileName(), "evil");
    EXPECT_TRUE(escaped.contains("/Attachments/"));

    row(*document, 0)->setValue(QVariant::fromValue(std::make_shared<TLTextStorage>(
                                    kit::AttributedString::fromAttachment(kit::TextAttachment("memo.txt", "new text")),
                                    nullptr)),
                                document->outline()->baseSchema()->outlineColumn());
    // The refresh works from what the book's rows hold now, so the row has to be changed first. It
    // rewrites the file already presented, and a program that has this path open finds the new
    // text there.
    document->book()->updatePresentedAttachmentsForDocumentRevert();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new text"));
}

TEST_F(PasteAndDrop, AttachmentCellsAreToldOfLayoutAndOfRemoval) {
    kit::AttributedString text(QStringLiteral("see "));
    text.append(kit::AttributedString::fromAttachment(kit::TextAttachment("a.txt", "a")));
    auto document = text.toTextDocument();
    document->setTextWidth(300);
    InlineNotesAttachmentCellHost host;
    // A cell inside the rectangle becomes shown and takes the given host.
    VSTextAttachmentCell::notifyCellsOfLayoutInRect(document.get(), QRectF(0, 0, 300, 100), &host);
    auto cells = VSTextAttachmentCell::cellsOfDocument(document.get());
    ASSERT_EQ(cells.size(), 1);
    EXPECT_TRUE(cells.first()->isShown());
    EXPECT_EQ(cells.first()->host(), &host);
    // "see " fills positions 0 to 3, so the attachment's character is at 4, and the text before it
    // pushes the frame to the right of the left edge.
    EXPECT_EQ(cells.first()->characterIndex(), 4);
    EXPECT_GT(cells.first()->frame().left(), 0);

    // The rectangle starts at 500, well below this single line of text, so the cell lies outside
    // it and is told that it is no longer shown.
    VSTextAttachmentCell::notifyCellsOfLayoutInRect(document.get(), QRectF(0, 500, 300, 100), &host);
    EXPECT_FALSE(VSTextAttachmentCell::cellsOfDocument(document.get()).first()->isShown());
    // The cell is shown again before the removal, so that the hidden state checked next comes from
    // the removal and not from the scroll above.
    VSTextAttachmentCell::notifyCellsOfLayoutInRect(document.get(), QRectF(0, 0, 300, 100), &host);
    VSTextAttachmentCell::notifyCellsOfRemoval(document.get());
    cells = VSTextAttachmentCell::cellsOfDocument(document.get());
    EXPECT_FALSE(cells.first()->isShown());
    // The cell must forget its host on removal, since the host may be destroyed before the text
    // document, as happens at the end of this test.
    EXPECT_EQ(cells.first()->host(), nullptr);
}

} // namespace
