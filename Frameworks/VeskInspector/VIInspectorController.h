#pragma once

#include <memory>
#include <vector>

class VIInspector;

// Holds a group of inspectors (one tabbed inspector of the pane). Owns its inspectors.
class VIInspectorController {
public:
    VIInspectorController();
    virtual ~VIInspectorController();
    VIInspectorController(const VIInspectorController&) = delete;
    VIInspectorController& operator=(const VIInspectorController&) = delete;

    void addInspector(std::unique_ptr<VIInspector> inspector);
    std::vector<VIInspector*> inspectors() const;

private:
    std::vector<std::unique_ptr<VIInspector>> m_inspectors;
};
