#pragma once

#include <QIcon>
#include <QString>

// The icon theme's name for a system symbol name; empty for a symbol the table does not know.
inline QString symbolThemeIconName(const QString& symbolName) {
    static const QList<std::pair<QString, QString>> themeNames = {
        {QStringLiteral("line.3.horizontal.decrease"), QStringLiteral("view-filter")},
        {QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("view-filter")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("microphone"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("list.bullet.rectangle.portrait"), QStringLiteral("view-list-tree")},
        {QStringLiteral("paintbrush"), QStringLiteral("draw-brush")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("folder-templates")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
    };
    for (const auto& [symbol, theme] : themeNames)
        if (symbol == symbolName)
            return theme;
    return {};
}

// The resource path of the drawing bundled with the program for a symbol name.
inline QString bundledSymbolPath(const QString& symbolName) {
    return QStringLiteral(":/MainBundle/Resources/Symbols/%1.svg").arg(symbolName);
}

// A symbol image by its system name ("line.3.horizontal.decrease", "line.3.horizontal.decrease.circle",
// "magnifyingglass", "microphone", "stop.fill", "folder", "folder.badge.gearshape"): the icon theme's equivalent,
// else the image bundled with the program.
inline QIcon filterSymbolIcon(const QString& symbolName) {
    const QString theme = symbolThemeIconName(symbolName);
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    return QIcon(bundledSymbolPath(symbolName));
}
