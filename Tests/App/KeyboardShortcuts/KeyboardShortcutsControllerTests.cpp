/*
 * Checks how the shortcuts controller combines stored settings, built-in sets from a bundle and
 * the factory keys of a menu, and what it writes back. A controller test stores its settings first
 * and then calls launch(), which builds the controller and runs one event pass to let the deferred
 * write happen. Later edits show in the controller at once and reach the CustomShortcuts setting
 * on the next pass. The outline view's bindings are static and outlive a test, so TearDown puts
 * the defaults back.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutContext.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsController.h"
#include "App/KeyboardShortcuts/MenuKeyboardShortcut.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Menu.h"
#include "Tests/Support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The stored form when no shortcut differs from its factory key: both sections are present, both
// empty.
const QVariantMap EmptyArchive{{"menu", QVariantMap()}, {"outline", QVariantMap()}};

// A failed ASSERT returns from this helper only; the caller records the failure and carries on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A main menu, a bundle with three set resources and a settings file of their own.
class ShortcutsControllerTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, which keeps the US layout in force as long as the
    // other members exist.
    test::KeyboardLayoutScope layout{
        std::shared_ptr<kit::KeyboardLayoutProvider>(kit::KeyboardLayout::fromNames(QStringLiteral("us")))};
    QTemporaryDir dir;
    std::unique_ptr<kit::UserDefaults> defaults;
    std::shared_ptr<kit::Bundle> bundle;
    std::unique_ptr<kit::Menu> main = std::make_unique<kit::Menu>(QStringLiteral("Main Menu"));

    void SetUp() override {
        defaults = std::make_unique<kit::UserDefaults>(dir.filePath("defaults.conf"));
        const QString resources = dir.filePath("Bundle/Resources");
        QDir().mkpath(resources);
        writeFile(dir.filePath("Bundle/Info.json"), R"({"CFBundleIdentifier": "org.tandrel.tests"})");
        const QVariantMap laptop{{"localizedName", "Laptop"},
                                 {"menu", QVariantMap{{"File ▸ New", "⌘⌥N"}}},
                                 {"outline", QVariantMap{{"indent", "⌘⇧I"}}}};
        writeFile(resources + "/Laptop.korvel-shortcuts", kit::PropertyList::write(laptop, kit::PropertyList::Format::XML));
        writeFile(resources + "/Default.korvel-shortcuts", kit::PropertyList::write(laptop, kit::PropertyList::Format::XML));
        // This file is XML cut off inside a key, and the next is a valid property list whose root
        // is an array. BuiltInSetsAndTheTree expects neither to appear among the set names.
        writeFile(resources + "/Broken.korvel-shortcuts", "<plist><dict><key>menu");
        writeFile(resources + "/List.korvel-shortcuts",
                  kit::PropertyList::write(QVariantList{1, 2}, kit::PropertyList::Format::XML));
        bundle = kit::Bundle::bundleWithPath(dir.filePath("Bundle"));
        ASSERT_TRUE(bundle);
        makeMenu();
    }
    // The menu as the program loads it: its key equivalents are the factory settings.
    void makeMenu() {
        // A controller changes the key equivalents of the items it is given, so a test that
        // launches again needs a new menu. The earlier controller must be gone by then, because it
        // was handed a raw pointer to the old one.
        main = std::make_unique<kit::Menu>(QStringLiteral("Main Menu"));
        auto* item = main->addItem(QStringLiteral("File"), QString());
        auto* file = new kit::Menu(QStringLiteral("File"));
        item->setSubmenu(file);
        file->addItem(QStringLiteral("New"), "newDocument:", "n");
        file->addItem(QStringLiteral("Open…"), "openDocument:", "o");
    }
    void TearDown() override {
        for (const QString& identifier : TLOutlineView::keyboardShortcutIdentifiers())
            TLOutlineView::setKeyboardShortcut(TLOutlineView::defaultKeyboardShortcutBindings().value(identifier),
                                               identifier);
    }

    std::unique_ptr<KeyboardShortcutsController> launch() {
        auto controller = std::make_unique<KeyboardShortcutsController>(main.get(), *defaults, bundle);
        // Without this pass LaunchScenarios would read back the values it had stored itself, not
        // the controller's.
        QCoreApplication::processEvents();
        return controller;
    }
    kit::MenuItem* newItem() const { return main->itemAtIndex(0)->submenu()->itemAtIndex(0); }
    // A missing value, or one that is not a dictionary, reads as an empty map.
    QVariantMap stored() const { return defaults->value("CustomShortcuts").toMap(); }
};

TEST_F(ShortcutsControllerTest, BuiltInSetsAndTheTree) {
    auto controller = launch();
    EXPECT_EQ(controller->builtinSetNames(), (QStringList{"Default", "Laptop"}));
    const QVariantMap defaultSet = controller->builtinSetsArchive().value("Default").toMap();
    // The Default resource written in SetUp has no tools section, so the built-in Default is more
    // than a copy of that file.
    EXPECT_TRUE(defaultSet.contains("tools"));
    const auto& tree = controller->shortcuts();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].name, "OUTLINE");
    EXPECT_EQ(tree[1].name, "MENUS");
    EXPECT_EQ(int(tree[0].children.size()), TLOutlineView::keyboardShortcutIdentifiers().size());
    const auto withKeys = controller->shortcutsMatchingPredicate(
        [](const KeyboardShortcut& shortcut) { return shortcut.characters().has_value(); });
    for (const auto& shortcut : withKeys)
        EXPECT_TRUE(shortcut); // leaves only: groups have no shortcut
    // The two extra leaves are New and Open… from makeMenu(). The sum also requires that every
    // outline command has a key by default.
    EXPECT_EQ(withKeys.size(), tree[0].children.size() + 2);
}

TEST_F(ShortcutsControllerTest, LaunchScenarios) {
    struct Case {
        const char* what;
        QVariantMap values;
        QString expectedNew; // the archive string of File ▸ New in force
    };
    // The oldest form is a list of records, not a dictionary with sections. Characters M with
    // flags 0x100000 must come out as ⌘M.
    const QVariantList oldForm{
        QVariantMap{{"id", "File ▸ New"}, {"shortcut", QVariantMap{{"characters", "M"}, {"keyFlags", 0x100000}}}}};
    // The two sets give File ▸ New different keys, so the key found in force tells which source
    // was used.
    const QVariantMap setA{{"menu", QVariantMap{{"File ▸ New", "⌘A"}}}};
    const QVariantMap setB{{"menu", QVariantMap{{"File ▸ New", "⌘B"}}}};
    // An active built-in set beats CustomShortcuts, and a named custom set beats it too if
    // KeyboardShortcutSets holds it. Mine is not held there, so its keys come from
    // CustomShortcuts. The bundle spells Laptop's key ⌘⌥N, but archiveString() puts the modifiers
    // in its own order, hence ⌥⌘N.
    const Case cases[] = {
        {"nothing stored", {}, "⌘N"},
        {"custom set with the oldest form", {{"ActiveKeyboardShortcutSet", "Mine"}, {"CustomShortcuts", oldForm}}, "⌘M"},
        {"built-in set active", {{"ActiveKeyboardShortcutSet", "Laptop"}, {"CustomShortcuts", setA}}, "⌥⌘N"},
        {"-v2 wins", {{"ActiveKeyboardShortcutSet", "Mine"}, {"ActiveKeyboardShortcutSet-v2", "Laptop"},
                      {"CustomShortcuts", setA}}, "⌥⌘N"},
        {"custom set B in force, CustomShortcuts still A's",
         {{"ActiveKeyboardShortcutSet", "B"}, {"KeyboardShortcutSets", QVariantMap{{"A", setA}, {"B", setB}}},
          {"CustomShortcuts", setA}}, "⌘B"},
        {"a damaged value", {{"CustomShortcuts", "garbage"}}, "⌘N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own settings file, so nothing stored by an earlier case leaks in. The
        // description becomes part of the file name and must not contain a slash.
        defaults = std::make_unique<kit::UserDefaults>(dir.filePath(QString("defaults-%1.conf").arg(c.what)));
        makeMenu();
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            defaults->setValue(it.key(), it.value());
        auto controller = launch();
        auto* shortcut = dynamic_cast<MenuKeyboardShortcut*>(
            controller->shortcutsMatchingPredicate([](const KeyboardShortcut& s) { return s.name() == "New"; })[0]
                .get());
        ASSERT_TRUE(shortcut);
        EXPECT_EQ(shortcut->archiveString(), c.expectedNew);
        // What is in force is written back in the dictionary form after the first pass.
        const QVariantMap written = stored();
        // A shortcut at its factory key is left out of the archive, so a missing entry counts as
        // ⌘N here.
        EXPECT_EQ(written.value("menu").toMap().value("File ▸ New", "⌘N").toString(), c.expectedNew);
        EXPECT_TRUE(written.contains("outline"));
    }
}

TEST_F(ShortcutsControllerTest, AFreshUserGetsFactorySettingsWrittenOnce) {
    auto controller = launch();
    EXPECT_EQ(stored(), EmptyArchive);
    EXPECT_EQ(newItem()->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
    EXPECT_FALSE(controller->conflictExists());
}

TEST_F(ShortcutsControllerTest, EditsAreWrittenOncePerPassAndAppliedSetsNotAtAll) {
    auto controller = launch();
    int writes = 0;
    // The observer is added after launch(), so the controller's first write is not counted.
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("UserDefaultsDidChangeNotification"), nullptr, [&](const kit::Notification&) { ++writes; });
    // The outline group comes first in the tree, so leaves 0 and 1 are both outline commands.
    // Giving both ⌘1 makes the conflict and puts two entries in the outline section.
    auto leaves = controller->shortcutsMatchingPredicate([](const KeyboardShortcut&) { return true; });
    leaves[0]->setArchiveString("⌘1");
    leaves[0]->save();
    leaves[1]->setArchiveString("⌘1");
    leaves[1]->save();
    EXPECT_TRUE(controller->conflictExists());
    QCoreApplication::processEvents();
    // Two saves before the event pass are merged into one write.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored().value("outline").toMap().size(), 2);

    writes = 0;
    // Applying a whole set changes the menu and the outline view but must not write to the
    // settings. It also replaces both ⌘1 edits, which ends the conflict.
    controller->setArchivedShortcutsDictionary(controller->builtinSetsArchive().value("Laptop").toMap());
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(controller->conflictExists());
    // ⌘ becomes Qt's Control and ⌥ becomes Alt, so Laptop's ⌘⌥N is Ctrl+Alt+N.
    EXPECT_EQ(newItem()->keySequence(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_N));
    EXPECT_EQ(TLOutlineView::keyboardShortcutForIdentifier("indent"), "Ctrl+Shift+I");
}

TEST_F(ShortcutsControllerTest, NestedValuesReadBackAsWritten) {
    const QVariantMap sets{{"A", QVariantMap{{"menu", QVariantMap{{"File ▸ New", "⌘⇧N"}}}, {"outline", QVariantMap()}}}};
    defaults->setValue("KeyboardShortcutSets", sets);
    ASSERT_TRUE(defaults->synchronize());
    // A second object on the same file makes the comparison cover what was saved, not what the
    // first object holds in memory.
    kit::UserDefaults reread(dir.filePath("defaults.conf"));
    EXPECT_EQ(reread.value("KeyboardShortcutSets").toMap(), sets);
}

} // namespace
