/*
 * Runs the print command from menu action to finished PDF and reads the pages back as text, so the
 * checks cover panel, pagination, headers and output together. The print() helper queues an answer
 * for the panel, performs the command and points the job at a file in a temporary folder. The
 * other cases cover the ways out without output: a document that has no window, and a cancelled
 * panel whose choices must still reach the document and its saved file.
 */
#include "App/Interface/Printing/TLPrintingOutlineView.h"
#include "Tests/App/Printing/PrintingTestSupport.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Tests/App/SaveDocument.h"

#include <QRegularExpression>

namespace {

TEST_F(PrintingTest, ThePrintCommandWritesThePagesWithHeadersAndFooters) {
    auto document = makeDocument(rowTopics(150));
    TLSchema* schema = document->outline()->baseSchema();
    schema->outlineColumn()->setTitle(QStringLiteral("Topic"));
    schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, schema->outlineColumn(),
                                                 document->windowController()->editorState());
    settle();
    auto adornment = std::make_shared<TLPageAdornment>();
    auto style = document->outline()->baseStyle();
    adornment->setText(TLPageAdornment::Position::FooterCenter,
                       textWithVariable(QStringLiteral("Page "), TLPageNumberVariableIdentifier, style));
    adornment->setText(TLPageAdornment::Position::HeaderRight,
                       textWithVariable(QStringLiteral("of "), TLPageCountVariableIdentifier, style));
    document->setPageAdornment(adornment);
    const QString pdf = folder->path() + QStringLiteral("/out.pdf");
    print(*document, pdf, [](kit::PrintInfo& info) { setScaleDocumentToFitPageWidth(info, true); });
    if (qEnvironmentVariableIsSet("TANDREL_KEEP_PRINT"))
        QFile::copy(pdf, qEnvironmentVariable("TANDREL_KEEP_PRINT"));

    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::PrintPanel);
    EXPECT_FALSE(document->printWindow()) << "the print widget is gone afterwards";
    const QStringList pages = pagesOf(pdf);
    ASSERT_GE(pages.size(), 3);
    // The page count is not fixed, only at least three, so the expected numbers come from the list
    // itself: with four pages, the second must read "Page 2" and "of 4".
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1))) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("of %1").arg(pages.size())));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Topic"))) << "column titles on every page";
    }
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Row 1")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Row 150")));
    // Whole rows: every row printed exactly once.
    const QString all = pages.join(QString());
    // The word boundary keeps "Row 1" from also counting Row 10 or Row 150. A count of 0 would
    // mean a row lost at a page break, 2 a row cut and drawn on both pages.
    for (int row : {1, 37, 80, 150})
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Row %1\\b").arg(row))), 1) << row;
}

TEST_F(PrintingTest, AWindowlessDocumentGivesAnErrorAndNoOutput) {
    auto document = std::make_shared<TLDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutline()));
    controller->addDocument(document);
    documents.push_back(document);
    // Queued before the call, as print() does, because the alert takes its answer while
    // printDocumentWithSettings runs.
    responder.answer(kit::TestAnswer::ok());
    document->printDocumentWithSettings({}, true);
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Alert);
    EXPECT_EQ(responder.last().messageText,
              QStringLiteral("The document cannot be printed because it has no open window."));
}

} // namespace

namespace {

TEST_F(PrintingTest, PanelChoicesStayWithTheDocumentAlsoWhenCancelled) {
    auto document = makeDocument(rowTopics(5));
    const QSizeF paper = document->printInfo().paperSize();
    const QString pdf = folder->path() + QStringLiteral("/cancelled.pdf");
    // The edit is applied to the panel's info even though the answer is a cancel, which is what
    // lets the checks below tell kept choices from printed output.
    print(*document, pdf, [](kit::PrintInfo& info) { setHideHandles(info, true); }, /*cancel*/ true);
    EXPECT_FALSE(QFile::exists(pdf)) << "a cancelled panel prints nothing";
    EXPECT_FALSE(document->printWindow());
    EXPECT_TRUE(hideHandles(document->printInfo()));
    EXPECT_EQ(document->printInfo().paperSize(), paper);

    const QString file = folder->path() + QStringLiteral("/kept.tloutline");
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutlinePackage()));
    EXPECT_TRUE(hideHandles(reopened->printInfo()));
    // print() gave the job an output path; that belongs to one job and must not travel with the
    // saved document.
    EXPECT_FALSE(reopened->printInfo().dictionary().contains(kit::PrintInfoKey::JobSavingURL));
    reopened->close();

    // A printed job keeps the paper it printed on.
    print(*document, folder->path() + QStringLiteral("/printed.pdf"));
    EXPECT_EQ(document->printInfo().paperSize(), paper);
}

} // namespace
