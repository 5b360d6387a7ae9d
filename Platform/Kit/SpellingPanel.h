#pragma once

#include "Platform/Kit/Panel.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace kit {

class SpellChecker;

// The small spelling panel: the misspelled word a check found, the checker's guesses, and Change (sends
// "changeSpelling:"), Ignore (the word is taken as correct, then the next one is looked for) and Find Next (sends
// "checkSpelling:"), each along the responder chain to the window in front. It follows the checker's panel word:
// a word shows the panel, an empty one says that no misspelled word remains.
class SpellingPanel : public QObject {
    Q_OBJECT
public:
    explicit SpellingPanel(SpellChecker& checker, QObject* parent = nullptr);
    ~SpellingPanel() override;

    // The panel of the shared checker, made on first use.
    static SpellingPanel& shared();

    QString word() const { return m_word; }
    QStringList guesses() const;
    // The guess chosen for Change: the selected one, else the first; empty without guesses.
    QString selectedGuess() const;
    Panel* panel() const { return m_panel.data(); }
    bool isVisible() const;

    void changeSpelling();
    void ignoreWord();
    void findNext();

private:
    void makePanel();
    void update(const QString& word);

    SpellChecker& m_checker;
    QString m_word;
    QPointer<Panel> m_panel;
    QLabel* m_wordLabel = nullptr;
    QListWidget* m_guesses = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_ignore = nullptr;
};

} // namespace kit
