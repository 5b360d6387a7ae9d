#pragma once

#include <QStringList>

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

    // The tabs of the controller's tabbed inspector, in order, and those of them enabled (all until set).
    const QStringList& allTabIdentifiers() const { return m_allTabIdentifiers; }
    void setAllTabIdentifiers(const QStringList& identifiers) { m_allTabIdentifiers = identifiers; }
    QStringList enabledTabIdentifiers() const {
        return m_enabledTabsSet ? m_enabledTabIdentifiers : m_allTabIdentifiers;
    }
    void setEnabledTabIdentifiers(const QStringList& identifiers) {
        m_enabledTabIdentifiers = identifiers;
        m_enabledTabsSet = true;
    }

private:
    QStringList m_allTabIdentifiers;
    QStringList m_enabledTabIdentifiers;
    bool m_enabledTabsSet = false;
    std::vector<std::unique_ptr<VIInspector>> m_inspectors;
};
