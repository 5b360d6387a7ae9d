#pragma once

#include <QString>

#include <utility>

// An element or attribute name: its namespace (empty for none) and its local name.
class VFXMLQName {
public:
    VFXMLQName() = default;
    VFXMLQName(QString namespaceURL, QString name)
        : m_namespaceURL(std::move(namespaceURL))
        , m_name(std::move(name)) {}

    const QString& namespaceURL() const { return m_namespaceURL; }
    const QString& name() const { return m_name; }

    bool operator==(const VFXMLQName& other) const = default;

private:
    QString m_namespaceURL;
    QString m_name;
};
