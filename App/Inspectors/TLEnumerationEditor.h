#pragma once

#include "App/Inspectors/TLEnumerationTreeController.h"
#include "Frameworks/TLModel/TLOutlineChange.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class TLEnumerationOutlineView;
class VSStyle;
namespace kit {
class Error;
class Pasteboard;
} // namespace kit

// The pop-up list editor of the column section: the values of one pop-up list column as a flat list, renamed in
// place, added, moved, copied, pasted and deleted. Every change goes through the model, which registers its undo;
// the list follows the outline's changes (undo and redo included).
class TLEnumerationEditor : public TLEnumerationTreeController, private TLOutlineObserver {
public:
    TLEnumerationEditor();
    ~TLEnumerationEditor() override;

    void setEnumeration(TLEnumeration* enumeration);
    TLEnumerationOutlineView* outlineView() const { return m_outlineView; }
    void setOutlineView(TLEnumerationOutlineView* view);
    // The base style of the list's rows, in the style context of the owning outline's base style.
    std::shared_ptr<VSStyle> editorStyle();
    void setEditorStyle(const std::shared_ptr<VSStyle>& style) { m_editorStyle = style; }

    // Whether the outline owning the list's column can be edited.
    bool isEditable() const;
    bool canDeleteSelectedRows();
    void invalidate();

    // The selected members, in list order (kept across arrangements; members that left the list drop out).
    QList<TLEnumerationMemberPtr> selectedMembers() const;
    void setSelectedMembers(const QList<TLEnumerationMemberPtr>& members);
    QList<TLTreeNode*> selectedNodes() const;

    // A new value with the next untitled name at the location's index.
    QVariant addLeafObjectAtLocation(const TLTreeNodeInsertionLocation& location) override;
    // Adds a value after the selection (at the end without one), selects it and starts editing its name.
    void addNewValue();

    // The structural edits of the tree-controller family; only the two moves are performed here.
    enum class Edit { ReorganizeUp, ReorganizeDown, Indent, Outdent, Group, Ungroup, Duplicate };
    bool canPerformEdit(Edit edit, const QList<TLTreeNode*>& sortedNodes) const;
    bool performEdit(Edit edit);

    // Pasteboard: plain text only, both ways.
    QStringList acceptedPasteboardTypesForInsertionLocation(const TLTreeNodeInsertionLocation& location) const;
    QStringList writablePasteboardTypes() const;
    // The nodes' names, one a line, as one plain string.
    bool copyNodesToPasteboard(const QList<TLTreeNode*>& nodes, kit::Pasteboard& pasteboard,
                               const QStringList& types, kit::Error* error = nullptr) const;
    // The whole string as the name of one new value at the location, selected; nothing without a string.
    QList<TLEnumerationMemberPtr> pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard,
                                                           const TLTreeNodeInsertionLocation& location,
                                                           kit::Error* error = nullptr);
    bool performMoveNodes(const QList<TLTreeNode*>& nodes, const TLTreeNodeInsertionLocation& location,
                          kit::Error* error = nullptr);
    // Removes the nodes' values: one step named "Delete Item".
    bool performDeleteNodes(const QList<TLTreeNode*>& nodes, kit::Error* error = nullptr);
    // A drop inside a value lands just after it: the list stays flat.
    TLTreeNodeInsertionLocation draggingLocationForLocation(const TLTreeNodeInsertionLocation& location) const;
    // Where a paste or a new value goes: after the last selected value, else at the end.
    TLTreeNodeInsertionLocation insertionLocationAfterSelection() const;

    TLEnumerationMemberPtr addMemberWithName(const QString& name, int index);

    // Answers of the list view: Return while editing ends the edit and goes no further.
    bool doCommandBySelector(const QString& selector);
    bool canNodeHaveExpansion(const TLTreeNode*) const { return false; }
    // The list is no document's: asking for one is a programming error.
    [[noreturn]] void outlineViewDocument() const;

    void arrangeTree() override;

private:
    void outlineDidChange(const TLOutlineChange& change) override;
    void outlineWillGoAway() override;
    void observeOutline(class TLOutline* outline);

    QPointer<TLEnumerationOutlineView> m_outlineView;
    std::shared_ptr<VSStyle> m_editorStyle;
    QList<TLEnumerationMemberPtr> m_selection;
    class TLOutline* m_observedOutline = nullptr;
};
