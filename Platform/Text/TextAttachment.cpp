#include "Platform/Text/TextAttachment.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>

namespace kit {

namespace {
// Large enough for any picture in a note, small enough that a crafted header cannot exhaust memory.
constexpr int MaxImageSide = 16384;
constexpr qint64 MaxImagePixels = 64LL * 1024 * 1024;
} // namespace

void TextAttachment::setProperty(const QString& key, const QVariant& value) {
    if (value.isValid())
        m_properties.insert(key, value);
    else
        m_properties.remove(key);
}

bool TextAttachment::isImage() const {
    if (m_contents.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(m_contents);
    QImageReader reader(&buffer);
    return reader.canRead();
}

QImage TextAttachment::image() const {
    if (m_contents.isEmpty())
        return {};
    // Cells and editors ask for the picture on every layout; decode each one once.
    static QMutex mutex;
    static QCache<QByteArray, QImage> decoded(64 * 1024 * 1024);
    const QByteArray key = QCryptographicHash::hash(m_contents, QCryptographicHash::Sha1);
    {
        QMutexLocker lock(&mutex);
        if (const QImage* image = decoded.object(key))
            return *image;
    }
    QImage image = decodeImage();
    QMutexLocker lock(&mutex);
    decoded.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
}

QImage TextAttachment::decodeImage() const {
    QBuffer buffer;
    buffer.setData(m_contents);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide ||
        qint64(size.width()) * size.height() > MaxImagePixels)
        return {};
    return reader.read();
}

} // namespace kit
