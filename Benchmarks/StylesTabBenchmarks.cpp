// The Styles tab in a window of 100,000 rows: choosing a named style that every tenth row uses, through the
// highlighting of those rows (the window's listener and the outline's repaint). The choice must cost what is shown,
// not a pass over the rows.

#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

namespace {

// Prepares the outline before any window exists, so the window opens on finished styles, then
// times the selection together with the painting it causes.
void BM_ChooseNamedStyleUsedByEveryTenthRow(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    auto document = BenchmarkDocument::make(controllers.controller);
    TLOutline* outline = document->outline();
    auto context = outline->styleContext();
    auto heading = VSNamedStyle::create(context, QStringLiteral("Heading"));
    // The 10,000 or so style changes of the setup are kept out of the undo history; registration
    // must be turned on again after the walk.
    document->undoManager()->disableUndoRegistration();
    context->namedStyleList().appendStyle(heading);
    int index = 0;
    // A std::function, because the lambda has to call itself by name. It goes depth first and
    // counts every row, so rows 0, 10, 20 and so on get the style, and index ends as the number of
    // rows.
    std::function<void(TLItem&)> apply = [&](TLItem& item) {
        for (const auto& child : item.children()) {
            if (index++ % 10 == 0)
                child->style()->addInheritedStyle(heading);
            apply(*child);
        }
    };
    apply(*outline->rootItem());
    document->undoManager()->enableUndoRegistration();
    document->makeWindowControllers();
    BenchmarkDocument::turnMainQueue();
    TLWindowController* window = document->windowController();
    TLStylesViewController* tab = window ? window->stylesViewController() : nullptr;
    TLOutlineView* view = window ? window->outlineView() : nullptr;
    if (!tab || !view) {
        state.SkipWithError("the window has no Styles tab or outline view");
        return;
    }
    // A hidden widget paints nothing, so the window must have a size and be shown before the loop.
    window->window()->resize(1000, 700);
    window->window()->show();
    BenchmarkDocument::turnMainQueue();
    TLStylePaletteController* palette = tab->stylePaletteController();
    for (auto _ : state) {
        palette->setSelectedStyles({heading});
        // repaint() paints at once, inside the timing, where update() would only queue the
        // painting for later.
        view->viewport()->repaint();
        state.PauseTiming();
        // Clearing outside the timing makes the next selection a real change.
        palette->clearSelectedStyles();
        state.ResumeTiming();
    }
    int shown = 0;
    TLItemTreeController* tree = view->treeController();
    // The loop leaves nothing selected, so the style is chosen once more before counting. Only
    // direct children of the root are asked, which checks that the highlighting took effect
    // without going over every row.
    palette->setSelectedStyles({heading});
    if (TLItemTreeNode* root = tree->rootNode())
        for (TLItemTreeNode* node : root->childNodes())
            shown += view->isNodeHighlightedForSelectedStyles(node) ? 1 : 0;
    state.counters["highlighted top rows"] = shown;
    state.counters["rows"] = index;
    document->close();
    BenchmarkDocument::turnMainQueue();
}
BENCHMARK(BM_ChooseNamedStyleUsedByEveryTenthRow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// The environment variable has to be in place before QApplication starts; "offscreen" is used only
// when none is set.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
