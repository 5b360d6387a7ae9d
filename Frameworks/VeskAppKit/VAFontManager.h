#pragma once

#include "Platform/Kit/Responder.h"

#include <QFont>
#include <QObject>
#include <QPointer>

class QFontDialog;

// The shared font manager and its font panel, a non-modal font dialog. Each font the user picks in the panel
// becomes the selected font and is sent as "changeFont:" (sender: the manager) to the target, or along the
// responder chain when there is none.
class VAFontManager : public QObject {
    Q_OBJECT
public:
    static VAFontManager& shared();

    QFont selectedFont() const { return m_selectedFont; }
    // Shows the font in the panel without it counting as the user's pick.
    void setSelectedFont(const QFont& font);
    kit::Responder* target() const { return m_target.get(); }
    void setTarget(kit::Responder* target) { m_target = target; }

    void orderFrontFontPanel();
    QFontDialog* fontPanel();

private:
    VAFontManager() = default;
    void userPicked(const QFont& font);

    QPointer<QFontDialog> m_panel;
    QFont m_selectedFont;
    kit::ResponderRef m_target;
    bool m_settingFont = false;
};
