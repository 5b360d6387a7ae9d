/*
 * Checks that attributed text written as RTF or RTFD reads back equal to what was written. A list
 * of named features feeds three of the tests: one takes each through plain RTF unless it is marked
 * for RTFD alone, one takes each through the in-memory RTFD forms, and one compares the RTF bytes
 * of selected features with stored files. Equality after a round trip would still hold if writer
 * and reader changed in step, so the stored bytes and a styled sample file tie each side down
 * separately. The other tests build their own text for disk folders, ranges, dropped attachments
 * and very wide tables. Each feature is built anew by its function, so the tests share no text.
 */
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/Rtfd.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

using namespace kit;

namespace {

// Runs the callback once on a default style and wraps the result in a QVariant, the form in which
// attribute values are stored. Fields the callback leaves alone keep their defaults, so a case
// lists only the settings it is about.
QVariant paragraph(std::function<void(ParagraphStyle&)> configure) {
    ParagraphStyle style;
    configure(style);
    return QVariant::fromValue(style);
}

// A 4x3 PNG, fixed so that the golden files do not depend on the image encoder.
QByteArray pngData() {
    // The golden file for the picture case is written from these bytes, so changing them means
    // rewriting that file too.
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000004000000030806000000b4f4aec600000009704859730000"
                               "0ec400000ec401952b0e1b0000001549444154089963e41291fbcf80049818d0008600003b0501410e3dd6"
                               "5b0000000049454e44ae426082");
}

// Two-by-two table with "A", "B" / "C", "D" and, when wide, a first row spanning both columns.
AttributedString table(bool wide) {
    // The cells all point to this one TextTable, which is what makes them parts of the same table.
    // The 2 matches the columns used below, 0 and 1.
    auto shared = std::make_shared<TextTable>(TextTable{2});
    AttributedString text(QStringLiteral("Before\n"));
    // Adds one cell as one paragraph: the closing newline carries the same style as the content,
    // so the paragraph belongs to the cell as a whole. Cells are appended row by row, left to
    // right.
    auto cell = [&](const QString& content, int row, int column, int columnSpan) {
        ParagraphStyle style;
        style.textBlocks.append(TextTableBlock{shared, row, 1, column, columnSpan});
        text.append(AttributedString(content + u'\n', {{TextAttribute::ParagraphStyle, QVariant::fromValue(style)}}));
    };
    if (wide) {
        // Starts at column 0 and spans 2 columns, so it fills row 0 by itself and the next cell is
        // C at row 1, column 0.
        cell(QStringLiteral("Wide"), 0, 0, 2);
    } else {
        cell(QStringLiteral("A"), 0, 0, 1);
        cell(QStringLiteral("B"), 0, 1, 1);
    }
    cell(QStringLiteral("C"), 1, 0, 1);
    cell(QStringLiteral("D"), 1, 1, 1);
    // Carries no paragraph style, so the table has to end before this text. A reader that left it
    // in the last cell would return a different string of attributes.
    text.append(AttributedString(QStringLiteral("After")));
    return text;
}

struct Feature {
    // Labels failures, and also selects the case and forms the file name in the golden test, so
    // renaming a feature means changing the list there and the stored file's name.
    const char* name;
    // Called by each test that needs the text, so every use gets its own copy.
    std::function<AttributedString()> make;
    bool rtfdOnly = false; // plain RTF carries no files but pictures
};

