#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// One node of a tree controller's arranged tree: the object it represents and its child nodes.
class TLTreeNode {
public:
    explicit TLTreeNode(QVariant representedObject, TLTreeNode* parent = nullptr);
    ~TLTreeNode();
    TLTreeNode(const TLTreeNode&) = delete;
    TLTreeNode& operator=(const TLTreeNode&) = delete;

    const QVariant& representedObject() const { return m_object; }
    TLTreeNode* parentNode() const { return m_parent; }
    bool isRoot() const { return !m_parent; }
    int countOfChildren() const { return int(m_children.size()); }
    TLTreeNode* childAtIndex(int index) const;
    QList<TLTreeNode*> childNodes() const;
    QVariantList childObjects() const;
    // The node's position among its parent's children; -1 for the root.
    int index() const;

private:
    friend class TLTreeController;
    QVariant m_object;
    TLTreeNode* m_parent;
    std::vector<std::unique_ptr<TLTreeNode>> m_children;
};

// Where a new object goes: under a parent node, before the child now at the index (-1 or the count: at the end).
struct TLTreeNodeInsertionLocation {
    TLTreeNode* parent = nullptr;
    int childIndex = -1;
};

// Where a node's children come from: the objects at a key path of the controller, read again on each arrangement.
struct TLTreeChildrenBinding {
    QString sourceKeyPath;
    QString destinationKey;
    std::function<QVariantList()> values;
    explicit operator bool() const { return bool(values); }
};

// One key of a node's child order: a comparison of two child objects (negative, zero or positive).
struct TLTreeSortDescriptor {
    QString key;
    bool ascending = true;
    std::function<int(const QVariant&, const QVariant&)> comparator;
};
using TLTreeSortDescriptors = QList<TLTreeSortDescriptor>;

// A controller that arranges objects into a tree of nodes under a root node representing its content. Subclasses
// say where each node's children come from and how they are ordered; arrangeTree reads them again (the children
// are not observed: callers that change them arrange the tree).
class TLTreeController {
public:
    TLTreeController();
    explicit TLTreeController(const QVariant& content); // initWithContent:
    virtual ~TLTreeController();
    TLTreeController(const TLTreeController&) = delete;
    TLTreeController& operator=(const TLTreeController&) = delete;

    const QVariant& content() const { return m_content; }
    // Arranges the tree for the new content.
    virtual void setContent(const QVariant& content);
    TLTreeNode* rootNode() const { return m_root.get(); }

    // The binding that fills the node's children under the destination key; none (a leaf) by default.
    virtual TLTreeChildrenBinding newChildrenBindingForNode(const TLTreeNode* node,
                                                            const QString& destinationKey) const;
    // The order of the node's children; none (the binding's order) by default.
    virtual TLTreeSortDescriptors sortDescriptorsForNode(const TLTreeNode* node) const;
    // Adds a new leaf object at the location and answers it; nothing (a null QVariant) by default.
    virtual QVariant addLeafObjectAtLocation(const TLTreeNodeInsertionLocation& location);

    // Reads every node's children again and orders them.
    virtual void arrangeTree();
    void rebuildTree() { arrangeTree(); }
    void didChangeArrangementCriteria() { arrangeTree(); }

    // The destination key of the children bindings.
    static inline const QString ChildNodesKey = QStringLiteral("childNodes");

private:
    void arrangeChildren(TLTreeNode* node, int depth);

    QVariant m_content;
    std::unique_ptr<TLTreeNode> m_root;
};
