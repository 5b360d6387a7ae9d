#pragma once

#include "App/Content/ColumnMap.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QPointer>
#include <QString>

class TLItemTreeNode;
class TLColumnEditorState;
class VSStyle;
class VSStyleContext;
namespace kit {
class DraggingInfo;
class Error;
class Menu;
class Notification;
class Pasteboard;
class UndoManager;
} // namespace kit
class TLOutlineView;
class TLWindowController;

inline const QString SectionsTreeControllerOutlineSelectionDidChangeNotification =
    QStringLiteral("SectionsTreeControllerOutlineSelectionDidChangeNotification");
inline const QString SectionsTreeControllerOutlineKey = QStringLiteral("outline");
inline const QString SectionsTreeControllerDidAddNewlineNotification =
    QStringLiteral("SectionsTreeControllerDidAddNewLineNotification");

// The tree controller of the sidebar's Sections outline: the window's outline a second time, shown with its outline
// column only, never edited in place. Selecting rows here focuses the window on them; a focus made elsewhere
// selects the focused rows here. Sorting follows the content tree controller so both views place rows alike.
//
// Ownership: owned by the sections view controller; the outline view is the sections pane's; the window controller
// is held weakly.
class SectionsTreeController : public TLItemTreeController,
                               public TLOutlineViewDelegate,
                               public ColumnMapTreeController {
public:
    SectionsTreeController();
    ~SectionsTreeController() override;

    TLOutlineView* outlineView() const { return m_outlineView; }
    void setOutlineView(TLOutlineView* outlineView);
    TLWindowController* windowController() const;
    // Stores the window controller and takes its editor state.
    void setWindowController(TLWindowController* windowController);
    // Attaches the outline and sets the outline view up for it (no header, not editable in place, no restyling).
    void attachOutline(TLOutline* outline);

    // Follows the content tree controller: no delay while content is being set, else its answer for its node.
    bool shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode* node) const override;
    // A new row goes where the content pane puts it (while its sorting waits, where the user made it), clamped to
    // the children shown here.
    int initialIndexForChildNode(const TLItemTreeNode* child, const TLItemTreeNode* parent) const override;
    // The other tree controller's node for the row of one of ours (its root for our root); null when it has none.
    TLItemTreeNode* nodeInTreeControllerForNode(const TLItemTreeController* other, const TLItemTreeNode* node) const;
    void setContentItem(TLItem* content);

    // --- Commands: the outline view performs them.
    void cut();
    void copy();
    void paste();
    // Copy, Cut, Delete and Paste only, on a section other than the outline's root, as the outline view allows.
    bool validateAction(const QString& action) const;
    bool validateToolbarItem(const QString& action) const { return validateAction(action); }
    bool validateButton(const QString& action) const { return validateAction(action); }
    // The right-clicked row, else the only selected one; null with no or several selected rows.
    TLItem* actionSection() const;

    // --- Pasting: rows in the item formats and spreadsheet text, nothing else.
    QStringList acceptedPasteboardTypesForTreeNodeInsertionLocation(
        const TLItemTreeInsertionLocation& location) const override;
    Qt::DropActions allowedDragOperationsForInfo(const kit::DraggingInfo&, Qt::DropActions operations,
                                                 const TLItemTreeInsertionLocation&) const {
        return operations;
    }
    // Pastes at a view location (parent node, index among the nodes shown); the undo step is "Paste Items" in
    // every case. A pasteboard without an accepted type gives the outline no type: no rows and an error.
    QList<TLItem*> pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard, const kit::DraggingInfo* info,
                                            const TLItemTreeInsertionLocation& location, int pasteKind,
                                            kit::Error* error);

    // Selects (and reveals) the rows the editor state is focused on.
    void selectAndRevealFocusedItems();

    // Unselected rows draw in the sidebar's text colour, selected rows in white; made on first use.
    std::shared_ptr<VSStyle> baseStyle();
    std::shared_ptr<VSStyle> selectedRowStyle();

    // TLOutlineViewDelegate
    std::shared_ptr<VSStyle> outlineViewBaseStyle(TLOutlineView*) override { return baseStyle(); }
    std::shared_ptr<VSStyle> outlineViewStyleForNode(TLOutlineView*, TLItemTreeNode* node) override;
    std::shared_ptr<VSStyleContext> styleContextForOutlineView(TLOutlineView*) override;
    // The section actions: Cut, Copy, Paste, Delete, Focus, Unfocus, whatever the rows.
    kit::Menu* outlineViewMenuForRows(TLOutlineView*, const QList<TLItemTreeNode*>&) override;
    // Only the structure commands, and only on rows other than the outline's root.
    bool actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                       const QList<TLItemTreeNode*>& nodes) override;

    // Return adds a row after the selected one and selects it alone.
    bool outlineViewDoCommandBySelector(TLOutlineView* view, const QString& selector) override;
    bool outlineViewReadFromPasteboard(TLOutlineView* view, kit::Pasteboard& pasteboard) override;
    bool outlineViewAcceptDrop(TLOutlineView* view, const QMimeData* mime, TLItemTreeNode* parent,
                               int childIndex) override;
    TLOutlineRow* outlineViewMakeRowForNode(TLOutlineView* view, TLItemTreeNode* node) override;
    // Only rows that have children expand; any row collapses.
    bool outlineViewCanNodeHaveExpansion(TLOutlineView*, TLItemTreeNode* node, bool expand) override;
    bool outlineViewWantsClearBackgroundColor(TLOutlineView*) override { return true; }
    kit::Document* outlineViewDocument(TLOutlineView*) override;
    TLBook* outlineViewAttachmentReadingOwnerForRow(TLOutlineView*, TLItemTreeNode*, const QString&) override;
    const void* applicationUniqueDataStoreIdentifierForOutlineView(TLOutlineView*) override { return outline(); }
    int outlineViewSortOrderForColumnIdentifier(TLOutlineView*, const QString&) override { return 0; }
    void outlineViewSetSortOrder(TLOutlineView*, int, const QString&) override {}
    bool isContinuousSpellCheckingEnabled() const override { return false; }
    // The sections never edit a title, a variable or the spelling setting: a call is a programming error.
    void outlineViewSetTitleForColumn(TLOutlineView*, const QString&, const QString&) override;
    void takeValueForVariableIdentifier(const QVariant&, const QString&) override;
    void setContinuousSpellCheckingEnabled(bool) override;
    kit::UndoManager* undoManager() const;

    // The base style's background colour (clear in the sidebar); setting it before the style exists does nothing.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);

    // Drops the view column, the view's wiring, the window and the outline.
    void invalidateSections();

    ColumnMap* columnMap() const { return m_columnMap.get(); }
    // The single view column: the outline's outline column, titled with the outline's title, not editable.
    void updateViewColumns();
    // ColumnMapTreeController
    void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) override;
    TLItemTreeColumn* itemTreeColumnForColumn(const TLColumn* column) override {
        return TLItemTreeController::itemTreeColumnForColumn(column);
    }
    TLEditorState* editorState() const override { return TLItemTreeController::editorState(); }

    // The document is about to be saved: the editor state keeps the sections' scroll position.
    void documentWillSave();

