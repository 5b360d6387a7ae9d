/*
 * Checks how a keyboard shortcut turns archive strings, older dictionary forms and recorded key
 * presses into characters plus modifier flags, and how those reach its context. Setting a binding
 * changes only the shortcut's current values; saving it updates the saved string, from which the
 * context finds conflicts and builds the archive dictionary. Lookups between characters and key
 * codes depend on the current keyboard layout, so the tests put a real or fake layout in place for
 * a scope before they ask for codes.
 */
#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutContext.h"
#include "Frameworks/ShortcutRecorder/SRKeyCodeTransformer.h"
#include "Tests/Support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <memory>

namespace {

std::shared_ptr<kit::KeyboardLayoutProvider> realLayout(const char* name) {
    return std::shared_ptr<kit::KeyboardLayoutProvider>(kit::KeyboardLayout::fromNames(QString::fromLatin1(name)));
}

// Shortcuts made as the factories make them: named, in a context, loaded with a factory binding.
class ShortcutTest : public ::testing::Test {
protected:
    // Pins the layout to "us" so that expected codes and characters, such as K for key code 40, do
    // not depend on the machine running the tests.
    test::KeyboardLayoutScope layout{realLayout("us")};
    KeyboardShortcutContext context;
    KeyboardShortcutContext otherContext;
    // Declared after both contexts because members are destroyed in reverse order: the shortcuts
    // hold plain pointers to a context and leave it when destroyed, so the contexts must outlive
    // them.
    std::vector<std::unique_ptr<KeyboardShortcut>> shortcuts;

