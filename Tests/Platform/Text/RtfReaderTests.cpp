/*
 * Feeds RTF source to the reader and checks the text, attributes, paragraph styles, table cells
 * and attachments that come out. Valid input mostly goes through a small helper that also requires
 * a null error, while tests that need limits, an attachment resolver or an expected failure call
 * the reader themselves. The string is compared first, because the later checks address characters
 * by their index in it. RTF measures fonts in half-points and distances in twentieths of a point,
 * so the expected values are the source numbers divided by 2 or 20.
 */
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/TextErrors.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

using namespace kit;

namespace {
// Uses EXPECT because the fatal ASSERT macros only work in functions returning void. The source is
// a C string, so it ends at the first zero byte; input containing one has to be passed to the
// reader as a QByteArray with a length.
AttributedString read(const char* rtf) {
    Error error;
    AttributedString text = RtfReader().read(QByteArray(rtf), &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString() << " in " << rtf;
    return text;
}
} // namespace

// Text as other programs write it: code pages, escapes and skipped destinations.
TEST(RtfReader, DecodesTextOfForeignWriters) {
    struct Case {
        const char* rtf;
        QString expected;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", QStringLiteral("caf\u00e9 \u20ac")},
        {R"({\rtf1\mac caf\'8e})", QStringLiteral("caf\u00e9")},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 Gothic;}}\f0 \'82\'a0})", QStringLiteral("\u3042")},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Cyr;}}\f0 \'c4\'e0})", QStringLiteral("\u0414\u0430")},
        {R"({\rtf1\uc1 \u8364\'80 and \u-10179?\u-8704?})", QStringLiteral("\u20ac and \U0001F600")},
        {R"({\rtf1\uc2 \u8364 ab\uc0 \u8364 c})", QStringLiteral("\u20ac\u20acc")},
        {R"({\rtf1 a\{b\}c\\d\tab e\line f\~g\emdash\bullet})",
         QStringLiteral("a{b}c\\d\te\u2028f\u00a0g\u2014\u2022")},
        {R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator Gen;}{\*\unknown skipped}visible})",
         QStringLiteral("visible")},
        {"{\\rtf1 one\\par\r\ntwo\\\ntwo-b}", QStringLiteral("one\ntwo\ntwo-b")},
        // Rendered list markers are text; list definitions and alternative pictures are not.
        {R"({\rtf1 {\pntext \bullet\tab}{\*\pn x}body{\nonshppict {\pict 00}}})", QStringLiteral("\u2022\tbody")},
        {R"({\rtf1 a\u55357?b})", QStringLiteral("a\ufffdb")}, // a lone surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.rtf).string(), c.expected) << c.rtf;
}

