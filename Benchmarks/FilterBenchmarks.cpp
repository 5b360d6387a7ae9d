// Filters and Find in a window over 100,000 rows: applying a named filter (rules made by the filter sheet's rule
// editor), one keystroke of the live search, a Batch Find search listing its matches, Find Next from the first row
// to a match in the last one, and Replace All. Each must cost one pass over the rows plus what is shown.

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/BatchFindSlab.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLUI/TLFilterRules.h"
#include "Frameworks/VeskUI/PredicateContainer.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/SearchField.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// Opens one document in a window for the length of a benchmark, and closes it again when it leaves
// scope. The two raw pointers are borrowed from the document's window and are valid only until the
// close. The controller passed in must outlive this object, so every benchmark declares its
// Controllers first.
struct Window {
    explicit Window(TLDocumentController& controller)
        : document(BenchmarkDocument::make(controller)) {
        document->makeWindowControllers();
        // Work queued while the window was made gets its turn here, before the pointers are read
        // and before a timed loop starts.
        BenchmarkDocument::turnMainQueue();
        window = document->windowController();
        // Stays null when there is no window or no content pane.
        filters = window && window->tlContentViewController() ? window->tlContentViewController()->filterController()
                                                               : nullptr;
    }
    ~Window() {
        // The queue is turned after the close, while the shared pointer still holds the document,
        // because members are released only after this body ends.
        document->close();
        BenchmarkDocument::turnMainQueue();
    }
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLWindowFilterController* filters = nullptr;
};

// Times choosing the filter on an unfiltered outline. The predicate is built once, outside the
// loop, so neither the rule conversion nor addFilter is in the figure.
void BM_ApplyFilter(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    {
        Window open(controller);
        if (!open.filters) {
            state.SkipWithError("the document opened without a filter controller");
            return;
        }
        // The outer group needs both parts: the topic contains "review", and either the note is
        // not empty or the level is above 1. A "review" row at level 1 passes only if it has a
        // note; at level 2 it passes without one.
        PredicateContainer rules;
        rules.setRoot(PredicateRow::group(
            PredicateRow::Match::All,
            {PredicateRow::rule(QStringLiteral("topic"), QStringLiteral("contains"), QStringLiteral("review")),
             PredicateRow::group(PredicateRow::Match::Any,
                                 {PredicateRow::rule(QStringLiteral("note"), QStringLiteral("isnotempty")),
                                  PredicateRow::rule(QStringLiteral("level"), QStringLiteral(">"),
                                                     QStringLiteral("1"))})}));
        auto filter = std::make_shared<TLOutlineFilter>(
            QString(), QStringLiteral("Reviews"),
            predicateForContainer(*open.document->outline()->baseSchema(), rules));
        open.document->outline()->addFilter(filter);
        for (auto _ : state) {
            open.filters->filterChooserDidChoose(nullptr, filter);
            state.PauseTiming();
            // Taking the filter off outside the timing makes each iteration start from all the
            // rows. Without it, later iterations would choose a filter already in force.
            open.filters->cancelFilter();
            state.ResumeTiming();
        }
    }
}
// The count is fixed because the library would otherwise rerun the whole function with growing
// counts until the time is long enough, and each rerun builds the document and window again.
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond)->Iterations(5);

// Times the step from "revie" to "review" through userDidSearch, the same entry point for the
// priming, the timed and the restoring search.
void BM_LiveSearchKeystroke(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    {
        Window open(controller);
        LiveSearchViewController* live =
            open.window ? open.window->tlContentViewController()->liveSearchViewController() : nullptr;
        if (!live) {
            state.SkipWithError("the document opened without a live search");
            return;
        }
        live->startLiveSearch();
        kit::SearchField* field = live->searchField();
        // The search for "revie" is done before the loop, so that the first iteration also
        // measures one added letter and not a search from an empty field.
        field->setStringValue(QStringLiteral("revie"));
        open.filters->userDidSearch(field);
        for (auto _ : state) {
            // One more letter narrows the rows again.
            field->setStringValue(QStringLiteral("review"));
            open.filters->userDidSearch(field);
            state.PauseTiming();
            // Going back to the shorter string is a search of its own, so it is kept out of the
            // timing.
            field->setStringValue(QStringLiteral("revie"));
            open.filters->userDidSearch(field);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LiveSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// Times a search in the slab itself, with no tab bar or inspector around it. The slab is declared
// after the window it points to, so it is destroyed first.
void BM_BatchFind(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    {
        Window open(controller);
        if (!open.window) {
            state.SkipWithError("the document opened without a window");
            return;
        }
        BatchFindSlab tab(open.window);
        // The view is loaded, the outline set and the slab told it will be visible before the
        // first search, so none of this setup falls into the first iteration.
        tab.loadViewIfNeeded();
        tab.setOutline(open.document->outline());
        tab.willBecomeVisible();
        for (auto _ : state) {
            // Every "review" in the outline, listed with its line and section path.
            tab.setSearchString(QStringLiteral("review"), 0);
            benchmark::DoNotOptimize(tab.matchingRanges().size());
            state.PauseTiming();
            // Clearing the search string drops the last search, so that the next iteration does
            // not ask for the string already set.
            tab.setSearchString(std::nullopt, 0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BatchFind)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the selection of the first row together with the find, since the find is to start from
// there.
void BM_FindFirstToLastRow(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    {
        Window open(controller);
        ContentTreeController* tree = open.window ? open.window->treeController() : nullptr;
        if (!tree) {
            state.SkipWithError("the document opened without a window");
            return;
        }
        // The node is looked up once and used in every iteration; front() needs an outline with at
        // least one top row.
        TLItemTreeNode* first = tree->rootNode()->childNodes().front();
        VAFindPattern pattern;
        // The text must not occur before the last row, or the find would stop early and measure
        // only part of the outline.
        pattern.findString = QStringLiteral("item 99999");
        for (auto _ : state) {
            // From the first row, past every other row, to a collapsed row at the end.
            tree->setSelectedNodes({first});
            benchmark::DoNotOptimize(open.window->findPattern(pattern, false, false));
            state.PauseTiming();
            // Any edit left open in the outline view by the find is ended outside the timing,
            // before the next iteration selects the first row again.
            open.window->outlineView()->commitEditing();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FindFirstToLastRow)->Unit(benchmark::kMillisecond)->Iterations(5);

// Times replacing over the whole outline. The text really changes each time, so each iteration
// works on what the one before it left.
void BM_ReplaceAll(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLDocumentController& controller = controllers.controller;
    {
        Window open(controller);
        if (!open.window) {
            state.SkipWithError("the document opened without a window");
            return;
        }
        VAFindPattern pattern;
        pattern.findString = QStringLiteral("review");
        pattern.replaceString = QStringLiteral("check");
        for (auto _ : state) {
            // About a fifth of the rows hold the word once or twice.
            kit::EventDispatchScope event;
            benchmark::DoNotOptimize(open.window->replaceAllOfPattern(pattern));
            state.PauseTiming();
            // The first pass turns "review" into "check", the second turns it back, and so on.
            // Without the swap the second pass would find nothing to replace.
            std::swap(pattern.findString, pattern.replaceString);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

// The platform is set before QApplication is made, because Qt reads the variable then. A value
// already in the environment is kept; otherwise "offscreen" lets the run do without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
