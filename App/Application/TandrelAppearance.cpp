/*
 * Reads colours and font sizes from a shared table loaded on first use.
 */
#include "App/Application/TandrelAppearance.h"

#include "Platform/Kit/Application.h"

#include <QFontDatabase>

TandrelAppearance::TandrelAppearance()
    : VAAppearance(VAAppearance::valuesFromResource(QStringLiteral("TandrelAppearance.json"))) {}

const TandrelAppearance& TandrelAppearance::appearance() {
    static const TandrelAppearance shared;
    return shared;
}

QColor TandrelAppearance::sidebarTextColorForView(const QWidget*) {
    // Without an application object the light appearance is used, so the colour can be asked for
    // before one exists.
    const kit::Appearance effective =
        kit::Application::exists() ? kit::Application::shared().effectiveAppearance() : kit::Appearance::Light;
    return appearance().colorForKeyPath(QStringLiteral("SidebarTextColor"), effective);
}

QFont TandrelAppearance::TLSidebarFont() const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const double size = CGFloatForKeyPath(QStringLiteral("TLSidebarFontSize"));
    // Qt accepts only point sizes above zero; otherwise the system size stays.
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}
