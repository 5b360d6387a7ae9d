/*
 * Drives the shortcuts window through its sets, dialogs, undo, filter and key recorder. A test
 * stores its settings, then open() builds the controller and the window over it. A recorded key
 * goes from the shortcut to the controller, which reports it on the next event pass; the window
 * then updates the active custom set or makes a custom copy of a built-in one. Answers to dialogs
 * are queued in the responder before the action that asks, and settle() lets the dialogs finish.
 * The window points to the controller, so it has to be destroyed first.
 */
#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutTableCellView.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsController.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsListModel.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsWindowController.h"
#include "App/KeyboardShortcuts/MenuKeyboardShortcut.h"
#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"
#include "Tests/Support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <linux/input-event-codes.h>

namespace {

// Key code 38 is J in the Mac virtual key numbering, the one in which the recorder test expects 40
// for K. It is not the Linux code of the key.
const SRShortcut commandJ{38, SRCommandModifierFlag, QStringLiteral("j"), QStringLiteral("j")};

// WriteOnly empties an existing file, so a test can write the same set file again with other
// contents.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray plist(const QVariant& value) {
    return kit::PropertyList::write(value, kit::PropertyList::Format::XML);
}

// A main menu with File ▸ New and File ▸ Open…, a bundle with the built-in set "Laptop", a settings file of its own,
// and the window over them.
class ShortcutsWindowTest : public ::testing::Test {
protected:
    test::KeyboardLayoutScope layout{
        std::shared_ptr<kit::KeyboardLayoutProvider>(kit::KeyboardLayout::fromNames(QStringLiteral("us")))};
    QTemporaryDir dir;
    std::unique_ptr<kit::UserDefaults> defaults;
    std::shared_ptr<kit::Bundle> bundle;
    // The controller is given a raw pointer to this menu, and the window one to the controller.
    // Members are destroyed in reverse order, so keep these three in this order.
    std::unique_ptr<kit::Menu> main;
    std::unique_ptr<KeyboardShortcutsController> controller;
    std::unique_ptr<KeyboardShortcutsWindowController> window;
    kit::TestResponder responder;

    void SetUp() override {
        // Copies of built-in sets are named after the user; a fixed name makes the expected titles
        // the same on every machine.
        KeyboardShortcutsWindowController::setFullUserNameForTesting(QStringLiteral("Jane Doe"));
        defaults = std::make_unique<kit::UserDefaults>(dir.filePath("defaults.conf"));
        QDir().mkpath(dir.filePath("Bundle/Resources"));
        writeFile(dir.filePath("Bundle/Info.json"), R"({"CFBundleIdentifier": "org.tandrel.tests"})");
        // Laptop is the one set in the bundle. The Default that the tests find in the pop-up does
        // not come from a resource here.
        writeFile(dir.filePath("Bundle/Resources/Laptop.korvel-shortcuts"),
                  plist(QVariantMap{{"localizedName", "Laptop"}, {"menu", QVariantMap{{"File ▸ New", "⌘⌥N"}}}}));
        bundle = kit::Bundle::bundleWithPath(dir.filePath("Bundle"));
        main = std::make_unique<kit::Menu>(QStringLiteral("Main Menu"));
        auto* item = main->addItem(QStringLiteral("File"), QString());
        auto* file = new kit::Menu(QStringLiteral("File"));
        item->setSubmenu(file);
        file->addItem(QStringLiteral("New"), "newDocument:", "n");
        file->addItem(QStringLiteral("Open…"), "openDocument:", "o");
    }
    void TearDown() override {
        // The window goes first because it holds a raw pointer to the controller. The user name
        // and the outline bindings are static, so they are put back for the next test.
        window.reset();
        controller.reset();
        KeyboardShortcutsWindowController::setFullUserNameForTesting(QString());
        for (const QString& identifier : TLOutlineView::keyboardShortcutIdentifiers())
            TLOutlineView::setKeyboardShortcut(TLOutlineView::defaultKeyboardShortcutBindings().value(identifier),
                                               identifier);
    }
    void open() {
        // Settings that a test wants to be read at start must be stored before this call. When
        // open() is called again, window and controller must have been reset, or this assignment
        // would destroy a controller that the old window still points to.
        controller = std::make_unique<KeyboardShortcutsController>(main.get(), *defaults, bundle);
        // Lets the controller's first write happen before the window exists, so the window does
        // not meet it as an edit.
        QCoreApplication::processEvents();
        window = std::make_unique<KeyboardShortcutsWindowController>(controller.get(), defaults.get());
        ASSERT_TRUE(window->window());
    }
    kit::MenuItem* menuItem(int index) const { return main->itemAtIndex(0)->submenu()->itemAtIndex(index); }
    std::shared_ptr<KeyboardShortcut> menuShortcut(int index) const {
        // The groups are told apart by shape, not by name: the outline group holds shortcuts
        // directly, while the menus group holds one group per menu. The first such subgroup is
        // File, so index 0 is New and 1 is Open…. The index is not checked against the range.
        for (const KeyboardShortcutNode& group : controller->shortcuts())
            if (!group.children.empty() && group.children[0].isGroup())
                return group.children[0].children[size_t(index)].shortcut;
        return nullptr;
    }
    // Records a key for File ▸ New as the recorder does, and lets the controller write its burst.
    void record(const SRShortcut& shortcut, int index = 0) {
        menuShortcut(index)->setShortcutRecorderSettings(shortcut);
        menuShortcut(index)->save();
        // The window reacts to an edit when the controller writes it, so active() and sets() show
        // the result only after this pass.
        QCoreApplication::processEvents();
    }
    QVariantMap sets() const { return defaults->value("KeyboardShortcutSets").toMap(); }
    QString active() const { return window->activeKeyboardShortcutSet(); }
    QStringList popUpTitles() const {
        QStringList titles;
        // A separator counts as an item with an empty title, which is why the expected lists have
        // an empty string between custom and built-in sets.
        for (int i = 0; i < window->keyboardShortcutsPopUpButton()->count(); ++i)
            titles << window->keyboardShortcutsPopUpButton()->itemText(i);
        return titles;
    }
    // An imported set takes its name from the file name without the extension, so
    // Work.tloutline-shortcuts becomes the set Work.
    QUrl setFile(const QString& name, const QVariant& contents) {
        const QString path = dir.filePath(name);
        writeFile(path, plist(contents));
        return QUrl::fromLocalFile(path);
    }
};

