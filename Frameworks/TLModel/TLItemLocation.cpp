/*
 * Turns a stored parent and child index into a row or a bounded insertion index.
 */
#include "Frameworks/TLModel/TLItemLocation.h"

#include "Frameworks/TLModel/TLItem.h"

TLItem* TLItemLocation::resolvedItem() const {
    return m_parent ? m_parent->childAtIndex(m_childIndex) : nullptr;
}

int TLItemLocation::effectiveChildIndex() const {
    return m_parent ? qBound(0, m_childIndex, m_parent->countOfChildren()) : 0;
}
