/*
 * Answers questions of position for a node: its index, depth, path, descendants and visible
 * neighbours. Structure is read by walking parent pointers and child vectors, while visible order
 * and column values are asked of the controller, so those calls need a live one.
 */
#include "Frameworks/TLModel/TLItemTreeNode.h"

#include <algorithm>

#include "Frameworks/TLModel/TLItemTreeController.h"

int TLItemTreeNode::indexInParent() const {
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
            return int(i);
    return -1;
}

int TLItemTreeNode::depth() const {
    int depth = 0;
    for (const TLItemTreeNode* p = m_parent; p; p = p->m_parent)
        ++depth;
    return depth;
}

// Children are pushed in reverse so that the first is popped first. For A (with child A1) and B
// the stack goes B A, then B A1, then B, giving A, A1, B. The explicit stack avoids recursion on
// deep trees.
QList<TLItemTreeNode*> TLItemTreeNode::descendants() const {
    QList<TLItemTreeNode*> result;
    std::vector<TLItemTreeNode*> stack(m_children.rbegin(), m_children.rend());
    while (!stack.empty()) {
        TLItemTreeNode* node = stack.back();
        stack.pop_back();
        result << node;
        stack.insert(stack.end(), node->m_children.rbegin(), node->m_children.rend());
    }
    return result;
}

// The walk starts at the parent, so a node is not its own descendant.
bool TLItemTreeNode::isDescendantOfNode(const TLItemTreeNode* node) const {
    for (const TLItemTreeNode* p = m_parent; p; p = p->m_parent)
        if (p == node)
            return true;
    return false;
}

TLItemTreeNode* TLItemTreeNode::nextVisibleNode() const {
    const auto& visible = m_controller->visibleNodes();
    int index = m_controller->visibleIndexOfNode(this);
    // The index >= 0 test matters: an index of -1 would pass the second test and return the first
    // visible node.
    return index >= 0 && index + 1 < visible.size() ? visible[index + 1] : nullptr;
}

TLItemTreeNode* TLItemTreeNode::previousVisibleNode() const {
    const auto& visible = m_controller->visibleNodes();
    int index = m_controller->visibleIndexOfNode(this);
    return index > 0 ? visible[index - 1] : nullptr;
}

QVariant TLItemTreeNode::valueForKey(const QString& valueKey) const {
    return m_controller->valueForKeyInNode(this, valueKey);
}

bool TLItemTreeNode::setValueForKey(const QVariant& value, const QString& valueKey) {
    return m_controller->setValueForKeyInNode(this, value, valueKey);
}

// Empty for the root, which therefore sorts before every other node.
QList<int> TLItemTreeNode::indexPath() const {
    QList<int> path;
    for (const TLItemTreeNode* node = this; node->m_parent; node = node->m_parent)
        path.prepend(node->indexInParent());
    return path;
}

TLItemTreeNode* TLItemTreeNode::firstNodeFromNodes(const QList<TLItemTreeNode*>& nodes) {
    TLItemTreeNode* first = nullptr;
    QList<int> firstPath;
    for (TLItemTreeNode* node : nodes) {
        if (!node)
            continue;
        // Of the paths 1, 0.2.1 and 0.2, the last wins. The test on first is needed because no
        // path sorts before the initial empty firstPath.
        QList<int> path = node->indexPath();
        // A parent comes before its children: a shorter path that is a prefix sorts first.
        if (!first || std::lexicographical_compare(path.cbegin(), path.cend(), firstPath.cbegin(), firstPath.cend())) {
            first = node;
            firstPath = std::move(path);
        }
    }
    return first;
}
