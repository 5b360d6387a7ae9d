// Importing a 100,000-row MORE file (1,000 top rows of 99 children, a size escape in every tenth row and a comment on
// every fourth) and exporting the outline as MORE text.

#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Exporter.h"
#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Importer.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Tests/FileTypes/MORE/MOREFileBuilder.h"

#include <benchmark/benchmark.h>

namespace {

// Must stay a multiple of 100 for each top row to have its full 99 children.
constexpr int kRows = 100000;

// Builds the file in memory, the same bytes on each call. Row 20, for example, is a child with
// both extras: 20 % 10 is 0, so " larger" is added at size 18, and 20 % 4 is 0, so a comment
// follows it.
QByteArray makeFile() {
    more::MOREFileBuilder builder;
    for (int i = 0; i < kRows; ++i) {
        QByteArray text = "Row number " + QByteArray::number(i) + " with some words";
        if (i % 10 == 0)
            text += more::esc::fontSize(18) + " larger" + more::esc::endFontSize();
        const uint16_t flags = uint16_t((i % 4 == 0 ? more::HasComment : 0) | (i % 99 == 0 ? more::Expanded : 0));
        builder.row(int16_t(i % 100 == 0 ? 0 : 1), text, flags);
        // Must use the same test as the HasComment flag above, so that each flagged row is
        // followed at once by its comment.
        if (i % 4 == 0)
            builder.comment("A comment of row " + QByteArray::number(i));
    }
    return builder.build();
}

// The file is built once, outside the timing. The outline is local to the loop body, so freeing
// its rows is part of the measured time.
void BM_MOREImport(benchmark::State& state) {
    const QByteArray file = makeFile();
    for (auto _ : state) {
        TLOutline outline;
        com_veskgroup_Tandrel_FileType_MORE_Importer importer(
            MOREFileType, kit::FileWrapper::regularFileWithContents(file), &outline);
        if (!importer.performImport(nullptr))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(outline.rootItem()->countOfChildren());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.size());
}
BENCHMARK(BM_MOREImport)->Unit(benchmark::kMillisecond);

// The outline is imported once before the loop; each iteration makes a new exporter over it and
// times only the text it produces.
void BM_MOREExport(benchmark::State& state) {
    TLOutline outline;
    com_veskgroup_Tandrel_FileType_MORE_Importer importer(
        MOREFileType, kit::FileWrapper::regularFileWithContents(makeFile()), &outline);
    importer.performImport(nullptr);
    for (auto _ : state) {
        com_veskgroup_Tandrel_FileType_MORE_Exporter exporter(MORETextFileType, &outline);
        benchmark::DoNotOptimize(exporter.fileWrapper(nullptr));
    }
}
BENCHMARK(BM_MOREExport)->Unit(benchmark::kMillisecond);

} // namespace