TEST(RtfReader, CharacterFormatting) {
    // Each letter carries one formatting state, so a letter's position in the alphabet gives its
    // index. The font table lists its entries without braces of their own, a form the reader has
    // to accept along with braced entries.
    const AttributedString text = read(
        R"({\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;\f1\fnil Times New Roman;}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\f0\fs24 a\b b\b0\i c\i0\ul d\ulnone\uldb e\ulnone\ulw f\ulnone\uldash g\ulnone\strike h\strike0)"
        R"(\cf1 i\cf0\cb2 j\cb0\super k\nosupersub\sub l\nosupersub\up6 m\up0\f1\fs36 n\plain o})");
    ASSERT_EQ(text.string(), QStringLiteral("abcdefghijklmno"));
    auto at = [&](int i, const QString& key) { return text.attribute(key, i); };
    EXPECT_EQ(at(0, TextAttribute::FontFamily).toString(), QStringLiteral("Helvetica"));
    // \fs24 is in half-points, hence 12.
    EXPECT_EQ(at(0, TextAttribute::FontSize).toDouble(), 12.0);
    EXPECT_FALSE(at(0, TextAttribute::FontWeight).isValid());
    EXPECT_EQ(at(1, TextAttribute::FontWeight).toInt(), int(QFont::Bold));
    EXPECT_TRUE(at(2, TextAttribute::Italic).toBool());
    EXPECT_EQ(at(3, TextAttribute::Underline).toInt(), UnderlineStyle::Single);
    EXPECT_EQ(at(4, TextAttribute::Underline).toInt(), UnderlineStyle::Double);
    EXPECT_EQ(at(5, TextAttribute::Underline).toInt(), UnderlineStyle::Single | UnderlineStyle::ByWord);
    EXPECT_EQ(at(6, TextAttribute::Underline).toInt(), UnderlineStyle::Single | UnderlineStyle::PatternDash);
    EXPECT_EQ(at(7, TextAttribute::Strikethrough).toInt(), UnderlineStyle::Single);
    // The colour table opens with an empty entry, which is number 0, so \cf1 means the red one and
    // \cb2 the blue.
    EXPECT_EQ(at(8, TextAttribute::ForegroundColor).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(at(9, TextAttribute::BackgroundColor).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(at(10, TextAttribute::Superscript).toInt(), 1);
    EXPECT_EQ(at(11, TextAttribute::Superscript).toInt(), -1);
    EXPECT_EQ(at(12, TextAttribute::BaselineOffset).toDouble(), 3.0);
    EXPECT_EQ(at(13, TextAttribute::FontFamily).toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(at(13, TextAttribute::FontSize).toDouble(), 18.0);
    // No default font is declared, so after the reset not even a family or size remains.
    EXPECT_TRUE(text.attributes(14).isEmpty()); // \plain
}

TEST(RtfReader, ParagraphFormattingAppliesToTheWholeParagraph) {
    const AttributedString text = read(
        R"({\rtf1 \pard\qc\li720\fi-360\ri240\sb120\sa240\tx1440\tqr\tx2880 one\par \pard two\par \pard\qr three})");
    ASSERT_EQ(text.string(), QStringLiteral("one\ntwo\nthree"));
    const ParagraphStyle first = text.paragraphStyle(0);
    EXPECT_EQ(first.alignment, TextAlignment::Center);
    // 720 twentieths of a point are 36. \fi is relative to \li, so the first line starts at 36 -
    // 18 = 18, and the right indent of 12 becomes a negative tail indent.
    EXPECT_EQ(first.headIndent, 36);
    EXPECT_EQ(first.firstLineHeadIndent, 18);
    EXPECT_EQ(first.tailIndent, -12);
    EXPECT_EQ(first.paragraphSpacingBefore, 6);
    EXPECT_EQ(first.paragraphSpacing, 12);
    // \tqr sets the kind of the next tab stop only; the first one stays left-aligned.
    EXPECT_EQ(first.tabStops, (QList<TextTab>{{TextAlignment::Left, 72}, {TextAlignment::Right, 144}}));
    TextRange range;
    text.attribute(TextAttribute::ParagraphStyle, 0, &range);
    EXPECT_EQ(range, TextRange(0, 4));                                        // including its line feed
    EXPECT_FALSE(text.attribute(TextAttribute::ParagraphStyle, 5).isValid()); // default style
    // The final paragraph is closed by the end of the document, and its style must still be
    // applied then.
    EXPECT_EQ(text.paragraphStyle(9).alignment, TextAlignment::Right);        // last paragraph without \par
}

// Word processors name paragraph styles in the style sheet and write only \sN in the body.
TEST(RtfReader, StyleSheetStylesApplyToTheirParagraphs) {
    // Each body paragraph resets with \pard\plain before naming its style, so whatever formatting
    // it shows comes from the style sheet or from its own control words. The \fs20 in the Quote
    // entry stands in a nested group and ends with it.
    const AttributedString text = read(
        R"({\rtf1\deff0{\fonttbl{\f0 Body Font;}{\f1 Display;}}{\stylesheet{\s0 Normal;}{\s1\qc\sa240\f1\b\fs36 Heading;})"
        R"({\*\cs10 \i Emphasis;}{\s2\li720{\fs20 }\i Quote;}}\f0\fs20 before\par\pard\plain\s1 Title\par\pard\plain\s2\fs24 quoted)"
        R"(\par\pard\plain\s0 body\par\pard\plain\s9 unknown})");
    ASSERT_EQ(text.string(), QStringLiteral("before\nTitle\nquoted\nbody\nunknown"));
    // Start index of each paragraph's text, counted with the line feeds between them.
    const int title = 7, quoted = 13, body = 20, unknown = 25;
    EXPECT_EQ(text.paragraphStyle(title).alignment, TextAlignment::Center);
    EXPECT_EQ(text.paragraphStyle(title).paragraphSpacing, 12);
    EXPECT_EQ(text.attribute(TextAttribute::FontFamily, title).toString(), QStringLiteral("Display"));
    // The body writes no \b for the title, so the weight can only come from the style's entry.
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, title).toInt(), 700);
    EXPECT_EQ(text.attribute(TextAttribute::FontSize, title).toDouble(), 18);
    // What the paragraph sets itself wins over its style; the style's font is the document's default.
    EXPECT_EQ(text.paragraphStyle(quoted).headIndent, 36);
    EXPECT_TRUE(text.attribute(TextAttribute::Italic, quoted).toBool());
    // The paragraph's own \fs24 gives 12.
    EXPECT_EQ(text.attribute(TextAttribute::FontSize, quoted).toDouble(), 12);
    EXPECT_EQ(text.attribute(TextAttribute::FontFamily, quoted).toString(), QStringLiteral("Body Font"));
    // The character style's entry is not a paragraph style; a style the sheet lacks changes nothing.
    EXPECT_FALSE(text.attribute(TextAttribute::Italic, body).isValid());
    // Style 0 sets nothing here, and the centring of the title must not carry over.
    EXPECT_EQ(text.paragraphStyle(body).alignment, TextAlignment::Natural);
    EXPECT_FALSE(text.attribute(TextAttribute::FontWeight, unknown).isValid());
}

// A style takes its base's formatting, then its own; a character style adds what it sets to the text's formatting.
TEST(RtfReader, StylesInheritFromTheirBasesAndCharacterStylesAdd) {
    // Bases may be defined after the styles that use them: \s2 precedes \s1, and \cs11 precedes
    // \cs12. Inheritance can therefore be resolved only once the sheet has been read. The Normal
    // entry has no number and counts as style 0, which gives text under \s0 its 12-point size. The
    // table style \ts13 must not be mistaken for a paragraph or character style.
    const AttributedString text = read(
        R"({\rtf1\deff0{\fonttbl{\f0 Body;}{\f1 Display;}}{\colortbl;\red255\green0\blue0;})"
        R"({\stylesheet{\fs24 Normal;}{\s2\sbasedon1\i\qc Subheading;}{\s1\sbasedon0\f1\b\fs36 Heading;})"
        R"({\*\cs10\additive Default Paragraph Font;}{\*\cs11\additive\sbasedon12\cf1 Red Strong;}{\additive\cs12\b Strong;}{\ts13\b Grid;})"
        R"({\s3\sbasedon4\li720 A;}{\s4\sbasedon3\ul B;}{\s5\sbasedon99\qr Lonely;}{\s6\sbasedon6\sa120 Self;}})"
        R"(\pard\plain\s2 Sub\par\pard\plain\s0 a {\cs11 red} b {\cs12\i both}{\cs99 c}\par)"
        R"(\pard\plain\s3 cyc\par\pard\plain\s5 lone\par\pard\plain\s6 self})");
    ASSERT_EQ(text.string(), QStringLiteral("Sub\na red b bothc\ncyc\nlone\nself"));
    // Three levels: the heading's font, weight and size, the subheading's italics and centring.
    EXPECT_EQ(text.paragraphStyle(0).alignment, TextAlignment::Center);
    // Subheading names no font itself; \f1 comes from its base, Heading.
    EXPECT_EQ(text.attribute(TextAttribute::FontFamily, 0).toString(), QStringLiteral("Display"));
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, 0).toInt(), 700);
    EXPECT_TRUE(text.attribute(TextAttribute::Italic, 0).toBool());
    // Heading's 36 half-points override the 24 of Normal, as the nearer style wins.
    EXPECT_EQ(text.attribute(TextAttribute::FontSize, 0).toDouble(), 18);
    // The character style's base (defined after it) gives the weight; the paragraph's size stays.
    const int red = 6, after = 10, both = 12, c = 16;
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, red).toInt(), 700);
    EXPECT_EQ(text.attribute(TextAttribute::ForegroundColor, red).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(text.attribute(TextAttribute::FontSize, red).toDouble(), 12);
    EXPECT_EQ(text.attribute(TextAttribute::FontFamily, red).toString(), QStringLiteral("Body"));
    // The character style ends with its group, so the "b" after it is plain again.
    EXPECT_FALSE(text.attribute(TextAttribute::FontWeight, after).isValid());
    // The weight comes from \cs12 and the italics from the \i written after it in the same group.
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, both).toInt(), 700);
    EXPECT_TRUE(text.attribute(TextAttribute::Italic, both).toBool());
    // \cs99 is not in the sheet, so "c" keeps just the paragraph's formatting.
    EXPECT_FALSE(text.attribute(TextAttribute::FontWeight, c).isValid());
    EXPECT_EQ(text.attribute(TextAttribute::FontSize, c).toDouble(), 12);
    // A cycle ends where it comes back; a missing base and a style based on itself are no bases at all.
    const int cyc = 18, lone = 22, self = 27;
    // \s3 and \s4 name each other. \s3 takes the underline from \s4 and adds its own indent, and
    // the walk stops on coming back to \s3.
    EXPECT_EQ(text.paragraphStyle(cyc).headIndent, 36);
    EXPECT_EQ(text.attribute(TextAttribute::Underline, cyc).toInt(), int(UnderlineStyle::Single));
    // The base 99 does not exist, but the style's own \qr still counts.
    EXPECT_EQ(text.paragraphStyle(lone).alignment, TextAlignment::Right);
    EXPECT_EQ(text.paragraphStyle(self).paragraphSpacing, 6);
}

