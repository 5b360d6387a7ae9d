/*
 * Builds a selection from a tree node; a null node, or one that represents no row, leaves the item
 * empty but keeps column and range.
 */
#include "Frameworks/TLModel/TLSelection.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"

TLSelection TLSelection::withNode(const TLItemTreeNode* node, const QString& column, kit::TextRange range) {
    TLSelection selection;
    if (TLItem* row = node ? node->directlyRepresentedObject() : nullptr)
        selection.item = row->weak_from_this();
    selection.column = column;
    selection.range = range;
    return selection;
}
