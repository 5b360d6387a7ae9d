// The outline model's hot paths on 100,000 rows in 5 columns (topic, note, status and two user columns): building,
// finding rows by identifier, sorting, filtering and counting words. Each should stay well under a second.

#include "Benchmarks/BenchmarkOutline.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/AttributedString.h"

#include <benchmark/benchmark.h>

#include <QCollator>

#include <algorithm>
#include <chrono>
#include <malloc.h>

#include "Frameworks/TLDataTypes/TLTextStorage.h"

namespace {

constexpr int kRows = BenchmarkOutline::rows;

struct Fixture {
    kit::UndoManager undo;
    std::unique_ptr<TLOutline> outline;
    TLColumn* number = nullptr;
    TLColumn* text = nullptr;
    QStringList identifiers;

    // 1,000 top rows of 99 children each, as a reader builds them (no undo).
    void build() {
        undo.disableUndoRegistration();
        outline = std::make_unique<TLOutline>(&undo);
        identifiers.clear();
        const BenchmarkOutline made = BenchmarkOutline::fill(*outline, &identifiers);
        number = made.number;
        text = made.text;
        undo.enableUndoRegistration();
    }
};

Fixture& shared() {
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        f->build();
        return f;
    }();
    return *fixture;
}

// The heap bytes the rows' texts hold: each value's characters and each identifier, as allocated.
size_t textBytes(const TLOutline& outline) {
    auto bytesOf = [](const QString& string) -> size_t {
        const auto* block = const_cast<QString&>(string).data_ptr().d_ptr();
        return block ? malloc_usable_size(const_cast<void*>(static_cast<const void*>(block))) + sizeof(size_t) : 0;
    };
    size_t bytes = 0;
    const TLSchema* schema = outline.baseSchema();
    const_cast<TLItem*>(outline.rootItem())->apply([&](TLItem* row) {
        bytes += bytesOf(row->identifier());
        for (TLColumn* column : schema->cellColumns()) {
            const QVariant value = row->valueForColumn(column);
            if (auto text = value.value<TLTextStoragePtr>())
                bytes += bytesOf(text->string());
        }
        return true;
    });
    return bytes;
}

