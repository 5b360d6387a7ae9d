/*
 * Draws SVG data into images and icons, and loads named images from a bundle. Icons are built from
 * one square rendering per size, while a bundle image keeps the proportions of its file.
 */
#include "Platform/Kit/SVGIcon.h"

#include "Platform/Foundation/Bundle.h"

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
    // A drawing of 200 by 100 at size 64 covers 64 by 32 pixels; the rest stays transparent.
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

QImage imageNamedInBundle(const Bundle& bundle, const QString& name) {
    if (name.isEmpty())
        return {};
    QString svg;
    // The folder counts before the format: an SVG in the first folder wins over a PNG in "Images".
    for (const QString& folder : {QString(), QStringLiteral("Images")}) {
        if (const QString png = bundle.pathForResource(name, QStringLiteral("png"), folder); !png.isEmpty())
            return QImage(png);
        svg = bundle.pathForResource(name, QStringLiteral("svg"), folder);
        if (!svg.isEmpty())
            break;
    }
    if (svg.isEmpty())
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    QImage image(renderer.defaultSize() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    painter.end();
    // A 32 by 32 drawing has 64 by 64 pixels and is laid out as 32 by 32. Set after painting,
    // since the ratio would also scale the painter's coordinates.
    image.setDevicePixelRatio(2);
    return image;
}

} // namespace kit
