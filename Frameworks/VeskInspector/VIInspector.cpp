#include "Frameworks/VeskInspector/VIInspector.h"

VIInspector::VIInspector(QString identifier)
    : m_identifier(std::move(identifier)) {}

VIInspector::~VIInspector() = default;

bool VIInspector::isInterestedInObject(const std::any& object) const {
    return object.has_value();
}
