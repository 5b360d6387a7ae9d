#include "Frameworks/TLModel/TLItemTreeController.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"

bool TLItemTreeController::scriptExpandedForItem(const TLItem* item) const {
    if (!item)
        return false;
    if (const TLItemTreeNode* node = nodeForObject(item))
        return isNodeExpanded(node);
    return m_editorState && m_editorState->itemWithIDExpanded(item->identifier());
}

void TLItemTreeController::setScriptExpanded(bool expanded, TLItem* item, bool recursively) {
    if (!item)
        return;
    if (TLItemTreeNode* node = nodeForObject(item)) {
        setNodeExpanded(node, expanded, recursively);
        return;
    }
    if (!m_editorState)
        return;
    QStringList identifiers{item->identifier()};
    if (recursively)
        for (const TLItem* row : item->descendents())
            identifiers.append(row->identifier());
    m_editorState->setItemsWithIDsExpanded(identifiers, expanded);
}

bool TLItemTreeController::scriptNoteExpandedForItem(const TLItem* item) const {
    return item && m_editorState && m_editorState->itemNoteWithIDExpanded(item->identifier());
}

void TLItemTreeController::setScriptNoteExpanded(bool expanded, TLItem* item) {
    if (item && m_editorState)
        m_editorState->setItemNoteWithIDExpanded(item->identifier(), expanded);
}
