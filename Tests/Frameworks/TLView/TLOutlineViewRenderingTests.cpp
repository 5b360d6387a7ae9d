/*
 * Renders an outline view to images, to its viewport and to PDF pages, then judges the result by
 * row positions, pixels and page counts. Tests fill the outline first with add() or build(), call
 * show() with a window size, and only then ask for geometry or pictures. Two helpers grab the
 * viewport and count pixels or pixel columns that differ from a background sample taken near the
 * right edge of the same row, so nothing may be drawn at that spot. Layout coordinates and
 * viewport pixels are different systems, and the helpers convert between them before they read a
 * pixel.
 */
#include "Tests/Frameworks/TLView/OutlineViewFixture.h"

#include "Frameworks/TLView/TLBackgroundColor.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Clock.h"

#include <QDir>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

class OutlineRendering : public OutlineViewFixture {};

// Layout and scrolling measure only what comes on screen, however long the outline.
TEST_F(OutlineRendering, FirstLayoutAndScrollingMeasureOnlyVisibleRows) {
    for (int i = 0; i < 20000; ++i)
        add(root(), QStringLiteral("Row %1").arg(i));
    show(400, 300);
    // The division drops the fraction, and the 2 extra rows allow for rows cut off at the top and
    // bottom edges. With an estimated height of 20 the limit would be 15 + 2 = 17 rows out of
    // 20000.
    const int visibleRows = int(300 / view->estimatedRowHeight()) + 2;
    EXPECT_EQ(view->numberOfRows(), 20000);
    EXPECT_LE(view->statistics().rowsMeasured, visibleRows);
    // Clearing the counters here makes the next limit apply to the scroll alone, not to the first
    // layout as well.
    view->resetStatistics();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 120);
    view->layoutCellsIfNecessary();
    EXPECT_LE(view->statistics().rowsMeasured, visibleRows);
    view->resetStatistics();
    view->scrollRowToVisible(15000);
    view->layoutCellsIfNecessary();
    // Row 15000 comes in from below and lands at the bottom edge, so the centre shows a slightly
    // earlier row. Integer division accepts rows 14900 to 14999, which spares the test from
    // knowing the exact row height.
    EXPECT_EQ(view->hitRowForPoint(view->visibleRect().center()) / 100, 149);
    EXPECT_LE(view->statistics().rowsMeasured, visibleRows + 1);
}

TEST_F(OutlineRendering, ScrollingBringsRowsToTheTopIntoViewAndToTheMiddleInTypewriterMode) {
    for (int i = 0; i < 200; ++i)
        add(root(), QStringLiteral("Row %1").arg(i));
    show(400, 300);
    view->scrollRowToTop(50);
    // The point is moved one unit inwards so that it falls inside the row and not on the edge it
    // shares with its neighbour.
    EXPECT_EQ(view->hitRowForPoint(view->visibleRect().topLeft() + QPointF(1, 1)), 50);
    view->scrollRowToVisible(10); // above: becomes the top row
    EXPECT_EQ(view->hitRowForPoint(view->visibleRect().topLeft() + QPointF(1, 1)), 10);
    view->scrollRowToVisible(120); // below: becomes the bottom row
    // Subtracting (-1, 1) moves the point one unit right and one unit up, into the last visible
    // row.
    EXPECT_EQ(view->hitRowForPoint(view->visibleRect().bottomLeft() - QPointF(-1, 1)), 120);
    view->scrollPoint(QPointF(0, view->rectOfRow(30).top()));
    EXPECT_EQ(view->hitRowForPoint(view->visibleRect().topLeft() + QPointF(1, 1)), 30);

    TLOutlineView::setUseTypewriterMode(true);
    // Starting an edit is what centres the row here; no scroll call is made.
    ASSERT_TRUE(view->editRow(100, view->defaultRowLayout()->outlineColumn(), nullptr));
    EXPECT_EQ(view->hitRowForPoint(view->visibleRect().center()), 100);
    // The mode belongs to the class and not to this view, so leaving it on would carry over into
    // later tests in the same process.
    TLOutlineView::setUseTypewriterMode(false);
}

