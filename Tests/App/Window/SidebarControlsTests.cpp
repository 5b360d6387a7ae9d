/*
 * Builds the sidebar's small controls by hand and checks their sizes, colours and layout, often by
 * painting them into an image and reading single pixels. The button cell comes first: its
 * requested style settles on a drawn one, which decides the bezel's shape, while background style
 * and highlighting decide the colours. The widget tests then show a view and run the event loop
 * before they measure, because layout and scroll ranges are settled by events. Tables of rows hold
 * the cases, and the row's name or value is streamed into most checks so that a failure tells
 * which row broke.
 */
#include "App/Window/SidebarRoundedButton.h"
#include "App/Window/SidebarRoundedButtonCell.h"
#include "App/Window/SidebarScrollView.h"
#include "App/Window/TLNonVibrantButton.h"
#include "App/Window/TLSidebarBackgroundBox.h"
#include "App/Window/TLSidebarTabController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/TLSegmentedControl.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/Menu.h"
#include "Frameworks/VeskAppKit/VABoxSeparator.h"
#include "Platform/Kit/SegmentedControl.h"

#include <QApplication>
#include <QIcon>
#include <QVBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Cell = SidebarRoundedButtonCell;

// A cell keeps the style it can draw, not the one asked for. The static mapping and the
// constructor are both checked, since a caller may use either and they have to agree.
TEST(SidebarRoundedButtonCellTest, MapsEveryRequestedStyleOntoADrawnOne) {
    // The left number is the style asked for, the right one the style used. Style 5 becomes 14 and
    // 13 becomes 12, while 7, 10, 12 and 14 stand for themselves; 0, 1 and 99 lie outside the run
    // from 5 to 15 and fall back to 10.
    const std::vector<std::pair<unsigned long, unsigned long>> table = {
        {5, 14}, {6, 10}, {7, 7}, {8, 10}, {9, 10}, {10, 10}, {11, 10},
        {12, 12}, {13, 12}, {14, 14}, {15, 12}, {0, 10}, {1, 10}, {99, 10},
    };
    for (const auto& [asked, used] : table) {
        EXPECT_EQ(Cell::bezelStyleForRequestedStyle(asked), used) << asked;
        Cell cell(asked);
        EXPECT_EQ(cell.bezelStyle(), used) << asked;
        EXPECT_EQ(cell.highlightsBy(), Cell::PushInCellMask);
        // Every style the cell can hold has a shape.
        EXPECT_NO_THROW(cell.bezelShape(QRectF(0, 0, 20, 10), true)) << asked;
    }
    // The two round styles have a fixed size that needs neither a title nor an image.
    EXPECT_EQ(Cell(Cell::Circular).cellSize(), QSize(17, 17));
    EXPECT_EQ(Cell(Cell::Disclosure).cellSize(), QSize(17, 17));
}

