#pragma once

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
