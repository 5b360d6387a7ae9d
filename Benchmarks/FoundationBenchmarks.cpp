/*
 * Times copying an error that carries an underlying error; DoNotOptimize keeps the compiler from
 * dropping the otherwise unused copy.
 */
#include "Platform/Foundation/Error.h"

#include <benchmark/benchmark.h>

static void BM_ErrorCopy(benchmark::State& state) {
    kit::Error error = kit::Error::make(kit::FoundationErrorDomain, 512, QStringLiteral("write failed"));
    error.setUnderlyingError(kit::Error(kit::POSIXErrorDomain, 28));
    for (auto _ : state) {
        kit::Error copy = error;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ErrorCopy);