// Writes the sample outline as a PNG (kept under TANDREL_TEST_OUTPUT when set, for looking at).
TEST_F(OutlineRendering, SampleOutlineRendersToAnImageAndAPdf) {
    TLColumn* done = addColumn(TLCheckboxColumnType::shared(), "Done");
    TLColumn* due = addColumn(TLDateColumnType::shared(), "Due");
    TLColumn* cost = addColumn(TLNumberColumnType::shared(), "Cost");
    // The number is the depth, so "Compost" at 2 becomes a child of "Dig the beds" at 1.
    build({{0, "Plan the garden"},
           {1, "Order seeds for the spring beds and the long border by the wall"},
           {1, "Dig the beds"},
           {2, "Compost"},
           {0, "Paint the shed"},
           {0, "Fix the gate"}});
    find("Dig the beds")->setStateInColumn(TLCheckboxStateChecked, done);
    find("Compost")->setStateInColumn(TLCheckboxStateChecked, done);
    find("Paint the shed")->setValue(QDateTime(QDate(2026, 5, 1), QTime(12, 0)), due);
    find("Paint the shed")->setValue(120.5, cost);
    find("Fix the gate")->setValue(TLColumnType::richTextValue("Hinges are rusty; buy two."), schema()->noteColumn());
    show(640, 260, true, true);
    view->setShouldDrawAlternateRowColors(true);
    view->setAlternateColor(QColor(245, 247, 250));
    view->setVerticalGridColor(QColor(220, 220, 220));
    // The child rows have to be open before the picture is taken, or the loop below would check
    // only the three top rows.
    view->expandAll();
    view->setNodeNoteExpanded(node("Fix the gate"), true);
    view->selectNodes({node("Dig the beds")});
    view->addHighlight({node("Paint the shed"), QColor(255, 230, 0, 90)});

    // The empty rectangle yields the whole outline, as the height check confirms. At scale 1.0 one
    // layout unit is one pixel, which lets the loop below use row positions directly as image
    // coordinates.
    const QImage image = view->imageForLayoutRect({}, 1.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.height(), int(view->contentHeight()));
    // Something other than the background is drawn on the first line of each row.
    for (int row = 0; row < view->numberOfRows(); ++row) {
        const int y = int(view->rectOfRow(row).top() + view->rowPadding() + 7);
        bool inked = false;
        // A grey value under 140 counts as ink. The pale fills stay well above it: the alternate
        // row colour gives 246, the grid 220, and the yellow highlight over white about 236, so
        // none of them can pass for text.
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 140;
        EXPECT_TRUE(inked) << "row " << row;
    }
    // The directory is deleted when this object goes out of scope, so the files outlive the test
    // only in a folder named by the environment variable.
    QTemporaryDir dir;
    const QString folder =
        qEnvironmentVariableIsSet("TANDREL_TEST_OUTPUT") ? qEnvironmentVariable("TANDREL_TEST_OUTPUT") : dir.path();
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + "/sample-outline.png"));

    QPdfWriter pdf(folder + "/sample-outline.pdf");
    EXPECT_EQ(view->drawOntoPagedDevice(pdf), 1);
}

// A document's preview pictures the rows, never which of them happen to be selected.
TEST_F(OutlineRendering, ViewportPicturesLeaveOutTheSelectionAndHighlights) {
    build({{0, "One"}, {0, "Two"}, {0, "Three"}});
    show(300, 200);
    const QRectF area(0, 0, 200, 100);
    // The reference picture has to be taken before anything is selected or highlighted.
    const QImage plain = view->imageForViewportRect(area);
    ASSERT_FALSE(plain.isNull());
    view->selectNodes({node("Two")});
    view->addHighlight({node("Three"), QColor(255, 230, 0, 90)});
    EXPECT_EQ(view->imageForViewportRect(area), plain);
    EXPECT_NE(view->imageForLayoutRect(area), plain) << "the selection shows everywhere else";
}