TEST_F(ShortcutsWindowTest, EditingABuiltInSetCopiesItUnderTheUsersName) {
    open();
    EXPECT_EQ(active(), "Default");
    // Default is built in and stays as it is; the edit lands in a new custom set, which becomes
    // active.
    record(commandJ);
    EXPECT_EQ(active(), "Jane Doe's Default");
    EXPECT_TRUE(sets().contains("Jane Doe's Default"));
    EXPECT_EQ(sets().value("Jane Doe's Default").toMap().value("menu").toMap().value("File ▸ New"), "⌘J");
    // The copy's name is opened for renaming at once, with the generated name already in the
    // field.
    EXPECT_TRUE(window->isRenamingCustomShortcut());
    EXPECT_EQ(window->renameField()->text(), "Jane Doe's Default");
    EXPECT_EQ(popUpTitles(), QStringList({"Jane Doe's Default", "", "Default", "Laptop"}));
    window->stopRenamingCustomShortcut();

    // Going back to Default must restore ⌘N, which shows that the first edit did not reach the
    // built-in set. The second edit then finds the copy's name taken and adds a 2.
    window->selectShortcuts("Default");
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
    record(commandJ);
    EXPECT_EQ(active(), "Jane Doe's Default 2");
}

TEST_F(ShortcutsWindowTest, EditingACustomSetUpdatesItAndClearsUndo) {
    defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Work", QVariantMap()}});
    defaults->setValue("ActiveKeyboardShortcutSet", "Work");
    open();
    // This import is here to put something on the undo stack. It also makes Other active, so Work
    // has to be selected again before the edit.
    window->importShortcutsFromURLs({setFile("Other.tloutline-shortcuts", QVariantMap())});
    ASSERT_TRUE(window->undoManager()->canUndo());
    window->selectShortcuts("Work");
    record(commandJ);
    EXPECT_EQ(active(), "Work");
    EXPECT_EQ(sets().value("Work").toMap().value("menu").toMap().value("File ▸ New"), "⌘J");
    // An edit to a custom set discards the undo steps recorded before it.
    EXPECT_FALSE(window->undoManager()->canUndo());
}

