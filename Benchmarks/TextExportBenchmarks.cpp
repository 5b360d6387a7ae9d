// Exporting 100,000 rows (1,000 expanded parents of 99 children, with notes on every tenth row) as plain text,
// single-column RTF and multi-column RTF (topic and a number column), the string built and the file written.
// And the whole way from an OPML file of 100,000 rows to the exported file on disk, against its goal.

#include "Benchmarks/BenchmarkApplication.h"
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Exporter.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

namespace {

// Times text export in two ways. The first three benchmarks build an outline in memory and measure
// only the exporter turning it into a file wrapper. The other three write an OPML file once, then
// read it into a new book, export it and write the result to disk on each pass, timing import and
// export apart. Both ways hand the exporter the outline together with an editor state, and both
// have the same shape of 1,000 parents with 99 children each.
constexpr int kRows = 100000;

struct Fixture {
    kit::UndoManager undo;
    std::unique_ptr<TLOutline> outline;
    TLEditorState editorState;

    // The optional number column is made before the default column ordering is assigned, so that
    // the ordering can take it in, and before the rows, which load a value into it.
    explicit Fixture(bool withNumberColumn) {
        undo.disableUndoRegistration();
        outline = std::make_unique<TLOutline>(&undo);
        TLSchema* schema = outline->baseSchema();
        TLColumn* number = nullptr;
        if (withNumberColumn)
            number = schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
        schema->assignDefaultColumnOrderingWithEditorState(&editorState);
        editorState.editorStateForColumn(schema->outlineColumn())->setWidth(400);
        TLItem* parent = nullptr;
        for (int i = 0; i < kRows; ++i) {
            auto item = schema->newItem();
            item->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("Row %1 of the outline").arg(i)),
                                    schema->outlineColumn());
            if (number)
                item->importerLoadValue(double(i), number);
            if (i % 10 == 0)
                item->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("A note")), schema->noteColumn());
            // Rows 0, 100, 200 and so on become top rows, and the 99 after each become its
            // children. Row 0 takes this branch, so parent is set before the other branch first
            // uses it.
            if (i % 100 == 0) {
                outline->rootItem()->importerAppendChildItem(item);
                // A plain pointer outlives the local item here because the outline holds the row
                // once it is appended.
                parent = item.get();
                // Expansion is kept in the editor state under the row's identifier, not in the
                // row, so the exporter must be given this state to know of it.
                editorState.setItemWithIDExpanded(parent->identifier(), true);
            } else {
                parent->importerAppendChildItem(item);
            }
        }
    }
};

// Each benchmark runs this before it makes an outline or reads a file, so it is called many times
// in one process and has to bear repeating.
void startApplication() {
    BenchmarkApplication::startGui("TextExportBenchmarks");
    TLUTI::registerTypes();
}

// The fixture is built once, outside the loop. Each pass makes a new exporter, so nothing an
// exporter keeps can carry over and shorten the next pass.
void exportAs(benchmark::State& state, const QString& type, bool withNumberColumn) {
    startApplication();
    Fixture fixture(withNumberColumn);
    for (auto _ : state) {
        com_veskgroup_Tandrel_FileType_Text_Exporter exporter(type, fixture.outline.get());
        exporter.setEditorStates({&fixture.editorState});
        auto wrapper = exporter.fileWrapper(nullptr);
        benchmark::DoNotOptimize(wrapper);
    }
}

void BM_ExportPlainText(benchmark::State& state) {
    exportAs(state, kit::TypeIdentifiers::PlainText, true);
}
void BM_ExportSingleColumnRTF(benchmark::State& state) {
    exportAs(state, kit::TypeIdentifiers::RTF, false);
}
void BM_ExportMultiColumnRTF(benchmark::State& state) {
    exportAs(state, kit::TypeIdentifiers::RTF, true);
}

// A fixed count stops the library from repeating the benchmark to find one, which would build the
// large fixture again each time.
BENCHMARK(BM_ExportPlainText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportSingleColumnRTF)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportMultiColumnRTF)->Unit(benchmark::kMillisecond)->Iterations(1);

