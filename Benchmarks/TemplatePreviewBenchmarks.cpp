// Pictures of twenty templates through the preview queue, as the picker asks for them: ten with a stored preview
// (read and cut) and ten without (opened as hidden documents and drawn), so that a slow rendering shows.

#include "Benchmarks/BenchmarkDocument.h"
#include "Frameworks/TLModel/TLBookArchive.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Tools/OutlineBuilder/OutlineBuilder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A template of 200 rows; with stored, a 600 x 400 preview inside it as the saving of a document leaves one.
QString writeTemplate(const QString& folder, int index, bool stored) {
    TLBook book;
    OutlineBuilder builder(*book.outline());
    for (int row = 0; row < 200; ++row)
        builder.add(QStringLiteral("Template %1, row %2 with a few words").arg(index).arg(row));
    const QString path = QStringLiteral("%1/T%2.tltemplate").arg(folder).arg(index);
    if (!writeOutlineBook(book, TLUTI::tltemplate(), path, {}, nullptr) || !stored)
        return path;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    auto package = TLBookArchive::packageFromZipData(file.readAll(), {QStringLiteral("contents.xml")}, path);
    file.close();
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    auto previews = kit::FileWrapper::directoryWithFileWrappers();
    previews->addRegularFile(jpeg, QStringLiteral("600x400.jpg"));
    previews->setPreferredFilename(QStringLiteral("previews"));
    package->addFileWrapper(previews);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(TLBookArchive::zipData(*package));
    return path;
}

void BM_TwentyTemplatePreviews(benchmark::State& state) {
    BenchmarkDocument::Controllers controllers;
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << writeTemplate(folder.path(), i, i % 2 == 0);
    for (auto _ : state) {
        int done = 0;
        int pictures = 0;
        for (const QString& file : files)
            controllers.controller.generatePreview(QUrl::fromLocalFile(file), QSize(128, 128),
                                                   VUIPickerColorScheme::Light,
                                                   [&](const std::optional<QImage>& image, const kit::Error&) {
                                                       ++done;
                                                       pictures += image && !image->isNull() ? 1 : 0;
                                                   });
        while (done < files.size())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (pictures != files.size())
            state.SkipWithError("a template got no picture");
    }
    state.counters["previews"] = double(files.size());
}
BENCHMARK(BM_TwentyTemplatePreviews)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
