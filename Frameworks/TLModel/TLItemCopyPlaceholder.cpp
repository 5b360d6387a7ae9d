#include "Frameworks/TLModel/TLItemCopyPlaceholder.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemLocation.h"

namespace {

// Visits two trees of the same shape together.
template <class F>
void walkTogether(const TLItem* a, const TLItem* b, F visit) {
    visit(a, b);
    for (int i = 0; i < a->countOfChildren() && i < b->countOfChildren(); ++i)
        walkTogether(a->childAtIndex(i), b->childAtIndex(i), visit);
}

} // namespace

TLItemCopyPlaceholder::TLItemCopyPlaceholder(const TLItem* originalItem, const TLEditorState* editorState) {
    if (!originalItem)
        return;
    m_copy = originalItem->copy();
    walkTogether(originalItem, m_copy.get(), [&](const TLItem* original, const TLItem* copy) {
        if (editorState && editorState->itemWithIDExpanded(original->identifier()))
            m_expanded.insert(copy, true);
    });
}

std::shared_ptr<TLItem> TLItemCopyPlaceholder::copyWithDestination(TLEditorState* destinationEditorState) const {
    if (!m_copy)
        return nullptr;
    std::shared_ptr<TLItem> made = m_copy->copy();
    if (destinationEditorState)
        walkTogether(m_copy.get(), made.get(), [&](const TLItem* kept, const TLItem* fresh) {
            if (m_expanded.contains(kept))
                destinationEditorState->setItemWithIDExpanded(fresh->identifier(), true);
        });
    return made;
}

std::shared_ptr<TLItem> TLItemCopyPlaceholder::copyWithDestination(const TLItemLocation& location,
                                                                   TLEditorState* destinationEditorState) const {
    if (!location.parent())
        return nullptr;
    std::shared_ptr<TLItem> made = copyWithDestination(destinationEditorState);
    if (made)
        location.parent()->scriptInsertChildItem(made, location.effectiveChildIndex());
    return made;
}
