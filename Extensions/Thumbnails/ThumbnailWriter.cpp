#include "Extensions/Thumbnails/ThumbnailWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // Written beside the target and renamed over it, so that it appears whole. Not synced to disk first: a
    // thumbnail can always be made again, and the sync took longer than making it.
    const QFileInfo target(outputPath);
    QTemporaryFile file(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!file.open()) {
        kit::Error::assign(error, writeError(outputPath, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, "png");
    // Compression level 1 (Qt's PNG writer maps quality 80 to it): as small for a thumbnail, and quicker.
    writer.setQuality(80);
    if (!writer.write(image)) {
        kit::Error::assign(error, writeError(outputPath, writer.errorString()));
        return false;
    }
    if (!file.flush()) {
        kit::Error::assign(error, writeError(outputPath, file.errorString()));
        return false;
    }
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        kit::Error::assign(error, writeError(outputPath, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    file.setAutoRemove(false);
    return true;
}
