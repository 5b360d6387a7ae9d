// The model's paste: rows of the item types, files and pictures as attachments, links; damaged input refused.
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLItemTreeNodeInsertionLocation.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/PasteboardMemoryBackend.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/TextAttributes.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<kit::Pasteboard> makePasteboard() {
    // Each call makes a new board on a new memory backend, so a test finds only what it put there
    // itself.
    return std::make_shared<kit::Pasteboard>(QStringLiteral("test"), std::make_shared<kit::PasteboardMemoryBackend>());
}

void put(kit::Pasteboard& board, const QString& type, const QByteArray& data) {
    board.addTypes({type}, nullptr);
    board.setData(data, type);
}

// Lists the top level only. Nested rows don't show here and need a check of their own.
QStringList topics(const TLOutline& outline) {
    QStringList result;
    for (const auto& row : outline.rootItem()->children())
        result << row->displayStringForOutlineColumn();
    return result;
}

// Looks at the first character only, where a pasted attachment is expected to stand. A cell
// without text storage gives an empty attachment, so a caller's check fails instead of crashing.
kit::TextAttachment attachmentOf(TLItem* row) {
    const auto text = row->valueForColumn(row->schema()->outlineColumn()).value<TLTextStoragePtr>();
    return text ? text->attributedString().attachment(0) : kit::TextAttachment();
}

class OutlinePaste : public ::testing::Test {
protected:
    void SetUp() override {
        book = std::make_unique<TLBook>(&undo);
        outline()->setSupportedFeatures(TLOutlineSupportedFeatures::tloutlineSupportedFeatures());
        // With grouping by event off, undo steps are the groups that paste() opens and closes
        // itself, and don't depend on a running event loop.
        undo.setGroupsByEvent(false);
        for (const QString& topic : {QStringLiteral("one"), QStringLiteral("two")})
            outline()->rootItem()->makeChildAtIndex(outline()->rootItem()->countOfChildren(),
                                                    TLColumnType::richTextValue(topic));
        // The two starting rows must not be undoable, or an undo in a test could take them away.
        undo.removeAllActions();
    }
    TLOutline* outline() const { return book->outline(); }

    // Pastes under the root row within one undo group, so one call can be taken back with one
    // undo. A childIndex of 1 puts the rows after the first one; the default -1 names no position.
    // Tests of refused input pass an error to be filled in.
    QList<TLItem*> paste(const kit::Pasteboard& board, const QString& type, int childIndex = -1,
                         TLDragOperationMask mask = TLDragOperationGeneric, kit::Error* error = nullptr) {
        undo.beginUndoGrouping();
        const QList<TLItem*> rows = outline()->pasteItemsFromPasteboard(
            board, nullptr, mask, type, outline()->rootItem(), childIndex, nullptr, book.get(), 1, error);
        undo.endUndoGrouping();
        return rows;
    }

    // Declared before the book, which is given its address: members are destroyed in reverse
    // order, so the undo manager outlives the book.
    kit::UndoManager undo;
    std::unique_ptr<TLBook> book;
};