// Each style of a long chain is resolved once, without a call per level.
TEST(RtfReader, LongStyleChainsResolve) {
    QByteArray rtf = "{\\rtf1{\\stylesheet{\\s0\\b Root;}";
    const int depth = 4000;
    // Entries are written from the highest number down, so every base appears after the style that
    // needs it. Only \s0 sets bold and only \s1 sets italics, at the far end of the chain.
    for (int n = depth; n >= 1; --n)
        rtf += "{\\s" + QByteArray::number(n) + "\\sbasedon" + QByteArray::number(n - 1) + (n == 1 ? "\\i" : "") +
               " S;}";
    // The body uses \s3999, one below the top, so the first entry in the sheet is not the one
    // asked for. Both attributes have to travel down through thousands of styles that set nothing.
    rtf += "}\\pard\\plain\\s" + QByteArray::number(depth - 1) + " deep}";
    const AttributedString text = read(rtf.constData());
    ASSERT_EQ(text.string(), QStringLiteral("deep"));
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, 0).toInt(), 700);
    EXPECT_TRUE(text.attribute(TextAttribute::Italic, 0).toBool());
}

TEST(RtfReader, HyperlinkFields) {
    const AttributedString text =
        read(R"({\rtf1 go {\field{\*\fldinst{HYPERLINK "https://example.org/a?b=1"}}{\fldrslt{\ul here}}} now})");
    // The field's instruction supplies the address and leaves no text; only the result group is
    // visible.
    ASSERT_EQ(text.string(), QStringLiteral("go here now"));
    TextRange range;
    EXPECT_EQ(text.attribute(TextAttribute::Link, 3, &range).toUrl(),
              QUrl(QStringLiteral("https://example.org/a?b=1")));
    // The link covers exactly "here", without the spaces around the field.
    EXPECT_EQ(range, TextRange(3, 4));
    EXPECT_EQ(text.attribute(TextAttribute::Underline, 3).toInt(), UnderlineStyle::Single);
    EXPECT_FALSE(text.attribute(TextAttribute::Link, 8).isValid());
}

TEST(RtfReader, TablesBecomeTableCellBlocks) {
    const AttributedString text =
        read(R"({\rtf1 Intro\par\trowd\cellx1000\cellx2000 \pard\intbl A\cell B\cell\row)"
             R"(\trowd\cellx1000\cellx2000 \pard\intbl C1\par C2\cell D\cell\row\pard After})");
    // \cell ends a paragraph just as \par does, while \row adds no character of its own.
    ASSERT_EQ(text.string(), QStringLiteral("Intro\nA\nB\nC1\nC2\nD\nAfter"));
    struct Expect {
        // Position of a character inside the cell, then the row and column expected there, both
        // from zero.
        int index, row, column;
    };
    // Indices 10 and 13 are "C1" and "C2", two paragraphs of one cell, so both expect row 1,
    // column 0.
    const Expect expects[] = {{6, 0, 0}, {8, 0, 1}, {10, 1, 0}, {13, 1, 0}, {16, 1, 1}};
    std::shared_ptr<const TextTable> table;
    for (const Expect& e : expects) {
        const ParagraphStyle style = text.paragraphStyle(e.index);
        // Has to stop the test when it fails, since first() below needs a non-empty list.
        ASSERT_EQ(style.textBlocks.size(), 1) << e.index;
        const TextTableBlock& cell = style.textBlocks.first();
        EXPECT_EQ(cell.startingRow, e.row) << e.index;
        EXPECT_EQ(cell.startingColumn, e.column) << e.index;
        EXPECT_EQ(cell.columnSpan, 1);
        ASSERT_TRUE(cell.table);
        EXPECT_EQ(cell.table->numberOfColumns, 2);
        // The pointer is null in the first round, so comparison starts with the second cell. Equal
        // tables would not be enough: cells of both rows must point to the same object.
        if (table) {
            EXPECT_EQ(table.get(), cell.table.get()); // one table object
        }
        table = cell.table;
    }
    EXPECT_TRUE(text.paragraphStyle(0).textBlocks.isEmpty());
    // Index 20 lies in "After", where \pard has dropped \intbl.
    EXPECT_TRUE(text.paragraphStyle(20).textBlocks.isEmpty());
}

TEST(RtfReader, MergedCellsGiveSpans) {
    // Cells merged into a neighbour still have their own \cell in the source. Those ends produce
    // no line feed, which is why one follows "Wide" directly before "Z", and none precedes "P".
    const AttributedString text =
        read(R"({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000 \pard\intbl Wide\cell\cell Z\cell\row)"
             R"(\trowd\clvmgf\cellx1000\cellx2000\cellx3000 \pard\intbl Tall\cell M\cell N\cell\row)"
             R"(\trowd\clvmrg\cellx1000\cellx2000\cellx3000 \pard\intbl\cell P\cell Q\cell\row})");
    ASSERT_EQ(text.string(), QStringLiteral("Wide\nZ\nTall\nM\nN\nP\nQ\n"));
    const TextTableBlock wide = text.paragraphStyle(0).textBlocks.first();
    EXPECT_EQ(wide.columnSpan, 2);
    // "Z" keeps column 2, because the merged cell before it still takes up a column.
    EXPECT_EQ(text.paragraphStyle(5).textBlocks.first().startingColumn, 2);
    const TextTableBlock tall = text.paragraphStyle(7).textBlocks.first();
    // That the cell spans two rows is known only when the following row has been read, so the
    // block of "Tall" must reflect a row that comes after its text.
    EXPECT_EQ(tall.rowSpan, 2);
    EXPECT_EQ(tall.startingRow, 1);
    const TextTableBlock p = text.paragraphStyle(16).textBlocks.first();
    EXPECT_EQ(p.startingRow, 2);
    // The continued cell above still counts as column 0 of this row.
    EXPECT_EQ(p.startingColumn, 1);
    EXPECT_EQ(p.table->numberOfColumns, 3);
}

TEST(RtfReader, PicturesAndNamedAttachments) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The first picture is written as hex digits, the second as raw data: \bin3 is followed by one
    // space and then exactly three bytes, which must not be parsed as RTF.
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picw3\\pich2 " + png.toHex() +
                           "}b{\\*\\shppict{\\pict\\jpegblip\\bin3 " + QByteArray("\xff\xd8\xff", 3) + "}}c}";
    Error error;
    const AttributedString text = RtfReader().read(rtf, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    ASSERT_EQ(text.string(), QStringLiteral("a\uFFFCb\uFFFCc"));
    EXPECT_EQ(text.attachment(1).fileName(), QStringLiteral("image.png"));
    // The bytes are compared with the original, so the picture has to be kept as it was and not
    // encoded anew.
    EXPECT_EQ(text.attachment(1).contents(), png);
    EXPECT_EQ(text.attachment(1).image().size(), QSize(3, 2));
    // Three bytes are no complete JPEG, yet they are kept; the contents do not depend on the
    // picture being decodable.
    EXPECT_EQ(text.attachment(3).contents(), QByteArray("\xff\xd8\xff", 3));

    // Attachments by name ask the resolver; the stand-in character after the group is not text.
    RtfReader reader;
    // Records each name the reader asks for, to show that the resolver is called once.
    QStringList asked;
    reader.setAttachmentResolver([&](const QString& name) {
        asked << name;
        return TextAttachment(name, QByteArray("file"));
    });
    const AttributedString named =
        reader.read(R"({\rtf1 x{{\NeXTGraphic my file.txt \width0 \height0}\'ac}y})", &error);
    // The space inside the file name stays, while the one before \width0 is dropped.
    EXPECT_EQ(asked, QStringList{QStringLiteral("my file.txt")});
    ASSERT_EQ(named.string(), QStringLiteral("x\uFFFCy"));
    EXPECT_EQ(named.attachment(1).contents(), QByteArray("file"));
}

// Damaged and hostile input gives an error, never a crash or a partial result.
TEST(RtfReader, DamagedInputGivesAnError) {
    struct Case {
        const char* name;
        // A QByteArray instead of a C string, so that one case can contain a zero byte.
        QByteArray rtf;
        int code;
    };
    // Broken syntax and exceeded limits give different codes. The deeply nested case is unclosed
    // as well, but expects the size error, so the depth limit must act before the end of input is
    // reached. The case with the zero byte passes its length of 10, as the array would otherwise
    // end after "a".
    const Case cases[] = {
        {"empty", "", TextErrorCode::FileReadCorruptFile},
        {"not rtf", "hello", TextErrorCode::FileReadCorruptFile},
        {"unclosed group", "{\\rtf1 {\\b text", TextErrorCode::FileReadCorruptFile},
        {"trailing backslash", "{\\rtf1 text\\", TextErrorCode::FileReadCorruptFile},
        {"bad hex escape", "{\\rtf1 \\'zz}", TextErrorCode::FileReadCorruptFile},
        {"short hex escape", "{\\rtf1 \\'4", TextErrorCode::FileReadCorruptFile},
        {"bin past the end", "{\\rtf1 {\\pict\\bin999999 ab}}", TextErrorCode::FileReadCorruptFile},
        {"negative bin", "{\\rtf1 {\\pict\\bin-5 ab}}", TextErrorCode::FileReadCorruptFile},
        {"non-hex picture data", "{\\rtf1 {\\pict\\pngblip 89zz}}", TextErrorCode::FileReadCorruptFile},
        {"endless control word", "{\\rtf1 \\" + QByteArray(100, 'a') + "}", TextErrorCode::FileReadCorruptFile},
        {"endless parameter", "{\\rtf1 \\fs" + QByteArray(40, '9') + "}", TextErrorCode::FileReadCorruptFile},
        {"lone minus", "{\\rtf1 \\fs- x}", TextErrorCode::FileReadCorruptFile},
        {"deep nesting", "{\\rtf1 " + QByteArray(100000, '{'), TextErrorCode::FileReadTooLarge},
        {"too many columns", "{\\rtf1 \\trowd" + QByteArray("\\cellx1").repeated(2000) + "}",
         TextErrorCode::FileReadTooLarge},
        {"nul bytes", QByteArray("{\\rtf1 a\0b", 10), TextErrorCode::FileReadCorruptFile},
    };
    for (const Case& c : cases) {
        // A new error for each case, so a code left by the previous one cannot satisfy the checks.
        Error error;
        const AttributedString text = RtfReader().read(c.rtf, &error);
        // Several cases contain readable text before the damage, such as "text" in the unclosed
        // group, and even that must not be returned.
        EXPECT_TRUE(text.isEmpty()) << c.name;
        EXPECT_EQ(error.domain(), FoundationErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.name;
    }
}

TEST(RtfReader, LimitsBoundTextAndPictures) {
    // Small limits let a few characters reach them: 13 letters and digits exceed 10, and 16 hex
    // digits decode to 8 bytes, which exceed 4.
    RtfReader::Limits limits;
    limits.maxTextLength = 10;
    limits.maxPictureSize = 4;
    Error error;
    EXPECT_TRUE(RtfReader(limits).read("{\\rtf1 0123456789ABC}", &error).isEmpty());
    EXPECT_EQ(error.code(), TextErrorCode::FileReadTooLarge);
    // Cleared between calls so that the code of the first failure is not taken for that of the
    // second.
    error = Error();
    EXPECT_TRUE(RtfReader(limits).read("{\\rtf1 {\\pict 0011223344556677}}", &error).isEmpty());
    EXPECT_EQ(error.code(), TextErrorCode::FileReadTooLarge);
    error = Error();
    // A text of exactly the maximum length is accepted; the limit is inclusive.
    EXPECT_EQ(RtfReader(limits).read("{\\rtf1 0123456789}", &error).length(), 10);
    EXPECT_TRUE(error.isNull());
}
