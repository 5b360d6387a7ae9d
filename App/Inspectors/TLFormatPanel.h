#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/Panel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QPushButton>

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

// The panel's Cancel and Save buttons at the bottom of the stack (Save the default), and its window button as Cancel
// while the editor runs. The editor answers doneSettingCustomFormat, cancelSettingCustomFormat and isRunning.
template <class Editor>
void addFormatPanelButtons(kit::Panel& panel, QWidget* content, QBoxLayout* stack, Editor* editor,
                           QPointer<QPushButton>& cancelButton, QPointer<QPushButton>& saveButton) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelButton = new QPushButton(kit::localized(QStringLiteral("Cancel")), content);
    saveButton = new QPushButton(kit::localized(QStringLiteral("Save")), content);
    saveButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    stack->addLayout(buttons);
    QObject::connect(saveButton, &QPushButton::clicked, saveButton, [editor] { editor->doneSettingCustomFormat(); });
    QObject::connect(cancelButton, &QPushButton::clicked, cancelButton,
                     [editor] { editor->cancelSettingCustomFormat(); });
    new TLFormatPanelCloseWatcher(&panel, [editor] {
        if (editor->isRunning())
            editor->cancelSettingCustomFormat();
    });
}
