/*
 * Compares cell blocks by the value of their tables, not the pointers; a null table equals only
 * another null one.
 */
#include "Platform/Text/ParagraphStyle.h"

namespace kit {

bool TextTableBlock::operator==(const TextTableBlock& other) const {
    const bool sameTable = table == other.table || (table && other.table && *table == *other.table);
    return sameTable && startingRow == other.startingRow && rowSpan == other.rowSpan &&
           startingColumn == other.startingColumn && columnSpan == other.columnSpan;
}

} // namespace kit
