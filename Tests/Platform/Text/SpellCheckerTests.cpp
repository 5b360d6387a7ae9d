/*
 * Checks word finding, guesses, language choice and panel notification in the spell checker. The
 * fixture points a checker at a small test dictionary, while the last two tests set up their own,
 * one with an empty dictionary folder and one with none set. A search returns the range of the
 * first misspelled word, or location -1 when there is none.
 */
#include "Platform/Text/SpellChecker.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder is found through an environment variable naming the source tree. If it is unset, the
// path is taken relative to the current directory.
QString testDictionaries() {
    return QDir(qEnvironmentVariable("TANDREL_SOURCE_DIR")).filePath(QStringLiteral("Tests/Support/Spelling"));
}

class SpellCheckerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this runs on a newly constructed
    // checker every time.
    void SetUp() override { checker.setDictionaryFolders({testDictionaries()}); }
    kit::SpellChecker checker;
};

} // namespace

// In this text "quikc" covers 4 to 8 and "jumpz" 20 to 24, and the length is 25. Start 9 is the
// space after the first error, and start 6 falls inside it.
TEST_F(SpellCheckerTest, FindsTheFirstMisspelledWordFromTheStartAndWraps) {
    const QString text = QStringLiteral("The quikc brown fox jumpz");
    struct Case {
        int start;
        bool wrap;
        int location, length;
    } cases[] = {
        {0, false, 4, 5},   // "quikc"
        {9, false, 20, 5},  // "jumpz"
        {6, false, 20, 5},  // a word begun before the start is not checked again
        {25, false, -1, 0}, // nothing after the end
        {25, true, 4, 5},   // ... but from the start when wrapping
    };
    for (const Case& c : cases) {
        const kit::TextRange found = checker.checkSpellingOfString(text, c.start, {}, c.wrap);
        EXPECT_EQ(found.location, c.location) << c.start << " wrap " << c.wrap;
        EXPECT_EQ(found.length, c.length) << c.start;
    }
}

TEST_F(SpellCheckerTest, NumbersSingleLettersApostrophesAndIgnoredWordsAreNotMisspelled) {
    int words = 0;
    // Wrapping from 0 covers the whole string. Single letters, 42 and b2b are not counted as
    // words, and the quotes around apple are not part of it, while straight and curly apostrophes
    // inside a word are.
    EXPECT_EQ(checker.checkSpellingOfString(QStringLiteral("a x 42 b2b Don't don’t ‘apple’"), 0, {}, true, 0, &words)
                  .location,
              -1);
    EXPECT_EQ(words, 3); // Don't, don’t, apple
    // The word has to be reported once before it is ignored; otherwise the later -1 would prove
    // nothing.
    EXPECT_EQ(checker.checkSpellingOfString(QStringLiteral("zork"), 0).location, 0);
    checker.ignoreWord(QStringLiteral("zork"));
    EXPECT_EQ(checker.checkSpellingOfString(QStringLiteral("zork"), 0).location, -1);
}

TEST_F(SpellCheckerTest, GuessesAndTheLanguageComeFromTheDictionaries) {
    EXPECT_EQ(checker.availableLanguages(), QStringList{QStringLiteral("en_TEST")});
    EXPECT_EQ(checker.language(), QStringLiteral("en_TEST"));
    EXPECT_TRUE(checker.guessesForWord(QStringLiteral("quikc")).contains(QStringLiteral("quick")));
    // Asking for a language with no dictionary returns false and leaves the current language in
    // place.
    EXPECT_FALSE(checker.setLanguage(QStringLiteral("xx_NONE")));
    EXPECT_EQ(checker.language(), QStringLiteral("en_TEST"));
}

TEST(SpellChecker, WithoutADictionaryNothingIsMisspelled) {
    QTemporaryDir empty;
    kit::SpellChecker checker;
    checker.setDictionaryFolders({empty.path()});
    EXPECT_TRUE(checker.availableLanguages().isEmpty());
    // With no dictionary to compare against, unknown words pass instead of all being reported.
    EXPECT_EQ(checker.checkSpellingOfString(QStringLiteral("zork qwxz"), 0, {}, true).location, -1);
    EXPECT_TRUE(checker.guessesForWord(QStringLiteral("zork")).isEmpty());
}

TEST(SpellChecker, ThePanelHearsOfEveryWord) {
    kit::SpellChecker checker;
    QStringList heard;
    checker.setSpellingPanelObserver([&](const QString& word) { heard << word; });
    checker.updateSpellingPanelWithMisspelledWord(QStringLiteral("zork"));
    // An empty word is passed on to the observer as well, and the panel word is empty afterwards.
    checker.updateSpellingPanelWithMisspelledWord(QString());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("zork"), QString()}));
    EXPECT_TRUE(checker.spellingPanelWord().isEmpty());
}
