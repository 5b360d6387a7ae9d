#include "Extensions/Thumbnails/ThumbnailWriter.h"

#include <QImageWriter>
#include <QSaveFile>

namespace {

kit::Error writeError(const QString& path, const QString& reason) {
    kit::Error error = kit::Error::make(ThumbnailErrorDomain, ThumbnailErrorWriteFailed,
                                        QStringLiteral("The thumbnail could not be written to \"%1\".").arg(path));
    error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    error.setUserInfoValue(kit::FilePathErrorKey, path);
    return error;
}

} // namespace

bool writeThumbnailPNG(const ThumbnailReply& reply, int size, const QString& outputPath, kit::Error* error) {
    const QImage image = reply.imageFittingSize(QSize(size, size), error);
    if (image.isNull())
        return false;
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly)) {
        kit::Error::assign(error, writeError(outputPath, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        kit::Error::assign(error, writeError(outputPath, writer.errorString()));
        return false;
    }
    if (!file.commit()) {
        kit::Error::assign(error, writeError(outputPath, file.errorString()));
        return false;
    }
    return true;
}
