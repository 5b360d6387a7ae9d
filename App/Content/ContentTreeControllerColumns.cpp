// Model-column changes reaching one view column, and column sizing.

#include "App/Content/ContentTreeController.h"

#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"

// Carries changes of a model column, such as its width, type, title or color, into the view column
// that shows it, and sizes columns to their content or to the free width. Type, format and
// enumeration name changes come in two phases: prepareToReloadColumn ends editing in the column
// and remembers the edited item, then reloadViewColumn works through refreshViewColumn to update,
// reload and reopen the editor. The phases share m_rowEditingOnColumnTypeChange, so the first must
// run before the second. Width changes are instead guarded by the pushingColumnWidth flag, which
// keeps view and model from echoing each other.
void ContentTreeController::updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) {
    CommonContentItemTreeController::updateTableColumn(tableColumn, modelColumn, outlineViewIfLoaded(), false);
    // Squeezed by panes beside it, the outline keeps room for a few words a line; the view scrolls sideways.
    if (tableColumn && modelColumn && modelColumn->isOutlineColumn())
        tableColumn->setMinimumWidth(ContentOutlineColumnMinimumWidth);
}

// --- Callbacks

void ContentTreeController::itemTreeColumnChangingWidth(TLItemTreeColumn* column, bool before) {
    if (before || !column || !column->column())
        return;
    TLColumnEditorState* state = column->columnEditorState();
    // The flag is also set while outlineViewSetColumnWidth stores a width that came from the view;
    // without this test that width would be pushed straight back.
    if (!state || state->hidden() || pushingColumnWidth())
        return;
    TLTableColumn* viewColumn = viewColumnForModelColumn(column->column());
    if (!viewColumn || viewColumn->width() == state->width())
        return;
    // Setting the view's width can report back through outlineViewSetColumnWidth, which returns
    // early while the flag is up. The flag stays up across sizeToFit too, so widths shifted by
    // that layout are not stored as if the user had chosen them.
    setPushingColumnWidth(true);
    viewColumn->setWidth(state->width());
    outlineViewIfLoaded()->sizeToFit();
    setPushingColumnWidth(false);
}

// In the first phase the old type is still in force, so text being edited is committed under it.
// Sort descriptors are rebuilt in the second phase, before the reload, so that the reopened editor
// lands on the row the item has then.
void ContentTreeController::itemTreeColumnChangingType(TLItemTreeColumn* column, bool before) {
    CommonContentItemTreeController::itemTreeColumnChangingType(column, before);
    TLTableColumn* viewColumn = column ? viewColumnForModelColumn(column->column()) : nullptr;
    if (before) {
        prepareToReloadColumn(viewColumn);
        return;
    }
    updateSortDescriptors();
    reloadViewColumn(viewColumn);
}

// No row is remembered here, as there is no first phase: an editor that refreshViewColumn has to
// discard is not reopened. The step only tells a TableColumn to look at its type again; a view
// column of another class is just reloaded.
void ContentTreeController::itemTreeColumnChangingSummary(TLItemTreeColumn* column, bool before) {
    if (before || !column)
        return;
    refreshViewColumn(viewColumnForModelColumn(column->column()), column->column(), [](TLTableColumn* view, TLColumn*) {
        if (auto* tableColumn = dynamic_cast<TableColumn*>(view))
            tableColumn->typeChanged();
    });
}

void ContentTreeController::itemTreeColumnEnumerationMemberChangingName(TLItemTreeColumn* column, TLEnumerationMember*,
                                                                        bool before) {
    TLTableColumn* viewColumn = column ? viewColumnForModelColumn(column->column()) : nullptr;
    if (before)
        prepareToReloadColumn(viewColumn);
    else
        reloadViewColumn(viewColumn);
}

// --- Observed column properties

void ContentTreeController::columnFormatterDidChange(TLColumn* column, bool prior) {
    TLTableColumn* viewColumn = viewColumnForModelColumn(column);
    if (prior)
        prepareToReloadColumn(viewColumn);
    else
        reloadViewColumn(viewColumn);
}

void ContentTreeController::columnBackgroundColorDidChange(TLColumn* column) {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view)
        return;
    TLTableColumn* viewColumn = viewColumnForModelColumn(column);
    // Notes can be shown inline under the rows through a column of the row layout that the model
    // lookup does not return, so it is colored separately. The note column may also have a view
    // column of its own, which the code below handles.
    if (column->isNoteColumn()) {
        if (TLTableColumn* inlineNote = view->defaultRowLayout()->inlineNoteTextColumn()) {
            inlineNote->setBackgroundColor(column->backgroundColor());
            view->updateBackgroundColorForColumn(inlineNote);
        }
    }
    if (!viewColumn)
        return;
    updateTableColumn(viewColumn, column);
    view->updateBackgroundColorForColumn(viewColumn);
}

