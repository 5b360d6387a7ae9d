// Keys in a window of 100,000 rows (the benchmarks' shared outline, every top row expanded), each sent through the
// event loop to the focus widget as a user presses it, the end-of-event work (validation, inspection) and the
// repaint of the rows on screen included. Each must answer within a frame (16 ms); expanding and collapsing every
// row within 100 ms. The counter "frames" is the time over 16 ms (under 1 meets the goal).

#include "App/Content/TLContentViewController.h"
#include "App/Window/TLWindowController.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <chrono>

namespace {

using BenchmarkDocument::turnMainQueue;

// The application's part in inspection: each window's registry, so that a selection change gathers the
// window's inspected objects as it does in the program.
struct WindowRegistries : VIInspectorRegistryDelegate {
    WindowRegistries() { VIInspectorRegistry::setDelegate(this); }
    ~WindowRegistries() override { VIInspectorRegistry::setDelegate(nullptr); }
    VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window) override {
        auto* controller = window ? qobject_cast<TLWindowController*>(window->windowController()) : nullptr;
        return controller ? controller->inspectorRegistry() : nullptr;
    }
    kit::Window* windowForInspectorRegistry(const VIInspectorRegistry*) override { return nullptr; }
};

struct OpenWindow {
    WindowRegistries registries;
    BenchmarkDocument::Controllers controllers;
    std::shared_ptr<TLDocument> document;
    TLOutlineView* view = nullptr;

    OpenWindow() {
        document = BenchmarkDocument::make(controllers.controller);
        document->makeWindowControllers();
        document->showWindows();
        turnMainQueue();
        TLWindowController* window = document->windowController();
        view = window ? window->outlineView() : nullptr;
        if (!view)
            return;
        window->window()->activateWindow();
        QApplication::setActiveWindow(window->window());
        view->setFocus();
        view->selectRow(0);
        turnMainQueue();
    }
    ~OpenWindow() {
        document->close();
        turnMainQueue();
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // One key as one event: its dispatch, the end-of-event work, then the paint of what changed.
    void press(Qt::Key key, const QString& text = {}) {
        QWidget* target = focus() ? focus() : view;
        {
            kit::EventDispatchScope event;
            QTest::keyClick(target, key, Qt::NoModifier);
            if (!text.isEmpty())
                QTest::keyClicks(target, text);
        }
        view->viewport()->repaint();
    }
};

void reportFrames(benchmark::State& state, double seconds) {
    state.counters["frames"] = benchmark::Counter(seconds * 1000.0 / 16.0, benchmark::Counter::kAvgIterations);
}

template <typename Body>
void timeKeys(benchmark::State& state, OpenWindow& open, Body body) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body(open);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportFrames(state, total);
}

#define REQUIRE_VIEW(open)                                                                                             \
    if (!(open).view) {                                                                                                \
        state.SkipWithError("the document opened without an outline view");                                          \
        return;                                                                                                        \
    }

void BM_KeyDown(benchmark::State& state) {
    OpenWindow open;
    REQUIRE_VIEW(open);
    timeKeys(state, open, [](OpenWindow& w) { w.press(Qt::Key_Down); });
}
BENCHMARK(BM_KeyDown)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_KeyPageDown(benchmark::State& state) {
    OpenWindow open;
    REQUIRE_VIEW(open);
    timeKeys(state, open, [](OpenWindow& w) { w.press(Qt::Key_PageDown); });
}
BENCHMARK(BM_KeyPageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_KeyEnd(benchmark::State& state) {
    OpenWindow open;
    REQUIRE_VIEW(open);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        open.press(Qt::Key_Home);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        open.press(Qt::Key_End);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportFrames(state, total);
    state.counters["lastRowShown"] =
        open.view->visibleRect().bottom() >= open.view->rectOfRow(open.view->numberOfRows() - 1).bottom() - 1;
}
BENCHMARK(BM_KeyEnd)->Unit(benchmark::kMillisecond)->Iterations(20);

// A character typed into the row being edited (the first key starts the edit, outside the timing).
void BM_KeyTypeCharacter(benchmark::State& state) {
    OpenWindow open;
    REQUIRE_VIEW(open);
    open.press(Qt::Key_A, QStringLiteral("a"));
    timeKeys(state, open, [](OpenWindow& w) { w.press(Qt::Key_B, QStringLiteral("b")); });
}
BENCHMARK(BM_KeyTypeCharacter)->Unit(benchmark::kMillisecond)->Iterations(100);

// Return in the row being edited: the row is committed and a new one made below it, edited.
void BM_KeyReturn(benchmark::State& state) {
    OpenWindow open;
    REQUIRE_VIEW(open);
    open.press(Qt::Key_A, QStringLiteral("a"));
    timeKeys(state, open, [](OpenWindow& w) { w.press(Qt::Key_Return); });
}
BENCHMARK(BM_KeyReturn)->Unit(benchmark::kMillisecond)->Iterations(50);

// View > Expand All then View > Collapse All, as the menu sends them, each followed by its repaint.
void BM_ExpandAllCollapseAll(benchmark::State& state) {
    OpenWindow open;
    REQUIRE_VIEW(open);
    auto perform = [&](const char* action) {
        {
            kit::EventDispatchScope event;
            kit::Application::shared().sendAction(QString::fromLatin1(action), nullptr, open.view);
        }
        open.view->viewport()->repaint();
    };
    for (auto _ : state) {
        perform("expandAll:");
        perform("collapseAll:");
    }
    state.counters["rows"] = double(open.view->numberOfRows());
}
BENCHMARK(BM_ExpandAllCollapseAll)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
