/*
 * Converts attributed text to a QTextDocument and back and expects an equal result. One test
 * covers character and paragraph attributes, the other tables and images. Besides the round trip,
 * both look at the Qt document in between, so a conversion that merely carried the data along
 * without building real blocks and tables would fail.
 */
#include "Platform/Text/AttributedString.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

using namespace kit;

namespace {
// Each run carries different attributes, so a loss shows up in one place. The paragraph style
// covers "Title" together with its newline, and the second paragraph has none.
AttributedString sample() {
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    centred.headIndent = 10;
    centred.firstLineHeadIndent = 20;
    centred.tabStops = {{TextAlignment::Right, 50}};
    AttributedString text(QStringLiteral("Title\n"), {{TextAttribute::ParagraphStyle, QVariant::fromValue(centred)},
                                                      {TextAttribute::FontWeight, 700}});
    text.append(AttributedString(QStringLiteral("family "), {{TextAttribute::FontFamily, QStringLiteral("Serif")},
                                                             {TextAttribute::FontSize, 14.0}}));
    text.append(AttributedString(QStringLiteral("dashed "), {{TextAttribute::Underline, UnderlineStyle::Double}}));
    text.append(AttributedString(QStringLiteral("red "), {{TextAttribute::ForegroundColor, QColor(255, 0, 0)},
                                                          {TextAttribute::BackgroundColor, QColor(0, 0, 255)}}));
    // A key Qt knows nothing about must also survive the trip through the document.
    text.append(
        AttributedString(QStringLiteral("link"), {{TextAttribute::Link, QUrl(QStringLiteral("https://example.org"))},
                                                  {QStringLiteral("CustomKey"), 42}}));
    text.append(
        AttributedString(QStringLiteral(" up"), {{TextAttribute::Superscript, 1}, {TextAttribute::Italic, true}}));
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("f.bin"), QByteArray("bytes"))));
    return text;
}
} // namespace

TEST(TextDocumentBridge, RoundTripKeepsAttributes) {
    const AttributedString text = sample();
    const auto document = text.toTextDocument();
    // The single newline in the sample separates two paragraphs, hence two blocks.
    EXPECT_EQ(document->blockCount(), 2);
    // The mask picks out the horizontal centring bit, since the alignment may hold other flags
    // too.
    EXPECT_EQ(document->begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(AttributedString::fromTextDocument(*document), text);
}

TEST(TextDocumentBridge, TablesAndImages) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open for writing before the image is saved into it; the encoded bytes end
    // up in png.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    // All four cells share this one table object, which ties their paragraphs together as a single
    // table.
    auto table = std::make_shared<TextTable>(TextTable{2});
    // Describes a cell by its row and column, each with a span of 1. The style belongs to the
    // paragraph, so each cell's text below includes its newline.
    auto cell = [&](int row, int column) {
        ParagraphStyle style;
        style.textBlocks.append(TextTableBlock{table, row, 1, column, 1});
        return TextAttributes{{TextAttribute::ParagraphStyle, QVariant::fromValue(style)}};
    };
    AttributedString text(QStringLiteral("Intro\n"));
    text.append(AttributedString(QStringLiteral("A\n"), cell(0, 0)));
    text.append(AttributedString(QStringLiteral("B\n"), cell(0, 1)));
    text.append(AttributedString(QStringLiteral("C\n"), cell(1, 0)));
    text.append(AttributedString(QStringLiteral("D\n"), cell(1, 1)));
    text.append(AttributedString(QStringLiteral("pic ")));
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("p.png"), png)));

    const auto document = text.toTextDocument();
    // value(0) gives a null pointer when there is no child frame, so a missing table fails the
    // assertion below instead of crashing.
    auto* qtable = qobject_cast<QTextTable*>(document->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(qtable);
    EXPECT_EQ(qtable->rows(), 2);
    EXPECT_EQ(qtable->columns(), 2);
    EXPECT_EQ(qtable->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("C"));
    EXPECT_EQ(AttributedString::fromTextDocument(*document), text);

    // A table at the very start.
    const AttributedString leading = text.attributedSubstring(TextRange(6, 8));
    EXPECT_EQ(AttributedString::fromTextDocument(*leading.toTextDocument()), leading);
    // An empty paragraph before it is kept.
    AttributedString empty(QStringLiteral("\n"));
    // Here the paragraph before the table is real, so the conversion has to tell it apart from the
    // block Qt adds by itself.
    empty.append(leading);
    EXPECT_EQ(AttributedString::fromTextDocument(*empty.toTextDocument()), empty);
}
