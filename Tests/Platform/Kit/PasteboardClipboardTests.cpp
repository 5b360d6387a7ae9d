/*
 * Writes typed data through a Pasteboard and checks the QClipboard underneath, then fills the
 * QClipboard directly and checks what the Pasteboard reads back. The fixture joins the two through
 * one ClipboardPasteboardBackend. The clipboard belongs to the whole process, so it is cleared
 * before each of the fixture's tests. A write starts with declareTypes or clearContents, and only
 * then are data or objects added. The last test leaves the clipboard out and checks that a drag
 * carries its items on a pasteboard of its own.
 */
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Kit/ClipboardPasteboardBackend.h"
#include "Platform/Kit/DraggingInfo.h"
#include "Platform/Kit/PasteboardMimeMapping.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace kit::test {
namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_backend = std::make_shared<ClipboardPasteboardBackend>();
        m_pasteboard = std::make_shared<Pasteboard>(PasteboardName::General, m_backend);
        // Text or images left by an earlier test would otherwise be read as items here.
        QApplication::clipboard()->clear();
    }
    // Fetched anew on each call, because Qt may invalidate the QMimeData pointer once the
    // clipboard contents change.
    const QMimeData* clipboard() const { return QApplication::clipboard()->mimeData(); }

    std::shared_ptr<ClipboardPasteboardBackend> m_backend;
    std::shared_ptr<Pasteboard> m_pasteboard;
};

// Encodes a real 4 by 3 image through a QBuffer that writes straight into the returned array, so
// the PNG case uses genuine image data and not just a marker string.
QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every listed type: what it writes to the clipboard, and that it reads back the same.
TEST_F(ClipboardTest, EveryTypeRoundTripsThroughTheClipboardUnderItsMIMEType) {
    const QByteArray png = pngBytes();
    const struct {
        QString type;
        QString mime;
        // Raw bytes as they must appear on the clipboard. The text case has umlauts on purpose:
        // its five letters become seven UTF-8 bytes, so a wrong encoding changes the data.
        QByteArray data;
    } cases[] = {
        {PasteboardType::String, "text/plain;charset=utf-8", QStringLiteral("grüße").toUtf8()},
        {PasteboardType::RTF, "text/rtf", "{\\rtf1 hi}"},
        {PasteboardType::HTML, "text/html", "<b>hi</b>"},
        {PasteboardType::TabularText, "text/tab-separated-values", "a\tb\n"},
        {PasteboardType::PNG, "image/png", png},
        {PasteboardType::TIFF, "image/tiff", "II*fake"},
        {PasteboardType::PDF, "application/pdf", "%PDF-1.4"},
        {PasteboardType::RTFD, "application/x-tandrel-org.tandrel.flat-rtfd", "rtfd"},
        {QStringLiteral("org.tandrel.rows"), "application/x-tandrel-org.tandrel.rows", "<rows/>"},
    };
    for (const auto& c : cases) {
        // Declaring one type starts a new set of contents, so each pass looks at its own type and
        // not at one left by the pass before.
        m_pasteboard->declareTypes({c.type}, nullptr);
        ASSERT_TRUE(m_pasteboard->setData(c.data, c.type));
        EXPECT_EQ(clipboard()->data(c.mime), c.data) << c.type.toStdString();
        EXPECT_EQ(m_pasteboard->dataForType(c.type), c.data) << c.type.toStdString();
        // The mapping must also work backwards, or contents offered by another program under this
        // MIME name would get a different type.
        EXPECT_EQ(PasteboardMimeMapping::typeForMIMEType(c.mime), c.type);
    }
}

TEST_F(ClipboardTest, URLsGoToUriListAndMozURL) {
    const QUrl web(QStringLiteral("https://example.org/a?b=1"));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/Notes.tdl"));
    // M2: writeObjects with a URL and a string gives those two items in order.
    m_pasteboard->clearContents();
    ASSERT_TRUE(m_pasteboard->writeObjects(QVariantList{web, QStringLiteral("caption")}));
    EXPECT_EQ(clipboard()->urls(), QList<QUrl>{web});
    // This format holds UTF-16 text in host byte order. The address has 25 characters and the
    // newline makes 26, hence 26 * 2 = 52 bytes; the explicit length also leaves out the literal's
    // terminating null.
    EXPECT_EQ(clipboard()->data("text/x-moz-url"),
              QByteArray(reinterpret_cast<const char*>(u"https://example.org/a?b=1\n"), 26 * 2));
    const QList<PasteboardItem> items = m_pasteboard->pasteboardItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].dataForType(PasteboardType::URL), web.toEncoded());
    EXPECT_EQ(items[1].stringForType(PasteboardType::String), QStringLiteral("caption"));

    m_pasteboard->clearContents();
    m_pasteboard->writeObjects(QVariantList{file, web});
    EXPECT_EQ(clipboard()->urls(), (QList<QUrl>{file, web}));
    // Both URLs are on the clipboard, but passing true narrows the result to the file URL.
    EXPECT_EQ(m_pasteboard->readURLs(true), QList<QUrl>{file});
}

