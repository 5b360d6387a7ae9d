#pragma once

class TLItem;
class TLItemTreeNode;

// Where pasted or dropped rows go in a tree controller's tree: under a parent node (its row, or the tree's content
// for the root node), before the child now at childIndex (-1, or past the end: after the last child).
struct TLItemTreeNodeInsertionLocation {
    TLItemTreeNode* parentNode = nullptr;
    int childIndex = -1;

    // The parent node's row; null without a parent node.
    TLItem* parentItem() const;
    // The child index bounded by the parent row's children (0 ... count).
    int effectiveChildIndex() const;
};
