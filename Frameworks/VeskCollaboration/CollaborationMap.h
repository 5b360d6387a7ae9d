#pragma once

#include "Frameworks/VeskCollaboration/CRDTRegistry.h"
#include "Frameworks/VeskCollaboration/CRDTTree.h"

#include <QHash>

#include <memory>
#include <optional>

class Collaboration;

// Which object of the application stands for which node of a shared tree, both ways. It keeps the objects alive:
// a node taken out by one peer can come back through another's concurrent move.
template <class T>
class CollaborationTreeMapping {
public:
    std::optional<CRDTLocation> location(const T* object) const {
        const auto found = m_locations.constFind(object);
        return found == m_locations.constEnd() ? std::nullopt : std::optional<CRDTLocation>(*found);
    }
    T* object(const CRDTLocation& location) const {
        const auto found = m_objects.constFind(location);
        return found == m_objects.constEnd() ? nullptr : found->get();
    }
    void insert(std::shared_ptr<T> object, const CRDTLocation& location) {
        m_locations.insert(object.get(), location);
        m_objects.insert(location, std::move(object));
    }
    qsizetype size() const { return m_objects.size(); }
    void clear() {
        m_locations.clear();
        m_objects.clear();
    }

private:
    QHash<const T*, CRDTLocation> m_locations;
    QHash<CRDTLocation, std::shared_ptr<T>> m_objects;
};

// The shared state of one collaborating document, tied to the document's own objects by a subclass. The registry
// sends the local edits through the collaboration while it lasts.
class CollaborationMap {
public:
    explicit CollaborationMap(const std::shared_ptr<Collaboration>& collaboration);
    virtual ~CollaborationMap();
    CollaborationMap(const CollaborationMap&) = delete;
    CollaborationMap& operator=(const CollaborationMap&) = delete;

    CRDTRegistry& registry() { return *m_registry; }
    std::shared_ptr<Collaboration> collaboration() const { return m_collaboration.lock(); }

private:
    std::weak_ptr<Collaboration> m_collaboration;
    std::unique_ptr<CRDTRegistry> m_registry;
};