// Pixels that are not the background inside the row's handle area, as the viewport shows them.
int handlePixels(TLOutlineView* view, int row) {
    const QImage shot = view->viewport()->grab().toImage();
    const QRect rowRect = view->viewportRectOfRow(row);
    const QRectF handle = view->disclosureRect(row);
    // The handle's rectangle is in layout coordinates, so its distance below the row's layout top
    // is added to the row's viewport top. A handle at 43 in a row at 40 that shows at pixel 10 is
    // read from pixel 13. The left edge is used unchanged, which holds while the view is neither
    // zoomed nor scrolled sideways.
    const QRect area(int(handle.left()), rowRect.top() + int(handle.top() - view->rectOfRow(row).top()),
                     int(handle.width()), int(handle.height()));
    // Sampling on the handle's own scan line gives this row's background, even where rows are
    // filled differently.
    const QRgb background = shot.pixel(shot.width() - 2, area.center().y());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.valid(x, y) && shot.pixel(x, y) != background)
                ++count;
    return count;
}

// The handle follows the row's style: always, never, or only while the pointer is over the row.
TEST_F(OutlineRendering, RowHandlesFollowTheirStyleAndThePointer) {
    build({{0, "Always"}, {0, "On hover"}, {0, "Never"}});
    // The row "Always" gets no value of its own, so it also shows which mode applies by default.
    const VSStyleAttribute* mode = TLLayoutStyles::itemHandleDrawingModeAttribute();
    VSStyle::setEnumValue(TLLayoutStyles::HandleOnHover, mode, {find("On hover")->style()}, false);
    VSStyle::setEnumValue(TLLayoutStyles::HandleNever, mode, {find("Never")->style()}, false);
    show(300, 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ(view->handleDrawingModeForRow(0), TLLayoutStyles::HandleAlways);
    EXPECT_EQ(view->handleDrawingModeForRow(1), TLLayoutStyles::HandleOnHover);
    EXPECT_EQ(view->handleDrawingModeForRow(2), TLLayoutStyles::HandleNever);
    EXPECT_GT(handlePixels(view.get(), 0), 0);
    EXPECT_EQ(handlePixels(view.get(), 1), 0);
    EXPECT_EQ(handlePixels(view.get(), 2), 0);

    QTest::mouseMove(view->viewport(), view->viewportRectOfRow(1).center());
    EXPECT_EQ(view->hoverRow(), 1);
    EXPECT_GT(handlePixels(view.get(), 1), 0);
    QTest::mouseMove(view->viewport(), view->viewportRectOfRow(2).center());
    EXPECT_EQ(view->hoverRow(), 2);
    // Leaving row 1 has to take its handle away again, not just stop new ones from appearing.
    EXPECT_EQ(handlePixels(view.get(), 1), 0);
    EXPECT_EQ(handlePixels(view.get(), 2), 0) << "never means never, under the pointer too";
    // This clears the hover without any pointer movement, and the view then reports -1 for no row.
    VSHover::invalidateHover();
    EXPECT_EQ(view->hoverRow(), -1);
}

// Columns of the row's topic cell between its first and last inked column that hold no ink.
int blankColumnsWithinTheText(TLOutlineView* view, int row) {
    const QImage shot = view->viewport()->grab().toImage();
    const QRect rowRect = view->viewportRectOfRow(row);
    const QRgb background = shot.pixel(shot.width() - 2, rowRect.center().y());
    const QRectF cell = view->frameOfCellAtColumn(view->defaultRowLayout()->outlineColumn(), row);
    QList<bool> inked;
    // Subtracting the scroll offset turns the cell's layout position into a viewport pixel. The
    // scan runs to the right edge of the picture, and entry 0 of the list is the cell's left edge.
    for (int x = int(cell.left()) - view->horizontalScrollBar()->value(); x < shot.width(); ++x) {
        bool ink = false;
        for (int y = rowRect.top(); y <= rowRect.bottom() && !ink; ++y)
            ink = shot.valid(x, y) && shot.pixel(x, y) != background;
        inked << ink;
    }
    const int first = int(inked.indexOf(true));
    const int last = int(inked.lastIndexOf(true));
    int blank = 0;
    // With no ink at all both indexes are -1, and the check on first skips the loop and gives 0.
    // For the columns no, yes, no, no, yes, no the range is 1 to 4 and the result is 2.
    for (int x = first; first >= 0 && x <= last; ++x)
        blank += !inked.at(x);
    return blank;
}

// "Words only" lines leave out the spaces between words; other lines run under the whole text.
TEST_F(OutlineRendering, LinesDrawnByWordLeaveTheSpacesBare) {
    using A = VSStyleAttribute;
    struct Case {
        const char* topic;
        const VSStyleAttribute* kind;
        const VSStyleAttribute* affinity;
        bool byWord;
    } cases[] = {
        {"ab        cd", A::underlineStyle(), A::underlineAffinity(), false},
        {"ef        gh", A::underlineStyle(), A::underlineAffinity(), true},
        {"ij        kl", A::strikethroughStyle(), A::strikethroughAffinity(), true},
        {"mn        op", A::strikethroughStyle(), A::strikethroughAffinity(), false},
    };
    // Rows are added in the order of the cases, so a row number later doubles as an index into
    // them.
    QList<std::pair<int, QString>> rows;
    for (const Case& c : cases)
        rows.append({0, QString::fromLatin1(c.topic)});
    build(rows);
    for (const Case& c : cases) {
        const auto style = find(QString::fromLatin1(c.topic))->style();
        VSStyle::setEnumValue(A::UnderlineSingle, c.kind, {style}, false);
        // The other rows keep the affinity unset, so they also test the default of a continuous
        // line.
        if (c.byWord)
            VSStyle::setEnumValue(A::AffinityByWord, c.affinity, {style}, false);
    }
    show(300, 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.topic);
        const int blank = blankColumnsWithinTheText(view.get(), row);
        if (c.byWord)
            EXPECT_GT(blank, 10) << "the gap between the words stays bare";
        else
            EXPECT_EQ(blank, 0) << "the line runs under the spaces too";
    }
}

