/*
 * Lets script commands read and change which rows and notes are expanded, and turn the rows they
 * name into tree nodes. Row expansion goes through the controller's node when the row has one and
 * otherwise through the editor state, keyed by item identifier. Note expansion uses the editor
 * state alone.
 */
#include "Frameworks/TLModel/TLItemTreeController.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Platform/Scripting/ScriptCommand.h"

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
    // The node path ends here, so the identifiers below are written directly only for rows this
    // controller has no node for.
    if (TLItemTreeNode* node = nodeForObject(item)) {
        setNodeExpanded(node, expanded, recursively);
        return;
    }
    if (!m_editorState)
        return;
    // The list starts with the row itself and is handed over in one call, whatever the number of
    // descendants.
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

// All or nothing: the first null or unshown row sets the script error and yields nullopt, dropping
// the nodes found so far. An empty input is no error and gives an empty list.
std::optional<QList<TLItemTreeNode*>> TLItemTreeController::collectNodesFromNodesOrObjects(
    const QList<TLItem*>& nodesOrObjects, kit::ScriptCommand& command) const {
    QList<TLItemTreeNode*> nodes;
    for (TLItem* item : nodesOrObjects) {
        TLItemTreeNode* node = item ? nodeForObject(item) : nullptr;
        if (!node) {
            command.setScriptError(kit::ScriptError::ArgumentsWrong,
                                   tlLocalizedFormat("The row \"%@\" is not shown in the outline.",
                                                     {item ? item->displayStringForOutlineColumn() : QString()}));
            return std::nullopt;
        }
        nodes.append(node);
    }
    return nodes;
}
