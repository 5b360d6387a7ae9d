/*
 * Runs text, RTF, RTFD, HTML and styled text through the file importer and the pasteboard
 * importer, then compares the outline they fill with a text dump. In the dump each level is
 * indented by two spaces, and column values are separated by a bar. File tests keep their importer
 * after the import, because its editor states are read afterwards; paste tests drop theirs as soon
 * as the paste returns. Both fixtures import into an outline they inherit, so a test that needs a
 * second, empty target makes its own. The preferred encoding is a process-wide user default, which
 * the file fixture resets when a test ends.
 */
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Importer.h"
#include "FileTypes/Text/com_veskgroup_Tandrel_Pasteboard_Text_Importer.h"
#include "Tests/FileTypes/ImportFixture.h"

#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextEncoding.h"

namespace {

const QString EncodingKey = QStringLiteral("TLDefaultStringEncoding");

class TextFileImportTest : public ImportFixture {
protected:
    // Runs after a failed ASSERT too, since the fixture object is destroyed either way. Without
    // the reset, one encoding case would pass its preference on to the tests that run after it.
    ~TextFileImportTest() override { kit::UserDefaults::standard().setValue(EncodingKey, QVariant()); }

    // The importer is held in a member so that a test can still ask it for its editor states once
    // the import is over. A second call replaces it, which ends any reference taken from the first
    // one's states.
    bool import(const QString& type, std::shared_ptr<kit::FileWrapper> wrapper, kit::Error* error = nullptr) {
        m_importer = std::make_unique<com_veskgroup_Tandrel_FileType_Text_Importer>(type, std::move(wrapper), &outline);
        return m_importer->performImport(error);
    }
    // Passes no error pointer, so a test that looks at the error has to call import() itself.
    bool importBytes(const QByteArray& bytes, const QString& type = kit::TypeIdentifiers::PlainText) {
        return import(type, kit::FileWrapper::regularFileWithContents(bytes));
    }
    std::unique_ptr<com_veskgroup_Tandrel_FileType_Text_Importer> m_importer;
};

QByteArray encoded(const QString& text, uint32_t encoding) {
    return kit::TextEncoding::fromIdentifier(encoding).encode(text);
}

// The name becomes the suffix of the generated test name, so it must be unique and made of letters
// and digits.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
    uint32_t preferred; // kit::EncodingId::Invalid: no preference
};

// The two accented letters make the encodings tell apart: é is C3 A9 in UTF-8, E9 in Windows Latin
// 1 and 8E in Mac Roman. The tab makes the second line a child of the first, so a wrongly decoded
// line break or tab shows up as well.
const QString sample = QStringLiteral("caf\u00E9\n\t\u00FCber");
// The literal is split because a hex escape takes in as many hex digits as follow it: the b and e
// of "ber" would otherwise become part of \xBC.
const char* const sampleOutline = "caf\xC3\xA9\n  \xC3\xBC"
                                  "ber";

class TextFileEncodingTest : public TextFileImportTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(TextFileEncodingTest, Decodes) {
    const EncodingCase& c = GetParam();
    // Must happen before the import, which reads the preference while it decodes. Cases without a
    // preference leave the default as the fixture reset it.
    if (c.preferred != kit::EncodingId::Invalid)
        kit::UserDefaults::standard().setValue(EncodingKey, defaultValueForCFStringEncoding(c.preferred));
    ASSERT_TRUE(importBytes(c.bytes));
    EXPECT_EQ(dump(), sampleOutline);
}

using namespace kit::EncodingId;
// Three sources compete for the encoding. A byte order mark wins even against a legacy preference.
// Without a mark the preference is tried, and if it can't decode the bytes, UTF-8 is: the byte C3
// is outside ASCII, so the ASCII preference fails. Bytes that are not UTF-8 either, such as a lone
// 8E, are read as Mac Roman.
INSTANTIATE_TEST_SUITE_P(
    Encodings, TextFileEncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8", encoded(sample, UTF8), Invalid},
        EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" + encoded(sample, UTF8), Invalid},
        EncodingCase{"Utf16LittleEndianWithBom", "\xFF\xFE" + encoded(sample, UTF16LE), Invalid},
        EncodingCase{"Utf16BigEndianWithBom", "\xFE\xFF" + encoded(sample, UTF16BE), Invalid},
        EncodingCase{"Utf16WithoutBomWhenPreferred", encoded(sample, UTF16LE), UTF16LE},
        EncodingCase{"MacRomanWhenNotUtf8", encoded(sample, MacRoman), Invalid},
        EncodingCase{"PreferredLegacyEncoding", encoded(sample, WindowsLatin1), WindowsLatin1},
        EncodingCase{"PreferenceFailsThenUtf8", encoded(sample, UTF8), ASCII},
        // A mark names the encoding: a legacy preference would decode it as the wrong text.
        EncodingCase{"MarkWinsOverLegacyPreference", "\xFF\xFE" + encoded(sample, UTF16LE), WindowsLatin1},
        EncodingCase{"Utf8MarkWinsOverLegacyPreference", "\xEF\xBB\xBF" + encoded(sample, UTF8), MacRoman}),
    [](const auto& info) { return std::string(info.param.name); });

