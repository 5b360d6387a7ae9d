#pragma once

class TLColumn;
class TLItem;

// One cell: a row and a column. Plain pointers; a cell is a short-lived handle.
class TLCell {
public:
    TLCell(TLItem* item, TLColumn* column)
        : m_item(item)
        , m_column(column) {} // initWithItem:column:

    TLItem* item() const { return m_item; }
    TLColumn* column() const { return m_column; }
    bool operator==(const TLCell&) const = default;

private:
    TLItem* m_item;
    TLColumn* m_column;
};
