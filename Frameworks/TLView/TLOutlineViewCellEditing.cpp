// The field editor's commands that reach beyond its text: joining the edited row with a neighbour, removing an
// empty row, the date commands and pasted styled text (each asked of the delegate), and the styles the selection's
// formatting comes from.

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UndoManager.h"

#include <QLineEdit>

#include <algorithm>
#include <climits>

void TLOutlineView::registerCellEditingActions() {
    // Spell checking belongs to the window; the delegate passes it on.
    Responder::addAction(QStringLiteral("checkSpelling:"), [this](QObject*) {
        if (m_delegate)
            m_delegate->outlineViewDoCommandBySelector(this, QStringLiteral("checkSpelling:"));
    });
}

bool TLOutlineView::joinOrDeleteEditedRow(bool backward) {
    TLOutline* o = outline();
    if ((!m_fieldEditor && !m_cellEditor) || m_editingNote || !m_editingColumn || !m_delegate || !m_treeController ||
        !o || !o->isEditable() || !m_canChangeStructure || !m_canChangeContent)
        return false;
    TLItem* item = m_editingItem;
    TLTableColumn* column = m_editingColumn;
    TLItemTreeNode* node = editingNode();
    if (!node)
        return false;
    // The tests read the model: the typing goes in first (a step of its own, as with any committed edit). A cell's
    // own editor stores its value only as the edit ends; then the edit resumes when there is nothing to join.
    const bool resumes = !m_fieldEditor;
    if (m_fieldEditor)
        pushPartialEditsForSaving();
    else if (!commitEditing())
        return false;
    node = m_treeController->nodeForObject(item);
    TLItemTreeNode* other = !node ? nullptr
                            : backward ? m_delegate->outlineViewMergeableNodeBeforeNode(this, node, column)
                                       : m_delegate->outlineViewMergeableNodeAfterNode(this, node, column);
    TLItemTreeNode* neighbour = !node ? nullptr : backward ? node->previousVisibleNode() : node->nextVisibleNode();
    const bool deletes = !other && neighbour && m_delegate->outlineViewIsEmptyEnoughToDeleteInNode(this, node, column);
    if (!other && !deletes) {
        if (resumes && node) {
            editNode(node, column->identifier(), backward ? kit::TextRange(0, 0) : kit::TextRange(INT_MAX, 0));
            // The caret stays where the key found it.
            if (auto* line = qobject_cast<QLineEdit*>(m_cellEditor.data()))
                line->setCursorPosition(backward ? 0 : int(line->text().size()));
        }
        return resumes;
    }
    if (!commitEditing())
        return false;
    kit::UndoManager* undo = undoManager();
    if (undo)
        undo->beginUndoGrouping();
    std::optional<TLSelection> place;
    if (other) {
        place = backward ? m_delegate->outlineViewMergeNodeWithPreviousNode(this, node, other, column)
                         : m_delegate->outlineViewMergeNodeWithNextNode(this, node, other, column);
    } else {
        // Editing goes on where the caret would have gone: the end of the row above, the start of the row below.
        place = TLSelection::withNode(neighbour, column->identifier(),
                                      backward ? kit::TextRange(INT_MAX, 0) : kit::TextRange(0, 0));
        item->deleteFromParent();
    }
    if (undo) {
        undo->setActionName(kit::localized(other ? QStringLiteral("Join Rows") : QStringLiteral("Delete")));
        undo->endUndoGrouping();
    }
    markOrderDirty();
    TLItem* kept = place ? place->row() : nullptr;
    TLItemTreeNode* keptNode = kept ? m_treeController->nodeForObject(kept) : nullptr;
    if (!keptNode)
        return true;
    selectNodes({keptNode});
    // Without a place in the text (a value that is not text), the whole cell is edited.
    const kit::TextRange range = place->range.location < 0 ? kit::TextRange(0, -1) : place->range;
    editNode(keptNode, place->column, range);
    return true;
}

bool TLOutlineView::validateFieldEditorAction(const QString& action) const {
    return !m_delegate || m_delegate->outlineViewValidateAction(const_cast<TLOutlineView*>(this), action);
}

bool TLOutlineView::fieldEditorDoCommand(QTextEdit* textView, const QString& command) {
    return m_delegate && m_delegate->outlineViewTextViewDoCommandBySelector(this, textView, command);
}

void TLOutlineView::fieldEditorWillPasteStyledText(VSStyledTextStorage& text, QTextEdit* textView) {
    if (m_delegate)
        m_delegate->outlineViewWillPasteStyledTextStorage(this, text, textView);
}

std::shared_ptr<VSStyle> TLOutlineView::editedTextBaseStyle() const {
    if (!m_editingItem || !outline())
        return nullptr;
    TLColumn* model = m_editingNote ? outline()->baseSchema()->noteColumn() : modelColumnFor(m_editingColumn);
    if (model)
        if (auto storage = m_editingItem->valueForColumn(model).value<TLTextStoragePtr>(); storage && storage->baseStyle())
            return storage->baseStyle();
    if (TLItemTreeNode* node = editingNode(); node && m_delegate)
        if (auto style = m_delegate->outlineViewStyleForNode(const_cast<TLOutlineView*>(this), node))
            return style;
    return m_editingItem->style();
}

VSStyleList TLOutlineView::editedTextStylesForRange(kit::TextRange range) const {
    if (!m_editingItem || !outline())
        return {};
    TLColumn* model = m_editingNote ? outline()->baseSchema()->noteColumn() : modelColumnFor(m_editingColumn);
    const auto storage = model ? m_editingItem->valueForColumn(model).value<TLTextStoragePtr>() : nullptr;
    if (!storage) {
        const auto base = editedTextBaseStyle();
        return base ? VSStyleList{base} : VSStyleList();
    }
    const int start = std::clamp(range.location, 0, storage->length());
    const int end = std::clamp(range.end(), start, storage->length());
    VSStyleList styles = storage->stylesForRange(kit::TextRange(start, end - start));
    // Text stored without a base style of its own shows the cell's.
    if (styles.removeAll(nullptr) > 0 || styles.isEmpty())
        if (const auto base = editedTextBaseStyle(); base && !styles.contains(base))
            styles.prepend(base);
    return styles;
}

VSStyleList TLOutlineView::effectiveSelectedStyles() const {
    if (m_fieldEditor)
        return m_fieldEditor->effectiveSelectedStyles();
    VSStyleList styles;
    for (TLItemTreeNode* node : selectedNodeArray())
        if (TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr)
            if (auto style = item->style())
                styles.append(style);
    return styles;
}

bool TLOutlineView::hasEffectiveStyleSelection() const {
    return m_fieldEditor || selectedRowCount() > 0;
}

bool TLOutlineView::stopEditingAnyAttachments() {
    if (m_editingAttachmentCell && !m_editingAttachmentCell->stopEditing())
        return false;
    m_editingAttachmentCell = nullptr;
    return true;
}
