#pragma once

#include <QList>

#include <any>

namespace kit {
class Responder;
}

// The objects a window is inspecting, in the order they were added: pointers held in std::any (for example a
// TLOutline*); not owned. Responders add theirs through VIInspectionSetProvider.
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
    void removeAllObjects() { m_objects.clear(); }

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
};

// A responder of the window that has objects to inspect.
class VIInspectionSetProvider {
public:
    virtual ~VIInspectionSetProvider() = default;
    virtual void addInspectedObjects(VIInspectionSet& set) = 0;
};
