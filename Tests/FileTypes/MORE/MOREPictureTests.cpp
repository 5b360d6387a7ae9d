/*
 * Covers pictures from PICT bytes to the attachment on a row. The first tests call the decoder
 * directly and check single pixels or the reason for a failure; the later ones import a picture
 * escape under each attachment format preference and look at the name and contents of the attached
 * file. The sample pictures are put together opcode by opcode, so changing a PICT builder can
 * shift the byte counts used here.
 */
#include "MOREFixture.h"
#include "PICTBuilder.h"

#include "FileTypes/MORE/PICTDecoder.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QRegularExpression>

using namespace more;

namespace {

// Channels are 16 bits wide. Index 1, which the bitmaps below use, is red.
const QList<QList<uint16_t>> whiteAndRed = {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0}};

// 16 × 4: the top half red through an 8-bit palette, the bottom half green and blue direct pixels.
QByteArray colourPicture() {
    // Made with its target at the top of the frame, rows 0 to 2. The target rectangle starts at
    // byte 60: opcode 2, base address 4, row bytes 2, bounds 8, pixel map fields 36 and source
    // rectangle 8. The source rectangle stays as it was, so only the placement moves.
    QByteArray direct = pict::directBitsRect32(16, {{0, 255, 0}, {0, 0, 255}});
    // Placed in the lower half of the frame.
    direct.replace(2 + 4 + 2 + 8 + 36 + 8, 8, pict::rect(2, 0, 4, 16));
    // The opcodes ahead of the bitmaps have to be stepped over by their exact length, or the
    // bitmaps would be read from the wrong byte. The clip region's size of 10 counts its own two
    // bytes and the eight of the rectangle.
    return pict::version2(pict::rect(0, 0, 4, 16),
                          {pict::u16(0x001E),                                           // default highlight
                           pict::u16(0x0001) + pict::u16(10) + pict::rect(0, 0, 4, 16), // clip region
                           pict::u16(0x00A0) + pict::u16(42),                           // short comment
                           pict::u16(0x0031) + pict::rect(0, 0, 1, 1),                  // paint rect: not drawn
                           pict::packBitsRect8(16, 2, 1, whiteAndRed), direct});
}

// No format is named, so the reader recognises it from the bytes; data it cannot read gives a null
// image.
QImage imageFromData(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

} // namespace

TEST(PICTDecoderTest, DrawsIndexedAndDirectBitmapsWherePlaced) {
    QString reason;
    const QImage image = PICTDecoder::decode(colourPicture(), &reason);
    ASSERT_FALSE(image.isNull()) << reason.toStdString();
    EXPECT_EQ(image.size(), QSize(16, 4));
    // Expected rows: 0 and 1 red from the palette bitmap, 2 green and 3 blue from the direct one.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(9, 3), qRgb(0, 0, 255));
}

TEST(PICTDecoderTest, ReadsSixteenBitPixelsPackedByWords) {
    // Each channel has five bits: 0x7C00 is 31 in red and 0x001F is 31 in blue. Full scale has to
    // come out as 255, not as 31 shifted up to 248.
    const QImage image =
        PICTDecoder::decode(pict::version2(pict::rect(0, 0, 2, 4), {pict::directBitsRect16(4, {0x7C00, 0x001F})}));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(3, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
}

TEST(PICTDecoderTest, ReadsVersionOneBitmapsAndAFileHeader) {
    // 8 × 2, one bit per pixel: the first pixel of the first row and the last of the second are black.
    const QByteArray picture =
        pict::version1(pict::rect(0, 0, 2, 8), QByteArray(1, char(0x90)) + pict::u16(1) + pict::rect(0, 0, 2, 8) +
                                                   pict::rect(0, 0, 2, 8) + pict::rect(0, 0, 2, 8) + pict::u16(0) +
                                                   QByteArray("\x80\x01", 2));
    // PICT files on disk start with 512 bytes that are not part of the picture, so the same
    // picture must decode with and without them.
    for (const QByteArray& data : {picture, QByteArray(512, 0) + picture}) {
        const QImage image = PICTDecoder::decode(data);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(7, 1), qRgb(0, 0, 0));
    }
}

TEST(PICTDecoderTest, PicturesItCannotDrawGiveAReason) {
    // Cutting 12 bytes takes the 2-byte end opcode and 10 of the 14 bytes of packed rows, so the
    // data stops inside the first row of the last bitmap.
    const QByteArray good = colourPicture();
    // For the reserved opcode, the closing 0x00FF that version2 appends is read as a length of
    // 255, with no data behind it. The huge frame would be 64000 pixels on each side, and the
    // empty one has neither width nor height.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"no version opcode", pict::u16(0) + pict::rect(0, 0, 4, 4) + QByteArray(20, 0)},
        {"vector drawing only", pict::version2(pict::rect(0, 0, 4, 4), {pict::u16(0x0030) + pict::rect(0, 0, 2, 2)})},
        {"reserved opcode running past the end", pict::version2(pict::rect(0, 0, 4, 4), {pict::u16(0x0092)})},
        {"truncated bitmap", good.left(good.size() - 12)},
        {"empty frame", pict::version2(pict::rect(4, 4, 4, 4), {pict::packBitsRect8(16, 2, 1, whiteAndRed)})},
        {"huge frame", pict::version2(pict::rect(-32000, -32000, 32000, 32000), {})},
    };
    for (const auto& c : cases) {
        QString reason;
        EXPECT_TRUE(PICTDecoder::decode(c.data, &reason).isNull()) << c.name;
        EXPECT_FALSE(reason.isEmpty()) << c.name;
    }
}

