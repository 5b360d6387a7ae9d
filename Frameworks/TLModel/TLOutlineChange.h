#pragma once

#include <QList>
#include <QString>

class TLColumn;
class TLEnumerationMember;
class TLItem;

// One change of an outline, as its observers see it. Pointers are valid while the observer is called.
struct TLOutlineChange {
    enum class Kind {
        ItemInserted,      // item now at index under parent
        ItemRemoved,       // item was at index under parent
        ChildrenReordered, // parent's children have a new order
        ValueChanged,      // item's value in column
        ColumnsChanged,    // columns added or removed
        ColumnChanging,    // column's key, before (isBefore) and after
        MemberChanging,    // member's key ("rank" or "name") of column's pop-up list, before and after
    };
    Kind kind = Kind::ValueChanged;
    TLItem* parent = nullptr;
    TLItem* item = nullptr;
    int index = -1;
    const TLColumn* column = nullptr;
    TLEnumerationMember* member = nullptr;
    QString key;
    bool isBefore = false;
};

// Told of every change, synchronously (tree controllers keep their nodes in step with this).
class TLOutlineObserver {
public:
    virtual ~TLOutlineObserver() = default;
    virtual void outlineDidChange(const TLOutlineChange& change) = 0;
    // The outline is being destroyed: drop every pointer into it.
    virtual void outlineWillGoAway() {}
};
