#include "Platform/Kit/SVGIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kit {

QImage renderSVG(const QByteArray& svg, int size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

QIcon iconFromSVG(const QByteArray& svg) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QImage image = renderSVG(svg, size);
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kit
