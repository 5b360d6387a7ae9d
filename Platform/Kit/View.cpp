/*
 * Makes a Qt widget a responder by attaching it in the constructor, and turns context menu events
 * into a popup of the menu that menuForEvent chooses.
 */
#include "Platform/Kit/View.h"

#include "Platform/Kit/Menu.h"

#include <QContextMenuEvent>

namespace kit {

View::View(QWidget* parent)
    : QWidget(parent) {
    attachToWidget(this);
}

View::~View() = default;

Menu* View::menu() const {
    return m_menu.data();
}

void View::setMenu(Menu* menu) {
    m_menu = menu;
}

Menu* View::menuForEvent(QContextMenuEvent* /*event*/) {
    return m_menu.data();
}

void View::contextMenuEvent(QContextMenuEvent* event) {
    if (Menu* menu = menuForEvent(event)) {
        menu->popUpContextMenu(event->globalPos());
        event->accept();
        return;
    }
    // Without a menu the base handler ignores the event, which lets Qt offer it to the parent
    // widget.
    QWidget::contextMenuEvent(event);
}

QString View::responderName() const {
    return objectName().isEmpty() ? QStringLiteral("View") : objectName();
}

} // namespace kit
