/*
 * Breaks attributed text into lines and compares the breaks and line rectangles with widths
 * measured from the same font. Widths are computed from the words themselves, so the expected
 * breaks do not depend on fixed pixel counts. The font bundled with the tests is used throughout,
 * and the first test confirms that it was really loaded.
 */
#include "Platform/Text/TextLayout.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QFontInfo>
#include <QFontMetricsF>

using namespace kit;

namespace {

QFont testFont(double size = 12) {
    QFont font(test::testFontFamily());
    font.setPointSizeF(size);
    return font;
}

// Cuts the string at the given ranges and joins the parts with bars, so "one two |three " shows
// both the break and the space that stays with the first line.
QString pieces(const AttributedString& text, const QList<TextRange>& ranges) {
    QStringList out;
    for (const TextRange& range : ranges)
        out << text.string().mid(range.location, range.length);
    return out.join(u'|');
}

} // namespace

TEST(TextLayout, TestFontIsLoaded) {
    // This has to come first: every name starts with an empty string, so the check below would
    // pass without a font.
    ASSERT_FALSE(test::testFontFamily().isEmpty());
    // QFontInfo reports the font actually matched, while QFont would just repeat the requested
    // name.
    EXPECT_TRUE(QFontInfo(testFont()).family().startsWith(test::testFontFamily()));
}

TEST(TextLayout, WrapsAtWordsWithinTheWidth) {
    const AttributedString text(QStringLiteral("one two three four\nfive"));
    const QFontMetricsF metrics(testFont());
    // One extra unit leaves room for rounding, so "one two" surely fits. The space after it
    // belongs to the line's range but may not push the used width over the limit.
    const double width = metrics.horizontalAdvance(QStringLiteral("one two")) + 1;
    const TextLayout layout(text, testFont());
    const QList<LineFragment> lines = layout.lineFragments(width);
    EXPECT_EQ(pieces(text, layout.lineRanges(width)), QStringLiteral("one two |three |four\n|five"));
    // Starting below zero lets a first line at the very top pass the comparison.
    double y = -1;
    for (const LineFragment& line : lines) {
        EXPECT_LE(line.usedRect.width(), width);
        EXPECT_GT(line.usedRect.top(), y); // lines go down the page
        y = line.usedRect.top();
    }
    // Unwrapped, each paragraph is one line.
    EXPECT_EQ(pieces(text, layout.lineRanges(0)), QStringLiteral("one two three four\n|five"));
    EXPECT_NEAR(layout.size().width(), metrics.horizontalAdvance(QStringLiteral("one two three four")), 1.0);
}

TEST(TextLayout, FontsAndIndentsOfTheTextApply) {
    AttributedString text(QStringLiteral("one two three four"));
    const QFontMetricsF metrics(testFont());
    const double width = metrics.horizontalAdvance(QStringLiteral("one two three")) + 1;
    EXPECT_EQ(pieces(text, TextLayout(text, testFont()).lineRanges(width)), QStringLiteral("one two three |four"));
    // Twice the size: fewer words per line.
    AttributedString big = text;
    // The explicit size of 24 overrides the layout's default of 12, and at double size "one two"
    // no longer fits a width made for "one two three".
    big.addAttribute(TextAttribute::FontSize, 24.0, big.fullRange());
    EXPECT_EQ(pieces(big, TextLayout(big, testFont()).lineRanges(width)), QStringLiteral("one |two |three |four"));
    // A first-line indent narrows the first line only.
    ParagraphStyle style;
    // The indent uses up the room of "one two ", leaving about the width of "three" on the first
    // line. "one" fits there but "one two" does not, while the second line has the full width
    // again.
    style.firstLineHeadIndent = metrics.horizontalAdvance(QStringLiteral("one two "));
    text.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style), text.fullRange());
    const TextLayout layout(text, testFont());
    EXPECT_EQ(pieces(text, layout.lineRanges(width)), QStringLiteral("one |two three |four"));
    const QList<LineFragment> lines = layout.lineFragments(width);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_NEAR(lines[0].usedRect.left(), style.firstLineHeadIndent, 0.5);
    EXPECT_NEAR(lines[1].usedRect.left(), 0, 0.5);
}

TEST(TextLayout, EmptyAndUnbreakableText) {
    EXPECT_TRUE(TextLayout(AttributedString(), testFont()).lineFragments(100).isEmpty());
    const AttributedString word(QStringLiteral("unbreakable"));
    // A word wider than the line breaks inside, losing no characters.
    const QList<TextRange> ranges = TextLayout(word, testFont()).lineRanges(20);
    ASSERT_GE(ranges.size(), 2);
    EXPECT_EQ(ranges.first().location, 0);
    EXPECT_EQ(ranges.last().end(), word.length());
    // Together with the checks on the first start and last end, this shows that the ranges cover
    // the word without gaps or overlaps.
    for (qsizetype i = 1; i < ranges.size(); ++i)
        EXPECT_EQ(ranges[i].location, ranges[i - 1].end());
}

TEST(TextLayout, LineRangesFollowTheStringAroundTables) {
    // Both cells lie in one row, so their lines sit side by side on the page; the ranges still
    // have to come in string order.
    auto table = std::make_shared<TextTable>(TextTable{2});
    auto cell = [&](int column) {
        ParagraphStyle style;
        style.textBlocks.append(TextTableBlock{table, 0, 1, column, 1});
        return TextAttributes{{TextAttribute::ParagraphStyle, QVariant::fromValue(style)}};
    };
    AttributedString cells(QStringLiteral("A\n"), cell(0));
    cells.append(AttributedString(QStringLiteral("B\n"), cell(1)));
    cells.append(AttributedString(QStringLiteral("after")));
    EXPECT_EQ(pieces(cells, TextLayout(cells, testFont()).lineRanges(0)), QStringLiteral("A\n|B\n|after"));

    AttributedString before(QStringLiteral("intro\n"));
    // The six characters of "intro" and its newline move the first cell from offset 0 to 6, which
    // checks that the ranges count the text in front of the table.
    before.append(cells);
    EXPECT_EQ(pieces(before, TextLayout(before, testFont()).lineRanges(0)), QStringLiteral("intro\n|A\n|B\n|after"));
}
