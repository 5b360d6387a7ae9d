#pragma once

#include "Platform/Text/TextRange.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Hunspell;

namespace kit {

// The spell checker, on Hunspell with the desktop's dictionaries ("<language>.aff" and ".dic", where Debian's
// hunspell-* packages put them). The language follows the user's locale: its dictionary, else one of the same
// language, else "en_US". Without any dictionary nothing is misspelled, and the log says so once.
//
// Words are what the Unicode word boundaries make of the text; words with digits and single letters are never
// checked. The spelling panel (a window of the kit) shows the word a check found; the checker only keeps it and
// tells the panel. Main thread only.
class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    static SpellChecker& shared();

    // The folders searched for dictionaries, in order. Tests put their own first.
    static QStringList defaultDictionaryFolders();
    QStringList dictionaryFolders() const { return m_folders; }
    void setDictionaryFolders(const QStringList& folders);
    // The languages with a dictionary in the folders ("en_US").
    QStringList availableLanguages() const;

    QString language() const;
    // Answers whether the language has a dictionary; without one nothing changes.
    bool setLanguage(const QString& language);

    // The first misspelled word of the string at or after startingAt (with wrap, then from the start up to there):
    // its range, else (-1, 0). The word count, when asked, is the number of words checked.
    TextRange checkSpellingOfString(const QString& string, int startingAt, const QString& language = {},
                                    bool wrap = false, int documentTag = 0, int* wordCount = nullptr);
    QStringList guessesForWord(const QString& word, const QString& language = {});
    // Takes the word as correct (in that document's checks / in every check) for the rest of the session.
    void ignoreWord(const QString& word, int documentTag = 0);
    bool isWordIgnored(const QString& word, int documentTag = 0) const;

    // The spelling panel's word (empty: no misspelled word remains); the panel hears of every update.
    void updateSpellingPanelWithMisspelledWord(const QString& word);
    QString spellingPanelWord() const { return m_panelWord; }
    void setSpellingPanelObserver(std::function<void(const QString& word)> observer) {
        m_panelObserver = std::move(observer);
    }

private:
    struct Dictionary;
    Dictionary* dictionaryFor(const QString& language);
    bool isMisspelled(Dictionary& dictionary, const QString& word, int documentTag) const;
    QString dictionaryPath(const QString& language, const QString& extension) const;

    QStringList m_folders;
    QString m_language;
    QHash<QString, std::shared_ptr<Dictionary>> m_dictionaries;
    QHash<int, QSet<QString>> m_ignored;
    QString m_panelWord;
    std::function<void(const QString&)> m_panelObserver;
    bool m_warnedMissingDictionary = false;
};

} // namespace kit
