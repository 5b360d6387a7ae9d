#pragma once

#include "Frameworks/VeskAppKit/VAFindPattern.h"
#include "Platform/Kit/Panel.h"

#include <QObject>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Find panel and what it does: a non-modal panel with the find and replace strings, the options and the
// commands, and the menu commands that use its pattern without showing it (Find Next, Find Previous). Each command
// asks the responder chain for the find target anew, so the panel serves whichever window is in front.
//
// One per process, made on first use; the panel is made on first show and kept. Main thread only.
class VAFindController : public QObject {
    Q_OBJECT
public:
    static VAFindController& shared();
    ~VAFindController() override;

    // The pattern as the panel holds it (also while it is hidden).
    VAFindPattern pattern() const;
    void setFindString(const QString& string);
    void setReplaceString(const QString& string);
    void setOptions(bool ignoreCase, bool wholeWord, bool regularExpression);

    // The target the commands go to; none when no responder offers one.
    static VAFindControllerTarget* currentTarget();

    // Shows the panel with its find field ready for typing.
    void showFindPanel();
    kit::Panel* panel() const { return m_panel.data(); }
    bool isPanelVisible() const;

    // The commands. Each answers whether it found (or replaced) something; a command that cannot act beeps.
    bool findNext();
    bool findPrevious();
    bool replace();
    bool replaceAndFind();
    // Answers the number of replacements (0 when it could not act).
    int replaceAll();
    // Whether Find Next and Find Previous can act: a find string and a target.
    bool canFindAgain() const;

    // The panel's last message ("Not found", "3 replaced"); empty when the last command found something.
    QString statusText() const;

    // The panel's parts, for tests and for the desktop's keyboard.
    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }

private:
    VAFindController();
    void makePanel();
    bool find(bool backwards);
    // Checks the pattern before a command: a find string, a valid expression, a target that takes expressions.
    VAFindControllerTarget* targetForCommand(const VAFindPattern& pattern);
    void setStatus(const QString& text);

    VAFindPattern m_pattern;
    QString m_status;
    QPointer<kit::Panel> m_panel;
    QLineEdit* m_findField = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QCheckBox* m_ignoreCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_regularExpression = nullptr;
    QLabel* m_statusLabel = nullptr;
};
