/*
 * Checks how plain, styled and tabular text becomes outline rows. Most tests give an importer a
 * root item, append text and compare a dump of the outline; the others call the static steps for
 * splitting lines, flattening tables and applying a paste kind. Tabs do two jobs throughout: at
 * the start of a line they set its level, and inside it they separate columns.
 */
#include "FileTypes/Text/TLTextImporter.h"
#include "Tests/FileTypes/ImportFixture.h"

#include "Frameworks/TLModel/TLColumnType.h"

#include <QUrl>

namespace {

// In the expected text, two spaces stand for one level, | separates columns and ~ is an empty row.
struct ParseCase {
    const char* name;
    const char* input;
    bool multipleColumns;
    const char* expected;
};

// Levels follow the change in tabs from line to line, not the tab count. In
// LevelShrinksByTheDifference, c has four tabs after b's one but goes just one level deeper, to 2;
// d has one tab fewer than c and so lands at 1. A leading bullet goes even before a digit, so -5
// becomes 5, while the dash within "a - b" stays. Trimming leaves non-breaking spaces alone.
const ParseCase parseCases[] = {
    {"OneLevelDeeperAtMost", "a\n\tb\n\t\t\tc\nd", true, "a\n  b\n    c\nd"},
    {"FirstLineIsTopLevelWhateverItsTabs", "\t\ta\n\t\t\tb\n\tc", true, "a\n  b\nc"},
    {"LevelShrinksByTheDifference", "a\n\tb\n\t\t\t\tc\n\t\t\td", true, "a\n  b\n    c\n  d"},
    {"BulletsDroppedOnce", "- x\n*y\n\xE2\x80\xA2z\n\t-- word\na - b\n-5\n   - spaced", true,
     "x\ny\nz\n  word\na - b\n5\nspaced"},
    {"TabsMakeColumns", "a\tb\tc\nd", true, "a|b|c\nd"},
    {"TabsStayInsideWithoutColumns", "a\tb\tc", false, "a\tb\tc"},
    {"BlankAndTabOnlyLinesAreEmptyRowsAtTheCurrentLevel", "a\n\n\tb\n\t\t\nc", true, "a\n~\n  b\n  ~\nc"},
    {"LineEndings", "a\r\nb\n\rc\rd\n\ne\n", true, "a\nb\nc\nd\n~\ne"},
    {"EmptyTextIsOneEmptyRow", "", true, "~"},
    {"TrimsOnlySpacesTabsAndBreaks", "  x  \n\xC2\xA0y\xC2\xA0\n   ", true, "x\n\xC2\xA0y\xC2\xA0\n~"},
    {"EmptyMiddleColumnStaysEmpty", "a\t \tc", true, "a||c"},
};

// ImportFixture is already a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TLTextImporterParseTest : public ImportFixture, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(TLTextImporterParseTest, GivesTheOutline) {
    const ParseCase& c = GetParam();
    auto importer = TLTextImporter::initWithRootItem(root(), &editorState);
    // Must come before the text is appended, because it decides whether inner tabs split the line.
    importer->setShouldAddColumns(c.multipleColumns);
    importer->appendItemsFromString(QString::fromUtf8(c.input));
    EXPECT_EQ(dump(), c.expected);
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Lines, TLTextImporterParseTest, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

using TLTextImporterTest = ImportFixture;

TEST_F(TLTextImporterTest, AddsRichTextColumnsAfterTheLastColumn) {
    const int before = schema()->columnCount();
    auto importer = TLTextImporter::initWithRootItem(root(), &editorState);
    importer->appendItemsFromString(QStringLiteral("a\tb\tc\nd\te"));
    // The first field goes to the outline column, so three fields need two new columns. The second
    // row reuses them.
    ASSERT_EQ(schema()->columnCount(), before + 2);
    EXPECT_EQ(schema()->lastColumn()->type()->identifier(), TLRichTextColumnTypeIdentifier);
    EXPECT_EQ(importer->importableColumns().size(), 3);
    EXPECT_EQ(dump(), "a|b|c\nd|e");
}

TEST_F(TLTextImporterTest, PastingInsertsTopRowsInOrderAtTheIndexAndAppendsDeeperRows) {
    TLItem* p0 = addRow(root(), QStringLiteral("p0"));
    addRow(p0, QStringLiteral("old child"));
    addRow(root(), QStringLiteral("p1"));
    // Index 1 lies between p0 and p1. x goes in at 1 and z at 2, while y is appended below x,
    // which leaves the insertion index at 3, just before p1.
    TLTextImporter importer(root(), 1, &editorState);
    importer.appendItemsFromString(QStringLiteral("x\n\ty\nz"));
    EXPECT_EQ(dump(), "p0\n  old child\nx\n  y\nz\np1");
    EXPECT_EQ(importer.insertionIndex(), 3u);
}

TEST_F(TLTextImporterTest, PastingPastTheEndAppends) {
    addRow(root(), QStringLiteral("p0"));
    // 10 is far beyond the single row present, so the rows go to the end.
    TLTextImporter importer(root(), 10, &editorState);
    importer.appendItemsFromString(QStringLiteral("x\ny"));
    EXPECT_EQ(dump(), "p0\nx\ny");
}

TEST_F(TLTextImporterTest, NonTextColumnsReadTheTextAsTyped) {
    // The column exists before the import, so the second field goes into it, and its type turns
    // "42" into a double.
    TLColumn* number = schema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true,
                                                                      schema()->lastColumn(), &editorState);
    auto importer = TLTextImporter::initWithRootItem(root(), &editorState);
    importer->appendItemsFromString(QStringLiteral("a\t42"));
    ASSERT_EQ(root()->countOfChildren(), 1);
    const QVariant value = root()->childAtIndex(0)->valueForColumn(number);
    EXPECT_EQ(value.typeId(), QMetaType::Double);
    EXPECT_EQ(value.toDouble(), 42.0);
}

