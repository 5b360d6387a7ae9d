/*
 * Checks how print settings live in a document: what is saved with it, what a job's print info
 * receives from the columns and the window, and what comes back when an info is set on the
 * document. writePrintInfo fills an info from the schema and editor state, and setPrintInfo takes
 * the column entries out again, applies them to the columns and stores the rest in the outline's
 * print info element. Several cases clear the change count first, so that only the call under test
 * can mark the document edited.
 */
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

namespace {

// Unlike PrintingTest, this fixture does not set up the shared print info, so a test that compares
// with it has to do so itself.
class PrintSettingsTest : public DocumentWindowTest {
protected:
    // Three user columns A, B, C after the outline column, every one printing.
    std::shared_ptr<TLDocument> makeDocumentWithColumns() {
        auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
        TLSchema* schema = document->outline()->baseSchema();
        const TLColumn* after = schema->outlineColumn();
        // Each new column goes after the previous one; passing the outline column every time would
        // not give the order A, B, C that the list tests rely on.
        for (const char* title : {"A", "B", "C"}) {
            TLColumn* column = schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true,
                                                                             after, nullptr);
            column->setTitle(QString::fromLatin1(title));
            columns.append(column);
            after = column;
        }
        return document;
    }
    // The type is derived from the file's URL, so the extension chosen when saving decides how it
    // is read. The upgrade prompt is turned off just for the read and back on before the result is
    // checked, so a failed read does not leave it off for later tests. Returns null on failure.
    std::shared_ptr<TLDocument> reopen(const QString& file) {
        auto document = std::make_shared<TLDocument>();
        TLDocument::setPromptOnFileFormatUpgrade(false);
        const bool ok = document->initWithContentsOfURL(QUrl::fromLocalFile(file),
                                                        TLBook::typeForURL(QUrl::fromLocalFile(file)));
        TLDocument::setPromptOnFileFormatUpgrade(true);
        EXPECT_TRUE(ok) << file.toStdString();
        return ok ? document : nullptr;
    }
    // Plain pointers that own nothing, filled by makeDocumentWithColumns. A second call in one
    // test appends, so indexes 0 to 2 would still mean the first document's columns.
    QList<TLColumn*> columns;
    // Must stay declared before the reference below, which is initialised from it; members are
    // initialised in declaration order.
    std::unique_ptr<kit::TemporaryDirectory> folderHolder = kit::TemporaryDirectory::make();
    kit::TemporaryDirectory& folder = *folderHolder;
};

QStringList titles(const QList<std::shared_ptr<TLColumn>>& columns) {
    QStringList list;
    for (const auto& column : columns)
        list << column->title();
    return list;
}

TEST_F(PrintSettingsTest, OptionsSurviveSaveAndReopenInEveryNativeFormat) {
    setupSharedPrintInfo();
    for (const QString& type : {TLUTI::tloutlinePackage(), TLUTI::tloutline(), TLUTI::tl3Package(), TLUTI::tl3()}) {
        SCOPED_TRACE(type.toStdString());
        auto document = makeDocument({QStringLiteral("Row")});
        kit::PrintInfo info = document->printInfo();
        info.setPaperName(QStringLiteral("iso-a5"));
        // Given upright, then turned by the orientation: 419.53 by 595.28 becomes 595.28 by
        // 419.53, the size expected after reopening.
        info.setPaperSize(QSizeF(419.53, 595.28));
        info.setOrientation(kit::PaperOrientation::Landscape);
        setIncludeNotes(info, false);
        setStatusFilterMask(info, 2);
        info.setValue(QStringLiteral("NSLeftMargin"), QVariant(qint64(50))); // a coded value
        document->setPrintInfo(info);
        // The hash gives each type its own file, so two types that share an extension do not
        // overwrite one another.
        const QString file = folder.path() + QStringLiteral("/doc-") + QString::number(qHash(type)) +
                             (type.contains(QLatin1String("tl3")) ? QStringLiteral(".tl3") : QStringLiteral(".tloutline"));
        ASSERT_TRUE(saveDocument(*document, file, kit::SaveOperation::SaveAs, type).isNull());

        auto reopened = reopen(file);
        ASSERT_TRUE(reopened);
        const kit::PrintInfo back = reopened->printInfo();
        EXPECT_EQ(back.paperName(), QStringLiteral("iso-a5"));
        EXPECT_EQ(back.orientation(), kit::PaperOrientation::Landscape);
        EXPECT_EQ(back.paperSize(), QSizeF(595.28, 419.53));
        EXPECT_FALSE(includeNotes(back));
        EXPECT_EQ(statusFilterMask(back), 2);
        EXPECT_EQ(back.value(QStringLiteral("NSLeftMargin")), QVariant(qint64(50)));
        EXPECT_FALSE(reopened->isDocumentEdited()) << "reading is not an edit";
        // Loading must leave nothing to undo, yet registration must be on again, or the user's
        // first edits could not be undone.
        EXPECT_FALSE(reopened->undoManager()->canUndo());
        EXPECT_TRUE(reopened->undoManager()->isUndoRegistrationEnabled());
        reopened->close();
    }
    // A document from before printing was stored keeps the defaults.
    auto plain = makeDocument({QStringLiteral("Row")});
    const QString file = folder.path() + QStringLiteral("/plain.tloutline");
    ASSERT_TRUE(saveAsOutline(*plain, file).isNull());
    auto reopened = reopen(file);
    ASSERT_TRUE(reopened);
    // No element was written because no print info was ever set, so the document falls back to the
    // shared one.
    EXPECT_FALSE(reopened->outline()->printInfoElement());
    EXPECT_EQ(reopened->printInfo(), kit::PrintInfo::sharedPrintInfo());
    reopened->close();
}

