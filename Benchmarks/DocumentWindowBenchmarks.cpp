// A document of 100,000 rows (the benchmarks' shared outline, its top rows expanded) opening into its window: the
// window, its panes, the content tree and the outline view's first layout; a status recount over the whole tree; a
// Sort Once of every row with its undo; and a click on a Sections row, focusing the content pane and coming back.
// Opening must cost one pass over the rows plus the rows on screen; opening the saved document from disk, the read
// included, is measured against the floor of one pugixml pass over its "contents.xml".

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Interface/Printing/TLPrintingOutlineView.h"
#include "App/Window/SectionsTreeController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "Benchmarks/XMLFloor.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PrintOperation.h"
#include "Platform/Kit/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

#include <malloc.h>

namespace {

using BenchmarkDocument::turnMainQueue;

// The first layout of the window's outline view; false (the benchmark skipped) when there is none.
bool layOutWindow(benchmark::State& state, TLDocument* document) {
    TLWindowController* window = document ? document->windowController() : nullptr;
    TLOutlineView* view =
        window && window->tlContentViewController() ? window->tlContentViewController()->outlineView() : nullptr;
    if (!view) {
        state.SkipWithError("the document opened without an outline view");
        return false;
    }
    view->layoutCells();
    benchmark::DoNotOptimize(view->numberOfRows());
    return true;
}

void BM_OpenIntoWindow(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controller);
        state.ResumeTiming();
        document->makeWindowControllers();
        document->showWindows();
        turnMainQueue();
        if (!layOutWindow(state, document.get()))
            break;
        state.PauseTiming();
        document->close();
        turnMainQueue();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory in MiB: now, or at its peak since the last reset (Linux keeps the peak per process).
double residentMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The whole open as the user meets it: the package read from disk, its window made and laid out. The goal is at most
// 0.6 s and 150 MiB at the peak; the floor beside it is one pugixml pass over the same "contents.xml".
void BM_OpenFileIntoWindowAgainstFloor(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.tloutline"));
    {
        std::shared_ptr<TLDocument> made = BenchmarkDocument::make(controller);
        kit::Error error;
        if (!made->writeToURL(QUrl::fromLocalFile(path), TLUTI::tloutlinePackage(), kit::SaveOperation::SaveAs, {},
                              &error)) {
            state.SkipWithError("the document could not be saved");
            return;
        }
        made->close();
        turnMainQueue();
    }
    // The floor reads the same contents.xml, taken out of the saved zip once.
    const QString contentsPath = folder.filePath(QStringLiteral("contents.xml"));
    {
        kit::Error error;
        auto archive = VUUnzipArchive::initWithPath(path, &error);
        QFile contents(contentsPath);
        if (archive && contents.open(QIODevice::WriteOnly))
            contents.write(archive->dataForEntryNamed(QStringLiteral("contents.xml"), &error));
    }
    malloc_trim(0); // the outline made to save it is gone: the peak below is the open's own
    double ours = 0;
    double floor = 0;
    double peak = 0;
    for (auto _ : state) {
        const double before = residentMiB("VmRSS:");
        resetPeakResident();
        const auto start = std::chrono::steady_clock::now();
        std::shared_ptr<kit::Document> opened;
        controller.openDocumentWithContentsOfURL(
            QUrl::fromLocalFile(path), true,
            [&](const std::shared_ptr<kit::Document>& document, bool, const kit::Error&) { opened = document; });
        turnMainQueue();
        auto* document = dynamic_cast<TLDocument*>(opened.get());
        if (!layOutWindow(state, document))
            break;
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        peak = std::max(peak, residentMiB("VmHWM:") - before);
        document->close();
        opened.reset();
        turnMainQueue();
        malloc_trim(0);
        floor += XMLFloor::readSeconds(contentsPath);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    if (floor > 0) {
        state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
        state.counters["ratio"] = ours / floor;
    }
}
BENCHMARK(BM_OpenFileIntoWindowAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// A click on a section row: the content pane focuses on it and the focus comes back to select it in the pane.
void BM_SectionsRowClick(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controllers.controller);
    document->makeWindowControllers();
    turnMainQueue();
    TLWindowController* window = document->windowController();
    TLSectionsViewController* sections = window ? window->sectionsViewController() : nullptr;
    TLOutlineView* view = sections ? sections->outlineView() : nullptr;
    if (!view || view->numberOfRows() < 2) {
        state.SkipWithError("the window opened without a sections pane");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        view->selectRow(row);
        view->layoutCells();
        benchmark::DoNotOptimize(window->editorState()->focusedItemIDs().size());
        row = row == 0 ? 1 : 0;
    }
    if (sections->sectionsTreeController()->selectedNodeCount() != 1)
        state.SkipWithError("the click did not come back as the pane's selection");
    document->close();
    turnMainQueue();
}
BENCHMARK(BM_SectionsRowClick)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StatusRecount(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controller);
    document->makeWindowControllers();
    turnMainQueue();
    TLWindowController* window = document->windowController();
    ContentTreeController* tree = window && window->tlContentViewController()
                                      ? window->tlContentViewController()->treeController()
                                      : nullptr;
    if (!tree) {
        state.SkipWithError("the document opened without a content tree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->itemTreeCounters());
    document->close();
    turnMainQueue();
}
BENCHMARK(BM_StatusRecount)->Unit(benchmark::kMillisecond);

// Moving the selection to the next row: the window's metadata, its inspectors (the inspection set, the tree arranged
// for them, the Styles tab) and the note pane follow.
void BM_SelectNextRow(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controllers.controller);
    document->makeWindowControllers();
    document->showWindows();
    turnMainQueue();
    TLWindowController* window = document->windowController();
    TLOutlineView* view = window && window->tlContentViewController()
                              ? window->tlContentViewController()->outlineView()
                              : nullptr;
    if (!view || view->numberOfRows() < 2) {
        state.SkipWithError("the document opened without rows");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % std::min(view->numberOfRows(), 1000);
        view->selectRow(row);
        turnMainQueue();
    }
    document->close();
    turnMainQueue();
}
BENCHMARK(BM_SelectNextRow)->Unit(benchmark::kMillisecond);

// Sort Once of the whole outline by its topic, as the menu sends it, then its undo.
void BM_SortOnceAndUndo(benchmark::State& state) {
    kit::DocumentController::resetSharedForTesting();
    TLDocumentController controller;
    TLDocument::registerDocumentClass(controller);
    std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controller);
    document->makeWindowControllers();
    turnMainQueue();
    TLWindowController* window = document->windowController();
    TLContentViewController* pane = window ? window->tlContentViewController() : nullptr;
    if (!pane || !pane->treeController()) {
        state.SkipWithError("the document opened without a content tree");
        return;
    }
    kit::MenuItem item(QString(), QStringLiteral("sortSelectionByColumn:"));
    item.setTag(1);
    item.setRepresentedObject(
        QVariant::fromValue<kit::Observable*>(document->outline()->baseSchema()->outlineColumn()));
    for (auto _ : state) {
        {
            kit::EventDispatchScope event;
            pane->sortSelectionByColumn(&item);
        }
        document->undoManager()->undo();
        turnMainQueue();
    }
    document->close();
    turnMainQueue();
    kit::DocumentController::resetSharedForTesting();
}
BENCHMARK(BM_SortOnceAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Printing the whole outline: the pagination (every row measured once, then banded) and the drawing of the pages
// into a PDF, measured apart.
struct PrintingFixture {
    PrintingFixture() {
        kit::DocumentController::resetSharedForTesting();
        TLDocument::registerDocumentClass(controller);
        document = BenchmarkDocument::make(controller);
        document->makeWindowControllers();
        document->showWindows();
        turnMainQueue();
        printInfo = document->printInfo();
        printInfo.setPDFOutput(folder.filePath(QStringLiteral("outline.pdf")));
    }
    ~PrintingFixture() {
        document->close();
        turnMainQueue();
    }
    std::unique_ptr<TLPrintingOutlineView> newView() {
        return document->newPrintingOutlineViewWithPaperView(&paper, printInfo, document->pageAdornment(), nullptr);
    }
    TLDocumentController controller;
    std::shared_ptr<TLDocument> document;
    kit::PrintInfo printInfo;
    QTemporaryDir folder;
    QWidget paper;
};

void BM_PrintPagination(benchmark::State& state) {
    PrintingFixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TLPrintingOutlineView> view = fixture.newView();
        view->resetStatistics();
        state.ResumeTiming();
        int first = 0;
        int last = 0;
        view->knowsPageRange(first, last);
        state.counters["pages"] = last;
        state.counters["rows"] = view->numberOfRows();
        state.counters["rowsMeasured"] = double(view->statistics().rowsMeasured);
    }
}
BENCHMARK(BM_PrintPagination)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrintDrawing(benchmark::State& state) {
    PrintingFixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TLPrintingOutlineView> view = fixture.newView();
        int first = 0;
        int last = 0;
        view->knowsPageRange(first, last);
        kit::PrintOperation operation(*view, view->printInfo());
        operation.setShowsPrintPanel(false);
        view->resetStatistics();
        state.ResumeTiming();
        const bool printed = operation.runOperation();
        state.PauseTiming();
        if (!printed)
            state.SkipWithError("the outline did not print");
        state.counters["pages"] = double(operation.pageRects().size());
        state.counters["rowsDrawn"] = double(view->statistics().rowsDrawn);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);
