#pragma once

#include <functional>

#include "App/Content/ColumnMap.h"
#include "Frameworks/TLModel/TLContentItemTreeController.h"
#include "Frameworks/TLView/TLTableColumnCellCreator.h"

class TLColumn;
class TLEditorState;
class TLItemTreeColumn;
class TLOutlineView;
class TLTableColumn;

// The base of the tree controllers that show an outline's rows and columns in an outline view (the window's
// content and printing): which cell a view column shows for a model column, and how a model column's settings
// are copied onto its view column. The column map makes the view columns and asks for the copy through
// updateTableColumn(tableColumn, modelColumn), which each subclass answers with its own outline view and printing
// flag (a subclass that overrides it adds `using CommonContentItemTreeController::updateTableColumn;`).
class TLRowLayout;

class CommonContentItemTreeController : public TLContentItemTreeController, public ColumnMapTreeController {
public:
    using TLContentItemTreeController::TLContentItemTreeController;
    ~CommonContentItemTreeController() override;

    // +dataCellCreatorForModelColumn:outlineView:isPrinting: the cell creator for the column's type: note icon,
    // text with the column's formatter, check box, date picker, pop-up list; the outline column's creator is
    // wrapped in an outline cell creator. An unknown type logs "Unknown column type '%@'" and gives null. The
    // outline view and the printing flag are for subclasses; this choice does not depend on them.
    static TLTableColumnCellCreator::Ptr dataCellCreatorForModelColumn(const TLColumn* column,
                                                                       TLOutlineView* outlineView, bool isPrinting);

    // -updateTableColumn:fromModelColumn:outlineView:isPrinting: title, background colour, cell creator, value
    // class, editing flags, field editor and alignment, removability, note-icon flag, printing, and the width
    // (at least the cell's minimum, then the window's stored width for the column).
    void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn, TLOutlineView* outlineView,
                           bool isPrinting);

    // YES while the controller itself writes a width into a view column: width reports that arrive meanwhile are
    // not pushed back into the editor state.
    bool pushingColumnWidth() const { return m_pushingColumnWidth; }
    void setPushingColumnWidth(bool pushing) { m_pushingColumnWidth = pushing; }

    // The controller's column map. Every subclass supplies its own; asking the base class is a programming error.
    virtual ColumnMap* columnMap() const;

    // Brings a layout's view columns in line with the model columns `shown` accepts, in the editor state's rank order
    // (the outline column when none is): the status column first when the schema shows it, the others moved or made
    // with `insert` at their places, the heading column made, a status column no longer shown removed. True when a
    // column moved or came in. The window's outline lists the note column too (its note-icon column).
    bool synchronizeLayoutColumns(TLRowLayout* layout, const std::function<bool(TLColumn*)>& shown,
                                  const std::function<void(TLColumn*, int)>& insert, bool includingNoteColumn = false);

    // ColumnMapTreeController: the item-tree column and editor state are the base tree controller's.
    TLItemTreeColumn* itemTreeColumnForColumn(const TLColumn* column) override {
        return TLContentItemTreeController::itemTreeColumnForColumn(column);
    }
    TLEditorState* editorState() const override { return TLContentItemTreeController::editorState(); }
    void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) override = 0;

protected:
    // The cell creator step of updateTableColumn asks the receiver's class: by default the choice above.
    virtual TLTableColumnCellCreator::Ptr cellCreatorForModelColumn(const TLColumn* column, TLOutlineView* outlineView,
                                                                    bool isPrinting) const;

private:
    bool m_pushingColumnWidth = false;
};
