/*
 * Decodes single blocks of escaped MORE text and checks the plain text and the attributes that
 * result. Blocks are put together from ordinary bytes and the esc helpers, then go through
 * decode(), which starts from the outline's base style, so attributes are compared with that style
 * and not with fixed values. A block that breaks the rules gives a null storage, whereas an empty
 * block gives a storage with empty text. The tests take skipped escapes first, then nested sizes
 * and colours, then the blocks that are refused.
 */
#include "MOREFixture.h"

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Text/TextAttributes.h"

#include <QColor>

using namespace more;

namespace {

// The text of a block on the outline's base style.
class MOREEscapeTest : public ::testing::Test {
protected:
    // The size is passed along with the pointer, so a zero byte inside the block does not cut it
    // short. Null means that the block was refused.
    TLTextStoragePtr decode(const QByteArray& bytes) {
        return MOREImporter::_newTextStorageFromMOREEscapedString(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                                  uint64_t(bytes.size()), outline.baseStyle());
    }
    double baseSize() const { return outline.baseStyle()->valueForAttribute(VSStyleAttribute::fontSize()).toDouble(); }
    QColor baseColor() const {
        return outline.baseStyle()->valueForAttribute(VSStyleAttribute::fontFillColor()).value<QColor>();
    }
    // Reads one attribute at one character. An attribute that is not set comes back as an invalid
    // QVariant, which toInt() turns into 0.
    static QVariant at(const TLTextStoragePtr& text, const QString& key, int index) {
        return text->attributedString().attribute(key, index);
    }

    TLOutline outline;
};

// Serves both tables. The refusal test leaves the text empty because it looks at nothing but the
// result being null.
struct TextCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

} // namespace

TEST_F(MOREEscapeTest, EscapesThatAddOrSkipGiveTheText) {
    // An escape's own length counts from the escape byte: two bytes of escape and code, two of
    // length and "zz" make the 6 given for '9'. '0' and '5' skip four further bytes, '-' none. The
    // zero byte case states its size of 5 because the array would otherwise end at the zero, and
    // its literal is split so that the "1" is not read as part of the hex escape.
    const TextCase cases[] = {
        {"tab and line break stay in the row", "a" + esc::tab() + "b" + esc::lineBreak() + "c",
         QString::fromUtf8("a\tb\nc")},
        {"'-', '0' and '2'..'7' do nothing",
         "a" + esc::code('-') + "b" + esc::code('0') + "1234" + "c" + esc::code('5') + "xxxx" + "d",
         QString::fromUtf8("abcd")},
        {"other codes 0x40..0x77 skip two bytes", "a" + esc::code('B') + "b" + esc::code('w') + "c",
         QString::fromUtf8("abc")},
        {"'9'..'?' and 'x'..0x7F skip their own length",
         "a" + esc::code('9') + u16(6) + "zz" + "b" + esc::code('x') + u16(4) + "c" + esc::code('\x7F') + u16(5) + "q" +
             "d",
         QString::fromUtf8("abcd")},
        {"a picture of size 14 adds nothing", "a" + esc::noPicture() + "b", QString::fromUtf8("ab")},
        {"Mac Roman", "caf\x8E \xA5 \xD0", QString::fromUtf8("café • –")},
        {"after a zero byte the rest is literal",
         QByteArray("a\0b\x1B"
                    "1",
                    5),
         QStringLiteral("a") + QChar(0) +
             QStringLiteral("b\x1B"
                            "1")},
        {"empty", QByteArray(), QString()},
    };
    for (const TextCase& c : cases) {
        const TLTextStoragePtr text = decode(c.bytes);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(text->string(), c.text) << c.name;
    }
}

TEST_F(MOREEscapeTest, FontSizesNestAndTheBaseSizeIsNeverDropped) {
    // If the base size were 18 as well, the nested size could not be told from the base and the
    // test would prove nothing.
    ASSERT_NE(baseSize(), 18.0);
    // The first end returns "c" to the base size. The second has no open size to close and must
    // leave the base in place for "d", and a size of 0 does not change "e".
    const TLTextStoragePtr text = decode("a" + esc::fontSize(18) + "b" + esc::endFontSize() + "c" + esc::endFontSize() +
                                         "d" + esc::fontSize(0) + "e");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("abcde"));
    const double expected[] = {baseSize(), 18, baseSize(), baseSize(), baseSize()};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(text, kit::TextAttribute::FontSize, i).toDouble(), expected[i]) << i;
}

TEST_F(MOREEscapeTest, ColoursNestAndSuperscriptsSwitch) {
    // "r" alone is coloured. The first end brings "b" back to the base colour, and the surplus one
    // before "c" must not remove it.
    const TLTextStoragePtr text =
        decode("k" + esc::color(65535, 0, 32768) + "r" + esc::endColor() + "b" + esc::endColor() + "c" +
               esc::code('A') + "u" + esc::code('L') + "d" + esc::code('a') + "p");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->string(), QStringLiteral("krbcudp"));
    const QColor red = at(text, kit::TextAttribute::ForegroundColor, 1).value<QColor>();
    EXPECT_DOUBLE_EQ(red.redF(), 1.0);
    EXPECT_DOUBLE_EQ(red.greenF(), 0.0);
    // Components run from 0 to 65535, so 32768 comes out at about 0.50001. The tolerance leaves
    // room for the rounding of a stored colour.
    EXPECT_NEAR(red.blueF(), 32768 / 65535.0, 1e-4);
    EXPECT_EQ(red.alphaF(), 1.0);
    for (int i : {0, 2, 3})
        EXPECT_EQ(at(text, kit::TextAttribute::ForegroundColor, i).value<QColor>().rgba(), baseColor().rgba()) << i;
    // 'A' raises the "u", 'L' lowers the "d", and 'a' puts the "p" back on the line. Each code
    // replaces the one before, with no end escape between them.
    EXPECT_EQ(at(text, kit::TextAttribute::Superscript, 4).toInt(), 1);
    EXPECT_EQ(at(text, kit::TextAttribute::Superscript, 5).toInt(), -1);
    EXPECT_EQ(at(text, kit::TextAttribute::Superscript, 6).toInt(), 0);
}

TEST_F(MOREEscapeTest, EscapesThatDoNotAdvanceOrRunPastTheTextEndTheBlock) {
    // An own length below the bytes of the escape itself, such as 0, would keep a reader on the
    // same spot, while 40 leads past the end. For pictures, size 14 is accepted in the first test
    // but 0, 15 and 400 are refused here.
    const TextCase cases[] = {
        {"an escape byte at the end", "a\x1B", {}},
        {"a font size cut short", "a" + esc::code('1') + u16(12), {}},
        {"an own length of 0", "a" + esc::code('9') + u16(0) + "b", {}},
        {"an own length of 1", "a" + esc::code('x') + u16(1) + "b", {}},
        {"an own length past the text", "a" + esc::code('9') + u16(40) + "b", {}},
        {"a colour shorter than its components", "a" + esc::color(1, 2, 3, 6), {}},
        {"a picture of size 0", "a" + esc::code('\xF9') + u32(0) + QByteArray(10, 0), {}},
        {"a picture of size 15", "a" + esc::code('\xF9') + u32(15) + QByteArray(14, 0), {}},
        {"a picture past the text", "a" + esc::code('\xF9') + u32(400) + QByteArray(20, 0), {}},
    };
    // Each block starts with a readable "a", so a null result also shows that text decoded before
    // the bad escape is not handed back.
    for (const TextCase& c : cases)
        EXPECT_FALSE(decode(c.bytes)) << c.name;
}
