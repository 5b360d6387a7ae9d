#include "App/Window/TLSidebarTabController.h"

#include "App/Filters/FilterSymbols.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/VeskAppKit/VAImageExtensions.h"
#include "Platform/Kit/SVGIcon.h"

#include <QFile>
#include <QIcon>

QImage sidebarTabImage(const QString& symbolName) {
    constexpr int size = 16;
    const QString theme = symbolThemeIconName(symbolName);
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme)) {
        const QImage image = QIcon::fromTheme(theme).pixmap(size, size).toImage();
        if (!image.isNull())
            return image;
    }
    QFile file(bundledSymbolPath(symbolName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Drawn at twice the size so that it stays sharp on dense screens.
    QImage image = kit::renderSVG(file.readAll(), size * 2);
    image.setDevicePixelRatio(2.0);
    // The drawings are masks, like the theme's symbolic icons: they read in the label's colour.
    return imageByTintingWithColor(image, TLSidebarViewController::tabLabelColor());
}