void ContentTreeController::columnTitleDidChange(TLColumn* column) {
    // Posted even when no view column shows the model column, since listeners may list hidden
    // columns as well.
    kit::NotificationCenter::defaultCenter().post(ContentTreeControllerViewColumnsDidChangeNotification, this);
    if (TLTableColumn* viewColumn = viewColumnForModelColumn(column))
        updateTableColumn(viewColumn, column);
    columnSortOrderChanged(true);
}

// --- Reloading one view column

kit::UndoManager* ContentTreeController::documentUndoManager() const {
    if (m_document)
        return m_document->undoManager();
    // Without a document the outline's undo manager stands in: the document's is the one the book gives it.
    return outline() ? outline()->undoManager() : nullptr;
}

// Acts only if the open editor sits in the column about to reload; an editor in another column is
// left alone and no row is remembered.
void ContentTreeController::prepareToReloadColumn(TLTableColumn* viewColumn) {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view || !viewColumn || view->editingColumn() != viewColumn)
        return;
    TLItemTreeNode* node = view->editingNode();
    // The item is kept rather than the row number, because the reload may follow a new sort. It
    // has to be read before editing ends, while the view still knows the editing node.
    m_rowEditingOnColumnTypeChange = node ? node->directlyRepresentedObject() : nullptr;
    kit::UndoManager* undo = documentUndoManager();
    // Committing writes to the model and could register a new change in the middle of an undo or
    // redo, so the typed text is dropped in that case.
    if (undo && undo->isUndoingOrRedoing())
        view->discardEditing();
    else
        view->commitEditing();
}

void ContentTreeController::reloadViewColumn(TLTableColumn* viewColumn) {
    refreshViewColumn(viewColumn, viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr,
                      [this](TLTableColumn* view, TLColumn* model) {
                          if (model)
                              updateTableColumn(view, model);
                      });
}

// The shared second phase: end any editor that is left, run the caller's step on the view column,
// reload it, then resume editing. The step comes before the reload so that the cells are drawn
// with the updated column.
void ContentTreeController::refreshViewColumn(TLTableColumn* viewColumn, TLColumn* modelColumn,
                                              const std::function<void(TLTableColumn*, TLColumn*)>& step) {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view)
        return;
    view->discardEditingIfNecessary();
    if (!viewColumn) {
        // A column without a view column changes nothing visible; editing does not resume.
        m_rowEditingOnColumnTypeChange = nullptr;
        return;
    }
    step(viewColumn, modelColumn);
    view->reloadColumn(viewColumn);
    // The member is emptied before the editor reopens, so a later reload does not jump back to
    // this item. If the item was on row 4 and now sorts to row 7, editing resumes on 7; a negative
    // row means it is not displayed, and editing stays closed.
    if (TLItem* item = std::exchange(m_rowEditingOnColumnTypeChange, nullptr)) {
        const int row = view->rowForNode(nodeForObject(item));
        if (row >= 0)
            view->editRow(row, viewColumn);
    }
}

// --- Sizing

int ContentTreeController::screenMode() const {
    TLWindowController* controller = windowController();
    return controller ? controller->screenMode() : TLWindowScreenModeNormal;
}

// Fitting the outline column by hand turns autosize off first, so the test at the end fails and
// the fitted width stays. Fitting another column leaves autosize as it was; if it is on, the
// outline column is then stretched or shrunk to take up the difference. In full screen mode the
// setting is neither changed nor applied.
void ContentTreeController::resizeColumnToFit(TLTableColumn* viewColumn) {
    TLOutlineView* view = outlineViewIfLoaded();
    TLEditorState* state = editorState();
    if (!view || !viewColumn || !state)
        return;
    const bool fullScreenAlone = screenMode() == TLWindowScreenModeFull;
    if (!fullScreenAlone && viewColumn == view->defaultRowLayout()->outlineColumn())
        state->setOutlineColumnShouldAutosize(false);
    view->layoutWithBestWidthForColumn(viewColumn);
    if (state->outlineColumnShouldAutosize() && !fullScreenAlone)
        view->sizeOutlineColumnToSpanWidth();
}

// Also decides whether the header menu offers Autosize at all, so the menu and the command agree.
bool ContentTreeController::validateToggleAutosize() const {
    return screenMode() != TLWindowScreenModeFull;
}

void ContentTreeController::toggleAutosize() {
    TLEditorState* state = editorState();
    if (!validateToggleAutosize() || !state) {
        kit::Application::shared().beep();
        return;
    }
    // The setting lives in the editor state and flips even when no view is loaded; a loaded view
    // is laid out again at once.
    state->setOutlineColumnShouldAutosize(!state->outlineColumnShouldAutosize());
    if (TLOutlineView* view = outlineViewIfLoaded())
        view->sizeToFit();
}