// An RTFD attachment holding an RTFD that holds a folder: each level a folder inside the one before.
AttributedString nestedRtfd() {
    // Built from the inside out, because each level needs the finished content of the one below
    // it: folder, then inner text, then package, then outer text.
    TextAttachment innermost;
    innermost.setFileName(QStringLiteral("Notes"));
    // Keys are paths relative to the folder, with slashes for subfolders. A key ending in a slash
    // stands for an empty folder, which no file path could bring into being; the disk test checks
    // that it becomes a directory.
    innermost.setFolderFiles({{QStringLiteral("a.txt"), "one"},
                              {QStringLiteral("Sub/b.txt"), "two"},
                              {QStringLiteral("Empty/"), QByteArray()}});
    // These six characters put the folder attachment at index 6, where the disk test looks it up.
    // Changing the text moves that index.
    AttributedString inner(QStringLiteral("inner "), {{TextAttribute::Italic, true}});
    inner.append(AttributedString::fromAttachment(innermost));
    inner.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("image.png"), pngData())));
    // The package is itself a folder attachment whose files are the RTFD form of the inner text,
    // so both attachments must be in the inner text before its file map is taken.
    TextAttachment package;
    package.setFileName(QStringLiteral("Inner.rtfd"));
    package.setFolderFiles(Rtfd::fileMap(inner));
    // An attachment with an empty file map is still a folder, not a file without content; on disk
    // it has to appear as a directory.
    TextAttachment empty;
    empty.setFileName(QStringLiteral("Nothing"));
    empty.setFolderFiles({});
    AttributedString text(QStringLiteral("outer "));
    text.append(AttributedString::fromAttachment(package));
    text.append(AttributedString::fromAttachment(empty));
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("plain.txt"), "file")));
    return text;
}

