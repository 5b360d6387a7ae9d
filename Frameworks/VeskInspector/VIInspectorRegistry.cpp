/*
 * Turns a parsed inspector list into inspectors on the first controller and, on an update, hands
 * each inspector the objects it wants from the window's inspection set. The static entry points
 * reach a window's registry through the shared delegate; the instance update then walks the
 * responder chain, filters the gathered set for each inspector, lets the controllers show or hide
 * their inspectors and posts the change notification. The delegate and the default list are shared
 * by the whole process. Constructing from a factory loads a list at once, so both must be set
 * before that to have an effect on it.
 */
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"

#include "Frameworks/VeskInspector/VIInspector.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace {
// Not owned. While it is null, window lookups answer null and no identifier is declined.
VIInspectorRegistryDelegate* g_delegate = nullptr;
// An invalid value means that no list has been set, and the main bundle's list is used.
QVariant g_defaultList;
// A chain longer than this is a loop.
constexpr int MaximumChainLength = 256;
} // namespace

VIInspectorRegistry::VIInspectorRegistry() {
    m_controllers.push_back(std::make_unique<VIInspectorController>());
}

VIInspectorRegistry::VIInspectorRegistry(const ControllerFactory& defaultControllerFactory)
    : VIInspectorRegistry(defaultControllerFactory, defaultInspectorList()) {}

VIInspectorRegistry::VIInspectorRegistry(const ControllerFactory& defaultControllerFactory,
                                         const QVariant& inspectorList) {
    // An empty factory and a factory that answers null both end in a plain controller, so
    // loadInspectorList finds a first controller to fill.
    std::unique_ptr<VIInspectorController> controller = defaultControllerFactory ? defaultControllerFactory() : nullptr;
    m_controllers.push_back(controller ? std::move(controller) : std::make_unique<VIInspectorController>());
    // Runs while a subclass is still unconstructed: the delegate and the inspectors receive this
    // registry, but overrides in a subclass are not reached until its own constructor begins.
    loadInspectorList(inspectorList);
}

// Defined here because destroying the controllers needs their complete type, which the header only
// declares.
VIInspectorRegistry::~VIInspectorRegistry() = default;

VIInspectorRegistry* VIInspectorRegistry::inspectorRegistryForMainWindow() {
    if (!kit::Application::exists())
        return nullptr;
    kit::Window* main = kit::Application::shared().mainWindow();
    return main ? inspectorRegistryForWindow(main) : nullptr;
}

std::shared_ptr<kit::Bundle> VIInspectorRegistry::bundle() {
    static const std::shared_ptr<kit::Bundle> frame = [] {
        // Registers the compiled-in resources before the bundle is opened from them; the static
        // initialiser makes this happen once, at the first call.
        Q_INIT_RESOURCE(VeskInspectorBundle);
        return kit::Bundle::bundleWithPath(QStringLiteral(":/VeskInspector"));
    }();
    return frame;
}

// Sums over the controllers, since the one inspector may sit in any of them: counts of 0 and 1
// give true, 1 and 1 give false, and no inspector at all gives false.
bool VIInspectorRegistry::hasSingleInspector() const {
    size_t count = 0;
    for (const auto& controller : m_controllers)
        count += controller->inspectors().size();
    return count == 1;
}

const QVariant& VIInspectorRegistry::mainBundleInspectorList() {
    // The outcome is kept for the life of the process, failure included: a missing or damaged list
    // is logged once and stays an invalid value, without another attempt.
    static const QVariant list = [] {
        const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
        const QString path =
            bundle ? bundle->pathForResource(QStringLiteral("VIInspectors"), QStringLiteral("plist")) : QString();
        if (path.isEmpty()) {
            qWarning("Unable to find VIInspectors.plist");
            return QVariant();
        }
        return inspectorListFromData(bundle->dataForResource(QStringLiteral("VIInspectors"), QStringLiteral("plist")),
                                     path);
    }();
    return list;
}

QVariant VIInspectorRegistry::defaultInspectorList() {
    return g_defaultList.isValid() ? g_defaultList : mainBundleInspectorList();
}

void VIInspectorRegistry::setDefaultInspectorList(const QVariant& inspectorList) {
    g_defaultList = inspectorList;
}

