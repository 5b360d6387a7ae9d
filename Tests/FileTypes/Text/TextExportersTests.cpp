/*
 * Checks the text exporters piece by piece: the gutter and indents of the single-column RTF form,
 * the wrapping and column stops of the multi-column form, the choice between them for files and
 * pasteboard, tabbed text, and the reading of the export style. Most tests build a small outline
 * with the fixture, run an exporter on its root entries and compare the dump with a string whose
 * numbers follow from the fixture's widths. Subclasses replace text measuring and line breaking
 * where fonts would otherwise decide the result. Tests that change shared state, such as the user
 * defaults, depend on it being put back for those that follow.
 */
#include "ExportFixture.h"

#include "FileTypes/Text/TLMultiColumnRTFExporter.h"
#include "FileTypes/Text/TLSingleColumnRTFExporter.h"
#include "FileTypes/Text/TextFormatsPlugIn.h"
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Exporter.h"
#include "FileTypes/Text/com_veskgroup_Tandrel_Pasteboard_Text_Exporter.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLTabbedTextExporter.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextEncoding.h"

#include <QTemporaryDir>

namespace {

using kit::TypeIdentifiers::RTF;

class RTFExporterTest : public ExportFixture {
public:
    // Makes a new exporter on each call, so a test can change the editor state between two calls
    // and see the effect in the second dump.
    template <class Exporter>
    QString exported(bool titles = false) {
        Exporter exporter(RTF, &outline);
        exporter.setEditorStates({&editorState});
        return dump(exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), titles, nullptr));
    }
    QString single(bool titles = false) { return exported<TLSingleColumnRTFExporter>(titles); }
};

// Each level adds a tab to a stop 18 further on, then come the handle, 14 wide, and the text. For
// R at level 2 the stops are 18, 36 and 36 + 14 = 50, and the head indent equals the last stop so
// that wrapped lines align with the text.
TEST_F(RTFExporterTest, GutterHasLevelTabsThenHandleBeforeTheText) {
    TLItem* p = addRow(root(), QStringLiteral("P"));
    TLItem* q = addRow(p, QStringLiteral("Q"));
    addRow(q, QStringLiteral("R"));
    expand(p);
    expand(q);
    EXPECT_EQ(single(), QStringLiteral("v|P [14] h14 f0\n"
                                       "|v|Q [18 32] h32 f0\n"
                                       "||-|R [18 36 50] h50 f0"));
}

// The row is never expanded, and the exporter is given the editor state, so the child stays out
// and the handle is the collapsed one.
TEST_F(RTFExporterTest, CollapsedParentShowsCollapsedHandleAndHidesChildren) {
    TLItem* p = addRow(root(), QStringLiteral("P"));
    addRow(p, QStringLiteral("hidden"));
    EXPECT_EQ(single(), QStringLiteral("P").prepend(QStringLiteral(">|")) + QStringLiteral(" [14] h14 f0"));
}

TEST_F(RTFExporterTest, CheckboxOnlyWhenStatusColumnIsShown) {
    TLItem* row = addRow(root(), QStringLiteral("Task"));
    row->setStateInColumn(TLCheckboxStateChecked, schema()->statusColumn());
    // The state is already set, but with the column hidden it must leave no trace in the gutter.
    EXPECT_EQ(single(), QStringLiteral("-|Task [14] h14 f0"));
    editorState.setStatusColumnVisible(true, schema());
    // The checkbox comes after the handle and moves the text by its width: 14 + 16 = 30.
    EXPECT_EQ(single(), QStringLiteral("-|[x]|Task [14 30] h30 f0"));
}

TEST_F(RTFExporterTest, NoGutterStringsMeansTextAtTheMargin) {
    TLRTFExportStyle& style = *TLRTFExportStyle::defaultStyle();
    // All three handle strings have to be empty for the handle's place to go; the checkbox is
    // already out because the fixture hides the status column. The fixture constructor puts the
    // strings back for the next test.
    for (auto setter :
         {&TLRTFExportStyle::setNoChildrenHandleString, &TLRTFExportStyle::setExpandedChildrenHandleString,
          &TLRTFExportStyle::setCollapsedChildrenHandleString})
        (style.*setter)(kit::AttributedString());
    addRow(root(), QStringLiteral("Plain"));
    EXPECT_EQ(single(), QStringLiteral("Plain [] h0 f0"));
}