// Every value is one the reader produces, so that text -> RTF -> text is the identity.
QList<Feature> features() {
    return {
        {"plain", [] { return AttributedString(QStringLiteral("Hello, world")); }},
        {"fonts",
         [] {
             // The sizes fit RTF's half-point font sizes: 12 is 24 half-points and 18.5 is 37. A
             // size such as 18.3 has no whole number of half-points.
             AttributedString text(
                 QStringLiteral("Helvetica "),
                 {{TextAttribute::FontFamily, QStringLiteral("Helvetica")}, {TextAttribute::FontSize, 12.0}});
             text.append(
                 AttributedString(QStringLiteral("Times"), {{TextAttribute::FontFamily, QStringLiteral("Times")},
                                                            {TextAttribute::FontSize, 18.5}}));
             // Has no font attributes after a run that has them, so the reader must return it bare
             // and not let Times at 18.5 run on.
             text.append(AttributedString(QStringLiteral(" none")));
             return text;
         }},
        {"weight and italic",
         [] {
             AttributedString text(QStringLiteral("bold"), {{TextAttribute::FontWeight, 700}});
             text.append(AttributedString(QStringLiteral("italic"), {{TextAttribute::Italic, true}}));
             // Sets both attributes in one run after each has appeared alone, so bold and italic
             // must be switched independently of each other.
             text.append(AttributedString(QStringLiteral("both"),
                                          {{TextAttribute::FontWeight, 700}, {TextAttribute::Italic, true}}));
             return text;
         }},
        {"underline and strike-through styles",
         [] {
             AttributedString text;
             // Combines line styles with patterns and with the by-word flag through bitwise or, so
             // a reader has to restore the whole combined value and not just the line style.
             const int styles[] = {UnderlineStyle::Single,
                                   UnderlineStyle::Double,
                                   UnderlineStyle::Thick,
                                   UnderlineStyle::Single | UnderlineStyle::PatternDot,
                                   UnderlineStyle::Single | UnderlineStyle::PatternDashDotDot,
                                   UnderlineStyle::Thick | UnderlineStyle::PatternDash,
                                   UnderlineStyle::Single | UnderlineStyle::ByWord};
             // The number of the style is part of the text, so a mismatch shows which style was
             // lost.
             for (const int style : styles)
                 text.append(AttributedString(QStringLiteral("u%1 ").arg(style), {{TextAttribute::Underline, style}}));
             text.append(
                 AttributedString(QStringLiteral("coloured"), {{TextAttribute::Underline, UnderlineStyle::Single},
                                                               {TextAttribute::UnderlineColor, QColor(1, 2, 3)}}));
             text.append(
                 AttributedString(QStringLiteral("struck"), {{TextAttribute::Strikethrough, UnderlineStyle::Single}}));
             text.append(
                 AttributedString(QStringLiteral("twice"), {{TextAttribute::Strikethrough, UnderlineStyle::Double}}));
             return text;
         }},
        {"colours",
         [] {
             // Red returns in the last run after another foreground and a background have been
             // used. The background must end with the middle run, and the same red must be found
             // again.
             AttributedString text(QStringLiteral("red"), {{TextAttribute::ForegroundColor, QColor(255, 0, 0)}});
             text.append(AttributedString(QStringLiteral("on yellow"),
                                          {{TextAttribute::ForegroundColor, QColor(0, 0, 128)},
                                           {TextAttribute::BackgroundColor, QColor(255, 255, 0)}}));
             text.append(
                 AttributedString(QStringLiteral("red again"), {{TextAttribute::ForegroundColor, QColor(255, 0, 0)}}));
             return text;
         }},
        {"super- and subscript, baseline",
         [] {
             // The sign gives the direction: 1 raises and -1 lowers, and the offsets 2.5 and -3.0
             // work likewise. In half-points, the unit of RTF's up and down controls, they are 5
             // and 6.
             AttributedString text(QStringLiteral("x"));
             text.append(AttributedString(QStringLiteral("2"), {{TextAttribute::Superscript, 1}}));
             text.append(AttributedString(QStringLiteral("i"), {{TextAttribute::Superscript, -1}}));
             text.append(AttributedString(QStringLiteral("up"), {{TextAttribute::BaselineOffset, 2.5}}));
             text.append(AttributedString(QStringLiteral("down"), {{TextAttribute::BaselineOffset, -3.0}}));
             return text;
         }},
        {"links",
         [] {
             // The first address holds an encoded quotation mark and braces. Braces delimit groups
             // in RTF and quotation marks enclose a field's address, so a writer that copied or
             // decoded them carelessly would break the link.
             AttributedString text(QStringLiteral("see "));
             text.append(
                 AttributedString(QStringLiteral("this page"),
                                  {{TextAttribute::Link, QUrl(QStringLiteral("https://example.org/a%22b?q={x}"))}}));
             // Plain text between two links shows that the first link ends where its text does.
             text.append(AttributedString(QStringLiteral(" and "), {}));
             text.append(AttributedString(QStringLiteral("bold link"),
                                          {{TextAttribute::Link, QUrl(QStringLiteral("mailto:someone@example.org"))},
                                           {TextAttribute::FontWeight, 700}}));
             return text;
         }},
        {"paragraph styles",
         [] {
             AttributedString text;
             text.append(AttributedString(QStringLiteral("centred\n"),
                                          {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) {
                                                s.alignment = TextAlignment::Center;
                                            })}}));
             // Sets the indents and both spacings to different values, so that two fields swapped
             // by the writer or reader cannot go unnoticed.
             text.append(AttributedString(QStringLiteral("indented\n"),
                                          {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) {
                                                s.alignment = TextAlignment::Justified;
                                                s.headIndent = 36;
                                                s.firstLineHeadIndent = 18;
                                                s.tailIndent = -12;
                                                s.paragraphSpacingBefore = 3;
                                                s.paragraphSpacing = 6.5;
                                            })}}));
             // Has no paragraph style after a heavily styled paragraph, so every indent and
             // spacing must be reset before it.
             text.append(AttributedString(QStringLiteral("plain\n")));
             // Uses one stop of each of three alignments. RTF measures tab positions in twentieths
             // of a point, so 150.5 is the whole number 3010.
             text.append(AttributedString(QStringLiteral("a\tb\tc\n"),
                                          {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) {
                                                s.alignment = TextAlignment::Left;
                                                s.tabStops = {{TextAlignment::Left, 28},
                                                              {TextAlignment::Right, 100},
                                                              {TextAlignment::Center, 150.5}};
                                            })}}));
             text.append(AttributedString(
                 QStringLiteral("spaced\n"),
                 {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) { s.lineHeightMultiple = 1.5; })}}));
             // Equal minimum and maximum heights make the line height exact, unlike the multiple
             // in the paragraph before.
             text.append(AttributedString(QStringLiteral("exact"),
                                          {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) {
                                                s.alignment = TextAlignment::Right;
                                                s.minimumLineHeight = 14;
                                                s.maximumLineHeight = 14;
                                            })}}));
             return text;
         }},
        {"paragraph spacing and tabs",
         [] {
             AttributedString text(QStringLiteral("1.5\t22.75\n"),
                                   {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) {
                                         s.lineSpacing = 4;
                                         s.defaultTabInterval = 36;
                                         s.tailIndent = 300; // from the leading margin
                                         // The extra flag is set on the first stop only, though
                                         // both are right-aligned, so it has to come back on the
                                         // stop at 72 and not on the one at 144.
                                         s.tabStops = {{TextAlignment::Right, 72, true}, {TextAlignment::Right, 144}};
                                     })}});
             // Here the tail indent is negative, while the paragraph above has a positive one. The
             // sign decides which margin it counts from, so both forms need to survive.
             text.append(AttributedString(QStringLiteral("narrow"),
                                          {{TextAttribute::ParagraphStyle, paragraph([](ParagraphStyle& s) {
                                                s.tailIndent = -24;
                                                s.lineSpacing = 1.5;
                                            })}}));
             return text;
         }},
        {"weights and translucent colours",
         [] {
             // Weights other than 700 need more than RTF's plain bold switch, which is either on
             // or off. Plain bold comes last, after 900, so that it must be told apart from a
             // heavier weight.
             AttributedString text(QStringLiteral("light"), {{TextAttribute::FontWeight, 300}});
             text.append(AttributedString(QStringLiteral("semibold"), {{TextAttribute::FontWeight, 600}}));
             text.append(AttributedString(QStringLiteral("black"), {{TextAttribute::FontWeight, 900}}));
             text.append(AttributedString(QStringLiteral("bold"), {{TextAttribute::FontWeight, 700}}));
             // Foreground and background carry different alpha values, 128 and 40. The next run
             // has the same red without transparency, so alpha must be neither dropped here nor
             // carried over there.
             text.append(AttributedString(QStringLiteral("veiled"),
                                          {{TextAttribute::ForegroundColor, QColor(200, 0, 0, 128)},
                                           {TextAttribute::BackgroundColor, QColor(0, 0, 255, 40)}}));
             text.append(AttributedString(QStringLiteral("opaque"),
                                          {{TextAttribute::ForegroundColor, QColor(200, 0, 0)}}));
             return text;
         }},
        {"characters that need escapes",
         [] {
             return AttributedString(QStringLiteral("{braces} \\back\\ tab\there line\u2028break nb\u00a0sp "
                                                    "Gr\u00fc\u00dfe \u2014 \u65e5\u672c \U0001F600\nnext"));
         }},
        {"empty paragraphs", [] { return AttributedString(QStringLiteral("\n\none\n\n")); }},
        {"table", [] { return table(false); }},
        {"table with a spanning cell", [] { return table(true); }},
        {"picture",
         [] {
             // The picture has text on both sides, so its position in the line is checked as well
             // as its content.
             AttributedString text(QStringLiteral("a "));
             text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("image.png"), pngData())));
             text.append(AttributedString(QStringLiteral(" b")));
             return text;
         }},
        {"nested RTFD attachment", nestedRtfd, true},
    };
}

} // namespace

