/*
 * Tests a pasteboard that holds a list of items, each offering data under one or more types.
 * Content gets in either as whole objects or by declaring types first and then filling them, and
 * is read back per item, per type or as URLs. The fixture gives each of its tests a uniquely named
 * pasteboard and releases it afterwards, so contents do not leak between tests. The remaining
 * tests deal with the sharing of named pasteboards, type conformance and the backend that stores
 * the items.
 */
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardMemoryBackend.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <gtest/gtest.h>

using kit::Pasteboard;
using kit::PasteboardItem;
namespace Type = kit::PasteboardType;

namespace {

const QString BookmarkType = QStringLiteral("org.example.bookmarks");

class PasteboardTest : public testing::Test {
protected:
    std::shared_ptr<Pasteboard> pasteboard = Pasteboard::pasteboardWithUniqueName();
    void TearDown() override { pasteboard->releaseGlobally(); }
};

} // namespace

TEST_F(PasteboardTest, WriteObjectsPutsOneItemPerObjectInOrder) {
    pasteboard->writeObjects(QVariantList{QStringLiteral("old")});
    const QUrl link(QStringLiteral("tandrel:///link?row=a%20b"));
    // Clearing first matters because writeObjects adds to what is there; without it the "old" item
    // would come ahead of the two written next.
    pasteboard->clearContents();
    // The same address goes in twice, as a QUrl and as text. Each object's own kind decides its
    // type, so the second item offers only String and readURLs returns one link, not two.
    ASSERT_TRUE(pasteboard->writeObjects(QVariantList{link, link.toString(QUrl::FullyEncoded)}));

    const QList<PasteboardItem> items = pasteboard->pasteboardItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].types(), QStringList{Type::URL});
    EXPECT_EQ(items[0].stringForType(Type::URL), QStringLiteral("tandrel:///link?row=a%20b"));
    EXPECT_EQ(items[1].types(), QStringList{Type::String});
    EXPECT_EQ(pasteboard->types(), (QStringList{Type::URL, Type::String}));
    EXPECT_EQ(pasteboard->readURLs(), QList<QUrl>{link});
}

TEST_F(PasteboardTest, WriteObjectsRefusesWhatCannotBeWrittenAndWritesNothing) {
    // A double cannot be written, and the refusal covers the whole call: the valid string ahead of
    // it is not stored either.
    EXPECT_FALSE(pasteboard->writeObjects(QVariantList{QStringLiteral("fine"), QVariant(3.5)}));
    EXPECT_TRUE(pasteboard->pasteboardItems().isEmpty());

    PasteboardItem rich;
    rich.setData(QByteArray("{\\rtf1}"), Type::RTF);
    EXPECT_TRUE(pasteboard->writeObjects(QVariantList{QVariant::fromValue(rich)}));
    EXPECT_EQ(pasteboard->pasteboardItems(), QList<PasteboardItem>{rich});
}

TEST_F(PasteboardTest, DeclareTypesClearsThenDeclaresInOrderAndTheURLWritesItself) {
    pasteboard->writeObjects(QVariantList{QStringLiteral("previous")});
    // Only the address is used, to identify the owner.
    int marker = 0;
    const int before = pasteboard->changeCount();
    const int count = pasteboard->declareTypes({Type::URL, Type::String}, &marker);
    EXPECT_GT(count, before);
    EXPECT_EQ(pasteboard->owner(), &marker);
    EXPECT_EQ(pasteboard->types(), (QStringList{Type::URL, Type::String}));
    // A declared type is listed at once, but its data stays null until a setter fills it.
    EXPECT_TRUE(pasteboard->dataForType(Type::String).isNull()) << "declared types start without data";

    const QUrl url(QStringLiteral("tandrel:///collaboration?host"));
    // One call fills both declared types of the single item: String receives the same address as
    // text. HTML was not declared, so setting it below fails.
    ASSERT_TRUE(pasteboard->writeURL(url));
    EXPECT_EQ(pasteboard->pasteboardItems().size(), 1);
    EXPECT_EQ(pasteboard->stringForType(Type::URL), url.toString());
    EXPECT_EQ(pasteboard->stringForType(Type::String), url.toString());
    EXPECT_FALSE(pasteboard->setString(QStringLiteral("x"), Type::HTML)) << "undeclared type";
}

