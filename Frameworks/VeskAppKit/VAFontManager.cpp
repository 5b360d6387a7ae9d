/*
 * Keeps one font and one lazily built panel in step: a pick in the panel goes through userPicked,
 * which stores the font and sends the action, while setSelectedFont pushes a font into the panel
 * silently.
 */
#include "Frameworks/VeskAppKit/VAFontManager.h"

#include "Platform/Kit/Application.h"

#include <QFontDialog>

VAFontManager& VAFontManager::shared() {
    static VAFontManager* manager = new VAFontManager;
    return *manager;
}

QFontDialog* VAFontManager::fontPanel() {
    if (!m_panel) {
        // Made on first use, and again if the dialog was deleted, since the QPointer is then null.
        m_panel = new QFontDialog;
        m_panel->setOption(QFontDialog::NoButtons, true);
        m_panel->setModal(false);
        m_panel->setWindowTitle(QObject::tr("Fonts"));
        connect(m_panel, &QFontDialog::currentFontChanged, this, [this](const QFont& font) {
            if (!m_settingFont)
                userPicked(font);
        });
    }
    return m_panel;
}

void VAFontManager::setSelectedFont(const QFont& font) {
    m_selectedFont = font;
    // setCurrentFont can emit currentFontChanged at once; the flag keeps that from reaching
    // userPicked.
    m_settingFont = true;
    fontPanel()->setCurrentFont(font);
    m_settingFont = false;
}

void VAFontManager::orderFrontFontPanel() {
    QFontDialog* panel = fontPanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void VAFontManager::userPicked(const QFont& font) {
    m_selectedFont = font;
    kit::Application::shared().sendAction(QStringLiteral("changeFont:"), m_target.get(), this);
}