protected:
    void itemTreeColumnsDidChange() override;
    void itemTreeColumnChangingType(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingSortOrder(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingRank(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnEnumerationMemberChangingRank(TLItemTreeColumn* column, TLEnumerationMember* member,
                                                     bool before) override;
    void selectedNodesDidChange() override;
    void editorStateFocusItemIDsChanged() override;
    // The sections show the whole outline and mark the focus by their selection.
    bool followsEditorStateFocus() const override { return false; }

private:
    TLItemTreeNode* contentNodeForNode(const TLItemTreeNode* node) const;
    void setUpOutlineView();
    void configureOutlineView();
    void startObservingOutline(TLOutline* outline);
    void stopObservingOutline();
    void setOutlineColumn(TLColumn* column);
    // The outline column's view column takes the model column again and its rows are measured again.
    void reloadOutlineViewColumn();
    void outlineDidChangeNotification(const kit::Notification& notification);
    void editorStateDidChange(const kit::Notification& notification);
    QList<TLItem*> pasteAtModelLocation(const kit::Pasteboard& pasteboard, const kit::DraggingInfo* info,
                                        TLItem* parent, int childIndex, int pasteKind, kit::Error* error);
    // Where a paste from the menu goes: after the last selected section, as its sibling; at the end without one.
    TLItemTreeInsertionLocation pasteLocation() const;

    std::unique_ptr<ColumnMap> m_columnMap;
    std::shared_ptr<VSStyle> m_baseStyle;
    std::shared_ptr<VSStyle> m_selectedRowStyle;
    QPointer<TLOutlineView> m_outlineView;
    QPointer<TLWindowController> m_windowController;
    QList<TLItem*> m_previousSelection;
    TLColumn* m_outlineColumn = nullptr;
    TLColumnEditorState* m_outlineColumnEditorState = nullptr;
    kit::ObserverToken m_outlineColumnToken;
    kit::ObserverToken m_summaryToken;
    kit::ObserverToken m_outlineChangeToken;
    kit::ObserverToken m_editorChangeToken;
    TLOutline* m_observedOutline = nullptr;
    bool m_selectionChangeWasInitiatedElsewhere = false;
    bool m_isSettingContent = false;
    kit::ObserverToken m_selectionToken;
    kit::ObserverToken m_focusToken;
};
