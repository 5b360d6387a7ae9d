#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class VAPreferenceController;

namespace kit {
class UserDefaults;
class Window;
} // namespace kit

// One pane of the settings window. The controller makes it once from its declaration and keeps it for the
// process; its view (the control box) is built on first use, then awakeFromNib runs. Every control writes its
// setting at once, so there is no apply step. Main thread only.
class VAPreferenceClient : public QObject {
    Q_OBJECT
public:
    // The title shown in the toolbar and window, the keys the pane manages, and its controller (not owned).
    VAPreferenceClient(const QString& title, const QStringList& defaultsArray, VAPreferenceController* controller);
    ~VAPreferenceClient() override;

    QString title() const { return m_title; }
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    const QStringList& defaultsArray() const { return m_defaultsArray; }
    VAPreferenceController* controller() const { return m_controller; }
    // The user defaults the pane reads and writes.
    kit::UserDefaults& defaults() const;

    // The pane's view, made on first use.
    QWidget* controlBox();
    bool isControlBoxLoaded() const { return !m_controlBox.isNull(); }
    // The settings window holding the pane; null while it is not in one.
    kit::Window* window() const;

    // Shows the stored settings in the controls.
    virtual void updateUI() {}
    // Told after a control stored its value: the defaults are written out.
    virtual void valuesHaveChanged();
    // Whether the window fits its size to the pane's.
    virtual bool wantsAutosizing() const { return false; }
    virtual void didBecomeCurrentPreferenceClient() {}
    virtual void resignCurrentPreferenceClient() {}

protected:
    virtual QWidget* loadControlBox() = 0;
    virtual void awakeFromNib() {}

private:
    QString m_title;
    QString m_identifier;
    QStringList m_defaultsArray;
    VAPreferenceController* m_controller;
    QPointer<QWidget> m_controlBox;
};
