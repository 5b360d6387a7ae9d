/*
 * Adds a regular file to the outline as an attachment within text. After the checks, the
 * attachment goes either into the open field editor or to the end of a row's text in the outline
 * column. The second path changes the model inside one undo group, then brings the height cache,
 * order and selection up to date.
 */
#include "Frameworks/TLView/TLOutlineView.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/AttributedString.h"
#include "Platform/Text/TextAttachment.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

bool TLOutlineView::insertAttachmentWithFileWrapper(const kit::FileWrapper& fileWrapper,
                                                    const QString& attachmentName) {
    TLOutline* o = outline();
    if (!o || !o->isEditable() || !m_canChangeContent || !m_canPlaceAttachments || !m_treeController ||
        fileWrapper.kind() != kit::FileWrapper::Kind::RegularFile)
        return false;
    // The wrapper's preferred name wins here, but the attachment's own name is always
    // attachmentName: "a.png" with "Photo" gives file name a.png and name Photo.
    const QString fileName =
        fileWrapper.preferredFilename().isEmpty() ? attachmentName : fileWrapper.preferredFilename();
    kit::TextAttachment attachment(fileName, fileWrapper.regularFileContents());
    attachment.setName(attachmentName);
    const kit::AttributedString text = kit::AttributedString::fromAttachment(attachment);

    // Into the text being edited, where the insertion point is.
    if (m_fieldEditor && m_editingItem) {
        const std::unique_ptr<QTextDocument> document = text.toTextDocument();
        // textCursor() returns a copy, yet inserting through it edits the editor's document and
        // replaces any selected text.
        m_fieldEditor->textCursor().insertFragment(QTextDocumentFragment(document.get()));
        pushPartialEditsForSaving();
        return true;
    }
    TLTableColumn* viewColumn = m_layout ? m_layout->outlineColumn() : nullptr;
    TLColumn* column = viewColumn ? modelColumnFor(viewColumn) : nullptr;
    if (!column || !commitEditing())
        return false;
    // Else at the end of the selected row's topic; without a selection, in a new last row.
    TLItemTreeNode* node = selectedNode();
    TLItem* item = node ? node->directlyRepresentedObject() : nullptr;
    // Tested before the undo group opens, so this return cannot leave a group unclosed.
    if (!item && !m_canChangeStructure)
        return false;
    kit::UndoManager* undo = undoManager();
    if (undo)
        undo->beginUndoGrouping();
    {
        // The batch is destroyed at the end of this scope, before endUndoGrouping, so its closing
        // work still falls inside the group.
        TLOutline::ChangeBatch batch(o);
        if (!item) {
            TLItem* parent = m_treeController->content() ? m_treeController->content() : o->rootItem();
            item = parent->makeChildAtIndex(parent->countOfChildren());
        }
        // An empty value, or one of another type, gives a null pointer; the text then starts empty
        // and without a base style.
        const auto current = item->valueForColumn(column).value<TLTextStoragePtr>();
        kit::AttributedString edited = current ? current->attributedString() : kit::AttributedString();
        edited.append(text);
        item->setValue(
            QVariant::fromValue(std::make_shared<TLTextStorage>(edited, current ? current->baseStyle() : nullptr)),
            column);
    }
    if (undo) {
        undo->setActionName(kit::localized(QStringLiteral("Add Attachment")));
        undo->endUndoGrouping();
    }
    m_heightCache.erase(item);
    markOrderDirty();
    if (TLItemTreeNode* shown = m_treeController->nodeForObject(item))
        selectNodes({shown});
    viewport()->update();
    return true;
}