TEST_F(MOREImportFixture, PicturesStayPICTDataByDefault) {
    const QByteArray data = colourPicture();
    // No preference is set here, and the fixture restores it after each test, so this covers the
    // default.
    ASSERT_TRUE(import(MOREFileBuilder().row(0, "a" + esc::picture(0, 0, 4, 16, data) + "b").build()));
    const TLTextStoragePtr text = topicStorage(row({0}));
    ASSERT_EQ(text->string(), QStringLiteral("a\uFFFCb"));
    const auto file = VSTextAttachment::fileWrapper(text->attachmentAtIndex(1));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->preferredFilename(), QStringLiteral("Original PICT Data.pict"));
    // Byte for byte what followed the frame in the escape, without a 512-byte file header in
    // front.
    EXPECT_EQ(file->regularFileContents(), data);
}

TEST_F(MOREImportFixture, TheTIFFFormatGivesAnLZWTIFFOfTheFrameWithAColourProfile) {
    MOREImporter::attachmentFormatPreference()->setStringValue(QStringLiteral("tiff"));
    // The frame is 52 - 20 = 32 wide and 18 - 10 = 8 high, twice the picture's own 16 × 4 in both
    // directions.
    ASSERT_TRUE(import(MOREFileBuilder().row(0, esc::picture(10, 20, 18, 52, colourPicture())).build()));
    const auto file = VSTextAttachment::fileWrapper(topicStorage(row({0}))->attachmentAtIndex(0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->preferredFilename(), QStringLiteral("imported.tiff"));
    const QByteArray tiff = file->regularFileContents();
    const QImage image = imageFromData(tiff);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 8)); // the frame's size, the picture scaled to it
    // Falls in the top half of the scaled picture, which is red.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_TRUE(image.colorSpace().isValid());
    // Tag 259 (compression) holds 5 (LZW); little-endian TIFF as Qt writes it.
    ASSERT_TRUE(tiff.startsWith("II"));
    // The length is given because the pattern contains zero bytes, where a plain C string would
    // end. The bytes read tag 0x0103, type 3 (short), count 1, value 5.
    EXPECT_TRUE(tiff.contains(QByteArray("\x03\x01\x03\x00\x01\x00\x00\x00\x05\x00", 10)));
}

TEST_F(MOREImportFixture, ThePDFFormatGivesOnePageWhoseMediaBoxIsTheFrame) {
    MOREImporter::attachmentFormatPreference()->setStringValue(QStringLiteral("pdf"));
    // Left is 100 and right is 20, so the frame is reversed; the page must still get a positive
    // width of 80.
    ASSERT_TRUE(import(MOREFileBuilder().row(0, esc::picture(0, 100, 40, 20, colourPicture())).build()));
    const auto file = VSTextAttachment::fileWrapper(topicStorage(row({0}))->attachmentAtIndex(0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->preferredFilename(), QStringLiteral("imported.pdf"));
    // Latin-1 maps each byte to one character, so binary streams in the PDF do not disturb the
    // search.
    const QString pdf = QString::fromLatin1(file->regularFileContents());
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("%PDF")));
    int pages = 0;
    // The lookahead leaves out /Pages, the page tree node, which would otherwise be counted as a
    // page.
    for (auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)")).globalMatch(pdf); it.hasNext(); it.next())
        ++pages;
    EXPECT_EQ(pages, 1);
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"))
            .match(pdf);
    ASSERT_TRUE(box.hasMatch());
    EXPECT_EQ(box.captured(1).toDouble(), 0);
    EXPECT_EQ(box.captured(2).toDouble(), 0);
    EXPECT_EQ(box.captured(3).toDouble(), 80); // |right - left|
    EXPECT_EQ(box.captured(4).toDouble(), 40);
}

TEST_F(MOREImportFixture, APictureOurDecoderCannotDrawIsKeptAsPICTData) {
    MOREImporter::attachmentFormatPreference()->setStringValue(QStringLiteral("tiff"));
    // Holds a rectangle drawing and no bitmap, the same input that gives a null image and a reason
    // in the decoder test.
    const QByteArray vectorOnly = pict::version2(pict::rect(0, 0, 4, 4), {pict::u16(0x0030) + pict::rect(0, 0, 2, 2)});
    ASSERT_TRUE(import(MOREFileBuilder().row(0, esc::picture(0, 0, 4, 4, vectorOnly) + "after").build()));
    const TLTextStoragePtr text = topicStorage(row({0}));
    // The text behind the picture must survive a failed conversion.
    EXPECT_EQ(text->string(), QStringLiteral("\uFFFCafter"));
    const auto file = VSTextAttachment::fileWrapper(text->attachmentAtIndex(0));
    ASSERT_TRUE(file);
    // The name follows what is stored, not the "tiff" preference, so the extension still matches
    // the data.
    EXPECT_EQ(file->preferredFilename(), QStringLiteral("Original PICT Data.pict"));
    EXPECT_EQ(file->regularFileContents(), vectorOnly);
}