// While a background colour is being picked the selection's highlight stays off, and comes back a moment later.
TEST_F(OutlineRendering, TheHighlightStaysOffAMomentAfterABackgroundPick) {
    // Time moves only through advance() here, so the test neither sleeps nor depends on the speed
    // of the machine.
    kit::ManualClockScope clock;
    build({{0, "One"}, {0, "Two"}});
    show(300, 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->selectNodes({node("Two")});
    const auto highlighted = [&] {
        const QImage shot = view->viewport()->grab().toImage();
        const QRect rowRect = view->viewportRectOfRow(1);
        // Ten pixels in from the right edge there is no text, so comparing this spot with the same
        // x in unselected row 0 shows the selection fill alone.
        const QPoint empty(rowRect.right() - 10, rowRect.center().y());
        return shot.pixel(empty) != shot.pixel(empty.x(), view->viewportRectOfRow(0).center().y());
    };
    EXPECT_TRUE(highlighted());
    TLBackgroundColor::temporarilyDisableHighlightColor();
    EXPECT_FALSE(highlighted());
    // The picks fall at 0 s and 1 s. The highlight is still off at 2 s and back at 3 s, two
    // seconds after the last pick; without the renewal the first pick would have run out by 2 s.
    clock.advance(1s);
    TLBackgroundColor::temporarilyDisableHighlightColor(); // another pick keeps it off
    clock.advance(1s);
    EXPECT_FALSE(highlighted());
    clock.advance(1s);
    EXPECT_FALSE(TLBackgroundColor::isHighlightColorDisabled());
    EXPECT_TRUE(highlighted());
}

TEST_F(OutlineRendering, LongOutlinesBreakIntoPagesBetweenRows) {
    for (int i = 0; i < 300; ++i)
        add(root(), QStringLiteral("Row %1").arg(i));
    show(400, 300);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.path() + "/long.pdf");
    // The return value is the number of pages written, so this asks for at least three.
    EXPECT_GT(view->drawOntoPagedDevice(pdf), 2);
}

TEST_F(OutlineRendering, AnEmptyOrDetachedViewDrawsWithoutRows) {
    show(200, 100);
    // The controller is removed after the view has been shown, so the calls below meet a view that
    // is on screen but has no rows: drawing still gives an image, hit testing gives -1 and editing
    // is refused.
    view->setTreeController(nullptr);
    EXPECT_EQ(view->numberOfRows(), 0);
    EXPECT_FALSE(view->imageForLayoutRect(QRectF(0, 0, 100, 50)).isNull());
    EXPECT_EQ(view->hitRowForPoint(QPointF(5, 5)), -1);
    EXPECT_FALSE(view->editRow(0, view->defaultRowLayout()->outlineColumn(), nullptr));
}

} // namespace
