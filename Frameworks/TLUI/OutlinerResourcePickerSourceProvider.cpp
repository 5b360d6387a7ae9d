#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

OutlinerResourcePickerSourceProvider& OutlinerResourcePickerSourceProvider::shared() {
    static OutlinerResourcePickerSourceProvider provider;
    return provider;
}

QUrl OutlinerResourcePickerSourceProvider::defaultOPMLThemeURL() const {
    const QString path = kit::UserDefaults::standard().stringValue(OPMLThemeTemplateKey);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(path);
}
