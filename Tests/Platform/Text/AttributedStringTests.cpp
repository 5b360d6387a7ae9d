/*
 * Exercises text that carries attributes over character ranges: how runs are split and merged,
 * queried, enumerated, edited and compared. Several cases start from the same nine-character
 * sample, change or query it, and then compare the plain string, the run count or the range
 * reported through an out-parameter. Ranges are written as start and length, not start and end, so
 * the expected numbers have to be read that way. Each test builds its own strings, so the tests
 * share no state and can run in any order.
 */
#include "Platform/Text/AttributedString.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QUrl>

using namespace kit;

namespace {

// The weight is stored as a plain int, the form the checks read back with toInt().
TextAttributes bold() {
    return {{TextAttribute::FontWeight, int(QFont::Bold)}};
}

TextAttributes red() {
    return {{TextAttribute::ForegroundColor, QColor(Qt::red)}};
}

// "aaa" plain, "bbb" bold, "ccc" bold+red
AttributedString threeRuns() {
    // The bold range covers indices 3 to 8 and the red one 6 to 8. Their overlap cuts the bold
    // stretch in two, which gives runs at 0, 3 and 6. Expected ranges throughout the tests depend
    // on this layout.
    AttributedString text(QStringLiteral("aaabbbccc"));
    text.addAttributes(bold(), TextRange(3, 6));
    text.addAttributes(red(), TextRange(6, 3));
    return text;
}

} // namespace

TEST(AttributedString, RunsAreMaximalAndCoverTheText) {
    AttributedString text(QStringLiteral("abcdef"));
    text.addAttributes(bold(), TextRange(0, 3));
    text.addAttributes(bold(), TextRange(3, 3)); // touching ranges with equal attributes merge
    // The size is asserted rather than expected because first() on an empty list is not allowed.
    ASSERT_EQ(text.runs().size(), 1);
    EXPECT_EQ(text.runs().first().range, TextRange(0, 6));

    const AttributedString three = threeRuns();
    const QList<AttributeRun> runs = three.runs();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].range, TextRange(0, 3));
    EXPECT_EQ(runs[1].range, TextRange(3, 3));
    EXPECT_EQ(runs[2].range, TextRange(6, 3));
    // Characters without attributes still belong to a run, one with an empty attribute map.
    // Without it the runs would leave a gap at 0 to 2.
    EXPECT_TRUE(runs[0].attributes.isEmpty());
}

TEST(AttributedString, LongestEffectiveRangeOfOneAttribute) {
    const AttributedString text = threeRuns();
    // Each query overwrites this variable, so every check of it has to follow its own call
    // directly.
    TextRange range;
    // Weight is the same over "bbbccc" although the runs differ.
    EXPECT_EQ(text.attribute(TextAttribute::FontWeight, 4, &range).toInt(), int(QFont::Bold));
    EXPECT_EQ(range, TextRange(3, 6));
    // Absence is a value too.
    EXPECT_FALSE(text.attribute(TextAttribute::ForegroundColor, 1, &range).isValid());
    // No colour is set on "aaa" or "bbb", so the stretch without one runs from 0 to 5, across the
    // boundary where the weight changes.
    EXPECT_EQ(range, TextRange(0, 6));
    // Clipped to inRange.
    text.attribute(TextAttribute::FontWeight, 4, &range, TextRange(4, 3));
    // Bold reaches from 3 to 8, but the limit covers only 4 to 6, so the result is the limit
    // itself.
    EXPECT_EQ(range, TextRange(4, 3));
    // Here the whole attribute set is asked for. The run holding index 7 spans 6 to 8, and the
    // limit ends before 8, which leaves two characters.
    text.attributes(7, &range, TextRange(0, 8));
    EXPECT_EQ(range, TextRange(6, 2));
    // Outside the text: nothing, an empty range at the end.
    EXPECT_TRUE(text.attributes(99, &range).isEmpty());
    EXPECT_EQ(range, TextRange(9, 0));
}