TEST_F(ShortcutsWindowTest, CustomSetsNamedLikeBuiltInOnesAreRenamedAtSetUp) {
    // A custom set may not share a name with a built-in one. Default is renamed in the same style
    // as a copy, while Mine is free and keeps its name.
    defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Default", QVariantMap{{"menu", QVariantMap()}}},
                                                           {"Mine", QVariantMap()}});
    open();
    EXPECT_EQ(QStringList(sets().keys()), QStringList({"Jane Doe's Default", "Mine"}));
}

TEST_F(ShortcutsWindowTest, ImportConflictAnswers) {
    struct Case {
        int response;
        QStringList expectedSets;
        bool replaced;
    };
    // The three buttons are Replace, Stop and Keep Both. Codes that match no button also need a
    // result: Abort acts as Stop, Continue as Keep Both, and a code beyond the buttons as Replace.
    const QList<Case> cases = {
        {kit::ModalResponse::AlertFirstButton, {"Work"}, true},
        {kit::ModalResponse::AlertFirstButton + 7, {"Work"}, true},
        {kit::ModalResponse::AlertSecondButton, {"Work"}, false},
        {kit::ModalResponse::Abort, {"Work"}, false},
        {kit::ModalResponse::AlertThirdButton, {"Work", "Work 1"}, false},
        {kit::ModalResponse::Continue, {"Work", "Work 1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        // The previous case may have replaced Work or added Work 1, so both settings are stored
        // afresh. The stored Work differs from the imported set, which lets the comparison below
        // detect a replacement.
        defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Work", QVariantMap{{"menu", QVariantMap()}}}});
        defaults->setValue("ActiveKeyboardShortcutSet", "Default");
        open();
        const QVariantMap imported{{"menu", QVariantMap{{"File ▸ Open…", "⌘⇧O"}}}};
        // The answer must be queued before the import, which asks its question as it runs.
        responder.answer(kit::TestAnswer::code(c.response));
        window->importShortcutsFromURLs({setFile("Work.tloutline-shortcuts", imported)});
        responder.settle();
        EXPECT_EQ(responder.last().messageText, "Keyboard Shortcuts name conflict");
        EXPECT_EQ(responder.last().buttons, QStringList({"Replace", "Stop", "Keep Both"}));
        EXPECT_EQ(QStringList(sets().keys()), c.expectedSets);
        // With Keep Both the existing Work stays untouched and the imported contents go to Work 1.
        EXPECT_EQ(sets().value("Work").toMap() == imported, c.replaced);
        // Window before controller, as in TearDown, since the next round calls open() again.
        window.reset();
        controller.reset();
    }
}

TEST_F(ShortcutsWindowTest, KeepBothNumbersEachCopy) {
    defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Work", QVariantMap()}});
    open();
    // In round one Work is taken and the import becomes Work 1. In round two Work and Work 1 are
    // both taken, giving Work 2. Numbering starts at 1 here, but at 2 for copies of built-in sets.
    for (int i = 0; i < 2; ++i) {
        responder.answer(kit::TestAnswer::button("Keep Both"));
        window->importShortcutsFromURLs({setFile("Work.tloutline-shortcuts", QVariantMap())});
        responder.settle();
    }
    EXPECT_EQ(QStringList(sets().keys()), QStringList({"Work", "Work 1", "Work 2"}));
    EXPECT_EQ(active(), "Work 2");
}

TEST_F(ShortcutsWindowTest, ImportingSeveralFilesActivatesTheLastAndUndoesInOneStep) {
    defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Mine", QVariantMap()}});
    defaults->setValue("ActiveKeyboardShortcutSet", "Mine");
    open();
    // Only C binds a key, so ⌘J on File ▸ New proves that the last file was applied as well as
    // made active.
    window->importShortcutsFromURLs(
        {setFile("A.tloutline-shortcuts", QVariantMap()), setFile("B.tloutline-shortcuts", QVariantMap()),
         setFile("C.tloutline-shortcuts", QVariantMap{{"menu", QVariantMap{{"File ▸ New", "⌘J"}}}})});
    responder.settle();
    EXPECT_EQ(QStringList(sets().keys()), QStringList({"A", "B", "C", "Mine"}));
    EXPECT_EQ(active(), "C");
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_J));
    EXPECT_EQ(window->undoManager()->undoMenuItemTitle(), "Undo Import Shortcuts");
    // One undo removes all three sets, makes Mine active again and applies it. Mine is empty, so
    // New returns to ⌘N.
    window->undoManager()->undo();
    EXPECT_EQ(QStringList(sets().keys()), QStringList({"Mine"}));
    EXPECT_EQ(active(), "Mine");
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
    // The whole import was a single step, so nothing is left to undo.
    EXPECT_FALSE(window->undoManager()->canUndo());
}