// The second line of a topic keeps the head indent of its row, 32, but has no gutter and no tab
// stops. Each note paragraph gets tabs without a handle, and its text starts where that of a child
// row would: 2 * 18 + 14 = 50.
TEST_F(RTFExporterTest, FurtherLinesWrapToTextStartAndNotesGoOneLevelDeeper) {
    TLItem* a = addRow(root(), QStringLiteral("A"));
    TLItem* b = addRow(a, QStringLiteral("first\nsecond"));
    expand(a);
    setNote(b, QStringLiteral("n1\nn2"));
    EXPECT_EQ(single(), QStringLiteral("v|A [14] h14 f0\n"
                                       "|-|first [18 32] h32 f0\n"
                                       "second [] h32 f0\n"
                                       "||n1 [18 50] h50 f0\n"
                                       "||n2 [18 50] h50 f0"));
}

TEST_F(RTFExporterTest, NotesAreLeftOutWhenNotExported) {
    setNote(addRow(root(), QStringLiteral("A")), QStringLiteral("note"));
    // The exporter is made by hand because the helper has no way to switch notes off.
    TLSingleColumnRTFExporter exporter(RTF, &outline);
    exporter.setEditorStates({&editorState});
    exporter.setShouldExportNotes(false);
    EXPECT_EQ(dump(exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), false, nullptr)),
              QStringLiteral("-|A [14] h14 f0"));
}

TEST_F(RTFExporterTest, TitlesComeFirstWithABlankLine) {
    schema()->outlineColumn()->setTitle(QStringLiteral("Topic"));
    addRow(root(), QStringLiteral("A"));
    // The second line of the dump is the blank paragraph: empty text, followed by the space that
    // the dump puts before the tab stops.
    EXPECT_EQ(single(true), QStringLiteral("Topic [] h0 f0\n [] h0 f0\n-|A [14] h14 f0"));
}

// Measures every text as 30 points wide, whatever the fonts.
class FixedHeadingExporter : public TLSingleColumnRTFExporter {
public:
    using TLSingleColumnRTFExporter::TLSingleColumnRTFExporter;

protected:
    // Empty text stays 0 wide, as a fixed 30 for it would claim room for something that is not
    // there.
    double widthOfText(const kit::AttributedString& text) const override { return text.isEmpty() ? 0 : 30; }
};

TEST_F(RTFExporterTest, HeadingMovesTheTextStopByItsWidthPlusTwo) {
    TLItem* row = addRow(root(), QStringLiteral("Text"));
    row->style()->setValue(QStringLiteral("numeric"), TLHeading::typeStyleAttribute(), false);
    // Without a heading the row would look like any other, and the test would say nothing about
    // the heading's width.
    ASSERT_FALSE(row->heading().isEmpty());
    // The heading starts at 14 and the text at 14 + 30 + 2 = 46.
    EXPECT_EQ(exported<FixedHeadingExporter>(), QStringLiteral("-|%1|Text [14 46] h46 f0").arg(row->heading()));
}

// No editor state is set on the exporter, so P has the expanded handle and shows its child
// although nothing ever expanded it.
TEST_F(RTFExporterTest, WithoutEditorStateEveryRowIsExportedExpanded) {
    TLItem* p = addRow(root(), QStringLiteral("P"));
    addRow(p, QStringLiteral("C"));
    TLSingleColumnRTFExporter exporter(RTF, &outline);
    EXPECT_EQ(dump(exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), false, nullptr)),
              QStringLiteral("v|P [14] h14 f0\n|-|C [18 32] h32 f0"));
}

