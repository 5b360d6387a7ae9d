#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TLEditorState;
class TLItem;
class TLItemLocation;
class TLOutline;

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
    // A new copy made for another outline (not inserted): values go to the destination's columns matched by
    // identifier, then by title and type (as a paste matches them), and values of columns it lacks are dropped.
    // Null, with an error, when the rows cannot be carried over.
    std::shared_ptr<TLItem> copyForOutline(TLOutline& destination, TLEditorState* destinationEditorState,
                                           kit::Error* error) const;

private:
    void expandAsOriginal(const TLItem* made, TLEditorState* destinationEditorState) const;

    std::shared_ptr<TLItem> m_copy;        // the rows as they were when the placeholder was made
    QHash<const TLItem*, bool> m_expanded; // rows of m_copy that were expanded
};
