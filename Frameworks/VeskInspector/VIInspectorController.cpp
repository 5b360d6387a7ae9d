/*
 * Owns the inspectors and groups them into tabs, which loadInterface turns into a tabbed view
 * inside a container widget. Width and enabled tabs may be set before that: they are stored, then
 * handed to the view when it is built. Later changes and resizes go straight to it.
 */
#include "Frameworks/VeskInspector/VIInspectorController.h"

#include "Frameworks/VeskInspector/VIInspector.h"

#include <QVBoxLayout>

#include <QWidget>
#include <algorithm>

VIInspectorController::VIInspectorController() = default;

VIInspectorController::~VIInspectorController() {
    // The views go before the inspectors that fill them.
    delete m_container.data();
    // Tabs hold plain pointers to inspectors, so the tabbed view goes while m_inspectors still
    // owns them.
    m_tabbed.reset();
}

void VIInspectorController::addInspector(std::unique_ptr<VIInspector> inspector) {
    if (!inspector)
        return;
    // Copied first, because the inspector is moved away in the next call.
    const QString identifier = inspector->identifier();
    addInspector(std::move(inspector), VITabbedInspector::Tab{identifier, {}, {}, {}});
}

void VIInspectorController::addTab(const VITabbedInspector::Tab& tab) {
    const bool known = std::any_of(m_tabs.cbegin(), m_tabs.cend(), [&](const VITabbedInspector::Tab& existing) {
        return existing.identifier == tab.identifier;
    });
    if (known)
        return;
    // The caller's inspector list is left out: a tab gains inspectors only through addInspector,
    // which also takes ownership.
    m_tabs.append(VITabbedInspector::Tab{tab.identifier, tab.title, tab.image, {}});
    if (!m_allTabIdentifiers.contains(tab.identifier))
        m_allTabIdentifiers.append(tab.identifier);
}

void VIInspectorController::addInspector(std::unique_ptr<VIInspector> inspector, const VITabbedInspector::Tab& tab) {
    if (!inspector)
        return;
    inspector->setInspectorController(this);
    addTab(tab);
    // Always finds a tab, since addTab has just added it or found it present. Two inspectors added
    // under "a" share one tab, which keeps the title and image it was first given.
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const VITabbedInspector::Tab& existing) {
        return existing.identifier == tab.identifier;
    });
    // The plain pointer is taken before the move below empties the unique_ptr.
    it->inspectors.append(inspector.get());
    m_inspectors.push_back(std::move(inspector));
}

std::vector<VIInspector*> VIInspectorController::inspectors() const {
    std::vector<VIInspector*> result;
    result.reserve(m_inspectors.size());
    for (const auto& inspector : m_inspectors)
        result.push_back(inspector.get());
    return result;
}

void VIInspectorController::setEnabledTabIdentifiers(const QStringList& identifiers) {
    m_enabledTabIdentifiers = identifiers;
    // Records that a list was given, which an empty list alone could not show.
    m_enabledTabsSet = true;
    if (m_tabbed)
        m_tabbed->setEnabledTabIdentifiers(identifiers);
}

void VIInspectorController::loadInterface() {
    // A second call keeps the existing view and container.
    if (m_tabbed)
        return;
    m_tabbed = std::make_unique<VITabbedInspector>(m_tabs);
    m_tabbed->setInspectorWidth(m_width);
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("tabbedInspectorContainerView"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the view a child of the container, so deleting the container deletes both.
    layout->addWidget(m_tabbed->view());
    m_container = container;
    m_tabbed->setEnabledTabIdentifiers(enabledTabIdentifiers());
}

void VIInspectorController::setInspectorWidth(double width) {
    m_width = width;
    if (m_tabbed)
        m_tabbed->setInspectorWidth(width);
}

void VIInspectorController::inspectorDidResize(VIInspector* /*inspector*/) {
    // Before loadInterface there is nothing to lay out; afterwards the whole view is laid out
    // again, whichever inspector changed.
    if (m_tabbed)
        m_tabbed->relayout();
}

void VIInspectorController::inspectorsDidUpdate() {
    if (m_tabbed)
        m_tabbed->relayout();
}