// A stroke is centred on its path, so the path has to move inwards by half the line width for the
// line to stay inside the frame.
TEST(SidebarRoundedButtonCellTest, PathsInsetByHalfTheLine) {
    const QRectF frame(10, 20, 40, 16);
    struct Row {
        const char* name;
        Cell::BezelPath path;
        QRectF rect;
        double radius;
        bool oval;
    };
    // With a line of 1 the frame (10, 20, 40, 16) shrinks by 0.5 on each side to (10.5, 20.5, 39,
    // 15), and the capsule's radius is half that height, 7.5. A line of 2 moves it in by 1 and
    // keeps the given radius of 3. A radius of -1 asks for half the height: 16 / 2 = 8.
    const Row rows[] = {
        {"capsule", Cell::capsuleBezelPath(1.0, frame), QRectF(10.5, 20.5, 39, 15), 7.5, false},
        {"round rect", Cell::roundRectBezelPath(2.0, 3.0, frame), QRectF(11, 21, 38, 14), 3.0, false},
        {"round rect -1", Cell::roundRectBezelPath(0.0, -1.0, frame), frame, 8.0, false},
        {"circular", Cell::circularBezelPath(1.0, QRectF(0, 0, 17, 17)), QRectF(0.5, 0.5, 16, 16), 8.0, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.path.rect, row.rect) << row.name;
        EXPECT_DOUBLE_EQ(row.path.radius, row.radius) << row.name;
        EXPECT_EQ(row.path.oval, row.oval) << row.name;
        // The rectangle and radius are plain fields beside the painter path, so the path's own
        // bounds are compared too; otherwise the two could drift apart unnoticed.
        EXPECT_EQ(row.path.path.boundingRect(), row.rect) << row.name;
    }
    EXPECT_DOUBLE_EQ(Cell::roundRectCornerRadius(), 3.0);
    // A stroked small square uses the 3-point corners, a filled one is not inset.
    Cell square(Cell::TexturedRounded);
    // The second argument chooses the stroked shape, which has a line width of 1; with false the
    // same frame comes back whole.
    EXPECT_DOUBLE_EQ(square.bezelShape(frame, true).radius, 3.0);
    EXPECT_DOUBLE_EQ(square.bezelShape(frame, true).lineWidth, 1.0);
    EXPECT_EQ(square.bezelShape(frame, false).rect, frame);
    // A recessed one is a capsule.
    EXPECT_DOUBLE_EQ(Cell(Cell::Recessed).bezelShape(frame, false).radius, 8.0);
}

// Emphasized turns bezel and title white, with dark grey for a highlighted title. Normal uses
// black at half and three quarter strength, with white when highlighted.
TEST(SidebarRoundedButtonCellTest, ColoursByBackgroundStyle) {
    const QColor white(Qt::white);
    struct Row {
        int style;
        QColor bezel, foreground, selected;
    };
    // The last row passes 7 to show that a style other than Emphasized gets the Normal colours
    // instead of failing.
    const Row rows[] = {
        {Cell::Emphasized, white, white, QColor::fromRgbF(0.25, 0.25, 0.25, 1.0)},
        {Cell::Normal, QColor::fromRgbF(0, 0, 0, 0.5), QColor::fromRgbF(0, 0, 0, 0.75), white},
        {7, QColor::fromRgbF(0, 0, 0, 0.5), QColor::fromRgbF(0, 0, 0, 0.75), white},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Cell::bezelColorForBackgroundStyle(row.style), row.bezel) << row.style;
        EXPECT_EQ(Cell::foregroundColorForBackgroundStyle(row.style), row.foreground) << row.style;
        EXPECT_EQ(Cell::selectedForegroundColorForBackgroundStyle(row.style), row.selected) << row.style;
        // The cell has to pick between the two static title colours by its highlight state, so
        // each background style is tried both ways.
        for (bool highlighted : {false, true}) {
            Cell cell;
            cell.setBackgroundStyle(row.style);
            cell.setHighlighted(highlighted);
            EXPECT_EQ(cell.titleColor(), highlighted ? row.selected : row.foreground);
        }
    }
}

// Paints the bezel alone on a transparent image of the given size. Starting from transparent means
// that any alpha found afterwards was put there by the cell.
QImage drawn(const Cell& cell, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawBezel(painter, QRectF(QPointF(0, 0), size));
    return image;
}

// Without a background style set, the cell paints in black at 0.5, and 0.5 of 255 rounds to the
// alpha of 128 looked for here.
TEST(SidebarRoundedButtonCellTest, HighlightedFillsAndNormalOutlines) {
    Cell cell(Cell::SmallSquare);
    cell.setHighlighted(true);
    QImage filled = drawn(cell, QSize(40, 20));
    EXPECT_EQ(filled.pixelColor(20, 10).alpha(), 128);
    // QColor::rgb() reports an opaque alpha byte whatever the pixel holds, so that byte is masked
    // off and just the black is compared.
    EXPECT_EQ(filled.pixelColor(20, 10).rgb() & 0xFFFFFF, 0u);
    EXPECT_EQ(filled.pixelColor(0, 10).alpha(), 128); // filled to the edge
    EXPECT_EQ(cell.titleColor(), QColor(Qt::white));

    cell.setHighlighted(false);
    QImage outlined = drawn(cell, QSize(40, 20));
    EXPECT_EQ(outlined.pixelColor(20, 10).alpha(), 0);
    EXPECT_EQ(outlined.pixelColor(0, 10).alpha(), 128); // the 1-point line at the inset edge
    // The path is inset by 0.5 and the line is 1 wide, so the stroke covers x from 0 to 1. Pixel 0
    // is painted and pixel 1 has to stay clear; a path without the inset would spill half the line
    // outside.
    EXPECT_EQ(outlined.pixelColor(1, 10).alpha(), 0);
    EXPECT_NEAR(cell.titleColor().alphaF(), 0.75, 0.001);
}

