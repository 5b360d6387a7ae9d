// Golden files: a fixture outline exported to RTF, RTFD and plain text, byte for byte. After a deliberate change
// of the output, run with TANDREL_UPDATE_GOLDEN=1 to write the expected files anew, and review the diff.
#include "ExportFixture.h"

#include "FileTypes/Text/TLMultiColumnRTFExporter.h"
#include "FileTypes/Text/TLSingleColumnRTFExporter.h"
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Exporter.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Text/RtfReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace {

// Offers two ways to export the same outline: exportFile() goes through the file exporter class
// down to the written bytes, while built() stops at the attributed string of one chosen exporter.
// The round-trip tests compare the two.
class GoldenExportTest : public ExportFixture {
public:
    // Every column type, notes, character styles, three levels and a collapsed parent.
    void buildFullOutline() {
        editorState.editorStateForColumn(schema()->outlineColumn())->setWidth(300);
        schema()->outlineColumn()->setTitle(QStringLiteral("Topic"));
        TLColumn* comment = addColumn(TLRichTextColumnType::shared(), QStringLiteral("Comment"), 200);
        TLColumn* count = addColumn(TLNumberColumnType::shared(), QStringLiteral("Count"), 200);
        TLColumn* due = addColumn(TLDateColumnType::shared(), QStringLiteral("Due"), 200);
        TLColumn* effort = addColumn(TLDurationColumnType::shared(), QStringLiteral("Effort"), 200);
        TLColumn* done = addColumn(TLCheckboxColumnType::shared(), QStringLiteral("Done"), 200);
        TLColumn* priority = addColumn(TLEnumerationColumnType::shared(), QStringLiteral("Priority"), 200);
        // The member has to exist in the column's enumeration before a row can take it as its
        // value below.
        const TLEnumerationMemberPtr high = priority->enumeration()->addMemberWithName(QStringLiteral("High"));

        TLItem* plan = addRow(root(), QStringLiteral("Plan"));
        expand(plan);
        plan->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("Caf\u00e9 notes")), comment);
        plan->importerLoadValue(3.0, count);
        // The date is fixed and in UTC, so the golden files do not depend on the day or the time
        // zone of the run.
        plan->importerLoadValue(QDateTime(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc()), due);
        plan->importerLoadValue(5400.0, effort);
        // The three rows with an explicit state cover the three checkbox texts: indeterminate
        // here, checked on the styled row and unchecked on the last one.
        plan->setStateInColumn(TLCheckboxStateIndeterminate, done);
        plan->importerLoadValue(QVariant::fromValue(high), priority);
        setNote(plan, QStringLiteral("Why we plan.\nSecond paragraph."));

        kit::AttributedString styled(QStringLiteral("Bold and marked"));
        // The ranges are start and length in "Bold and marked": 0 and 4 is "Bold", 9 and 6 is
        // "marked", and 5 and 3 is "and", whose transparent background must not reach the RTF.
        styled.addAttribute(kit::TextAttribute::FontWeight, 700, kit::TextRange(0, 4));
        styled.addAttribute(kit::TextAttribute::BackgroundColor, QColor(Qt::yellow), kit::TextRange(9, 6));
        styled.addAttribute(kit::TextAttribute::BackgroundColor, QColor(Qt::transparent), kit::TextRange(5, 3));
        TLItem* step = addRow(plan, QString());
        // The row was added with an empty topic; this replaces it with text storage, which can
        // carry character attributes that a plain string cannot.
        step->importerLoadValue(QVariant::fromValue(std::make_shared<TLTextStorage>(styled, nullptr)),
                                schema()->outlineColumn());
        step->setStateInColumn(TLCheckboxStateChecked, done);
        expand(step);
        TLItem* deep = addRow(step, QStringLiteral("Deep"));
        setNote(deep, QStringLiteral("A deep note"));

        // Never expanded, so its child is there to show that RTF leaves out the rows below a
        // collapsed parent.
        TLItem* closed = addRow(root(), QStringLiteral("Closed"));
        addRow(closed, QStringLiteral("Not exported to RTF"));
        addRow(root(), QStringLiteral("Last"))->setStateInColumn(TLCheckboxStateUnchecked, done);
        // The fixture hides the status column, so it is shown here to get checkboxes into the
        // gutter as well.
        editorState.setStatusColumnVisible(true, schema());
    }

    // Adds no column, which makes the file exporter choose its single-column form. The rows bring
    // a note, a topic of two lines, three levels and a character outside ASCII.
    void buildSingleColumnOutline() {
        schema()->outlineColumn()->setTitle(QStringLiteral("Topic"));
        TLItem* a = addRow(root(), QStringLiteral("Alpha"));
        expand(a);
        setNote(a, QStringLiteral("Note of alpha"));
        TLItem* b = addRow(a, QStringLiteral("Beta\nwith a second line"));
        expand(b);
        addRow(b, QStringLiteral("Gamma \u2014 deeper"));
        addRow(root(), QStringLiteral("Omega"));
    }

    std::shared_ptr<kit::FileWrapper> exportFile(const QString& type) {
        com_veskgroup_Tandrel_FileType_Text_Exporter exporter(type, &outline);
        exporter.setEditorStates({&editorState});
        kit::Error error;
        auto wrapper = exporter.fileWrapper(&error);
        // A failure is recorded but does not stop the test, and the wrapper may then be null, so
        // callers check it before they use it where a crash would hide the message.
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
        return wrapper;
    }

    // A failed ASSERT leaves only this function, not the test that called it, so the remaining
    // files of an export are still compared.
    static void compareWithGolden(const QString& name, const QByteArray& actual) {
        const QString path = QStringLiteral(TANDREL_EXPORT_GOLDEN_DIR "/") + name;
        if (qEnvironmentVariableIntValue("TANDREL_UPDATE_GOLDEN") == 1) {
            // Names may contain a folder, as in "outline.rtfd/" plus a file name, and opening a
            // file for writing does not create its folder.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.write(actual);
            // In update mode nothing is compared; the bytes just written are the new expectation.
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
        const QByteArray expected = file.readAll();
        EXPECT_EQ(actual.toStdString(), expected.toStdString()) << "differs from " << path.toStdString();
    }

    template <class Exporter>
    kit::AttributedString built() {
        Exporter exporter(kit::TypeIdentifiers::RTF, &outline);
        exporter.setEditorStates({&editorState});
        // No titles are asked for, since the RTF file that the round trip is compared with has
        // none either.
        return exporter.representationForEntries(exporter.entryNavigator()->rootEntries(), false, nullptr);
    }
};

TEST_F(GoldenExportTest, FullOutlineAsRtfRtfdAndText) {
    buildFullOutline();
    const auto rtf = exportFile(kit::TypeIdentifiers::RTF);
    ASSERT_TRUE(rtf && rtf->isRegularFile());
    compareWithGolden(QStringLiteral("outline.rtf"), rtf->regularFileContents());

    const auto rtfd = exportFile(kit::TypeIdentifiers::RTFD);
    ASSERT_TRUE(rtfd && rtfd->isDirectory());
    // An RTFD document is a folder, so each file in it has its own golden file under the same
    // name.
    for (const auto& [name, child] : rtfd->fileWrappers().asKeyValueRange())
        compareWithGolden(QStringLiteral("outline.rtfd/") + name, child->regularFileContents());

    const auto text = exportFile(kit::TypeIdentifiers::PlainText);
    ASSERT_TRUE(text && text->isRegularFile());
    compareWithGolden(QStringLiteral("outline.txt"), text->regularFileContents());
}

TEST_F(GoldenExportTest, SingleColumnOutlineAsRtf) {
    buildSingleColumnOutline();
    const auto rtf = exportFile(kit::TypeIdentifiers::RTF);
    ASSERT_TRUE(rtf);
    compareWithGolden(QStringLiteral("single.rtf"), rtf->regularFileContents());
}

// Reads the written RTF back and compares it with the attributed string before writing, by text,
// tab stops and indents. Character attributes are not part of the dump, so they are checked one by
// one afterwards.
TEST_F(GoldenExportTest, RtfReadsBackToTheSameStructure) {
    buildFullOutline();
    const kit::AttributedString exported = built<TLMultiColumnRTFExporter>();
    kit::Error error;
    const kit::AttributedString read =
        kit::attributedStringFromRtf(exportFile(kit::TypeIdentifiers::RTF)->regularFileContents(), &error);
    ASSERT_TRUE(error.isNull());
    EXPECT_EQ(dump(read), dump(exported));
    const int bold = read.string().indexOf(QStringLiteral("Bold"));
    const int marked = read.string().indexOf(QStringLiteral("marked"));
    // Without this check a missing word would give position -1 to the attribute lookups.
    ASSERT_GE(bold, 0);
    EXPECT_GE(read.attribute(kit::TextAttribute::FontWeight, bold).toInt(), 700);
    EXPECT_EQ(read.attribute(kit::TextAttribute::BackgroundColor, marked).value<QColor>(), QColor(Qt::yellow));
    // Four characters before "marked" is the "a" of "and", which had the transparent background: 9
    // - 4 = 5 within the topic.
    EXPECT_FALSE(read.attribute(kit::TextAttribute::BackgroundColor, marked - 4).isValid());
    EXPECT_FALSE(read.string().contains(QStringLiteral("Not exported")));
}

// The same round trip for the other exporter, with the note and the second topic line adding
// paragraphs without a handle.
TEST_F(GoldenExportTest, SingleColumnRtfReadsBackToTheSameStructure) {
    buildSingleColumnOutline();
    const kit::AttributedString read =
        kit::attributedStringFromRtf(exportFile(kit::TypeIdentifiers::RTF)->regularFileContents());
    EXPECT_EQ(dump(read), dump(built<TLSingleColumnRTFExporter>()));
}

} // namespace