// Failures are recorded with EXPECT, so one broken feature does not keep the later ones from being
// tried. The RTF source is printed with a mismatch, since the texts alone would not show which
// side went wrong.
TEST(RtfRoundTrip, TextThroughRtfAndBack) {
    for (const Feature& feature : features()) {
        if (feature.rtfdOnly)
            continue;
        const AttributedString original = feature.make();
        const QByteArray rtf = rtfFromAttributedString(original);
        Error error;
        const AttributedString back = attributedStringFromRtf(rtf, &error);
        EXPECT_TRUE(error.isNull()) << feature.name;
        EXPECT_EQ(back, original) << feature.name << "\n" << rtf.toStdString();
    }
}

TEST(RtfRoundTrip, TextThroughRtfdAndBack) {
    for (const Feature& feature : features()) {
        const AttributedString original = feature.make();
        Error error;
        // The same text goes through three forms of the package: a map of files, one flattened
        // block of bytes and a file wrapper. Each is compared with the original and not with
        // another form, so a failure names the form concerned.
        EXPECT_EQ(Rtfd::fromFileMap(Rtfd::fileMap(original), &error), original) << feature.name;
        EXPECT_EQ(Rtfd::fromFlattened(Rtfd::flattened(original), &error), original) << feature.name;
        EXPECT_EQ(Rtfd::fromFileWrapper(*Rtfd::fileWrapper(original), &error), original) << feature.name;
        EXPECT_TRUE(error.isNull()) << feature.name;
    }
}