// White tinting needs three things at once: the cell is on, it shows its state by its contents,
// and its image is a template. The steps below take these away one at a time.
TEST(SidebarRoundedButtonCellTest, OnCircularButtonTintsItsTemplateImageWhite) {
    QImage mask(8, 8, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    // The unnamed painter ends with this statement, so the mask is finished before the cell gets
    // it. The black square covers pixels 2 to 5 both ways: (3, 3) lies inside it and (0, 0)
    // outside.
    QPainter(&mask).fillRect(2, 2, 4, 4, Qt::black);

    Cell cell(Cell::Circular);
    cell.setShowsStateBy(Cell::ContentsCellMask);
    cell.setImage(mask, true);
    cell.setOn(true);
    QImage shown = cell.displayedImage();
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::white));
    // Tinting replaces the colour but keeps the mask's alpha, so the clear border must not turn
    // white.
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);

    // Off, or with an image that is no template, the image is shown as it is.
    cell.setOn(false);
    EXPECT_EQ(cell.displayedImage().pixelColor(3, 3), QColor(Qt::black));
    cell.setOn(true);
    // The same picture is set again with the template flag off, which leaves that flag as the sole
    // difference from the tinted case.
    cell.setImage(mask, false);
    EXPECT_EQ(cell.displayedImage().pixelColor(3, 3), QColor(Qt::black));
    // An alternate image wins.
    QImage alternate(8, 8, QImage::Format_ARGB32);
    alternate.fill(Qt::red);
    cell.setAlternateImage(alternate);
    EXPECT_EQ(cell.displayedImage().pixelColor(3, 3), QColor(Qt::red));

    // A small-square button draws its template image in the title's colour.
    Cell square(Cell::SmallSquare);
    square.setImage(mask, true);
    square.setImagePosition(Cell::ImageOnly);
    for (bool highlighted : {false, true}) {
        square.setHighlighted(highlighted);
        QImage canvas(8, 8, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        square.drawInterior(painter, QRectF(0, 0, 8, 8));
        // Painting is ended before the pixels are read, so no drawing is still pending on the
        // canvas.
        painter.end();
        EXPECT_EQ(canvas.pixelColor(3, 3).rgb(), square.titleColor().rgb()) << highlighted;
        // The image stores alpha in 8 bits: 0.75 becomes 191 of 255, about 0.749, hence the
        // tolerance.
        EXPECT_NEAR(canvas.pixelColor(3, 3).alphaF(), square.titleColor().alphaF(), 0.01) << highlighted;
        EXPECT_EQ(canvas.pixelColor(0, 0).alpha(), 0) << highlighted;
    }
}

TEST(SidebarRoundedButtonTest, SmallRoundStylesAre17By17) {
    SidebarRoundedButton circular(Cell::Circular);
    EXPECT_EQ(circular.sizeHint(), QSize(17, 17));
    SidebarRoundedButton square(Cell::SmallSquare);
    square.setTitle(QStringLiteral("Edit"));
    // The width of a title depends on the font in use, so the test asks just for more than the
    // fixed 17.
    EXPECT_GT(square.sizeHint().width(), 17);
}

