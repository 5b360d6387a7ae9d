#pragma once

#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Panel.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <functional>

// Closing a format editor's panel by its window button is a cancel: the work runs when the panel closes.
class TLFormatPanelCloseWatcher : public QObject {
public:
    TLFormatPanelCloseWatcher(QObject* panel, std::function<void()> onClose)
        : QObject(panel), m_onClose(std::move(onClose)) {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Close)
            m_onClose();
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> m_onClose;
};

// Runs a format editor's panel application-modally, kept above the window it was opened from (a click there must
// not bury it), centred on it; the panel is a window of its own again afterwards.
inline void runFormatPanelModally(kit::Panel& panel) {
    QWidget* owner = QApplication::activeWindow();
    const Qt::WindowFlags flags = panel.windowFlags();
    if (owner && owner != &panel)
        panel.setParent(owner, flags | Qt::Dialog);
    panel.center();
    panel.makeKeyAndOrderFront();
    kit::ModalPresenter::shared().runModalForWindow(panel);
    if (panel.parentWidget()) {
        panel.hide();
        panel.setParent(nullptr, flags);
    }
}
