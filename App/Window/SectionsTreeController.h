#pragma once

#include "App/Content/ColumnMap.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QPointer>
#include <QString>

class TLItemTreeNode;
class VSStyle;
class VSStyleContext;
namespace kit {
class Menu;
}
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
    void setContentItem(TLItem* content);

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

protected:
    void selectedNodesDidChange() override;
    void editorStateFocusItemIDsChanged() override;
    // The sections show the whole outline and mark the focus by their selection.
    bool followsEditorStateFocus() const override { return false; }

private:
    TLItemTreeNode* contentNodeForNode(const TLItemTreeNode* node) const;
    void setUpOutlineView();

    std::unique_ptr<ColumnMap> m_columnMap;
    std::shared_ptr<VSStyle> m_baseStyle;
    std::shared_ptr<VSStyle> m_selectedRowStyle;
    QPointer<TLOutlineView> m_outlineView;
    QPointer<TLWindowController> m_windowController;
    QList<TLItem*> m_previousSelection;
    bool m_selectionChangeWasInitiatedElsewhere = false;
    bool m_isSettingContent = false;
    kit::ObserverToken m_selectionToken;
    kit::ObserverToken m_focusToken;
};
