/*
 * Runs find and replace commands on whichever object in the responder chain offers itself as the
 * target. The pattern lives in m_pattern, not in the panel: edits in the fields and boxes are
 * copied into it, and commands read only the pattern, so they work before the panel has been made.
 * Each command first goes through targetForCommand, which refuses an unusable pattern or a missing
 * target, and then reports through the status text and a beep. The panel is built once from the
 * current pattern and afterwards only shown and hidden.
 */
#include "Frameworks/VeskAppKit/VAFindController.h"

#include "Frameworks/VeskFoundation/VFFindExpression.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Panel.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

VAFindController& VAFindController::shared() {
    // Not destroyed at exit, so the panel's widgets are not torn down by static destruction after
    // the Qt application has gone.
    static VAFindController* controller = new VAFindController;
    return *controller;
}

VAFindController::VAFindController() = default;

VAFindController::~VAFindController() {
    delete m_panel.data();
}

VAFindPattern VAFindController::pattern() const {
    return m_pattern;
}

void VAFindController::setFindString(const QString& string) {
    m_pattern.findString = string;
    // The pattern is set first, so the field's textChanged only writes the same string back.
    // Skipping an equal text keeps the cursor and selection, which setText would reset.
    if (m_findField && m_findField->text() != string)
        m_findField->setText(string);
}

void VAFindController::setReplaceString(const QString& string) {
    m_pattern.replaceString = string;
    if (m_replaceField && m_replaceField->text() != string)
        m_replaceField->setText(string);
}

void VAFindController::setOptions(bool ignoreCase, bool wholeWord, bool regularExpression) {
    m_pattern.ignoreCase = ignoreCase;
    m_pattern.wholeWord = wholeWord;
    m_pattern.regularExpression = regularExpression;
    // One check stands for all three boxes, because makePanel creates them together.
    if (m_ignoreCase) {
        m_ignoreCase->setChecked(ignoreCase);
        m_wholeWord->setChecked(wholeWord);
        m_regularExpression->setChecked(regularExpression);
    }
}

VAFindControllerTarget* VAFindController::currentTarget() {
    if (!kit::Application::exists())
        return nullptr;
    for (kit::Responder* responder : kit::Application::shared().responderChain()) {
        // Chain order decides: the first responder that has the interface and answers a target
        // wins. One that answers null is passed over and the search goes on.
        if (auto* candidate = dynamic_cast<VAFindControllerTarget*>(responder)) {
            if (VAFindControllerTarget* target = candidate->veskFindControllerTarget())
                return target;
        }
    }
    return nullptr;
}

bool VAFindController::isPanelVisible() const {
    return m_panel && m_panel->isVisible();
}

void VAFindController::showFindPanel() {
    // Has to come first, since the field pointers used below are null until the panel is built.
    makePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    m_findField->setFocus();
    // With the old string selected, typing replaces it and Return searches for it again.
    m_findField->selectAll();
}

void VAFindController::makePanel() {
    if (m_panel)
        return;
    auto* panel = new kit::Panel;
    panel->setTitle(kit::localized(QStringLiteral("Find and Replace")));
    panel->setObjectName(QStringLiteral("findPanel"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* fields = new QFormLayout;
    // Fields and boxes take their values from the pattern before the signals are connected further
    // down, so building the panel does not write to the pattern.
    m_findField = new QLineEdit(m_pattern.findString);
    m_findField->setObjectName(QStringLiteral("findField"));
    m_replaceField = new QLineEdit(m_pattern.replaceString);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    fields->addRow(kit::localized(QStringLiteral("Find:")), m_findField);
    fields->addRow(kit::localized(QStringLiteral("Replace:")), m_replaceField);
    layout->addLayout(fields);
    auto* options = new QHBoxLayout;
    m_ignoreCase = new QCheckBox(kit::localized(QStringLiteral("Ignore Case")));
    m_wholeWord = new QCheckBox(kit::localized(QStringLiteral("Whole Word")));
    m_regularExpression = new QCheckBox(kit::localized(QStringLiteral("Regular Expression")));
    m_ignoreCase->setChecked(m_pattern.ignoreCase);
    m_wholeWord->setChecked(m_pattern.wholeWord);
    m_regularExpression->setChecked(m_pattern.regularExpression);
    for (QCheckBox* box : {m_ignoreCase, m_wholeWord, m_regularExpression})
        options->addWidget(box);
    options->addStretch();
    layout->addLayout(options);
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("findStatus"));
    layout->addWidget(m_statusLabel);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* title, const char* name, auto command) {
        // A button's "&" marks its mnemonic: the titles' own ampersands are doubled.
        auto* push = new QPushButton(kit::localized(QString::fromUtf8(title)).replace(u'&', QStringLiteral("&&")));
        push->setObjectName(QString::fromUtf8(name));
        // In a dialog, an auto-default button becomes the default once it has the focus; with this
        // off, Next keeps that role.
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, command);
        buttons->addWidget(push);
        return push;
    };
    button("Replace All", "replaceAll", [this] { replaceAll(); });
    button("Replace", "replace", [this] { replace(); });
    button("Replace & Find", "replaceAndFind", [this] { replaceAndFind(); });
    buttons->addStretch();
    button("Previous", "previous", [this] { findPrevious(); });
    QPushButton* next = button("Next", "next", [this] { findNext(); });
    next->setDefault(true);
    layout->addLayout(buttons);
    panel->setContentView(content);

    // textChanged also fires for setText, not only for typing, so the pattern follows the field
    // whichever way its text changes.
    connect(m_findField, &QLineEdit::textChanged, this, [this](const QString& text) { m_pattern.findString = text; });
    connect(m_replaceField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pattern.replaceString = text; });
    connect(m_ignoreCase, &QCheckBox::toggled, this, [this](bool on) { m_pattern.ignoreCase = on; });
    connect(m_wholeWord, &QCheckBox::toggled, this, [this](bool on) { m_pattern.wholeWord = on; });
    connect(m_regularExpression, &QCheckBox::toggled, this, [this](bool on) { m_pattern.regularExpression = on; });
    // Return in either field finds the next match, as the default button would; the menu's keys work here too,
    // since the panel shows no menu bar.
    for (QLineEdit* field : {m_findField, m_replaceField})
        connect(field, &QLineEdit::returnPressed, this, [this] { findNext(); });
    auto* nextKey = new QAction(panel);
    nextKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    auto* previousKey = new QAction(panel);
    previousKey->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    auto* closeKey = new QAction(panel);
    closeKey->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(nextKey, &QAction::triggered, this, [this] { findNext(); });
    connect(previousKey, &QAction::triggered, this, [this] { findPrevious(); });
    // Escape only hides the panel; its fields and options are kept for the next show.
    connect(closeKey, &QAction::triggered, panel, &QWidget::hide);
    // A shortcut works only once its action has been added to a widget. The panel is also the
    // actions' parent and deletes them with itself.
    panel->QWidget::addActions({nextKey, previousKey, closeKey});
    m_panel = panel;
}

