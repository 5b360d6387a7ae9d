/*
 * Pastes bookmark lists into an empty outline and checks the rows that come out. The helper
 * functions build the dictionaries, the fixture encodes them as an XML property list, puts that on
 * a named pasteboard and runs a fresh importer on it, and the tests then read the outline back
 * through dump() and linkOf(). The last test calls the importer's static list method directly,
 * without a pasteboard. Malformed input is expected to lose the affected value or row without an
 * error, so the tests on bad data check for success together with the rows that remain.
 */
#include "FileTypes/BravikBookmarks/com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer.h"
#include "Tests/FileTypes/ImportFixture.h"

#include "Frameworks/VeskStyle/VSBookmarkPasteboardType.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PropertyList.h"

#include <QUrl>

namespace {

QVariantMap bookmark(const QString& label, const QString& address, const QString& annotation = {}) {
    // There is no "children" key here, which is what sets a bookmark apart from the result of
    // folder().
    QVariantMap entry{{QStringLiteral("label"), label}, {QStringLiteral("address"), address}};
    // Tests for null, not for empty: the default argument leaves the key out, while "" still
    // enters an empty annotation. TextNoteAndLinkOfEachBookmark needs that difference for its
    // "empty note" row.
    if (!annotation.isNull())
        entry.insert(QStringLiteral("annotation"), annotation);
    return entry;
}

QVariantMap folder(const QString& label, const QVariantList& children) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("children"), children}};
}

class BookmarksImportTest : public ImportFixture {
protected:
    BookmarksImportTest()
        : pasteboard(QStringLiteral("BookmarksImportTest")) {}

    // Takes raw bytes so that a test can put damaged data on the pasteboard. The null error is
    // expected on each call, including those where nothing could be imported.
    bool pasteData(const QByteArray& data, int index = 0) {
        pasteboard.declareTypes({BVDictionaryBookmarkPasteboardType}, nullptr);
        pasteboard.setData(data, BVDictionaryBookmarkPasteboardType);
        com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer importer(
            {BVDictionaryBookmarkPasteboardType, root(), index, &editorState, 1, nullptr});
        kit::Error error;
        const bool result = importer.importFromPasteboard(pasteboard, &error);
        EXPECT_TRUE(error.isNull());
        return result;
    }
    // Goes through the XML encoder, so the importer sees values decoded from bytes and not the
    // QVariants of the test.
    bool paste(const QVariant& list, int index = 0) {
        return pasteData(kit::PropertyList::write(list, kit::PropertyList::Format::XML), index);
    }

    // Reads the link at character 0 and nowhere else. A row without text gives an empty QUrl,
    // whose isValid() is false, so a missing text and a missing link look the same to the tests.
    QUrl linkOf(TLItem* item) {
        const auto value = item->valueForColumn(schema()->outlineColumn()).value<TLTextStoragePtr>();
        return value && !value->isEmpty() ? value->attribute(kit::TextAttribute::Link, 0).toUrl() : QUrl();
    }

    kit::Pasteboard pasteboard;
};

TEST_F(BookmarksImportTest, RowsKeepTheirOrderFromTheClampedIndex) {
    for (int i = 0; i < 4; ++i)
        addRow(root(), QStringLiteral("p%1").arg(i));
    // Index 10 lies past the four rows, so the paste has to start at 4. The three bookmarks then
    // take indexes 4, 5 and 6, which makes "b" the child at 5.
    ASSERT_TRUE(paste(QVariantList{bookmark("a", "https://a.example"), bookmark("b", "https://b.example"),
                                   bookmark("c", "https://c.example")},
                      10));
    EXPECT_EQ(dump(), "p0\np1\np2\np3\na\nb\nc");
    EXPECT_EQ(linkOf(root()->childAtIndex(5)), QUrl(QStringLiteral("https://b.example")));
}

