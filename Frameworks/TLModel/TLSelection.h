#pragma once

#include "Platform/Text/TextRange.h"

#include <QString>

#include <memory>

class TLItem;

// One match of Find: a row, the identifier of the column it lies in, and the characters within that cell's find
// string. The row is held weakly: a match kept across edits answers no row once its row is gone.
struct TLSelection {
    std::weak_ptr<TLItem> item;
    QString column;
    kit::TextRange range;

    TLItem* row() const { return item.lock().get(); }
    bool operator==(const TLSelection& other) const {
        return !item.owner_before(other.item) && !other.item.owner_before(item) && column == other.column &&
               range.location == other.range.location && range.length == other.range.length;
    }
};