QString VAFindController::statusText() const {
    return m_status;
}

void VAFindController::setStatus(const QString& text) {
    // Kept apart from the label, so statusText also answers for menu commands used before the
    // panel exists.
    m_status = text;
    if (m_statusLabel)
        m_statusLabel->setText(text);
}

bool VAFindController::canFindAgain() const {
    // Neither beeps nor touches the status, so menu validation can call it freely. It does not
    // check the expression: with "(" as a regular expression it answers true, and the command
    // itself then refuses.
    return !m_pattern.findString.isEmpty() && currentTarget();
}

VAFindControllerTarget* VAFindController::targetForCommand(const VAFindPattern& pattern) {
    VAFindControllerTarget* target = currentTarget();
    // A missing target may mean that there is no application at all, hence the exists check before
    // this beep. Further down a target has been found, so the application is known to exist.
    if (!target || pattern.findString.isEmpty()) {
        setStatus({});
        if (kit::Application::exists())
            kit::Application::shared().beep();
        return nullptr;
    }
    // Validity matters only in expression mode; "(" is an ordinary string to find otherwise. A
    // target that does not take expressions gets the same message as a malformed one.
    if (pattern.regularExpression &&
        (!target->supportsFindRegularExpressions() || !QRegularExpression(pattern.findString).isValid())) {
        setStatus(kit::localized(QStringLiteral("Invalid regular expression")));
        kit::Application::shared().beep();
        return nullptr;
    }
    return target;
}

bool VAFindController::find(bool backwards) {
    VAFindControllerTarget* target = targetForCommand(m_pattern);
    if (!target)
        return false;
    const bool found = target->findPattern(m_pattern, backwards, true);
    setStatus(found ? QString() : kit::localized(QStringLiteral("Not found")));
    if (!found)
        kit::Application::shared().beep();
    return found;
}

bool VAFindController::findNext() {
    return find(false);
}

bool VAFindController::findPrevious() {
    return find(true);
}

bool VAFindController::replace() {
    VAFindControllerTarget* target = targetForCommand(m_pattern);
    if (!target)
        return false;
    // Only a selection that is a match is replaced: Replace never changes text the pattern does not name.
    const QString selected = target->selectedString();
    const QRegularExpression find = VFFindExpression(m_pattern.findString, !m_pattern.ignoreCase,
                                                     m_pattern.wholeWord, m_pattern.regularExpression);
    // The selection has to match from end to end. The group keeps the anchors around all
    // alternatives: for "cat|dog", "\Acat|dog\z" would accept "catalog", while "\A(?:cat|dog)\z"
    // does not. \z is stricter than "$", which also matches before a final line break. The options
    // are carried over so that case is treated as in the search.
    const QRegularExpression whole(QStringLiteral("\\A(?:%1)\\z").arg(find.pattern()), find.patternOptions());
    const QRegularExpressionMatch match = whole.match(selected);
    // An empty selection is refused even when the expression, such as "a*", matches empty text;
    // otherwise Replace would insert at the cursor.
    if (selected.isEmpty() || !match.hasMatch()) {
        setStatus({});
        kit::Application::shared().beep();
        return false;
    }
    target->replaceSelectionWithString(
        VFExpandReplacement(m_pattern.replaceString, match, m_pattern.regularExpression));
    setStatus({});
    return true;
}

bool VAFindController::replaceAndFind() {
    // When nothing was replaced, the search does not move on, so the selection stays where it is.
    if (!replace())
        return false;
    // The result tells of the search, not the replacement: replacing the last match can answer
    // false although the text was changed.
    return find(false);
}

int VAFindController::replaceAll() {
    VAFindControllerTarget* target = targetForCommand(m_pattern);
    if (!target)
        return 0;
    // A count of 0 is also what a refused command returns; the status tells them apart, as only a
    // search that ran sets "Not found". A count of 3 gives "3 replaced".
    const int count = target->replaceAllOfPattern(m_pattern);
    setStatus(count == 0 ? kit::localized(QStringLiteral("Not found"))
                         : kit::localizedFormat(QStringLiteral("%d replaced"), {count}));
    if (count == 0)
        kit::Application::shared().beep();
    return count;
}
