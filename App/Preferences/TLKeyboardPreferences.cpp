/*
 * Runs the keyboard preferences pane, where groups of radio buttons stand for stored choices. In
 * three of the groups the button ids are the stored values, so one handler reads the checked id
 * and writes it back. The Return key group works by button identity instead and has its own
 * handler, with the values 0, 1 and 2 spelled out. updateUI goes the other way, from the stored
 * values to the buttons, and handlers react only to user clicks, so a refresh stores nothing.
 */
#include "App/Preferences/TLKeyboardPreferences.h"

#include "App/Application/TLController.h"
#include "Frameworks/TLDataTypes/TLTreeEditorPreferences.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/Window.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes a button for each pair and adds it to the group with the tag as its id, which selectTag
// and checkedId depend on. The object name joins name and tag: "tabShouldNavigateCells" with tag 1
// gives "tabShouldNavigateCells1". The column has no parent until the form takes it, while the
// group belongs to the caller.
QWidget* radioColumn(QButtonGroup* group, const QList<QPair<int, QString>>& cells, const QString& name) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [tag, title] : cells) {
        auto* button = new QRadioButton(title);
        button->setObjectName(QStringLiteral("%1%2").arg(name).arg(tag));
        group->addButton(button, tag);
        layout->addWidget(button);
    }
    return column;
}

// A tag without a button, such as a stored 5 in a group of 0 and 1, leaves the selection
// unchanged.
void selectTag(QButtonGroup* group, int tag) {
    if (QAbstractButton* button = group->button(tag))
        button->setChecked(true);
}

} // namespace

TLKeyboardPreferences::TLKeyboardPreferences(const QString& title, const QStringList& defaultsArray,
                                             VAPreferenceController* controller)
    : VAPreferenceClient(title, defaultsArray, controller) {
    // The named-style preference is set up once, before the pane first uses it (not at load time: the user
    // defaults are not in place then).
    static const bool namedStyleKeyBindingReady = [] {
        // Called for its effect only; the static makes it run once per process, however many panes
        // are made.
        VSNamedStyleList::namedStyleKeyBinding();
        return true;
    }();
    (void)namedStyleKeyBindingReady;
}

// The groups must exist before radioColumn fills them. They are children of the stack view or of
// the Return column inside it, so they go away with the controls.
QWidget* TLKeyboardPreferences::loadControlBox() {
    m_stackView = new QWidget();
    auto* form = new QFormLayout(m_stackView);
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(12);

    m_tabShouldNavigateCellsMatrix = new QButtonGroup(m_stackView);
    form->addRow(kit::localized(QStringLiteral("Tab key:")),
                 radioColumn(m_tabShouldNavigateCellsMatrix,
                             {{0, kit::localized(QStringLiteral("Indents the row (Shift-Tab outdents)"))},
                              {1, kit::localized(QStringLiteral("Moves to the next cell"))}},
                             QStringLiteral("tabShouldNavigateCells")));

    auto* returnColumn = new QWidget();
    auto* returnLayout = new QVBoxLayout(returnColumn);
    returnLayout->setContentsMargins(0, 0, 0, 0);
    m_returnActionGroup = new QButtonGroup(returnColumn);
    m_returnCreatesNewRowButton = new QRadioButton(kit::localized(QStringLiteral("Makes a new row")));
    m_returnCreatesNewRowButton->setObjectName(QStringLiteral("returnCreatesNewRowButton"));
    m_returnInsertsNewLineButton = new QRadioButton(kit::localized(QStringLiteral("Starts a new line in the cell")));
    m_returnInsertsNewLineButton->setObjectName(QStringLiteral("returnInsertsNewLineButton"));
    m_returnSplitsRowButton = new QRadioButton(kit::localized(QStringLiteral("Splits the row at the insertion point")));
    m_returnSplitsRowButton->setObjectName(QStringLiteral("returnSplitsRowButton"));
    for (QRadioButton* button : {m_returnCreatesNewRowButton, m_returnInsertsNewLineButton, m_returnSplitsRowButton}) {
        // Added without an id, so Qt assigns negative ones; checkedId of this group must not be
        // stored as the Return key action.
        m_returnActionGroup->addButton(button);
        returnLayout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this, button] { setValueForReturnKeyAction(button); });
    }
    form->addRow(kit::localized(QStringLiteral("Return key:")), returnColumn);

    m_returnMayIndentRadioButton = new QButtonGroup(m_stackView);
    form->addRow(kit::localized(QStringLiteral("New row after an expanded row:")),
                 radioColumn(m_returnMayIndentRadioButton,
                             {{0, kit::localized(QStringLiteral("Goes below it, at the same level"))},
                              {1, kit::localized(QStringLiteral("Becomes its first child"))}},
                             QStringLiteral("returnShouldPossiblyIndent")));

    m_namedStyleKeyBindingRadioButton = new QButtonGroup(m_stackView);
    form->addRow(kit::localized(QStringLiteral("Named styles:")),
                 radioColumn(m_namedStyleKeyBindingRadioButton,
                             {{0, kit::localized(QStringLiteral("Ctrl+Alt+1 to 9 apply the styles in order"))},
                              {1, kit::localized(QStringLiteral("Ctrl+1 to 9 apply the styles in order"))}},
                             QStringLiteral("namedStyleKeyBinding")));

    // idClicked is emitted after the click has moved the check mark, so checkedId already gives
    // the new choice in setValueForSender. Checking a button from code does not emit it.
    for (QButtonGroup* group :
         {m_tabShouldNavigateCellsMatrix, m_returnMayIndentRadioButton, m_namedStyleKeyBindingRadioButton})
        connect(group, &QButtonGroup::idClicked, this, [this, group] { setValueForSender(group); });

    m_editShortcutsButton = new QPushButton(kit::localized(QStringLiteral("Keyboard Shortcuts…")));
    m_editShortcutsButton->setObjectName(QStringLiteral("editKeyboardShortcuts"));
    connect(m_editShortcutsButton, &QPushButton::clicked, this, [this] { editKeyboardShortcuts(m_editShortcutsButton); });
    form->addRow(kit::localized(QStringLiteral("Custom shortcuts:")), m_editShortcutsButton);
    return m_stackView;
}

