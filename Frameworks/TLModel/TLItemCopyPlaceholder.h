#pragma once

#include <QHash>
#include <QString>

#include <memory>

class TLEditorState;
class TLItem;
class TLItemLocation;

// A copy of a row (and its descendants) taken now and placed later, with the expansion it had in its editor
// state. Copying keeps values and styles; the rows get fresh identifiers, and the expansion follows them.
class TLItemCopyPlaceholder {
public:
    TLItemCopyPlaceholder(const TLItem* originalItem, const TLEditorState* editorState); // initWithOriginalItem:

    // A new copy, ready to be inserted; rows expanded in the original editor state are expanded in the destination
    // one (when given).
    std::shared_ptr<TLItem> copyWithDestination(TLEditorState* destinationEditorState) const;
    // copyWithDestination:editorState: a new copy placed at the location (undoable); null when there is nothing
    // to copy or no parent to place it under.
    std::shared_ptr<TLItem> copyWithDestination(const TLItemLocation& location, TLEditorState* destinationEditorState) const;

private:
    std::shared_ptr<TLItem> m_copy;        // the rows as they were when the placeholder was made
    QHash<const TLItem*, bool> m_expanded; // rows of m_copy that were expanded
};