TEST(RTFExporterScrubTest, ClearBackgroundsGoOthersStay) {
    kit::AttributedString text(QStringLiteral("abcdef"));
    text.addAttribute(kit::TextAttribute::BackgroundColor, QColor(Qt::transparent), kit::TextRange(0, 2));
    text.addAttribute(kit::TextAttribute::BackgroundColor, QColor(Qt::red), kit::TextRange(2, 2));
    // Red with an alpha of 0 is as clear as Qt::transparent, so it has to go too: the alpha
    // decides, not the colour.
    text.addAttribute(kit::TextAttribute::BackgroundColor, QColor(255, 0, 0, 0), kit::TextRange(4, 1));
    const kit::AttributedString scrubbed = TLRTFExporter::scrubClearBackgroundColor(text);
    EXPECT_FALSE(scrubbed.attribute(kit::TextAttribute::BackgroundColor, 0).isValid());
    EXPECT_EQ(scrubbed.attribute(kit::TextAttribute::BackgroundColor, 2).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(scrubbed.attribute(kit::TextAttribute::BackgroundColor, 4).isValid());
    // This character never had a background, and scrubbing must not give it one.
    EXPECT_FALSE(scrubbed.attribute(kit::TextAttribute::BackgroundColor, 5).isValid());
    EXPECT_TRUE(TLRTFExporter::scrubClearBackgroundColor(kit::AttributedString()).isEmpty());
}

TEST_F(RTFExporterTest, GutterTakesTheRowBackgroundButNotTheDefault) {
    TLItem* row = addRow(root(), QStringLiteral("A"));
    row->style()->setValue(QColor(Qt::yellow), VSStyleAttribute::backgroundColor(), false);
    TLSingleColumnRTFExporter exporter(RTF, &outline);
    exporter.setEditorStates({&editorState});
    const kit::AttributedString text =
        exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), false, nullptr);
    // Position 0 is the handle, so this looks at the gutter and not at the text of the cell.
    EXPECT_EQ(text.attribute(kit::TextAttribute::BackgroundColor, 0).value<QColor>(), QColor(Qt::yellow));

    // A gutter colour of its own wins over the row background. The same exporter is used again, so
    // it must also notice that the style changed since its last run.
    row->style()->setValue(QColor(Qt::blue), TLRTFExporter::itemGutterColorAttribute(), false);
    const kit::AttributedString gutter =
        exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), false, nullptr);
    EXPECT_EQ(gutter.attribute(kit::TextAttribute::BackgroundColor, 0).value<QColor>(), QColor(Qt::blue));
}

// The text of a cell as the exporter styles it, beside the full styling of the cell by its row's style.
class ExportableTextProbe : public TLSingleColumnRTFExporter {
public:
    using TLSingleColumnRTFExporter::TLSingleColumnRTFExporter;
    // Wraps the item in an entry, as the exporter works on entries and not on items.
    kit::AttributedString exported(const kit::AttributedString& text, TLItem* item) {
        return exportableText(text, TLExportEntry{item});
    }
    // The yardstick for the test below: text storage applies the row's style for the outline
    // column, and clear backgrounds are then removed. Whatever way the exporter takes to its cell
    // text, the result must equal this.
    static kit::AttributedString styledInFull(const kit::AttributedString& text, TLItem* item, TLOutline& outline) {
        const TLTextStorage storage(text, item->newStyleForValueInColumn(outline.baseSchema()->outlineColumn()));
        return scrubClearBackgroundColor(storage.attributedStringSuitableForRTFExport());
    }
};

