/*
 * Creates a window's toolbar from JSON definitions and acts as the delegate that supplies its
 * items. Once the window has loaded, createToolbar makes the toolbar and installs the controller
 * as its delegate; identifier lists and items are then looked up in definitions that are read from
 * the main bundle once per configuration name and shared by all controllers. Separately, a
 * controller can show a busy cursor during a long operation. Its start and finish are paired by
 * the flag m_longOperation, and a counter for the whole process keeps the cursor stack balanced.
 */
#include "Frameworks/VeskAppKit/VAToolbarWindowController.h"

#include "Frameworks/VeskAppKit/VAToolbarItem.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/SVGIcon.h"
#include "Platform/Kit/Window.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QToolBar>

namespace {

// Guards definitionsCache(). toolbarDefinitions holds it from the lookup to the insert, so two
// threads asking for the same name load the resource once.
QMutex definitionsMutex;
QHash<QString, QVariantMap>& definitionsCache() {
    static QHash<QString, QVariantMap> cache;
    return cache;
}

// Counts the operations begun and not yet finished over all controllers. Qt keeps override cursors
// on a stack, so each one set needs exactly one restore.
int longOperationCursors = 0;

} // namespace

VAToolbarWindowController::VAToolbarWindowController(kit::Window* window, QObject* parent)
    : kit::DocumentWindowController(window, parent) {}

VAToolbarWindowController::~VAToolbarWindowController() {
    // Without this, a controller destroyed in the middle of an operation would leave its busy
    // cursor behind, since the queued call in startingLongOperation does nothing once its QPointer
    // is null.
    if (m_longOperation && isWindowLoaded())
        finishedLongOperationForWindow(window());
}

void VAToolbarWindowController::windowDidLoad() {
    kit::DocumentWindowController::windowDidLoad();
    createToolbar();
}

QString VAToolbarWindowController::toolbarIdentifier() const {
    // The base configuration name "Default" gives "Default Toolbar".
    return QStringLiteral("%1 Toolbar").arg(toolbarConfigurationName());
}

QVariantMap VAToolbarWindowController::toolbarDefinitions(const QString& configurationName) {
    QMutexLocker lock(&definitionsMutex);
    auto& cache = definitionsCache();
    if (auto found = cache.find(configurationName); found != cache.end())
        return *found;
    const QByteArray data = kit::Bundle::mainBundle()->dataForResource(QStringLiteral("Toolbars/") + configurationName,
                                                                       QStringLiteral("json"));
    QVariantMap definitions;
    if (!data.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
        if (document.isObject())
            definitions = document.object().toVariantMap();
        else
            qWarning() << "Toolbar definitions" << configurationName << "are damaged:" << parseError.errorString();
    }
    // An empty result is cached too, so a damaged resource is parsed and warned about once, not at
    // each lookup. A resource changed later is not read again while the process runs.
    cache.insert(configurationName, definitions);
    return definitions;
}

QVariantMap VAToolbarWindowController::definitionForItem(const QString& identifier) const {
    // A missing key gives an invalid QVariant, which toMap() turns into an empty map. A missing
    // resource, a missing "items" or an unknown identifier therefore all end as an empty map,
    // which itemForItemIdentifier takes to mean that there is no such item.
    return toolbarDefinitions(toolbarConfigurationName())
        .value(QStringLiteral("items"))
        .toMap()
        .value(identifier)
        .toMap();
}

void VAToolbarWindowController::createToolbar() {
    kit::Window* host = window();
    if (!host)
        return;
    // Restores the flag on each way out of the function, an exception included.
    const QScopedValueRollback<bool> creating(m_creatingToolbar, true);
    auto* toolbar = new kit::Toolbar(toolbarIdentifier());
    toolbar->setAllowsUserCustomization(true);
    toolbar->setDisplayMode(defaultToolbarDisplayMode());
    host->setToolbar(toolbar);
    toolbar->setDelegate(this);
    // Autosaving begins once the items are in: a save before would store an empty bar as the user's choice.
    toolbar->setAutosavesConfiguration(shouldAutosaveToolbarConfiguration());
    const QVariantMap configuration = toolbarConfigurationDictionary();
    if (!configuration.isEmpty())
        toolbar->setConfigurationFromDictionary(configuration);
    // Assigned last: until here toolbar() returns what it did before, so hooks and delegate calls
    // that run during the setup should use the toolbar passed to them.
    m_toolbar = toolbar;
}

kit::ToolbarItem* VAToolbarWindowController::makeToolbarItem(const QString& identifier) {
    return new VAToolbarItem(identifier);
}

