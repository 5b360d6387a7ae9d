#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTextBrowser;

namespace kit {
class Window;
}

// The About panel: the application's name, version and credits (HTML; links to help anchors open help). Made once
// by the application controller; the panel window is made on first show and kept.
class VAAboutPanelController : public QObject {
    Q_OBJECT
public:
    explicit VAAboutPanelController(QObject* parent = nullptr);
    ~VAAboutPanelController() override;

    void showAboutPanel(QObject* sender = nullptr);
    kit::Window* panel() const;
    QLabel* applicationNameField() const;
    QLabel* versionField() const;
    QTextBrowser* creditsView() const;

    // The credits: the bundle's "Credits.html" resource unless a subclass gives its own.
    virtual QString creditsHTML() const;

protected:
    // Called each time before the panel is shown, after it is filled.
    virtual void willShowAboutPanel() {}

private:
    void makePanel();
    void openLink(const QUrl& url);

    QPointer<kit::Window> m_panel;
    QPointer<QLabel> m_nameField;
    QPointer<QLabel> m_versionField;
    QPointer<QTextBrowser> m_credits;
};