// The button takes its colours from the appearance of the window it sits in, and hands them to its
// cell when the two are synchronised.
TEST(SidebarRoundedButtonTest, DrawsInTheEmphasizedColoursOnADarkPane) {
    for (kit::Appearance appearance : {kit::Appearance::Light, kit::Appearance::Dark}) {
        kit::Window window;
        window.setAppearance(appearance);
        auto* button = new SidebarRoundedButton(Cell::SmallSquare);
        button->setTitle(QStringLiteral("+"));
        window.setContentView(button);
        // The cell does not hear of the window by itself; its background style is read after this
        // call has passed the appearance on.
        button->syncCell();
        EXPECT_EQ(button->cell().backgroundStyle(),
                  appearance == kit::Appearance::Dark ? Cell::Emphasized : Cell::Normal);
    }
}

// The top line needs content scrolled off above. The bottom line needs content below and also the
// bottom edge switched on. Both stay in place and are shown or hidden by their alpha.
TEST(SidebarScrollViewTest, EdgeLinesShowOnlyWhereContentIsHidden) {
    struct Row {
        const char* name;
        int contentHeight;
        int scrollTo; // -1: the end
        bool hasBottomEdge;
        bool top, bottom;
    };
    // The view is 100 high, so content of 80 hides nothing and content of 400 scrolls. Position
    // 150 leaves content on both sides; the end leaves none below. The second half repeats the
    // positions with the bottom edge off, where the top line must behave as before.
    const Row rows[] = {
        {"fits", 80, 0, true, false, false},
        {"top", 400, 0, true, false, true},
        {"middle", 400, 150, true, true, true},
        {"bottom", 400, -1, true, true, false},
        {"fits, no bottom", 80, 0, false, false, false},
        {"top, no bottom", 400, 0, false, false, false},
        {"middle, no bottom", 400, 150, false, true, false},
        {"bottom, no bottom", 400, -1, false, true, false},
    };
    for (const Row& row : rows) {
        SidebarScrollView view;
        view.resize(200, 100);
        // Without a horizontal bar nothing takes height away from the viewport.
        view.setHasHorizontalScroller(false);
        auto* content = new QWidget;
        content->resize(180, row.contentHeight);
        view.setDocumentView(content);
        view.setHasBottomEdge(row.hasBottomEdge);
        view.show();
        // The scroll bar's maximum is known after the layout has run; read earlier, the scroll to
        // the end could stop at 0.
        QApplication::processEvents();
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(row.scrollTo < 0 ? bar->maximum() : row.scrollTo);
        EXPECT_EQ(view.topEdge()->alphaValue(), row.top ? 1.0 : 0.0) << row.name;
        EXPECT_EQ(view.bottomEdge()->alphaValue(), row.bottom ? 1.0 : 0.0) << row.name;
        // The lines run along the edges, one point high.
        EXPECT_EQ(view.topEdge()->geometry(), QRect(0, 0, 200, 1)) << row.name;
        // The lower line sits at 100 - 1 = 99. The position is checked in every row, including
        // those where the line is invisible.
        EXPECT_EQ(view.bottomEdge()->geometry(), QRect(0, 99, 200, 1)) << row.name;
    }
}

// Here the content changes while the scroll position stays at 0, so the lines cannot rely on
// scrolling alone to be updated.
TEST(SidebarScrollViewTest, LinesFollowContentThatGrows) {
    SidebarScrollView view;
    view.resize(200, 100);
    auto* content = new QWidget;
    content->resize(180, 50);
    view.setDocumentView(content);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.bottomEdge()->alphaValue(), 0.0);
    // Growing from 50 to 300 in a view 100 high puts 200 below the edge; nothing is hidden above,
    // so the top line stays away.
    content->resize(180, 300);
    QApplication::processEvents();
    EXPECT_EQ(view.bottomEdge()->alphaValue(), 1.0);
    EXPECT_EQ(view.topEdge()->alphaValue(), 0.0);
}