TEST_F(PrintSettingsTest, WritePrintInfoListsPrintingColumnsLastToFirst) {
    auto document = makeDocumentWithColumns();
    TLSchema* schema = document->outline()->baseSchema();
    // Widths on the note column and on B show two things: B's width reaches the info, while the
    // note column is neither listed nor altered.
    schema->noteColumn()->setPlainTextExportWidth(77);
    columns[1]->setPlainTextExportWidth(12);
    kit::PrintInfo info;
    document->writePrintInfo(info);
    const QStringList printing = titles(printingColumns(info));
    ASSERT_GE(printing.size(), 3);
    // The schema order is outline, A, B, C, so the reversed list begins C, B, A and ends with the
    // outline column.
    EXPECT_EQ(printing.mid(0, 3), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(printing.last(), schema->outlineColumn()->title());
    for (const auto& column : printingColumns(info))
        EXPECT_NE(column.get(), schema->noteColumn());
    EXPECT_EQ(textExportWidthForColumn(info, *columns[1]), 12u);
    EXPECT_EQ(schema->noteColumn()->plainTextExportWidth(), 77);
    EXPECT_EQ(pageHeaderPrintBehavior(info), 0);
}

TEST_F(PrintSettingsTest, ColumnHeaderBehaviourFromTheWindowOnlyWhenAbsent) {
    auto document = makeDocumentWithColumns();
    TLEditorState* state = document->windowController()->editorState();
    struct Row {
        int mode;
        bool onlyOneColumnPrints;
        std::optional<int> stored;
        int expected;
    };
    // Without a stored value, mode 1 gives 1 and mode 0 gives 0, while mode 2 gives 1 only if a
    // single column prints. The last two rows store the opposite of what the mode would give, and
    // the stored value wins.
    const QList<Row> rows = {{0, false, {}, 0}, {1, false, {}, 1}, {2, false, {}, 0},
                             {2, true, {}, 1},  {0, false, 1, 1},  {1, false, 0, 0}};
    for (const Row& row : rows) {
        state->setColumnHeaderDisplayMode(row.mode);
        // Sets the flag on every column in each round, so a row that left only A printing does not
        // affect the next one.
        for (const auto& column : document->outline()->baseSchema()->columns())
            column->setPrints(!row.onlyOneColumnPrints || column.get() == columns[0]);
        kit::PrintInfo info;
        if (row.stored)
            setColumnHeaderPrintBehavior(info, *row.stored);
        document->writePrintInfo(info);
        EXPECT_EQ(columnHeaderPrintBehavior(info), row.expected) << row.mode << " " << row.onlyOneColumnPrints;
    }
    // No window reads mode 0.
    auto windowless = std::make_shared<TLDocument>();
    ASSERT_TRUE(windowless->initWithType(TLUTI::tloutline()));
    kit::PrintInfo info;
    windowless->writePrintInfo(info);
    EXPECT_EQ(columnHeaderPrintBehavior(info), 0);
}

TEST_F(PrintSettingsTest, SetPrintInfoTransfersColumnsAndCountsAChange) {
    auto document = makeDocumentWithColumns();
    TLSchema* schema = document->outline()->baseSchema();
    columns[2]->setPlainTextExportWidth(40);
    // Adding columns and setting a width may count as changes; clearing here makes the next check
    // speak for setPrintInfo alone.
    document->updateChangeCount(kit::ChangeType::Cleared);

    // Page Setup's print info holds no column entries: the columns' own flags and widths stay.
    kit::PrintInfo pageSetup = document->printInfo();
    document->setPrintInfo(pageSetup);
    // The qualified call bypasses virtual dispatch and asks TLOutlineDocument itself, whatever a
    // derived class would answer.
    EXPECT_FALSE(document->TLOutlineDocument::isDocumentEdited()) << "the same element changes nothing";
    EXPECT_EQ(columns[2]->plainTextExportWidth(), 40);
    EXPECT_TRUE(columns[2]->prints());

    pageSetup.setOrientation(kit::PaperOrientation::Landscape);
    document->setPrintInfo(pageSetup);
    EXPECT_TRUE(document->TLOutlineDocument::isDocumentEdited()) << "a changed print info is a change of the document";
    EXPECT_EQ(columns[2]->plainTextExportWidth(), 40);
    ASSERT_TRUE(document->outline()->printInfoElement());

    // A print job's print info: its list decides, nothing printing leaves the outline column alone.
    kit::PrintInfo job = document->printInfo();
    document->writePrintInfo(job);
    // The width goes to A, which is missing from the printing list below: widths are applied
    // whether or not the column prints.
    setTextExportWidth(job, 55, *columns[0]);
    setPrintingColumns(job, QList<std::shared_ptr<TLColumn>>{schema->sharedColumn(columns[1])});
    document->setPrintInfo(job);
    EXPECT_FALSE(columns[0]->prints());
    EXPECT_TRUE(columns[1]->prints());
    EXPECT_EQ(columns[0]->plainTextExportWidth(), 55);
    // The column entries are consumed by the transfer. Were they kept in the stored info, there
    // would be two sources for the same flags and widths.
    EXPECT_FALSE(document->printInfo().dictionary().contains(TLPrintInfoKey::PrintingColumns));
    EXPECT_FALSE(document->printInfo().dictionary().contains(TLPrintInfoKey::TextExportWidthByColumnIdentifier));

    // All are switched off first, so the outline column can only be printing afterwards because
    // setPrintInfo turned it back on. An empty list is thus not the same as a missing one, which
    // leaves the flags as they were.
    for (TLColumn* column : schema->cellColumns())
        column->setPrints(false);
    job = document->printInfo();
    setPrintingColumns(job, QList<std::shared_ptr<TLColumn>>{});
    document->setPrintInfo(job);
    for (TLColumn* column : schema->cellColumns())
        EXPECT_EQ(column->prints(), column == schema->outlineColumn()) << column->title().toStdString();

    // Setting no info removes the element from the outline as well, rather than storing a default
    // one.
    document->setPrintInfo(std::nullopt);
    EXPECT_FALSE(document->outline()->printInfoElement());
    EXPECT_FALSE(document->hasPrintInfo());
}

TEST_F(PrintSettingsTest, AReadOnlyOutlineKeepsItsColumns) {
    auto document = makeDocumentWithColumns();
    document->setOutlineEditable(false);
    columns[0]->setPlainTextExportWidth(9);
    kit::PrintInfo job = document->printInfo();
    setPrintingColumns(job, QList<std::shared_ptr<TLColumn>>{});
    setTextExportWidth(job, 55, *columns[0]);
    setPrintScope(job, 1);
    // Taken after the setup, so the later comparison shows only what setPrintInfo did. The scope
    // is still remembered for a read-only outline, but flags, widths and the edited state stay
    // put.
    const bool wasEdited = document->TLOutlineDocument::isDocumentEdited();
    document->setPrintInfo(job);
    EXPECT_TRUE(columns[0]->prints());
    EXPECT_EQ(columns[0]->plainTextExportWidth(), 9);
    EXPECT_EQ(printScope(document->printInfo()), 1);
    EXPECT_EQ(document->TLOutlineDocument::isDocumentEdited(), wasEdited);
    EXPECT_TRUE(document->undoManager()->isUndoRegistrationEnabled());
}

TEST_F(PrintSettingsTest, PageSetupThroughTheMenuActionStoresTheChoice) {
    auto document = makeDocument({QStringLiteral("Row")});
    document->updateChangeCount(kit::ChangeType::Cleared);
    const auto landscape = [](kit::PrintInfo& info) { info.setOrientation(kit::PaperOrientation::Landscape); };
    kit::TestAnswer cancel = kit::TestAnswer::cancel();
    // The same edit is made in both rounds. Here it must be dropped on cancel, unlike the print
    // panel, whose choices stay with the document.
    cancel.editPrintInfo = landscape;
    responder.answer(cancel);
    EXPECT_TRUE(document->tryToPerform(QStringLiteral("runPageLayout:"), nullptr));
    EXPECT_FALSE(document->outline()->printInfoElement());
    EXPECT_FALSE(document->TLOutlineDocument::isDocumentEdited());

    kit::TestAnswer ok = kit::TestAnswer::ok();
    ok.editPrintInfo = landscape;
    responder.answer(ok);
    EXPECT_TRUE(document->tryToPerform(QStringLiteral("runPageLayout:"), nullptr));
    // One presentation for the cancelled round and one for the accepted round.
    ASSERT_EQ(responder.presentations().size(), 2);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::PageLayout);
    EXPECT_EQ(document->printInfo().orientation(), kit::PaperOrientation::Landscape);
    EXPECT_TRUE(document->outline()->printInfoElement());
    EXPECT_TRUE(document->TLOutlineDocument::isDocumentEdited());
}

} // namespace