TEST_F(OutlinePaste, CopiedRowsPasteWithTheirColumnsAsNewRowsInOneUndoStep) {
    // A second book with a schema of its own, so the rows have to cross over as data and can't
    // share columns or identifiers with the target.
    TLBook source;
    auto sourceColumn = TLColumn::create(TLNumberColumnType::shared(), source.outline()->baseSchema());
    TLColumn* amount = sourceColumn.get();
    amount->setTitle(QStringLiteral("Amount"));
    source.outline()->baseSchema()->addColumn(sourceColumn);
    TLItem* parent = source.outline()->rootItem()->makeChildAtIndex(0, TLColumnType::richTextValue("parent"));
    parent->setValue(42.0, amount);
    parent->makeChildAtIndex(0, TLColumnType::richTextValue("child"));
    // Made separately from the source column but with the same title and type. The pasted 42 has
    // to end up in this existing column.
    auto hereColumn = TLColumn::create(TLNumberColumnType::shared(), outline()->baseSchema());
    TLColumn* here = hereColumn.get();
    here->setTitle(QStringLiteral("Amount"));
    outline()->baseSchema()->addColumn(hereColumn);
    // Drops the adding of the column, so that the undo history holds just the pastes that follow.
    undo.removeAllActions();

    auto board = makePasteboard();
    put(*board, TLUTI::tlXMLItemPboardType(), source.pasteboardDataForItems({parent}));
    const QList<TLItem*> rows = paste(*board, TLUTI::tlXMLItemPboardType(), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(topics(*outline()), (QStringList{"one", "parent", "two"}));
    EXPECT_EQ(rows.first()->valueForColumn(here).toDouble(), 42.0);
    EXPECT_EQ(rows.first()->countOfChildren(), 1);
    // The source row's identifier must not come along, nor may the second paste below reuse that
    // of the first.
    EXPECT_NE(rows.first()->identifier(), parent->identifier());
    // Twice into the same outline: two distinct rows.
    const QList<TLItem*> again = paste(*board, TLUTI::tlXMLItemPboardType());
    ASSERT_EQ(again.size(), 1);
    EXPECT_NE(again.first()->identifier(), rows.first()->identifier());

    // Two pastes, two undos. The first paste brought a parent with a child and a value, and all of
    // that goes in a single step.
    undo.undo();
    undo.undo();
    EXPECT_EQ(topics(*outline()), (QStringList{"one", "two"}));
}

TEST_F(OutlinePaste, DamagedOrOversizedRowDataIsRefusedAndChangesNothing) {
    // Not all of these are broken XML. The entity case is well formed and has the right root but
    // declares an entity, and another case is well formed with a foreign root; both must be
    // refused too. The last is one byte over the limit.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"not XML", "<items><item"},
        {"an entity", "<!DOCTYPE items [<!ENTITY x \"y\">]><items version=\"1\"><item/></items>"},
        {"another root", "<outline/>"},
        {"over-large", QByteArray(TLOutline::maximumPastedDataSize + 1, ' ')},
    };
    for (const auto& c : cases) {
        auto board = makePasteboard();
        put(*board, TLUTI::tlXMLItemPboardType(), c.data);
        // A new error for each case, so that one left by an earlier case can't satisfy the check.
        kit::Error error;
        EXPECT_TRUE(paste(*board, TLUTI::tlXMLItemPboardType(), -1, TLDragOperationGeneric, &error).isEmpty())
            << c.name;
        EXPECT_TRUE(error) << c.name;
        EXPECT_EQ(topics(*outline()), (QStringList{"one", "two"})) << c.name;
    }
}

