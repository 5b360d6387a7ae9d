/*
 * Runs the window where shortcuts are edited, filtered and kept in named sets. The user defaults
 * hold the custom sets and the name of the active one, while m_controller holds the built-in sets
 * and the live shortcuts. An edit travels from the live shortcuts through an observed defaults key
 * to shortcutsChanged, which stores it in the active custom set or in a new copy of a built-in
 * one. Picking, deleting, undoing and importing go the other way: they store the sets and the
 * active name first, then load that set's archive into the controller. The list is rebuilt from
 * the controller under the current filter, and view state saved before a filter is applied comes
 * back when the filter goes. loadWindow builds the widgets that windowDidLoad then fills and
 * connects, so it has to run first.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutsWindowController.h"

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutTableCellView.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsController.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsListModel.h"
#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/Window.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcShortcutsWindow, "tandrel.shortcuts.window")

const QString customSetsKey = QStringLiteral("KeyboardShortcutSets");
// Holds a set's name, custom or built-in. A missing, empty or non-string value reads as
// defaultSetName.
const QString activeSetKey = QStringLiteral("ActiveKeyboardShortcutSet");
// Observed here but not written directly: a change under this key is the signal that the live
// shortcuts may differ from the active set.
const QString customShortcutsKey = QStringLiteral("CustomShortcuts");
const QString defaultSetName = QStringLiteral("Default");
const QString shortcutSetType = QStringLiteral("com.veskgroup.tandrel.tloutline-shortcuts");
const QString shortcutSetExtension = QStringLiteral("tloutline-shortcuts");

// An empty optional means no override, so an override that is an empty string still counts as one.
// The function-local static is built on first use, whatever the order of static initialization.
std::optional<QString>& testFullName() {
    static std::optional<QString> name;
    return name;
}

// Stored and imported values can have any type, so anything but a map reads as an empty map
// instead of going through a QVariant conversion.
QVariantMap mapValue(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// The two contexts of an archive, whatever form it came in ("tools" is the built-in Default's outline key).
QPair<QVariantMap, QVariantMap> contextsOf(const QVariantMap& archive) {
    // "outline" wins when both keys are present, and the choice looks at presence alone: an
    // "outline" that is not a map gives an empty context and does not fall back to "tools". Other
    // keys, such as a localized name, are left out of the pair and so play no part in comparing
    // sets.
    const QVariant outline = archive.contains(QStringLiteral("outline")) ? archive.value(QStringLiteral("outline"))
                                                                         : archive.value(QStringLiteral("tools"));
    return {mapValue(archive.value(QStringLiteral("menu"))), mapValue(outline)};
}

// Why a set file cannot be taken; empty when it can.
QString faultOfSetFile(const QVariant& contents) {
    if (contents.typeId() != QMetaType::QVariantMap)
        return kit::localized(QStringLiteral("It does not hold a set of shortcuts."));
    const QVariantMap archive = contents.toMap();
    // A part may be absent, and an empty dictionary passes too. A part that is present must be a
    // map, because mapValue would otherwise turn it into an empty context without a word to the
    // user.
    for (const QString& key : {QStringLiteral("menu"), QStringLiteral("outline"), QStringLiteral("tools")})
        if (archive.contains(key) && archive.value(key).typeId() != QMetaType::QVariantMap)
            return kit::localizedFormat(QStringLiteral("Its “%@” part is not a list of shortcuts."), {key});
    return {};
}

// Asks the desktop's file manager to show the file selected in its folder. Where no such service
// answers, it opens the containing folder instead.
void revealInFileManager(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call blocks the interface until the reply comes, for 3000 ms at most. An error reply and
    // a timeout both lead to the fallback.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Runs during static initialization, so the scene can be looked up by name before any controller
// exists. The std::any holds exactly a KeyboardShortcutsWindowController*, and a reader has to
// cast to that same type, since any_cast does not convert to a base class.
const bool sceneRegistered = [] {
    kit::SceneRegistry::shared().registerScene(QStringLiteral("KeyboardShortcutsWindowController"),
                                               [](const kit::SceneContext&) -> std::any {
                                                   return static_cast<KeyboardShortcutsWindowController*>(
                                                       new KeyboardShortcutsWindowController());
                                               });
    return true;
}();

} // namespace

// A null argument selects the shared object. Passing others lets a controller work on its own
// shortcuts and defaults, provided they outlive it.
KeyboardShortcutsWindowController::KeyboardShortcutsWindowController(KeyboardShortcutsController* controller,
                                                                     kit::UserDefaults* defaults)
    : m_controller(controller ? controller : &KeyboardShortcutsController::sharedController())
    , m_defaults(defaults ? defaults : &kit::UserDefaults::standard()) {
    (void)sceneRegistered;
}

// The observation callbacks capture this, so they are dropped before the members they use are
// destroyed. The flag also turns filteredShortcutsWillChange and filteredShortcutsDidChange into
// no-ops.
KeyboardShortcutsWindowController::~KeyboardShortcutsWindowController() {
    m_customShortcutsObservation.reset();
    m_conflictObservation.reset();
    m_shortcutsObservation.reset();
    m_observingFilteredShortcuts = false;
}

// --- Names ---

QString KeyboardShortcutsWindowController::fullUserName() {
    if (testFullName())
        return *testFullName();
    // The record belongs to the C library and a later lookup may overwrite it, so the strings are
    // copied into QStrings at once.
    if (const passwd* account = getpwuid(getuid())) {
        const QString gecos = QString::fromLocal8Bit(account->pw_gecos ? account->pw_gecos : "");
        // The field is a comma-separated list with the full name first: "Sam Example,Room 4,555"
        // gives "Sam Example". An empty name falls through to the login name, then to the
        // environment.
        const QString name = gecos.section(QLatin1Char(','), 0, 0).trimmed();
        if (!name.isEmpty())
            return name;
        if (account->pw_name && *account->pw_name)
            return QString::fromLocal8Bit(account->pw_name);
    }
    return qEnvironmentVariable("USER");
}

// A null string removes the override, while an empty but non-null one is kept and returned by
// fullUserName.
void KeyboardShortcutsWindowController::setFullUserNameForTesting(const QString& name) {
    if (name.isNull())
        testFullName().reset();
    else
        testFullName() = name;
}

// Builds a name not in takenNames. For the user Sam and the set "Default" it gives "Sam's
// Default"; if that is taken, "Sam's Default 2", then "Sam's Default 3". The caller must pass the
// names of the built-in sets as well, or the result can clash with one of them.
QString KeyboardShortcutsWindowController::copyNameForSet(const QString& setName, const QStringList& takenNames) {
    const QString base = kit::localizedFormat(QStringLiteral("%@'s %@"), {fullUserName(), setName});
    if (!takenNames.contains(base))
        return base;
    // Counting starts at 2 because the unnumbered name stands for the first copy. The list of
    // taken names is finite, so a free number is found.
    for (qlonglong number = 2;; ++number) {
        const QString candidate = kit::localizedFormat(QStringLiteral("%@ %ld"), {base, number});
        if (!takenNames.contains(candidate))
            return candidate;
    }
}

// --- Sets ---

QVariantMap KeyboardShortcutsWindowController::customSetsArchive() const {
    return mapValue(m_defaults->value(customSetsKey));
}

void KeyboardShortcutsWindowController::setCustomSetsArchive(const QVariantMap& archive) {
    m_defaults->setValue(customSetsKey, archive);
}

QString KeyboardShortcutsWindowController::activeKeyboardShortcutSet() const {
    const QVariant value = m_defaults->value(activeSetKey);
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty() ? value.toString() : defaultSetName;
}

void KeyboardShortcutsWindowController::setActiveKeyboardShortcutSet(const QString& name) {
    m_defaults->setValue(activeSetKey, name);
}

// Custom and built-in sets in one map by name. Built-in sets go in last and replace a custom set
// of the same name, which would then be unreachable; renameClashingCustomSets exists to prevent
// that.
QVariantMap KeyboardShortcutsWindowController::allSetsArchive() const {
    QVariantMap all = customSetsArchive();
    const QVariantMap builtin = m_controller->builtinSetsArchive();
    for (auto it = builtin.constBegin(); it != builtin.constEnd(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

QStringList KeyboardShortcutsWindowController::customSetNames() const {
    QStringList names = customSetsArchive().keys();
    // QVariantMap returns its keys in case-sensitive order, which would put "Zoom" before "anna".
    // Names that differ only in case compare as equal here, so their order among themselves is not
    // fixed.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

bool KeyboardShortcutsWindowController::isActiveSetCustom() const {
    return customSetsArchive().contains(activeKeyboardShortcutSet());
}

// Gives a custom set that has the name of a built-in one a copy name, so that both can be chosen.
// A custom "Default" of the user Sam becomes "Sam's Default" with its contents unchanged.
void KeyboardShortcutsWindowController::renameClashingCustomSets() {
    QVariantMap sets = customSetsArchive();
    bool moved = false;
    for (const QString& builtin : m_controller->builtinSetNames()) {
        if (!sets.contains(builtin))
            continue;
        // Gathered anew for each clash, so a name handed out earlier in this loop counts as taken.
        QStringList taken = sets.keys() + m_controller->builtinSetNames();
        const QString name = copyNameForSet(builtin, taken);
        sets.insert(name, sets.take(builtin));
        // While the names clashed, the active name could mean either set. It is taken to mean the
        // custom one, so it follows the rename and the user keeps their own shortcuts.
        if (activeKeyboardShortcutSet() == builtin)
            setActiveKeyboardShortcutSet(name);
        moved = true;
    }
    if (moved)
        setCustomSetsArchive(sets);
}

// --- Filtering ---

bool KeyboardShortcutsWindowController::isShowingConflicts() const {
    // The button states a wish, and the filter applies only while a conflict exists. When the last
    // conflict is resolved the list falls back to the search or the full tree, and with the button
    // still on it narrows again at the next conflict.
    return m_buttonShowsConflicts && m_controller->conflictExists();
}

void KeyboardShortcutsWindowController::setIsShowingConflicts(bool showing) {
    if (m_buttonShowsConflicts == showing)
        return;
    // Has to come before the flag changes: it decides from the old filter whether the list on
    // screen is the full tree whose view state is worth saving.
    filteredShortcutsWillChange();
    m_buttonShowsConflicts = showing;
    filteredShortcutsDidChange();
}

void KeyboardShortcutsWindowController::setShortcutFilterText(const QString& text) {
    if (text == m_searchText)
        return;
    if (m_shortcutOutlineView)
        m_shortcutOutlineView->clearSelection();
    filteredShortcutsWillChange();
    m_searchText = text;
    filteredShortcutsDidChange();
}

// Returns the row test for a filter, or null when nothing is filtered; callers treat null as "show
// the tree". The two filters add up and do not narrow each other: with conflicts on and "copy"
// typed, the list has the conflicting shortcuts and also those matching "copy".
KeyboardShortcutsWindowController::Predicate KeyboardShortcutsWindowController::effectivePredicate(
    bool showingConflicts, const QString& searchText) {
    // A search of blanks alone counts as no search, so typing a space leaves the tree in place.
    const QString search = searchText.trimmed();
    if (!showingConflicts && search.isEmpty())
        return nullptr;
    // Captures by value, so the predicate stays valid after the arguments are gone and does not
    // follow later changes of the search field.
    return [showingConflicts, search](const KeyboardShortcut& shortcut) {
        if (showingConflicts && shortcut.hasConflictsInContext())
            return true;
        // An empty string is contained in every string, so without this test the conflict filter
        // would let all shortcuts through.
        if (search.isEmpty())
            return false;
        // The text may match the name, the stored form of the shortcut or the form shown in the
        // recorder, so the user can type whichever one they know.
        return shortcut.name().contains(search, Qt::CaseInsensitive) ||
               shortcut.shortcutString().contains(search, Qt::CaseInsensitive) ||
               SRRecorderControl::displayString(shortcut.currentSettings()).contains(search, Qt::CaseInsensitive);
    };
}

KeyboardShortcutsWindowController::Predicate KeyboardShortcutsWindowController::effectiveFilterPredicate() const {
    return effectivePredicate(isShowingConflicts(), m_searchText);
}

std::vector<KeyboardShortcutNode> KeyboardShortcutsWindowController::filteredShortcuts() const {
    const Predicate predicate = effectiveFilterPredicate();
    if (!predicate)
        return m_controller->shortcuts();
    // A filtered list drops the groups and holds the matches as plain rows, in the order the
    // controller returns them.
    std::vector<KeyboardShortcutNode> flat;
    for (const std::shared_ptr<KeyboardShortcut>& shortcut : m_controller->shortcutsMatchingPredicate(predicate))
        flat.push_back({shortcut, {}, {}});
    return flat;
}

// Created on first use and kept by this controller. The model stores just a raw pointer to it, so
// the same object is handed out for each rebuild and must outlive the model's use of it.
KeyboardShortcut* KeyboardShortcutsWindowController::fakeShortcutToUseForFooterTableViewCell() {
    if (!m_footer)
        m_footer = std::make_shared<KeyboardShortcut>();
    return m_footer.get();
}

// Saves scroll position and collapsed groups, but only when the list is leaving the unfiltered
// state. Typing "co" saves at "c", when the tree is still shown, and skips the "o", so the
// filtered list's own position does not overwrite what clearing the search brings back.
void KeyboardShortcutsWindowController::filteredShortcutsWillChange() {
    if (!m_observingFilteredShortcuts || !m_shortcutOutlineView || effectiveFilterPredicate())
        return;
    m_savedScrollPosition = m_shortcutOutlineView->verticalScrollBar()->value();
    m_savedCollapsedIndexPaths = m_currentCollapsedIndexPaths;
}

void KeyboardShortcutsWindowController::filteredShortcutsDidChange() {
    if (!m_observingFilteredShortcuts || !m_model)
        return;
    m_model->setContents(filteredShortcuts(), fakeShortcutToUseForFooterTableViewCell());
    restoreViewState();
}

// Expands the whole tree and then collapses the saved groups again. A filtered list keeps just the
// expansion, and the saved state stays untouched for later.
void KeyboardShortcutsWindowController::restoreViewState() {
    // expandAll and collapse emit the same signals as a click. The flag keeps the handlers in
    // windowDidLoad from recording these calls as the user's choices.
    m_restoringViewState = true;
    m_shortcutOutlineView->expandAll();
    const bool unfiltered = !effectiveFilterPredicate();
    if (unfiltered) {
        m_currentCollapsedIndexPaths = m_savedCollapsedIndexPaths;
        for (const QList<int>& path : std::as_const(m_savedCollapsedIndexPaths)) {
            qCDebug(lcShortcutsWindow).noquote() << QStringLiteral("DEBUG: Collapse %1").arg(
                [&] {
                    QStringList parts;
                    for (int row : path)
                        parts << QString::number(row);
                    return parts.join(QLatin1Char('.'));
                }());
            m_shortcutOutlineView->collapse(m_model->indexForPath(path));
        }
    }
    m_restoringViewState = false;
    // The pending flag lets several rebuilds in one pass of the event loop share one timer. That
    // timer reads the saved position when it fires, so the latest one is used.
    if (unfiltered && !m_viewStateRestorePending) {
        // The scroll range is known once the view has laid out its rows, just before it next paints.
        m_viewStateRestorePending = true;
        QTimer::singleShot(0, this, [this] {
            m_viewStateRestorePending = false;
            // The user may have started a filter since the timer was set, and the saved position
            // means nothing in a filtered list.
            if (m_shortcutOutlineView && !effectiveFilterPredicate())
                m_shortcutOutlineView->verticalScrollBar()->setValue(int(m_savedScrollPosition));
        });
    }
}

// --- Window ---

kit::Window* KeyboardShortcutsWindowController::loadWindow() {
    auto* window = new kit::Window();
    window->setObjectName(QStringLiteral("KeyboardShortcutsWindow"));
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);

    auto* bar = new QHBoxLayout();
    m_keyboardShortcutsPopUpButton = new QComboBox();
    m_keyboardShortcutsPopUpButton->setObjectName(QStringLiteral("keyboardShortcutsPopUpButton"));
    m_keyboardShortcutsPopUpButton->setMinimumWidth(200);
    m_renameField = new QLineEdit();
    m_renameField->setObjectName(QStringLiteral("renameField"));
    m_renameField->setMinimumWidth(200);
    // The rename field sits beside the pop-up and takes its place during a rename; at other times
    // it is hidden.
    m_renameField->hide();
    m_gearButton = new QToolButton();
    m_gearButton->setObjectName(QStringLiteral("gearButton"));
    m_gearButton->setIcon(QIcon::fromTheme(QStringLiteral("emblem-system"), QIcon::fromTheme(QStringLiteral("preferences-system"))));
    m_gearButton->setText(QStringLiteral("⚙"));
    m_gearButton->setToolTip(kit::localized(QStringLiteral("Shortcut Sets")));
    m_gearButton->setPopupMode(QToolButton::InstantPopup);
    m_gearMenu = new QMenu(m_gearButton);
    m_gearButton->setMenu(m_gearMenu);
    // The menu depends on the active set and the undo state, so it is rebuilt each time it is
    // about to open.
    connect(m_gearMenu, &QMenu::aboutToShow, this, [this] { gearMenu(); });
    m_conflictsButton = new QToolButton();
    m_conflictsButton->setObjectName(QStringLiteral("conflictsButton"));
    m_conflictsButton->setCheckable(true);
    m_conflictsButton->setText(kit::localized(QStringLiteral("Conflicts")));
    m_conflictsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_conflictsButton->setToolTip(kit::localized(QStringLiteral("Show only conflicting shortcuts")));
    m_searchField = new QLineEdit();
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(kit::localized(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    bar->addWidget(m_keyboardShortcutsPopUpButton);
    bar->addWidget(m_renameField);
    bar->addWidget(m_gearButton);
    bar->addStretch();
    bar->addWidget(m_conflictsButton);
    bar->addWidget(m_searchField);
    layout->addLayout(bar);

    m_model = new KeyboardShortcutsListModel(this);
    m_shortcutOutlineView = new QTreeView();
    m_shortcutOutlineView->setObjectName(QStringLiteral("shortcutOutlineView"));
    m_shortcutOutlineView->setModel(m_model);
    m_delegate = new KeyboardShortcutsItemDelegate(m_model, this);
    m_shortcutOutlineView->setItemDelegate(m_delegate);
    // A double click, the platform's edit key or a click on a row already selected opens the
    // delegate's editor.
    m_shortcutOutlineView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::SelectedClicked);
    m_shortcutOutlineView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the view measure one row and reuse its height, which holds as long as the delegate
    // gives all rows the same height.
    m_shortcutOutlineView->setUniformRowHeights(true);
    m_shortcutOutlineView->header()->setStretchLastSection(true);
    m_shortcutOutlineView->header()->resizeSection(0, 340);
    layout->addWidget(m_shortcutOutlineView, 1);

    window->setContentView(content);
    // Makes windowWillClose reach this controller, which is what ends an open rename when the
    // window closes.
    window->setDelegate(this);
    window->resize(680, 560);
    return window;
}

// Fills the window, then connects it. Clashing names are settled before the pop-up is filled, and
// the widget signals are connected last, so the first fill is not taken for user input.
void KeyboardShortcutsWindowController::windowDidLoad() {
    setShouldCascadeWindows(false);
    window()->setTitle(kit::localized(QStringLiteral("Keyboard Shortcuts")));
    m_customSetsArchivePreference = std::make_unique<VFPreference>(customSetsKey, QVariantMap(), m_defaults);
    renameClashingCustomSets();
    m_activeKeyboardShortcutSetPreference = std::make_unique<VFPreference>(activeSetKey, defaultSetName, m_defaults);
    m_currentCollapsedIndexPaths.clear();

    // Until this is set, filter changes store their value but touch neither the model nor the
    // saved view state. The first fill follows directly and picks up a filter set earlier.
    m_observingFilteredShortcuts = true;
    m_model->setContents(filteredShortcuts(), fakeShortcutToUseForFooterTableViewCell());
    restoreViewState();
    m_shortcutsObservation = kit::observe(m_controller, QStringLiteral("shortcuts"), {}, [this](const kit::KeyValueChange& change) {
        // A prior notice arrives before the change, when a rebuild would still read the old
        // shortcuts.
        if (change.isPrior)
            return;
        filteredShortcutsDidChange();
    });
    m_conflictObservation = kit::observe(m_controller, QStringLiteral("conflictExists"), {},
                                         [this](const kit::KeyValueChange& change) {
                                             if (change.isPrior)
                                                 return;
                                             updateConflictButton();
                                             // A new or resolved conflict can change which rows
                                             // the conflict filter lets in, so a filtered list is
                                             // rebuilt. The unfiltered tree has the same rows
                                             // either way; refreshing its values alone leaves
                                             // scrolling and collapsed groups as they are.
                                             if (m_buttonShowsConflicts || !m_searchText.isEmpty())
                                                 filteredShortcutsDidChange();
                                             else
                                                 m_model->refreshAll();
                                         });
    m_customShortcutsPreference = std::make_unique<VFPreference>(customShortcutsKey, QVariantList(), m_defaults);
    m_customShortcutsObservation = m_customShortcutsPreference->observe([this](const VFPreference&) { shortcutsChanged(); });
    VB_ASSERT(m_keyboardShortcutsPopUpButton != nullptr);
    fillPopUp();
    updateConflictButton();

    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so fillPopUp
    // does not come back here. The set's name is read from the item data because the visible text
    // may be a localized title.
    connect(m_keyboardShortcutsPopUpButton, &QComboBox::activated, this, [this](int index) {
        selectShortcuts(m_keyboardShortcutsPopUpButton->itemData(index).toString());
    });
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { setShortcutFilterText(text); });
    connect(m_conflictsButton, &QToolButton::toggled, this, [this](bool on) { setIsShowingConflicts(on); });
    connect(m_renameField, &QLineEdit::returnPressed, this, [this] { stopRenamingCustomShortcut(false); });
    // Collapsed groups are remembered as row paths, and those are meaningful only in the
    // unfiltered tree. Expansions made in code or in a filtered list are therefore ignored.
    connect(m_shortcutOutlineView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_restoringViewState && !effectiveFilterPredicate())
            m_currentCollapsedIndexPaths.remove(m_model->indexPath(index));
    });
    connect(m_shortcutOutlineView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (m_restoringViewState || effectiveFilterPredicate())
            return;
        // A recording in a collapsed row ends first.
        if (QWidget* focus = window()->focusWidget(); focus && m_shortcutOutlineView->isAncestorOf(focus))
            m_shortcutOutlineView->setFocus(Qt::OtherFocusReason);
        m_currentCollapsedIndexPaths.insert(m_model->indexPath(index));
    });
    // One recording can create or resolve a conflict in another row, so the refresh covers more
    // than the edited row.
    connect(m_delegate, &KeyboardShortcutsItemDelegate::recordingEnded, this, [this] { m_model->refreshAll(); });
}

// Closing commits the name typed so far and notes that a rename was interrupted, so that
// startRenamingCustomShortcut(true) can take it up again.
void KeyboardShortcutsWindowController::windowWillClose() {
    stopRenamingCustomShortcut(true);
}

void KeyboardShortcutsWindowController::updateConflictButton() {
    // The button exists only once loadWindow has run.
    if (!m_conflictsButton)
        return;
    const bool conflicts = m_controller->conflictExists();
    m_conflictsButton->setIcon(conflicts ? QIcon::fromTheme(QStringLiteral("dialog-warning"))
                                         : QIcon::fromTheme(QStringLiteral("dialog-information")));
    m_conflictsButton->setToolTip(conflicts ? kit::localized(QStringLiteral("Some shortcuts conflict: show only them"))
                                            : kit::localized(QStringLiteral("No shortcuts conflict")));
}

// Created on first use. Grouping by event is off, so each registration has to stand between
// beginUndoGrouping and endUndoGrouping, as registerRestore and the import do.
kit::UndoManager* KeyboardShortcutsWindowController::undoManager() const {
    if (!m_undoManager) {
        m_undoManager = std::make_unique<kit::UndoManager>();
        m_undoManager->setGroupsByEvent(false);
    }
    return m_undoManager.get();
}

// --- Changes of the live shortcuts ---

void KeyboardShortcutsWindowController::shortcutsChanged() {
    const QVariantMap current = m_controller->archivedShortcutsDictionary();
    const QString active = activeKeyboardShortcutSet();
    const QVariantMap all = allSetsArchive();
    // Loading a set changes the live shortcuts as well, and then they equal the active set, so
    // nothing is stored. contextsOf makes the comparison fair: a set using "tools" equals the same
    // shortcuts filed under "outline".
    if (all.contains(active) && contextsOf(mapValue(all.value(active))) == contextsOf(current))
        return;
    // The undo actions hold snapshots of the sets from before this edit, and running one would
    // silently throw the edit away.
    undoManager()->removeAllActions();
    QVariantMap sets = customSetsArchive();
    if (sets.contains(active)) {
        sets.insert(active, current);
        setCustomSetsArchive(sets);
        fillPopUp();
        return;
    }
    // Editing the built-in "Default" as the user Sam stores the result as "Sam's Default". The
    // names passed in include built-in and custom sets, so no existing set is overwritten.
    const QString name = copyNameForSet(active, all.keys());
    setActiveKeyboardShortcutSet(name);
    sets.insert(name, current);
    setCustomSetsArchive(sets);
    // Comes after both the name and the archive are stored, because filling the pop-up looks for
    // the active set among the stored ones. The rename then opens on the new copy, offering its
    // generated name for editing.
    fillPopUp();
    startRenamingCustomShortcut(false);
}

// --- Pop-up ---

void KeyboardShortcutsWindowController::fillPopUp() {
    if (!m_keyboardShortcutsPopUpButton)
        return;
    // Clearing and refilling passes through several current items; the blocker keeps those from
    // being announced as index changes.
    const QSignalBlocker blocker(m_keyboardShortcutsPopUpButton);
    m_keyboardShortcutsPopUpButton->clear();
    const QStringList custom = customSetNames();
    for (const QString& name : custom)
        m_keyboardShortcutsPopUpButton->addItem(name, name);
    if (!custom.isEmpty())
        m_keyboardShortcutsPopUpButton->insertSeparator(m_keyboardShortcutsPopUpButton->count());
    const QVariantMap builtin = m_controller->builtinSetsArchive();
    for (const QString& name : m_controller->builtinSetNames()) {
        VB_ASSERT(builtin.contains(name));
        // A built-in set can show a localized title, but its item data stays the plain name, which
        // is the key into the archives.
        const QString title = mapValue(builtin.value(name)).value(BuiltinSetLocalizedNameKey).toString();
        m_keyboardShortcutsPopUpButton->addItem(title.isEmpty() ? name : title, name);
    }
    VB_ASSERT(!activeKeyboardShortcutSet().isEmpty());
    int index = m_keyboardShortcutsPopUpButton->findText(activeKeyboardShortcutSet(), Qt::MatchExactly);
    if (index < 0 && !m_controller->builtinSetNames().isEmpty()) {
        const QString first = m_controller->builtinSetNames().constFirst();
        setActiveKeyboardShortcutSet(first);
        index = m_keyboardShortcutsPopUpButton->findData(first);
    }
    m_keyboardShortcutsPopUpButton->setCurrentIndex(index);
}

void KeyboardShortcutsWindowController::selectShortcuts(const QString& name) {
    const QVariantMap all = allSetsArchive();
    VB_ASSERT(all.contains(name));
    // The assertion reports an unknown name, and this test makes sure that such a name leaves the
    // active set and the live shortcuts alone.
    if (!all.contains(name))
        return;
    // The name comes first because loading the archive can trigger shortcutsChanged. With the old
    // name still active, the newly loaded shortcuts would differ from that set and be written into
    // it, or into a copy of it.
    setActiveKeyboardShortcutSet(name);
    m_controller->setArchivedShortcutsDictionary(mapValue(all.value(name)));
    fillPopUp();
    m_model->refreshAll();
}

// Loads the active set's archive into the live shortcuts; a name with no stored set loads an empty
// archive. It may run before the window is loaded, hence the test for the model.
void KeyboardShortcutsWindowController::applyActiveSet() {
    m_controller->setArchivedShortcutsDictionary(mapValue(allSetsArchive().value(activeKeyboardShortcutSet())));
    if (m_model)
        m_model->refreshAll();
}

// --- Gear menu ---

QMenu* KeyboardShortcutsWindowController::gearMenu() {
    m_gearMenu->clear();
    if (undoManager()->canUndo())
        m_gearMenu->addAction(undoManager()->undoMenuItemTitle(), this, [this] { undoManager()->undo(); });
    // Built-in sets can be neither renamed nor deleted, so these two items appear for a custom set
    // only.
    if (isActiveSetCustom()) {
        if (!m_gearMenu->isEmpty())
            m_gearMenu->addSeparator();
        const QString name = activeKeyboardShortcutSet();
        m_gearMenu->addAction(kit::localizedFormat(QStringLiteral("Rename %@ Set"), {name}), this,
                              [this] { startRenamingCustomShortcut(false); });
        QAction* remove = m_gearMenu->addAction(kit::localizedFormat(QStringLiteral("Delete %@ Set"), {name}), this,
                                                [this] { deleteCustomShortcuts(); });
        remove->setEnabled(validateDeleteCustomShortcuts());
    }
    if (!m_gearMenu->isEmpty())
        m_gearMenu->addSeparator();
    m_gearMenu->addAction(kit::localized(QStringLiteral("Import Shortcuts…")), this, [this] { importShortcuts(); });
    m_gearMenu->addAction(kit::localized(QStringLiteral("Export Shortcuts…")), this, [this] { exportShortcuts(); });
    return m_gearMenu;
}

// --- Rename ---

void KeyboardShortcutsWindowController::startRenamingCustomShortcut(bool fromNotification) {
    if (fromNotification) {
        if (!m_editingCustomNameOnWindowResign)
            return;
        m_editingCustomNameOnWindowResign = false;
    }
    // A built-in set keeps its name, and before loadWindow there is no field to edit in.
    if (!isActiveSetCustom() || !m_renameField)
        return;
    m_renameField->setText(activeKeyboardShortcutSet());
    m_isRenamingCustomShortcut = true;
    m_keyboardShortcutsPopUpButton->hide();
    m_renameField->show();
    m_renameField->selectAll();
    m_renameField->setFocus(Qt::OtherFocusReason);
}

// Ends the rename and commits the typed name if it can be used. With no rename open it does
// nothing, so callers such as deleteCustomShortcuts may call it at any time.
void KeyboardShortcutsWindowController::stopRenamingCustomShortcut(bool fromNotification) {
    if (fromNotification) {
        if (!m_isRenamingCustomShortcut)
            return;
        m_editingCustomNameOnWindowResign = true;
    }
    if (!m_isRenamingCustomShortcut)
        return;
    m_isRenamingCustomShortcut = false;
    m_renameField->hide();
    m_keyboardShortcutsPopUpButton->show();
    // A blank name names nothing: the set keeps its name.
    const QString name = m_renameField->text().trimmed();
    // A name already used by any set, built-in or custom, is refused without a message: renaming
    // "A" to "B" while "B" exists leaves "A" as it was and does not replace "B". An unchanged name
    // counts as used too, so nothing is written.
    if (isActiveSetCustom() && !name.isEmpty() && !allSetsArchive().contains(name)) {
        QVariantMap sets = customSetsArchive();
        sets.insert(name, sets.take(activeKeyboardShortcutSet()));
        setCustomSetsArchive(sets);
        setActiveKeyboardShortcutSet(name);
    }
    fillPopUp();
}

// --- Delete and undo ---

void KeyboardShortcutsWindowController::registerRestore(const QString& actionName) {
    kit::UndoManager* undo = undoManager();
    VB_ASSERT(undo->isUndoRegistrationEnabled());
    const QVariantMap sets = customSetsArchive();
    const QString active = activeKeyboardShortcutSet();
    undo->beginUndoGrouping();
    undo->registerUndo(this, [this, sets, active] { restoreCustomSetsArchive(sets, active); });
    undo->setActionName(actionName);
    undo->endUndoGrouping();
}

// Both values are stored before applyActiveSet, which looks the active name up in the stored sets.
// It registers no undo action itself.
void KeyboardShortcutsWindowController::restoreCustomSetsArchive(const QVariantMap& sets, const QString& active) {
    setCustomSetsArchive(sets);
    setActiveKeyboardShortcutSet(active);
    applyActiveSet();
    fillPopUp();
}

void KeyboardShortcutsWindowController::deleteCustomShortcuts() {
    if (!isActiveSetCustom())
        return;
    // Ending an open rename can change the active set's name, so the name is read afterwards. The
    // snapshot for undo is likewise taken before the set is removed.
    stopRenamingCustomShortcut(false);
    const QString name = activeKeyboardShortcutSet();
    registerRestore(kit::localizedFormat(QStringLiteral("Delete %@ Set"), {name}));
    QVariantMap sets = customSetsArchive();
    sets.remove(name);
    setCustomSetsArchive(sets);
    applyActiveSet();
    fillPopUp();
}

// --- Import ---

void KeyboardShortcutsWindowController::importShortcuts() {
    auto panel = kit::OpenPanel::openPanel();
    panel->setTitle(kit::localized(QStringLiteral("Import Shortcuts")));
    panel->setAllowedContentTypes({shortcutSetType});
    panel->setAllowsMultipleSelection(true);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    // The sheet returns at once and the answer comes later. Cancelling, or confirming with nothing
    // selected, changes nothing.
    panel->beginSheetModalForWindow(window(), [this, panel](int response) {
        if (response == kit::ModalResponse::OK && !panel->URLs().isEmpty())
            importShortcutsFromURLs(panel->URLs());
    });
}

// Stores an archive under a name, replacing a custom set already there. Among several imported
// files just the last one in the list may become active, so the live shortcuts are switched at
// most once. If that last file is skipped, the active set stays the one it was.
void KeyboardShortcutsWindowController::installSet(const QString& name, const QVariantMap& archive,
                                                   bool mayChangeActiveSet) {
    QVariantMap sets = customSetsArchive();
    sets.insert(name, archive);
    setCustomSetsArchive(sets);
    if (mayChangeActiveSet) {
        setActiveKeyboardShortcutSet(name);
        applyActiveSet();
    }
    fillPopUp();
}

namespace {

// The state of one import across its alerts.
struct ImportRun {
    QList<QUrl> urls;
    // The index of the next file to read. It is advanced before a file is handled, so a run
    // resumed after an alert goes on with the following file.
    int next = 0;
    // State at the start of the import, used to tell whether anything changed and to undo the
    // whole import at once.
    QVariantMap setsBefore;
    QString activeBefore;
    QStringList failures;
};

} // namespace

// Imports the files in order, with a step function that loops until a name is already in use. It
// then shows an alert and returns, and the alert's answer stores or skips the file and calls the
// step again. Files that fail are collected and the rest still go in.
void KeyboardShortcutsWindowController::importShortcutsFromURLs(const QList<QUrl>& urls) {
    auto run = std::make_shared<ImportRun>();
    run->urls = urls;
    run->setsBefore = customSetsArchive();
    run->activeBefore = activeKeyboardShortcutSet();
    // Becomes null when the controller is destroyed, so an answer that arrives after that ends the
    // run without touching it.
    QPointer<KeyboardShortcutsWindowController> self(this);
    auto step = std::make_shared<std::function<void()>>();
    *step = [self, run, step] {
        if (!self)
            return;
        while (run->next < run->urls.size()) {
            const QUrl url = run->urls.at(run->next);
            const bool last = run->next == run->urls.size() - 1;
            ++run->next;
            const QString fileName = QFileInfo(url.toLocalFile()).fileName();
            QFile file(url.toLocalFile());
            if (!file.open(QIODevice::ReadOnly)) {
                run->failures << kit::localizedFormat(QStringLiteral("“%@”: the file could not be read."), {fileName});
                continue;
            }
            kit::Error error;
            const QVariant contents = kit::PropertyList::read(file.readAll(), &error);
            // The parse error is checked first, since the contents can be judged only if the file
            // was read as a property list.
            QString fault = error.isNull() ? faultOfSetFile(contents)
                                           : kit::localized(QStringLiteral("It is not a property list."));
            if (!fault.isEmpty()) {
                run->failures << kit::localizedFormat(QStringLiteral("“%@”: %@"), {fileName, fault});
                continue;
            }
            QVariantMap archive = contents.toMap();
            // A built-in set's archive carries its display title, and an export writes it along.
            // The imported copy is a custom set listed under its file name, so the title is
            // dropped.
            archive.remove(BuiltinSetLocalizedNameKey);
            // Only the last extension is removed: "My.Set.tloutline-shortcuts" becomes the set
            // "My.Set".
            const QString name = QFileInfo(url.toLocalFile()).completeBaseName();
            if (!self->customSetsArchive().contains(name)) {
                self->installSet(name, archive, last);
                continue;
            }
            auto alert = kit::Alert::make();
            alert->setMessageText(kit::localized(QStringLiteral("Keyboard Shortcuts name conflict")));
            alert->setInformativeText(kit::localizedFormat(
                QStringLiteral("Another set of shortcuts named '%@' already exists. Do you want to replace it "
                               "with the one you are importing?"),
                {name}));
            alert->addButtonWithTitle(kit::localized(QStringLiteral("Replace")));
            alert->addButtonWithTitle(kit::localized(QStringLiteral("Stop")));
            alert->addButtonWithTitle(kit::localized(QStringLiteral("Keep Both")));
            alert->beginSheetModalForWindow(self->window(), [self, run, step, alert, name, archive, last](int response) {
                if (!self)
                    return;
                // The responses follow the order in which the buttons were added: second is Stop,
                // third is Keep Both, and any response not named here counts as Replace. Sets
                // stored before Stop are kept, and since the step still runs to its end, they can
                // be undone.
                if (response == kit::ModalResponse::AlertSecondButton || response == kit::ModalResponse::Abort) {
                    // Stop: this file and the ones after it are left.
                    run->next = int(run->urls.size());
                } else if (response == kit::ModalResponse::AlertThirdButton ||
                           response == kit::ModalResponse::Continue) {
                    // Read when the user answers, so sets stored from earlier files of this run
                    // count as taken.
                    const QVariantMap sets = self->customSetsArchive();
                    QString numbered;
                    // Numbering begins at 1, unlike in copyNameForSet: with "Work" in use the new
                    // set is "Work 1", and if that exists too, "Work 2".
                    for (qulonglong number = 1;; ++number) {
                        numbered = kit::localizedFormat(QStringLiteral("%@ %lu"), {name, number});
                        if (!sets.contains(numbered))
                            break;
                    }
                    self->installSet(numbered, archive, last);
                } else {
                    self->installSet(name, archive, last);
                }
                (*step)();
            });
            // Leaves the loop with the run unfinished. The answer to the alert starts it again, so
            // two conflict alerts are never open together.
            return;
        }
        // Finished: one undo step when anything was stored, and one alert for the files left out.
        if (self->customSetsArchive() != run->setsBefore || self->activeKeyboardShortcutSet() != run->activeBefore) {
            kit::UndoManager* undo = self->undoManager();
            VB_ASSERT(undo->isUndoRegistrationEnabled());
            // The snapshot dates from before the first file, so a single undo takes back a whole
            // import: after three new sets, one step removes all three and restores the earlier
            // active set.
            const QVariantMap sets = run->setsBefore;
            const QString active = run->activeBefore;
            KeyboardShortcutsWindowController* target = self.data();
            undo->beginUndoGrouping();
            undo->registerUndo(target, [target, sets, active] { target->restoreCustomSetsArchive(sets, active); });
            undo->setActionName(kit::localized(QStringLiteral("Import Shortcuts")));
            undo->endUndoGrouping();
        }
        if (!run->failures.isEmpty()) {
            auto alert = kit::Alert::make();
            alert->setMessageText(run->failures.size() == 1
                                      ? kit::localized(QStringLiteral("A file could not be imported."))
                                      : kit::localized(QStringLiteral("Some files could not be imported.")));
            // One line for each file left out, giving its name and the reason.
            alert->setInformativeText(run->failures.join(QLatin1Char('\n')));
            alert->beginSheetModalForWindow(self->window(), [alert](int) {});
        }
        *step = nullptr; // breaks the cycle
    };
    (*step)();
}

// --- Export ---

bool KeyboardShortcutsWindowController::writeActiveSetToURL(const QUrl& url, kit::Error* error) const {
    const QVariant archive = allSetsArchive().value(activeKeyboardShortcutSet());
    const QByteArray data = kit::PropertyList::write(mapValue(archive), kit::PropertyList::Format::XML, error);
    if (data.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing file as it was.
    QSaveFile file(url.toLocalFile());
    // A short write counts as a failure, and commit is reached only when the bytes were all
    // accepted. The system's own text goes into the error as the detail.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        kit::Error::assign(error,
                           kit::Error::make(QStringLiteral("TLErrorDomain"), kit::ErrorCode::FileWriteUnknown,
                                            kit::localizedFormat(QStringLiteral("The shortcuts could not be saved as “%@”."),
                                                                 {QFileInfo(url.toLocalFile()).fileName()}),
                                            file.errorString()));
        return false;
    }
    return true;
}

void KeyboardShortcutsWindowController::exportShortcuts() {
    auto panel = kit::SavePanel::savePanel();
    panel->setTitle(kit::localized(QStringLiteral("Export Shortcuts")));
    panel->setAllowedContentTypes({shortcutSetType});
    // Suggests the set's name plus the extension, such as "Sam's Default.tloutline-shortcuts".
    // Importing that file unchanged gives back the same set name.
    panel->setNameFieldStringValue(activeKeyboardShortcutSet() + QLatin1Char('.') + shortcutSetExtension);
    panel->beginSheetModalForWindow(window(), [this, panel](int response) {
        if (response != kit::ModalResponse::OK || panel->URL().isEmpty())
            return;
        kit::Error error;
        if (!writeActiveSetToURL(panel->URL(), &error)) {
            auto alert = kit::Alert::alertWithError(error);
            alert->beginSheetModalForWindow(window(), [alert](int) {});
            return;
        }
        // Reached only after a successful write, so there is a file to show.
        revealInFileManager(panel->URL().toLocalFile());
    });
}
