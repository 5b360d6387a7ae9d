/*
 * Compares the written XML with a stored fixture and reads the stored files back, so a change of
 * the format shows up even if writer and reader change together. fillSmall() builds the outline
 * behind the golden file: Milk (r1) with its child Oat (r2), then Bread (r3). The reading tests
 * expect that same outline from the current form, the older form and OPML. A new row or column in
 * fillSmall() therefore means new fixtures too.
 */
#include "BookFixture.h"

#include <QFile>

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TLBOOK_FIXTURE_DIR "/") + QLatin1String(name));
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    // If the file cannot be opened, the failure is recorded and an empty array goes back to the
    // caller.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class TLBookGoldenTest : public BookFixture {
public:
    // Fixed identifiers, so that the written file is the same every time.
    void fillSmall() {
        outline().setOutlineTitle(QStringLiteral("Groceries"));
        // The identifier is given by hand, as are r1 to r3 below; the golden file contains them,
        // and the reading test looks the column up by "qty".
        auto quantity = TLColumn::create(TLNumberColumnType::shared(), &schema(), QStringLiteral("qty"));
        quantity->setTitle(QStringLiteral("Qty"));
        schema().addColumn(quantity);
        auto milk = TLItem::create(&schema(), QStringLiteral("r1"));
        milk->importerLoadValue(text(QStringLiteral("Milk")), schema().outlineColumn());
        milk->importerLoadValue(2.0, quantity.get());
        milk->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(TLPopulation::Checked)),
                                schema().statusColumn());
        outline().rootItem()->importerAppendChildItem(milk);
        auto oat = TLItem::create(&schema(), QStringLiteral("r2"));
        oat->importerLoadValue(text(QStringLiteral("Oat")), schema().outlineColumn());
        // The line break checks that a note of more than one line survives.
        oat->importerLoadValue(text(QStringLiteral("Barista\nedition")), schema().noteColumn());
        milk->importerAppendChildItem(oat);
        auto bread = TLItem::create(&schema(), QStringLiteral("r3"));
        bread->importerLoadValue(text(QStringLiteral("Bread")), schema().outlineColumn());
        outline().rootItem()->importerAppendChildItem(bread);
        // Drops the fixture's editor state, so the write gets none to store.
        editorState.reset();
    }
};

} // namespace

// The written form is stable: a change here is a format change (update docs/native-format.md with the fixture).
TEST_F(TLBookGoldenTest, WritesTheGoldenContents) {
    fillSmall();
    // The folder form lets contents.xml be picked out as a file of its own, with no unzipping.
    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    auto package = write(TLUTI::tloutlinePackage());
    ASSERT_TRUE(package);
    QByteArray written = package->fileWrapperForKey(QStringLiteral("contents.xml"))->regularFileContents();
    // The application version is part of the file. Putting 6.0.0 in its place keeps a new release
    // from failing the comparison.
    written.replace(QByteArray("app-version=\"") + TLBook::applicationVersion().toUtf8() + "\"",
                    "app-version=\"6.0.0\"");
    // With the variable set, the fixture is overwritten by what was just written, so the
    // comparison below then passes. Set it only when the format is meant to change, and read the
    // difference afterwards.
    if (qEnvironmentVariableIsSet("TLBOOK_UPDATE_GOLDEN")) {
        QFile file(QStringLiteral(TLBOOK_FIXTURE_DIR "/golden-contents.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written + '\n');
    }
    // Both sides are trimmed because the update above adds a newline at the end.
    EXPECT_EQ(written.trimmed().toStdString(), fixture("golden-contents.xml").trimmed().toStdString());
}

TEST_F(TLBookGoldenTest, ReadsTheGoldenFiles) {
    for (const char* name : {"golden-contents.xml", "golden-older.xml"}) {
        TLBook copy;
        kit::Error error;
        int behavior = -1;
        ASSERT_TRUE(copy.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(fixture(name)), {}, &behavior,
                                             nullptr, nullptr, &error))
            << name << ": " << error.localizedFailureReason().toStdString();
        // The two files hold the same outline, so only the type and the import behaviour are
        // expected to differ.
        const bool older = QByteArray(name) == "golden-older.xml";
        EXPECT_EQ(copy.fileType(), older ? TLUTI::tl3() : TLUTI::tloutline()) << name; // told by the version
        EXPECT_EQ(behavior, older ? TLBookImportBehaviorUpgrade : TLBookImportBehaviorNone) << name;
        const TLItem* root = copy.outline()->rootItem();
        ASSERT_EQ(root->countOfChildren(), 2) << name;
        const TLItem* milk = root->childAtIndex(0);
        EXPECT_EQ(milk->identifier(), QStringLiteral("r1"));
        // The number was loaded as 2.0 and is shown without decimals.
        EXPECT_EQ(
            milk->displayStringForColumn(copy.outline()->baseSchema()->columnForIdentifier(QStringLiteral("qty"))),
            QStringLiteral("2"));
        EXPECT_EQ(TLColumnType::plainString(milk->childAtIndex(0)->valueForNoteColumn()),
                  QStringLiteral("Barista\nedition"));
        EXPECT_EQ(copy.outline()->outlineTitle(), QStringLiteral("Groceries"));
    }
}

TEST_F(TLBookGoldenTest, ReadsTheGoldenOPML) {
    kit::Error error;
    QList<std::shared_ptr<TLEditorState>> states;
    // Reads into the fixture's own book, so outline() and schema() below refer to what was just
    // read.
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(fixture("golden.opml")), {}, nullptr,
                                         &states, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    EXPECT_EQ(book.fileType(), TLUTI::opml()); // told by the root element
    const TLItem* milk = outline().rootItem()->childAtIndex(0);
    EXPECT_EQ(milk->displayStringForOutlineColumn(), QStringLiteral("Milk"));
    EXPECT_EQ(TLColumnType::plainString(milk->childAtIndex(0)->valueForNoteColumn()),
              QStringLiteral("Barista\nedition"));
    EXPECT_TRUE(states.first()->itemWithIDExpanded(milk->identifier()));
    // Three columns the schema has in any case, and one for each further attribute in the file.
    EXPECT_EQ(schema().columnCount(), 3 + 3); // qty, type, url
}
