/*
 * Fits a rectangle of given proportions into another by trying the full width first and falling
 * back on the full height, then snaps it to whole numbers.
 */
#include "Frameworks/VeskFoundation/VFGeometry.h"

#include <cmath>

namespace {

QRect centredIntegralRect(const QRectF& rect, double width, double height) {
    // The small addition keeps a quotient such as 99.9999999999 from being floored to 99.
    const int w = int(std::floor(width + 1e-9));
    const int h = int(std::floor(height + 1e-9));
    const int x = int(std::floor(rect.x() + (rect.width() - w) / 2.0));
    const int y = int(std::floor(rect.y() + (rect.height() - h) / 2.0));
    return QRect(x, y, w, h);
}

} // namespace

QRect VFLargestCenteredIntegralRectInRectWithAspectRatioAsSize(const QRectF& rect, const QSizeF& aspectRatio) {
    if (aspectRatio.width() <= 0 || aspectRatio.height() <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return centredIntegralRect(rect, 0, 0);
    const double ratio = aspectRatio.width() / aspectRatio.height();
    double width = rect.width();
    double height = width / ratio;
    // For a 100 x 50 rect and ratio 1:1, height 100 is too tall, so the result is 50 x 50.
    if (height > rect.height()) {
        height = rect.height();
        width = height * ratio;
    }
    return centredIntegralRect(rect, width, height);
}

QRect VFCenterAndFitIntegralRectInRectWithSameAspectRatioAsSize(const QRectF& rect, const QSizeF& size) {
    return VFLargestCenteredIntegralRectInRectWithAspectRatioAsSize(rect, size);
}