// Tries each of five texts on each of three rows. The texts range from no attributes at all to
// exactly those of the row, because text that already carries attributes must come out the same as
// text that still needs them.
TEST_F(RTFExporterTest, CellTextComesOutAsTheFullStylingByItsRowWouldGiveIt) {
    TLItem* plain = addRow(root(), QStringLiteral("Plain"));
    TLItem* bold = addRow(root(), QStringLiteral("Bold"));
    // The style's font weight uses another scale than the text attribute: 9 here has to come out
    // as at least 700, which the last check of this test confirms.
    bold->style()->setValue(9, VSStyleAttribute::fontWeight(), false);
    TLItem* red = addRow(root(), QStringLiteral("Red"));
    red->style()->setValue(QColor(Qt::red), VSStyleAttribute::fontFillColor(), false);
    red->style()->setValue(true, VSStyleAttribute::fontItalic(), false);
    ExportableTextProbe probe(RTF, &outline);
    probe.setEditorStates({&editorState});
    for (TLItem* row : {plain, bold, red}) {
        // Attributes belong to characters, so a single space is styled to learn what the row's
        // style gives.
        const kit::TextAttributes rowAttributes =
            ExportableTextProbe::styledInFull(kit::AttributedString(QStringLiteral(" ")), row, outline).attributes(0);
        // Differs from the row's attributes in the font size alone.
        kit::TextAttributes otherFont = rowAttributes;
        otherFont.insert(kit::TextAttribute::FontSize, 31.0);
        kit::AttributedString twoRuns(QStringLiteral("two runs"), rowAttributes);
        // Only "two" gets the weight, so the text has two runs for the plain and the red row, and
        // a single run cannot stand for the whole text.
        twoRuns.addAttribute(kit::TextAttribute::FontWeight, 700, kit::TextRange(0, 3));
        const QList<kit::AttributedString> texts{
            kit::AttributedString(QStringLiteral("unstyled")),
            kit::AttributedString(QStringLiteral("styled like its row"), rowAttributes),
            kit::AttributedString(QStringLiteral("another size"), otherFont),
            twoRuns,
            kit::AttributedString(QStringLiteral("clear"),
                                  {{kit::TextAttribute::BackgroundColor, QColor(Qt::transparent)}}),
        };
        for (const kit::AttributedString& text : texts)
            EXPECT_EQ(probe.exported(text, row), ExportableTextProbe::styledInFull(text, row, outline))
                << row->displayStringForColumn(schema()->outlineColumn()).toStdString() << ": "
                << text.string().toStdString();
    }
    // Guards against an equality that holds only because neither side applies the style.
    EXPECT_GE(probe.exported(kit::AttributedString(QStringLiteral("x")), bold)
                  .attribute(kit::TextAttribute::FontWeight, 0)
                  .toInt(),
              700);
}

// Breaks cell text every `width / 10` characters, so that wrapping does not depend on the fonts installed.
class FixedWidthMultiColumnExporter : public TLMultiColumnRTFExporter {
public:
    using TLMultiColumnRTFExporter::TLMultiColumnRTFExporter;

protected:
    QList<kit::TextRange> lineRangesForText(const kit::AttributedString& text, double width) const override {
        // At least one character per line; with a width below 10 the step would be 0 and the loop
        // would never end.
        const int perLine = std::max(1, int(width / 10));
        QList<kit::TextRange> ranges;
        // The last range takes what is left: 10 characters at a width of 40 give lengths of 4, 4
        // and 2. Empty text gives no range at all.
        for (int i = 0; i < text.length(); i += perLine)
            ranges << kit::TextRange(i, std::min(perLine, text.length() - i));
        return ranges;
    }
};

class MultiColumnTest : public ExportFixture {
public:
    // With the outline column 100 wide and a distance of 12, the column after it starts at 112,
    // the stop found in most of the expected strings here.
    MultiColumnTest() { editorState.editorStateForColumn(schema()->outlineColumn())->setWidth(100); }
    QString exported(bool titles = false) {
        FixedWidthMultiColumnExporter exporter(RTF, &outline);
        exporter.setEditorStates({&editorState});
        return dump(exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), titles, nullptr));
    }
};

