#pragma once

#include <QTreeView>

class TLEnumerationEditor;
class TLEnumerationListModel;

// The one-column list of the pop-up list editor, over the editor's tree controller: names edited in place
// (Return ends the edit, Tab always moves between cells), Ctrl+Up and Ctrl+Down move the selected values, Copy,
// Cut, Paste and Delete act on them, and values are dragged to a new place. Whether content and structure can
// change follows the editor's editable state.
class TLEnumerationOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit TLEnumerationOutlineView(QWidget* parent = nullptr);
    ~TLEnumerationOutlineView() override;

    TLEnumerationEditor* treeController() const { return m_editor; }
    void setTreeController(TLEnumerationEditor* editor);

    // Shows the controller's arranged list again and selects its selected members.
    void reloadData();
    void showSelection();
    // Starts editing the name of the value at the row.
    void editRow(int row);
    bool isEditingName() const { return state() == QAbstractItemView::EditingState; }
    // Ends an edit: the typed name is kept unless discarding.
    void stopEditing(bool discard);

    static bool tabShouldNavigateCellsWithEvent(const QKeyEvent*) { return true; }

    void copy();
    void cut();
    void paste();
    void deleteSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void selectionFromView();
    TLEnumerationEditor* m_editor = nullptr;
    TLEnumerationListModel* m_model = nullptr;
    bool m_showingSelection = false;
};
