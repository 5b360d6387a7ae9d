/*
 * Turns a menu tree into a tree of shortcut objects and keeps each object tied to its menu item.
 * shortcutsForMenu() recurses through walk(), which binds a new shortcut to an item before loading
 * that item's key equivalent as factory settings. After that, data flows the other way: save() and
 * revert() run the base class version first, then updateMenuItem() converts the resulting settings
 * into a key equivalent and mask. The item is held by a QPointer, so the methods that read it test
 * for null first.
 */
#include "App/KeyboardShortcuts/MenuKeyboardShortcut.h"

#include "Frameworks/ShortcutRecorder/SRKeyEquivalentTransformer.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenuShortcut, "tandrel.keyboardshortcuts.menu")

namespace {

// A submenu marked with this represented object is left out of the shortcuts, with everything under it.
bool isNullMarker(const QVariant& object) {
    // A QVariant holding nullptr is valid and has its own type, unlike an empty QVariant, so a
    // submenu with no represented object is not taken for a marked one.
    return object.metaType() == QMetaType::fromType<std::nullptr_t>();
}

// The untranslated title of a menu: its holding item's, else its own.
QString sourceTitleOfMenu(const kit::Menu* menu) {
    const kit::MenuItem* holder = menu->itemInSupermenu();
    return holder ? holder->sourceTitle() : menu->title();
}

// Depth-first, with seenPaths shared by all levels so that repeated paths are noticed across the
// whole tree. The menu is updated before its items are read, so the list reflects what update()
// leaves there.
void walk(kit::Menu* menu, KeyboardShortcutContext* context, std::vector<KeyboardShortcutNode>& nodes,
          QHash<QString, int>& seenPaths) {
    menu->update();
    for (kit::MenuItem* item : menu->items()) {
        if (item->isSeparatorItem())
            continue;
        if (kit::Menu* submenu = item->submenu()) {
            if (isNullMarker(item->representedObject()))
                continue;
            std::vector<KeyboardShortcutNode> children;
            walk(submenu, context, children, seenPaths);
            // A submenu whose items were all skipped yields no group, so no empty headings appear.
            if (!children.empty())
                nodes.push_back(KeyboardShortcutNode::group(item->title(), std::move(children)));
            continue;
        }
        // Items that do nothing when chosen, and items carrying a represented object of any kind,
        // get no shortcut.
        if (item->action().isEmpty() || item->representedObject().isValid())
            continue;
        auto shortcut = std::make_shared<MenuKeyboardShortcut>();
        shortcut->setName(item->title());
        shortcut->setMenuItem(item);
        shortcut->setShortcutContext(context);
        // The path is derived from the menu item, so setMenuItem() has to come before this.
        const QString path = shortcut->archiveIdentifier();
        // The count is compared before it is raised: 0 for the first item, 1 for the second, 2 for
        // the third. The warning is therefore logged once per path, at the second item.
        if (seenPaths[path]++ == 1)
            qCWarning(lcMenuShortcut).noquote()
                << QStringLiteral("Two menu items have the path \"%1\"; only the first one's shortcut is kept.")
                       .arg(path);
        MenuKeyboardShortcut* raw = shortcut.get();
        shortcut->loadFactorySettingsUsingBlock([raw, item] {
            const QString key = item->keyEquivalent();
            const Qt::KeyboardModifiers mask = item->keyEquivalentModifierMask();
            // Keypad-only equivalents stand for the function-key flag, which shortcuts do not take.
            if (key.isEmpty() || mask.testFlag(Qt::KeypadModifier))
                return;
            quint32 flags = SRFlagsFromQtModifiers(mask);
            // An uppercase key equivalent implies Shift: "N" gains the flag, while "n" does not.
            // Both are then stored as "N", so after this point only the flag tells them apart.
            if (key != key.toLower())
                flags |= SRShiftModifierFlag;
            raw->setCharacters(key.toUpper());
            raw->setKeyFlags(flags);
        });
        nodes.push_back({shortcut, {}, {}});
    }
}

} // namespace

std::vector<KeyboardShortcutNode> MenuKeyboardShortcut::shortcutsForMenu(kit::Menu* menu,
                                                                         KeyboardShortcutContext* context) {
    std::vector<KeyboardShortcutNode> nodes;
    QHash<QString, int> seenPaths;
    if (menu)
        walk(menu, context, nodes, seenPaths);
    return nodes;
}

