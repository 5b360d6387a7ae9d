// Run: QT_QPA_PLATFORM=offscreen ./ThumbnailProviderFuzzer -max_len=65536 corpus/ <source>/Samples
// Feeds arbitrary bytes to the thumbnailer's reader as a saved single-file document (zip, encrypted header, anything
// else), and as the preview image of a package; a preview found is decoded as the thumbnailer would. Any crash,
// hang or sanitizer report is a fault; errors are the expected outcome.
#include "Extensions/Thumbnails/ThumbnailProvider.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void thumbnail(const ThumbnailProvider& provider, const QString& path) {
    const ThumbnailRequest request{QUrl::fromLocalFile(path), QSize(128, 128)};
    provider.provideThumbnailForFileRequest(request, [](std::shared_ptr<ThumbnailReply> reply, const kit::Error&) {
        if (reply && reply->kind() != ThumbnailReply::Kind::Drawing)
            (void)reply->imageFittingSize(QSize(128, 128));
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "ThumbnailProviderFuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The provider logs every step; printing that would cost more than the reading.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
    static QTemporaryDir folder;
    static const ThumbnailProvider provider;
    static const QString flat = folder.filePath(QStringLiteral("flat.tloutline"));
    static const QString package = folder.filePath(QStringLiteral("package.tloutline"));
    static const bool made = QDir(folder.path()).mkpath(QStringLiteral("package.tloutline/previews"));
    if (!made)
        return 0;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (writeFile(flat, bytes))
        thumbnail(provider, flat);
    if (writeFile(QDir(package).filePath(QStringLiteral("previews/64x48.png")), bytes))
        thumbnail(provider, package);
    return 0;
}
