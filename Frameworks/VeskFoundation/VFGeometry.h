#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>

// Rectangles with whole-number edges for drawing images without blurring. Edges are rounded inwards (floor of the
// size, then the origin centred and floored), so the result never extends past the enclosing rectangle.

// The largest rectangle with the proportions of aspectRatio (width : height), centred in rect. An empty or
// degenerate ratio or rect gives an empty rectangle at the centre.
QRect VFLargestCenteredIntegralRectInRectWithAspectRatioAsSize(const QRectF& rect, const QSizeF& aspectRatio);

// A rectangle of size's proportions scaled to fit rect (up or down) and centred in it.
QRect VFCenterAndFitIntegralRectInRectWithSameAspectRatioAsSize(const QRectF& rect, const QSizeF& size);
