#include "App/Window/TLSidebarBackgroundBox.h"

TLSidebarBackgroundBox::TLSidebarBackgroundBox(QWidget* parent)
    : kit::Box(QString(), parent) {
    setTitlePosition(TitlePosition::NoTitle);
    setFlat(true);
    setContentViewMargins({});
    // A group box otherwise takes the style's layout-item margins, which would inset it from its frame.
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

void TLSidebarBackgroundBox::paintEvent(QPaintEvent*) {}