TEST_F(ShortcutsWindowTest, DamagedSetFilesAreRefusedAndNamed) {
    open();
    // A directory with the extension of a set file: the path exists, yet it cannot be read as a
    // file.
    const QString directory = dir.filePath("Folder.tloutline-shortcuts");
    QDir().mkpath(directory);
    writeFile(dir.filePath("Text.tloutline-shortcuts"), "not a property list");
    // The faults fall into four kinds: the root is not a dictionary, a section is not a
    // dictionary, the text does not parse, or the file cannot be read. Each has its own message,
    // which the alert shows with the file name.
    const QList<QPair<QUrl, QString>> cases = {
        {setFile("List.tloutline-shortcuts", QVariantList{1, 2}), "It does not hold a set of shortcuts."},
        {setFile("String.tloutline-shortcuts", QStringLiteral("menu")), "It does not hold a set of shortcuts."},
        {setFile("Number.tloutline-shortcuts", 7), "It does not hold a set of shortcuts."},
        {setFile("Menu.tloutline-shortcuts", QVariantMap{{"menu", QVariantList{"⌘J"}}}),
         "Its “menu” part is not a list of shortcuts."},
        {QUrl::fromLocalFile(dir.filePath("Text.tloutline-shortcuts")), "It is not a property list."},
        {QUrl::fromLocalFile(directory), "the file could not be read."},
        {QUrl::fromLocalFile(dir.filePath("Missing.tloutline-shortcuts")), "the file could not be read."},
    };
    for (const auto& [url, fault] : cases) {
        SCOPED_TRACE(url.fileName().toStdString());
        // Drops the alerts of earlier cases, so the count of one below covers this import alone.
        responder.clear();
        window->importShortcutsFromURLs({url});
        responder.settle();
        ASSERT_EQ(responder.presentations().size(), 1);
        EXPECT_EQ(responder.last().messageText, "A file could not be imported.");
        EXPECT_TRUE(responder.last().informativeText.contains(url.fileName()));
        EXPECT_TRUE(responder.last().informativeText.contains(fault)) << responder.last().informativeText.toStdString();
        // A refused file leaves no trace: no set is added, the active set stays and no undo step
        // is made.
        EXPECT_TRUE(sets().isEmpty());
        EXPECT_EQ(active(), "Default");
        EXPECT_FALSE(window->undoManager()->canUndo());
    }
}

TEST_F(ShortcutsWindowTest, AValueOfTheWrongTypeIsSkippedWhenTheSetIsApplied) {
    open();
    // The import checks that the menu section is a dictionary but accepts a value of the wrong
    // type inside it. When the set is applied, the 5 is passed over and New keeps ⌘N, while the
    // valid entry for Open… still takes effect.
    window->importShortcutsFromURLs(
        {setFile("Odd.tloutline-shortcuts", QVariantMap{{"menu", QVariantMap{{"File ▸ New", 5}, {"File ▸ Open…", "⌘⇧O"}}}})});
    responder.settle();
    EXPECT_EQ(active(), "Odd");
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
    EXPECT_EQ(menuItem(1)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_O));
}

TEST_F(ShortcutsWindowTest, DeletingReturnsToFactorySettingsAndUndoBringsTheSetBack) {
    defaults->setValue("KeyboardShortcutSets",
                       QVariantMap{{"Work", QVariantMap{{"menu", QVariantMap{{"File ▸ New", "⌘J"}}}}}});
    defaults->setValue("ActiveKeyboardShortcutSet", "Work");
    open();
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_J));
    // Deletes the active set and falls back to Default, so the menu must lose ⌘J as well.
    window->deleteCustomShortcuts();
    EXPECT_TRUE(sets().isEmpty());
    EXPECT_EQ(active(), "Default");
    EXPECT_EQ(window->keyboardShortcutsPopUpButton()->currentText(), "Default");
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
    EXPECT_EQ(window->undoManager()->undoMenuItemTitle(), "Undo Delete Work Set");
    window->undoManager()->undo();
    // Undo brings back more than the stored set: it is active, applied to the menu and chosen in
    // the pop-up again.
    EXPECT_EQ(active(), "Work");
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_J));
    EXPECT_EQ(window->keyboardShortcutsPopUpButton()->currentText(), "Work");
}

