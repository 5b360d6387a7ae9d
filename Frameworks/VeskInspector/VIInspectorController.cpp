#include "Frameworks/VeskInspector/VIInspectorController.h"

#include "Frameworks/VeskInspector/VIInspector.h"

VIInspectorController::VIInspectorController() = default;
VIInspectorController::~VIInspectorController() = default;

void VIInspectorController::addInspector(std::unique_ptr<VIInspector> inspector) {
    if (inspector)
        m_inspectors.push_back(std::move(inspector));
}

std::vector<VIInspector*> VIInspectorController::inspectors() const {
    std::vector<VIInspector*> result;
    result.reserve(m_inspectors.size());
    for (const auto& inspector : m_inspectors)
        result.push_back(inspector.get());
    return result;
}
