/*
 * Reports typing and restyling in the field editor to the registry of the collaboration item map,
 * under the edit path of the edited item and column. The should-change hook makes the view the
 * delegate of the editor's text storage, whose edit callbacks then carry characters and styles to
 * the registry; a style change reported by the text view goes there directly. Each report first
 * asks for the editing context and is dropped without one.
 */
#include "Frameworks/TLView/TLOutlineView.h"

#include "Frameworks/TLModel/TLCollaborationItemMap.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLTableColumn.h"

// Worked out afresh for each report, so it follows the current edit. Empty without a map, while
// the map tracks no edit, or when the edited row has no item, model column or edit path.
std::optional<TLOutlineView::CollaborationEditingContext> TLOutlineView::collaborationEditingContext() const {
    TLCollaborationItemMap* map = m_collaborationItemMapProvider ? m_collaborationItemMapProvider() : nullptr;
    if (!map || !map->isEditTracking())
        return std::nullopt;
    TLItemTreeNode* node = editingNode();
    TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr;
    TLColumn* column = item ? modelColumnFor(editingColumn()) : nullptr;
    if (!item || !column)
        return std::nullopt;
    const std::optional<EditPath> path = map->editPath(item, column);
    if (!path)
        return std::nullopt;
    // The registry pointer is borrowed from the map, so a context is for use at once, not for
    // keeping.
    return CollaborationEditingContext{*path, &map->registry(), !column->formatter().isValid()};
}

bool TLOutlineView::collaborationTextViewShouldChangeTextInRange(QTextEdit* textView, kit::TextRange,
                                                                 const QString&) {
    // Set ahead of the change, so the storage already reports to the view when the text alters.
    if (auto* editor = qobject_cast<TLFieldEditor*>(textView); editor && editor->textStorage())
        editor->textStorage()->setDelegate(this);
    return true;
}

void TLOutlineView::textStorageDidProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                                 int changeInLength) {
    textStorageWillProcessEditing(storage, editedMask, range, changeInLength);
}

void TLOutlineView::textStorageWillProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                                  int changeInLength) {
    const std::optional<CollaborationEditingContext> context = collaborationEditingContext();
    // Formatted cells share their value once it is set, not their typing.
    if (!storage || !context || !context->plain)
        return;
    // One edit can carry both bits, so the two tests are independent and characters go first.
    if (editedMask & VSTextStorageDelegate::EditedCharacters)
        context->registry->processCharacters(storage->string(), range.location, range.length, changeInLength,
                                             context->path);
    if (editedMask & VSTextStorageDelegate::EditedAttributes)
        context->registry->processStyles(storage->attributedString(), range.location, range.length, context->path);
}

void TLOutlineView::collaborationTextViewDidChangeStyleInRange(QTextEdit* textView, kit::TextRange range) {
    const std::optional<CollaborationEditingContext> context = collaborationEditingContext();
    auto* editor = qobject_cast<TLFieldEditor*>(textView);
    if (!context || !context->plain || !editor || !editor->textStorage())
        return;
    context->registry->processStyles(editor->textStorage()->attributedString(), range.location, range.length,
                                     context->path);
}
