/*
 * Links colour wells to one shared, non-modal colour dialog. Activating a well makes it the
 * panel's target and loads its colour; a pick in the dialog then goes through userPicked to that
 * well's colour and signal, and last to the notification centre. The panel's m_activeWell and the
 * well's m_active describe the same link from both ends and have to change together.
 */
#include "Frameworks/VeskAppKit/VAColorWell.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <QColorDialog>

VAColorPanel& VAColorPanel::shared() {
    // Created on first use and not destroyed, so a well destroyed late in process exit can still
    // reach it.
    static VAColorPanel* panel = new VAColorPanel;
    return *panel;
}

QColorDialog* VAColorPanel::dialog() {
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, true);
        m_dialog->setOption(QColorDialog::NoButtons, true);
        m_dialog->setModal(false);
        m_dialog->setWindowTitle(QObject::tr("Colors"));
        connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
            if (!m_settingColor)
                userPicked(color);
        });
        connect(m_dialog, &QDialog::finished, this, [this] { setActiveWell(nullptr); });
    }
    return m_dialog;
}

void VAColorPanel::setColor(const QColor& color) {
    m_color = color;
    // setCurrentColor emits currentColorChanged before it returns; the flag keeps that from being
    // handled as a pick. An invalid colour shows as black, but m_color stays invalid.
    m_settingColor = true;
    dialog()->setCurrentColor(color.isValid() ? color : QColor(Qt::black));
    m_settingColor = false;
}

void VAColorPanel::orderFront() {
    QColorDialog* panel = dialog();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void VAColorPanel::setActiveWell(VAColorWell* well) {
    if (m_activeWell == well)
        return;
    QPointer<VAColorWell> previous = m_activeWell;
    // The new well is stored before the notice goes out, so an observer that asks for activeWell
    // no longer gets the old one.
    m_activeWell = well;
    if (previous) {
        previous->m_active = false;
        kit::NotificationCenter::defaultCenter().post(VAColorWellDidDeactivate, previous.data());
    }
}

void VAColorPanel::userPicked(const QColor& color) {
    m_color = color;
    if (m_activeWell) {
        // Written straight to the field, since the well's setColor would send the colour back to
        // the dialog.
        m_activeWell->m_color = color;
        emit m_activeWell->colorChanged(color);
    }
    kit::NotificationCenter::defaultCenter().post(VAColorPanelColorDidChangeNotification, this);
}

VAColorWell::VAColorWell(QObject* parent)
    : QObject(parent) {}

VAColorWell::~VAColorWell() {
    VAColorPanel& panel = VAColorPanel::shared();
    if (panel.m_activeWell == this)
        panel.m_activeWell = nullptr; // no notice from a well going away
}

void VAColorWell::setColor(const QColor& color) {
    m_color = color;
    if (m_active)
        VAColorPanel::shared().setColor(color);
}

void VAColorWell::activate(bool exclusive) {
    (void)exclusive; // the panel edits one well at a time
    VAColorPanel& panel = VAColorPanel::shared();
    panel.setActiveWell(this);
    m_active = true;
    panel.setColor(m_color);
    panel.orderFront();
}

void VAColorWell::deactivate() {
    if (m_active && VAColorPanel::shared().activeWell() == this)
        VAColorPanel::shared().setActiveWell(nullptr);
    m_active = false;
}