TEST(AttributedString, EnumerationVisitsClippedRunsAndStops) {
    const AttributedString text = threeRuns();
    QList<TextRange> seen;
    // The range covers indices 2 to 6, so the first and last runs are cut to one character each
    // while "bbb" is visited whole.
    text.enumerateAttributes(TextRange(2, 5), [&](const TextAttributes&, TextRange range, bool*) { seen << range; });
    EXPECT_EQ(seen, (QList<TextRange>{{2, 1}, {3, 3}, {6, 1}}));

    seen.clear();
    text.enumerateAttribute(TextAttribute::FontWeight, text.fullRange(),
                            [&](const QVariant&, TextRange range, bool* stop) {
                                seen << range;
                                *stop = seen.size() == 1;
                            });
    // The first stretch has no weight and is visited all the same. Without the stop flag a second
    // visit, {3, 6}, would follow.
    EXPECT_EQ(seen, (QList<TextRange>{{0, 3}}));
}

TEST(AttributedString, ReplacementTakesAttributesOfFirstReplacedOrPreviousCharacter) {
    struct Case {
        const char* name;
        TextRange range;
        const char* expectedText;
        // Index into the text after the edit, pointing at the inserted "X".
        int probe;
        bool expectBold;
    };
    // An insertion replaces nothing, so it looks at the character before it: at 3 that is a plain
    // "a", although a bold "b" follows, and at 9 it is the last bold "c". At 0 there is no
    // previous character, and the result is not bold.
    const Case cases[] = {
        {"replace inside bold", {3, 2}, "aaaXbccc", 3, true},
        {"insert after plain", {3, 0}, "aaaXbbbccc", 3, false},
        {"insert at start of empty range at 0", {0, 0}, "Xaaabbbccc", 0, false},
        {"append takes last", {9, 0}, "aaabbbcccX", 9, true},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps one edit from shifting the indices of the next.
        AttributedString text = threeRuns();
        text.replaceCharacters(c.range, QStringLiteral("X"));
        EXPECT_EQ(text.string(), QString::fromLatin1(c.expectedText)) << c.name;
        EXPECT_EQ(text.attribute(TextAttribute::FontWeight, c.probe).isValid(), c.expectBold) << c.name;
    }
}

TEST(AttributedString, EditingKeepsRunsConsistent) {
    AttributedString text = threeRuns();
    text.deleteCharacters(TextRange(2, 5)); // "aa" + "cc"
    EXPECT_EQ(text.string(), QStringLiteral("aacc"));
    ASSERT_EQ(text.runs().size(), 2);
    // The deletion takes one "a", all of "bbb" and one "c". The bold run vanishes entirely, and
    // the red one moves from 6 to 2.
    EXPECT_EQ(text.runs()[1].range, TextRange(2, 2));

    text.removeAttribute(TextAttribute::ForegroundColor, text.fullRange());
    text.removeAttribute(TextAttribute::FontWeight, text.fullRange());
    // Once both attributes are gone the two neighbours are equal and have to merge, or the runs
    // would no longer be maximal.
    EXPECT_EQ(text.runs().size(), 1);

    AttributedString other(QStringLiteral("12"), red());
    text.insert(2, other);
    EXPECT_EQ(text.string(), QStringLiteral("aa12cc"));
    // The inserted text brings its own red and splits the plain run into "aa", "12" and "cc".
    EXPECT_EQ(text.runs().size(), 3);

    // Self-append works on a copy.
    text.append(text);
    EXPECT_EQ(text.string(), QStringLiteral("aa12ccaa12cc"));
    // Two copies of three runs give five, not six, because the plain "cc" at the seam merges with
    // the plain "aa" after it.
    EXPECT_EQ(text.runs().size(), 5);

    // Ranges past the end are clamped, not fatal.
    text.addAttributes(bold(), TextRange(10, 50));
    EXPECT_TRUE(text.attribute(TextAttribute::FontWeight, 11).isValid());
}