// The tilde stands for a row without text: no bytes still give one row, whereas damaged RTF below
// gives none.
TEST_F(TextFileImportTest, AnEmptyFileIsOneEmptyRow) {
    ASSERT_TRUE(importBytes(QByteArray()));
    EXPECT_EQ(dump(), "~");
}

// The import returns false and leaves the error null, so a caller can't take a null error as a
// sign of success.
TEST_F(TextFileImportTest, AFolderIsNoTextAndSetsNoError) {
    kit::Error error;
    EXPECT_FALSE(import(kit::TypeIdentifiers::PlainText, kit::FileWrapper::directoryWithFileWrappers({}), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(root()->countOfChildren(), 0);
}

// The error argument is read as well as written: what it holds on entry becomes the underlying
// error of the new one.
TEST_F(TextFileImportTest, AnUnknownTypeIsError4WrappingTheEarlierError) {
    kit::Error error = kit::Error::make(QStringLiteral("Earlier"), 1, QStringLiteral("before"));
    EXPECT_FALSE(import(QStringLiteral("public.png"), kit::FileWrapper::regularFileWithContents("x"), &error));
    EXPECT_TRUE(error.is(TLModelErrorDomain, 4));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to load document."));
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("Unknown file type public.png"));
    ASSERT_TRUE(error.underlyingError());
    EXPECT_EQ(error.underlyingError()->domain(), QStringLiteral("Earlier"));
    // The same refusal without an error pointer: there is then nothing to wrap and nowhere to
    // store the result.
    EXPECT_FALSE(import(QStringLiteral("public.png"), kit::FileWrapper::regularFileWithContents("x")));
}

TEST_F(TextFileImportTest, HidesTheStatusColumnAndMarksANewDocument) {
    ASSERT_TRUE(importBytes("a"));
    // An ASSERT, because first() on an empty list is undefined.
    ASSERT_EQ(m_importer->editorStates().size(), 1);
    const auto& state = m_importer->editorStates().first();
    EXPECT_FALSE(state->isStatusColumnVisibleInSchema(schema()));
    EXPECT_TRUE(state->isNewDocument());
}

// A tab before the text nests a row, while a tab after it starts the next column. The widest line
// has three fields, so two columns are added. Their titles are generated: "Qty" and "Aisle" stay
// values of the first row and are not taken as titles.
TEST_F(TextFileImportTest, ColumnsAddedForTabbedValuesComeAfterTheOutlineColumn) {
    ASSERT_TRUE(importBytes("Groceries\tQty\tAisle\n\tApples\t3\n"));
    const auto& state = m_importer->editorStates().first();
    QStringList shown;
    for (const TLColumn* column : schema()->columnsSortedByRankInEditorState(state.get(), false, false))
        shown << column->title();
    EXPECT_EQ(shown, (QStringList{schema()->outlineColumn()->title(), "Column", "Column 2"}));
}

TEST_F(TextFileImportTest, ReadsRtfKeepingItsFormatting) {
    // The tab at the start of the second paragraph nests it under the first, just as in plain
    // text, and the closing \par adds no empty third row.
    ASSERT_TRUE(importBytes("{\\rtf1\\ansi {\\b bold}\\par\\tab child\\par}", kit::TypeIdentifiers::RTF));
    EXPECT_EQ(dump(), "bold\n  child");
    const auto value = root()->childAtIndex(0)->valueForColumn(schema()->outlineColumn()).value<TLTextStoragePtr>();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->attributedString().font(0).bold(), true);
}