TEST_F(MultiColumnTest, TallestCellSetsTheLinesAndLaterLinesAlignToTextStart) {
    TLColumn* notes = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Comment"), 40);
    TLItem* row = addRow(root(), QStringLiteral("Top"));
    // Ten characters at four per line make three lines, while "Top" needs one. The row therefore
    // takes three lines, and the later two start with one tab straight to 112, without the gutter
    // stop.
    row->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("aaaabbbbcc")), notes);
    // Outline column 100 wide, parent indentation 18: 8 characters per line; comment 4.
    EXPECT_EQ(exported(true), QStringLiteral("|Comment [112] h0 f0\n"
                                             " [112] h0 f0\n"
                                             "-|Top|aaaa [14 112] h0 f0\n"
                                             "|bbbb [112] h0 f0\n"
                                             "|cc [112] h0 f0"));
}

TEST_F(MultiColumnTest, OutlineColumnTextWrapsToItsTextStart) {
    addColumn(TLRichTextColumnType::shared(), QStringLiteral("C"), 40);
    // Sixteen characters make two lines of eight. Both end with a tab to the second column, which
    // is empty for this row.
    addRow(root(), QStringLiteral("abcdefghijklmnop"));
    // 8 per line in the outline column: its second line gets a stop at the text start (14).
    EXPECT_EQ(exported(), QStringLiteral("-|abcdefgh| [14 112] h0 f0\n"
                                         "|ijklmnop| [14 112] h0 f0"));
}

TEST_F(MultiColumnTest, CheckboxColumnWritesItsStateText) {
    TLColumn* done = addColumn(TLCheckboxColumnType::shared(), QStringLiteral("Done"), 30);
    const QList<std::pair<TLCheckboxState, QString>> cases{{TLCheckboxStateUnchecked, QStringLiteral("[ ]")},
                                                           {TLCheckboxStateIndeterminate, QStringLiteral("[-]")},
                                                           {TLCheckboxStateChecked, QStringLiteral("[x]")}};
    QStringList expected;
    for (const auto& [state, text] : cases) {
        addRow(root(), QStringLiteral("r"))->setStateInColumn(state, done);
        // Collected in the order in which the rows are added, so the expected lines line up with
        // the exported ones.
        expected << QStringLiteral("-|r|%1 [14 112] h0 f0").arg(text);
    }
    EXPECT_EQ(exported(), expected.join(u'\n'));
}

TEST_F(MultiColumnTest, NoteIndentCountsColumnsBeforeTheOutlineColumn) {
    TLColumn* first = addColumn(TLNumberColumnType::shared(), QStringLiteral("N"), 50);
    // Adding a column assigns the default order, so the ranks are set afterwards to bring the
    // number column in front.
    editorState.editorStateForColumn(first)->setRank(0);
    editorState.editorStateForColumn(schema()->outlineColumn())->setRank(1);
    TLItem* row = addRow(root(), QStringLiteral("T"));
    row->importerLoadValue(3.0, first);
    setNote(row, QStringLiteral("note"));
    // indent 18 + (50 + 12) before the outline column + its gutter (parent indentation 18).
    EXPECT_EQ(exported(), QStringLiteral("3|-|T [62 76] h0 f0\n"
                                         "note [] h98 f98"));
}

// Asks the file and the pasteboard exporter which RTF exporter they would make, and tells the two
// forms apart by a cast instead of by their output.
class ExporterChoiceTest : public ExportFixture {
public:
    bool fileUsesSingleColumn() {
        com_veskgroup_Tandrel_FileType_Text_Exporter exporter(RTF, &outline);
        exporter.setEditorStates({&editorState});
        auto made = exporter.makeExporter(nullptr);
        return dynamic_cast<TLSingleColumnRTFExporter*>(made.get()) != nullptr;
    }
    bool pasteboardUsesSingleColumn() {
        // The empty item list means the whole outline; a list with items limits the export to
        // these rows and what is below them.
        com_veskgroup_Tandrel_Pasteboard_Text_Exporter exporter(RTF, &outline, {}, &editorState);
        return dynamic_cast<TLSingleColumnRTFExporter*>(exporter.makeRTFExporter().get()) != nullptr;
    }
};

