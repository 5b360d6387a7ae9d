#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <any>

namespace kit {
class Responder;
}

// The objects a window is inspecting, in the order they were added: pointers held in std::any (for example a
// TLOutline*); not owned. Responders add theirs through VIInspectionSetProvider.
class VIInspectionSetProvider;

class VIInspectionSet {
public:
    void addObject(std::any object) { m_objects.append(std::move(object)); }
    template <class T>
    void addObjectPointer(T* object) {
        if (object)
            m_objects.append(std::any(object));
    }
    const QList<std::any>& objects() const { return m_objects; }
    bool isEmpty() const { return m_objects.isEmpty(); }
    int count() const { return int(m_objects.size()); }
    void removeAllObjects() {
        m_objects.clear();
        m_providers.clear();
    }
    // Lets a provider add its objects, once per set however many responders reach it.
    void addObjectsFromProvider(VIInspectionSetProvider* provider);
    bool hasObjectsFromProvider(const VIInspectionSetProvider* provider) const {
        return m_providers.contains(provider);
    }

    // The first object held as a T*; null when none.
    template <class T>
    static T* firstObjectOfType(const QList<std::any>& objects) {
        for (const std::any& object : objects)
            if (T* const* typed = std::any_cast<T*>(&object))
                return *typed;
        return nullptr;
    }

private:
    QList<std::any> m_objects;
    QSet<const VIInspectionSetProvider*> m_providers;
};

// A responder of the window that has objects to inspect.
class VIInspectionSetProvider {
public:
    virtual ~VIInspectionSetProvider() = default;
    virtual void addInspectedObjects(VIInspectionSet& set) = 0;
    // The name an inspector shows for one of the inspected objects, relative to the selection ("Selected rows");
    // empty leaves the inspector's own.
    virtual QString inspectorSelectionRelativeNameForObject(const std::any& /*object*/,
                                                            const QList<std::any>& /*objects*/,
                                                            const VIInspectionSet& /*set*/) const {
        return {};
    }
};