// An OPML file of 100,000 rows as another outliner writes it: 1,000 expanded parents of 99 children, each row a
// topic, a status and a note on every fifth row; with attributes, also a pop-up value, a number and a date (each
// read into a column of its own).
QByteArray opmlFile(bool withAttributes) {
    static const char* const priorities[] = {"High", "Medium", "Low"};
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n<head>\n"
                     "<title>Benchmark</title>\n<expansionState>";
    // Lists the top rows, 0, 100, up to 99900, as the expanded ones. Only the first number, 0,
    // goes without a comma before it.
    for (int i = 0; i < kRows; i += 100)
        out += (i ? "," : "") + QByteArray::number(i);
    out += "</expansionState>\n</head>\n<body>\n";
    for (int i = 0; i < kRows; ++i) {
        out += "<outline text=\"Row " + QByteArray::number(i) + " of the outline\" _status=\"" +
               (i % 3 ? "unchecked" : "checked") + "\"";
        // The values follow from the row number: row 100 gets Medium (100 % 3 is 1), estimate 100,
        // month 5 and day 17. Days stop at 28, so every month has them.
        if (withAttributes)
            out += QByteArray(" priority=\"") + priorities[i % 3] + "\" estimate=\"" + QByteArray::number(i % 1000) +
                   "\" due=\"2026-" + QByteArray::number(1 + i % 12) + "-" + QByteArray::number(1 + i % 28) + "\"";
        if (i % 5 == 0)
            out += " _note=\"A note on row " + QByteArray::number(i) + "\"";
        // A top row's element is left open and the 99 after it close themselves; the row ending in
        // 99 then closes the parent. This balances only while kRows is a multiple of 100.
        out += i % 100 == 0 ? ">\n" : "/>\n";
        if (i % 100 == 99)
            out += "</outline>\n";
    }
    out += "</body>\n</opml>\n";
    return out;
}

// Reading the OPML file into a book and exporting it to a file; the book is freed outside the time, as a converter
// that exits would never free it. The goals: 0.6 s for plain text, 1.1 s for RTF.
void importAndExport(benchmark::State& state, const QString& type, bool withAttributes, double goalSeconds) {
    startApplication();
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("Rows.opml"));
    const QString target = folder.filePath(QStringLiteral("Rows.out"));
    {
        // The block ends the file's life, which flushes and closes it before the first pass reads
        // it.
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(opmlFile(withAttributes)) < 0) {
            state.SkipWithError("the OPML file could not be written");
            return;
        }
    }
    double importSeconds = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto book = std::make_unique<TLBook>();
        QList<std::shared_ptr<TLEditorState>> states;
        kit::Error error;
        // An import that gives no editor state counts as failed too, since the export below takes
        // the first one.
        if (!book->readFromURL(QUrl::fromLocalFile(source), TLUTI::opml(), nullptr, &states, nullptr, &error) ||
            states.isEmpty()) {
            state.SkipWithError("the OPML file could not be read");
            return;
        }
        // Splits the pass in two: up to here is import, and the rest, making the exporter
        // included, is export.
        const auto read = std::chrono::steady_clock::now();
        com_veskgroup_Tandrel_FileType_Text_Exporter exporter(type, book->outline());
        exporter.setEditorStates({states.first().get()});
        auto wrapper = exporter.fileWrapper(&error);
        if (!wrapper || !wrapper->writeToURL(QUrl::fromLocalFile(target), {}, {}, &error)) {
            state.SkipWithError("the export failed");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        importSeconds += std::chrono::duration<double>(read - start).count();
        total += std::chrono::duration<double>(end - start).count();
        // The end time is already taken, so this pause matters for the library's own timing; the
        // import and export counters leave out the freeing either way.
        state.PauseTiming();
        wrapper.reset();
        book.reset();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["import_ms"] = importSeconds * 1000 / iterations;
    state.counters["export_ms"] = (total - importSeconds) * 1000 / iterations;
    state.counters["goal_ms"] = goalSeconds * 1000;
    // Below 1 the goal is met: three passes taking 1.5 s in all average 0.5 s, which against a
    // goal of 0.6 s gives about 0.83.
    state.counters["ratio_to_goal"] = total / iterations / goalSeconds;
}

void BM_OPMLToPlainText(benchmark::State& state) {
    importAndExport(state, kit::TypeIdentifiers::PlainText, true, 0.6);
}
void BM_OPMLToSingleColumnRTF(benchmark::State& state) {
    // Without the extra attributes no further columns are read in, which keeps this export to a
    // single column; the multi-column one below differs only in having them.
    importAndExport(state, kit::TypeIdentifiers::RTF, false, 1.1);
}
void BM_OPMLToMultiColumnRTF(benchmark::State& state) {
    importAndExport(state, kit::TypeIdentifiers::RTF, true, 1.1);
}

// Three passes each, and the counters report their mean. The source file is written once for all
// three.
BENCHMARK(BM_OPMLToPlainText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OPMLToSingleColumnRTF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OPMLToMultiColumnRTF)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