// The steps build on each other: one column first, then a second one, and then the second one
// hidden, with both exporters asked after each change.
TEST_F(ExporterChoiceTest, ColumnCountPicksTheExporter) {
    EXPECT_TRUE(fileUsesSingleColumn());
    EXPECT_TRUE(pasteboardUsesSingleColumn());
    TLColumn* extra = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Extra"), 100);
    EXPECT_FALSE(fileUsesSingleColumn());
    EXPECT_FALSE(pasteboardUsesSingleColumn());
    // A hidden column counts for files, not for the pasteboard (its navigator leaves hidden columns out).
    editorState.editorStateForColumn(extra)->setHidden(true);
    EXPECT_FALSE(fileUsesSingleColumn());
    EXPECT_TRUE(pasteboardUsesSingleColumn());
}

// A type that neither exporter can write must give an empty result together with a filled error.
// The codes and texts differ between file and pasteboard, so both are spelled out.
TEST_F(ExporterChoiceTest, UnsupportedTypesFailWithTheirCodes) {
    addRow(root(), QStringLiteral("A"));
    com_veskgroup_Tandrel_FileType_Text_Exporter file(kit::TypeIdentifiers::HTML, &outline);
    kit::Error fileError;
    EXPECT_EQ(file.fileWrapper(&fileError), nullptr);
    EXPECT_EQ(fileError.code(), 5);
    EXPECT_EQ(fileError.localizedDescription(), QStringLiteral("Unable to write document."));
    EXPECT_EQ(fileError.localizedRecoverySuggestion(),
              QStringLiteral("Unable to write file of type %1").arg(kit::TypeIdentifiers::HTML));

    com_veskgroup_Tandrel_Pasteboard_Text_Exporter pasteboard(kit::TypeIdentifiers::HTML, &outline, {}, &editorState);
    kit::Error pasteboardError;
    // Failure shows as an invalid variant here, where the file exporter returns a null wrapper.
    EXPECT_FALSE(pasteboard.makePasteboardRepresentation(&pasteboardError).isValid());
    EXPECT_EQ(pasteboardError.code(), 9);
    EXPECT_EQ(pasteboardError.localizedDescription(),
              QStringLiteral("Pasteboard format \"%1\" is not supported by the plugin class "
                             "\"com_veskgroup_Tandrel_Pasteboard_Text_Exporter\".")
                  .arg(kit::TypeIdentifiers::HTML));
}