// Text that can't be read counts as an empty document and not as a failure: the result is true, no
// error is set and no row is made. The editor state is still set up as for a good file.
TEST_F(TextFileImportTest, DamagedRtfStillCountsAsImported) {
    kit::Error error;
    EXPECT_TRUE(import(kit::TypeIdentifiers::RTF, kit::FileWrapper::regularFileWithContents("{\\rtf1 {{{"), &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(root()->countOfChildren(), 0);
    EXPECT_FALSE(m_importer->editorStates().first()->isStatusColumnVisibleInSchema(schema()));
}

TEST_F(TextFileImportTest, ReadsRtfd) {
    ASSERT_TRUE(import(kit::TypeIdentifiers::RTFD, kit::Rtfd::fileWrapper(kit::AttributedString("one\n\ttwo"))));
    EXPECT_EQ(dump(), "one\n  two");
}

// A staircase of lines, each one tab deeper than the last.
QByteArray staircase(int lines) {
    // Three lines give "row", one tab and "row", two tabs and "row". The size grows with the
    // square of the line count: 4096 lines hold about 8.4 million bytes, nearly all of them tabs.
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray(i, '\t') + "row\n";
    return text;
}

TEST_F(TextFileImportTest, RowsAsDeepAsTheBookReadsImportAndDeeperAreRefused) {
    ASSERT_TRUE(importBytes(staircase(TLOutlineXMLReader::maxItemDepth)));
    // Each row of the staircase has at most one child, so following the first child leads to the
    // last line. The root is level 0 and the first line level 1, which makes the deepest level
    // equal to the number of lines.
    TLItem* deepest = root();
    while (deepest->hasChildren())
        deepest = deepest->childAtIndex(0);
    EXPECT_EQ(deepest->level(), TLOutlineXMLReader::maxItemDepth);

    // The fixture's outline already holds the first import, so the refused one gets its own. That
    // lets the last check show that a refusal adds no rows at all.
    TLOutline fresh;
    com_veskgroup_Tandrel_FileType_Text_Importer importer(
        kit::TypeIdentifiers::PlainText,
        kit::FileWrapper::regularFileWithContents(staircase(TLOutlineXMLReader::maxItemDepth + 1)), &fresh);
    kit::Error error;
    EXPECT_FALSE(importer.performImport(&error));
    EXPECT_TRUE(error.is(TLModelErrorDomain, TLModelErrorTooLarge));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("Rows are nested more than 4096 levels deep."));
    EXPECT_EQ(fresh.rootItem()->countOfChildren(), 0);
}

class TextPasteTest : public ImportFixture {
protected:
    TextPasteTest()
        : pasteboard(QStringLiteral("TextPasteTest")) {}

    // Takes the place of the whole pasteboard sequence for rows pasted under the root. The
    // importer lives only for this call; the rows it made belong to the outline and can be checked
    // afterwards.
    bool paste(const QString& type, const QByteArray& data, int pasteKind = 1, int index = 0,
               kit::Error* error = nullptr) {
        pasteboard.declareTypes({type}, nullptr);
        pasteboard.setData(data, type);
        com_veskgroup_Tandrel_Pasteboard_Text_Importer importer(
            {type, root(), index, &editorState, pasteKind, nullptr});
        return importer.importFromPasteboard(pasteboard, error);
    }
    kit::Pasteboard pasteboard;
};

TEST_F(TextPasteTest, PlainTextGoesInAtTheIndex) {
    addRow(root(), QStringLiteral("p0"));
    addRow(root(), QStringLiteral("p1"));
    // The top-level rows x and z take indexes 1 and 2, y goes under x, and p1 moves from index 1
    // to 3.
    ASSERT_TRUE(paste(kit::PasteboardType::String, "x\n\ty\nz", 1, 1));
    EXPECT_EQ(dump(), "p0\nx\n  y\nz\np1");
}

TEST_F(TextPasteTest, TextTooDeepForItsPlaceIsRefusedWhole) {
    // Under a row already 10 levels down, 4,087 more levels fit and one more does not.
    TLItem* parent = root();
    for (int i = 0; i < 10; ++i)
        parent = addRow(parent, QStringLiteral("r"));
    // Repeats the steps of paste() because the target here is the nested row and not the root.
    auto pasteUnder = [&](int lines, kit::Error* error) {
        pasteboard.declareTypes({kit::PasteboardType::String}, nullptr);
        pasteboard.setData(staircase(lines), kit::PasteboardType::String);
        com_veskgroup_Tandrel_Pasteboard_Text_Importer importer(
            {kit::PasteboardType::String, parent, 0, &editorState, 1, nullptr});
        return importer.importFromPasteboard(pasteboard, error);
    };
    kit::Error error;
    // The parent is at level 10, so a staircase of n lines reaches level 10 + n. With 4096 - 9 =
    // 4087 lines that is 4097, one over the limit; with 4086 lines it is exactly 4096. The second
    // paste uses the same parent, so it also relies on the refused one having left nothing behind.
    EXPECT_FALSE(pasteUnder(TLOutlineXMLReader::maxItemDepth - 9, &error));
    EXPECT_TRUE(error.is(TLModelErrorDomain, TLModelErrorTooLarge));
    EXPECT_FALSE(parent->hasChildren()) << "nothing of the refused text is added";
    EXPECT_TRUE(pasteUnder(TLOutlineXMLReader::maxItemDepth - 10, nullptr));
    EXPECT_TRUE(parent->hasChildren());
}

TEST_F(TextPasteTest, ColumnsOnlyWhereTheOutlineAllowsThem) {
    // With multiple columns switched off, the tab stays in the row's text as a character and does
    // not split it.
    outline.supportedFeatures()->setSupportsMultipleColumns(false);
    ASSERT_TRUE(paste(kit::PasteboardType::String, "a\tb"));
    EXPECT_EQ(dump(), "a\tb");
    EXPECT_EQ(valueColumns().size(), 1);
}

TEST_F(TextPasteTest, HtmlTableBecomesRowsAndLoadsNoResource) {
    ASSERT_TRUE(paste(kit::PasteboardType::HTML,
                      "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td><td>D</td></tr></table>"
                      "<img src=\"file:///etc/hostname\"><img src=\"https://example.org/x.png\">",
                      2));
    const std::string rows = dump();
    // Only the first seven characters are compared, which is the length of the two table rows,
    // because the images after the table may add rows of their own.
    EXPECT_EQ(rows.substr(0, 7), "A|B\nC|D");
    // A loaded picture would show up as an attachment in some row's text, so all rows are
    // searched, for the file address and the web address alike.
    for (TLItem* item : outline.allItems()) {
        const auto value = item->valueForColumn(schema()->outlineColumn()).value<TLTextStoragePtr>();
        if (value) {
            EXPECT_TRUE(value->attachmentIndexes().isEmpty());
        }
    }
}

TEST_F(TextPasteTest, RtfKeepsLinksWhenMatchingTheStyle) {
    ASSERT_TRUE(paste(kit::PasteboardType::RTF,
                      "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt site}}}"));
    const auto value = root()->childAtIndex(0)->valueForColumn(schema()->outlineColumn()).value<TLTextStoragePtr>();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->string(), QStringLiteral("site"));
    // The link is an attribute on the visible text; its address doesn't appear in the string.
    EXPECT_EQ(value->attributedString().attribute(kit::TextAttribute::Link, 0).toUrl(),
              QUrl(QStringLiteral("https://example.org")));
}

