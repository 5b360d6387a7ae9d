// Importing plain text of N lines (10,000 and 100,000), flat and nested in runs of 1,000 levels (each line one tab
// deeper than the last, back to the top every 1,000 lines): the time should grow with the lines, not the depth.

#include "Benchmarks/BenchmarkApplication.h"
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Importer.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray makeText(int lines, int depth) {
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        text += QByteArray(depth > 1 ? i % depth : 0, '\t');
        text += "Line " + QByteArray::number(i) + " with some words\n";
    }
    return text;
}

void BM_TextImport(benchmark::State& state) {
    BenchmarkApplication::startGui("TextImportBenchmarks");
    TLUTI::registerTypes();
    const QByteArray text = makeText(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TLOutline outline;
        com_veskgroup_Tandrel_FileType_Text_Importer importer(
            kit::TypeIdentifiers::PlainText, kit::FileWrapper::regularFileWithContents(text), &outline);
        if (!importer.performImport(nullptr))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(outline.rootItem()->countOfChildren());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TextImport)
    ->ArgNames({"lines", "depth"})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 1000})
    ->Args({100000, 1000})
    ->Unit(benchmark::kMillisecond);

} // namespace
