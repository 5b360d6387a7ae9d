#pragma once

#include <QList>

class TLItemTreeNode;
class TLOutlineView;

// The view's handle on one node's row: expansion, note expansion and height. Made on demand (rowForNode) and kept
// while the node is in the tree, so a large outline has rows only for the nodes something asked about.
//
// Ownership: the view owns its rows; a row is destroyed when its node leaves the controller's tree.
class TLOutlineRow {
public:
    TLOutlineRow(TLOutlineView* view, TLItemTreeNode* node)
        : m_view(view)
        , m_node(node) {}

    TLOutlineView* outlineView() const { return m_view; }
    TLItemTreeNode* node() const { return m_node; }

    // The node has children to show.
    bool isExpandable() const;
    bool isExpanded() const;
    void setIsExpanded(bool expanded);
    bool isNoteExpanded() const;
    void setNoteExpanded(bool expanded);
    // Not shown: an ancestor is collapsed.
    bool isHidden() const;
    // The row's cells, its inline note and padding, in view points.
    double heightForAllComponents() const;
    // The rows of the node's children when it is expanded; empty otherwise.
    QList<TLOutlineRow*> childrenIfExpanded() const;

    // The row's style or its values changed: drop its measured height and redraw.
    void styleChanged();
    void layoutChanged();

private:
    TLOutlineView* m_view;
    TLItemTreeNode* m_node;
};
