/*
 * Decides whether an inspector takes an object, and whether a responder is itself an inspector.
 */
#include "Frameworks/VeskInspector/VIInspector.h"

#include "Platform/Kit/Responder.h"

VIInspector::VIInspector(QString identifier)
    : m_identifier(std::move(identifier)) {}

VIInspector::~VIInspector() = default;

bool VIInspector::isInterestedInObject(const std::any& object) const {
    // An empty any is refused here, so the predicate is not called with one.
    if (!object.has_value())
        return false;
    const VIObjectPredicate predicate = inspectedObjectsPredicate();
    return !predicate || predicate(object);
}

bool VIInspector::isInspectorResponder(const kit::Responder* responder) {
    // A cross-cast: it succeeds only when the object behind the responder also derives from
    // VIInspector; null gives false.
    return dynamic_cast<const VIInspector*>(responder) != nullptr;
}
