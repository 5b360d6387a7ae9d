#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceClient.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

// The Keyboard pane: what Tab and Return do while editing an outline, which keys apply named styles, and the
// button that opens the Keyboard Shortcuts window.
class TLKeyboardPreferences : public VAPreferenceClient {
    Q_OBJECT
public:
    TLKeyboardPreferences(const QString& title, const QStringList& defaultsArray, VAPreferenceController* controller);

    bool wantsAutosizing() const override { return true; }
    void updateUI() override;
    // A radio group: its checked button's id (the cell tag) is stored.
    void setValueForSender(QObject* sender);
    // One of the three Return buttons.
    void setValueForReturnKeyAction(QObject* sender);
    void editKeyboardShortcuts(QObject* sender);

    QButtonGroup* tabShouldNavigateCellsMatrix() const { return m_tabShouldNavigateCellsMatrix; }
    QButtonGroup* returnMayIndentRadioButton() const { return m_returnMayIndentRadioButton; }
    QButtonGroup* namedStyleKeyBindingRadioButton() const { return m_namedStyleKeyBindingRadioButton; }
    QRadioButton* returnCreatesNewRowButton() const { return m_returnCreatesNewRowButton; }
    QRadioButton* returnInsertsNewLineButton() const { return m_returnInsertsNewLineButton; }
    QRadioButton* returnSplitsRowButton() const { return m_returnSplitsRowButton; }
    QPushButton* editShortcutsButton() const { return m_editShortcutsButton; }

protected:
    QWidget* loadControlBox() override;

private:
    QWidget* m_stackView = nullptr;
    QButtonGroup* m_tabShouldNavigateCellsMatrix = nullptr;
    QButtonGroup* m_returnMayIndentRadioButton = nullptr;
    QButtonGroup* m_namedStyleKeyBindingRadioButton = nullptr;
    QButtonGroup* m_returnActionGroup = nullptr;
    QRadioButton* m_returnCreatesNewRowButton = nullptr;
    QRadioButton* m_returnInsertsNewLineButton = nullptr;
    QRadioButton* m_returnSplitsRowButton = nullptr;
    QPushButton* m_editShortcutsButton = nullptr;
};