TEST(SidebarScrollViewTest, TheCornerBetweenTheScrollersTakesTheBackgroundColour) {
    SidebarScrollView view;
    view.resize(200, 100);
    view.setHasHorizontalScroller(true);
    // Both bars have to stay, because the corner exists just where they meet; the content is
    // larger than the view both ways as well.
    view.setAutohidesScrollers(false);
    auto* content = new QWidget;
    content->resize(400, 400);
    view.setDocumentView(content);
    const QColor colour(200, 40, 40);
    view.setBackgroundColor(colour);
    view.show();
    QApplication::processEvents();
    QScrollBar* horizontal = view.horizontalScrollBar();
    QScrollBar* vertical = view.verticalScrollBar();
    ASSERT_TRUE(horizontal->isVisible() && vertical->isVisible());
    // Finds the middle of the corner: from the right end of the horizontal bar, at half its
    // height, then half the vertical bar's width further on.
    const QPoint horizontalEnd = horizontal->mapTo(&view, QPoint(horizontal->width(), horizontal->height() / 2));
    const QPoint corner(horizontalEnd.x() + vertical->width() / 2, horizontalEnd.y());
    // With no child widget at this point, the pixel grabbed next was painted by the view itself
    // and not by something lying over it.
    ASSERT_EQ(view.childAt(corner), nullptr);
    EXPECT_EQ(view.grab().toImage().pixelColor(corner), colour);
    EXPECT_EQ(vertical->palette().color(QPalette::Window), colour);
    EXPECT_EQ(horizontal->palette().color(QPalette::Window), colour);
}

// Equal filling ignores the label lengths: 300 / 3 = 100 for each segment, however long the middle
// label is.
TEST(SegmentedControlDistributionTest, FillingSegmentsShareTheWidth) {
    kit::SegmentedControl control;
    control.setSegmentDistribution(kit::SegmentedControl::Distribution::FillEqually);
    control.setSegmentCount(3);
    control.setLabel(QStringLiteral("A"), 0);
    control.setLabel(QStringLiteral("A much longer label"), 1);
    control.setLabel(QStringLiteral("B"), 2);
    control.resize(300, 24);
    control.show();
    QApplication::processEvents();
    EXPECT_EQ(control.laidOutWidthForSegment(0), 100);
    EXPECT_EQ(control.laidOutWidthForSegment(1), 100);
    EXPECT_EQ(control.laidOutWidthForSegment(2), 100);
    // A segment of set width keeps it; the others share what is left.
    control.setWidth(60, 1);
    // The new width takes effect when events run: 60 stays with segment 1 and (300 - 60) / 2 = 120
    // goes to each of the others.
    QApplication::processEvents();
    EXPECT_EQ(control.laidOutWidthForSegment(1), 60);
    EXPECT_EQ(control.laidOutWidthForSegment(0), 120);
    EXPECT_EQ(control.laidOutWidthForSegment(2), 120);
}

// A segment with a menu keeps a small area in its lower right corner for opening it; a click
// elsewhere on the segment selects.
TEST(TLSegmentedControlTest, TheCornerOfASegmentOpensItsMenuInsteadOfSelecting) {
    TLSegmentedControl control;
    control.setSegmentDistribution(kit::SegmentedControl::Distribution::FillEqually);
    control.setSegmentCount(3);
    control.setSelectedSegment(0);
    auto* menu = new kit::Menu(QStringLiteral("Options"));
    menu->addItem(QStringLiteral("One"), QString());
    control.setMenu(menu, 1);
    control.resize(300, 24);
    control.show();
    QApplication::processEvents();

    // Automatically sized segments answer their laid-out width, not 0.
    ASSERT_EQ(control.widthForSegment(0), 100);
    const QRectF frame = control.frameOfSegment(1);
    EXPECT_EQ(frame, QRectF(104, 0, 101, 24));
    EXPECT_EQ(control.segmentAtPoint(QPointF(150, 5)), 1);
    EXPECT_EQ(control.segmentAtPoint(QPointF(1, 5)), -1);
    // The area is 15 by 10 and sits against the right and lower sides of the frame: 104 + 101 - 15
    // = 190 and 24 - 10 = 14.
    EXPECT_EQ(control.frameOfClickableAreaForMenuForSegment(1), QRectF(190, 14, 15, 10));

    // Clicks the tool button found under the point, with the point mapped into that button, so the
    // control sees where inside the segment the press fell. The assertion leaves the lambda alone,
    // not the test.
    const auto clickAt = [&](QPoint point) {
        auto* button = qobject_cast<QToolButton*>(control.childAt(point));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFrom(&control, point));
    };
    clickAt(QPoint(195, 20));
    EXPECT_TRUE(menu->isVisible());
    // The menu opens one point left of the segment's frame, 104 - 1, and two below the control's
    // height, 24 + 2.
    EXPECT_EQ(menu->pos(), control.mapToGlobal(QPoint(103, 26)));
    EXPECT_EQ(control.selectedSegment(), 0);
    // Closed again here, so that the check after the next click can tell whether that click opened
    // it.
    menu->hide();

    clickAt(QPoint(150, 5));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(control.selectedSegment(), 1);
    // A segment without a menu selects from its corner too.
    clickAt(QPoint(295, 20));
    EXPECT_EQ(control.selectedSegment(), 2);
}

