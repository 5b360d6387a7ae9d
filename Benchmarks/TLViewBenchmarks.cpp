// The outline view on 100,000 rows (1,000 top rows of 99 children): the first layout, a scroll step, expanding
// and collapsing everything, selecting everything and resizing the outline column. Each touches only the rows on
// screen plus one pass over the row order; the counters report the rows measured.

#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLTableColumnCellCreator.h"
#include "Platform/Foundation/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

namespace {

// Times the outline view on one outline of 100,000 rows, built on first use and kept for the whole
// run. Each benchmark puts a fresh view on the fixture's single tree controller, so those that
// need every row open call expandAll() first and do not rely on what an earlier one left. Layout
// is asked for by explicit calls, as no event loop runs here. main() starts Qt before a view can
// be made and deletes the fixture while the application still lives.
constexpr int kTopRows = 1000;
constexpr int kChildren = 99;

// Members are destroyed in reverse order, so the view goes before the controller it points to, and
// the controller before the editor state and the outline. Keep this declaration order.
struct Fixture {
    kit::UndoManager undo;
    TLOutline outline{&undo};
    TLEditorState state;
    std::unique_ptr<TLItemTreeController> controller;
    std::unique_ptr<TLOutlineView> view;

    Fixture() {
        undo.disableUndoRegistration();
        TLSchema* schema = outline.baseSchema();
        for (int i = 0; i < kTopRows; ++i) {
            auto top = TLItem::create(schema);
            top->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("Top row %1").arg(i)),
                                   schema->outlineColumn());
            for (int j = 0; j < kChildren; ++j) {
                auto child = TLItem::create(schema);
                child->importerLoadValue(
                    TLColumnType::richTextValue(QStringLiteral("Child %1 of %2 with a few more words").arg(j).arg(i)),
                    schema->outlineColumn());
                top->importerAppendChildItem(child);
            }
            outline.rootItem()->importerAppendChildItem(top);
        }
        // Made only once the outline is full, so the controller does not have to follow 100,000
        // insertions.
        controller = std::make_unique<TLItemTreeController>(&outline, &state);
    }

    // Replaces any earlier view, which is destroyed by the assignment. The column and the size are
    // set before the controller is handed over, so the view is complete when it gets its rows.
    void makeView() {
        view = std::make_unique<TLOutlineView>();
        TLRowLayout* layout = view->defaultRowLayout();
        TLColumn* column = outline.baseSchema()->outlineColumn();
        auto viewColumn = TLTableColumn::initOutlineColumn(layout, column->identifier(),
                                                           TLTableColumnValueClass::TextStorage, column->valueKey());
        viewColumn->setCellCreator(TLTableColumnCellCreator::outlineCellCreatorWithContentCellCreator(
            TLTableColumnCellCreator::textCellCreatorWithFormatter({})));
        layout->insertInTableColumns(viewColumn, 0);
        layout->setOutlineColumn(viewColumn.get());
        view->resize(800, 600);
        view->setTreeController(controller.get());
    }
    // Opening the top nodes is enough, as their children have none of their own. The first call
    // may come before there is a view; a view left by an earlier benchmark is reloaded because the
    // nodes were changed through the controller.
    void expandAll() {
        for (TLItemTreeNode* node : controller->rootNode()->childNodes())
            controller->setNodeExpanded(node, true);
        if (view)
            view->reloadData();
    }
};

// Made once and ended explicitly before the application goes (widgets need it alive).
Fixture*& sharedFixture() {
    static Fixture* f = nullptr;
    return f;
}
Fixture& fixture() {
    // The benchmarks call this ahead of their timed loops, so building the rows is never counted.
    if (!sharedFixture())
        sharedFixture() = new Fixture;
    return *sharedFixture();
}

void BM_FirstLayout(benchmark::State& state) {
    Fixture& f = fixture();
    f.expandAll();
    for (auto _ : state) {
        // Making the view, and destroying the one from the pass before, is part of the measured
        // time.
        f.makeView();
        f.view->resetStatistics();
        f.view->layoutCells();
        benchmark::DoNotOptimize(f.view->contentHeight());
    }
    state.counters["rows"] = f.view->numberOfRows();
    state.counters["measured"] = double(f.view->statistics().rowsMeasured);
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
    Fixture& f = fixture();
    f.expandAll();
    f.makeView();
    f.view->layoutCells();
    f.view->resetStatistics();
    int value = 0;
    for (auto _ : state) {
        // A step is one view height, 600, so each pass shows a fresh screen of rows. Past the end
        // it starts again from the top.
        value += 600;
        if (value > f.view->verticalScrollBar()->maximum())
            value = 0;
        f.view->verticalScrollBar()->setValue(value);
        f.view->layoutCellsIfNecessary();
        const QImage image = f.view->imageForLayoutRect(f.view->visibleRect());
        benchmark::DoNotOptimize(image.constBits());
    }
    // The statistics were reset after the first layout, so this holds only rows measured while
    // scrolling, divided by the number of passes.
    state.counters["measuredPerStep"] =
        benchmark::Counter(double(f.view->statistics().rowsMeasured), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_ExpandAllCollapseAll(benchmark::State& state) {
    Fixture& f = fixture();
    f.makeView();
    f.view->layoutCells();
    for (auto _ : state) {
        f.view->expandAll();
        f.view->layoutCells();
        f.view->collapseAll();
        f.view->layoutCells();
    }
    // The loop ends collapsed; opening everything again makes the counter report all rows instead
    // of just the top ones.
    f.view->expandAll();
    state.counters["rows"] = f.view->numberOfRows();
}
BENCHMARK(BM_ExpandAllCollapseAll)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state) {
    Fixture& f = fixture();
    f.expandAll();
    f.makeView();
    f.view->layoutCells();
    for (auto _ : state) {
        f.view->selectAll();
        benchmark::DoNotOptimize(f.view->selectedNode());
        f.view->deselectAll();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_ResizeOutlineColumn(benchmark::State& state) {
    Fixture& f = fixture();
    f.expandAll();
    f.makeView();
    f.view->setShouldFillAvailableWidth(false);
    f.view->layoutCells();
    f.view->resetStatistics();
    double width = 300;
    for (auto _ : state) {
        // The width alternates, 420 on the first pass, then 300, then 420, so no pass sets the
        // width the column already has.
        width = width == 300 ? 420 : 300;
        f.view->defaultRowLayout()->outlineColumn()->setWidth(width);
        f.view->layoutCells();
    }
    state.counters["measuredPerResize"] =
        benchmark::Counter(double(f.view->statistics().rowsMeasured), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResizeOutlineColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the variable as it starts. A platform chosen by
    // the caller is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Still null if the chosen benchmarks never asked for the fixture, and deleting null does
    // nothing.
    delete sharedFixture();
    return 0;
}
