// The note commands' status word over every row of a 100,000-row window, as the View menu computes it each time it
// opens (Show All Notes / Hide All Notes): with the notes collapsed (the walk stops at the first one) and with every
// note open (the walk goes over every row).

#include "App/Content/TLContentViewController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/MenuItem.h"

#include <benchmark/benchmark.h>

namespace {

void validateAllNotes(benchmark::State& state, bool allOpen) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controller);
    document->makeWindowControllers();
    BenchmarkDocument::turnMainQueue();
    TLWindowController* window = document->windowController();
    TLContentViewController* pane = window ? window->tlContentViewController() : nullptr;
    if (!pane) {
        state.SkipWithError("the document opened without a content pane");
        return;
    }
    if (allOpen) {
        pane->_performToggleAllNoteVisibilityForStatus(1);
        BenchmarkDocument::turnMainQueue();
    }
    kit::MenuItem item(QStringLiteral("Show All Notes"), QStringLiteral("toggleAllNoteVisibility:"));
    for (auto _ : state)
        benchmark::DoNotOptimize(pane->validateToggleAllNoteVisibilityMenuItem(item));
    state.SetLabel(item.title().toStdString());
    document->close();
    BenchmarkDocument::turnMainQueue();
}

void BM_AllNotesStatusNotesCollapsed(benchmark::State& state) {
    validateAllNotes(state, false);
}
BENCHMARK(BM_AllNotesStatusNotesCollapsed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AllNotesStatusNotesOpen(benchmark::State& state) {
    validateAllNotes(state, true);
}
BENCHMARK(BM_AllNotesStatusNotesOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