TEST_F(ExporterChoiceTest, PasteboardGivesTextRtfAndFlatRtfdWithoutTitles) {
    // A title that occurs nowhere else, so finding it in the output would prove that titles were
    // exported.
    schema()->outlineColumn()->setTitle(QStringLiteral("TITLE"));
    TLItem* a = addRow(root(), QStringLiteral("A"));
    addRow(a, QStringLiteral("B"));
    expand(a);

    com_veskgroup_Tandrel_Pasteboard_Text_Exporter text(kit::PasteboardType::String, &outline, {}, &editorState);
    const QVariant string = text.makePasteboardRepresentation(nullptr);
    // toString() would also convert bytes, so the type is checked first: the pasteboard has to get
    // a real string.
    EXPECT_EQ(string.metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(string.toString(), QStringLiteral("A\n\tB\n"));

    com_veskgroup_Tandrel_Pasteboard_Text_Exporter rtf(RTF, &outline, {}, &editorState);
    const kit::AttributedString read =
        kit::attributedStringFromRtf(rtf.makePasteboardRepresentation(nullptr).toByteArray());
    EXPECT_EQ(dump(read), QStringLiteral("v|A [14] h14 f0\n|-|B [18 32] h32 f0"));

    com_veskgroup_Tandrel_Pasteboard_Text_Exporter rtfd(kit::PasteboardType::RTFD, &outline, {}, &editorState);
    const QByteArray flat = rtfd.makePasteboardRepresentation(nullptr).toByteArray();
    // The pasteboard takes a single block of bytes, so the RTFD folder has to arrive in its
    // flattened form before it can be read back.
    ASSERT_TRUE(kit::Rtfd::isFlattened(flat));
    EXPECT_FALSE(kit::Rtfd::fromFlattened(flat).string().contains(QStringLiteral("TITLE")));
}

TEST_F(ExporterChoiceTest, CopiedRowsExportWithTheirShownDescendants) {
    TLItem* a = addRow(root(), QStringLiteral("A"));
    TLItem* b = addRow(a, QStringLiteral("B"));
    addRow(b, QStringLiteral("C"));
    addRow(root(), QStringLiteral("D"));
    expand(a);
    // Only B is passed, so A and D stay out, and B moves from level 1 to the margin with C one tab
    // below it.
    com_veskgroup_Tandrel_Pasteboard_Text_Exporter text(kit::TypeIdentifiers::PlainText, &outline, {b}, &editorState);
    // B is collapsed: tabbed text exports collapsed rows too.
    EXPECT_EQ(text.makePasteboardRepresentation(nullptr).toString(), QStringLiteral("B\n\tC\n"));
}

TEST_F(ExporterChoiceTest, RtfdFolderCarriesTheAttachments) {
    kit::AttributedString text(QStringLiteral("See "));
    // In the string an attachment is a single special character; name and contents travel beside
    // it as an attribute.
    text.append(kit::AttributedString::fromAttachment(kit::TextAttachment(QStringLiteral("notes.txt"), "plain notes")));
    TLItem* row = addRow(root(), QString());
    row->importerLoadValue(QVariant::fromValue(std::make_shared<TLTextStorage>(text, nullptr)),
                           schema()->outlineColumn());
    com_veskgroup_Tandrel_FileType_Text_Exporter exporter(kit::TypeIdentifiers::RTFD, &outline);
    exporter.setEditorStates({&editorState});
    const auto folder = exporter.fileWrapper(nullptr);
    ASSERT_TRUE(folder && folder->isDirectory());
    // The folder holds the RTF text under a fixed name and the attachment under its own name.
    EXPECT_EQ(folder->fileWrappers().keys(), QStringList({QStringLiteral("TXT.rtf"), QStringLiteral("notes.txt")}));
    const kit::AttributedString read = kit::Rtfd::fromFileWrapper(*folder);
    // The attachment is looked up by the position of its character, so that character has to
    // survive the round trip as well.
    const int at = read.string().indexOf(QChar(kit::AttachmentCharacter));
    ASSERT_GE(at, 0);
    EXPECT_EQ(read.attachment(at).contents(), QByteArray("plain notes"));
}

// Has no fixture, so it registers the types itself, and it registers the formats before the first
// lookup. Each type is looked up on its own, because one missing type would otherwise go unnoticed
// behind the others.
TEST(TextExportersRegistrationTest, ModuleRegistersBothPrincipalClasses) {
    TLUTI::registerTypes();
    registerTextFormats(TLPlugInRegistry::shared());
    for (const QString& type : {kit::TypeIdentifiers::PlainText, RTF, kit::TypeIdentifiers::RTFD}) {
        const TLDocumentExporterClass* file = TLPlugInRegistry::shared().exporterClassForType(type);
        ASSERT_NE(file, nullptr) << type.toStdString();
        EXPECT_EQ(file->name(), QStringLiteral("com_veskgroup_Tandrel_FileType_Text_Exporter"));
    }
    for (const QString& type : {RTF, kit::PasteboardType::RTFD, kit::PasteboardType::String}) {
        const TLItemPasteboardExporterClass* pasteboard = TLItemPasteboardExporter::classForType(type);
        ASSERT_NE(pasteboard, nullptr) << type.toStdString();
        EXPECT_EQ(pasteboard->name, QStringLiteral("com_veskgroup_Tandrel_Pasteboard_Text_Exporter"));
    }
}

class TabbedTextTest : public ExportFixture {};

TEST_F(TabbedTextTest, ValuesNotesAndCheckboxesAsTabbedLines) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), QStringLiteral("Count"), 60);
    // The tab inside the topic has to become a space, or "one" would end up in the Count column.
    TLItem* a = addRow(root(), QStringLiteral("A\tone"));
    a->importerLoadValue(2.5, number);
    a->setStateInColumn(TLCheckboxStateChecked, schema()->statusColumn());
    setNote(a, QStringLiteral("first\nsecond"));
    addRow(root(), QStringLiteral("B"));
    // Once shown, the status column adds its text in front of the topic without a column or title
    // of its own. B never got a state and is written as unchecked, and its missing number leaves
    // no tab at the end of the line.
    editorState.setStatusColumnVisible(true, schema());

    TLTabbedTextExporter exporter(kit::TypeIdentifiers::PlainText, &outline);
    exporter.setEditorStates({&editorState});
    EXPECT_EQ(exporter.stringRepresentationForEntries(exporter.entryNavigator()->rootEntries(), true),
              QStringLiteral("Topic\tCount\n"
                             "[x] A one\t2.5\n"
                             "\tfirst\n"
                             "\tsecond\n"
                             "[ ] B\n"));
}

