/*
 * Builds creators whose stored actions make text cells or outline cells wrapping another creator's
 * cell, a fresh one per call.
 */
#include "Frameworks/TLView/TLTableColumnCellCreator.h"

#include "Frameworks/TLView/TLLiveTextFieldCell.h"
#include "Frameworks/TLView/TLOutlineCell.h"

TLTableColumnCellCreator::Ptr TLTableColumnCellCreator::textCellCreatorWithFormatter(const QVariant& formatter) {
    return cellCreatorWithClass<TLLiveTextFieldCell>(
        [formatter] { return TLOutlineViewCellPtr(new TLLiveTextFieldCell(formatter)); });
}

TLTableColumnCellCreator::Ptr TLTableColumnCellCreator::outlineCellCreatorWithContentCellCreator(const Ptr& content) {
    Ptr creator = cellCreatorWithClass<TLOutlineCell>(
        [content] { return TLOutlineViewCellPtr(new TLOutlineCell(content ? content->makeCell() : nullptr)); });
    // Kept beside the action's own capture so callers can reach the wrapped creator.
    creator->m_content = content;
    return creator;
}

TLOutlineViewCellPtr TLTableColumnCellCreator::makeCell() const {
    // Null when no action was stored.
    return m_action ? m_action() : nullptr;
}
