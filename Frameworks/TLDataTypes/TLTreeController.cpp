/*
 * Builds a tree of nodes from a content object by asking the virtual methods for each node's
 * children and their order, then descending into every child. Parents own their children, and the
 * pointer back to the parent is a plain one. Each arrangement replaces all nodes, so node pointers
 * obtained earlier must not be used after it.
 */
#include "Frameworks/TLDataTypes/TLTreeController.h"

#include <algorithm>

// Only records the parent; arrangeChildren is what puts the node into the parent's list.
TLTreeNode::TLTreeNode(QVariant representedObject, TLTreeNode* parent)
    : m_object(std::move(representedObject))
    , m_parent(parent) {}

TLTreeNode::~TLTreeNode() = default;

TLTreeNode* TLTreeNode::childAtIndex(int index) const {
    return index >= 0 && index < countOfChildren() ? m_children[size_t(index)].get() : nullptr;
}

QList<TLTreeNode*> TLTreeNode::childNodes() const {
    QList<TLTreeNode*> nodes;
    nodes.reserve(countOfChildren());
    for (const auto& child : m_children)
        nodes << child.get();
    return nodes;
}

QVariantList TLTreeNode::childObjects() const {
    QVariantList objects;
    objects.reserve(countOfChildren());
    for (const auto& child : m_children)
        objects << child->m_object;
    return objects;
}

// Searches the siblings by address, so the cost grows with their number.
int TLTreeNode::index() const {
    if (!m_parent)
        return -1;
    for (int i = 0; i < m_parent->countOfChildren(); ++i)
        if (m_parent->m_children[size_t(i)].get() == this)
            return i;
    return -1;
}

TLTreeController::TLTreeController()
    : m_root(std::make_unique<TLTreeNode>(QVariant())) {}

// Subclasses are not yet constructed here: they arrange the tree from their own constructor.
TLTreeController::TLTreeController(const QVariant& content)
    : m_content(content)
    , m_root(std::make_unique<TLTreeNode>(content)) {}

TLTreeController::~TLTreeController() = default;

void TLTreeController::setContent(const QVariant& content) {
    // Stored first, since arrangeTree makes the root from it.
    m_content = content;
    arrangeTree();
}

TLTreeChildrenBinding TLTreeController::newChildrenBindingForNode(const TLTreeNode*, const QString&) const {
    return {};
}

TLTreeSortDescriptors TLTreeController::sortDescriptorsForNode(const TLTreeNode*) const {
    return {};
}

QVariant TLTreeController::addLeafObjectAtLocation(const TLTreeNodeInsertionLocation&) {
    return {};
}

void TLTreeController::arrangeTree() {
    // The new root is in place before any binding is asked for, so an override that calls
    // rootNode() sees the new tree.
    m_root = std::make_unique<TLTreeNode>(m_content);
    arrangeChildren(m_root.get(), 0);
}

void TLTreeController::arrangeChildren(TLTreeNode* node, int depth) {
    // Children that lead back to an ancestor would never end.
    static constexpr int MaximumDepth = 1000;
    if (depth >= MaximumDepth)
        return;
    const TLTreeChildrenBinding binding = newChildrenBindingForNode(node, ChildNodesKey);
    if (!binding)
        return;
    QVariantList objects = binding.values();
    const TLTreeSortDescriptors descriptors = sortDescriptorsForNode(node);
    // A stable sort keeps the binding's order for objects that compare equal under all
    // descriptors.
    if (!descriptors.isEmpty())
        std::stable_sort(objects.begin(), objects.end(), [&](const QVariant& a, const QVariant& b) {
            for (const TLTreeSortDescriptor& descriptor : descriptors) {
                if (!descriptor.comparator)
                    continue;
                const int order = descriptor.comparator(a, b);
                // The first descriptor that tells the two apart decides; later ones only break
                // ties.
                if (order != 0)
                    return descriptor.ascending ? order < 0 : order > 0;
            }
            return false;
        });
    for (const QVariant& object : objects) {
        // Added before descending, so the child's binding can look up through its parents. The
        // nodes are held by pointer and keep their address when the vector grows.
        node->m_children.push_back(std::make_unique<TLTreeNode>(object, node));
        arrangeChildren(node->m_children.back().get(), depth + 1);
    }
}
