/*
 * Keeps an ordered list of toolbar items and mirrors it onto a QToolBar, storing order, modes and
 * visibility in user defaults while autosaving is on. Setting the delegate fills the list from a
 * saved dictionary or from the delegate's defaults; later item edits change the list, rebuild the
 * bar, save, and then emit itemsChanged. The list is the source of truth: the bar may come late
 * through attachToWindow or go away, and rebuildBar then does nothing. While a stored
 * configuration is applied, autosaving is off and the callbacks for modes and visibility are held
 * back.
 */
#include "Platform/Kit/Toolbar.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/ToolbarCustomizationPalette.h"
#include "Platform/Kit/ToolbarDelegate.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"

#include <QMenu>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidget>

namespace kit {

namespace {
// These strings are the keys inside the saved dictionary, so renaming one makes configurations
// already stored lose that setting.
const QString ItemIdentifiersKey = QStringLiteral("TB Item Identifiers");
const QString DisplayModeKey = QStringLiteral("TB Display Mode");
const QString SizeModeKey = QStringLiteral("TB Size Mode");
const QString IsShownKey = QStringLiteral("TB Is Shown");

// One runner shared by all toolbars, created on first use. It is returned by reference so that the
// setter can replace it; an empty function means the built-in palette.
std::function<void(Toolbar&)>& paletteRunner() {
    static std::function<void(Toolbar&)> runner;
    return runner;
}

// A number from a stored configuration, or nullopt when the value is not a number in range.
std::optional<int> storedNumber(const QVariantMap& map, const QString& key, int lowest, int highest) {
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    bool ok = false;
    // Text that reads as a number converts too, so "2" gives 2. With the range 0 to 3, a stored 7
    // or "abc" gives nullopt and the caller keeps its present value.
    const int value = it->toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}
} // namespace

Toolbar::Toolbar(const QString& identifier, QObject* parent)
    : QObject(parent)
    , m_identifier(identifier) {}

Toolbar::~Toolbar() {
    // Items' views live in the bar's widget actions, which the items own.
    qDeleteAll(m_items);
}

// A null delegate leaves the present items in place. Otherwise the pointer must be stored first,
// because filling the toolbar calls back into the delegate. Filling does not save, so the defaults
// are not written as if the user had chosen them.
void Toolbar::setDelegate(ToolbarDelegate* delegate) {
    m_delegate = delegate;
    if (!delegate)
        return;
    const QVariant saved = m_autosaves ? UserDefaults::standard().value(autosaveKey()) : QVariant();
    // A key that was never stored gives an invalid variant, which fails this type check and leads
    // to the defaults.
    if (saved.metaType().id() == QMetaType::QVariantMap)
        setConfigurationFromDictionary(saved.toMap());
    else
        setItemsFromIdentifiers(delegate->defaultItemIdentifiers(*this));
}

QList<ToolbarItem*> Toolbar::items() const {
    return m_items;
}

// Visibility is all or nothing: items that do not fit in the bar still count as visible.
QList<ToolbarItem*> Toolbar::visibleItems() const {
    return m_visible ? m_items : QList<ToolbarItem*>();
}

ToolbarItem* Toolbar::itemWithIdentifier(const QString& identifier) const {
    for (ToolbarItem* item : m_items) {
        if (item->itemIdentifier() == identifier)
            return item;
    }
    return nullptr;
}

QStringList Toolbar::itemIdentifiers() const {
    QStringList ids;
    for (ToolbarItem* item : m_items)
        ids.append(item->itemIdentifier());
    return ids;
}

// Builds the two kinds of space here, even without a delegate, and asks the delegate for every
// other identifier. The result may be null, which callers skip. A made item becomes a child of the
// toolbar, which then owns it.
ToolbarItem* Toolbar::makeItem(const QString& identifier, bool willBeInserted) {
    ToolbarItem* item = nullptr;
    if (identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier) {
        item = new ToolbarItem(identifier);
        auto* spacer = new QWidget;
        if (identifier == ToolbarFlexibleSpaceItemIdentifier)
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            spacer->setFixedWidth(16);
        item->setView(spacer);
    } else if (m_delegate) {
        item = m_delegate->itemForItemIdentifier(*this, identifier, willBeInserted);
    }
    if (item)
        item->setParent(this);
    return item;
}

// Replaces the whole list. The list is emptied before the delegate hears of the removals, so a
// delegate that looks at the toolbar sees none of the old items. Saving is left to the callers.
void Toolbar::setItemsFromIdentifiers(const QStringList& identifiers) {
    const QList<ToolbarItem*> old = m_items;
    m_items.clear();
    for (ToolbarItem* item : old) {
        if (m_delegate)
            m_delegate->toolbarDidRemoveItem(*this, *item);
        // Deletion waits for the event loop, so the old actions still exist when rebuildBar takes
        // them off the bar.
        item->deleteLater();
    }
    for (const QString& identifier : identifiers) {
        if (ToolbarItem* item = makeItem(identifier, true)) {
            if (m_delegate)
                m_delegate->toolbarWillAddItem(*this, *item);
            m_items.append(item);
        }
    }
    rebuildBar();
    emit itemsChanged();
}

void Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index) {
    ToolbarItem* item = makeItem(identifier, true);
    if (!item)
        return;
    if (m_delegate)
        m_delegate->toolbarWillAddItem(*this, *item);
    // An index out of range is clamped rather than refused: with three items, 10 appends at 3 and
    // -1 inserts at 0.
    m_items.insert(qBound(0, index, int(m_items.size())), item);
    rebuildBar();
    saveConfiguration();
    emit itemsChanged();
}

