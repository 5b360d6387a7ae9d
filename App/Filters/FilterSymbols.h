#pragma once

#include <QIcon>
#include <QString>

// A symbol image by its system name ("line.3.horizontal.decrease", "line.3.horizontal.decrease.circle",
// "magnifyingglass", "microphone", "stop.fill", "folder", "folder.badge.gearshape"): the icon theme's equivalent,
// else the image bundled with the program.
inline QIcon filterSymbolIcon(const QString& symbolName) {
    static const QList<std::pair<QString, QString>> themeNames = {
        {QStringLiteral("line.3.horizontal.decrease"), QStringLiteral("view-filter")},
        {QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("view-filter")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("microphone"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("folder-templates")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
    };
    for (const auto& [symbol, theme] : themeNames)
        if (symbol == symbolName && QIcon::hasThemeIcon(theme))
            return QIcon::fromTheme(theme);
    return QIcon(QStringLiteral(":/MainBundle/Resources/Symbols/%1.svg").arg(symbolName));
}
