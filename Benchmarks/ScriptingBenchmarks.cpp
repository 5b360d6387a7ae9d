// Scripts reading the benchmarks' shared outline of 100,000 rows in its window: the topic of every descendant by
// index, one command each through the in-process runner (as text). The depth-first numbering is kept per change of
// the tree, so the whole read costs one walk plus a constant per command.

#include "App/AppleScript/TLApplicationScripting.h"
#include "App/Application/TLApplication.h"
#include "App/Documents/TLDocument.h"
#include "Benchmarks/BenchmarkDocument.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptRunner.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BenchmarkDocument::turnMainQueue;

void BM_ReadEveryDescendantTopic(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    TLApplication application;
    TLInstallScripting();
    std::shared_ptr<TLDocument> document = BenchmarkDocument::make(controllers.controller);
    document->makeWindowControllers();
    turnMainQueue();
    const auto container = kit::objectSpecifier(kit::ScriptObject::of(document));
    const int count = kit::countOfKey(kit::ScriptObject::of(document), QStringLiteral("descendents"));
    for (auto _ : state) {
        qint64 characters = 0;
        for (int index = 0; index < count; ++index) {
            const auto row = kit::ScriptObjectSpecifier::index(nullptr, container, QStringLiteral("descendents"), index);
            const kit::ScriptReply reply = kit::ScriptRunner::shared().runAndWait(
                {QStringLiteral("get"), kit::ScriptValue(kit::ScriptObjectSpecifier::property(nullptr, row, QStringLiteral("scriptTopic"))),
                 {{QStringLiteral("as"), QStringLiteral("text")}}});
            if (!reply.succeeded()) {
                state.SkipWithError(qPrintable(reply.errorString));
                return;
            }
            characters += reply.result.toText().size();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.counters["rows"] = count;
    document->close();
    turnMainQueue();
}
BENCHMARK(BM_ReadEveryDescendantTopic)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