TEST_F(ShortcutsWindowTest, DeletingDuringARenameAppliesTheNewNameFirst) {
    defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Work", QVariantMap()}});
    defaults->setValue("ActiveKeyboardShortcutSet", "Work");
    open();
    window->startRenamingCustomShortcut();
    // The text is typed but not confirmed with Return. Deleting commits it first, so both the undo
    // title and the restored set carry the name Home.
    window->renameField()->setText("Home");
    window->deleteCustomShortcuts();
    EXPECT_EQ(window->undoManager()->undoMenuItemTitle(), "Undo Delete Home Set");
    window->undoManager()->undo();
    EXPECT_EQ(QStringList(sets().keys()), QStringList({"Home"}));
}

TEST_F(ShortcutsWindowTest, RenamingKeepsTheOldNameUnlessTheNewOneIsFree) {
    // Each pair is the typed name and the name expected afterwards. Other is taken by a custom set
    // and Laptop by a built-in one, so both are refused, as is a name of blanks alone. Blanks
    // around a usable name are cut off, so Trip is stored without them.
    const QList<QPair<QString, QString>> cases = {
        {"Home", "Home"}, {"Other", "Work"}, {"Laptop", "Work"}, {"Work", "Work"}, {"", "Work"}, {"  ", "Work"},
        {"  Trip ", "Trip"},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed.toStdString());
        defaults->setValue("KeyboardShortcutSets", QVariantMap{{"Work", QVariantMap()}, {"Other", QVariantMap()}});
        defaults->setValue("ActiveKeyboardShortcutSet", "Work");
        open();
        window->startRenamingCustomShortcut();
        ASSERT_TRUE(window->isRenamingCustomShortcut());
        window->renameField()->setText(typed);
        // Return ends the renaming whether or not the name is accepted.
        QTest::keyClick(window->renameField(), Qt::Key_Return);
        EXPECT_FALSE(window->isRenamingCustomShortcut());
        EXPECT_EQ(active(), expected);
        EXPECT_TRUE(sets().contains(expected));
        // Still two sets in every case: a rename neither leaves the old entry behind nor
        // overwrites Other.
        EXPECT_EQ(sets().size(), 2);
        window.reset();
        controller.reset();
    }
}

