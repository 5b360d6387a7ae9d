#include "Platform/Kit/Panel.h"

#include <QShowEvent>

namespace kit {

Panel::Panel(QWidget* parent)
    : Window(parent) {
    setExcludedFromWindowsMenu(true);
}

Panel::~Panel() = default;

void Panel::showEvent(QShowEvent* event) {
    // Placed before it maps, so the window manager does not put it in a corner first.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        center();
    }
    Window::showEvent(event);
}

} // namespace kit