void TLKeyboardPreferences::updateUI() {
    // Called so that the groups and buttons used below exist; they are null before loadControlBox
    // has run.
    controlBox();
    selectTag(m_tabShouldNavigateCellsMatrix, TLTreeEditorPreferences::tabShouldNavigateCells() ? 1 : 0);
    selectTag(m_returnMayIndentRadioButton, TLTreeEditorPreferences::returnShouldPossiblyIndent() ? 1 : 0);
    // The stored integer is used directly as the button id, unlike the two bool settings above,
    // which are turned into 0 or 1 first.
    selectTag(m_namedStyleKeyBindingRadioButton, VSNamedStyleList::namedStyleKeyBinding()->integerValue());
    const int action = TLTreeEditorPreferences::returnKeyAction();
    // Any other stored action leaves the three buttons as they are.
    if (action >= 0 && action <= 2) {
        // The buttons share a group only for their look; each state is set as the table gives it.
        m_returnActionGroup->setExclusive(false);
        // For action 1 the three calls set off, on, off. In an exclusive group the first would be
        // ignored if this button were the checked one.
        m_returnCreatesNewRowButton->setChecked(action == 0);
        m_returnInsertsNewLineButton->setChecked(action == 1);
        m_returnSplitsRowButton->setChecked(action == 2);
        // Switched back on so that a click on one button clears the others again.
        m_returnActionGroup->setExclusive(true);
    }
    VAPreferenceClient::updateUI();
}

// The sending group picks the setting and its checked id the value: for the Tab key, id 1 stores
// true and id 0 false. A sender that is none of the three groups stores nothing, though
// valuesHaveChanged is still called.
void TLKeyboardPreferences::setValueForSender(QObject* sender) {
    if (sender == m_tabShouldNavigateCellsMatrix)
        TLTreeEditorPreferences::setTabShouldNavigateCells(m_tabShouldNavigateCellsMatrix->checkedId() != 0);
    else if (sender == m_returnMayIndentRadioButton)
        TLTreeEditorPreferences::setReturnShouldPossiblyIndent(m_returnMayIndentRadioButton->checkedId() != 0);
    else if (sender == m_namedStyleKeyBindingRadioButton)
        VSNamedStyleList::namedStyleKeyBinding()->setIntegerValue(m_namedStyleKeyBindingRadioButton->checkedId());
    valuesHaveChanged();
}

// The numbers have to match those tested in updateUI, or the pane would show another button than
// the one clicked. An unknown sender changes no setting and only records a backtrace.
void TLKeyboardPreferences::setValueForReturnKeyAction(QObject* sender) {
    if (sender == m_returnCreatesNewRowButton)
        TLTreeEditorPreferences::setReturnKeyAction(0);
    else if (sender == m_returnInsertsNewLineButton)
        TLTreeEditorPreferences::setReturnKeyAction(1);
    else if (sender == m_returnSplitsRowButton)
        TLTreeEditorPreferences::setReturnKeyAction(2);
    else
        VBRecordBacktrace(VBNotReachedMessage);
}

// The button serves as a test of whether the controls have been built: before that, null is passed
// instead of the pane's window. Without a shared controller nothing happens.
void TLKeyboardPreferences::editKeyboardShortcuts(QObject*) {
    if (TLController* controller = TLController::sharedController())
        controller->showKeyboardShortcutsAboveWindow(m_returnCreatesNewRowButton ? window() : nullptr);
}
