// The row inspector over a selection of all 100,000 rows of the benchmarks' shared outline: the target styles
// are picked and one attribute's values read (an inspector update after select all), then one value is written
// to every row.

#include "App/Inspectors/TLRowInspector.h"
#include "Benchmarks/BenchmarkOutline.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <any>
#include <functional>

namespace {

struct SelectedOutline {
    kit::UndoManager undo;
    TLOutline outline{&undo};
    QList<std::any> objects;
    SelectedOutline() {
        undo.disableUndoRegistration();
        BenchmarkOutline::fill(outline);
        undo.enableUndoRegistration();
        objects.append(&outline);
        std::function<void(TLItem&)> add = [&](TLItem& item) {
            for (const auto& child : item.children()) {
                objects.append(child->style().get());
                add(*child);
            }
        };
        add(*outline.rootItem());
    }
};

void BM_RowInspectorUpdateOverAllRows(benchmark::State& state) {
    SelectedOutline selected;
    TLRowInspector inspector(QVariantMap{{"identifier", "row"}}, nullptr);
    for (auto _ : state) {
        inspector.inspectObjects(selected.objects);
        benchmark::DoNotOptimize(inspector.rowPaddings());
    }
    state.counters["styles"] = double(inspector.itemStyles().size());
}
BENCHMARK(BM_RowInspectorUpdateOverAllRows)->Unit(benchmark::kMillisecond);

void BM_RowInspectorWriteToAllRows(benchmark::State& state) {
    SelectedOutline selected;
    TLRowInspector inspector(QVariantMap{{"identifier", "row"}}, nullptr);
    inspector.inspectObjects(selected.objects);
    double padding = 3;
    for (auto _ : state) {
        selected.undo.beginUndoGrouping();
        inspector.setRowPaddings({padding});
        selected.undo.endUndoGrouping();
        padding = padding == 3 ? 4 : 3;
    }
}
BENCHMARK(BM_RowInspectorWriteToAllRows)->Unit(benchmark::kMillisecond);

} // namespace
