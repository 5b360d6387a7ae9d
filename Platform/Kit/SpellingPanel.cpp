/*
 * Keeps a small window in step with a spelling checker. The checker's observer calls update() with
 * a word, and update() builds the widgets when first needed, fills in the guesses and enables the
 * buttons. The buttons change no text here: they send actions through the application or tell the
 * checker to ignore the word. The observer captures this, so its registration lasts exactly from
 * constructor to destructor.
 */
#include "Platform/Kit/SpellingPanel.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Panel.h"
#include "Platform/Text/SpellChecker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

SpellingPanel::SpellingPanel(SpellChecker& checker, QObject* parent)
    : QObject(parent)
    , m_checker(checker) {
    m_checker.setSpellingPanelObserver([this](const QString& word) { update(word); });
}

SpellingPanel::~SpellingPanel() {
    // Cleared before the panel goes, so the checker can't call update() on an object being
    // destroyed. The panel may already be gone; the QPointer is then null and the delete does
    // nothing.
    m_checker.setSpellingPanelObserver({});
    delete m_panel.data();
}

SpellingPanel& SpellingPanel::shared() {
    // Allocated once and never deleted, so no widget is destroyed during static destruction, after
    // the application object may have ended.
    static SpellingPanel* panel = new SpellingPanel(SpellChecker::shared());
    return *panel;
}

bool SpellingPanel::isVisible() const {
    return m_panel && m_panel->isVisible();
}

QStringList SpellingPanel::guesses() const {
    QStringList list;
    if (m_guesses)
        for (int row = 0; row < m_guesses->count(); ++row)
            list << m_guesses->item(row)->text();
    return list;
}

QString SpellingPanel::selectedGuess() const {
    if (!m_guesses || m_guesses->count() == 0)
        return {};
    const QListWidgetItem* item = m_guesses->currentItem();
    return (item ? item : m_guesses->item(0))->text();
}

void SpellingPanel::makePanel() {
    if (m_panel)
        return;
    auto* panel = new Panel;
    panel->setObjectName(QStringLiteral("spellingPanel"));
    panel->setTitle(localized(QStringLiteral("Spelling")));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    m_wordLabel = new QLabel;
    m_wordLabel->setObjectName(QStringLiteral("misspelledWord"));
    layout->addWidget(m_wordLabel);
    m_guesses = new QListWidget;
    m_guesses->setObjectName(QStringLiteral("guesses"));
    layout->addWidget(m_guesses);
    auto* buttons = new QHBoxLayout;
    m_change = new QPushButton(localized(QStringLiteral("Change")));
    m_ignore = new QPushButton(localized(QStringLiteral("Ignore")));
    auto* next = new QPushButton(localized(QStringLiteral("Find Next")));
    m_change->setObjectName(QStringLiteral("change"));
    m_ignore->setObjectName(QStringLiteral("ignore"));
    next->setObjectName(QStringLiteral("findNext"));
    for (QPushButton* button : {m_change, m_ignore, next})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(m_change, &QPushButton::clicked, this, &SpellingPanel::changeSpelling);
    connect(m_ignore, &QPushButton::clicked, this, &SpellingPanel::ignoreWord);
    connect(next, &QPushButton::clicked, this, &SpellingPanel::findNext);
    // The clicked item passed by the signal is dropped; the double click has already made it
    // current, so selectedGuess() finds it.
    connect(m_guesses, &QListWidget::itemDoubleClicked, this, &SpellingPanel::changeSpelling);
    panel->setContentView(content);
    panel->resize(300, 260);
    m_panel = panel;
}

void SpellingPanel::update(const QString& word) {
    // Stored before the early return, so word() and ignoreWord() see the latest word even when no
    // panel has been built.
    m_word = word;
    if (word.isEmpty() && !m_panel)
        return; // nothing to say to a panel that never showed
    makePanel();
    m_guesses->clear();
    if (word.isEmpty()) {
        m_wordLabel->setText(localized(QStringLiteral("No misspelled words found.")));
    } else {
        m_wordLabel->setText(localizedFormat(QStringLiteral("Not in the dictionary: “%@”"), {word}));
        m_guesses->addItems(m_checker.guessesForWord(word));
        // A current row is set at once, so Change works without a click in the list.
        if (m_guesses->count() > 0)
            m_guesses->setCurrentRow(0);
        if (!m_panel->isVisible())
            m_panel->show();
    }
    m_change->setEnabled(m_guesses->count() > 0);
    m_ignore->setEnabled(!word.isEmpty());
}

void SpellingPanel::changeSpelling() {
    if (selectedGuess().isEmpty() || !Application::exists())
        return;
    // The panel object goes along as the sender, from which a handler can read selectedGuess().
    Application::shared().sendAction(QStringLiteral("changeSpelling:"), nullptr, this);
}

void SpellingPanel::ignoreWord() {
    if (m_word.isEmpty())
        return;
    // The word must be ignored before the next check starts, or that check could stop at the same
    // word again.
    m_checker.ignoreWord(m_word);
    findNext();
}

void SpellingPanel::findNext() {
    if (Application::exists())
        Application::shared().sendAction(QStringLiteral("checkSpelling:"), nullptr, this);
}

} // namespace kit
