/*
 * Builds the shortcut tree, chooses the set in force at start-up and keeps the saved
 * customisations up to date. Archives go into the two contexts, which change the shortcuts. A
 * later change of a leaf's shortcut string schedules a save, and that save reads the archive back
 * out of the contexts. Observation of the leaves is dropped while a set is applied or the tree is
 * replaced, and taken up again afterwards. The conflict flags of both contexts are merged into one
 * observable flag.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutsController.h"

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutContext.h"
#include "App/KeyboardShortcuts/MenuKeyboardShortcut.h"
#include "App/KeyboardShortcuts/OutlineKeyboardShortcut.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcShortcutsController, "tandrel.keyboardshortcuts.controller")

namespace {

const QString CustomShortcutsKey = QStringLiteral("CustomShortcuts");
const QString ShortcutSetsKey = QStringLiteral("KeyboardShortcutSets");
const QString ActiveSetKey = QStringLiteral("ActiveKeyboardShortcutSet");
const QString ActiveSetKeyV2 = QStringLiteral("ActiveKeyboardShortcutSet-v2");
const QString DefaultSetName = QStringLiteral("Default");

// A dictionary value, or an empty one when the value has another type (archives come from files people edit).
QVariantMap mapValue(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// Appends the shortcuts depth first in tree order. A shortcut found at two places in the tree is
// appended twice.
void collectLeaves(const std::vector<KeyboardShortcutNode>& nodes,
                   std::vector<std::shared_ptr<KeyboardShortcut>>& leaves) {
    for (const KeyboardShortcutNode& node : nodes) {
        if (node.isGroup())
            collectLeaves(node.children, leaves);
        else
            leaves.push_back(node.shortcut);
    }
}

} // namespace

// The instance is not deleted, so its destructor does not run during static teardown, when other
// statics may already be gone.
KeyboardShortcutsController& KeyboardShortcutsController::sharedController() {
    // Made once and kept for the process.
    static KeyboardShortcutsController* controller = new KeyboardShortcutsController(
        kit::Application::exists() ? kit::Application::shared().mainMenu() : nullptr, kit::UserDefaults::standard(),
        kit::Bundle::mainBundle());
    return *controller;
}

// The order of steps matters: the built-in sets and the archive preference must exist before the
// starting set is looked up, and the contexts before the shortcuts that are created in them.
KeyboardShortcutsController::KeyboardShortcutsController(kit::Menu* mainMenu, kit::UserDefaults& defaults,
                                                         std::shared_ptr<kit::Bundle> bundle)
    : m_defaults(defaults) {
    loadBuiltinSets(bundle.get());
    m_archivePreference = std::make_unique<VFPreference>(CustomShortcutsKey, QVariantList(), &m_defaults);
    m_menuContext = std::make_unique<KeyboardShortcutContext>();
    m_outlineContext = std::make_unique<KeyboardShortcutContext>();

    std::vector<KeyboardShortcutNode> tree;
    tree.push_back(KeyboardShortcutNode::group(
        kit::localized(QStringLiteral("OUTLINE")), OutlineKeyboardShortcut::outlineShortcutsForContext(m_outlineContext.get())));
    tree.push_back(KeyboardShortcutNode::group(
        kit::localized(QStringLiteral("MENUS")), MenuKeyboardShortcut::shortcutsForMenu(mainMenu, m_menuContext.get())));

    using Option = kit::KeyValueObservingOption;
    // The Initial option runs the handler at once, so a conflict that arose while the tree was
    // built is counted without waiting for the next change.
    m_contextObservations.push_back(kit::observe(
        m_menuContext.get(), QStringLiteral("contextHasConflict"), Option::Initial | Option::New,
        [this](const kit::KeyValueChange& change) {
            m_menuContextHasConflict = change.newValue.toBool();
            updateConflictState();
        }));
    m_contextObservations.push_back(kit::observe(
        m_outlineContext.get(), QStringLiteral("contextHasConflict"), Option::Initial | Option::New,
        [this](const kit::KeyValueChange& change) {
            m_outlineContextHasConflict = change.newValue.toBool();
            updateConflictState();
        }));

    m_shortcuts = std::move(tree); // the leaves exist for the set applied next; observed from setShortcuts on
    applyStartingSet();
    // The tree is moved out and handed back through setShortcuts, so it takes the same path as any
    // later replacement: observed, announced and followed by a scheduled save. The local vector
    // keeps the leaves alive in between.
    std::vector<KeyboardShortcutNode> shortcuts = std::move(m_shortcuts);
    m_shortcuts.clear();
    setShortcuts(std::move(shortcuts));
}

KeyboardShortcutsController::~KeyboardShortcutsController() {
    *m_alive = false;
    // The observations end before the objects they watch, and the leaves go before the contexts,
    // which hold plain pointers to them.
    m_contextObservations.clear();
    stopObservingLeaves();
    m_shortcuts.clear();
}

// Enters the default set first, so it is present even without a bundle and a resource file named
// "Default" is skipped as a duplicate. A file that can't be read or parsed is logged and passed
// over, and the rest still load.
void KeyboardShortcutsController::loadBuiltinSets(const kit::Bundle* bundle) {
    m_builtinSetsArchive.insert(DefaultSetName, QVariantMap{{BuiltinSetLocalizedNameKey, kit::localized(DefaultSetName)},
                                                            {QStringLiteral("menu"), QVariantMap()},
                                                            {QStringLiteral("tools"), QVariantMap()}});
    m_builtinSetNames << DefaultSetName;
    if (!bundle)
        return;
    for (const QString& path : bundle->pathsForResources(QStringLiteral("korvel-shortcuts"))) {
        // Only the last suffix is cut off: "My.Set.korvel-shortcuts" gives the set name "My.Set".
        const QString name = QFileInfo(path).completeBaseName();
        const QString url = QUrl::fromLocalFile(path).toString();
        if (m_builtinSetsArchive.contains(name)) {
            qCWarning(lcShortcutsController).noquote() << QStringLiteral("Skipping duplicate shortcut set %1").arg(url);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            VBRecordBacktrace("unreadable built-in shortcut set");
            qCWarning(lcShortcutsController).noquote()
                << QStringLiteral("Unable to read built-in shortcut set %1: %2").arg(url, file.errorString());
            continue;
        }
        kit::Error error;
        const QVariant archive = kit::PropertyList::read(file.readAll(), &error);
        // Catches both a failed parse and a readable property list whose root is not a dictionary.
        // In the second case the error has no domain, and the log says "not a dictionary".
        if (archive.typeId() != QMetaType::QVariantMap) {
            VBRecordBacktrace("unparsable built-in shortcut set");
            const QString reason = error.domain().isEmpty() ? QStringLiteral("not a dictionary")
                                                            : error.localizedDescription();
            qCWarning(lcShortcutsController).noquote()
                << QStringLiteral("Unable to parse built-in shortcut set %1: %2").arg(url, reason);
            continue;
        }
        m_builtinSetsArchive.insert(name, archive);
        // The list keeps the order of loading, with the default set first; the archive map sorts
        // by name and would lose it.
        m_builtinSetNames << name;
    }
}

// Looks for the active set among the built-in sets, then among the custom ones, and falls back to
// "CustomShortcuts" when neither has it. A built-in set therefore wins over a custom set of the
// same name.
void KeyboardShortcutsController::applyStartingSet() {
    const VFPreference olderActive(ActiveSetKey, DefaultSetName, &m_defaults);
    // The older key's value serves as the default of the newer key. With the newer key unset and
    // the older one holding "Work", the name is "Work"; with both unset it is "Default".
    const VFPreference active(ActiveSetKeyV2, olderActive.stringValue(), &m_defaults);
    const QString name = active.stringValue();
    if (m_builtinSetsArchive.contains(name)) {
        setArchivedShortcutsDictionary(mapValue(m_builtinSetsArchive.value(name)));
        return;
    }
    // A custom set in force brings its own shortcuts: "CustomShortcuts" may still hold the set used before it.
    const VFPreference sets(ShortcutSetsKey, QVariantMap(), &m_defaults);
    const QVariant custom = mapValue(sets.objectValue()).value(name);
    if (custom.typeId() == QMetaType::QVariantMap) {
        setArchivedShortcutsDictionary(custom.toMap());
        return;
    }
    // Two stored forms are accepted: the dictionary that scheduleSave writes and the oldest form,
    // a list. A value of another type counts as an empty list.
    const QVariant stored = m_archivePreference->objectValue();
    if (stored.typeId() == QMetaType::QVariantMap)
        setArchivedShortcutsDictionary(stored.toMap());
    else
        setFlattenedArchivedShortcuts(stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList());
}

void KeyboardShortcutsController::setShortcuts(std::vector<KeyboardShortcutNode> shortcuts) {
    const QString key = QStringLiteral("shortcuts");
    willChange(key);
    // The old leaves may be destroyed by the assignment below, so their observations must end
    // first.
    stopObservingLeaves();
    m_shortcuts = std::move(shortcuts);
    observeLeaves();
    didChange(key);
    scheduleSave();
}

// Requires an up-to-date m_shortcuts. The map is keyed by plain pointers, which stay valid because
// the tree owns the leaves and observation stops before the tree is replaced.
void KeyboardShortcutsController::observeLeaves() {
    std::vector<std::shared_ptr<KeyboardShortcut>> leaves;
    collectLeaves(m_shortcuts, leaves);
    for (const auto& leaf : leaves) {
        // A shortcut that appears twice in the tree is observed once.
        if (m_watchedShortcuts.count(leaf.get()))
            continue;
        m_watchedShortcuts.emplace(leaf.get(), kit::observe(leaf.get(), QStringLiteral("shortcutString"), {},
                                                            [this](const kit::KeyValueChange&) { scheduleSave(); }));
    }
}

void KeyboardShortcutsController::stopObservingLeaves() {
    m_watchedShortcuts.clear();
}

// Joins changes that come close together into one write. Three changes in one pass queue three
// callbacks: the first writes the archive with all three changes and clears the flag, and the
// other two return.
void KeyboardShortcutsController::scheduleSave() {
    m_needsSave = true;
    std::weak_ptr<bool> alive = m_alive;
    kit::RunLoop::runOnMainAsync([this, alive] {
        // The weak pointer is tested first, because reading m_needsSave would touch a destroyed
        // controller.
        if (alive.expired() || !m_needsSave)
            return;
        // Cleared before the write, so a change caused by the write itself can schedule another
        // save.
        m_needsSave = false;
        m_archivePreference->setObjectValue(archivedShortcutsDictionary());
    });
}

// One context in conflict is enough: menu true and outline false give true, and the flag falls
// only when both are clear.
void KeyboardShortcutsController::updateConflictState() {
    setAndAnnounce(QStringLiteral("conflictExists"), m_conflictExists,
                   m_menuContextHasConflict || m_outlineContextHasConflict);
}

QVariantMap KeyboardShortcutsController::archivedShortcutsDictionary() const {
    return {{QStringLiteral("menu"), m_menuContext->archiveDictionary()},
            {QStringLiteral("outline"), m_outlineContext->archiveDictionary()}};
}

// A missing or mistyped part becomes an empty dictionary, which puts that context back to its
// factory settings. An archive with only "menu" therefore also resets the outline shortcuts. A
// save that was already pending is not cancelled and will write the newly applied state.
void KeyboardShortcutsController::setArchivedShortcutsDictionary(const QVariantMap& archive) {
    // Observation is off meanwhile, so that applying a set does not write "CustomShortcuts" by itself.
    stopObservingLeaves();
    m_menuContext->setArchiveDictionary(mapValue(archive.value(QStringLiteral("menu"))));
    m_outlineContext->setArchiveDictionary(mapValue(archive.value(QStringLiteral("outline"))));
    observeLeaves();
}

// Both contexts get the whole list, since its entries carry an identifier but not the context they
// belong to.
void KeyboardShortcutsController::setFlattenedArchivedShortcuts(const QVariantList& archive) {
    stopObservingLeaves();
    m_menuContext->setOldArchiveDictionaries(archive);
    m_outlineContext->setOldArchiveDictionaries(archive);
    observeLeaves();
}

// Returns shared ownership, so the results stay valid even if the tree is replaced later.
std::vector<std::shared_ptr<KeyboardShortcut>> KeyboardShortcutsController::shortcutsMatchingPredicate(
    const std::function<bool(const KeyboardShortcut&)>& predicate) const {
    std::vector<std::shared_ptr<KeyboardShortcut>> leaves, matching;
    collectLeaves(m_shortcuts, leaves);
    for (const auto& leaf : leaves) {
        if (predicate(*leaf))
            matching.push_back(leaf);
    }
    return matching;
}

QVariant KeyboardShortcutsController::valueForKey(const QString& key) const {
    if (key == u"conflictExists")
        return m_conflictExists;
    if (key == u"archivedShortcutsDictionary")
        return archivedShortcutsDictionary();
    if (key == u"builtinSetNames")
        return m_builtinSetNames;
    return kit::Observable::valueForKey(key);
}

// Lets key paths such as "menuContext.archiveDictionaries" step from the controller into a
// context.
kit::Observable* KeyboardShortcutsController::observableForKey(const QString& key) const {
    if (key == u"menuContext")
        return m_menuContext.get();
    if (key == u"outlineContext")
        return m_outlineContext.get();
    return nullptr;
}

// The archive is computed on request and has no setter that announces every change, so its
// observers are told through the contexts' own announcements.
QStringList KeyboardShortcutsController::keyPathsAffectingKey(const QString& key) const {
    if (key == u"archivedShortcutsDictionary")
        return {QStringLiteral("menuContext.archiveDictionaries"), QStringLiteral("outlineContext.archiveDictionaries")};
    return {};
}
