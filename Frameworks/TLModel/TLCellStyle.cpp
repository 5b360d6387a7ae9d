/*
 * Builds header and cell styles on the shared VSStyle context, keeping plain, unowned pointers to
 * column and row.
 */
#include "Frameworks/TLModel/TLCellStyle.h"

TLColumnHeaderCellStyle::TLColumnHeaderCellStyle(const std::shared_ptr<VSStyleContext>& context, TLColumn* column)
    : VSStyle(context)
    , m_column(column) {}

TLCellStyle::TLCellStyle(const std::shared_ptr<VSStyleContext>& context, TLItem* item, TLColumn* column)
    : VSStyle(context)
    , m_item(item)
    , m_column(column) {}
