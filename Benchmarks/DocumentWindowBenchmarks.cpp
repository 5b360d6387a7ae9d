// A document of 100,000 rows (the benchmarks' shared outline, its top rows expanded) opening into its window: the
// window, its panes, the content tree and the outline view's first layout; a status recount over the whole tree; and
// a Sort Once of every row with its undo. Opening must cost one pass over the rows plus the rows on screen.

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkOutline.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

void turnMainQueue() {
    for (int turn = 0; turn < 3; ++turn) {
        kit::EventDispatchScope event;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

std::shared_ptr<TLDocument> makeDocument(TLDocumentController& controller) {
    auto document = std::make_shared<TLDocument>();
    document->initWithType(TLUTI::tloutlinePackage());
    TLOutline* outline = document->outline();
    document->undoManager()->disableUndoRegistration();
    BenchmarkOutline::fill(*outline);
    document->undoManager()->enableUndoRegistration();
    auto state = std::make_shared<TLEditorState>(document->undoManager());
    QStringList expanded;
    for (const auto& top : outline->rootItem()->children())
        expanded << top->identifier();
    state->setExpandedItemIDs(expanded);
    document->setImportedEditorStates({state});
    controller.addDocument(document);
    return document;
}

void BM_OpenIntoWindow(benchmark::State& state) {
    kit::DocumentController::resetSharedForTesting();
    TLDocumentController controller;
    TLDocument::registerDocumentClass(controller);
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<TLDocument> document = makeDocument(controller);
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
    kit::DocumentController::resetSharedForTesting();
}
BENCHMARK(BM_OpenIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatusRecount(benchmark::State& state) {
    kit::DocumentController::resetSharedForTesting();
    TLDocumentController controller;
    TLDocument::registerDocumentClass(controller);
    std::shared_ptr<TLDocument> document = makeDocument(controller);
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
    kit::DocumentController::resetSharedForTesting();
}
BENCHMARK(BM_StatusRecount)->Unit(benchmark::kMillisecond);

// Sort Once of the whole outline by its topic, as the menu sends it, then its undo.
void BM_SortOnceAndUndo(benchmark::State& state) {
    kit::DocumentController::resetSharedForTesting();
    TLDocumentController controller;
    TLDocument::registerDocumentClass(controller);
    std::shared_ptr<TLDocument> document = makeDocument(controller);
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