// bytes_per_row is all the model holds per row; beyond_texts leaves out the characters of its texts (the goal is
// at most 400).
void BM_Build(benchmark::State& state) {
    size_t bytesPerRow = 0;
    size_t textBytesPerRow = 0;
    for (auto _ : state) {
        // Measuring memory and tearing down are not part of building.
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        fixture->build();
        state.PauseTiming();
        bytesPerRow = (mallinfo2().uordblks - before) / kRows;
        textBytesPerRow = textBytes(*fixture->outline) / kRows;
        fixture.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = double(bytesPerRow);
    state.counters["beyond_texts"] = double(bytesPerRow - textBytesPerRow);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

void BM_FindByIdentifier(benchmark::State& state) {
    Fixture& f = shared();
    for (auto _ : state) {
        int found = 0;
        for (const QString& id : f.identifiers)
            found += f.outline->itemForIdentifier(id) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FindByIdentifier)->Unit(benchmark::kMillisecond);

// The floor of a sort: each parent's children's values copied out and sorted in a bare loop, numbers by value and
// texts by the user's collation.
double bareSortSeconds(const TLOutline& outline, const TLColumn* column, bool text) {
    const auto start = std::chrono::steady_clock::now();
    QCollator collator;
    std::vector<double> numbers;
    QStringList texts;
    outline.rootItem()->apply([&](TLItem* item) {
        if (!item->hasChildren())
            return true;
        numbers.clear();
        texts.clear();
        for (const auto& child : item->children()) {
            if (text)
                texts.append(TLColumnType::plainString(child->valueRefForColumn(column)));
            else
                numbers.push_back(child->valueRefForColumn(column).toDouble());
        }
        if (text)
            std::stable_sort(texts.begin(), texts.end(),
                             [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        else
            std::stable_sort(numbers.begin(), numbers.end());
        benchmark::DoNotOptimize(numbers.data());
        benchmark::DoNotOptimize(texts.constData());
        return true;
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorting every row of the model by a column, with undo registered, then undone; against the bare sort of the same
// values (the goal: a ratio of at most 2).
void BM_SortModelByColumn(benchmark::State& state) {
    Fixture& f = shared();
    const QList<TLItem*> all = f.outline->allItems();
    const bool text = state.range(0) != 0;
    const TLColumn* column = text ? f.outline->baseSchema()->outlineColumn() : f.number;
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.undo.beginUndoGrouping();
        TLItem::sortItems(all, column, -1);
        f.undo.endUndoGrouping();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        f.undo.undo();
        f.undo.removeAllActions();
        floor += bareSortSeconds(*f.outline, column, text);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_SortModelByColumn)->Arg(0)->Arg(1)->ArgNames({"text"})->Unit(benchmark::kMillisecond);

// Arranging the tree controller's nodes sorted by a column (non-destructive sorting), against the bare sort of the
// same values.
void BM_TreeControllerSorted(benchmark::State& state) {
    Fixture& f = shared();
    TLEditorState editorState;
    TLItemTreeController controller(f.outline.get(), &editorState);
    editorState.editorStateForColumn(f.number)->setSortOrder(1);
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        controller.rebuildTree();
        benchmark::DoNotOptimize(controller.rootNode());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        floor += bareSortSeconds(*f.outline, f.number, false);
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_TreeControllerSorted)->Unit(benchmark::kMillisecond);

// A filter applied to the tree controller, against its floor: a bare loop over the same rows asking the same of the
// topic and the status (the goal: a ratio of at most 2).
void BM_FilterWithPredicate(benchmark::State& state) {
    Fixture& f = shared();
    TLEditorState editorState;
    TLItemTreeController controller(f.outline.get(), &editorState);
    auto predicate = TLPredicate::parse(QStringLiteral("topic CONTAINS \"review\" AND status == \"checked\""));
    auto filter = std::make_shared<TLOutlineFilter>(QString(), QStringLiteral("f"), predicate);
    const TLSchema* schema = f.outline->baseSchema();
    double ours = 0;
    double floor = 0;
    qint64 matches = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        controller.setOutlineFilter(filter);
        benchmark::DoNotOptimize(controller.rootNode());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        controller.setOutlineFilter(nullptr);
        start = std::chrono::steady_clock::now();
        matches = 0;
        f.outline->rootItem()->apply([&](TLItem* item) {
            matches += item->stateInColumn(schema->statusColumn()) == TLCheckboxStateChecked &&
                       TLColumnType::plainString(item->valueRefForColumn(schema->outlineColumn()))
                           .contains(QLatin1String("review"), Qt::CaseInsensitive);
            return true;
        });
        floor += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["matches"] = double(matches);
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_FilterWithPredicate)->Unit(benchmark::kMillisecond);

// Live search over every column, as the search field applies it, against its floor: a bare loop over the same rows
// asking each text cell whether it holds the string, ignoring case. The goal is a ratio of at most 2.
void BM_SearchAgainstBareLoop(benchmark::State& state) {
    Fixture& f = shared();
    TLEditorState editorState;
    TLItemTreeController controller(f.outline.get(), &editorState);
    const QString needle = QStringLiteral("Review");
    auto filter = TLOutlineFilter::filterWithSearchString(needle, TLSearchScopeEntireDocument, nullptr,
                                                          FilterDisplayStyle::GroupHierarchy);
    TLSchema* schema = f.outline->baseSchema();
    const QList<const TLColumn*> textColumns{schema->outlineColumn(), schema->noteColumn(), f.text};
    double ours = 0;
    double floor = 0;
    qint64 matches = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        controller.setSearchFilter(filter);
        benchmark::DoNotOptimize(controller.rootNode());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        controller.setSearchFilter(nullptr);
        start = std::chrono::steady_clock::now();
        matches = 0;
        f.outline->rootItem()->apply([&](TLItem* item) {
            for (const TLColumn* column : textColumns)
                if (TLColumnType::plainString(item->valueRefForColumn(column)).contains(needle, Qt::CaseInsensitive)) {
                    ++matches;
                    break;
                }
            return true;
        });
        floor += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["matches"] = double(matches);
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_SearchAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

// Pasting 1,000 rows into a shown outline: the tree controller follows each insertion, and undo takes them back.
void BM_InsertRowsWithTreeController(benchmark::State& state) {
    Fixture& f = shared();
    TLEditorState editorState;
    TLItemTreeController controller(f.outline.get(), &editorState);
    TLItem* parent = f.outline->rootItem()->childAtIndex(0);
    for (auto _ : state) {
        f.undo.beginUndoGrouping();
        for (int i = 0; i < 1000; ++i)
            parent->makeChildAtIndex(i * 2, TLColumnType::richTextValue(QStringLiteral("pasted")));
        f.undo.endUndoGrouping();
        state.PauseTiming();
        f.undo.undo();
        f.undo.removeAllActions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertRowsWithTreeController)->Unit(benchmark::kMillisecond);

void BM_CountWords(benchmark::State& state) {
    Fixture& f = shared();
    TLItemTreeController controller(f.outline.get(), nullptr);
    TLItemTreeCounters counters;
    for (auto _ : state) {
        counters = controller.itemTreeCounters();
        benchmark::DoNotOptimize(counters);
    }
    state.counters["words"] = double(counters.words);
}
BENCHMARK(BM_CountWords)->Unit(benchmark::kMillisecond);

} // namespace
