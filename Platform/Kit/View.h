#pragma once

#include "Platform/Kit/Responder.h"

#include <QPointer>
#include <QWidget>

class QContextMenuEvent;

namespace kit {

class Menu;

// A widget that is its own link of the responder chain: its next responder is its nearest ancestor's responder
// (kept up to date when it is re-parented, through setNextResponder, which subclasses may override to patch a
// controller in between).
class View : public QWidget, public Responder {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    QString responderName() const override;

    // The context menu: menuForEvent answers it (the default answers menu()), and it is updated, validated and
    // shown at the event's position. The view does not own the menu.
    Menu* menu() const;
    void setMenu(Menu* menu);
    virtual Menu* menuForEvent(QContextMenuEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<Menu> m_menu;
};

} // namespace kit
