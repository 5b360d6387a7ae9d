/*
 * Walks the base chains of type descriptions and uses them to turn a proxy's stored root pointer
 * into a pointer of a wanted type.
 */
#include "Frameworks/VeskJS/VJSProxy.h"

namespace VeskJS {

const TypeInfo& TypeInfo::root() const {
    const TypeInfo* type = this;
    while (type->base)
        type = type->base;
    return *type;
}

int TypeInfo::depth() const {
    // Counts the steps to the root, so a root type has depth 0.
    int depth = 0;
    for (const TypeInfo* type = base; type; type = type->base)
        ++depth;
    return depth;
}

bool TypeInfo::isSameOrDerivedFrom(const TypeInfo& other) const {
    for (const TypeInfo* type = this; type; type = type->base)
        if (*type == other)
            return true;
    return false;
}

const TypeInfo* TypeInfo::validityTestType() const {
    // Starts at this type, so its own test wins over one from a base.
    for (const TypeInfo* type = this; type; type = type->base)
        if (type->isValid)
            return type;
    return nullptr;
}

bool Proxy::isAlive() const {
    return m_life && m_life->isAlive();
}

void* Proxy::targetOfType(const TypeInfo& type) const {
    // The casts below start from m_root, which makes sense only within one hierarchy.
    if (!m_type || !isAlive() || !(type.root() == m_type->root()))
        return nullptr;
    // Down from the root along the wanted type's declared bases, each step a dynamic cast.
    QList<const TypeInfo*> path;
    // The root itself is left out: for C over B over root A the path is B, C.
    for (const TypeInfo* step = &type; step->base; step = step->base)
        path.prepend(step);
    void* object = m_root;
    for (const TypeInfo* step : path) {
        object = step->fromBase(object);
        if (!object)
            return nullptr;
    }
    return object;
}

} // namespace VeskJS