    // The returned pointer is borrowed from the shortcuts vector. It survives later calls, since
    // growth moves only the unique_ptrs, and ends when its entry is erased.
    KeyboardShortcut* make(const QString& name, const QString& factoryArchive,
                           KeyboardShortcutContext* in = nullptr) {
        auto shortcut = std::make_unique<KeyboardShortcut>();
        shortcut->setName(name);
        shortcut->setShortcutContext(in ? in : &context);
        // A binding set inside the block becomes the factory setting and the saved one too, so a
        // new shortcut reports its savedShortcutString without a call to save().
        shortcut->loadFactorySettingsUsingBlock([&] { shortcut->setArchiveString(factoryArchive); });
        shortcuts.push_back(std::move(shortcut));
        return shortcuts.back().get();
    }
    // Both steps are needed: setArchiveString() alters the current binding only, while conflicts
    // and the context's archive follow the saved one.
    void setAndSave(KeyboardShortcut* shortcut, const QString& archive) {
        shortcut->setArchiveString(archive);
        shortcut->save();
    }
};

TEST_F(ShortcutTest, ArchiveStringsParseAndRoundTrip) {
    struct Case {
        QString archive;
        std::optional<QString> characters;
        quint32 flags;
    };
    // One character outside the basic plane takes two UTF-16 units in a QString, so a parser that
    // took only the last unit as the key would split it.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // Leading modifier signs become flags, in either the symbol or the ASCII spelling, but the
    // last character is kept as the key even if it is such a sign. So "^^" is control (0x40000)
    // plus the key "^", and "$" alone is a key without flags. In "?⌘K" the first character is no
    // modifier, so parsing of flags stops there and the whole string is the key text.
    const Case cases[] = {
        {"", std::nullopt, 0},
        {"K", "K", 0},
        {"⌘⇧K", "K", 0x120000},
        {"@$K", "K", 0x120000},
        {"⌘^", "^", 0x100000},
        {"^^", "^", 0x40000},
        {"$", "$", 0},
        {"⌘", "⌘", 0},
        {"⌃⌥⇧⌘X", "X", 0x1E0000},
        {"^~$@X", "X", 0x1E0000},
        {"⌘" + pair, pair, 0x100000},
        {"?⌘K", "?⌘K", 0},
    };
    // One object takes all the cases in turn, so values left from the case before would show: "$"
    // expects flags 0 right after "^^" set 0x40000.
    KeyboardShortcut shortcut;
    for (const Case& c : cases) {
        shortcut.setArchiveString(c.archive);
        EXPECT_EQ(shortcut.characters(), c.characters) << c.archive.toStdString();
        EXPECT_EQ(shortcut.keyFlags(), c.flags) << c.archive.toStdString();
        if (!c.characters)
            continue;
        KeyboardShortcut copy;
        copy.setArchiveString(shortcut.archiveString());
        EXPECT_EQ(copy.characters(), shortcut.characters());
        EXPECT_EQ(copy.keyFlags(), shortcut.keyFlags());
    }
    // Flags alone never archive as a glyph that would read back as a key.
    shortcut.setCharacters(std::nullopt);
    shortcut.setKeyFlags(SRCommandModifierFlag);
    EXPECT_EQ(shortcut.archiveString(), "");
}

TEST_F(ShortcutTest, OlderDictionaryFormAndUnexpectedTypes) {
    KeyboardShortcut shortcut;
    shortcut.loadArchiveDictionary({{"characters", "n"}, {"keyFlags", 0x100000}});
    EXPECT_EQ(shortcut.characters(), QStringLiteral("n"));
    EXPECT_EQ(shortcut.keyFlags(), 0x100000u);
    // An entry with a key code instead of characters is translated through the layout: code 40 on
    // "us" becomes "K". Stored characters, as in the entry before, keep their case.
    shortcut.loadArchiveDictionary({{"keyCode", 40}, {"keyFlags", 0x20000}});
    EXPECT_EQ(shortcut.characters(), QStringLiteral("K"));
    EXPECT_EQ(shortcut.keyFlags(), 0x20000u);
    // Values of the wrong type count as absent and also clear what the previous load left, here
    // "K" and 0x20000.
    shortcut.loadArchiveDictionary({{"characters", QVariantList{1}}, {"keyFlags", "lots"}});
    EXPECT_EQ(shortcut.characters(), std::nullopt);
    EXPECT_EQ(shortcut.keyFlags(), 0u);
}

TEST(KeyCodeMap, FollowsTheRulesOfItsLayout) {
    auto fake = std::make_shared<test::FakeKeyboardLayout>();
    fake->setKey(KEY_A, "x", "X");        // code 0
    fake->setKey(KEY_X, "x", "X");        // code 7: "X" stays with the lower code
    fake->setKey(KEY_1, "1", "!");        // code 18
    // Neither a private-use character nor U+FFFF may enter the map, so both lookups below give -1,
    // as does the empty text of the next key.
    fake->setKey(KEY_S, QString(QChar(0xE3A7)), QString(QChar(0xFFFF)));
    fake->setKey(KEY_D, "", "");
    test::KeyboardLayoutScope scope(fake);

    EXPECT_EQ(SRKeyCodeForCharacterString("X"), 0);
    EXPECT_EQ(SRKeyCodeForCharacterString("1"), 18);
    EXPECT_EQ(SRKeyCodeForCharacterString("!"), 18);
    EXPECT_EQ(SRKeyCodeForCharacterString(QString(QChar(0xE3A7))), -1);
    EXPECT_EQ(SRKeyCodeForCharacterString(QString(QChar(0xFFFF))), -1);
    EXPECT_EQ(SRKeyCodeForCharacterString(""), -1);
    EXPECT_EQ(SRKeyCodeForCharacterString("q"), -1);
    // The fake defines no key for a carriage return, so this code comes from outside the layout's
    // own texts.
    EXPECT_EQ(SRKeyCodeForCharacterString("\r"), SRKeyCodeReturn);
    EXPECT_TRUE(SRCharactersNeedShift("!"));
    EXPECT_FALSE(SRCharactersNeedShift("X"));

    // The same layout reuses its map; another one rebuilds it.
    const int calls = fake->textCalls;
    EXPECT_EQ(SRKeyCodeForCharacterString("1"), 18);
    EXPECT_EQ(fake->textCalls, calls);
    // The new identifier marks the fake as a different layout. Key 18 now types "&" plain and "1"
    // with shift, the reverse of what "1" needed before.
    fake->layoutIdentifier = "other";
    fake->setKey(KEY_1, "&", "1");
    EXPECT_EQ(SRKeyCodeForCharacterString("&"), 18);
    EXPECT_GT(fake->textCalls, calls);
    EXPECT_TRUE(SRCharactersNeedShift("1"));

    QHash<QString, qint16> map;
    // A second code may replace 52 for the same text, but a third is refused and leaves the entry
    // alone, so "e" ends at 76 and not 80.
    EXPECT_TRUE(SRKeyCodeMapAddEntry(map, "e", 52));
    EXPECT_TRUE(SRKeyCodeMapAddEntry(map, "e", 76));
    EXPECT_FALSE(SRKeyCodeMapAddEntry(map, "e", 80));
    EXPECT_EQ(map.value("e"), 76);
}

TEST(KeyCodeMap, RealLayoutsAndARealKeyPress) {
    struct Case {
        const char* layout;
        const char* characters;
        // Z and Y trade places between the two layouts, 6 and 16, which shows that codes follow
        // the typed character. K stays at 40 in both.
        int code;
    } cases[] = {{"us", "Z", 6}, {"us", "Y", 16}, {"de", "Z", 16}, {"de", "Y", 6}, {"us", "K", 40}, {"de", "K", 40}};
    for (const Case& c : cases) {
        test::KeyboardLayoutScope scope(realLayout(c.layout));
        EXPECT_EQ(SRKeyCodeForCharacterString(QString::fromLatin1(c.characters)), c.code) << c.layout << c.characters;
    }
    // What a recorder would take from a key press gives the code the menus use.
    test::KeyboardLayoutScope scope(realLayout("us"));
    // The native scan code is the evdev code plus 8, the offset XKB keycodes use. The Control
    // modifier of Qt comes out as ⌘ in the archive string below.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, KEY_K + 8, 0, 0, QStringLiteral("k"));
    const SRShortcut recorded = SRShortcut::fromKeyEvent(press);
    KeyboardShortcut shortcut;
    shortcut.setShortcutRecorderSettings(recorded);
    EXPECT_EQ(shortcut.derivedKeyCode(), recorded.keyCode);
    EXPECT_EQ(shortcut.archiveString(), "⌘K");
}

TEST_F(ShortcutTest, SpecialKeysAndTheirTexts) {
    // Pairs sit on both sides of the limits, such as 35 and 36 or 126 and 127. 0xFFFF is what -1,
    // the code of an untypable key, becomes when cast to quint16, and it must not count as
    // special.
    for (const auto& [code, special] : std::vector<std::pair<int, bool>>{
             {35, false}, {36, true}, {126, true}, {127, false}, {0xFFFF, false}, {52, false}, {96, true}})
        EXPECT_EQ(KeyboardShortcut::isKeyCodeSpecial(quint16(code)), special) << code;
    KeyboardShortcut* down = make("Down", "⌘" + QString(QChar(0xF701)));
    EXPECT_TRUE(down->isSpecial());
    EXPECT_EQ(down->shortcutString(), "⌘Down");
    // The "us" layout has no key for "€", so no code can be derived, yet the binding keeps its
    // character and still shows it in its text.
    KeyboardShortcut* unknown = make("Unknown", "⌘€");
    EXPECT_EQ(unknown->derivedKeyCode(), -1);
    EXPECT_FALSE(unknown->isSpecial());
    EXPECT_EQ(unknown->currentSettings().keyCode, SRKeyCodeNone);
    EXPECT_EQ(unknown->shortcutString(), "⌘€");
}

TEST_F(ShortcutTest, RecordedValues) {
    KeyboardShortcut* shortcut = make("Open", "⌘O");
    SRShortcut recorded;
    recorded.keyCode = SRKeyCodeK;
    recorded.modifierFlags = 0x120000;
    recorded.characters = QStringLiteral("k");
    recorded.charactersIgnoringModifiers = QStringLiteral("k");
    shortcut->setShortcutRecorderSettings(recorded);
    EXPECT_EQ(shortcut->characters(), QStringLiteral("K"));
    EXPECT_EQ(shortcut->keyFlags(), 0x120000u);

    // A key the layout cannot type leaves the shortcut as it was.
    recorded.charactersIgnoringModifiers = QStringLiteral("€");
    recorded.modifierFlags = SRCommandModifierFlag;
    shortcut->setShortcutRecorderSettings(recorded);
    EXPECT_EQ(shortcut->characters(), QStringLiteral("K"));
    EXPECT_EQ(shortcut->keyFlags(), 0x120000u);

    shortcut->setShortcutRecorderSettings(std::nullopt);
    EXPECT_EQ(shortcut->characters(), std::nullopt);
    EXPECT_EQ(shortcut->keyFlags(), 0u);
    EXPECT_EQ(shortcut->savedShortcutString(), "⌘O"); // recording changes nothing until saved
}

TEST_F(ShortcutTest, ResetToFactoryIsSilentWhenNothingChanged) {
    KeyboardShortcut* shortcut = make("Save", "⌘S");
    // Both observers share this counter, so zero after a reset means that neither the saved
    // settings nor the characters were announced.
    int notices = 0;
    auto saved = kit::observe(shortcut, "savedSettings", {}, [&](const kit::KeyValueChange&) { ++notices; });
    auto characters = kit::observe(shortcut, "characters", {}, [&](const kit::KeyValueChange&) { ++notices; });
    shortcut->resetToFactorySettings();
    EXPECT_EQ(notices, 0);
    setAndSave(shortcut, "⌘⇧S");
    EXPECT_TRUE(shortcut->hasCustomSettings());
    // Saving the custom binding has already raised the count, which must restart so that only the
    // reset is measured.
    notices = 0;
    shortcut->resetToFactorySettings();
    EXPECT_GT(notices, 0);
    EXPECT_FALSE(shortcut->hasCustomSettings());
    EXPECT_EQ(shortcut->savedShortcutString(), "⌘S");
}

TEST_F(ShortcutTest, ConflictsFollowSavedStrings) {
    KeyboardShortcut* a = make("Alpha", "⌘A");
    KeyboardShortcut* b = make("Beta", "⌘B");
    KeyboardShortcut* none = make("None", "");
    KeyboardShortcut* elsewhere = make("Elsewhere", "⌘B", &otherContext);
    int shortcutStringNotices = 0;
    auto token = kit::observe(a, "shortcutString", {}, [&](const kit::KeyValueChange&) { ++shortcutStringNotices; });

    struct Step {
        KeyboardShortcut* shortcut;
        QString archive;
        bool aConflicts, bConflicts, contextConflict;
    } steps[] = {
        {a, "⌘B", true, true, true},   // same key in one context
        {a, "⌘A", false, false, false}, // changed back
        {none, "", false, false, false}, // no key is never indexed
        {b, "⌘A", true, true, true},
        {b, "⌘B", false, false, false},
    };
    for (const Step& step : steps) {
        setAndSave(step.shortcut, step.archive);
        EXPECT_EQ(a->hasConflictsInContext(), step.aConflicts) << step.archive.toStdString();
        EXPECT_EQ(b->hasConflictsInContext(), step.bConflicts) << step.archive.toStdString();
        EXPECT_EQ(context.contextHasConflict(), step.contextConflict) << step.archive.toStdString();
        EXPECT_FALSE(elsewhere->hasConflictsInContext());
        EXPECT_FALSE(otherContext.contextHasConflict());
    }
    EXPECT_TRUE(context.shortcutsForString("").isEmpty());
    EXPECT_GT(shortcutStringNotices, 0);

    // The warning, byte for byte, and its mark on the shortcut's text.
    setAndSave(a, "⌘B");
    // Beta has held ⌘B since the last step and Alpha joins it now, so the list is not
    // alphabetical. The literals are split after \xA0 because a hex escape takes in all hex digits
    // that follow, and "Be" or "A" would become part of it.
    EXPECT_EQ(a->localizedWarning(), QString::fromUtf8("⚠️ The following items share this keyboard shortcut:\n\n"
                                                       "•\xC2\xA0" "Beta\n•\xC2\xA0" "Alpha\n"));
    EXPECT_EQ(a->shortcutString(), QString::fromUtf8("⚠️⌘B"));
    EXPECT_EQ(none->localizedWarning(), QString());

    // A key recorded from the keyboard against a shipped binding of the same key.
    KeyboardShortcut* recordedK = make("Recorded", "");
    make("Shipped", "⌘K");
    SRShortcut recorded;
    recorded.modifierFlags = SRCommandModifierFlag;
    // Uses the transformer's own text for the key, so the test fails if its form, for example its
    // letter case, differs from the one the shipped "⌘K" is indexed under.
    recorded.charactersIgnoringModifiers = SRKeyCodeTransformer::shared().transformedValue(SRKeyCodeK);
    recordedK->setShortcutRecorderSettings(recorded);
    recordedK->save();
    EXPECT_TRUE(recordedK->hasConflictsInContext());
}

TEST_F(ShortcutTest, ArchivesLoadAndWriteOnlyCustomisations) {
    KeyboardShortcut* open = make("Open", "⌘O");
    KeyboardShortcut* save = make("Save", "⌘S");
    KeyboardShortcut* print = make("Print", "⌘P");
    setAndSave(save, "⌘⇧S");

    // Loading replaces the whole state: Save loses its earlier ⌘⇧S even though its entry is no
    // string. "Gone" matches no shortcut and does not come back in the written archive.
    context.setArchiveDictionary({{"Open", "⌘⌥O"}, {"Print", ""}, {"Gone", "⌘G"}, {"Save", 7}});
    EXPECT_EQ(open->savedShortcutString(), "⌥⌘O");
    EXPECT_EQ(save->savedShortcutString(), "⌘S"); // reset, and its value skipped
    EXPECT_EQ(print->characters(), std::nullopt);
    const QVariantMap written = context.archiveDictionary();
    // An empty string is a customisation too: it records that Print has no key, unlike its factory
    // ⌘P. Modifiers are written in a fixed order, so "⌘⌥O" returns as "⌥⌘O".
    EXPECT_EQ(written, (QVariantMap{{"Open", "⌥⌘O"}, {"Print", ""}}));

    context.setArchiveDictionary({{"Open", "⌘O"}, {"Print", QVariantList{}}});
    EXPECT_TRUE(context.archiveDictionary().isEmpty()); // an entry equal to its factory setting is dropped
    context.setArchiveDictionary(written);
    EXPECT_EQ(context.archiveDictionary(), written);

    // "archiveDictionaries" is announced around each saved change.
    int announced = 0;
    auto token = kit::observe(&context, "archiveDictionaries", {}, [&](const kit::KeyValueChange&) { ++announced; });
    setAndSave(open, "⌘1");
    // One notice for setting and saving together.
    EXPECT_EQ(announced, 1);
}

TEST_F(ShortcutTest, TheFirstClaimantOwnsAnIdentifier) {
    // Shortcuts whose identifier is their name: a later one with the same name is neither written nor loaded.
    KeyboardShortcut* first = make("Show", "⌘1");
    KeyboardShortcut* second = make("Show", "⌘2");
    context.setArchiveDictionary({{"Show", "⌘3"}});
    EXPECT_EQ(first->savedShortcutString(), "⌘3");
    // Still its factory binding: the entry for "Show" went to the first shortcut alone.
    EXPECT_EQ(second->savedShortcutString(), "⌘2");
    // The second one renamed does not take the first one's entry with it.
    second->setName("Hide");
    // Hide is missing because ⌘2 is its factory setting; it appears once ⌘4 is saved.
    EXPECT_EQ(context.archiveDictionary(), (QVariantMap{{"Show", "⌘3"}}));
    setAndSave(second, "⌘4");
    EXPECT_EQ(context.archiveDictionary(), (QVariantMap{{"Show", "⌘3"}, {"Hide", "⌘4"}}));
    // A shortcut destroyed leaves its context.
    shortcuts.erase(shortcuts.begin());
    EXPECT_EQ(context.archiveDictionary(), (QVariantMap{{"Hide", "⌘4"}}));
}

TEST_F(ShortcutTest, TheOldestFormServesBothContexts) {
    KeyboardShortcut* menu = make("New", "⌘N");
    KeyboardShortcut* outline = make("indent", "⌘]", &otherContext);
    // A list of id and shortcut pairs that does not say which context an id belongs to. Both
    // contexts get the same list and each takes the ids it knows; the unknown id and the entry
    // that is no map are passed over.
    const QVariantList old{
        QVariantMap{{"id", "New"}, {"shortcut", QVariantMap{{"characters", "M"}, {"keyFlags", 0x100000}}}},
        QVariantMap{{"id", "indent"}, {"shortcut", QVariantMap{{"characters", "I"}, {"keyFlags", 0x140000}}}},
        QVariantMap{{"id", "unknown"}, {"shortcut", QVariantMap{{"characters", "U"}}}},
        QVariant(42),
    };
    context.setOldArchiveDictionaries(old);
    otherContext.setOldArchiveDictionaries(old);
    EXPECT_EQ(menu->savedShortcutString(), "⌘M");
    // 0x140000 is command (0x100000) plus control (0x40000), written with control first.
    EXPECT_EQ(outline->savedShortcutString(), "⌃⌘I");
}

} // namespace
