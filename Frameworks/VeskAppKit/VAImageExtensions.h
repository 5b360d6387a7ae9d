#pragma once

#include <QColor>
#include <QImage>

class QAbstractScrollArea;
namespace kit {
class Bundle;
}

// The image resource of the name in the bundle (the main bundle when none is given); null when there is none.
QImage VAImageNamed(const QString& name, const kit::Bundle* bundle = nullptr);

// The image with every painted pixel replaced by the colour, keeping the image's alpha (source-atop).
QImage imageByTintingWithColor(const QImage& image, const QColor& color);

// Both scroll bars of a scroll view paint their background in the colour.
void setScrollerBackgroundColor(QAbstractScrollArea* scrollView, const QColor& color);
