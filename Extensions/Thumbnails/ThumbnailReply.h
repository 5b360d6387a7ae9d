#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QPainter;

// The answer to a thumbnail request: an image file to show, the bytes of an image read out of a zipped document,
// or a drawing routine for a context of a given size. A plain value, shared by the provider and the writer.
class ThumbnailReply {
public:
    enum class Kind { ImageFile, ImageData, Drawing };
    // Draws into a painter whose device has the reply's context size; false when it could not draw.
    using DrawingBlock = std::function<bool(QPainter& painter)>;

    static std::shared_ptr<ThumbnailReply> replyWithImageFileURL(const QUrl& url);
    // A zipped document's preview, kept in memory rather than copied to a temporary file; name is the entry's.
    static std::shared_ptr<ThumbnailReply> replyWithImageData(const QByteArray& data, const QString& name);
    static std::shared_ptr<ThumbnailReply> replyWithContextSize(const QSize& size, DrawingBlock drawingBlock);

    Kind kind() const { return m_kind; }
    const QUrl& imageFileURL() const { return m_url; }
    const QByteArray& imageData() const { return m_data; }
    const QString& imageName() const { return m_name; }
    const QSize& contextSize() const { return m_contextSize; }
    const DrawingBlock& drawingBlock() const { return m_drawingBlock; }

    // For logs: the kind and the file, entry or context size.
    QString description() const;

    // The reply as an image no larger than maxSize (aspect ratio kept, never enlarged). Images are untrusted:
    // decoding is refused past maxImageDimension on either side or the reader's allocation limit.
    QImage imageFittingSize(const QSize& maxSize, kit::Error* error = nullptr) const;

    static constexpr int maxImageDimension = 16384;
    static constexpr int imageAllocationLimitMB = 256;

private:
    ThumbnailReply() = default;

    Kind m_kind = Kind::ImageFile;
    QUrl m_url;
    QByteArray m_data;
    QString m_name;
    QSize m_contextSize;
    DrawingBlock m_drawingBlock;
};

inline const QString ThumbnailErrorDomain = QStringLiteral("com.veskgroup.Tandrel.Thumbnails");

// Codes of ThumbnailErrorDomain.
enum ThumbnailErrorCode : int {
    ThumbnailErrorUnreadableImage = 1, // the preview does not decode, or is too large to decode
    ThumbnailErrorDrawingFailed = 2,
    ThumbnailErrorWriteFailed = 3,
    ThumbnailErrorNoThumbnail = 4,
    ThumbnailErrorBadArguments = 5,
};