// The package on disk: folders inside the RTFD, the inner RTFD readable on its own.
TEST(RtfRoundTrip, NestedRtfdThroughAFolderOnDisk) {
    // The directory and everything written to it are removed when this object goes out of scope.
    // The package path inside it does not exist until writeFolder creates it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("outer.rtfd"));
    Error error;
    // An ASSERT, because each later check reads what this call wrote.
    ASSERT_TRUE(Rtfd::writeFolder(nestedRtfd(), path, &error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/Inner.rtfd/Notes/Empty")).isDir());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/Nothing")).isDir());
    EXPECT_EQ(test::readFile(path + QStringLiteral("/Inner.rtfd/Notes/Sub/b.txt")), QByteArray("two"));
    // A second call builds the expected text afresh, so the comparison is by content and not by
    // identity.
    EXPECT_EQ(Rtfd::readFolder(path, &error), nestedRtfd());
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    // Opens the attached package directly from its own folder, which works only if it was written
    // as a complete RTFD.
    const AttributedString inner = Rtfd::readFolder(path + QStringLiteral("/Inner.rtfd"), &error);
    EXPECT_TRUE(inner.attachment(6).isFolder());
    EXPECT_EQ(inner.attachment(6).folderFiles().value(QStringLiteral("a.txt")), QByteArray("one"));
}

TEST(RtfRoundTrip, WritesOnlyTheRequestedRange) {
    AttributedString text(QStringLiteral("skip "));
    text.append(AttributedString(QStringLiteral("keep"), {{TextAttribute::FontWeight, 700}}));
    text.append(AttributedString(QStringLiteral(" skip")));
    // The range is a start and a length: "skip " fills positions 0 to 4, so (5, 4) covers 5 to 8,
    // exactly "keep". The result must have its bold weight and nothing of its neighbours.
    const AttributedString back = attributedStringFromRtf(rtfFromAttributedString(text, TextRange(5, 4)));
    EXPECT_EQ(back, AttributedString(QStringLiteral("keep"), {{TextAttribute::FontWeight, 700}}));
}

// The attachment takes a character of its own in the text, so getting "ab" shows that this
// placeholder goes along with the file.
TEST(RtfRoundTrip, PlainRtfDropsNonImageAttachments) {
    AttributedString text(QStringLiteral("a"));
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("notes.txt"), QByteArray("hello"))));
    text.append(AttributedString(QStringLiteral("b")));
    EXPECT_EQ(attributedStringFromRtf(rtfFromAttributedString(text)).string(), QStringLiteral("ab"));
}

// The writer's bytes are stable; set TANDREL_UPDATE_GOLDEN=1 to rewrite the files after a deliberate change.
TEST(RtfRoundTrip, WriterMatchesGoldenFiles) {
    const QString dir = test::textTestDir() + QStringLiteral("/golden");
    // The function gives 0 for a variable that is unset or not a number, so a normal run compares
    // and does not write.
    const bool update = qEnvironmentVariableIntValue("TANDREL_UPDATE_GOLDEN") == 1;
    // These must equal feature names exactly. The loop goes over the features, so a name that
    // matches none adds no comparison.
    const char* golden[] = {
        "fonts",  "colours", "links", "paragraph styles", "characters that need escapes", "table with a spanning cell",
        "picture", "paragraph spacing and tabs", "weights and translucent colours"};
    for (const Feature& feature : features()) {
        // Compares the characters with qstrcmp, since == on two const char pointers would compare
        // addresses.
        if (std::find_if(std::begin(golden), std::end(golden),
                         [&](const char* n) { return qstrcmp(n, feature.name) == 0; }) == std::end(golden))
            continue;
        // Spaces become hyphens, so "paragraph styles" is stored as paragraph-styles.rtf.
        const QString path =
            dir + u'/' + QString::fromLatin1(feature.name).replace(u' ', u'-') + QStringLiteral(".rtf");
        const QByteArray rtf = rtfFromAttributedString(feature.make());
        if (update) {
            // Opening for writing empties an existing file but does not create a missing
            // directory, so the golden folder must be there already. In this mode nothing is
            // compared.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(rtf);
            continue;
        }
        EXPECT_EQ(rtf, test::readFile(path)) << feature.name;
    }
}

