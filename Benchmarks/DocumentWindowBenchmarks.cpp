// A document of 100,000 rows (the benchmarks' shared outline, its top rows expanded) opening into its window: the window, its
// panes, the content tree and the outline view's first layout; then a status recount over the whole tree. Opening
// must cost one pass over the rows plus the rows on screen.

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

using BenchmarkDocument::turnMainQueue;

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
        TLWindowController* window = document->windowController();
        TLOutlineView* view = window && window->tlContentViewController()
                                  ? window->tlContentViewController()->outlineView()
                                  : nullptr;
        if (!view) {
            state.SkipWithError("the document opened without an outline view");
            break;
        }
        view->layoutCells();
        benchmark::DoNotOptimize(view->numberOfRows());
        state.PauseTiming();
        document->close();
        turnMainQueue();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
