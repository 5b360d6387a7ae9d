// The view at rest: its layout settles, it scrolls to every row, and its outline column takes the free width.

#include "Tests/Frameworks/TLView/OutlineViewFixture.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

class OutlineViewLayout : public OutlineViewFixture {
public:
    // Rows whose text wraps to several lines in a narrow outline column: measured, they need far more room than
    // their estimates.
    void buildWrappingRows(int count) {
        QList<std::pair<int, QString>> rows;
        for (int i = 0; i < count; ++i)
            rows.append({i % 3 == 2 ? 1 : 0, QStringLiteral("row %1 ").arg(i) + QString("words that wrap ").repeated(6)});
        build(rows);
    }
    TLTableColumn* outlineColumn() { return view->defaultRowLayout()->outlineColumn(); }
    void turnEventLoop(int turns = 10) {
        for (int i = 0; i < turns; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    bool rowFullyVisible(int row) {
        const QRectF rect = view->rectOfRow(row);
        const QRectF visible = view->visibleRect();
        return rect.top() >= visible.top() - 0.5 && rect.bottom() <= visible.bottom() + 0.5;
    }
    void wheelDown() {
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
        turnEventLoop(2);
    }
};

// A scroll bar that shows narrows the outline column; measured again, the rows must not hide it again. Each size
// sits where the content's estimate fits the view and its measured height does not.
TEST_F(OutlineViewLayout, AnIdleViewStopsLayingOutAndPainting) {
    buildWrappingRows(12);
    for (const QSize size : {QSize(420, 280), QSize(520, 280), QSize(640, 280)}) {
        SCOPED_TRACE(size.width());
        show(size.width(), size.height());
        turnEventLoop();
        ASSERT_GT(view->contentHeight(), view->visibleRect().height());
        EXPECT_TRUE(view->verticalScrollBar()->isVisible());
        view->resetStatistics();
        turnEventLoop(40);
        EXPECT_EQ(view->statistics().layoutPasses, 0);
        EXPECT_EQ(view->statistics().paints, 0);
        // A resize settles as well.
        view->resize(size.width() + 37, size.height());
        turnEventLoop();
        view->resetStatistics();
        turnEventLoop(40);
        EXPECT_EQ(view->statistics().layoutPasses, 0);
        EXPECT_EQ(view->statistics().paints, 0);
    }
}

TEST_F(OutlineViewLayout, TheWheelAndTheKeyboardReachTheLastRow) {
    buildWrappingRows(30);
    show(360, 240);
    turnEventLoop();
    const int last = view->numberOfRows() - 1;
    for (int i = 0; i < 200 && !rowFullyVisible(last); ++i)
        wheelDown();
    EXPECT_TRUE(rowFullyVisible(last));

    // End from the top: the last row lands at the bottom even though the rows above it were never measured.
    show(360, 240);
    turnEventLoop();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_End);
    turnEventLoop();
    EXPECT_EQ(view->selectedRow(), last);
    EXPECT_TRUE(rowFullyVisible(last));

    // Down, row by row: each selected row shows whole.
    QTest::keyClick(view.get(), Qt::Key_Home);
    turnEventLoop();
    for (int row = 1; row <= last; ++row) {
        QTest::keyClick(view.get(), Qt::Key_Down);
        turnEventLoop(2);
        ASSERT_EQ(view->selectedRow(), row);
        ASSERT_TRUE(rowFullyVisible(row)) << row;
    }
}

TEST_F(OutlineViewLayout, TheOutlineColumnFillsTheFreeWidthAndKeepsItsMinimum) {
    addColumn(TLNumberColumnType::shared(), "Effort");
    addColumn(TLDateColumnType::shared(), "Due");
    buildWrappingRows(4);
    show(700, 300);
    turnEventLoop();
    const double others = view->defaultRowLayout()->totalWidth() - outlineColumn()->width();
    const int bar = view->verticalScrollBar()->sizeHint().width();
    // The free width, less room for a vertical scroll bar whether or not one shows.
    EXPECT_NEAR(outlineColumn()->width() + others, view->width() - bar, 1.0);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

    // A pane opening beside the view leaves it too narrow: the column keeps a readable width and the view
    // scrolls sideways.
    view->resize(int(others) + 60, 300);
    turnEventLoop();
    EXPECT_EQ(outlineColumn()->width(), outlineColumn()->minimumWidth());
    EXPECT_GE(outlineColumn()->minimumWidth(), 120);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);

    view->resize(900, 300);
    turnEventLoop();
    EXPECT_NEAR(outlineColumn()->width() + others, 900 - bar, 1.0);
}

} // namespace
