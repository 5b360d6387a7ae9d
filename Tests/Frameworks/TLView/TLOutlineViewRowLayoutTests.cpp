// Rows laid out by their styles: padding, note spacing, the spaces around children, the gutter colour and page
// breaks.

#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Tests/Frameworks/TLView/OutlineViewFixture.h"

#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

// Parent (with a note) holding First and Last, then After.
class OutlineRowLayout : public OutlineViewFixture {
public:
    void SetUp() override {
        build({{0, "Parent"}, {1, "First"}, {1, "Last"}, {0, "After"}});
        find("Parent")->importerLoadValue(ModelFixture::text("A note under the parent"), schema()->noteColumn());
        show(500, 400);
        view->setNodeExpanded(node("Parent"), true);
        view->setNodeNoteExpanded(node("Parent"), true);
        settle();
    }
    void settle() {
        view->flushQueuedNotifications();
        view->layoutCellsIfNecessary();
    }
    TLTableColumn* outlineColumn() { return view->defaultRowLayout()->outlineColumn(); }
    int rowOf(const QString& topic) { return view->rowForNode(node(topic)); }

    // What a row's layout is made of: its height, where its cells start below its top, and its note.
    struct Geometry {
        double height, cellsOffset, noteOffset, noteHeight;
        bool operator==(const Geometry&) const = default;
    };
    Geometry geometry(const QString& topic) {
        const int row = rowOf(topic);
        const QRectF rect = view->rectOfRow(row);
        const QRectF cells = view->frameOfCellAtColumn(outlineColumn(), row);
        const QRectF note = view->frameOfNoteInRow(row);
        return {rect.height(), cells.top() - rect.top(), note.top() - cells.bottom(), note.height()};
    }
    QMap<QString, Geometry> all() {
        QMap<QString, Geometry> result;
        for (const QString& topic : {"Parent", "First", "Last", "After"})
            result.insert(topic, geometry(topic));
        return result;
    }
    void setOn(const QString& topic, const VSStyleAttribute* attribute, const QVariant& value) {
        step([&] { find(topic)->style()->setValue(value, attribute, true); });
        settle();
    }
};

} // namespace

// Unset, every row keeps the view's own spacing: 2 points of padding and 2 above the note.
TEST_F(OutlineRowLayout, EachAttributeMovesOnlyWhatItSpaces) {
    const QMap<QString, Geometry> plain = all();
    EXPECT_EQ(plain["First"].cellsOffset, 2);
    EXPECT_EQ(plain["Parent"].noteOffset, 2);
    EXPECT_GT(plain["Parent"].noteHeight, 0);

    struct Case {
        const char* name;
        const VSStyleAttribute* attribute;
        double value;
        QString topic;                    // whose style gets the value
        QMap<QString, Geometry> expected; // the rows that change
    };
    const auto with = [&](const QString& topic, auto change) {
        Geometry g = plain[topic];
        change(g);
        return QMap<QString, Geometry>{{topic, g}};
    };
    const QList<Case> cases{
        {"row padding", TLLayoutStyles::rowPadding(), 10, "First", with("First", [](Geometry& g) {
             g.height += 16;
             g.cellsOffset = 10;
         })},
        {"note space", TLLayoutStyles::itemToNoteSpace(), 12, "Parent", with("Parent", [](Geometry& g) {
             g.height += 10;
             g.noteOffset = 12;
         })},
        // Before the first child: the child moves down within a taller row.
        {"pre child", TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute(), 9, "Parent", with("First", [](Geometry& g) {
             g.height += 9;
             g.cellsOffset += 9;
         })},
        // After the last child: space below the last child's cells.
        {"post child", TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), 7, "Parent",
         with("Last", [](Geometry& g) { g.height += 7; })},
        // A row without children has no first or last child to space.
        {"post child of a leaf", TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), 7, "After", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOn(c.topic, c.attribute, c.value);
        QMap<QString, Geometry> expected = plain;
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            expected[it.key()] = it.value();
        EXPECT_EQ(all(), expected);
        // Rows stay stacked without gaps or overlaps.
        for (int row = 1; row < view->numberOfRows(); ++row)
            EXPECT_EQ(view->rectOfRow(row).top(), view->rectOfRow(row - 1).bottom());
        setOn(c.topic, c.attribute, QVariant());
        EXPECT_EQ(all(), plain);
    }
}

