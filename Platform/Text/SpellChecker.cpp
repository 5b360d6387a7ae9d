/*
 * Splits text into words at Unicode boundaries and asks Hunspell about each one, in the encoding
 * its dictionary uses. A check resolves a language, fetches that language's dictionary through a
 * cache that loads it on first use, then walks the word ranges until one is misspelled. Guesses
 * take the same route to the dictionary. The folder list decides what can be found, so replacing
 * it also drops the cached dictionaries and the chosen language, while the ignored words stay.
 */
#include "Platform/Text/SpellChecker.h"

#include "Platform/Text/TextEncoding.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>

Q_LOGGING_CATEGORY(lcSpellChecker, "tandrel.spelling")

namespace kit {

// Hunspell works on bytes, so its handle is kept with the encoding those bytes are in: words are
// encoded before spell() and suggest(), suggestions decoded after.
struct SpellChecker::Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    TextEncoding encoding;
};

namespace {

// A word worth checking: letters (an apostrophe inside), more than one, no digits.
bool isCheckableWord(const QString& word) {
    if (word.size() < 2)
        return false;
    bool letters = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;
        letters = letters || c.isLetter();
    }
    return letters;
}

// The words of the text in order, as ranges.
QList<TextRange> wordRanges(const QString& text) {
    QList<TextRange> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = -1;
    // The start of the text is a boundary too: the finder stands there first.
    for (qsizetype at = finder.position(); at >= 0; at = finder.toNextBoundary()) {
        const QTextBoundaryFinder::BoundaryReasons reasons = finder.boundaryReasons();
        // The end is handled before the start because one boundary can be both, closing a word and
        // opening the next.
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            // Quotes around a word are not part of it.
            int first = start, last = int(at);
            // A range of 0 to 6 over 'dogs' with both its quotes shrinks to 1 to 5 and is stored
            // as (1, 4). Apostrophes inside a word stay. A range of nothing but quotes becomes
            // empty and fails isCheckableWord.
            while (first < last && (text.at(first) == u'\'' || text.at(first) == QChar(0x2019)))
                ++first;
            while (last > first && (text.at(last - 1) == u'\'' || text.at(last - 1) == QChar(0x2019)))
                --last;
            if (isCheckableWord(text.mid(first, last - first)))
                words.append(TextRange(first, last - first));
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = int(at);
    }
    return words;
}

} // namespace

SpellChecker::SpellChecker()
    : m_folders(defaultDictionaryFolders()) {}

SpellChecker::~SpellChecker() = default;

SpellChecker& SpellChecker::shared() {
    static SpellChecker checker;
    return checker;
}

// Order matters, since dictionaryPath takes the first match: the standard data locations come
// before the fixed folders, which are added only when not already listed.
QStringList SpellChecker::defaultDictionaryFolders() {
    QStringList folders;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(QStringLiteral("hunspell"));
        folders << QDir(data).filePath(QStringLiteral("myspell"));
    }
    // Where Debian's packages put them, also when the data folders are set elsewhere.
    for (const QString& fixed : {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
                                 QStringLiteral("/usr/share/myspell/dicts")})
        if (!folders.contains(fixed))
            folders << fixed;
    return folders;
}

// Destroys the loaded dictionaries, so a pointer from dictionaryFor must not be kept across this
// call. The language goes back to following the locale, and a missing dictionary may be logged
// once more.
void SpellChecker::setDictionaryFolders(const QStringList& folders) {
    m_folders = folders;
    m_dictionaries.clear();
    m_language.clear();
    m_warnedMissingDictionary = false;
}

QStringList SpellChecker::availableLanguages() const {
    QStringList languages;
    for (const QString& folder : m_folders) {
        const QDir dir(folder);
        for (const QString& dic : dir.entryList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable)) {
            const QString name = QFileInfo(dic).completeBaseName();
            // A word list is of use only with its affix file beside it. A language found in
            // several folders is listed once, at its first place.
            if (!languages.contains(name) && dir.exists(name + QStringLiteral(".aff")))
                languages << name;
        }
    }
    return languages;
}

