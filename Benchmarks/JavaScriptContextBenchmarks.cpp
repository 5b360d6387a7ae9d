// Script contexts: each has an engine of its own, so making one and the memory one engine holds are what an outline
// pays for scripting. The memory figure is the growth of the resident set per live context, over many.

#include "App/Automation/TLScriptingContext.h"
#include "Frameworks/TLModel/TLOutline.h"

#include <QFile>
#include <QJSEngine>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

double residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0;
}

void BM_MakeContextForAnOutline(benchmark::State& state) {
    TLOutline outline;
    TLScriptingContext::runtimeConfiguration();
    for (auto _ : state) {
        std::unique_ptr<VJSContext> context = TLScriptingContext::make(&outline);
        benchmark::DoNotOptimize(context.get());
    }
}
BENCHMARK(BM_MakeContextForAnOutline)->Unit(benchmark::kMillisecond);

void BM_FirstReadOfTheOutlinesMembers(benchmark::State& state) {
    TLOutline outline;
    for (auto _ : state) {
        std::unique_ptr<VJSContext> context = TLScriptingContext::make(&outline);
        benchmark::DoNotOptimize(context->engine().evaluate(QStringLiteral("document")));
    }
}
BENCHMARK(BM_FirstReadOfTheOutlinesMembers)->Unit(benchmark::kMillisecond);

void BM_MemoryOfOneEngine(benchmark::State& state) {
    TLOutline outline;
    const int count = int(state.range(0));
    double perContext = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<VJSContext>> contexts;
        const double before = residentKiB();
        for (int i = 0; i < count; ++i) {
            contexts.push_back(TLScriptingContext::make(&outline));
            contexts.back()->engine().evaluate(QStringLiteral("document"));
        }
        perContext = (residentKiB() - before) / count;
    }
    state.counters["KiB_per_context"] = perContext;
}
BENCHMARK(BM_MemoryOfOneEngine)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