TEST_F(PasteboardTest, AddTypesKeepsWhatIsThere) {
    pasteboard->declareTypes({Type::String}, nullptr);
    pasteboard->setString(QStringLiteral("text"), Type::String);
    int editor = 0;
    // String is already present, so it keeps its place and its text; only DateTokens is appended.
    // Ownership passes to the new owner even though the older content stays.
    pasteboard->addTypes({QStringLiteral("DateTokens"), Type::String}, &editor);
    EXPECT_EQ(pasteboard->types(), (QStringList{Type::String, QStringLiteral("DateTokens")}));
    EXPECT_EQ(pasteboard->stringForType(Type::String), QStringLiteral("text"));
    EXPECT_TRUE(pasteboard->setData(QByteArray("archive"), QStringLiteral("DateTokens")));
    EXPECT_EQ(pasteboard->dataForType(QStringLiteral("DateTokens")), QByteArray("archive"));
    EXPECT_EQ(pasteboard->owner(), &editor);
}

// availableTypeFromArray follows the caller's order, firstAvailableTypeFromSet the pasteboard's.
TEST_F(PasteboardTest, TypeChoiceFollowsTheRightOrder) {
    PasteboardItem first;
    first.setString(QStringLiteral("plain"), Type::String);
    first.setData(QByteArray("{\\rtf1}"), Type::RTF);
    PasteboardItem second;
    second.setData(QByteArray("png"), Type::PNG);
    // Across both items the pasteboard's own order is String, RTF, PNG, which decides the fromSet
    // column below.
    pasteboard->writeObjects(QList<PasteboardItem>{first, second});

    struct Case {
        QStringList asked;
        QString fromArray;
        QString fromSet;
    };
    // In the first case the caller lists PNG first, so the array lookup gives PNG, while the set
    // lookup gives String, the first type on the pasteboard. When nothing matches, or nothing is
    // asked for, both give a null string.
    const QList<Case> cases{
        {{Type::PNG, Type::RTF, Type::String}, Type::PNG, Type::String},
        {{Type::RTF, Type::PNG}, Type::RTF, Type::RTF},
        {{Type::PNG, Type::HTML}, Type::PNG, Type::PNG},
        {{Type::HTML, Type::RTFD}, QString(), QString()},
        {{}, QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pasteboard->availableTypeFromArray(c.asked), c.fromArray) << c.asked.join(u',').toStdString();
        EXPECT_EQ(pasteboard->firstAvailableTypeFromSet(c.asked), c.fromSet) << c.asked.join(u',').toStdString();
    }
}

TEST_F(PasteboardTest, PropertyListsAndURLsPerType) {
    const QVariantList bookmarks{QVariantMap{{QStringLiteral("address"), QStringLiteral("https://example.org")},
                                             {QStringLiteral("label"), QStringLiteral("Example")},
                                             {QStringLiteral("children"), QVariantList()}}};
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/some file.txt"));
    pasteboard->declareTypes({BookmarkType, Type::String}, nullptr);
    ASSERT_TRUE(pasteboard->setPropertyList(bookmarks, BookmarkType));
    // An invalid QVariant is refused and leaves the stored bookmarks as they were, as the read
    // further down confirms.
    EXPECT_FALSE(pasteboard->setPropertyList(QVariant(), BookmarkType));
    pasteboard->setString(QStringLiteral("not a plist"), Type::String);
    // No clear comes before this, so the two URLs are added as further items and the bookmarks
    // remain readable.
    pasteboard->writeObjects(QVariantList{file, QUrl(QStringLiteral("https://example.org/"))});

    EXPECT_EQ(pasteboard->propertyListForType(BookmarkType), QVariant(bookmarks));
    // The type is present, but its text does not parse as a property list; the result is invalid,
    // just as for the absent HTML type.
    EXPECT_FALSE(pasteboard->propertyListForType(Type::String).isValid());
    EXPECT_FALSE(pasteboard->propertyListForType(Type::HTML).isValid());
    // Both URLs are on the pasteboard; the flag filters out the https one.
    EXPECT_EQ(pasteboard->readURLs(/*onlyFileURLs=*/true), QList<QUrl>{file});
    EXPECT_EQ(pasteboard->readURLs().size(), 2);
    EXPECT_EQ(pasteboard->availableTypeFromArray({Type::FileURL}), Type::FileURL);
}

