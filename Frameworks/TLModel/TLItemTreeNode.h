#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class TLItem;
class TLItemTreeController;

// A row as one tree controller arranges it (filtered, sorted, focused). Owned by its controller; valid until the
// controller rearranges the row's parent or is invalidated. The root node represents the controller's content.
class TLItemTreeNode {
public:
    TLItemTreeNode(TLItemTreeController* controller, TLItem* item, TLItemTreeNode* parent)
        : m_controller(controller)
        , m_item(item)
        , m_parent(parent) {}

    TLItemTreeController* controller() const { return m_controller; }
    TLItem* directlyRepresentedObject() const { return m_item; }
    TLItem* transitivelyRepresentedObject() const { return m_item; }
    TLItemTreeNode* parentNode() const { return m_parent; }
    const std::vector<TLItemTreeNode*>& childNodes() const { return m_children; }
    int countOfChildNodes() const { return int(m_children.size()); }
    int indexInParent() const;
    bool isLeaf() const { return m_children.empty(); }
    // Depth below the root node (its children are at 1).
    int depth() const;
    // The index in each parent from the root's child down to this node; the order of paths is tree order.
    QList<int> indexPath() const;
    // The node is in its controller's arranged tree.
    bool inTree() const { return m_inTree; }
    // Every node below this one, pre-order.
    QList<TLItemTreeNode*> descendants() const;
    bool isDescendantOfNode(const TLItemTreeNode* node) const;
    // The first of the nodes in tree order (pre-order of the arranged tree); null for none.
    static TLItemTreeNode* firstNodeFromNodes(const QList<TLItemTreeNode*>& nodes);
    // Neighbours in the controller's visible order (expanded nodes show their children); null at the ends.
    TLItemTreeNode* nextVisibleNode() const;
    TLItemTreeNode* previousVisibleNode() const;
    // Kept while it is being inserted, although the filter would hide it.
    bool isTransientlyAdded() const { return m_transientlyAdded; }
    void setTransientlyAdded(bool added) { m_transientlyAdded = added; }
    // The value the node shows under a column's value key (see TLItemTreeController::valueForKeyInNode).
    QVariant valueForKey(const QString& valueKey) const;
    // Writes the row's value in the column of that value key (undoable); false for an unknown key.
    bool setValueForKey(const QVariant& value, const QString& valueKey);
    // Matches the controller's filters itself (not only shown as the ancestor of a match).
    bool matchesFilter() const { return m_matches; }

private:
    friend class TLItemTreeController;
    TLItemTreeController* m_controller;
    TLItem* m_item;
    TLItemTreeNode* m_parent;
    std::vector<TLItemTreeNode*> m_children;
    bool m_inTree = true;
    bool m_transientlyAdded = false;
    bool m_matches = true;
    // The node's place in its controller's visible order, valid while the generation is the controller's.
    mutable int m_visibleIndex = -1;
    mutable quint32 m_visibleGeneration = 0;
};
