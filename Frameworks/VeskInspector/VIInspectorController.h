#pragma once

#include "Frameworks/VeskInspector/VITabbedInspector.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class VIInspector;

// Holds a group of inspectors shown as one tabbed inspector of the pane: the tabs of the inspector list, in order,
// each with its inspectors. Owns its inspectors and, until the pane takes it, its container view.
class VIInspectorController {
public:
    VIInspectorController();
    virtual ~VIInspectorController();
    VIInspectorController(const VIInspectorController&) = delete;
    VIInspectorController& operator=(const VIInspectorController&) = delete;

    // An inspector outside any tab (shown on a tab of its own identifier when the interface is made).
    void addInspector(std::unique_ptr<VIInspector> inspector);
    // An inspector of a tab; the tab is added at the end the first time it is named.
    void addInspector(std::unique_ptr<VIInspector> inspector, const VITabbedInspector::Tab& tab);
    std::vector<VIInspector*> inspectors() const;
    // A tab at the end (nothing when it is there already).
    void addTab(const VITabbedInspector::Tab& tab);

    // The tabs of the controller's tabbed inspector, in order, and those of them enabled (all until set).
    const QStringList& allTabIdentifiers() const { return m_allTabIdentifiers; }
    void setAllTabIdentifiers(const QStringList& identifiers) { m_allTabIdentifiers = identifiers; }
    QStringList enabledTabIdentifiers() const {
        return m_enabledTabsSet ? m_enabledTabIdentifiers : m_allTabIdentifiers;
    }
    void setEnabledTabIdentifiers(const QStringList& identifiers);

    // Makes the tabbed inspector and its container (once).
    virtual void loadInterface();
    VITabbedInspector* inspector() const { return m_tabbed.get(); }
    QWidget* containerView() const { return m_container.data(); }
    void setInspectorWidth(double width);
    // An inspector's height changed (controls shown or hidden): the pages are laid out again.
    void inspectorDidResize(VIInspector* inspector);
    // After an update: shows the inspectors with objects, hides the others.
    void inspectorsDidUpdate();
    // Expires when the controller goes (deferred work holds the controller weakly through it).
    std::weak_ptr<void> weakLifetime() const { return m_lifetime; }

private:
    QStringList m_allTabIdentifiers;
    QStringList m_enabledTabIdentifiers;
    bool m_enabledTabsSet = false;
    QList<VITabbedInspector::Tab> m_tabs;
    std::vector<std::unique_ptr<VIInspector>> m_inspectors;
    std::unique_ptr<VITabbedInspector> m_tabbed;
    QPointer<QWidget> m_container;
    double m_width = 257;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