kit::ToolbarItem* VAToolbarWindowController::itemForItemIdentifier(kit::Toolbar&, const QString& identifier, bool) {
    const QVariantMap definition = definitionForItem(identifier);
    if (definition.isEmpty())
        return nullptr;
    kit::ToolbarItem* item = makeToolbarItem(identifier);
    if (!item)
        return nullptr;
    const QString label = kit::localized(definition.value(QStringLiteral("label")).toString());
    item->setLabel(label);
    // Optional keys are applied only when present. An unconditional call would replace the item's
    // own default with an empty text, or a priority with 0.
    if (definition.contains(QStringLiteral("paletteLabel")))
        item->setPaletteLabel(kit::localized(definition.value(QStringLiteral("paletteLabel")).toString()));
    if (definition.contains(QStringLiteral("toolTip")))
        item->setToolTip(kit::localized(definition.value(QStringLiteral("toolTip")).toString()));
    const QString imageName = definition.value(QStringLiteral("image")).toString();
    if (!imageName.isEmpty())
        item->setImage(toolbarImage(imageName, definition.value(QStringLiteral("fallbackImage")).toString()));
    // These three need no presence test: a missing key reads as an empty action, tag 0 and not
    // navigational.
    item->setAction(definition.value(QStringLiteral("action")).toString());
    item->setTag(definition.value(QStringLiteral("tag")).toInt());
    item->setNavigational(definition.value(QStringLiteral("navigational")).toBool());
    if (definition.contains(QStringLiteral("visibilityPriority")))
        item->setVisibilityPriority(definition.value(QStringLiteral("visibilityPriority")).toInt());
    return item;
}

QImage VAToolbarWindowController::toolbarImage(const QString& iconName, const QString& fallback) {
    if (!iconName.isEmpty() && QIcon::hasThemeIcon(iconName))
        return QIcon::fromTheme(iconName).pixmap(32, 32).toImage();
    const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
    if (!bundle)
        return {};
    // The fallback goes first because it is meant as a resource name, while iconName is first of
    // all a theme name. With iconName "go-next" and fallback "Next" the order is the theme's
    // go-next, the bundle image Next, the bundle image go-next, and then the file at the resource
    // path of go-next.
    for (const QString& name : {fallback, iconName}) {
        if (const QImage image = kit::imageNamedInBundle(*bundle, name); !image.isNull())
            return image;
    }
    if (const QString path = bundle->pathForResource(iconName); !path.isEmpty())
        return QImage(path);
    return {};
}

QStringList VAToolbarWindowController::defaultItemIdentifiers(kit::Toolbar&) {
    return toolbarDefinitions(toolbarConfigurationName()).value(QStringLiteral("default")).toStringList();
}

QStringList VAToolbarWindowController::allowedItemIdentifiers(kit::Toolbar&) {
    const QVariantMap definitions = toolbarDefinitions(toolbarConfigurationName());
    if (definitions.contains(QStringLiteral("allowed")))
        return definitions.value(QStringLiteral("allowed")).toStringList();
    // QVariantMap is ordered by key, so the items come sorted by identifier and not in the order
    // of the JSON text. Items b and a give a, b, flexible space, space.
    QStringList allowed = definitions.value(QStringLiteral("items")).toMap().keys();
    allowed << kit::ToolbarFlexibleSpaceItemIdentifier << kit::ToolbarSpaceItemIdentifier;
    return allowed;
}

// The empty bodies here let a subclass override just the notifications it needs.
void VAToolbarWindowController::toolbarDidSetVisible(kit::Toolbar&, bool) {}
void VAToolbarWindowController::toolbarDidSetDisplayMode(kit::Toolbar&, kit::Toolbar::DisplayMode) {}
void VAToolbarWindowController::toolbarDidSetSizeMode(kit::Toolbar&, kit::Toolbar::SizeMode) {}
void VAToolbarWindowController::toolbarWillSetSizeMode(kit::Toolbar&, kit::Toolbar::SizeMode) {}

bool VAToolbarWindowController::scriptToolbarItemShouldExecute(kit::ToolbarItem&) {
    return true;
}

void VAToolbarWindowController::scriptToolbarItemFinishedExecuting(kit::ToolbarItem&) {}

// --- Long operations ---

void VAToolbarWindowController::startingLongOperation(const QString& operation) {
    Q_UNUSED(operation);
    // Starts do not nest: a second one before the finish sets no further cursor, and a single
    // finish ends the operation.
    if (m_longOperation)
        return;
    m_longOperation = true;
    ++longOperationCursors;
    // Override cursors are used only under a QApplication. The flag and the counter change in any
    // case, and the finish makes the same test before restoring.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::BusyCursor);
    // A long operation runs within the current event; the next turn of the loop ends it at the latest.
    QPointer<VAToolbarWindowController> self(this);
    // The QPointer turns null if the controller is destroyed before the queued call runs. After an
    // explicit finish the flag is already false and the call changes nothing.
    kit::runOnMainAsync([self] {
        if (self && self->m_longOperation && self->isWindowLoaded())
            finishedLongOperationForWindow(self->window());
    });
}

void VAToolbarWindowController::finishedLongOperationForWindow(kit::Window* window) {
    if (!window)
        return;
    // The controller is found through the window, so a caller needs only the window. One with
    // another kind of controller, or with no operation running, is left alone, and a repeated
    // finish does not restore a second cursor.
    auto* controller = qobject_cast<VAToolbarWindowController*>(window->windowController());
    if (!controller || !controller->m_longOperation)
        return;
    controller->m_longOperation = false;
    if (longOperationCursors > 0) {
        --longOperationCursors;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
}

void VAWindowUseExpandedToolbarStyle(kit::Window* window) {
    // Has no effect on a window without a toolbar, so it must be called after createToolbar.
    if (!window || !window->toolbar())
        return;
    if (QToolBar* bar = window->toolbar()->qToolBar())
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}
