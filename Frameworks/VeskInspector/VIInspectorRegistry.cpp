#include "Frameworks/VeskInspector/VIInspectorRegistry.h"

#include "Frameworks/VeskInspector/VIInspector.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowController.h"

#include <QSet>

namespace {
VIInspectorRegistryDelegate* g_delegate = nullptr;
// A chain longer than this is a loop.
constexpr int MaximumChainLength = 256;
} // namespace

VIInspectorRegistry::VIInspectorRegistry() {
    m_controllers.push_back(std::make_unique<VIInspectorController>());
}

VIInspectorRegistry::~VIInspectorRegistry() = default;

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

VIInspectorController* VIInspectorRegistry::addController(std::unique_ptr<VIInspectorController> controller) {
    if (!controller)
        return nullptr;
    m_controllers.push_back(std::move(controller));
    return m_controllers.back().get();
}

void VIInspectorRegistry::updateInspectorForWindow(kit::Window& window) {
    if (m_invalidated)
        return;
    kit::Responder* start = kit::Responder::nearestResponder(window.firstResponder());
    if (!start)
        start = &window;
    m_inspectionSet = newInspectionSetForResponder(start);
    // The window controller inspects too, also when the first responder's chain does not reach it.
    if (auto* provider = dynamic_cast<VIInspectionSetProvider*>(window.windowController())) {
        bool inChain = false;
        int steps = 0;
        for (kit::Responder* r = start; r && steps < MaximumChainLength; r = r->nextResponder(), ++steps)
            inChain = inChain || r == static_cast<kit::Responder*>(window.windowController());
        if (!inChain)
            provider->addInspectedObjects(m_inspectionSet);
    }
    ++m_updateCount;
    for (const auto& controller : m_controllers)
        for (VIInspector* inspector : controller->inspectors())
            inspector->inspectObjects(copyObjectsInterestingToInspector(inspector));
}

QList<std::any> VIInspectorRegistry::copyObjectsInterestingToInspector(const VIInspector* inspector) const {
    QList<std::any> objects;
    if (!inspector)
        return objects;
    for (const std::any& object : m_inspectionSet.objects())
        if (inspector->isInterestedInObject(object))
            objects.append(object);
    return objects;
}

void VIInspectorRegistry::clearInspectionSet() {
    m_inspectionSet.removeAllObjects();
    for (const auto& controller : m_controllers)
        for (VIInspector* inspector : controller->inspectors())
            inspector->inspectObjects({});
}

void VIInspectorRegistry::invalidate() {
    clearInspectionSet();
    m_invalidated = true;
}

VIInspectionSet VIInspectorRegistry::newInspectionSetForResponder(kit::Responder* responder) {
    VIInspectionSet set;
    QSet<const kit::Responder*> seen;
    int steps = 0;
    for (kit::Responder* r = responder; r && steps < MaximumChainLength; r = r->nextResponder(), ++steps) {
        if (seen.contains(r))
            break;
        seen.insert(r);
        if (auto* provider = dynamic_cast<VIInspectionSetProvider*>(r))
            provider->addInspectedObjects(set);
    }
    return set;
}