TEST(Pasteboard, NamedPasteboardsAreSharedUntilReleasedGlobally) {
    auto general = Pasteboard::generalPasteboard();
    EXPECT_EQ(general, Pasteboard::pasteboardWithName(kit::PasteboardName::General));
    EXPECT_NE(Pasteboard::pasteboardWithName(kit::PasteboardName::Find), general);

    auto unique = Pasteboard::pasteboardWithUniqueName();
    auto other = Pasteboard::pasteboardWithUniqueName();
    EXPECT_NE(unique->name(), other->name());
    // Looking up a name that is in use returns the same shared object, not a second one with equal
    // contents.
    EXPECT_EQ(Pasteboard::pasteboardWithName(unique->name()), unique);

    unique->writeObjects(QVariantList{QStringLiteral("copied rows")});
    const QString name = unique->name();
    // Releasing empties the pasteboard and gives up its name. The pointer held here stays usable,
    // but the next lookup of that name makes a new object.
    unique->releaseGlobally();
    EXPECT_TRUE(unique->types().isEmpty()) << "released contents are freed";
    auto again = Pasteboard::pasteboardWithName(name);
    EXPECT_NE(again, unique);
    // These two names are still registered, so they are released to leave nothing behind for other
    // tests.
    again->releaseGlobally();
    other->releaseGlobally();
}

TEST(Pasteboard, TypeConformanceComesFromTheRegistry) {
    EXPECT_TRUE(Pasteboard::typeConformsTo(Type::FileURL, Type::URL));
    EXPECT_TRUE(Pasteboard::typeConformsTo(Type::PNG, kit::TypeIdentifiers::Image));
    EXPECT_TRUE(Pasteboard::typeConformsTo(Type::TIFF, kit::TypeIdentifiers::Image));
    EXPECT_TRUE(Pasteboard::typeConformsTo(Type::String, kit::TypeIdentifiers::Text));
    // Conformance runs one way: a file URL is a URL, but a URL need not be a file URL.
    EXPECT_FALSE(Pasteboard::typeConformsTo(Type::URL, Type::FileURL));
    EXPECT_FALSE(Pasteboard::typeConformsTo(Type::String, Type::URL));
}

// What a clipboard-bound backend relies on: the pasteboard reads through to the backend every time.
TEST(Pasteboard, ReadsThroughToItsBackend) {
    auto backend = std::make_shared<kit::PasteboardMemoryBackend>();
    Pasteboard pasteboard(QStringLiteral("bound"), backend);
    PasteboardItem outside;
    outside.setString(QStringLiteral("from another program"), Type::String);
    // Goes straight to the backend, past the pasteboard. The pasteboard still sees the text and a
    // change count of 1; clearing through the pasteboard then empties the backend and raises the
    // count to 2.
    backend->setItems({outside});
    EXPECT_EQ(pasteboard.stringForType(Type::String), QStringLiteral("from another program"));
    EXPECT_EQ(pasteboard.changeCount(), 1);
    pasteboard.clearContents();
    EXPECT_TRUE(backend->items().isEmpty());
    EXPECT_EQ(pasteboard.changeCount(), 2);
}