TEST_F(OutlinePaste, FilesAreCopiedInOrLinkedByTheMask) {
    QTemporaryDir folder;
    const QString file = folder.filePath("notes.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("hello");
    // Closing flushes the text to disk; the paste reads the file by its path and must find all of
    // it.
    out.close();
    ASSERT_TRUE(QDir(folder.path()).mkpath("sub"));
    QFile inner(folder.filePath("sub/inner.txt"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("x");
    inner.close();

    auto board = makePasteboard();
    board->writeObjects(QVariantList{QUrl::fromLocalFile(file)});
    // The copy mask stores the file's bytes in the row, while the link mask further down stores
    // only its path. The same board serves both, so the mask alone decides.
    const QList<TLItem*> copied = paste(*board, kit::PasteboardType::FileURL, -1, TLDragOperationCopy);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(attachmentOf(copied.first()).contents(), QByteArray("hello"));
    EXPECT_EQ(attachmentOf(copied.first()).fileName(), "notes.txt");

    const QList<TLItem*> linked = paste(*board, kit::PasteboardType::FileURL, -1, TLDragOperationLink);
    ASSERT_EQ(linked.size(), 1);
    // A link carries no bytes; the absolute path is what leads back to the file.
    EXPECT_TRUE(attachmentOf(linked.first()).contents().isEmpty());
    EXPECT_EQ(VSTextAttachment::linkedFilePath(attachmentOf(linked.first())), QFileInfo(file).absoluteFilePath());

    // A folder copied in: a row per entry.
    auto folderBoard = makePasteboard();
    folderBoard->writeObjects(QVariantList{QUrl::fromLocalFile(folder.filePath("sub"))});
    const QList<TLItem*> tree = paste(*folderBoard, kit::PasteboardType::FileURL, -1, TLDragOperationCopy);
    // The folder itself becomes one row named sub, and inner.txt becomes its child with the file's
    // bytes attached.
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.first()->displayStringForOutlineColumn(), "sub");
    ASSERT_EQ(tree.first()->countOfChildren(), 1);
    EXPECT_EQ(attachmentOf(tree.first()->childAtIndex(0)).contents(), QByteArray("x"));

    // Without attachments, files paste nothing.
    auto features = TLOutlineSupportedFeatures::opmlSupportedFeatures();
    // Done last, since it changes the outline for the rest of the test. The board is the one that
    // gave a row above, so only the features can be the reason that nothing is pasted now.
    outline()->setSupportedFeatures(features);
    EXPECT_TRUE(paste(*board, kit::PasteboardType::FileURL, -1, TLDragOperationCopy).isEmpty());
}

TEST_F(OutlinePaste, APictureBecomesAnAttachmentAndLinksKeepTheirTitles) {
    // The sides differ so that a swapped width and height would be noticed.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into png, which holds the encoded picture once save() returns.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    auto board = makePasteboard();
    put(*board, kit::PasteboardType::PNG, png);
    const QList<TLItem*> pictures = paste(*board, kit::PasteboardType::PNG);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(attachmentOf(pictures.first()).image().size(), QSize(4, 3));

    auto links = makePasteboard();
    // The data is two parallel lists, addresses first and titles second, matched by position. When
    // the second address is dropped, its title "bad" must go with it and "Example" must stay with
    // the first.
    put(*links, kit::PasteboardType::WebURLsWithTitles,
        kit::PropertyList::write(QVariantList{QVariantList{"https://example.org/a", "javascript:alert(1)x"},
                                              QVariantList{"Example", "bad"}},
                                 kit::PropertyList::Format::XML));
    const QList<TLItem*> rows = paste(*links, kit::PasteboardType::WebURLsWithTitles);
    ASSERT_EQ(rows.size(), 1); // the script address is no link
    EXPECT_EQ(rows.first()->displayStringForOutlineColumn(), "Example");
    const auto text = rows.first()->valueForColumn(outline()->baseSchema()->outlineColumn()).value<TLTextStoragePtr>();
    // The row shows the title, and the address is kept as an attribute on its first character.
    EXPECT_EQ(text->attributedString().attribute(kit::TextAttribute::Link, 0).toUrl(), QUrl("https://example.org/a"));
}

TEST_F(OutlinePaste, AcceptedTypesFollowTheAttachmentSupport) {
    // One controller serves both halves of the test, so its answer has to follow the outline's
    // current features and not those it was made with.
    TLItemTreeController controller(outline());
    const TLItemTreeNodeInsertionLocation location{controller.rootNode(), -1};
    QStringList types = controller.acceptedPasteboardTypesForTreeNodeInsertionLocation(location);
    // The order counts as well as the content: the row types come first in the list, ahead of
    // files and pictures.
    EXPECT_EQ(types.mid(0, 3), (QStringList{TLUTI::tlXMLItemPboardType(), TLUTI::tlXMLItemArchiveFilePboardType(),
                                            TLUTI::tl3XMLItemPboardType()}));
    EXPECT_TRUE(types.contains(kit::PasteboardType::FileURL));
    EXPECT_TRUE(types.contains(kit::PasteboardType::PNG));
    outline()->setSupportedFeatures(TLOutlineSupportedFeatures::opmlSupportedFeatures());
    types = controller.acceptedPasteboardTypesForTreeNodeInsertionLocation(location);
    EXPECT_FALSE(types.contains(kit::PasteboardType::FileURL));
    EXPECT_FALSE(types.contains(kit::PasteboardType::PDF));
    // A link needs no attachment, so plain addresses are still accepted when files and PDF are
    // not.
    EXPECT_TRUE(types.contains(kit::PasteboardType::URL));
    // An index of -1 resolves to the end: the root has two rows, so new ones would go in at 2.
    EXPECT_EQ(location.effectiveChildIndex(), 2);
}

} // namespace