TEST_F(TLTextImporterTest, NullStringAddsNothing) {
    auto importer = TLTextImporter::initWithRootItem(root(), &editorState);
    // A null string differs from an empty one, which gives one empty row in the table of cases
    // above.
    importer->appendItemsFromString(QString());
    EXPECT_EQ(root()->countOfChildren(), 0);
}

TEST_F(TLTextImporterTest, StyledTextIsOneRowUnderTheParent) {
    addRow(root(), QStringLiteral("p0"));
    TLTextImporter importer(root(), 0, &editorState);
    // The break and the tab stay inside the row's text, since this path does not split lines.
    // Index 0 puts the new row ahead of p0.
    importer.appendItemsFromStyledTextStorage(TLTextStorage(QStringLiteral("one\n\ttwo"), nullptr), 1);
    ASSERT_EQ(root()->countOfChildren(), 2);
    EXPECT_EQ(root()->childAtIndex(0)->displayStringForOutlineColumn(), QStringLiteral("one\n\ttwo"));
}

// Paste kinds: 1 restyles every run but keeps links; 0 keeps what differs from the style; 2 keeps everything.
TEST_F(TLTextImporterTest, PasteKindsDecideWhatFormattingStays) {
    kit::AttributedString text(QStringLiteral("see site"),
                               {{kit::TextAttribute::FontFamily, QStringLiteral("Courier")}});
    // The link covers characters 4 to 7, "site". The checks below look at 5, inside it, and at 0,
    // outside.
    text.addAttribute(kit::TextAttribute::Link, QUrl(QStringLiteral("https://example.org")), kit::TextRange(4, 4));
    struct KindCase {
        int kind;
        bool keepsFont;
    };
    // Kind 3 has no meaning of its own here and is expected to act like 2.
    for (const KindCase& c : {KindCase{0, true}, KindCase{1, false}, KindCase{2, true}, KindCase{3, true}}) {
        SCOPED_TRACE(c.kind);
        TLItem* row = addRow(root(), QStringLiteral("row"));
        const auto style = row->newStyleForValueInColumn(schema()->outlineColumn());
        QVariant value = TLTextImporter::updatedAttributedString(text, style, c.kind);
        // Kinds 0 and 1 return a text storage, 2 and above a bare attributed string, so both are
        // brought to one form before comparing.
        kit::AttributedString result = value.userType() == qMetaTypeId<TLTextStoragePtr>()
                                           ? value.value<TLTextStoragePtr>()->attributedString()
                                           : value.value<kit::AttributedString>();
        EXPECT_EQ(result.string(), QStringLiteral("see site"));
        EXPECT_EQ(result.attribute(kit::TextAttribute::Link, 5).toUrl(), QUrl(QStringLiteral("https://example.org")));
        EXPECT_FALSE(result.attribute(kit::TextAttribute::Link, 0).isValid());
        EXPECT_EQ(result.attribute(kit::TextAttribute::FontFamily, 0).toString() == QStringLiteral("Courier"),
                  c.keepsFont);
        EXPECT_EQ(value.userType() == qMetaTypeId<TLTextStoragePtr>(), c.kind < 2);
    }
}

TEST_F(TLTextImporterTest, DetectsLinksInImportedValues) {
    auto importer = TLTextImporter::initWithRootItem(root(), &editorState);
    importer->appendItemsFromString(QStringLiteral("go to https://example.org now"));
    const auto value = root()->childAtIndex(0)->valueForColumn(schema()->outlineColumn()).value<TLTextStoragePtr>();
    ASSERT_TRUE(value);
    // "go to " takes six characters, so position 8 is inside the address.
    EXPECT_TRUE(value->attributedString().attribute(kit::TextAttribute::Link, 8).isValid());
}

