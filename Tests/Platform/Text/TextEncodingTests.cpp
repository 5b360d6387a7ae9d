/*
 * Decodes and encodes text in many encodings and pins down what happens when it cannot be done.
 * Tables of byte samples cover ordinary text, byte order marks and malformed input; further tests
 * cover unrepresentable characters, the fallback list and unknown names. Strict decoding signals
 * failure with a null string and an Error, which keeps it distinct from an empty text.
 */
#include "Platform/Text/TextEncoding.h"
#include "Platform/Text/TextErrors.h"

#include "Tests/Platform/Text/TextTestSupport.h"

using namespace kit;

namespace {
// Both accented letters exist in UTF-8, Mac Roman and the Latin encodings but have different bytes
// in them, so a mixed-up table shows at once.
const QString Sample = QStringLiteral("caf\u00e9 \u00fc");
}

// Each encoding by identifier: the bytes of a sample, decoded and encoded back.
TEST(TextEncoding, DecodesAndEncodesEachEncoding) {
    struct Case {
        uint32_t identifier;
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Samples with zero bytes are given an explicit length, since a plain literal would stop at
    // the first zero. The windows-1252 sample adds byte 80, the euro sign there, which sets it
    // apart from ISO-8859-1; in ISO-8859-15 the euro is A4 instead.
    const Case cases[] = {
        {EncodingId::UTF8, "UTF-8", "caf\xc3\xa9 \xc3\xbc", Sample},
        {EncodingId::MacRoman, "macintosh", "caf\x8e \x9f", Sample},
        {EncodingId::ISOLatin1, "ISO-8859-1", "caf\xe9 \xfc", Sample},
        {EncodingId::WindowsLatin1, "windows-1252", "caf\xe9 \xfc\x80", Sample + QStringLiteral("\u20ac")},
        {EncodingId::ISOLatin9, "ISO-8859-15", "\xa4", QStringLiteral("\u20ac")},
        {EncodingId::ASCII, "US-ASCII", "plain", QStringLiteral("plain")},
        {EncodingId::WindowsCyrillic, "windows-1251", "\xc4\xe0", QStringLiteral("\u0414\u0430")},
        {EncodingId::ShiftJIS, "Shift_JIS", "\x82\xa0", QStringLiteral("\u3042")},
        {EncodingId::UTF16BE, "UTF-16BE", QByteArray("\x00\x61\x00\xe9", 4), QStringLiteral("a\u00e9")},
        {EncodingId::UTF16LE, "UTF-16LE", QByteArray("\x61\x00\xe9\x00", 4), QStringLiteral("a\u00e9")},
        {EncodingId::UTF32LE, "UTF-32LE", QByteArray("\x61\x00\x00\x00", 4), QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        const TextEncoding encoding = TextEncoding::fromIdentifier(c.identifier);
        ASSERT_TRUE(encoding.isValid()) << c.name;
        EXPECT_EQ(encoding.name(), QString::fromLatin1(c.name));
        // Looking up the name must lead back to the same encoding the identifier gave.
        EXPECT_EQ(TextEncoding::fromName(QString::fromLatin1(c.name)), encoding) << c.name;
        Error error;
        EXPECT_EQ(encoding.decode(c.bytes, &error), c.text) << c.name;
        // Encoding must reproduce the sample bytes exactly, so the explicit UTF-16 and UTF-32 byte
        // orders may not add a mark of their own.
        EXPECT_EQ(encoding.encode(c.text, &error), c.bytes) << c.name;
        EXPECT_TRUE(error.isNull()) << c.name;
    }
}

TEST(TextEncoding, ByteOrderMarks) {
    struct Case {
        const char* name;
        uint32_t identifier;
        QByteArray bytes;
    };
    const QString expected = QStringLiteral("a\u00e9");
    // The UTF-8 literal is split because a hex escape takes all hex digits that follow, so the
    // letter a would be swallowed by \xbf. The UTF-32 mark begins with the same two bytes as the
    // little-endian UTF-16 one, FF FE; here the requested identifier decides how they are read.
    const Case cases[] = {
        {"UTF-16 little-endian BOM", EncodingId::UTF16, QByteArray("\xff\xfe\x61\x00\xe9\x00", 6)},
        {"UTF-16 big-endian BOM", EncodingId::UTF16, QByteArray("\xfe\xff\x00\x61\x00\xe9", 6)},
        {"UTF-16 without BOM is big-endian", EncodingId::UTF16, QByteArray("\x00\x61\x00\xe9", 4)},
        {"UTF-8 BOM is dropped", EncodingId::UTF8,
         QByteArray("\xef\xbb\xbf"
                    "a\xc3\xa9")},
        {"UTF-16LE drops its own BOM", EncodingId::UTF16LE, QByteArray("\xff\xfe\x61\x00\xe9\x00", 6)},
        {"UTF-32 little-endian BOM", EncodingId::UTF32,
         QByteArray("\xff\xfe\x00\x00\x61\x00\x00\x00\xe9\x00\x00\x00", 12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextEncoding::fromIdentifier(c.identifier).decode(c.bytes), expected) << c.name;
    // Both bytes of the mark are needed; a single FF is too short to count.
    EXPECT_TRUE(hasUtf16ByteOrderMark(QByteArray("\xff\xfe", 2)));
    EXPECT_FALSE(hasUtf16ByteOrderMark(QByteArray("\xff", 1)));
    // The "with BOM" identifiers write one.
    EXPECT_EQ(TextEncoding::fromIdentifier(EncodingId::UTF16).encode(QStringLiteral("a")),
              QByteArray("\xfe\xff\x00\x61", 4));
}

TEST(TextEncoding, StrictDecodingFailsOnMalformedBytes) {
    struct Case {
        const char* name;
        uint32_t identifier;
        QByteArray bytes;
    };
    // Each sample is broken in its own way: E9 opens a three-byte UTF-8 sequence that never
    // continues, three bytes cannot form whole UTF-16 units, D800 is followed by an ordinary
    // letter instead of a low surrogate, and 82 is a Shift JIS lead byte without its second byte.
    const Case cases[] = {
        {"invalid UTF-8", EncodingId::UTF8, "caf\xe9"},
        {"odd UTF-16", EncodingId::UTF16LE, QByteArray("\x61\x00\x62", 3)},
        {"lone surrogate", EncodingId::UTF16BE, QByteArray("\xd8\x00\x00\x61", 4)},
        {"8-bit in ASCII", EncodingId::ASCII, "caf\xe9"},
        {"unmapped in Shift JIS", EncodingId::ShiftJIS, "\x82"},
    };
    // isNull is used here and not isEmpty, because callers can tell a failure from an empty text
    // only that way.
    for (const Case& c : cases) {
        Error error;
        EXPECT_TRUE(TextEncoding::fromIdentifier(c.identifier).decode(c.bytes, &error).isNull()) << c.name;
        EXPECT_EQ(error.code(), TextErrorCode::FileReadInapplicableStringEncoding) << c.name;
    }
    // Empty input is an empty text, not a failure.
    EXPECT_FALSE(TextEncoding::utf8().decode(QByteArray()).isNull());
    EXPECT_FALSE(TextEncoding::fromIdentifier(EncodingId::MacRoman).decode(QByteArray()).isNull());
}

TEST(TextEncoding, EncodingUnrepresentableTextIsAnError) {
    Error error;
    // One unsuitable character makes the whole result empty, so "ok " is not returned as a partial
    // result. The error names the character that failed.
    EXPECT_TRUE(
        TextEncoding::fromIdentifier(EncodingId::MacRoman).encode(QStringLiteral("ok \u65e5"), &error).isEmpty());
    EXPECT_EQ(error.code(), TextErrorCode::FileWriteInapplicableStringEncoding);
    EXPECT_EQ(error.userInfo().value(QStringLiteral("UnrepresentableCharacter")).toString(), QStringLiteral("\u65e5"));
    EXPECT_FALSE(TextEncoding::fromIdentifier(EncodingId::ASCII).canEncode(QStringLiteral("\u00e9")));
    EXPECT_TRUE(TextEncoding::fromIdentifier(EncodingId::MacRoman).canEncode(Sample));
    error = Error();
    // A lone surrogate is not a valid character, so even UTF-8 must refuse to encode it.
    TextEncoding::utf8().encode(QString(QChar(0xd800)), &error);
    EXPECT_EQ(error.code(), TextErrorCode::FileWriteInapplicableStringEncoding);
}

// The importers' order: preferred, UTF-16 when marked, UTF-8, then Mac Roman which takes any bytes.
TEST(TextEncoding, FallbackCascade) {
    // The second entry is an invalid encoding and is passed over. "plain" fits ASCII and stops
    // there, C3 A9 fails ASCII but is valid UTF-8, and 8E fails both and is left to Mac Roman.
    const QList<TextEncoding> cascade = {TextEncoding::fromIdentifier(EncodingId::ASCII), TextEncoding(),
                                         TextEncoding::utf8(), TextEncoding::fromIdentifier(EncodingId::MacRoman)};
    TextEncoding used;
    EXPECT_EQ(decodeWithFallback("plain", cascade, &used), QStringLiteral("plain"));
    EXPECT_EQ(used.identifier(), EncodingId::ASCII);
    EXPECT_EQ(decodeWithFallback("caf\xc3\xa9", cascade, &used), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(used.identifier(), EncodingId::UTF8);
    EXPECT_EQ(decodeWithFallback("caf\x8e", cascade, &used), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(used.identifier(), EncodingId::MacRoman);

    Error error;
    // With no catch-all at the end of the list the decoding can fail. The encoding left in used by
    // the previous call must then be reset to an invalid one.
    EXPECT_TRUE(decodeWithFallback("caf\xe9", {TextEncoding::utf8()}, &used, &error).isNull());
    EXPECT_FALSE(used.isValid());
    EXPECT_EQ(error.code(), TextErrorCode::FileReadInapplicableStringEncoding);
}

TEST(TextEncoding, UnknownNamesAndIdentifiersAreInvalid) {
    EXPECT_FALSE(TextEncoding::fromIdentifier(EncodingId::Invalid).isValid());
    EXPECT_FALSE(TextEncoding::fromIdentifier(0x12345).isValid());
    EXPECT_FALSE(TextEncoding::fromName(QStringLiteral("no-such-charset")).isValid());
    // Common aliases lead to the same encodings as the standard names.
    EXPECT_EQ(TextEncoding::fromName(QStringLiteral("latin1")).identifier(), EncodingId::ISOLatin1);
    EXPECT_EQ(TextEncoding::fromName(QStringLiteral("cp1251")).identifier(), EncodingId::WindowsCyrillic);
    Error error;
    // Decoding with an invalid encoding is reported as an error, so callers need not check isValid
    // first to avoid mistaking the result for text.
    EXPECT_TRUE(TextEncoding().decode("x", &error).isNull());
    EXPECT_FALSE(error.isNull());

    const QList<TextEncoding> all = TextEncoding::availableEncodings();
    EXPECT_GT(all.size(), 40);
    for (const TextEncoding& encoding : all)
        EXPECT_FALSE(encoding.localizedName().isEmpty()) << encoding.identifier();
}
