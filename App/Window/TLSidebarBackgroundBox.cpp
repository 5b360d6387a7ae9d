#include "App/Window/TLSidebarBackgroundBox.h"

TLSidebarBackgroundBox::TLSidebarBackgroundBox(QWidget* parent)
    : kit::Box(QString(), parent) {
    setTitlePosition(TitlePosition::NoTitle);
    setFlat(true);
    setContentViewMargins({});
    // A group box otherwise takes the style's layout-item margins, which would inset it from its frame.
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    clearFrameMargins();
}

// The group box keeps room for a frame and title it does not draw here; a style or font change puts it back.
void TLSidebarBackgroundBox::clearFrameMargins() {
    if (contentsMargins() != QMargins())
        setContentsMargins({});
}

bool TLSidebarBackgroundBox::event(QEvent* event) {
    const bool handled = kit::Box::event(event);
    clearFrameMargins();
    return handled;
}

void TLSidebarBackgroundBox::paintEvent(QPaintEvent*) {}