// An explicit choice wins. Otherwise, with locale "de_CH" and only "de_AT", "de_DE" and "en_US"
// available, the prefix "de_" picks "de_AT", the first match; a plain "de" would match too. With
// nothing available the locale's own name is returned, which gives the warning in dictionaryFor a
// language to name.
QString SpellChecker::language() const {
    if (!m_language.isEmpty())
        return m_language;
    const QStringList available = availableLanguages();
    const QString locale = QLocale().name(); // "de_CH"
    if (available.contains(locale))
        return locale;
    const QString prefix = locale.section(u'_', 0, 0) + u'_';
    for (const QString& language : available)
        if (language.startsWith(prefix) || language == prefix.chopped(1))
            return language;
    if (available.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    return available.isEmpty() ? locale : available.first();
}

bool SpellChecker::setLanguage(const QString& language) {
    if (!availableLanguages().contains(language))
        return false;
    m_language = language;
    return true;
}

QString SpellChecker::dictionaryPath(const QString& language, const QString& extension) const {
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).filePath(language + extension);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// An empty request means the current language, resolved before the lookup so that both share one
// cache entry. The cache owns the result; null means that nothing can be checked.
SpellChecker::Dictionary* SpellChecker::dictionaryFor(const QString& requested) {
    const QString language = requested.isEmpty() ? this->language() : requested;
    if (auto it = m_dictionaries.constFind(language); it != m_dictionaries.cend())
        return it.value().get();
    std::shared_ptr<Dictionary> dictionary;
    const QString aff = dictionaryPath(language, QStringLiteral(".aff"));
    const QString dic = dictionaryPath(language, QStringLiteral(".dic"));
    if (!aff.isEmpty() && !dic.isEmpty()) {
        dictionary = std::make_shared<Dictionary>();
        // The encoded paths are temporaries that live until the end of this statement, long enough
        // because Hunspell reads both files in its constructor.
        dictionary->hunspell =
            std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        const QString encodingName = QString::fromStdString(dictionary->hunspell->get_dict_encoding());
        dictionary->encoding = TextEncoding::fromName(encodingName);
        // Without a known encoding no word could be passed to Hunspell, so the language is treated
        // as having no dictionary.
        if (!dictionary->encoding.isValid()) {
            qCWarning(lcSpellChecker) << "dictionary" << dic << "uses an unknown encoding" << encodingName;
            dictionary.reset();
        }
    }
    if (!dictionary && !m_warnedMissingDictionary) {
        m_warnedMissingDictionary = true;
        qCWarning(lcSpellChecker).noquote() << "no spelling dictionary for" << language << "in"
                                            << m_folders.join(QStringLiteral(", ")) << "- nothing is misspelled";
    }
    // A null is stored as well: a language without a dictionary is not searched for on disk at
    // each check. One installed later is noticed only after setDictionaryFolders.
    m_dictionaries.insert(language, dictionary);
    return dictionary.get();
}

// Tag 0 holds the words ignored in every document. Words match exactly, case included, and an
// unknown tag reads as an empty set.
bool SpellChecker::isWordIgnored(const QString& word, int documentTag) const {
    return m_ignored.value(documentTag).contains(word) || m_ignored.value(0).contains(word);
}

void SpellChecker::ignoreWord(const QString& word, int documentTag) {
    if (!word.isEmpty())
        m_ignored[documentTag].insert(word);
}

bool SpellChecker::isMisspelled(Dictionary& dictionary, const QString& word, int documentTag) const {
    if (isWordIgnored(word, documentTag))
        return false;
    QString normalized = word;
    // Single-byte encodings such as ISO 8859-1 have no U+2019, so without this a word typed with a
    // curly apostrophe would fail canEncode and count as misspelled.
    normalized.replace(QChar(0x2019), u'\'');
    if (!dictionary.encoding.canEncode(normalized))
        return true; // letters the dictionary cannot hold are no word of it
    return !dictionary.hunspell->spell(dictionary.encoding.encode(normalized).toStdString());
}

TextRange SpellChecker::checkSpellingOfString(const QString& string, int startingAt, const QString& language,
                                              bool wrap, int documentTag, int* wordCount) {
    // Set before the early return, so the caller reads 0 for an empty string or a missing
    // dictionary.
    if (wordCount)
        *wordCount = 0;
    Dictionary* dictionary = string.isEmpty() ? nullptr : dictionaryFor(language);
    if (!dictionary)
        return TextRange(-1, 0);
    const QList<TextRange> words = wordRanges(string);
    const int start = std::max(0, startingAt);
    // Counts ignored words and the misspelled word itself, but not those passed over because of
    // their position.
    auto check = [&](const TextRange& word) {
        if (wordCount)
            ++*wordCount;
        return isMisspelled(*dictionary, string.mid(word.location, word.length), documentTag);
    };
    // A word belongs to the part after start only if it begins there. In "teh cat" with startingAt
    // 1, "teh" at 0 is passed over and "cat" at 4 is checked; with wrap, the second loop then
    // comes back to "teh".
    for (const TextRange& word : words)
        if (word.location >= start && check(word))
            return word;
    if (wrap) {
        for (const TextRange& word : words) {
            // The ranges are in ascending order, so the first one at or past start ends the
            // wrapped part and no word is checked twice.
            if (word.location >= start)
                break;
            if (check(word))
                return word;
        }
    }
    return TextRange(-1, 0);
}

// No guesses come back for an empty word, a missing dictionary or a word the dictionary's encoding
// cannot hold.
QStringList SpellChecker::guessesForWord(const QString& word, const QString& language) {
    Dictionary* dictionary = word.isEmpty() ? nullptr : dictionaryFor(language);
    if (!dictionary || !dictionary->encoding.canEncode(word))
        return {};
    QStringList guesses;
    for (const std::string& guess : dictionary->hunspell->suggest(dictionary->encoding.encode(word).toStdString()))
        guesses << dictionary->encoding.decode(QByteArray::fromStdString(guess));
    guesses.removeAll(QString());
    return guesses;
}

void SpellChecker::updateSpellingPanelWithMisspelledWord(const QString& word) {
    // Stored before the observer runs, so an observer that asks for spellingPanelWord() gets the
    // new word.
    m_panelWord = word;
    if (m_panelObserver)
        m_panelObserver(word);
}

} // namespace kit
