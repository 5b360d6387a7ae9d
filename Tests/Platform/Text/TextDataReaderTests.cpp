/*
 * Turns raw bytes or file wrappers into attributed text by first recognising their format. A table
 * of samples runs through detection and then reading, and a second test checks that the folder and
 * flattened forms of RTFD give the same text.
 */
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextDataReader.h"

#include "Tests/Platform/Text/TextTestSupport.h"

using namespace kit;

TEST(TextDataReader, DetectsAndReadsEachFormat) {
    const AttributedString bold(QStringLiteral("x"), {{TextAttribute::FontWeight, 700}});
    struct Case {
        const char* name;
        QByteArray data;
        TextDataFormat format;
        QString text;
    };
    // The RTF sample has leading spaces, which detection must skip, and the space after \b ends
    // the control word, leaving "ab". A tag in the middle of a sentence does not make it HTML. The
    // UTF-16 sample needs an explicit length because it contains a zero byte. Byte 8E alone is not
    // valid UTF-8, so that sample is read as Mac Roman.
    const Case cases[] = {
        {"rtf", "  {\\rtf1 a\\b b}", TextDataFormat::Rtf, QStringLiteral("ab")},
        {"flattened rtfd", Rtfd::flattened(bold), TextDataFormat::FlattenedRtfd, QStringLiteral("x")},
        {"html", "<!DOCTYPE html><p>h\xc3\xa9</p>", TextDataFormat::Html, QStringLiteral("h\u00e9")},
        {"utf-8 text", "caf\xc3\xa9 <b>", TextDataFormat::PlainText, QStringLiteral("caf\u00e9 <b>")},
        {"utf-16 text", QByteArray("\xff\xfe\x61\x00", 4), TextDataFormat::PlainText, QStringLiteral("a")},
        {"mac roman text", "caf\x8e", TextDataFormat::PlainText, QStringLiteral("caf\u00e9")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectTextDataFormat(c.data), c.format) << c.name;
        Error error;
        EXPECT_EQ(attributedStringFromData(c.data, &error).string(), c.text) << c.name;
        EXPECT_TRUE(error.isNull()) << c.name;
    }
    Error error;
    // Data that starts like RTF but is damaged gives an error and does not fall back to plain
    // text.
    EXPECT_TRUE(attributedStringFromData("{\\rtf1 unclosed", &error).isEmpty());
    EXPECT_FALSE(error.isNull());
}

TEST(TextDataReader, RtfdFileWrappers) {
    AttributedString text(QStringLiteral("a"));
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("n.txt"), QByteArray("note"))));
    const auto wrapper = Rtfd::fileWrapper(text);
    ASSERT_TRUE(wrapper->isDirectory());
    // Uppercase sorts before lowercase, so TXT.rtf comes first.
    EXPECT_EQ(wrapper->fileWrappers().keys(), (QStringList{QStringLiteral("TXT.rtf"), QStringLiteral("n.txt")}));
    Error error;
    EXPECT_EQ(Rtfd::fromFileWrapper(*wrapper, &error), text);
    // A regular file holding the flattened form reads the same.
    const auto flat = FileWrapper::regularFileWithContents(Rtfd::flattened(text), QStringLiteral("x.rtfd"));
    EXPECT_EQ(Rtfd::fromFileWrapper(*flat, &error), text);
    EXPECT_TRUE(error.isNull());
}
