// The shared state of a collaborating outline: the item map of 100,000 rows made once (as a session begins), and
// 10,000 characters typed by another peer into one cell, each taken into the registry and shown in the outline.

#include "Benchmarks/BenchmarkOutline.h"
#include "Frameworks/TLModel/TLCollaborationItemMap.h"
#include "Platform/Foundation/UndoManager.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ItemMapOf100000Rows(benchmark::State& state) {
    kit::UndoManager undo;
    undo.disableUndoRegistration();
    TLOutline outline(&undo);
    BenchmarkOutline::fill(outline);
    for (auto _ : state) {
        TLCollaborationItemMap map(nullptr, &outline);
        benchmark::DoNotOptimize(map.items().size());
    }
}
BENCHMARK(BM_ItemMapOf100000Rows)->Unit(benchmark::kMillisecond);

void BM_TenThousandRemoteCharactersIntoOneCell(benchmark::State& state) {
    constexpr int characters = 10000;
    // Another peer's typing, one character per edit, each after the last.
    QList<QByteArray> payloads;
    for (int i = 0; i < characters; ++i) {
        CRDTRegistry::Text::Operation insert;
        insert.id = CRDTElementID{CRDTLocation(2, 100001 + i), 0};
        if (i > 0)
            insert.after = CRDTElementID{CRDTLocation(2, 100000 + i), 0};
        insert.value = QChar(u'a' + i % 26);
        payloads.append(CRDTRegistry::encodeTextOperations({insert}));
    }
    for (auto _ : state) {
        state.PauseTiming();
        kit::UndoManager undo;
        undo.disableUndoRegistration();
        TLOutline outline(&undo);
        TLItem* row = outline.rootItem()->makeChildAtIndex(0, TLColumnType::richTextValue(QString()));
        auto map = std::make_unique<TLCollaborationItemMap>(nullptr, &outline);
        const EditPath cell = *map->editPath(row, outline.baseSchema()->outlineColumn());
        state.ResumeTiming();
        for (const QByteArray& payload : payloads) {
            map->registry().applyRemoteEdit(cell, payload, nullptr, nullptr);
            map->updateCell(cell);
        }
        benchmark::DoNotOptimize(row->displayStringForOutlineColumn().size());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TenThousandRemoteCharactersIntoOneCell)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