TEST_F(ShortcutsWindowTest, TheFilterPredicate) {
    open();
    // The conflicts button counts only while a conflict exists.
    window->setIsShowingConflicts(true);
    // No conflict exists yet, so the button adds no filter and the tree keeps its group headers.
    EXPECT_FALSE(window->effectiveFilterPredicate());
    EXPECT_EQ(window->shortcutTreeController()->cellIdentifier(window->shortcutTreeController()->index(0, 0)),
              "HeaderCell");
    // Key code 45 is N. It gives Open… the ⌘N that New already has, which makes the conflict the
    // cases below need.
    record(SRShortcut{45, SRCommandModifierFlag, QStringLiteral("n"), QStringLiteral("n")}, 1);
    ASSERT_TRUE(controller->conflictExists());
    struct Case {
        bool button;
        QString search;
        QStringList names;
    };
    // Search ignores case and looks at names as well as displayed keys: ctrl+n finds both items by
    // their key. The button and the search add up instead of narrowing each other, so Indent with
    // the button on gives the match plus the two conflicting items.
    const QList<Case> cases = {
        {true, "", {"New", "Open…"}},
        {false, "open", {"Open…"}},
        {false, "ctrl+n", {"New", "Open…"}},
        {true, "Indent", {"Indent", "New", "Open…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        window->setIsShowingConflicts(c.button);
        window->setShortcutFilterText(c.search);
        QStringList names;
        for (const KeyboardShortcutNode& node : window->filteredShortcuts())
            names << node.shortcut->name();
        // The list keeps its own order, so the names are sorted to match the expected lists.
        names.sort();
        EXPECT_EQ(names, c.names);
        // Flat list rows then the footer.
        KeyboardShortcutsListModel* model = window->shortcutTreeController();
        // One matching name therefore gives two rows: the shortcut and the footer.
        EXPECT_EQ(model->rowCount(), c.names.size() + 1);
        EXPECT_EQ(model->cellIdentifier(model->index(model->rowCount() - 1, 0)), "FooterCell");
        EXPECT_EQ(model->cellIdentifier(model->index(0, 0)), "DataCell");
    }
}

TEST_F(ShortcutsWindowTest, CollapsedGroupsComeBackAfterFiltering) {
    open();
    QTreeView* view = window->shortcutOutlineView();
    KeyboardShortcutsListModel* model = window->shortcutTreeController();
    // Row 1 at the top level is the menus group; the outline group is row 0. The collapsed state
    // is kept as paths of row numbers, here the single path {1}.
    const QModelIndex menus = model->index(1, 0);
    ASSERT_EQ(model->cellIdentifier(menus), "HeaderCell");
    view->collapse(menus);
    EXPECT_EQ(window->currentCollapsedIndexPaths(), QSet<QList<int>>({{1}}));
    window->setShortcutFilterText("New");
    // While filtering, the list is flat, so row 0 passes by having no children.
    EXPECT_TRUE(view->isExpanded(model->index(0, 0)) || model->rowCount(model->index(0, 0)) == 0);
    window->setShortcutFilterText("");
    // A QModelIndex is not valid across a model change, so the index is asked for anew instead of
    // reusing menus.
    EXPECT_FALSE(view->isExpanded(model->index(1, 0)));
    EXPECT_TRUE(view->isExpanded(model->index(0, 0)));
}

TEST_F(ShortcutsWindowTest, ExportWritesTheActiveSetAndReportsFailures) {
    open();
    window->selectShortcuts("Laptop");
    kit::Error error;
    const QUrl url = QUrl::fromLocalFile(dir.filePath("Laptop.tloutline-shortcuts"));
    // Writes directly, without a save dialog; the export command below goes through the dialog.
    ASSERT_TRUE(window->writeActiveSetToURL(url, &error));
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantMap written = kit::PropertyList::read(file.readAll()).toMap();
    EXPECT_EQ(written.value("localizedName"), "Laptop");
    // The set is written as the bundle spells it, ⌘⌥N, not in the modifier order that
    // archiveString() produces.
    EXPECT_EQ(written.value("menu").toMap().value("File ▸ New"), "⌘⌥N");

    // The chosen folder does not exist, so writing fails after the dialog was answered.
    responder.answer(kit::TestAnswer::ok({QUrl::fromLocalFile(dir.filePath("Missing/Out.tloutline-shortcuts"))}));
    window->exportShortcuts();
    responder.settle();
    // At least the save dialog and the alert must have been shown; the last one is the alert
    // naming the file.
    ASSERT_GE(responder.presentations().size(), 2);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Alert);
    EXPECT_TRUE(responder.last().messageText.contains("Out.tloutline-shortcuts"));
}

TEST_F(ShortcutsWindowTest, GearMenuFollowsTheActiveSet) {
    open();
    // Asks for the menu on each call, because its entries change with the active set and the undo
    // stack.
    auto titles = [&] {
        QStringList list;
        for (QAction* action : window->gearMenu()->actions())
            if (!action->isSeparator())
                list << action->text();
        return list;
    };
    EXPECT_EQ(titles(), QStringList({"Import Shortcuts…", "Export Shortcuts…"}));
    // Editing the built-in set makes a custom copy active, and only a custom set can be renamed or
    // deleted.
    record(commandJ);
    window->stopRenamingCustomShortcut();
    EXPECT_EQ(titles(), QStringList({"Rename Jane Doe's Default Set", "Delete Jane Doe's Default Set",
                                     "Import Shortcuts…", "Export Shortcuts…"}));
    // Default is active again, so the rename and delete entries go and the undo entry appears.
    window->deleteCustomShortcuts();
    EXPECT_EQ(titles(), QStringList({"Undo Delete Jane Doe's Default Set", "Import Shortcuts…", "Export Shortcuts…"}));
}

// --- The recorder, driven by key events ---

QKeyEvent keyPress(Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text) {
    // The two zeros are the native virtual key and native modifiers. The recorder tests vary the
    // scan code, which tells the position of the key.
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
}

TEST_F(ShortcutsWindowTest, TheRecorderTakesThePhysicalKey) {
    SRRecorderControl control;
    control.show();
    std::optional<SRShortcut> recorded;
    QObject::connect(&control, &SRRecorderControl::objectValueChanged,
                     [&](const std::optional<SRShortcut>& value) { recorded = value; });
    control.beginRecording();
    // A modifier alone must not end the recording. Scan code 50 is left Shift: 42 in the Linux
    // codes plus the offset of 8.
    QKeyEvent shift = keyPress(Qt::Key_Shift, Qt::ShiftModifier, 50, {});
    QApplication::sendEvent(&control, &shift);
    EXPECT_TRUE(control.isRecording());
    // X11 key codes are the Linux codes plus 8, so K arrives as 37 + 8 = 45. The recorder turns
    // that into Mac key code 40 and Qt's Control into the command flag.
    QKeyEvent press = keyPress(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, KEY_K + 8, QStringLiteral("K"));
    QApplication::sendEvent(&control, &press);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->keyCode, 40);
    EXPECT_EQ(recorded->modifierFlags, quint32(SRCommandModifierFlag | SRShiftModifierFlag));
    EXPECT_FALSE(control.isRecording());
    EXPECT_EQ(SRRecorderControl::displayString(recorded), "Ctrl+Shift+K");

    // Escape ends without a change; a key of no known position is passed over.
    recorded.reset();
    control.beginRecording();
    // Scan code 0 gives no position. The key is ignored although Qt names it K, and recording goes
    // on.
    QKeyEvent unknown = keyPress(Qt::Key_K, Qt::ControlModifier, 0, QStringLiteral("k"));
    QApplication::sendEvent(&control, &unknown);
    EXPECT_TRUE(control.isRecording());
    QKeyEvent escape = keyPress(Qt::Key_Escape, Qt::NoModifier, KEY_ESC + 8, QStringLiteral("\x1b"));
    QApplication::sendEvent(&control, &escape);
    EXPECT_FALSE(control.isRecording());
    EXPECT_FALSE(recorded);
    // The cancelled recording leaves the earlier value, K, in the control.
    EXPECT_EQ(control.objectValue()->keyCode, 40);
}

