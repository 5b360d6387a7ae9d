// A thumbnail of a saved document (the one-file form, its preview a JPEG of the window's rows as the program stores
// it) at the sizes file managers ask for, against the floor of reading its preview entry out of the zip, both in
// this process; and the start of the thumbnailer program itself, most of which is loading Qt.

#include "Benchmarks/BenchmarkApplication.h"
#include "Extensions/Thumbnails/ThumbnailProvider.h"
#include "Extensions/Thumbnails/ThumbnailWriter.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/FileWrapper.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rows of text on white, the size of a window's outline view.
QByteArray previewJPEG(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int y = 20, row = 0; y < size.height(); y += 22, ++row)
            painter.drawText(QPoint(20 + (row % 4) * 18, y),
                             QStringLiteral("Row %1 of the outline, with a few words").arg(row));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 25);
    return data;
}

struct Document {
    QTemporaryDir folder;
    QString path;
    QString entryName;
};

Document& document() {
    static Document made = [] {
        Document document;
        document.path = document.folder.filePath(QStringLiteral("Rows.tloutline"));
        TLBook book;
        book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskFlat);
        const QSize size(900, 640);
        const QByteArray jpeg = previewJPEG(size);
        auto configuration = TLSaveConfiguration::initWithFileType(TLUTI::tloutlinePackage());
        auto wrapper = book.fileWrapperWithConfiguration(
            *configuration, TLBookSaveTypeSave, QStringLiteral("Rows"), nullptr, {},
            [&](TLPreviewAdder& adder) {
                adder.addPreviewImageData(jpeg, QStringLiteral("public.jpeg"), uint(size.width()), uint(size.height()));
            },
            nullptr);
        kit::Error error;
        if (!wrapper || !wrapper->writeToURL(QUrl::fromLocalFile(document.path), {}, {}, &error))
            document.path.clear();
        document.entryName = QStringLiteral("previews/900x640.jpg");
        return document;
    }();
    return made;
}

void startApplication() {
    BenchmarkApplication::startGui("ThumbnailBenchmarks");
    // As the program runs it: the provider's progress lines are off.
    QLoggingCategory::setFilterRules(QStringLiteral("com.veskgroup.Tandrel.ThumbnailProvider.General.debug=false"));
}

double readPreviewEntrySeconds(const Document& document) {
    const auto start = Clock::now();
    kit::Error error;
    auto archive = VUUnzipArchive::initWithPath(document.path, &error);
    const QByteArray data = archive ? archive->dataForEntryNamed(document.entryName, &error) : QByteArray();
    benchmark::DoNotOptimize(data.data());
    return data.isEmpty() ? -1 : seconds(start);
}

// The provider and the writer as the thumbnailer runs them, against reading the preview entry alone.
void BM_ThumbnailAgainstPreviewRead(benchmark::State& state) {
    startApplication();
    Document& made = document();
    if (made.path.isEmpty()) {
        state.SkipWithError("the document could not be saved");
        return;
    }
    const int size = int(state.range(0));
    const QString output = made.folder.filePath(QStringLiteral("thumbnail.png"));
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::shared_ptr<ThumbnailReply> reply;
        ThumbnailProvider provider;
        provider.provideThumbnailForFileRequest(
            {QUrl::fromLocalFile(made.path), QSize(size, size)},
            [&](std::shared_ptr<ThumbnailReply> r, const kit::Error&) { reply = std::move(r); });
        kit::Error error;
        if (!reply || !writeThumbnailPNG(*reply, size, output, &error)) {
            state.SkipWithError("no thumbnail");
            return;
        }
        ours += seconds(start);
        state.PauseTiming();
        const double read = readPreviewEntrySeconds(made);
        if (read < 0) {
            state.SkipWithError("the preview entry could not be read");
            return;
        }
        floor += read;
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(BM_ThumbnailAgainstPreviewRead)->Arg(128)->Arg(256)->ArgNames({"size"})->Unit(benchmark::kMillisecond);

#ifdef TANDREL_THUMBNAILER_PATH
// The whole program, as the desktop runs it, against the same program asked nothing (it loads Qt, makes its
// application object and exits with its usage line): the difference is the thumbnail's own work.
void BM_ThumbnailerProgram(benchmark::State& state) {
    startApplication();
    Document& made = document();
    const QString output = made.folder.filePath(QStringLiteral("program.png"));
    double start = 0;
    for (auto _ : state) {
        QProcess program;
        program.start(QStringLiteral(TANDREL_THUMBNAILER_PATH),
                      {QStringLiteral("-s"), QStringLiteral("256"), made.path, output});
        if (!program.waitForFinished() || program.exitCode() != 0) {
            state.SkipWithError("the thumbnailer failed");
            return;
        }
        state.PauseTiming();
        QProcess bare;
        const auto begin = Clock::now();
        bare.start(QStringLiteral(TANDREL_THUMBNAILER_PATH), {});
        bare.waitForFinished();
        start += seconds(begin);
        state.ResumeTiming();
    }
    state.counters["start_only_ms"] = start * 1000 / double(state.iterations());
}
BENCHMARK(BM_ThumbnailerProgram)->Unit(benchmark::kMillisecond)->Iterations(20);
#endif

} // namespace
