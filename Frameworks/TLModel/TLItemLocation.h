#pragma once

#include <memory>

class TLItem;

// A place in the tree: a parent row and a child index (clamped to its children when resolved). Holds the parent,
// so a location stays usable while the parent is out of the tree (in an undo step).
class TLItemLocation {
public:
    TLItemLocation(std::shared_ptr<TLItem> parent, int childIndex) // initWithParent:childIndex:
        : m_parent(std::move(parent))
        , m_childIndex(childIndex) {}

    TLItem* parent() const { return m_parent.get(); }
    int childIndex() const { return m_childIndex; }
    // The row now at the place; null past the last child.
    TLItem* resolvedItem() const;
    // The child index bounded by the parent's children (0 ... count).
    int effectiveChildIndex() const;

private:
    std::shared_ptr<TLItem> m_parent;
    int m_childIndex;
};