TEST_F(ShortcutsWindowTest, AKeyTheLayoutCannotTypeLeavesTheShortcut) {
    open();
    // Put in force after open(), so the menu and its shortcuts were set up under the US layout and
    // only the recording meets the empty one.
    test::KeyboardLayoutScope empty{std::make_shared<test::FakeKeyboardLayout>()};
    KeyboardShortcutTableCellView cell;
    cell.setObjectValue(menuShortcut(0).get());
    cell.editShortcut();
    QKeyEvent press = keyPress(Qt::Key_J, Qt::ControlModifier, KEY_J + 8, QString());
    QApplication::sendEvent(cell.shortcutRecorderControl(), &press);
    // Editing ends even though the key yields no character, and the menu item keeps ⌘N.
    EXPECT_FALSE(cell.isEditing());
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_N));
}

// The user's path: double-click File ▸ New's shortcut, type Ctrl+J; the menu item takes it.
TEST_F(ShortcutsWindowTest, RecordingInTheListChangesTheMenu) {
    // The application object is shared by the whole process, so the pointer is cleared at the end
    // of the test, before the fixture destroys the menu.
    kit::Application::shared().setMainMenu(main.get());
    open();
    window->window()->show();
    QTreeView* view = window->shortcutOutlineView();
    KeyboardShortcutsListModel* model = window->shortcutTreeController();
    const QModelIndex row = model->indexForShortcut(menuShortcut(0).get());
    ASSERT_TRUE(row.isValid());
    // The shortcut's index is for its row; the key is shown and edited in column 1.
    const QModelIndex cell = model->index(row.row(), 1, row.parent());
    // A row outside the visible part would have its rectangle outside the viewport, and the clicks
    // would miss it.
    view->scrollTo(cell);
    const QPoint point = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    // The recorder is created as the cell's editor by the double click, so it can be looked up
    // only now.
    auto* editor = view->findChild<SRRecorderControl*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isRecording());
    QKeyEvent press = keyPress(Qt::Key_J, Qt::ControlModifier, KEY_J + 8, QStringLiteral("j"));
    // Sent to the widget with focus, as a real key press would be, or to the editor if no widget
    // has focus.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : editor, &press);
    QCoreApplication::processEvents();
    EXPECT_EQ(menuItem(0)->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_J));
    // An edit made in the list follows the same rule as record(): Default is copied, and the key
    // is also written to CustomShortcuts.
    EXPECT_EQ(active(), "Jane Doe's Default");
    EXPECT_EQ(defaults->value("CustomShortcuts").toMap().value("menu").toMap().value("File ▸ New"), "⌘J");
    kit::Application::shared().setMainMenu(nullptr);
}

} // namespace
