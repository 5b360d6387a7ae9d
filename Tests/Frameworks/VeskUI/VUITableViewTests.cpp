/*
 * Exercises a table view through a fake data source and delegate and a cell view that records what
 * it is told. The fixture builds a table with one column and three rows, shows it, and counts the
 * actions it sends. Drawing is checked by grabbing the table, which makes the cell view take
 * values and background styles that the tests then read back. Clicks are simulated on the viewport
 * at the centre of a row's rectangle, so the table must be shown and laid out before a test runs.
 */
#include "Frameworks/VeskUI/VUITableView.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A cell view showing its row's text; it counts how often it is given a value.
class TextCellView : public VUITableCellView {
public:
    TextCellView() {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(this);
        layout->addWidget(label);
        setFixedHeight(30);
    }
    void setObjectValue(const std::any& value) override {
        ++valuesGiven;
        // The pointer form of any_cast gives null for an empty or differently typed value, so the
        // label is cleared instead of keeping the text of the row drawn before.
        const auto* text = std::any_cast<QString>(&value);
        label->setText(text ? *text : QString());
    }
    // Records the label's current text, so the row's value has to be set before its style; in the
    // other order the list would name the previously drawn row.
    void setBackgroundStyle(BackgroundStyle style) override {
        if (style == BackgroundStyle::Emphasized)
            emphasized << label->text();
    }
    QLabel* label;
    int valuesGiven = 0;
    QStringList emphasized;
};

struct Rows : VUITableViewDataSource, VUITableViewDelegate {
    QStringList texts;
    int selectionChanges = 0;
    int numberOfRowsInTableView(VUITableView*) override { return int(texts.size()); }
    std::any tableViewObjectValue(VUITableView*, const QString& column, int row) override {
        // Any column other than "text" gets an empty value, which the cell view shows as an empty
        // label.
        return column == QLatin1String("text") ? std::any(texts.at(row)) : std::any();
    }
    VUITableCellView* tableViewViewForTableColumn(VUITableView* table, const QString& column, int) override {
        return table->makeViewWithIdentifier(column);
    }
    void tableViewSelectionDidChange(VUITableView*) override { ++selectionChanges; }
};

class VUITableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.addTableColumn(QStringLiteral("text"));
        table.registerViewFactory(QStringLiteral("text"), [this] {
            // Keeps a pointer to the view the table gets, so that tests can read its counters.
            cell = new TextCellView;
            return cell;
        });
        rows.texts = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        table.setDelegate(&rows);
        table.setDataSource(&rows);
        table.setAction([this] { ++actions; });
        table.setDoubleAction([this] { ++doubleActions; });
        table.resize(200, table.sizeHint().height());
        table.show();
        QCoreApplication::processEvents();
    }
    VUITableView table;
    Rows rows;
    TextCellView* cell = nullptr;
    int actions = 0;
    int doubleActions = 0;
};

TEST_F(VUITableViewTest, RowsComeFromTheDataSourceAndAreDrawnByOneCellView) {
    EXPECT_EQ(table.numberOfRows(), 3);
    ASSERT_TRUE(cell);
    EXPECT_EQ(table.makeViewWithIdentifier(QStringLiteral("text")), cell) << "one view per identifier, kept";
    EXPECT_EQ(table.makeViewWithIdentifier(QStringLiteral("other")), nullptr);
    EXPECT_GE(table.rectOfRow(1).height(), 30);
    EXPECT_EQ(table.rectOfRow(1).height(), table.rectOfRow(2).height()) << "rows are as tall as the cell view";
    EXPECT_GE(table.sizeHint().height(), table.rectOfRow(2).bottom()) << "the table is as tall as its rows";
    table.grab();
    EXPECT_GE(cell->valuesGiven, 3) << "each drawn row gives the view its value";
    EXPECT_TRUE(cell->emphasized.isEmpty());
    table.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(table.isActiveWindow());
    table.selectRow(1);
    table.grab();
    EXPECT_EQ(cell->emphasized, QStringList{QStringLiteral("two")}) << "the selected row is drawn emphasized";

    // Row 0 exists both before and after the reload, so the -1 below comes from clearing the
    // selection and not from the row having gone.
    rows.texts = {QStringLiteral("only")};
    table.selectRow(0);
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 1);
    EXPECT_EQ(table.selectedRow(), -1) << "a reload clears the selection";
    EXPECT_EQ(rows.selectionChanges, 0) << "neither the table's own selection nor a reload is the user's";
}

TEST_F(VUITableViewTest, ClicksSelectSendTheActionsAndTellTheDelegate) {
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.rectOfRow(1).center());
    EXPECT_EQ(table.selectedRow(), 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(rows.selectionChanges, 1);
    // A double click is a press and release, then the second press.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.rectOfRow(2).center());
    // The click before has already raised actions to 2 and selected row 2; the double click adds
    // to doubleActions alone.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, table.rectOfRow(2).center());
    EXPECT_EQ(table.selectedRow(), 2);
    EXPECT_EQ(doubleActions, 1);
    EXPECT_EQ(actions, 2) << "the release ending the double click sends no action";
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.rectOfRow(2).center());
    EXPECT_EQ(actions, 3) << "the next click does";

    table.selectRow(7);
    EXPECT_EQ(table.selectedRow(), 2) << "a row beyond the table is ignored";
    table.deselectAll();
    EXPECT_EQ(table.selectedRow(), -1);
    // The two changes are the clicks that moved the selection to row 1 and then to row 2. Clicking
    // row 2 again, selectRow(7) and deselectAll add nothing.
    EXPECT_EQ(rows.selectionChanges, 2);
}

} // namespace
