#pragma once

#include "App/Content/CommonContentItemTreeController.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"

#include <QPointer>
#include <QSet>

#include <memory>

class TLBook;
class TLPrintingOutlineView;

// The tree controller and delegate behind a printing view: the rows and columns of the window's outline and
// editor state, with expansion, open notes and the status filter decided by the print options. It keeps its
// focus and expansion to itself (printing never changes the window) and never edits.
class TLPrintingTreeController : public CommonContentItemTreeController, public TLOutlineViewDelegate {
public:
    TLPrintingTreeController(TLPrintingOutlineView* printingOutlineView, TLOutlineView* originalOutlineView,
                             TLOutline* outline, TLEditorState* editorState);
    ~TLPrintingTreeController() override;

    void invalidate();

    TLPrintingOutlineView* printingOutlineView() const;
    TLOutlineView* originalOutlineView() const { return m_originalOutlineView; }
    ColumnMap* columnMap() const override { return m_columnMap.get(); }
    bool hasPerformedColumnRemoval() const { return m_hasPerformedColumnRemoval; }
    void setHasPerformedColumnRemoval(bool value) { m_hasPerformedColumnRemoval = value; }

    // Forgets which rows the printing tree opened (before the options are taken again).
    void resetExpansion() { m_expanded.clear(); }
    // The column update: the printing view's layout gets the columns the editor state shows.
    void updateColumns();

    using CommonContentItemTreeController::updateTableColumn;
    void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) override;
    static TLTableColumnCellCreator::Ptr dataCellCreatorForModelColumn(const TLColumn* column,
                                                                       TLOutlineView* outlineView);
    kit::UndoManager* undoManager() const { return nullptr; }

    // The document whose book holds the variables, as the window's outline view gives it.
    TLBook* book() const;
    void takeValue(const QVariant& value, const QString& variableIdentifier);

    // TLOutlineViewDelegate
    std::shared_ptr<VSStyle> outlineViewBaseStyle(TLOutlineView*) override;
    std::shared_ptr<VSStyleContext> styleContextForOutlineView(TLOutlineView*) override;
    void outlineViewWillAddRow(TLOutlineView* view, TLOutlineRow* row) override;
    bool outlineViewShouldEditColumnHeaderForColumn(TLOutlineView*, TLTableColumn*) override { return false; }

protected:
    // The tree never follows or writes the window's focus; expansion is its own.
    bool followsEditorStateFocus() const override { return false; }
    bool writesFocusToEditorState() const override { return false; }
    bool isItemExpanded(const TLItem* item) const override;
    void setItemExpanded(const TLItem* item, bool expanded) override;
    void setItemsExpanded(const QList<const TLItem*>& items, bool expanded) override;
    // The status filter of the print options narrows the base answer.
    int visibilityForItem(const TLItem* item) const override;

private:
    TLPrintingOutlineView* m_printingOutlineView = nullptr;
    QPointer<TLOutlineView> m_originalOutlineView;
    std::unique_ptr<ColumnMap> m_columnMap;
    bool m_hasPerformedColumnRemoval = false;
    QSet<const TLItem*> m_expanded;
};