// The inspector's change re-measures the row it changed, not the outline.
TEST_F(OutlineRowLayout, AStyleChangeMeasuresOnlyItsRow) {
    view->resetStatistics();
    setOn("Last", TLLayoutStyles::rowPadding(), 8);
    EXPECT_EQ(view->statistics().rowsMeasured, 1);
    EXPECT_EQ(view->rowPaddingForRow(rowOf("Last")), 8);
}

// The space after the last child follows the rows as they change: it moves to a new last child, and goes with
// the children when the parent closes.
TEST_F(OutlineRowLayout, ChildSpacesFollowTheRowsWhenTheyChange) {
    const Geometry plainLast = geometry("Last");
    setOn("Parent", TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), 7);
    const double parentHeight = geometry("Parent").height;
    ASSERT_EQ(geometry("Last").height, plainLast.height + 7);

    auto added = TLItem::create(schema());
    added->importerLoadValue(ModelFixture::text("Added"), schema()->outlineColumn());
    step([&] { find("Parent")->appendChildItem(added); });
    settle();
    EXPECT_EQ(geometry("Last"), plainLast);
    EXPECT_EQ(geometry("Added").height, plainLast.height + 7);

    view->setNodeExpanded(node("Parent"), false);
    settle();
    EXPECT_EQ(geometry("Parent").height, parentHeight);
    EXPECT_EQ(view->rectOfRow(rowOf("After")).top(), view->rectOfRow(rowOf("Parent")).bottom());
}

// The gutter (left of the text, holding the handle) shows the row's colour; a clear colour paints nothing.
TEST_F(OutlineRowLayout, TheGutterShowsTheRowsColour) {
    const int first = rowOf("First");
    EXPECT_FALSE(view->gutterColorForRow(first).isValid());
    const QRectF gutter = view->gutterRectOfRow(first);
    EXPECT_EQ(gutter.right(), view->frameOfCellAtColumn(outlineColumn(), first).left());
    EXPECT_GT(gutter.width(), TLOutlineView::disclosureWidth());

    setOn("First", TLLayoutStyles::itemGutterColor(), QColor(200, 30, 30));
    setOn("After", TLLayoutStyles::itemGutterColor(), QColor(Qt::transparent));
    EXPECT_EQ(view->gutterColorForRow(first), QColor(200, 30, 30));
    EXPECT_FALSE(view->gutterColorForRow(rowOf("After")).isValid());

    const QImage image = view->imageForLayoutRect({}, 1.0);
    const auto pixel = [&](const QRectF& rect) { return QColor(image.pixel(int(rect.left()) + 1, int(rect.center().y()))); };
    EXPECT_EQ(pixel(gutter), QColor(200, 30, 30));
    EXPECT_EQ(pixel(view->gutterRectOfRow(rowOf("After"))), QColor(Qt::white));
    EXPECT_EQ(pixel(view->gutterRectOfRow(rowOf("Last"))), QColor(Qt::white));
}

// A row that asks for a new page starts one, in the print view's bands and on a paged device; on the first row it
// makes no empty page.
TEST_F(OutlineRowLayout, AForcedPageBreakStartsANewPage) {
    ASSERT_EQ(view->pageRows().size(), 1);
    setOn("Parent", TLLayoutStyles::itemForcePageBreak(), true);
    view->clearPageRowsFromIndex(0);
    EXPECT_EQ(view->pageRows().size(), 1);

    setOn("Last", TLLayoutStyles::itemForcePageBreak(), true);
    view->clearPageRowsFromIndex(0);
    const QList<TLOutlineView::PageRow> bands = view->pageRows();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands.at(0).firstRow, 0);
    EXPECT_EQ(bands.at(0).rowCount, rowOf("Last"));
    EXPECT_EQ(bands.at(1).firstRow, rowOf("Last"));
    EXPECT_EQ(bands.at(1).top, view->rectOfRow(rowOf("Last")).top());

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("breaks.pdf"));
    EXPECT_EQ(view->drawOntoPagedDevice(pdf), 2);
}
