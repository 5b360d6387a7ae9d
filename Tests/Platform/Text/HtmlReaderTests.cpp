/*
 * Converts small HTML snippets to attributed text and checks the resulting string, then the
 * attributes at fixed character positions. Markup leaves no characters of its own apart from the
 * line feeds that end paragraphs and table cells, so the positions are counted in the converted
 * string, not in the HTML. One test also drives the underlying document directly, to observe
 * refused resource requests that the converted text alone would not reveal.
 */
#include "Platform/Text/HtmlReader.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using namespace kit;

TEST(HtmlReader, ReadsFormattingParagraphsAndLinks) {
    const AttributedString text = attributedStringFromHtml(
        QStringLiteral("<p style='text-align:center'>Title</p><p><b>bold</b> <i>it</i> <u>u</u> "
                       "<a href='https://example.org/'>link</a> <span style='color:#ff0000'>red</span></p>"));
    // Asserted first because every index below depends on it: "bold" starts at 6, "it" at 11, "u"
    // at 14, "link" at 16 and "red" at 21. The last paragraph gets no line feed.
    ASSERT_EQ(text.string(), QStringLiteral("Title\nbold it u link red"));
    EXPECT_EQ(text.paragraphStyle(0).alignment, TextAlignment::Center);
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, 6).toInt(), int(QFont::Bold));
    EXPECT_TRUE(text.attribute(TextAttribute::Italic, 11).toBool());
    EXPECT_EQ(text.attribute(TextAttribute::Underline, 14).toInt(), UnderlineStyle::Single);
    EXPECT_EQ(text.attribute(TextAttribute::Link, 16).toUrl(), QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(text.foregroundColor(21), QColor(255, 0, 0));
}

TEST(HtmlReader, TablesBecomeCells) {
    const AttributedString text = attributedStringFromHtml(
        QStringLiteral("<table><tr><td>A</td><td>B</td></tr><tr><td colspan=2>C</td></tr></table>"));
    ASSERT_EQ(text.string(), QStringLiteral("A\nB\nC\n"));
    // Index 4 is "C". value(0) returns a default block when the list is empty, so a missing cell
    // fails the checks instead of reading out of bounds.
    const TextTableBlock c = text.paragraphStyle(4).textBlocks.value(0);
    EXPECT_EQ(c.startingRow, 1);
    EXPECT_EQ(c.columnSpan, 2);
    ASSERT_TRUE(c.table);
    EXPECT_EQ(c.table->numberOfColumns, 2);
    // "B", at index 2, sits in the second column; rows and columns count from zero.
    EXPECT_EQ(text.paragraphStyle(2).textBlocks.value(0).startingColumn, 1);
}

// Untrusted HTML must not pull in local files or network resources, by image or style sheet.
TEST(HtmlReader, LoadsNoExternalResources) {
    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("local.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The picture must really exist and be readable, otherwise its absence from the result would
    // prove nothing.
    ASSERT_TRUE(image.save(imagePath));
    // The sheet sets a colour and a weight that the HTML itself never asks for, so either one in
    // the result would show that it was read.
    const QString cssPath = dir.filePath(QStringLiteral("style.css"));
    {
        QFile css(cssPath);
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        css.write("p { color: #00ff00; font-weight: bold }");
    }
    // Passing both paths to one arg() call fills them in together, so a percent sign in the first
    // path cannot be taken for a placeholder.
    const QString html = QStringLiteral("<html><head><link rel='stylesheet' type='text/css' href='%1'></head><body>"
                                        "<p>before<img src='%2'>middle<img src='http://127.0.0.1:9/x.png'>after</p>"
                                        "</body></html>")
                             .arg(QUrl::fromLocalFile(cssPath).toString(), QUrl::fromLocalFile(imagePath).toString());

    SafeTextDocument document;
    document.setHtml(html);
    document.documentLayout()->documentSize(); // layout asks for images too
    EXPECT_GE(document.refusedResourceCount(), 1);
    // Asking repeatedly checks that a refusal stays a refusal and that no later request gets the
    // image.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(document.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(imagePath)).isNull());

    const AttributedString text = attributedStringFromHtml(html);
    // Refused images leave no placeholder character behind.
    EXPECT_EQ(text.string(), QStringLiteral("beforemiddleafter"));
    EXPECT_FALSE(text.containsAttribute(TextAttribute::Attachment));
    EXPECT_FALSE(text.containsAttribute(TextAttribute::ForegroundColor)); // the style sheet was not read
    EXPECT_FALSE(text.containsAttribute(TextAttribute::FontWeight) &&
                 text.attribute(TextAttribute::FontWeight, 0).toInt() == int(QFont::Bold));
}

TEST(HtmlReader, BytesUseTheirDeclaredCharset) {
    Error error;
    EXPECT_EQ(attributedStringFromHtml(QByteArray("<meta charset='iso-8859-1'><p>caf\xe9</p>"), &error).string(),
              QStringLiteral("caf\u00e9"));
    // Without a declaration the two bytes c3 a9 have to be read as UTF-8, giving one character
    // rather than two.
    EXPECT_EQ(attributedStringFromHtml(QByteArray("<p>caf\xc3\xa9</p>"), &error).string(), QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(error.isNull());
}
