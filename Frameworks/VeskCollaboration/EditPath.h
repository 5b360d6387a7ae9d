#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

// One place of the shared document: the row tree (`root`), the list of columns, or the text of one cell. The
// components are the shared state's own names for it; the session only carries and compares them.
class EditPath {
public:
    EditPath() = default;
    explicit EditPath(QStringList components)
        : m_components(std::move(components)) {}

    // The row tree: the path without components.
    static EditPath root() { return EditPath(); }
    bool isRoot() const { return m_components.isEmpty(); }

    const QStringList& components() const { return m_components; }

    bool operator==(const EditPath& other) const { return m_components == other.m_components; }
    bool operator!=(const EditPath& other) const { return !(*this == other); }

private:
    QStringList m_components;
};

inline size_t qHash(const EditPath& path, size_t seed = 0) {
    return qHashRange(path.components().begin(), path.components().end(), seed);
}