TEST_F(ClipboardTest, ForeignClipboardContentsBecomeItems) {
    auto* mime = new QMimeData();
    mime->setData("text/plain", "plain words");
    mime->setData("text/html", "<i>x</i>");
    mime->setData("application/x-qt-windows-mime;value=\"x\"", "ignored");
    // The clipboard takes ownership of the QMimeData, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    // Without URLs, the formats are different forms of one thing and make a single item.
    ASSERT_EQ(m_pasteboard->pasteboardItems().size(), 1);
    EXPECT_EQ(m_pasteboard->stringForType(PasteboardType::String), QStringLiteral("plain words"));
    EXPECT_EQ(m_pasteboard->dataForType(PasteboardType::HTML), QByteArray("<i>x</i>"));

    auto* files = new QMimeData();
    files->setUrls({QUrl::fromLocalFile("/tmp/a"), QUrl::fromLocalFile("/tmp/b")});
    files->setText(QStringLiteral("a b"));
    QApplication::clipboard()->setMimeData(files);
    const QList<PasteboardItem> items = m_pasteboard->pasteboardItems();
    // Each URL makes an item of its own, so two files give two items, while the text beside them
    // must not add a third.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].hasType(PasteboardType::FileURL));
    EXPECT_TRUE(items[0].hasType(PasteboardType::String)) << "other formats join the first item";
    EXPECT_FALSE(items[1].hasType(PasteboardType::String));

    auto* image = new QMimeData();
    // Only a decoded image is set, with no PNG bytes, yet PNG has to be listed among the types.
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(image);
    EXPECT_TRUE(m_pasteboard->types().contains(PasteboardType::PNG));
}

TEST_F(ClipboardTest, DamagedPrivateItemListFallsBackToThePublicFormats) {
    auto* mime = new QMimeData();
    mime->setData(PasteboardMimeMapping::ItemListMIMEType, "\x00\x00\x00\x01\xff\xff");
    mime->setData("text/plain;charset=utf-8", "still here");
    QApplication::clipboard()->setMimeData(mime);
    // The expected text is present only under the public text format, so this holds only if
    // reading goes on past the private list.
    EXPECT_EQ(m_pasteboard->stringForType(PasteboardType::String), QStringLiteral("still here"));
}

TEST_F(ClipboardTest, ChangeCountGrowsOnOurWritesAndOnOutsideChanges) {
    const int start = m_pasteboard->changeCount();
    m_pasteboard->clearContents();
    const int afterClear = m_pasteboard->changeCount();
    EXPECT_GT(afterClear, start);
    // Goes around the Pasteboard, so the count can grow only if outside changes are noticed. The
    // checks ask for growth and not for an exact step.
    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_GT(m_pasteboard->changeCount(), afterClear);
}

TEST(DraggingInfoTest, ADragCarriesItsOwnPasteboard) {
    PasteboardItem first;
    first.setString(QStringLiteral("row one"), PasteboardType::String);
    first.setData("<rows/>", QStringLiteral("org.tandrel.rows"));
    PasteboardItem second = PasteboardItem::fromObject(QUrl(QStringLiteral("https://example.org")));
    QObject source;
    // The drag owns its mime data, which info reads. Declaring source, drag and info in this order
    // destroys them in reverse, so none outlives what it points to.
    std::unique_ptr<QDrag> drag(DraggingInfo::makeDrag(&source, {first, second}));
    const DraggingInfo info(drag->mimeData(), QPointF(5, 6), Qt::CopyAction | Qt::MoveAction, &source);
    EXPECT_EQ(info.numberOfItems(), 2);
    EXPECT_EQ(info.draggingPasteboard()->dataForType(QStringLiteral("org.tandrel.rows")), QByteArray("<rows/>"));
    EXPECT_EQ(info.draggingPasteboard()->pasteboardItems(), (QList<PasteboardItem>{first, second}));
    EXPECT_NE(info.draggingPasteboard(), Pasteboard::generalPasteboard());
    EXPECT_EQ(info.draggingSource(), &source);
    EXPECT_EQ(info.draggingLocation(), QPointF(5, 6));
}

} // namespace
} // namespace kit::test
