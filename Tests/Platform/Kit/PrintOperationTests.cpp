/*
 * Runs print operations into PDF files in a temporary folder and checks both the file and the
 * calls made on the view. One view supplies its own page range and logs its hooks; the other
 * leaves paging to the operation and records the rectangles it is asked to draw. The print panel
 * is answered by a TestResponder, whose answer must be queued before the operation runs, or the
 * panel is switched off. A separate test covers how PrintInfo copies and stores its settings.
 */
#include "KitFixture.h"

#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintOperation.h"
#include "Platform/Kit/PrintingView.h"
#include "Platform/Kit/TestResponder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kit::test {
namespace {

// Counts page objects in the raw PDF, or gives -1 if the file can't be opened. The lookahead
// rejects "/Type /Pages", the node that groups the pages, which would otherwise add to the count.
int pdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so binary parts of the file can't upset the
    // decoding.
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// A view of pages 100 points tall that knows its range, recording every hook.
class PagedView : public PrintingView {
public:
    explicit PagedView(int pages)
        : m_pages(pages) {}
    QRectF bounds() const override { return {0, 0, 200, 100.0 * m_pages}; }
    // Pages count from 1 and the last is included. Returning true makes the operation use this
    // range and rectForPage instead of tiling the view.
    bool knowsPageRange(int& first, int& last) override {
        log.append(QStringLiteral("knowsPageRange"));
        first = 1;
        last = m_pages;
        return true;
    }
    QRectF rectForPage(int page) override {
        log.append(QStringLiteral("rectForPage %1").arg(page));
        // Page 1 starts at 0 and page 3 at 200, so with three pages the rectangles exactly fill
        // the 300-point bounds.
        return {0, 100.0 * (page - 1), 200, 100};
    }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        PrintOperation* operation = PrintOperation::currentOperation();
        // Logs -1 if no operation is current, so drawing outside a run would show up in the log
        // comparison.
        log.append(QStringLiteral("drawRect page %1").arg(operation ? operation->currentPage() : -1));
        painter.drawText(rect.adjusted(10, 10, -10, -10), QStringLiteral("page"));
    }
    void drawPageBorderWithSize(QPainter& painter, const QSizeF& size) override {
        (void)painter;
        borderSize = size;
        log.append(QStringLiteral("border"));
    }
    void endDocument() override { log.append(QStringLiteral("endDocument")); }

    QStringList log;
    QSizeF borderSize;

private:
    int m_pages;
};

class PrintTest : public KitTest {
protected:
    PrintInfo pdfInfo() {
        PrintInfo info;
        info.setPDFOutput(folder.filePath(QStringLiteral("out.pdf")));
        return info;
    }
    // Deletes itself and the PDF with the fixture, so a file from one test can't satisfy the next.
    QTemporaryDir folder;
    TestResponder responder;
};

TEST_F(PrintTest, ThreePageViewPrintsToPDFWithHooksInOrder) {
    PagedView view(3);
    PrintOperation operation(view, pdfInfo());
    responder.answer(TestAnswer::ok());
    int runs = 0;
    operation.runOperationModalForWindow(nullptr, [&](PrintOperation& op, bool success) {
        ++runs;
        EXPECT_EQ(&op, &operation);
        EXPECT_TRUE(success);
    });
    // Checked straight after the call: the callback has already run, and just once.
    EXPECT_EQ(runs, 1);
    // The range is asked again once the panel has closed: its choices may change the pages.
    EXPECT_EQ(view.log,
              (QStringList{"knowsPageRange", "knowsPageRange", "rectForPage 1", "drawRect page 1", "border", "rectForPage 2",
                           "drawRect page 2", "border", "rectForPage 3", "drawRect page 3", "border", "endDocument"}));
    EXPECT_EQ(view.borderSize, operation.printInfo().paperSize());
    EXPECT_EQ(pdfPageCount(folder.filePath(QStringLiteral("out.pdf"))), 3);
    EXPECT_EQ(responder.last().kind, Presentation::Kind::PrintPanel);
    EXPECT_EQ(PrintOperation::currentOperation(), nullptr);
    // Page number and current operation are reset after the run; both have values only while pages
    // are drawn.
    EXPECT_EQ(operation.currentPage(), 0);
}

TEST_F(PrintTest, CancelledPanelRunsDidRunOnceWithNoAndDrawsNothing) {
    PagedView view(3);
    PrintOperation operation(view, pdfInfo());
    responder.answer(TestAnswer::cancel());
    QList<bool> outcomes;
    operation.runOperationModalForWindow(nullptr, [&](PrintOperation&, bool success) { outcomes.append(success); });
    EXPECT_EQ(outcomes, QList<bool>{false});
    EXPECT_TRUE(operation.lastError().isUserCancelled());
    // The range is asked once, before the panel. Cancelling skips the second query and all
    // drawing, and no output file is created.
    EXPECT_EQ(view.log, QStringList{"knowsPageRange"});
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.pdf"))));
}