void Toolbar::removeItemAtIndex(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    // The item leaves the list and the bar before the delegate is told, but is still alive during
    // that call because of deleteLater below.
    ToolbarItem* item = m_items.takeAt(index);
    if (m_bar)
        m_bar->removeAction(item->qAction());
    if (m_delegate)
        m_delegate->toolbarDidRemoveItem(*this, *item);
    item->deleteLater();
    rebuildBar();
    saveConfiguration();
    emit itemsChanged();
}

void Toolbar::validateVisibleItems() {
    // Validation can run code that changes the toolbar. The loop therefore walks a copy, and the
    // guarded pointers turn null for items destroyed on the way.
    QList<QPointer<ToolbarItem>> snapshot;
    for (ToolbarItem* item : visibleItems())
        snapshot.append(item);
    for (const QPointer<ToolbarItem>& item : snapshot) {
        if (item)
            item->validate();
    }
}

void Toolbar::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_bar)
        m_bar->setVisible(visible);
    // Does nothing while a configuration is being applied, since autosaving is switched off then.
    saveConfiguration();
    if (m_delegate && !m_applyingConfiguration)
        m_delegate->toolbarDidSetVisible(*this, visible);
}

void Toolbar::setDisplayMode(DisplayMode mode) {
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    rebuildBar();
    saveConfiguration();
    if (m_delegate && !m_applyingConfiguration)
        m_delegate->toolbarDidSetDisplayMode(*this, mode);
}

void Toolbar::setSizeMode(SizeMode mode) {
    if (m_sizeMode == mode)
        return;
    // The only setter here that also announces the change beforehand; at this point sizeMode()
    // still returns the old value.
    if (m_delegate && !m_applyingConfiguration)
        m_delegate->toolbarWillSetSizeMode(*this, mode);
    m_sizeMode = mode;
    rebuildBar();
    saveConfiguration();
    if (m_delegate && !m_applyingConfiguration)
        m_delegate->toolbarDidSetSizeMode(*this, mode);
}

int Toolbar::indexOfItemWithIdentifier(const QString& identifier) const {
    for (int index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index)->itemIdentifier() == identifier)
            return index;
    }
    return -1;
}

void Toolbar::moveItem(int from, int to) {
    if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size() || from == to)
        return;
    // The target is the item's final index: moving 0 to 2 in A, B, C gives B, C, A.
    m_items.move(from, to);
    rebuildBar();
    saveConfiguration();
    if (m_delegate)
        m_delegate->toolbarDidMoveItem(*this);
    emit itemsChanged();
}

// Works in either order with setDelegate: without a delegate nothing is read here, and setDelegate
// reads the saved configuration later. Turning autosaving on does not write anything; the first
// later change does.
void Toolbar::setAutosavesConfiguration(bool autosaves) {
    if (m_autosaves == autosaves)
        return;
    m_autosaves = autosaves;
    if (!autosaves || !m_delegate)
        return;
    // Turned on after the delegate: the user's saved configuration wins.
    const QVariant saved = UserDefaults::standard().value(autosaveKey());
    if (saved.metaType().id() == QMetaType::QVariantMap)
        setConfigurationFromDictionary(saved.toMap());
}

QString Toolbar::autosaveKey() const {
    return QStringLiteral("NSToolbar Configuration ") + m_identifier;
}

QVariantMap Toolbar::configurationDictionary() const {
    QVariantMap map;
    map.insert(ItemIdentifiersKey, itemIdentifiers());
    // The modes are stored as the enums' numbers, so renumbering an enumerator changes the meaning
    // of saved configurations. A new one also needs a wider range in
    // setConfigurationFromDictionary.
    map.insert(DisplayModeKey, static_cast<int>(m_displayMode));
    map.insert(SizeModeKey, static_cast<int>(m_sizeMode));
    map.insert(IsShownKey, m_visible);
    return map;
}