// Text from another program, styled by its style sheet (paragraph styles with bases, character styles), reads with
// its look and keeps it when written again.
TEST(RtfRoundTrip, StyleSheetLookSurvivesReadingAndWriting) {
    Error error;
    const AttributedString text =
        attributedStringFromRtf(test::readFile(test::textTestDir() + QStringLiteral("/data/styled-by-a-style-sheet.rtf")),
                                &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    // Adds the font shared by all runs to the attributes given. The map is taken by value, so the
    // caller's stays unchanged, and the double parameter turns arguments such as 18 into the
    // floating-point values used for font sizes.
    const auto font = [](double size, TextAttributes more = {}) {
        more.insert(TextAttribute::FontFamily, QStringLiteral("Helvetica"));
        more.insert(TextAttribute::FontSize, size);
        return more;
    };
    const QVariant heading = paragraph([](ParagraphStyle& s) {
        s.alignment = TextAlignment::Center;
        s.paragraphSpacingBefore = 12;
        s.paragraphSpacing = 6;
    });
    // Differs from the heading in alignment alone; the spacing of 12 and 6 is the same.
    const QVariant section = paragraph([](ParagraphStyle& s) {
        s.alignment = TextAlignment::Left;
        s.paragraphSpacingBefore = 12;
        s.paragraphSpacing = 6;
    });
    const QVariant body = paragraph([](ParagraphStyle& s) { s.alignment = TextAlignment::Left; });
    AttributedString expected(QStringLiteral("Title\n"), font(18, {{TextAttribute::FontWeight, 700},
                                                                   {TextAttribute::ParagraphStyle, heading}}));
    expected.append(AttributedString(QStringLiteral("Section\n"),
                                     font(14, {{TextAttribute::FontWeight, 700},
                                               {TextAttribute::Italic, true},
                                               {TextAttribute::ForegroundColor, QColor(0, 0, 128)},
                                               {TextAttribute::ParagraphStyle, section}})));
    expected.append(AttributedString(QStringLiteral("Body with "), font(12, {{TextAttribute::ParagraphStyle, body}})));
    // Only the weight changes within the sentence. The paragraph style stays on every run, because
    // the whole line is one paragraph.
    expected.append(AttributedString(QStringLiteral("strong"), font(12, {{TextAttribute::FontWeight, 700},
                                                                         {TextAttribute::ParagraphStyle, body}})));
    expected.append(AttributedString(QStringLiteral(" and "), font(12, {{TextAttribute::ParagraphStyle, body}})));
    expected.append(AttributedString(QStringLiteral("warning"), font(12, {{TextAttribute::FontWeight, 700},
                                                                          {TextAttribute::ForegroundColor, QColor(200, 0, 0)},
                                                                          {TextAttribute::ParagraphStyle, body}})));
    expected.append(AttributedString(QStringLiteral(" text."), font(12, {{TextAttribute::ParagraphStyle, body}})));
    EXPECT_EQ(text, expected);
    // Compared with the hand-built text and not just with the first reading, so the look must now
    // stand without the original file.
    EXPECT_EQ(attributedStringFromRtf(rtfFromAttributedString(text), &error), expected);
    EXPECT_EQ(Rtfd::fromFlattened(Rtfd::flattened(text), &error), expected);
    EXPECT_TRUE(error.isNull());
}

// Spreadsheet pastes are wider than word-processor tables.
TEST(RtfRoundTrip, WideTablesKeepEveryColumn) {
    auto table = std::make_shared<TextTable>(TextTable{100});
    AttributedString text;
    // Each cell holds its own column number, from 0 to 99, so a column that was lost, merged or
    // moved shows up in the text as well as in the cell's position. No text follows the last cell,
    // so the table must also close properly at the end of the document.
    for (int column = 0; column < 100; ++column) {
        ParagraphStyle style;
        style.textBlocks.append(TextTableBlock{table, 0, 1, column, 1});
        text.append(AttributedString(QString::number(column) + u'\n',
                                     {{TextAttribute::ParagraphStyle, QVariant::fromValue(style)}}));
    }
    Error error;
    EXPECT_EQ(attributedStringFromRtf(rtfFromAttributedString(text), &error), text);
    EXPECT_TRUE(error.isNull());
}
