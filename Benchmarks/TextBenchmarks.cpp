// The text system on export-sized input: building rich text run by run, and RTF both ways.
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/RtfWriter.h"

#include <benchmark/benchmark.h>

namespace {

// Times building attributed text and converting it to and from RTF. Each paragraph is two appended
// runs, one bold and one plain, so 100,000 paragraphs make 200,000 appends. The writing and
// reading benchmarks prepare their input before the loop, which leaves only the conversion in the
// measured time.
kit::AttributedString document(int paragraphs) {
    kit::AttributedString text;
    for (int i = 0; i < paragraphs; ++i) {
        text.append(kit::AttributedString(QStringLiteral("Row %1 ").arg(i), {{kit::TextAttribute::FontWeight, 700}}));
        text.append(kit::AttributedString(QStringLiteral("with some plain text\n")));
    }
    return text;
}

void appendRuns(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(document(int(state.range(0))));
}
// With two sizes a hundredfold apart, appending that slows down as the text grows shows up as a
// time more than a hundred times longer.
BENCHMARK(appendRuns)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void writeRtf(benchmark::State& state) {
    const kit::AttributedString text = document(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::rtfFromAttributedString(text));
}
BENCHMARK(writeRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

void readRtf(benchmark::State& state) {
    const QByteArray rtf = kit::rtfFromAttributedString(document(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::attributedStringFromRtf(rtf));
}
BENCHMARK(readRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
