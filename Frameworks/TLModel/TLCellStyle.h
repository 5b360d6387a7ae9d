#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"

class TLColumn;
class TLItem;

// The style of one column's header cell, as an inspector shows it: a style of its own that cascades to the
// column's and the outline's title styles.
class TLColumnHeaderCellStyle : public VSStyle {
public:
    TLColumnHeaderCellStyle(const std::shared_ptr<VSStyleContext>& context, TLColumn* column);
    TLColumn* column() const { return m_column; }

private:
    TLColumn* m_column;
};

// The style of one cell (a row's value in a column), as an inspector shows it.
class TLCellStyle : public VSStyle {
public:
    TLCellStyle(const std::shared_ptr<VSStyleContext>& context, TLItem* item, TLColumn* column);
    TLItem* item() const { return m_item; }
    TLColumn* column() const { return m_column; }

private:
    TLItem* m_item;
    TLColumn* m_column;
};