QVariant VIInspectorRegistry::inspectorListFromData(const QByteArray& data, const QString& source) {
    kit::Error error;
    const QVariant list = kit::PropertyList::read(data, &error);
    // A missing "tabs" key yields an invalid value and so fails the same test as a value of
    // another type. When the bytes parse but have the wrong shape, the error is null and the log
    // names the missing list instead.
    if (list.typeId() != QMetaType::QVariantMap ||
        list.toMap().value(QStringLiteral("tabs")).typeId() != QMetaType::QVariantList) {
        qWarning().noquote() << QStringLiteral("Unable to read the inspector list from %1: %2")
                                    .arg(source, error.isNull() ? QStringLiteral("no list of tabs")
                                                                : error.localizedDescription());
        return QVariant();
    }
    return list;
}

void VIInspectorRegistry::loadInspectorList(const QVariant& inspectorList) {
    VIInspectorController* controller = m_controllers.empty() ? nullptr : m_controllers.front().get();
    if (!controller)
        return;
    // An invalid list converts to an empty map and then to an empty list of tabs, so a registry
    // without a usable list simply gets no inspectors.
    for (const QVariant& tabValue : inspectorList.toMap().value(QStringLiteral("tabs")).toList()) {
        const QVariantMap tabDictionary = tabValue.toMap();
        const VITabbedInspector::Tab tab{tabDictionary.value(QStringLiteral("identifier")).toString(),
                                         tabDictionary.value(QStringLiteral("title")).toString(),
                                         tabDictionary.value(QStringLiteral("image")).toString(),
                                         {}};
        if (tab.identifier.isEmpty())
            continue;
        // Added before its inspectors are looked at, so a tab keeps its place in the order even
        // when all of them are skipped.
        controller->addTab(tab);
        for (const QVariant& inspectorValue : tabDictionary.value(QStringLiteral("inspectors")).toList()) {
            const QVariantMap dictionary = inspectorValue.toMap();
            const QString identifier = dictionary.value(QStringLiteral("identifier")).toString();
            const QString className = dictionary.value(QStringLiteral("class")).toString();
            // Asked before the inspector is made, so a declined one is not constructed at all.
            if (g_delegate && !g_delegate->shouldLoadInspectorWithIdentifier(identifier, this))
                continue;
            std::unique_ptr<VIInspector> inspector =
                VIInspectorClassRegistry::shared().makeInspector(className, dictionary, this);
            if (!inspector) {
                qWarning().noquote() << QStringLiteral("Skipping inspector %1: no inspector class named \"%2\"")
                                            .arg(identifier, className);
                continue;
            }
            controller->addInspector(std::move(inspector), tab);
        }
    }
}

void VIInspectorRegistry::inspectorDidResize(VIInspector* inspector) {
    if (inspector && inspector->inspectorController())
        inspector->inspectorController()->inspectorDidResize(inspector);
}

VIInspectorRegistryDelegate* VIInspectorRegistry::delegate() {
    return g_delegate;
}

void VIInspectorRegistry::setDelegate(VIInspectorRegistryDelegate* delegate) {
    g_delegate = delegate;
}

VIInspectorRegistry* VIInspectorRegistry::inspectorRegistryForWindow(kit::Window* window) {
    if (!window || !g_delegate)
        return nullptr;
    return g_delegate->inspectorRegistryForWindow(window);
}

void VIInspectorRegistry::updateInspectorForWindow(kit::Window* window) {
    if (VIInspectorRegistry* registry = inspectorRegistryForWindow(window))
        registry->updateInspectorForWindow(*window);
}

std::vector<VIInspectorController*> VIInspectorRegistry::controllers() const {
    std::vector<VIInspectorController*> result;
    result.reserve(m_controllers.size());
    for (const auto& controller : m_controllers)
        result.push_back(controller.get());
    return result;
}

// The answered pointer stays good when more controllers are added: the vector moves its
// unique_ptrs, not the controllers. Inspector lists still load into the first controller, not into
// this one.
VIInspectorController* VIInspectorRegistry::addController(std::unique_ptr<VIInspectorController> controller) {
    if (!controller)
        return nullptr;
    m_controllers.push_back(std::move(controller));
    return m_controllers.back().get();
}

