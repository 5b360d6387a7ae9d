// Opening and saving a 100,000-row outline in each native form (package, zip, encrypted), with the bytes per second
// of "contents.xml" and the memory a read holds at its peak; and a read from disk against the floor of one pugixml
// pass over the same file.

#include "Benchmarks/BenchmarkOutline.h"
#include "Benchmarks/XMLFloor.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Platform/Foundation/FileWrapper.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <chrono>
#include <malloc.h>

namespace {


class Passwords : public TLBookEncryptionDelegate {
public:
    std::optional<QString> promptForPasswordWithCount(int, const QString&, kit::Error*) override {
        return QStringLiteral("benchmark");
    }
};

// 1,000 top rows of 99 children each: topic, a note on every fourth row, status, a number and a text column.
std::unique_ptr<TLBook> makeBook() {
    auto book = std::make_unique<TLBook>();
    TLOutline* outline = book->outline();
    BenchmarkOutline::fill(*outline);
    return book;
}

enum Form { Package = 0, Zip = 1, Encrypted = 2 };

struct Saved {
    std::unique_ptr<TLBook> book;
    std::shared_ptr<kit::FileWrapper> wrapper;
    qint64 contentsBytes = 0;
};

std::shared_ptr<kit::FileWrapper> save(TLBook& book, Form form) {
    book.setTypeOfFileOnDisk(form == Package ? TLBookTypeOfFileOnDiskPackage : TLBookTypeOfFileOnDiskFlat);
    if (form == Encrypted && !book.encryptionSettings())
        book.setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("benchmark")));
    auto configuration = TLSaveConfiguration::initWithFileType(TLUTI::tloutlinePackage());
    TLEditorState state;
    return book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSave, QStringLiteral("Bench"), nullptr,
                                             {&state}, {}, nullptr);
}

Saved& saved(Form form) {
    static Saved forms[3];
    Saved& entry = forms[form];
    if (!entry.wrapper) {
        entry.book = makeBook();
        // Measured before encrypting: an encrypted book saves as one file whatever the form.
        auto package = save(*entry.book, Package);
        entry.contentsBytes = package->fileWrapperForKey(QStringLiteral("contents.xml"))->regularFileContents().size();
        entry.wrapper = save(*entry.book, form);
    }
    return entry;
}

void BM_Save(benchmark::State& state) {
    const Form form = Form(state.range(0));
    Saved& entry = saved(form);
    for (auto _ : state)
        benchmark::DoNotOptimize(save(*entry.book, form));
    state.SetBytesProcessed(state.iterations() * entry.contentsBytes);
}
BENCHMARK(BM_Save)->Arg(Package)->Arg(Zip)->Arg(Encrypted)->ArgNames({"form"})->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
    const Form form = Form(state.range(0));
    Saved& entry = saved(form);
    Passwords passwords;
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto book = std::make_unique<TLBook>();
        if (!book->readFromFileWrapper(entry.wrapper, {}, nullptr, nullptr, &passwords, nullptr))
            state.SkipWithError("read failed");
        peak = std::max(peak, mallinfo2().uordblks - before);
        // Freeing 100,000 rows is the model's cost, not the reader's.
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * entry.contentsBytes);
    state.counters["outline_MB"] = double(peak) / (1 << 20);
    state.counters["contents_MB"] = double(entry.contentsBytes) / (1 << 20);
}
BENCHMARK(BM_Open)->Arg(Package)->Arg(Zip)->Arg(Encrypted)->ArgNames({"form"})->Unit(benchmark::kMillisecond);

// The floor: QXmlStreamReader's tokens of the same "contents.xml", nothing built.
void BM_ParseOnly(benchmark::State& state) {
    Saved& entry = saved(Package);
    auto package = entry.wrapper;
    const QByteArray contents = package->fileWrapperForKey(QStringLiteral("contents.xml"))->regularFileContents();
    for (auto _ : state) {
        QXmlStreamReader xml(contents);
        qint64 tokens = 0;
        while (!xml.atEnd())
            tokens += xml.readNext();
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * contents.size());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The same tokens read through a device, as the book's reader does: decoded piece by piece, never as one string.
void BM_ParseOnlyInPieces(benchmark::State& state) {
    Saved& entry = saved(Package);
    QByteArray contents = entry.wrapper->fileWrapperForKey(QStringLiteral("contents.xml"))->regularFileContents();
    for (auto _ : state) {
        QBuffer buffer(&contents);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&buffer);
        qint64 tokens = 0;
        while (!xml.atEnd())
            tokens += xml.readNext();
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * contents.size());
}
BENCHMARK(BM_ParseOnlyInPieces)->Unit(benchmark::kMillisecond);

// Opening the package from disk, its files read and "contents.xml" parsed into an outline, against the floor: the
// same "contents.xml" read from disk and parsed by pugixml, measured in the same iteration. The goal is a ratio of
// at most 1.5.
void BM_OpenFromDiskAgainstFloor(benchmark::State& state) {
    Saved& entry = saved(Package);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.tloutline"));
    kit::Error error;
    if (!entry.wrapper->writeToURL(QUrl::fromLocalFile(path), {}, {}, &error)) {
        state.SkipWithError("the package could not be written");
        return;
    }
    const QString contentsPath = QDir(path).filePath(QStringLiteral("contents.xml"));
    Passwords passwords;
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto book = std::make_unique<TLBook>();
        auto wrapper = kit::FileWrapper::withURL(QUrl::fromLocalFile(path), {}, &error);
        if (!wrapper || !book->readFromFileWrapper(wrapper, {}, nullptr, nullptr, &passwords, nullptr))
            state.SkipWithError("read failed");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        book.reset();
        wrapper.reset();
        floor += XMLFloor::readSeconds(contentsPath);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * entry.contentsBytes);
    if (floor > 0) {
        state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
        state.counters["ratio"] = ours / floor;
    }
}
BENCHMARK(BM_OpenFromDiskAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
