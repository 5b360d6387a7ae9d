#pragma once

#include "Frameworks/VeskAppKit/VAAboutPanelController.h"

// The About panel: the page "AboutPanel.html" filled with the tag line and the thanks line, in a floating panel.
class TLAboutPanelController : public VAAboutPanelController {
    Q_OBJECT
public:
    using VAAboutPanelController::VAAboutPanelController;

    void setTagLine(const QString& text) { m_tagLine = text; }
    QString tagLine() const { return m_tagLine; }
    // HTML: its links are kept.
    void setThanksLine(const QString& html) { m_thanksLine = html; }
    QString thanksLine() const { return m_thanksLine; }

    QString creditsHTML() const override;

protected:
    void willShowAboutPanel() override;

private:
    QString m_tagLine;
    QString m_thanksLine;
};