void VIInspectorRegistry::updateInspectorForWindow(kit::Window& window) {
    // Keeps the set empty after invalidate(); neither the update count changes nor a notification
    // is posted.
    if (m_invalidated)
        return;
    kit::Responder* start = responderForInspectionSet(window);
    // The new set replaces the old one whole, and must be in place before the loop below because
    // copyObjectsInterestingToInspector reads it from the member.
    m_inspectionSet = newInspectionSetForResponder(start);
    // The window controller inspects too, also when the first responder's chain does not reach it.
    m_inspectionSet.addObjectsFromProvider(dynamic_cast<VIInspectionSetProvider*>(window.windowController()));
    ++m_updateCount;
    for (const auto& controller : m_controllers) {
        for (VIInspector* inspector : controller->inspectors())
            inspector->inspectObjects(copyObjectsInterestingToInspector(inspector));
        // Comes after all inspectors of the controller have their new objects, since showing or
        // hiding depends on whether an inspector has any.
        controller->inspectorsDidUpdate();
    }
    // Posted last, so observers find the set and every controller already up to date.
    kit::NotificationCenter::defaultCenter().post(VIInspectionSetChangedNotification, this);
}

QString VIInspectorRegistry::selectionRelativeNameForObject(kit::Window* window, const std::any& object,
                                                           const QList<std::any>& objects) {
    auto* provider = window ? dynamic_cast<VIInspectionSetProvider*>(window->windowController()) : nullptr;
    if (!provider)
        return {};
    // The window controller can name an object without a registry; it is then given an empty
    // inspection set.
    VIInspectorRegistry* registry = inspectorRegistryForWindow(window);
    return provider->inspectorSelectionRelativeNameForObject(object, objects,
                                                             registry ? registry->inspectionSet() : VIInspectionSet());
}

QList<std::any> VIInspectorRegistry::copyObjectsInterestingToInspector(const VIInspector* inspector) const {
    QList<std::any> objects;
    if (!inspector)
        return objects;
    // The predicate is a gate for the whole set, not a filter: one matching object opens it, and
    // isInterestedInObject then picks the objects. With A, B and C inspected, a predicate true
    // only for B and an interest in A and C, the inspector gets A and C. An inspector without a
    // predicate skips the gate.
    if (const VIObjectPredicate used = inspector->shouldBeUsedForObjectPredicate()) {
        const QList<std::any>& all = m_inspectionSet.objects();
        if (std::none_of(all.cbegin(), all.cend(), [&](const std::any& object) { return used(object); }))
            return objects;
    }
    for (const std::any& object : m_inspectionSet.objects())
        if (inspector->isInterestedInObject(object))
            objects.append(object);
    return objects;
}

// Follows the same order as an update, but leaves the update count alone and does not test the
// invalidated flag.
void VIInspectorRegistry::clearInspectionSet() {
    m_inspectionSet.removeAllObjects();
    for (const auto& controller : m_controllers) {
        for (VIInspector* inspector : controller->inspectors())
            inspector->inspectObjects({});
        controller->inspectorsDidUpdate();
    }
    kit::NotificationCenter::defaultCenter().post(VIInspectionSetChangedNotification, this);
}

void VIInspectorRegistry::invalidate() {
    // Clearing comes first so that inspectors let go of their objects and observers are told once
    // more; from then on the flag stops updates.
    clearInspectionSet();
    m_invalidated = true;
}

kit::Responder* VIInspectorRegistry::responderForInspectionSet(kit::Window& window) {
    kit::Responder* first = kit::Responder::nearestResponder(window.firstResponder());
    int steps = 0;
    // The chain is searched, not just its start, because the focus usually lies in a control
    // inside an inspector. Without this, clicking into an inspector would replace the very objects
    // it is editing. The step limit ends the walk on a circular chain.
    for (kit::Responder* r = first; r && steps < MaximumChainLength; r = r->nextResponder(), ++steps)
        if (VIInspector::isInspectorResponder(r))
            return &window; // an inspector has the keyboard focus: the window's objects stay inspected
    return first ? first : &window;
}

VIInspectionSet VIInspectorRegistry::newInspectionSetForResponder(kit::Responder* responder) {
    VIInspectionSet set;
    QSet<const kit::Responder*> seen;
    int steps = 0;
    for (kit::Responder* r = responder; r && steps < MaximumChainLength; r = r->nextResponder(), ++steps) {
        // Ends a circular chain at its first repeat: A, B, then A again adds A and B once each.
        // Objects are added from the responder outwards, so those nearest to it come first to the
        // set.
        if (seen.contains(r))
            break;
        seen.insert(r);
        set.addObjectsFromProvider(dynamic_cast<VIInspectionSetProvider*>(r));
    }
    return set;
}
