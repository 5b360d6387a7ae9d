/*
 * Builds small menus and a set of outline bindings, turns them into shortcut nodes and checks what
 * those nodes report and write back. The menu tests share a fixture that installs its menu as the
 * application's main menu; each walks it afresh and reaches items by their position in the
 * resulting tree. A recorded key goes in through setArchiveString and reaches the menu item or
 * outline view on save, so the order of record, save, revert and reset matters. The outline test
 * works on bindings held statically by TLOutlineView.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutContext.h"
#include "App/KeyboardShortcuts/MenuKeyboardShortcut.h"
#include "App/KeyboardShortcuts/OutlineKeyboardShortcut.h"
#include "Frameworks/ShortcutRecorder/SRKeyBinding.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Tests/Support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<kit::KeyboardLayoutProvider> usLayout() {
    return std::shared_ptr<kit::KeyboardLayoutProvider>(kit::KeyboardLayout::fromNames(QStringLiteral("us")));
}

// The parent item gets an empty action, as it only carries the submenu. The returned pointer is
// borrowed: the menu is handed to the item and nothing here deletes it.
kit::Menu* addSubmenu(kit::Menu* parent, const kit::MenuItemTitle& title) {
    kit::MenuItem* item = parent->addItem(title, QString());
    auto* menu = new kit::Menu(title.title);
    item->setSubmenu(menu);
    return menu;
}

// Answers null for a node whose shortcut is empty or of another kind, so a wrong index into the
// tree shows up as a null pointer.
MenuKeyboardShortcut* menuShortcut(const KeyboardShortcutNode& node) {
    return dynamic_cast<MenuKeyboardShortcut*>(node.shortcut.get());
}

class MenuShortcuts : public ::testing::Test {
protected:
    // Declared first so that the layout is in force before the menu is built and is released after
    // the menu and context are gone.
    test::KeyboardLayoutScope layout{usLayout()};
    std::unique_ptr<kit::Menu> main = std::make_unique<kit::Menu>(QStringLiteral("Main Menu"));
    KeyboardShortcutContext context;
    kit::Menu* file = nullptr;
    kit::MenuItem* hiddenParentItem = nullptr;

    void SetUp() override {
        // Titles shown in another language than the one they were written in.
        file = addSubmenu(main.get(), {QStringLiteral("Fichier"), QStringLiteral("File")});
        // The first title is the one shown and the second the one used for the archive identifier,
        // so this item is named "Nouveau" but filed as "File ▸ New".
        file->addItem(kit::MenuItemTitle{QStringLiteral("Nouveau"), QStringLiteral("New")}, "newDocument:", "n");
        file->addSeparatorItem();
        // The capital letter stands for Shift: "S" yields flags 0x120000 where "n" yields
        // 0x100000.
        file->addItem(QStringLiteral("Save As…"), "saveDocumentAs:", "S");
        kit::Menu* recent = addSubmenu(file, {QStringLiteral("Open Recent"), {}});
        recent->addItem(QStringLiteral("Clear Menu"), "clearRecentDocuments:");
        // The represented object sits on the item that owns the submenu and holds a null pointer,
        // yet the walk is expected to drop the whole submenu, including the eligible-looking
        // "Clear Menu".
        recent->itemInSupermenu()->setRepresentedObject(QVariant::fromValue(nullptr));
        // A submenu whose one item has no action must not leave an empty group behind.
        kit::Menu* empty = addSubmenu(file, {QStringLiteral("Empty"), {}});
        empty->addItem(QStringLiteral("Nothing to do"), QString());
        file->addItem(QStringLiteral("No Action"), QString(), "x");
        file->addItem(QStringLiteral("A Document"), "openListedDocument:")->setRepresentedObject(QStringLiteral("a"));
        // A keypad key stays in the list, but its shortcut reads as having no characters and no
        // flags.
        kit::MenuItem* keypad = file->addItem(QStringLiteral("Keypad"), "keypad:", "1");
        keypad->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::KeypadModifier);
        kit::Menu* sub = addSubmenu(file, {QStringLiteral("Submenu"), {}});
        sub->addItem(QStringLiteral("Item"), "item:", "i")->setKeyEquivalentModifierMask(Qt::ControlModifier |
                                                                                         Qt::AltModifier);
        hiddenParentItem = sub->itemInSupermenu();
        kit::Application::shared().setMainMenu(main.get());
    }
    // The application is given a plain pointer to the menu, so it must let go before the fixture's
    // members are destroyed.
    void TearDown() override { kit::Application::shared().setMainMenu(nullptr); }
};

TEST_F(MenuShortcuts, TheWalkKeepsEligibleItemsWithTheirUntranslatedPaths) {
    // The root menu gives neither a node nor a path element: the single top node is the File menu,
    // and identifiers start with "File".
    const std::vector<KeyboardShortcutNode> nodes = MenuKeyboardShortcut::shortcutsForMenu(main.get(), &context);
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_TRUE(nodes[0].isGroup());
    EXPECT_EQ(nodes[0].name, "Fichier");
    const auto& items = nodes[0].children;
    struct Expected {
        const char* name;
        const char* identifier;
        std::optional<QString> characters;
        quint32 flags;
    } expected[] = {
        {"Nouveau", "File ▸ New", QStringLiteral("N"), 0x100000},
        {"Save As…", "File ▸ Save As…", QStringLiteral("S"), 0x120000},
        {"Keypad", "File ▸ Keypad", std::nullopt, 0},
    };
    // Four survive: three items and the Submenu group. The separator, Open Recent, Empty, No
    // Action and A Document are left out.
    ASSERT_EQ(items.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        MenuKeyboardShortcut* shortcut = menuShortcut(items[i]);
        ASSERT_TRUE(shortcut);
        EXPECT_EQ(shortcut->name(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(shortcut->archiveIdentifier(), QString::fromUtf8(expected[i].identifier));
        EXPECT_EQ(shortcut->characters(), expected[i].characters) << expected[i].name;
        EXPECT_EQ(shortcut->keyFlags(), expected[i].flags) << expected[i].name;
        EXPECT_FALSE(shortcut->hasCustomSettings());
    }
    ASSERT_TRUE(items[3].isGroup());
    ASSERT_EQ(items[3].children.size(), 1u);
    MenuKeyboardShortcut* deep = menuShortcut(items[3].children[0]);
    // Where no untranslated title was given, the shown title fills that place in the path.
    EXPECT_EQ(deep->archiveIdentifier(), "File ▸ Submenu ▸ Item");
    EXPECT_EQ(deep->archiveString(), "⌥⌘I");
}

// Follows one item through the cycle: Ctrl+N at first, Ctrl+Shift+K once saved, the same after an
// unsaved ⌘J is reverted, and Ctrl+N again after the reset. ⌘ corresponds to Qt's ControlModifier
// here.
TEST_F(MenuShortcuts, SavingWritesTheKeyBackIntoTheItem) {
    const auto nodes = MenuKeyboardShortcut::shortcutsForMenu(main.get(), &context);
    MenuKeyboardShortcut* newItem = menuShortcut(nodes[0].children[0]);
    kit::MenuItem* item = newItem->menuItem();
    newItem->setArchiveString("⌘⇧K");
    EXPECT_EQ(item->keyEquivalent(), "n"); // recording alone changes nothing
    newItem->save();
    EXPECT_EQ(item->keySequence(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_K));
    newItem->setArchiveString("⌘J");
    // Revert goes back to the last saved key, not to the factory one.
    newItem->revert();
    EXPECT_EQ(item->keySequence(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_K));
    // The reset reaches the item without a separate save.
    newItem->resetToFactorySettings();
    EXPECT_EQ(item->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
}

TEST_F(MenuShortcuts, WarningsAndAvailability) {
    const auto nodes = MenuKeyboardShortcut::shortcutsForMenu(main.get(), &context);
    MenuKeyboardShortcut* shortcut = menuShortcut(nodes[0].children[0]);
    MenuKeyboardShortcut* other = menuShortcut(nodes[0].children[1]);
    const QString noModifier = QStringLiteral(
        "⚠️ This menu shortcut does not have any modifier keys, so it may not always be available.");
    // A $ prefix does not count as a modifier for this warning, while ⌘, ⌃ or ⌥ alone is enough.
    // Arrow and function keys are exempt, and so is an empty shortcut.
    struct Case {
        QString archive;
        bool warns;
    } cases[] = {
        {"$K", true}, {"K", true}, {"⌘K", false}, {"⌃K", false}, {"⌥K", false},
        {QString(QChar(0xF701)), false},           // Down
        {QString(QChar(0xF704 + 4)), false},       // F5
        {"", false},
    };
    for (const Case& c : cases) {
        shortcut->setArchiveString(c.archive);
        shortcut->save();
        // The whole text is compared, so a different warning, or this one with another appended,
        // would count as not warning.
        EXPECT_EQ(shortcut->localizedWarning() == noModifier, c.warns) << c.archive.toStdString();
    }
    // Giving two items the same bare key makes both warnings apply at once; the missing modifier
    // comes first and the conflict follows after a blank line.
    shortcut->setArchiveString("K");
    shortcut->save();
    other->setArchiveString("K");
    other->save();
    EXPECT_TRUE(shortcut->localizedWarning().startsWith(noModifier + "\n\n⚠️ The following items share"));
    EXPECT_TRUE(shortcut->shortcutString().startsWith(QStringLiteral("⚠️")));

    // An item is available while it and its parents are visible and its menu is the installed main
    // menu. Each condition is broken in turn, and the hidden item is shown again first so that the
    // last check depends on the main menu alone.
    EXPECT_TRUE(shortcut->isAvailable());
    shortcut->menuItem()->setHidden(true);
    EXPECT_FALSE(shortcut->isAvailable());
    EXPECT_NE(shortcut->textColor(), other->textColor());
    shortcut->menuItem()->setHidden(false);
    MenuKeyboardShortcut* deep = menuShortcut(nodes[0].children[3].children[0]);
    EXPECT_TRUE(deep->isAvailable());
    hiddenParentItem->setHidden(true);
    EXPECT_FALSE(deep->isAvailable());
    kit::Application::shared().setMainMenu(nullptr);
    EXPECT_FALSE(shortcut->isAvailable());
}

TEST_F(MenuShortcuts, TwoItemsWithOnePathAreNamedInTheLog) {
    file->addItem(QStringLiteral("Save As…"), "saveCopyAs:");
    // The handler must be a plain function pointer, so its lambda cannot capture and the list has
    // to be static. It keeps its contents between runs, hence the clear.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });
    const auto nodes = MenuKeyboardShortcut::shortcutsForMenu(main.get(), &context);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("File ▸ Save As…"));
}

TEST(OutlineShortcuts, DefaultsAreInstalledAndFollowedBothWays) {
    test::KeyboardLayoutScope layout(usLayout());
    const QHash<QString, QString> defaults = TLOutlineView::defaultKeyboardShortcutBindings();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // Each default must survive the trip from portable text to glyphs and back unchanged, or
        // saving an untouched binding could alter it.
        const QString glyphs = SRKeyBinding::glyphStringFromPortableText(it.value());
        EXPECT_FALSE(glyphs.isEmpty()) << it.value().toStdString();
        EXPECT_EQ(SRKeyBinding::portableTextFromGlyphString(glyphs), it.value());
    }

    KeyboardShortcutContext context;
    // Clearing one binding beforehand shows that building the nodes installs the defaults: the
    // loop below expects "indent" to have its default back.
    TLOutlineView::setKeyboardShortcut(QString(), QStringLiteral("indent"));
    const auto nodes = OutlineKeyboardShortcut::outlineShortcutsForContext(&context);
    ASSERT_EQ(int(nodes.size()), TLOutlineView::keyboardShortcutIdentifiers().size());
    auto* indent = dynamic_cast<OutlineKeyboardShortcut*>(nodes[0].shortcut.get());
    ASSERT_TRUE(indent);
    EXPECT_EQ(indent->archiveIdentifier(), "indent");
    EXPECT_EQ(indent->name(), TLOutlineView::localizedNameForKeyboardShortcutIdentifier("indent"));
    // An identifier without a default is expected to be bound to an empty string, which is what
    // the hash answers for a missing key.
    for (const QString& identifier : TLOutlineView::keyboardShortcutIdentifiers())
        EXPECT_EQ(TLOutlineView::keyboardShortcutForIdentifier(identifier), defaults.value(identifier));

    indent->setArchiveString("⌘⌥I");
    indent->save();
    EXPECT_EQ(TLOutlineView::keyboardShortcutForIdentifier("indent"), "Ctrl+Alt+I");
    // An empty key is a setting of its own: it unbinds the command and does not fall back to the
    // default until the reset.
    indent->setArchiveString("");
    indent->save();
    EXPECT_EQ(TLOutlineView::keyboardShortcutForIdentifier("indent"), "");
    indent->resetToFactorySettings();
    EXPECT_EQ(TLOutlineView::keyboardShortcutForIdentifier("indent"), defaults.value("indent"));

    // With an empty default there are no characters at all, rather than an empty string, and no
    // flags.
    OutlineKeyboardShortcut withoutDefault;
    withoutDefault.setDefaultKeyShortcut(QString());
    EXPECT_EQ(withoutDefault.characters(), std::nullopt);
    EXPECT_EQ(withoutDefault.keyFlags(), 0u);
}

} // namespace
