/*
 * Checks which search attributes the metadata importer derives from the XML of an outline.
 * importXML writes the XML to disk, runs the importer on it under the plain XML type and hands
 * back the attribute map. One test compares the whole map for the sample document, while the
 * parameterised test feeds in small hand-written documents and compares the attributes that the
 * case lists. Each import has its own fixture and map, so the cases do not depend on their order.
 */
#include "DocumentFixture.h"

#include "Extensions/Spotlight/MetadataImporter.h"
#include "Extensions/Spotlight/ParserContext.h"

#include <gtest/gtest.h>

namespace {

// Imports xml as a plain document, so that the importer's own parser set-up is what is tested.
QVariantMap importXML(const QByteArray& xml) {
    DocumentFixture fixture;
    QVariantMap attributes;
    // A non-fatal check, because gtest's ASSERT macros need a function that returns void. After a
    // failed import the map still goes back to the caller, whose comparisons then run as well.
    EXPECT_TRUE(MetadataImporterImportData(attributes, "public.xml", fixture.writeFile("plain.xml", xml)));
    return attributes;
}

} // namespace

TEST(ParserContextTest, SampleDocumentGivesEveryAttribute) {
    const QVariantMap attributes = importXML(DocumentFixture::sampleContents());
    // The three state counts add up to the item count: 1 unchecked + 1 checked + 0 indeterminate =
    // 2.
    const QVariantMap expected = {
        {kMDItemTitle, "Plan"},
        {kMDItemTextContent, "Row 2026-12-21 \nn plan.pdf \nChild"},
        {TandrelNamedStylesAttribute, QStringList{"Heading"}},
        {TandrelNamedStyleCountAttribute, qint64(1)},
        {TandrelColumnTitlesAttribute, QStringList{"Topic", "Due"}},
        {TandrelColumnCountAttribute, qint64(2)},
        {TandrelItemCountAttribute, qint64(2)},
        {TandrelUncheckedItemCountAttribute, qint64(1)},
        {TandrelCheckedItemCountAttribute, qint64(1)},
        {TandrelIndeterminateItemCountAttribute, qint64(0)},
        {TandrelMaxItemDepthAttribute, qint64(2)},
        {TandrelCellCountAttribute, qint64(1)},
    };
    // Map equality covers the keys too, so a missing attribute fails the test and so does an extra
    // one.
    EXPECT_EQ(attributes, expected);
}

// The label appears in failure messages only; the test name is built from the index of the case.
struct ParseCase {
    const char* label;
    QByteArray xml;
    QVariantMap expected; // a subset of the attributes
};

class ParserContextCaseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserContextCaseTest, Reads) {
    const ParseCase& c = GetParam();
    const QVariantMap attributes = importXML(c.xml);
    // Attributes that the case does not list go unchecked. For an absent key value() returns an
    // invalid QVariant, which does not match the expected value, so a missing attribute is a
    // failure.
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
        EXPECT_EQ(attributes.value(it.key()), it.value()) << c.label << ": " << qPrintable(it.key());
}

// ROW and TEXT rely on the joining of adjacent string literals, so their arguments must be
// literals and not variables.
#define ROW(values) "<item><values>" values "</values></item>"
#define TEXT(s) "<text><p><run><lit>" s "</lit></run></p></text>"

// In the first case the items under items, outline and root give a count of 3, but only the one
// under root is unchecked. In the depth case three items sit inside each other and a fourth stands
// beside the outermost, hence depth 3 and count 4. In the cell case the one outside root counts as
// well, making 4, and only a.png adds text. The naming function uses the index because gtest does
// not accept spaces in parameter names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserContextCaseTest,
    ::testing::Values(
        ParseCase{"a row without state counts as unchecked only under root",
                  "<outline><items><item/></items><item/><root><item/></root></outline>",
                  {{TandrelItemCountAttribute, qint64(3)}, {TandrelUncheckedItemCountAttribute, qint64(1)}}},
        ParseCase{"states are counted by value; others add nothing",
                  "<outline><root><item state='indeterminate'/><item state='bogus'/><item id='7' "
                  "state='checked'/></root></outline>",
                  {{TandrelIndeterminateItemCountAttribute, qint64(1)},
                   {TandrelCheckedItemCountAttribute, qint64(1)},
                   {TandrelUncheckedItemCountAttribute, qint64(0)},
                   {TandrelItemCountAttribute, qint64(3)}}},
        ParseCase{"nesting gives the depth",
                  "<outline><root><item><children><item><children><item/></children></item></children></item>"
                  "<item/></root></outline>",
                  {{TandrelMaxItemDepthAttribute, qint64(3)}, {TandrelItemCountAttribute, qint64(4)}}},
        ParseCase{"an empty column title is not added but the column counts",
                  "<outline><columns><column><title><text/></title></column><column><title>" TEXT(
                      "B") "</title></column><column/></columns></outline>",
                  {{TandrelColumnCountAttribute, qint64(3)}, {TandrelColumnTitlesAttribute, QStringList{"B"}}}},
        ParseCase{"no outline-title gives an empty title",
                  "<outline><root>" ROW(TEXT("body")) "</root></outline>",
                  {{kMDItemTitle, ""}, {kMDItemTextContent, "body"}}},
        ParseCase{"two paragraphs are two lines",
                  "<outline><root><item><values><text><p><run><lit>a</lit></run></p><p><run><lit>b</lit></run></p>"
                  "</text></values></item></root></outline>",
                  {{kMDItemTextContent, "a\nb"}}},
        ParseCase{"values are separated by one space",
                  "<outline><root>" ROW(
                      TEXT("x") "<enum>High</enum><number>5</number><duration>2h</duration>") "</root></outline>",
                  {{kMDItemTextContent, "x High 5 2h "}}},
        ParseCase{
            "unknown elements are skipped with their contents",
            "<outline><root><item><values>" TEXT("kept") "<secret>" TEXT("hidden") "<item/></secret>"
                                                                                   "</values></item></root></outline>",
            {{kMDItemTextContent, "kept"}, {TandrelItemCountAttribute, qint64(1)}}},
        ParseCase{"white space is kept inside lit and dropped between tags",
                  "<outline>\n  <root>\n    <item><values><text><p><run><lit>  two  spaces </lit></run></p></text>"
                  "</values></item>\n  </root>\n</outline>",
                  {{kMDItemTextContent, "  two  spaces "}}},
        ParseCase{
            "cells count, and add their name when there is text",
            "<outline><cell name='outside'/><root>" ROW("<text><p><run><lit>see</lit><cell name='a.png'/>"
                                                        "<cell name=''/><cell/></run></p></text>") "</root></outline>",
            {{TandrelCellCountAttribute, qint64(4)}, {kMDItemTextContent, "see a.png "}}},
        ParseCase{
            "named styles without a name are left out",
            "<outline><named-styles><named-style name='A'/><named-style/><named-style name='B' "
            "id='2'/></named-styles></outline>",
            {{TandrelNamedStylesAttribute, QStringList{"A", "B"}}, {TandrelNamedStyleCountAttribute, qint64(2)}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });
