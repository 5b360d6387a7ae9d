/*
 * Exports a small outline as MORE text and compares the bytes written. The fixture builds the rows
 * and an editor state, exporter() joins the two in a new exporter, and written() turns the
 * resulting file wrapper into bytes. The encoding is steered through the shared user defaults,
 * which have to be set before the exporter is made and are cleared again after each test. The last
 * test obtains the exporter from the plug-in registry instead of constructing it.
 */
#include "MOREFixture.h"

#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Exporter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/TextEncoding.h"

using MOREExporter = com_veskgroup_Tandrel_FileType_MORE_Exporter;

namespace {

// Open (expanded) [Inner [Deep]], Parent [Child], Leaf; every row checked in the visible status column.
class MOREExportTest : public ::testing::Test {
protected:
    // add() returns the new row, so nested calls build a chain: "Inner" goes below "Open", and
    // "Deep" below "Inner".
    MOREExportTest() {
        TLItem* open = add(outline.rootItem(), "Open");
        add(add(open, "Inner"), "Deep");
        add(add(outline.rootItem(), "Parent"), "Child");
        add(outline.rootItem(), "Leaf");
        // "Inner" and "Parent" are not expanded, which leaves two collapsed rows with children for
        // the test of the plus handles.
        state.setItemWithIDExpanded(open->identifier(), true);
        state.setStatusColumnVisible(true, outline.baseSchema());
    }
    // The defaults belong to the process, so a value left behind would change the encoding in
    // later tests. The destructor also runs when an assertion has ended a test early.
    ~MOREExportTest() override {
        kit::UserDefaults::standard().removeValue(QStringLiteral("TLMOREStringEncoding"));
        kit::UserDefaults::standard().removeValue(QStringLiteral("TLDefaultStringEncoding"));
    }

    // Checks the row as well, so that a status finding its way into the text would break the exact
    // comparisons below.
    TLItem* add(TLItem* parent, const QString& topic) {
        TLSchema* schema = outline.baseSchema();
        auto item = TLItem::create(schema);
        item->importerLoadValue(TLColumnType::richTextValue(topic), schema->outlineColumn());
        item->importerLoadValue(TLColumnType::checkboxValue(TLCheckboxStateChecked), schema->statusColumn());
        parent->importerAppendChildItem(item);
        return item.get();
    }
    std::unique_ptr<MOREExporter> exporter() {
        auto made = std::make_unique<MOREExporter>(MORETextFileType, &outline);
        // The exporter is given the address of the fixture's state, which lives until the test is
        // over.
        made->setEditorStates({&state});
        return made;
    }
    // A failed export is reported here and gives empty bytes, so the caller's comparison fails too
    // instead of a null wrapper being followed.
    QByteArray written(MOREExporter& exporter) {
        kit::Error error;
        const auto file = exporter.fileWrapper(&error);
        EXPECT_TRUE(file) << error.localizedDescription().toStdString();
        return file ? file->regularFileContents() : QByteArray();
    }

    TLOutline outline;
    TLEditorState state;
};

} // namespace

TEST_F(MOREExportTest, WritesEveryRowWithDashHandlesAndCROnly) {
    auto made = exporter();
    EXPECT_EQ(made->eolString(), QStringLiteral("\r"));
    const QByteArray bytes = written(*made);
    // Depth shows as one tab per level before the handle, and the last row ends with a carriage
    // return as well. Rows with children get a dash too, because collapsed rows are written out in
    // full here.
    EXPECT_EQ(bytes, QByteArray("- Open\r\t- Inner\r\t\t- Deep\r- Parent\r\t- Child\r- Leaf\r"));
    EXPECT_FALSE(bytes.contains('\n'));
}

TEST_F(MOREExportTest, WithoutCollapsedRowsACollapsedParentGetsAPlus) {
    auto made = exporter();
    made->setShouldExportCollapsedEntries(false);
    // "Deep" and "Child" are left out, and the plus marks the rows that hide them. "Leaf" has
    // nothing to hide and "Open" is expanded, so both keep the dash.
    EXPECT_EQ(written(*made), QByteArray("- Open\r\t+ Inner\r+ Parent\r- Leaf\r"));
}

TEST_F(MOREExportTest, TheFileIsMarkedAsMORETextAndTitlesComeFirstWhenAsked) {
    auto made = exporter();
    made->setShouldIncludeColumnTitles(true);
    const QByteArray bytes = written(*made);
    // The title line has no handle. Comparing it as UTF-8 fits because no encoding default is set
    // in this test.
    EXPECT_TRUE(bytes.startsWith(outline.baseSchema()->outlineColumn()->label().toUtf8() + "\r- Open\r"));
    EXPECT_EQ(made->fileAttributes().value(MOREFileHFSTypeCodeKey).toUInt(), 0x54455854u);
    EXPECT_EQ(made->fileAttributes().value(MOREFileHFSCreatorCodeKey).toUInt(), 0x4D4F5232u);
}

TEST_F(MOREExportTest, TheEncodingIsTheMOREDefaultsElseTheTabbedTextDefault) {
    // Appended last, so the end of the file shows the encoding: the é is the single byte 8E in Mac
    // Roman and the pair C3 A9 in UTF-8.
    add(outline.rootItem(), QString::fromUtf8("Café"));
    const uint32_t macRoman = kit::EncodingId::MacRoman;
    const struct {
        const char* name;
        QString moreValue;
        QString textValue;
        uint32_t expected;
    } cases[] = {
        {"nothing set: UTF-8", {}, {}, kit::EncodingId::UTF8},
        {"the MORE default", defaultValueForCFStringEncoding(macRoman), {}, macRoman},
        {"an unreadable MORE default falls back", QStringLiteral("banana"), {}, kit::EncodingId::UTF8},
        {"the text default", {}, defaultValueForCFStringEncoding(macRoman), macRoman},
    };
    for (const auto& c : cases) {
        // Both keys are written on each pass, with an invalid QVariant for a value that is not
        // set. Otherwise the Mac Roman default of one case would carry over to the next.
        kit::UserDefaults::standard().setValue(QStringLiteral("TLMOREStringEncoding"),
                                               c.moreValue.isNull() ? QVariant() : QVariant(c.moreValue));
        kit::UserDefaults::standard().setValue(QStringLiteral("TLDefaultStringEncoding"),
                                               c.textValue.isNull() ? QVariant() : QVariant(c.textValue));
        // Made inside the loop, after the defaults, so each case starts with an exporter that has
        // not seen earlier values.
        auto made = exporter();
        EXPECT_EQ(made->defaultStringEncoding(), c.expected) << c.name;
        EXPECT_TRUE(
            written(*made).endsWith(c.expected == macRoman ? QByteArray("- Caf\x8E\r") : QByteArray("- Caf\xC3\xA9\r")))
            << c.name;
    }
}

TEST_F(MOREExportTest, TextTheEncodingCannotHoldFailsWithTheWriteError) {
    // Mac Roman has no Japanese characters, so the export must fail as a whole and not write
    // substitutes.
    add(outline.rootItem(), QString::fromUtf8("日本"));
    kit::UserDefaults::standard().setValue(QStringLiteral("TLMOREStringEncoding"),
                                           defaultValueForCFStringEncoding(kit::EncodingId::MacRoman));
    kit::Error error;
    EXPECT_FALSE(exporter()->fileWrapper(&error));
    EXPECT_EQ(error.domain(), TLModelErrorDomain);
    EXPECT_EQ(error.code(), 5);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to write document."));
    // The message is the general one for writing, and the underlying error carries the cause.
    EXPECT_TRUE(error.underlyingError());
}

TEST_F(MOREExportTest, TheRegistryMakesTheExporterForTheMORETextType) {
    // The registry can return the class by type only once it has been registered, so this comes
    // before the lookup.
    registerLinkedMOREClassesOnce();
    const TLDocumentExporterClass* exporterClass = TLPlugInRegistry::shared().exporterClassForType(MORETextFileType);
    ASSERT_TRUE(exporterClass);
    EXPECT_EQ(exporterClass->name(), QStringLiteral("com_veskgroup_Tandrel_FileType_MORE_Exporter"));
    auto made = exporterClass->makeExporter(MORETextFileType, &outline);
    ASSERT_TRUE(made);
    // The name alone could belong to another class, so the cast checks that the object made really
    // is the exporter tested above.
    EXPECT_TRUE(dynamic_cast<MOREExporter*>(made.get()));
}