TEST(TLTextImporterLines, SplitsOnEachKindOfBreak) {
    struct LinesCase {
        const char* input;
        QStringList lines;
    };
    // A pair of different break characters is one break, while two equal ones are two with an
    // empty line between. A break at the very end adds no line, yet empty input still gives one
    // empty line. "a\n\r\nb" has three break characters that make two breaks.
    const LinesCase cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"", {""}},
        {"\r", {""}},
        {"a\n\r\nb", {"a", "", "b"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.input);
        QStringList lines;
        for (const kit::AttributedString& line :
             TLTextImporter::_linesFromString(kit::AttributedString(QString::fromUtf8(c.input))))
            lines << line.string();
        EXPECT_EQ(lines, c.lines);
    }
}

// Text tables: a paragraph style whose last block is a cell of a table.
class TLTextImporterTables : public ::testing::Test {
protected:
    // All cells refer to this one table object, as the cells of a single table do.
    std::shared_ptr<const kit::TextTable> table = std::make_shared<kit::TextTable>(kit::TextTable{2});

    kit::TextAttributes cell(int row, int column) const {
        kit::ParagraphStyle style;
        style.textBlocks << kit::TextTableBlock{table, row, 1, column, 1};
        return {{kit::TextAttribute::ParagraphStyle, QVariant::fromValue(style)}};
    }
    // Has a paragraph style but no text block, so it stands for styled text outside the table, not
    // merely text without attributes.
    static kit::TextAttributes plainParagraph() {
        kit::ParagraphStyle style;
        style.alignment = kit::TextAlignment::Center;
        return {{kit::TextAttribute::ParagraphStyle, QVariant::fromValue(style)}};
    }
    // Each piece is appended with its own attributes, so a test controls where the runs begin and
    // end.
    static QString flattened(const QList<std::pair<QString, kit::TextAttributes>>& pieces) {
        kit::AttributedString text;
        for (const auto& [string, attributes] : pieces)
            text.append(kit::AttributedString(string, attributes));
        return TLTextImporter::flattenedTextTables(text).string();
    }
};

TEST_F(TLTextImporterTables, CellsOfARowJoinWithTabsAndTheTextAroundJoinsTheTable) {
    // The break closing each cell becomes a tab within a row and a line break between rows. The
    // break after "Intro" and the one after D are dropped, which joins the surrounding text to the
    // first and last cells.
    EXPECT_EQ(flattened({{"Intro\n", {}},
                         {"A\n", cell(0, 0)},
                         {"B\n", cell(0, 1)},
                         {"C\n", cell(1, 0)},
                         {"D\n", cell(1, 1)},
                         {"After", plainParagraph()}}),
              QStringLiteral("IntroA\tB\nC\tDAfter"));
}

TEST_F(TLTextImporterTables, ACellOfSeveralRunsLosesNoCharacter) {
    kit::TextAttributes bold = cell(0, 0);
    bold.insert(kit::TextAttribute::FontWeight, 700);
    // The first two pieces differ in weight but belong to the same cell, so no tab may come
    // between them. With nothing after the table, the last break is kept.
    EXPECT_EQ(flattened({{"He", bold}, {"llo\n", cell(0, 0)}, {"W\n", cell(0, 1)}}), QStringLiteral("Hello\tW\n"));
}

TEST_F(TLTextImporterTables, AClosingBreakOutsideTheCellIsPassedOver) {
    // The break after A carries no cell attributes. It must not count as text between the cells,
    // or the row would fall apart.
    EXPECT_EQ(flattened({{"A", cell(0, 0)}, {"\n", {}}, {"B\n", cell(0, 1)}}), QStringLiteral("A\tB\n"));
}

TEST_F(TLTextImporterTables, ATableImportsAsRowsWithColumns) {
    // testing::Test leaves TestBody pure virtual, so a fixture made by hand needs an empty one.
    // GoogleTest does not call SetUp or TearDown on such an object.
    class Rows : public ImportFixture {
        void TestBody() override {}
    } fixture;
    kit::AttributedString text;
    for (const auto& [string, attributes] : QList<std::pair<QString, kit::TextAttributes>>{
             {"A\n", cell(0, 0)}, {"B\n", cell(0, 1)}, {"C\n", cell(1, 0)}, {"D\n", cell(1, 1)}})
        text.append(kit::AttributedString(string, attributes));
    auto importer = TLTextImporter::initWithRootItem(fixture.root(), &fixture.editorState);
    // The table is flattened to lines with tabs first, then split like any other text: two rows
    // with two columns each.
    importer->appendItemsFromAttributedString(text, 2);
    EXPECT_EQ(fixture.dump(), "A|B\nC|D");
}

} // namespace