TEST_F(TabbedTextTest, UnencodableTextFailsWithCode5) {
    // The snowman has no place in ASCII, so the conversion cannot succeed and the export must fail
    // instead of writing a changed text.
    addRow(root(), QStringLiteral("snow \u2603"));
    // Written to the shared defaults, which outlive this test. The checks below are EXPECT and not
    // ASSERT, so the line that removes the value is reached even when one of them fails.
    kit::UserDefaults::standard().setValue(QStringLiteral("TLDefaultStringEncoding"),
                                           QString::number(kit::EncodingId::ASCII));
    com_veskgroup_Tandrel_FileType_Text_Exporter exporter(kit::TypeIdentifiers::PlainText, &outline);
    kit::Error error;
    EXPECT_EQ(exporter.fileWrapper(&error), nullptr);
    EXPECT_EQ(error.code(), 5);
    kit::UserDefaults::standard().removeValue(QStringLiteral("TLDefaultStringEncoding"));
}

} // namespace

namespace {

// Uses defaults of its own in a temporary folder, which leaves the shared ones alone. Two values
// are good and two are damaged, and each damaged one must fall back by itself without spoiling the
// others.
TEST(TLRTFExportStyleTest, ReadsTheRtfPreferencesAndFallsBackOnDamage) {
    QTemporaryDir folder;
    kit::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    kit::AttributedString red(QStringLiteral("OK"));
    red.addAttribute(kit::TextAttribute::ForegroundColor, QColor(Qt::red), red.fullRange());
    defaults.setValue(QStringLiteral("TLRTFCheckedItemString"), kit::rtfFromAttributedString(red));
    defaults.setValue(QStringLiteral("TLRTFUncheckedItemString"), QByteArray("{\\rtf1 {{{ damaged"));
    defaults.setValue(QStringLiteral("TLRTFHandleWidth"), 22.0);
    defaults.setValue(QStringLiteral("TLRTFIndentWidthPerLevel"), QStringLiteral("not a number"));

    // Made only after the values are stored, since the style is to be read from them.
    const TLRTFExportStyle style(&defaults);
    EXPECT_EQ(style.checkedItemString().string(), QStringLiteral("OK"));
    EXPECT_EQ(style.checkedItemString().foregroundColor(0), QColor(Qt::red));
    // The expected text is taken from the registered defaults and not written out here, so a
    // changed default does not break the test.
    const kit::AttributedString fallback = kit::attributedStringFromRtf(
        TLRTFExportStyle::registrationDefaults().value(QStringLiteral("TLRTFUncheckedItemString")).toByteArray());
    EXPECT_EQ(style.uncheckedItemString().string(), fallback.string());
    EXPECT_EQ(style.handleWidth(), 22.0);
    EXPECT_EQ(style.indentWidthPerLevel(),
              TLRTFExportStyle::registrationDefaults().value(QStringLiteral("TLRTFIndentWidthPerLevel")).toDouble());
    // The checked string "OK" alone is enough for this to be true, whatever the other two contain.
    EXPECT_TRUE(style.hasNonEmptyStringForAnyCheckboxType());
}

} // namespace
