/*
 * Holds one of three sources for a thumbnail and turns it into a QImage on demand. The factory
 * functions only record a file URL, image bytes or a drawing block; nothing is opened, decoded or
 * drawn until imageFittingSize is called. Both image kinds end in readImage, while a drawing is
 * painted onto a transparent canvas. A null image means failure.
 */
#include "Extensions/Thumbnails/ThumbnailReply.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

kit::Error imageError(const QString& name, const QString& reason) {
    kit::Error error = kit::Error::make(ThumbnailErrorDomain, ThumbnailErrorUnreadableImage,
                                        QStringLiteral("The preview image \"%1\" could not be read.").arg(name));
    error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    return error;
}

// Shrinks but never enlarges. The lower bound of 1 matters for very flat images: 1000x4 fitted
// into 100x100 would come out as 100x0, and becomes 100x1.
QSize fitted(const QSize& size, const QSize& maxSize) {
    if (size.width() <= maxSize.width() && size.height() <= maxSize.height())
        return size;
    return size.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Decodes an untrusted image: the declared size is checked before any pixel is allocated, and the reader scales
// while decoding where the format allows it.
QImage readImage(QIODevice* device, const QString& name, const QSize& maxSize, kit::Error* error) {
    QImageReader reader(device);
    reader.setAllocationLimit(ThumbnailReply::imageAllocationLimitMB);
    // A reader that cannot tell the size up front yields an invalid one, and the image is refused
    // before decoding. The allocation limit set above still applies to images that pass.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > ThumbnailReply::maxImageDimension ||
        declared.height() > ThumbnailReply::maxImageDimension) {
        kit::Error::assign(error, imageError(name, declared.isValid() ? QStringLiteral("The image is too large.")
                                                                      : reader.errorString()));
        return {};
    }
    const QSize target = fitted(declared, maxSize);
    // Without scaling support in the format, the image is decoded at its full size and reduced
    // further down.
    if (target != declared && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) {
        kit::Error::assign(error, imageError(name, reader.errorString()));
        return {};
    }
    // The target already has the right proportions, so the ratio can be ignored; this makes the
    // result exactly the target size.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

std::shared_ptr<ThumbnailReply> ThumbnailReply::replyWithImageFileURL(const QUrl& url) {
    std::shared_ptr<ThumbnailReply> reply(new ThumbnailReply);
    reply->m_kind = Kind::ImageFile;
    reply->m_url = url;
    reply->m_name = url.fileName();
    return reply;
}

std::shared_ptr<ThumbnailReply> ThumbnailReply::replyWithImageData(const QByteArray& data, const QString& name) {
    std::shared_ptr<ThumbnailReply> reply(new ThumbnailReply);
    reply->m_kind = Kind::ImageData;
    reply->m_data = data;
    reply->m_name = name;
    return reply;
}

std::shared_ptr<ThumbnailReply> ThumbnailReply::replyWithContextSize(const QSize& size, DrawingBlock drawingBlock) {
    std::shared_ptr<ThumbnailReply> reply(new ThumbnailReply);
    reply->m_kind = Kind::Drawing;
    reply->m_contextSize = size;
    // The block is kept until the reply is destroyed and may run once per imageFittingSize call,
    // so it must own what it uses.
    reply->m_drawingBlock = std::move(drawingBlock);
    return reply;
}

QString ThumbnailReply::description() const {
    switch (m_kind) {
    case Kind::ImageFile:
        return QStringLiteral("<ThumbnailReply image file %1>").arg(m_url.toString());
    case Kind::ImageData:
        return QStringLiteral("<ThumbnailReply image data %1, %2 bytes>").arg(m_name).arg(m_data.size());
    case Kind::Drawing:
        return QStringLiteral("<ThumbnailReply drawing %1x%2>").arg(m_contextSize.width()).arg(m_contextSize.height());
    }
    return {};
}

QImage ThumbnailReply::imageFittingSize(const QSize& maxSize, kit::Error* error) const {
    switch (m_kind) {
    case Kind::ImageFile: {
        // Opened without following a link: the provider only hands out regular files, and this keeps it so.
        const QString path = m_url.toLocalFile();
        if (QFileInfo(path).isSymLink()) {
            kit::Error::assign(error, imageError(m_name, QStringLiteral("The preview is a symbolic link.")));
            return {};
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            kit::Error::assign(error, imageError(m_name, file.errorString()));
            return {};
        }
        return readImage(&file, m_name, maxSize, error);
    }
    case Kind::ImageData: {
        // The buffer has to outlive the read, since readImage works on a pointer to it.
        QBuffer buffer;
        buffer.setData(m_data);
        buffer.open(QIODevice::ReadOnly);
        return readImage(&buffer, m_name, maxSize, error);
    }
    case Kind::Drawing: {
        const QSize size = fitted(m_contextSize, maxSize);
        // An empty context size counts as fitting and comes back from fitted unchanged, so it is
        // caught here.
        if (size.isEmpty() || !m_drawingBlock) {
            kit::Error::assign(error, kit::Error::make(ThumbnailErrorDomain, ThumbnailErrorDrawingFailed,
                                                       QStringLiteral("There is nothing to draw.")));
            return {};
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before painting.
        image.fill(Qt::transparent);
        bool drawn = false;
        {
            // The inner scope ends the painter before the image is returned; a QImage must not be
            // handed on while it is being painted.
            QPainter painter(&image);
            // The block draws in the coordinates of m_contextSize whatever the output size. A
            // 200x260 context fitted into 100x130 gets a factor of 0.5 both ways.
            if (size != m_contextSize)
                painter.scale(double(size.width()) / m_contextSize.width(),
                              double(size.height()) / m_contextSize.height());
            drawn = m_drawingBlock(painter);
        }
        // When the block reports failure, a partly painted image is discarded.
        if (!drawn) {
            kit::Error::assign(error, kit::Error::make(ThumbnailErrorDomain, ThumbnailErrorDrawingFailed,
                                                       QStringLiteral("The thumbnail could not be drawn.")));
            return {};
        }
        return image;
    }
    }
    return {};
}
