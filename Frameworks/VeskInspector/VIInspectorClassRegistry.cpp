/*
 * Keeps one table of factories by class name and calls the matching one to build an inspector.
 */
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"

#include "Frameworks/VeskInspector/VIInspector.h"

VIInspectorClassRegistry& VIInspectorClassRegistry::shared() {
    // Built on the first call, so registrations made during static initialization find it ready.
    static VIInspectorClassRegistry registry;
    return registry;
}

void VIInspectorClassRegistry::registerClass(const QString& className, Factory factory) {
    // An empty factory is ignored and leaves an earlier one in place; makeInspector can therefore
    // call what it finds without checking.
    if (factory)
        m_factories.insert(className, std::move(factory));
}

void VIInspectorClassRegistry::unregisterClass(const QString& className) {
    m_factories.remove(className);
}

std::unique_ptr<VIInspector> VIInspectorClassRegistry::makeInspector(const QString& className,
                                                                     const QVariantMap& dictionary,
                                                                     VIInspectorRegistry* registry) const {
    const auto it = m_factories.constFind(className);
    return it == m_factories.constEnd() ? nullptr : it.value()(dictionary, registry);
}
