/*
 * Fills the credits page from the bundled HTML and prepares the panel before it is shown.
 */
#include "App/Application/TLAboutPanelController.h"

#include "Frameworks/VeskAppKit/VAController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Window.h"

#include <QLabel>

QString TLAboutPanelController::creditsHTML() const {
    QString page = QString::fromUtf8(
        kit::Bundle::mainBundle()->dataForResource(QStringLiteral("AboutPanel"), QStringLiteral("html")));
    // The tag line is plain text and is escaped; the thanks line goes in as it is, since escaping
    // would show its link tags as text.
    page.replace(QStringLiteral("{{tagLine}}"), m_tagLine.toHtmlEscaped());
    page.replace(QStringLiteral("{{thanksLine}}"), m_thanksLine);
    return page;
}

void TLAboutPanelController::willShowAboutPanel() {
    if (kit::Window* window = panel())
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (QLabel* field = applicationNameField()) {
        if (VAController* controller = VAController::sharedController())
            field->setText(controller->applicationName());
        // Resized after the text is set, so that the label fits the name it now holds.
        field->adjustSize();
    }
}