TEST_F(TextPasteTest, UnreadableRichTextImportsNothing) {
    // The \bin word announces 999,999,999 bytes where one character follows. The types share one
    // outline, so the count after each of them would also reveal rows left by the one before.
    for (const QString& type : {kit::PasteboardType::RTF, kit::PasteboardType::RTFD, TextRTFPboardType}) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_TRUE(paste(type, "{\\rtf1 {{{ \\bin999999999 x"));
        EXPECT_EQ(root()->countOfChildren(), 0);
    }
}

// The line break stays inside the row's text, where plain text would be split into two rows.
TEST_F(TextPasteTest, StyledTextIsOneRow) {
    TLTextStorage storage(QStringLiteral("one\ntwo"), nullptr);
    ASSERT_TRUE(paste(VSStyledTextStoragePboardType, storage.xmlPasteboardData(), 2));
    EXPECT_EQ(root()->countOfChildren(), 1);
    EXPECT_EQ(root()->childAtIndex(0)->displayStringForOutlineColumn(), QStringLiteral("one\ntwo"));
}

// The pasteboard importer reports an unknown type with code 6, the file importer with code 4.
TEST_F(TextPasteTest, OtherTypesAreError6) {
    kit::Error error;
    EXPECT_FALSE(paste(QStringLiteral("public.png"), "x", 1, 0, &error));
    EXPECT_TRUE(error.is(TLModelErrorDomain, 6));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to import document."));
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("Not implemented"));
}

} // namespace