TEST_F(BookmarksImportTest, FoldersNestAndAreNotLinked) {
    addRow(root(), QStringLiteral("p0"));
    // Pasting at index 0 puts both top entries before "p0". The nested folder checks that children
    // land below their own folder and that "after" returns to the top level.
    ASSERT_TRUE(paste(QVariantList{folder("news", {bookmark("one", "https://one.example"),
                                                   folder("deeper", {bookmark("two", "https://two.example")})}),
                                   bookmark("after", "https://after.example")},
                      0));
    EXPECT_EQ(dump(), "news\n  one\n  deeper\n    two\nafter\np0");
    EXPECT_FALSE(linkOf(root()->childAtIndex(0)).isValid());
    EXPECT_EQ(linkOf(root()->childAtIndex(0)->childAtIndex(0)), QUrl(QStringLiteral("https://one.example")));
}

TEST_F(BookmarksImportTest, TextNoteAndLinkOfEachBookmark) {
    // Without a label the address becomes the text as well as the link. An empty note prints no
    // braces, and a bookmark with neither label nor address still makes a row, shown as "~".
    ASSERT_TRUE(paste(QVariantList{bookmark("", "https://bare.example/path"),
                                   bookmark("noted", "https://n.example", "read later"),
                                   bookmark("empty note", "https://e.example", ""), bookmark("", "")}));
    EXPECT_EQ(dump(), "https://bare.example/path\nnoted {read later}\nempty note\n~");
    EXPECT_EQ(linkOf(root()->childAtIndex(0)), QUrl(QStringLiteral("https://bare.example/path")));
    EXPECT_FALSE(linkOf(root()->childAtIndex(3)).isValid());
}

TEST_F(BookmarksImportTest, NoListOnThePasteboardAddsNothing) {
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The cases are no bytes at all, XML that breaks off inside a key, and a well-formed property
    // list whose top value is a dictionary.
    const Case cases[] = {
        {"no data", QByteArray()},
        {"damaged", "<?xml version=\"1.0\"?><plist><array><dict><key>"},
        {"not a list", kit::PropertyList::write(QVariantMap{{"label", "x"}}, kit::PropertyList::Format::XML)},
    };
    // The outline is shared by the passes, so a row added by one case would also show up in the
    // count of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(pasteData(c.data));
        EXPECT_EQ(root()->countOfChildren(), 0);
    }
}

TEST_F(BookmarksImportTest, ValuesOfTheWrongTypeAreSkipped) {
    // A wrong value costs as little as possible. The plain string gives no row, the label 42 is
    // passed over in favour of the address, and a bad address, child list or note leaves a row
    // with just its label. In the last entry the 7 is dropped and its neighbour "kid" is kept.
    const QVariantList list{
        QStringLiteral("not a dictionary"),
        QVariantMap{{"label", 42}, {"address", "https://x.example"}},
        QVariantMap{{"label", "bad address"}, {"address", QVariantList{1, 2}}},
        QVariantMap{{"label", "bad children"}, {"children", QStringLiteral("nope")}},
        QVariantMap{{"label", "bad note"}, {"address", "https://y.example"}, {"annotation", QVariantMap{}}},
        QVariantMap{{"label", "ok"}, {"children", QVariantList{7, bookmark("kid", "https://k.example")}}},
    };
    ASSERT_TRUE(paste(list));
    EXPECT_EQ(dump(), "https://x.example\nbad address\nbad children\nbad note\nok\n  kid");
    EXPECT_FALSE(linkOf(root()->childAtIndex(1)).isValid());
}

TEST_F(BookmarksImportTest, DeepFoldersDoNotExhaustTheStack) {
    QVariantList list{bookmark("leaf", "https://leaf.example")};
    const int depth = 3000;
    // Wraps the list from the inside out, so the leaf ends up below 3000 folders.
    for (int i = 0; i < depth; ++i)
        list = QVariantList{folder(QStringLiteral("f"), list)};
    // Handing the list over directly keeps the property list writer and reader out of the test, so
    // the depth is put on the importer alone.
    com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer::_addItemsFromPropertyList(list, root(), 0);
    TLItem* item = root();
    int levels = 0;
    // Follows the first child in a loop, as a recursive walk would itself use stack for each
    // level.
    while (item->hasChildren()) {
        item = item->childAtIndex(0);
        ++levels;
    }
    // 3000 folders and the leaf make 3001 steps down from the root.
    EXPECT_EQ(levels, depth + 1);
    EXPECT_EQ(item->displayStringForOutlineColumn(), QStringLiteral("leaf"));
}

} // namespace
