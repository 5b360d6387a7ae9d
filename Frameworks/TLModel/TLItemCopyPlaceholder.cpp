/*
 * Takes a detached snapshot of a row and its descendants, then makes any number of further copies
 * from it for the same or another outline. The constructor fills the snapshot and notes which of
 * its rows were expanded; each copy method clones the snapshot and carries that expansion over by
 * position in the tree, because identifiers change with each copy. TLItem::copyItems uses one
 * placeholder per top row, collects the results and inserts them together.
 */
#include "Frameworks/TLModel/TLItemCopyPlaceholder.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemLocation.h"
#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLOutlineXMLWriter.h"
#include "Frameworks/TLModel/TLSchema.h"

namespace {

// Visits two trees of the same shape together.
template <class F>
void walkTogether(const TLItem* a, const TLItem* b, F visit) {
    // Parent before children, pairing rows by index. Where one side has more children, the surplus
    // rows are not visited.
    visit(a, b);
    for (int i = 0; i < a->countOfChildren() && i < b->countOfChildren(); ++i)
        walkTogether(a->childAtIndex(i), b->childAtIndex(i), visit);
}

} // namespace

TLItemCopyPlaceholder::TLItemCopyPlaceholder(const TLItem* originalItem, const TLEditorState* editorState) {
    if (!originalItem)
        return;
    // Expansion is looked up under the original's identifiers, since the copy has fresh ones, but
    // is stored by the address of the copied row. Those addresses stay valid because m_copy keeps
    // the rows alive and is itself not handed out.
    m_copy = originalItem->copy();
    walkTogether(originalItem, m_copy.get(), [&](const TLItem* original, const TLItem* copy) {
        if (editorState && editorState->itemWithIDExpanded(original->identifier()))
            m_expanded.insert(copy, true);
    });
}

void TLItemCopyPlaceholder::expandAsOriginal(const TLItem* made, TLEditorState* destinationEditorState) const {
    if (destinationEditorState)
        walkTogether(m_copy.get(), made, [&](const TLItem* kept, const TLItem* fresh) {
            // Only expansion is written; a row that was collapsed leaves the destination state as
            // it is.
            if (m_expanded.contains(kept))
                destinationEditorState->setItemWithIDExpanded(fresh->identifier(), true);
        });
}

std::shared_ptr<TLItem> TLItemCopyPlaceholder::copyWithDestination(TLEditorState* destinationEditorState) const {
    if (!m_copy)
        return nullptr;
    // A copy of the snapshot, not the snapshot itself, so the placeholder can be used again and
    // each result has its own identifiers.
    std::shared_ptr<TLItem> made = m_copy->copy();
    expandAsOriginal(made.get(), destinationEditorState);
    return made;
}

std::shared_ptr<TLItem> TLItemCopyPlaceholder::copyForOutline(TLOutline& destination, TLEditorState* destinationEditorState,
                                                              kit::Error* error) const {
    if (!m_copy)
        return nullptr;
    // With a shared schema the values already sit in the right column slots, so no matching of
    // columns is needed.
    if (m_copy->schema() == destination.baseSchema())
        return copyWithDestination(destinationEditorState);
    TLOutline* source = m_copy->outline();
    if (!source) {
        kit::Error::assign(error, TLModelErrors::make(TLModelErrorBadValue, tlLocalized("The rows could not be copied."),
                                                      QStringLiteral("the copied rows' outline is gone")));
        return nullptr;
    }
    // Through the pasteboard form: columns and named styles are matched as a paste matches them.
    kit::Error readError;
    const QList<std::shared_ptr<TLItem>> read =
        TLOutlineXMLReader::readItems(TLOutlineXMLWriter::itemsData(*source, {m_copy.get()}), destination, &readError);
    // One row was written, so exactly one must come back. The reader's own error is passed on when
    // there is one, otherwise a general one is made.
    if (readError || read.size() != 1) {
        kit::Error::assign(error, readError ? readError
                                            : TLModelErrors::make(TLModelErrorBadValue,
                                                                  tlLocalized("The rows could not be copied.")));
        return nullptr;
    }
    // This copy gets new identifiers again, so expansion has to be set after it, on the rows that
    // are returned.
    std::shared_ptr<TLItem> made = read.first()->copy();
    expandAsOriginal(made.get(), destinationEditorState);
    return made;
}

std::optional<QList<TLItem*>> TLItem::copyItems(const QList<TLItem*>& items, const TLEditorState* editorState,
                                                const TLItemLocation& location, TLEditorState* destinationEditorState,
                                                kit::Error* error) {
    TLItem* parent = location.parent();
    TLOutline* destination = parent ? parent->outline() : nullptr;
    if (!destination) {
        kit::Error::assign(error, TLModelErrors::make(TLModelErrorBadValue, tlLocalized("The rows have no place to go.")));
        return std::nullopt;
    }
    // Every copy is made before any is inserted, so a failure inserts nothing.
    QList<Ptr> made;
    // A row listed together with its ancestor comes along inside the ancestor's copy: for A, its
    // child A1 and B, two copies are made, A and B.
    for (const TLItem* item : topItemsFromArray(items)) {
        Ptr copy = TLItemCopyPlaceholder(item, editorState).copyForOutline(*destination, destinationEditorState, error);
        if (!copy)
            return std::nullopt;
        made << copy;
    }
    QList<TLItem*> copied;
    if (made.isEmpty())
        return copied;
    // The index is bounded first: under a parent with 3 children, 7 becomes 3 (at the end) and -1
    // becomes 0 (at the front).
    parent->insertChildItems(made, location.effectiveChildIndex());
    for (const Ptr& row : made) {
        // Done after the insertion, since the styles follow the level style of the depth the row
        // now has.
        row->recursivelyCleanupStylesAfterImport();
        copied << row.get();
    }
    return copied;
}

std::shared_ptr<TLItem> TLItemCopyPlaceholder::copyWithDestination(const TLItemLocation& location,
                                                                   TLEditorState* destinationEditorState) const {
    // Checked before copying, so that without a parent the destination editor state is not
    // touched.
    if (!location.parent())
        return nullptr;
    std::shared_ptr<TLItem> made = copyWithDestination(destinationEditorState);
    if (made)
        location.parent()->scriptInsertChildItem(made, location.effectiveChildIndex());
    return made;
}