// Each button is placed in a window of its own with the appearance set beforehand, and has to
// report that appearance while refusing vibrancy in both.
TEST(TLNonVibrantButtonTest, IsLightUnlessItsWindowIsDark) {
    for (kit::Appearance appearance : {kit::Appearance::Light, kit::Appearance::Dark}) {
        kit::Window window;
        window.setAppearance(appearance);
        auto* button = new TLNonVibrantButton(QStringLiteral("OK"));
        window.setContentView(button);
        EXPECT_EQ(button->effectiveAppearance(), appearance);
        EXPECT_FALSE(button->allowsVibrancy());
    }
}

TEST(SidebarTabImageTest, EveryTabHasAnImageWithoutAnIconTheme) {
    // The theme name is shared by the whole process, so the old one is kept to be put back on the
    // last line.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    for (const char* symbol : {"list.bullet.rectangle.portrait", "paintbrush", "line.3.horizontal.decrease.circle",
                               "magnifyingglass"}) {
        const QImage image = sidebarTabImage(QString::fromLatin1(symbol));
        ASSERT_FALSE(image.isNull()) << symbol;
        // The size is measured in points: an image of 32 by 32 pixels with a device pixel ratio of
        // 2 counts as 16 by 16.
        EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(16, 16)) << symbol;
        // The drawing reads in the label's colour.
        int painted = 0;
        // Walks the real pixels, which may outnumber the points. Fully opaque ones are compared;
        // those at a softened edge are passed over.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() == 255) {
                    ++painted;
                    EXPECT_EQ(pixel.rgb(), TLSidebarViewController::tabLabelColor().rgb()) << symbol;
                }
        // Guards the colour check, which a blank image would pass without comparing a single
        // pixel.
        EXPECT_GT(painted, 20) << symbol;
    }
    EXPECT_TRUE(sidebarTabImage(QStringLiteral("no.such.symbol")).isNull());
    QIcon::setThemeName(theme);
}

// The box must add no margin of its own: its frame, its alignment rectangle and its contents all
// have to coincide, or the sidebar would show a gap at the pane's edges.
TEST(TLSidebarBackgroundBoxTest, LaidOutByItsFrameWithItsContentsToTheEdges) {
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new TLSidebarBackgroundBox;
    auto* contents = new QWidget;
    box->setContentView(contents);
    layout->addWidget(box);
    pane.resize(180, 300);
    pane.show();
    QApplication::processEvents();
    EXPECT_EQ(box->geometry(), pane.rect());
    EXPECT_EQ(box->alignmentRectForFrame(box->geometry()), box->geometry());
    EXPECT_EQ(box->alignmentRectInsets(), QMargins());
    EXPECT_EQ(contents->geometry(), box->rect());
    // It draws nothing of its own over the pane.
    QImage picture(box->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Empty render flags leave out the window background and the child widgets, so just the box's
    // own painting could reach the picture. The points read are a corner and the middle of the top
    // row, 180 / 2 = 90.
    box->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(90, 0).alpha(), 0);
}

} // namespace