TEST(AttributedString, CopiesAreIndependentAndCompareByValue) {
    AttributedString a = threeRuns();
    AttributedString b = a;
    EXPECT_EQ(a, b);
    b.addAttribute(TextAttribute::Italic, true, TextRange(0, 1));
    EXPECT_NE(a, b);
    // The change to b must not show through in a, even if copies share storage until one is
    // written.
    EXPECT_FALSE(a.attribute(TextAttribute::Italic, 0).isValid());

    // Same text and attributes built differently compare equal; value types inside compare by value.
    ParagraphStyle style;
    style.headIndent = 10;
    AttributedString c(QStringLiteral("x\n"));
    c.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style), c.fullRange());
    AttributedString d(QStringLiteral("x"));
    d.appendString(QStringLiteral("\n"));
    d.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style), d.fullRange());
    EXPECT_EQ(c, d);
    style.headIndent = 11;
    // Only the first character gets the new indent; a difference in one run is enough to make the
    // strings unequal.
    d.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style), TextRange(0, 1));
    EXPECT_NE(c, d);
}

TEST(AttributedString, ComponentsSeparatedByStringKeepAttributes) {
    AttributedString text(QStringLiteral("a\tbb\t\tc"));
    text.addAttributes(bold(), TextRange(2, 2));
    const QList<AttributedString> pieces = text.componentsSeparatedByString(QStringLiteral("\t"));
    // The two adjacent tabs yield an empty piece between them, so "a", "bb", "" and "c" make four.
    ASSERT_EQ(pieces.size(), 4);
    EXPECT_EQ(pieces[0].string(), QStringLiteral("a"));
    EXPECT_EQ(pieces[1].string(), QStringLiteral("bb"));
    // Pieces are indexed from zero again: index 2 of the source is index 0 here.
    EXPECT_TRUE(pieces[1].attribute(TextAttribute::FontWeight, 0).isValid());
    EXPECT_TRUE(pieces[2].isEmpty());
    EXPECT_EQ(pieces[3].string(), QStringLiteral("c"));
    // Splitting an empty text gives one piece, not an empty list.
    EXPECT_EQ(AttributedString().componentsSeparatedByString(QStringLiteral("\t")).size(), 1);
}

TEST(AttributedString, ParagraphRange) {
    const AttributedString text(QStringLiteral("one\ntwo\r\nthree"));
    // An empty range stands for a position, and the result includes the paragraph's line
    // terminator.
    EXPECT_EQ(text.paragraphRange(TextRange(1, 0)), TextRange(0, 4));
    EXPECT_EQ(text.paragraphRange(TextRange(5, 0)), TextRange(4, 5)); // "\r\n" is one terminator
    // Indices 2 to 5 touch both of the first two paragraphs, so the result is their union, from 0
    // through the "\r\n" at 7 and 8.
    EXPECT_EQ(text.paragraphRange(TextRange(2, 4)), TextRange(0, 9));
    // The last paragraph has no terminator and ends with the text, at 14.
    EXPECT_EQ(text.paragraphRange(TextRange(12, 0)), TextRange(9, 5));
    EXPECT_EQ(text.paragraphRange(TextRange(3, 1)), TextRange(0, 4)); // the terminator alone
}

TEST(AttributedString, AttachmentsAndFonts) {
    const TextAttachment attachment(QStringLiteral("a.bin"), QByteArray("data"));
    AttributedString text(QStringLiteral("see "));
    text.append(AttributedString::fromAttachment(attachment));
    // An attachment occupies exactly one character of the string, so it takes part in indexing
    // like any other text.
    EXPECT_EQ(text.string().at(4), QChar(AttachmentCharacter));
    EXPECT_EQ(text.attachment(4), attachment);
    EXPECT_TRUE(text.attachment(0).isNull());

    AttributedString styled(QStringLiteral("x"));
    QFont font(QStringLiteral("Some Family"));
    font.setPointSizeF(17);
    font.setItalic(true);
    font.setWeight(QFont::Bold);
    styled.setFont(font, styled.fullRange());
    // Family, size, slant and weight all have to survive being set and read back as a font.
    const QFont back = styled.font(0);
    EXPECT_EQ(back.family(), QStringLiteral("Some Family"));
    EXPECT_EQ(back.pointSizeF(), 17);
    EXPECT_TRUE(back.italic());
    EXPECT_EQ(back.weight(), QFont::Bold);
}