void Toolbar::setConfigurationFromDictionary(const QVariantMap& configuration) {
    // A damaged configuration keeps what it cannot read: unknown identifiers are skipped, bad numbers ignored.
    const bool wasAutosaving = m_autosaves;
    // Without this, setVisible below would save a half-applied configuration over the stored one.
    // Both flags go back to their earlier values at the end, not to fixed ones.
    m_autosaves = false;
    const bool wasApplying = m_applyingConfiguration;
    m_applyingConfiguration = true;
    // The modes are assigned directly instead of through their setters, so the bar is rebuilt
    // once, at the end, rather than for each setting.
    if (const auto mode = storedNumber(configuration, DisplayModeKey, 0, 3))
        m_displayMode = static_cast<DisplayMode>(*mode);
    if (const auto mode = storedNumber(configuration, SizeModeKey, 0, 2))
        m_sizeMode = static_cast<SizeMode>(*mode);
    if (const auto it = configuration.constFind(IsShownKey); it != configuration.constEnd() && it->canConvert<bool>())
        setVisible(it->toBool());
    const QVariant ids = configuration.value(ItemIdentifiersKey);
    // A single string also converts to a string list, so the exact type is checked as well. A
    // missing or unusable value keeps the present items, while an empty list empties the toolbar.
    if (ids.canConvert<QStringList>() &&
        (ids.metaType().id() == QMetaType::QStringList || ids.metaType().id() == QMetaType::QVariantList)) {
        QStringList identifiers;
        const QVariantList list = ids.toList();
        for (const QVariant& v : list) {
            if (v.metaType().id() == QMetaType::QString)
                identifiers.append(v.toString());
        }
        if (m_delegate) {
            const QStringList allowed = m_delegate->allowedItemIdentifiers(*this);
            // Spaces pass even when the delegate does not list them. With A and B allowed, a saved
            // A, X, space becomes A, space.
            identifiers.removeIf([&](const QString& id) {
                return !allowed.contains(id) && id != ToolbarFlexibleSpaceItemIdentifier &&
                       id != ToolbarSpaceItemIdentifier;
            });
        }
        setItemsFromIdentifiers(identifiers);
    } else {
        rebuildBar();
    }
    m_applyingConfiguration = wasApplying;
    m_autosaves = wasAutosaving;
}

void Toolbar::saveConfiguration() {
    // With an empty identifier, all unnamed toolbars would share one key, so nothing is saved for
    // them.
    if (m_autosaves && !m_identifier.isEmpty())
        UserDefaults::standard().setValue(autosaveKey(), configurationDictionary());
}

// The running flag is only read here. ToolbarCustomizationPalette::run sets it; an installed
// runner has to set it itself if it wants to block a second call.
void Toolbar::runCustomizationPalette(QObject* /*sender*/) {
    if (!m_allowsCustomization || m_paletteRunning)
        return;
    if (paletteRunner())
        paletteRunner()(*this);
    else
        ToolbarCustomizationPalette::run(*this);
}

void Toolbar::setCustomizationPaletteRunner(std::function<void(Toolbar&)> runner) {
    paletteRunner() = std::move(runner);
}

Window* Toolbar::window() const {
    return m_window.data();
}

QToolBar* Toolbar::qToolBar() const {
    return m_bar.data();
}

// Brings a new bar up to date with state set before there was a window. The toolbar keeps only
// guarded pointers to both objects, which turn null when these are destroyed.
void Toolbar::attachToWindow(Window* window, QToolBar* bar) {
    m_window = window;
    m_bar = bar;
    bar->setVisible(m_visible);
    // The desktop's way to a toolbar's settings: its context menu.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Customization is checked on each request, so setAllowsUserCustomization takes effect without
    // attaching again.
    connect(bar, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (!m_bar || !m_allowsCustomization)
            return;
        QMenu menu(m_bar);
        menu.addAction(localized(QStringLiteral("Customize Toolbar\u2026")), this, [this] { runCustomizationPalette(); });
        menu.exec(m_bar->mapToGlobal(position));
    });
    rebuildBar();
}

// Brings the bar in line with the list and modes. Removing an action does not delete it, as it
// belongs to its item, so the same actions are added again in list order.
void Toolbar::rebuildBar() {
    if (!m_bar)
        return;
    for (QAction* a : m_bar->actions())
        m_bar->removeAction(a);
    switch (m_displayMode) {
    case DisplayMode::Default:
    case DisplayMode::IconAndLabel:
        m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    case DisplayMode::IconOnly:
        m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case DisplayMode::LabelOnly:
        m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    }
    // Default and Regular share the 24 pixel size; only Small differs.
    const int icon = m_sizeMode == SizeMode::Small ? 16 : 24;
    m_bar->setIconSize(QSize(icon, icon));
    for (ToolbarItem* item : m_items)
        m_bar->addAction(item->qAction());
}

} // namespace kit
