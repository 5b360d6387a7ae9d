#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class VIInspector;
class VIInspectorRegistry;

// Makes inspectors by the class names of the inspector list: each inspector class registers a factory under its
// name, since C++ has no class lookup by name. Main thread only.
class VIInspectorClassRegistry {
public:
    using Factory =
        std::function<std::unique_ptr<VIInspector>(const QVariantMap& dictionary, VIInspectorRegistry* registry)>;

    static VIInspectorClassRegistry& shared();

    // A later registration under the same name replaces the earlier.
    void registerClass(const QString& className, Factory factory);
    void unregisterClass(const QString& className);
    bool hasClass(const QString& className) const { return m_factories.contains(className); }
    // Null for an unknown class name.
    std::unique_ptr<VIInspector> makeInspector(const QString& className, const QVariantMap& dictionary,
                                               VIInspectorRegistry* registry) const;

    template <class T>
    void registerClass(const QString& className) {
        registerClass(className, [](const QVariantMap& dictionary, VIInspectorRegistry* registry) {
            return std::unique_ptr<VIInspector>(std::make_unique<T>(dictionary, registry));
        });
    }

private:
    QHash<QString, Factory> m_factories;
};