void MenuKeyboardShortcut::setMenuItem(kit::MenuItem* item) {
    willChange(QStringLiteral("menuItem"));
    m_menuItem = item;
    didChange(QStringLiteral("menuItem"));
}

// Builds the path from the item outwards. For New in the File menu, identifier starts as "New" and
// parentTitle as "File"; the step to the main menu gives "File ▸ New", and the loop ends before
// the main menu's own title is added. An item placed directly in the outermost menu keeps its bare
// title.
QString MenuKeyboardShortcut::archiveIdentifier() const {
    if (!m_menuItem)
        return {};
    QString identifier = m_menuItem->sourceTitle();
    const kit::Menu* menu = m_menuItem->menu();
    if (!menu)
        return identifier;
    QString parentTitle = sourceTitleOfMenu(menu);
    // The outermost menu (the main menu) never takes part in the path.
    for (const kit::Menu* super = menu->supermenu(); super; super = super->supermenu()) {
        // The two-argument arg() substitutes in one pass, so a "%1" inside a title is left as it
        // is.
        identifier = QStringLiteral("%1 ▸ %2").arg(parentTitle, identifier);
        parentTitle = sourceTitleOfMenu(super);
    }
    return identifier;
}

QString MenuKeyboardShortcut::localizedWarning() const {
    const QString conflicts = KeyboardShortcut::localizedWarning();
    const bool hasKey = characters() && !characters()->isEmpty();
    // Shift is not in this mask, so Shift with a plain letter still counts as having no modifier,
    // unless isSpecial() exempts the key.
    const quint32 modifiers = SRControlModifierFlag | SROptionModifierFlag | SRCommandModifierFlag;
    if (!hasKey || (keyFlags() & modifiers) || isSpecial())
        return conflicts;
    QString warning =
        kit::localized(QStringLiteral("⚠️ This menu shortcut does not have any modifier keys, so it may not always "
                                      "be available."));
    if (!conflicts.isEmpty())
        warning += QStringLiteral("\n\n") + conflicts;
    return warning;
}

// Climbs from the item to the outermost menu. One hidden item on the way makes the shortcut
// unavailable, and so does ending anywhere other than the application's main menu, as with a
// detached item or a context menu.
bool MenuKeyboardShortcut::isAvailable() const {
    if (!m_menuItem)
        return false;
    const kit::MenuItem* item = m_menuItem.data();
    const kit::Menu* outermost = nullptr;
    while (item) {
        if (item->isHidden())
            return false;
        outermost = item->menu();
        item = outermost ? outermost->itemInSupermenu() : nullptr;
    }
    // exists() is tested first so that shared() is not called without an application.
    return kit::Application::exists() && outermost && outermost == kit::Application::shared().mainMenu();
}

void MenuKeyboardShortcut::save() {
    KeyboardShortcut::save();
    updateMenuItem();
}

void MenuKeyboardShortcut::revert() {
    KeyboardShortcut::revert();
    updateMenuItem();
}

// Needs a live item: the QPointer becomes null when the item is destroyed, and then the assertion
// is reported and nothing is written.
void MenuKeyboardShortcut::updateMenuItem() {
    if (!m_menuItem) {
        VBAssertionFailed("_menuItem != nil", __FILE__, __LINE__);
        return;
    }
    const SRShortcut settings = shortcutRecorderSettings();
    m_menuItem->setKeyEquivalent(SRKeyEquivalentTransformer::shared().transformedValue(settings));
    m_menuItem->setKeyEquivalentModifierMask(SRKeyEquivalentModifierMaskTransformer::shared().transformedValue(settings));
}

// Names the properties each derived value is computed from. A new input to archiveIdentifier() or
// localizedWarning() has to be added here too, or observers of these keys will not hear of its
// changes.
QStringList MenuKeyboardShortcut::keyPathsAffectingKey(const QString& key) const {
    if (key == u"archiveIdentifier")
        return {QStringLiteral("menuItem")};
    if (key == u"localizedWarning")
        return {QStringLiteral("hasConflictsInContext"), KeyboardShortcutKeyFlagsProperty,
                KeyboardShortcutCharactersProperty};
    return KeyboardShortcut::keyPathsAffectingKey(key);
}
