/*
 * Measures style lookups and value formatting, 100,000 at a time, without a document or window.
 * The style benchmarks first build a set of row styles that share level, column, base and named
 * styles, then read two single values or the full text attributes of each row. The formatting
 * benchmarks make one formatter and feed it computed numbers or dates. All of them report items
 * per second, so their rates can be compared.
 */
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int RowCount = 100000;

// 100,000 row styles over level, column and base styles; every tenth row inherits a named style.
struct Rows {
    // Declared first because the styles below are created in it, and members are initialized in
    // the order of declaration.
    std::shared_ptr<VSStyleContext> context = VSStyleContext::create();
    std::shared_ptr<VSStyle> base = VSStyle::create(context);
    std::shared_ptr<VSStyle> column = VSStyle::create(context);
    std::vector<std::shared_ptr<VSStyle>> levels;
    std::shared_ptr<VSNamedStyle> named = VSNamedStyle::create(context, QStringLiteral("Emphasis"));
    std::vector<std::shared_ptr<VSStyle>> rows;

    Rows() {
        base->setValue(13.0, VSStyleAttribute::fontSize(), false);
        named->setValue(true, VSStyleAttribute::fontItalic(), false);
        for (int depth = 0; depth < 5; ++depth) {
            levels.push_back(VSStyle::create(context));
            // Weights run from 9 at depth 0 down to 5 at depth 4.
            levels.back()->setValue(9 - depth, VSStyleAttribute::fontWeight(), false);
        }
        rows.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            auto row = VSStyle::create(context);
            // The row itself sets nothing. Row 7 takes its weight from levels[2], which is 7, and
            // its font size of 13 from base, the last style in the list.
            row->setCascadeStyles({levels[i % 5], column, base});
            if (i % 10 == 0)
                row->addInheritedStyle(named);
            rows.push_back(row);
        }
    }
};

void BM_EffectiveValues(benchmark::State& state) {
    Rows rows;
    for (auto _ : state) {
        // The sum uses each value read, so the lookups cannot be optimized away.
        double total = 0;
        for (const auto& row : rows.rows)
            total += row->valueForAttribute(VSStyleAttribute::fontSize()).toDouble() +
                     row->valueForAttribute(VSStyleAttribute::fontWeight()).toInt();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_EffectiveValues)->Unit(benchmark::kMillisecond);

void BM_TextAttributes(benchmark::State& state) {
    Rows rows;
    for (auto _ : state)
        for (const auto& row : rows.rows)
            benchmark::DoNotOptimize(row->textAttributes());
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_TextAttributes)->Unit(benchmark::kMillisecond);

// The values run from 0 to 124,998.75, so both short numbers and ones with a thousands separator
// occur.
void BM_FormatNumbers(benchmark::State& state) {
    auto formatter = TLNumberFormatter::standardNumberFormatterWithTag(TLNumberFormatter::ThousandsWithDecimal);
    for (auto _ : state)
        for (int i = 0; i < RowCount; ++i)
            benchmark::DoNotOptimize(formatter->stringFromNumber(i * 1.25));
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_FormatNumbers)->Unit(benchmark::kMillisecond);

void BM_FormatDates(benchmark::State& state) {
    TLDateFormatter formatter(TLDateFormatter::MediumStyle, TLDateFormatter::ShortStyle);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // One date per hour, from the start of 2024 to 15:00 on 29 May 2035. The product is computed
    // as an int, which holds up to an index of 596,523; a larger RowCount needs a wider type.
    for (auto _ : state)
        for (int i = 0; i < RowCount; ++i)
            benchmark::DoNotOptimize(formatter.stringFromDate(start.addSecs(i * 3600)));
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_FormatDates)->Unit(benchmark::kMillisecond);

} // namespace