TEST_F(PrintTest, PageRangeChosenInThePanelLimitsThePages) {
    PagedView view(3);
    PrintOperation operation(view, pdfInfo());
    TestAnswer answer = TestAnswer::ok();
    // Both ends are included, so 2 to 3 prints two of the three pages, and page 1 isn't even asked
    // for its rectangle.
    answer.fromPage = 2;
    answer.toPage = 3;
    responder.answer(answer);
    ASSERT_TRUE(operation.runOperation());
    EXPECT_EQ(view.log.filter(QStringLiteral("rectForPage")), (QStringList{"rectForPage 2", "rectForPage 3"}));
    EXPECT_EQ(pdfPageCount(folder.filePath(QStringLiteral("out.pdf"))), 2);
}

// A view without its own pages: the operation tiles it and asks where to break.
class TallView : public PrintingView {
public:
    QRectF bounds() const override { return {0, 0, 300, height}; }
    // Gets the proposed page end and may move it up, but not above bottomLimit. This view gives
    // back 10 points on each call, which makes the effect easy to see in the page edges.
    double adjustPageHeightNew(double top, double proposedBottom, double bottomLimit) override {
        EXPECT_LE(bottomLimit, proposedBottom);
        (void)top;
        return proposedBottom - 10; // keep a row whole
    }
    void drawRect(QPainter&, const QRectF& rect) override { drawn.append(rect); }
    double height = 0;
    QList<QRectF> drawn;
};

TEST_F(PrintTest, AutomaticPaginationTilesTheViewAndHonoursTheAdjustHook) {
    PrintInfo info = pdfInfo();
    info.setVerticalPagination(PrintingPagination::Automatic);
    info.setHorizontalPagination(PrintingPagination::Clip);
    const double pageHeight = info.imageablePageSize().height();
    TallView view;
    // With page height H, page 1 covers 0 to H - 10 and page 2 goes on from there to 2H - 20. Page
    // 3 takes the rest up to 2.5H, so there are three pages and no row is lost or drawn twice at a
    // break.
    view.height = pageHeight * 2.5;
    PrintOperation operation(view, info);
    // Without a panel no answer needs queuing, and the responder must have seen no presentation at
    // all.
    operation.setShowsPrintPanel(false);
    ASSERT_TRUE(operation.runOperation());
    EXPECT_TRUE(responder.presentations().isEmpty());
    ASSERT_EQ(view.drawn.size(), 3);
    EXPECT_DOUBLE_EQ(view.drawn[0].bottom(), pageHeight - 10);
    EXPECT_DOUBLE_EQ(view.drawn[1].top(), pageHeight - 10);
    // The last page reaches the very end of the view, so the 10-point cut doesn't leave a strip
    // for a fourth page.
    EXPECT_DOUBLE_EQ(view.drawn[2].bottom(), view.height);
    EXPECT_EQ(pdfPageCount(folder.filePath(QStringLiteral("out.pdf"))), 3);
}

TEST_F(PrintTest, UnwritablePDFPathFailsWithAnError) {
    PagedView view(1);
    PrintInfo info;
    info.setPDFOutput(QStringLiteral("/nonexistent-folder/x/out.pdf"));
    PrintOperation operation(view, info);
    operation.setShowsPrintPanel(false);
    EXPECT_FALSE(operation.runOperation());
    EXPECT_FALSE(operation.lastError().isNull());
    // endDocument marks a completed print, so a failed run must not call it.
    EXPECT_FALSE(view.log.contains(QStringLiteral("endDocument")));
}

TEST(PrintInfoTest, CopiesAreIndependentAndCarryTheirOwnKeys) {
    PrintInfo info;
    info.setMargins(QMarginsF(36, 36, 36, 36));
    info.setValue(QStringLiteral("TLIncludeNotes"), true);
    const QSizeF portrait = info.paperSize();
    // Built from the dictionary, so custom keys such as TLIncludeNotes travel along with the
    // standard ones.
    PrintInfo copy(info.dictionary());
    copy.setOrientation(PaperOrientation::Landscape);
    // Landscape swaps width and height in the copy, while the original keeps its portrait size.
    EXPECT_EQ(copy.paperSize(), portrait.transposed());
    EXPECT_EQ(info.paperSize(), portrait);
    EXPECT_EQ(copy.value(QStringLiteral("TLIncludeNotes")), QVariant(true));
    EXPECT_EQ(copy.leftMargin(), 36.0);
    // Values keep their own type in the dictionary: margins as doubles, orientation as an int,
    // flags as bools. Code reading the dictionary directly depends on this.
    EXPECT_EQ(info.dictionary().value(PrintInfoKey::LeftMargin).typeId(), QMetaType::Double);
    EXPECT_EQ(info.dictionary().value(PrintInfoKey::Orientation).typeId(), QMetaType::Int);
    EXPECT_EQ(info.dictionary().value(PrintInfoKey::HorizontallyCentered).typeId(), QMetaType::Bool);
    // Storing an invalid QVariant removes the key instead of leaving an empty entry behind.
    info.setValue(QStringLiteral("TLIncludeNotes"), QVariant());
    EXPECT_FALSE(info.dictionary().contains(QStringLiteral("TLIncludeNotes")));
}

} // namespace
} // namespace kit::test
