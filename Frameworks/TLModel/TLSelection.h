#pragma once

#include "Platform/Text/TextRange.h"

#include <QString>

#include <memory>

class TLItem;
class TLItemTreeNode;

// A place in the outline (where editing or Find starts), or one match of Find: a row, the identifier of the column
// it lies in, and the characters within that cell's find string. The row is held weakly: a match kept across edits answers no row once its row is gone.
struct TLSelection {
    std::weak_ptr<TLItem> item;
    QString column;
    kit::TextRange range;

    // A place in a row's cell (initWithNode:column:range:); without a range, none (location -1).
    static TLSelection withNode(const TLItemTreeNode* node, const QString& column,
                                kit::TextRange range = kit::TextRange(-1, 0));

    TLItem* row() const { return item.lock().get(); }
    bool operator==(const TLSelection& other) const {
        return !item.owner_before(other.item) && !other.item.owner_before(item) && column == other.column &&
               range.location == other.range.location && range.length == other.range.length;
    }
};
