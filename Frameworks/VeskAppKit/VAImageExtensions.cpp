/*
 * Holds independent helpers that tint an image, colour a scroll view's bars and look up a named
 * image in a bundle.
 */
#include "Frameworks/VeskAppKit/VAImageExtensions.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/SVGIcon.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>

QImage imageByTintingWithColor(const QImage& image, const QColor& color) {
    if (image.isNull())
        return image;
    // Works on a converted copy, so the caller's image stays as it is. An opaque red over a pixel
    // of alpha 128 gives red at alpha 128; a half-transparent red mixes with the pixel's own
    // colour instead.
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(tinted.rect(), color);
    return tinted;
}

void setScrollerBackgroundColor(QAbstractScrollArea* scrollView, const QColor& color) {
    if (!scrollView)
        return;
    for (QScrollBar* bar : {scrollView->horizontalScrollBar(), scrollView->verticalScrollBar()}) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Base, color);
        bar->setPalette(palette);
        // An invalid colour turns the background filling off again.
        bar->setAutoFillBackground(color.isValid());
    }
}

QImage VAImageNamed(const QString& name, const kit::Bundle* bundle) {
    if (bundle)
        return kit::imageNamedInBundle(*bundle, name);
    const std::shared_ptr<kit::Bundle> main = kit::Bundle::mainBundle();
    return main ? kit::imageNamedInBundle(*main, name) : QImage();
}
