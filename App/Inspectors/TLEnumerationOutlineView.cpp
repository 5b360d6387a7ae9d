/*
 * Shows the editor's values as a one-column list and turns keys, clipboard commands and drops into
 * calls on the editor. The list model keeps its own copy of the arranged members, refreshed by
 * reloadData(), which the editor calls after each arrangement. Selection travels both ways:
 * selectionFromView() sends the user's choice to the editor and showSelection() displays the
 * editor's. The flag m_showingSelection stops either direction from echoing back.
 */
#include "App/Inspectors/TLEnumerationOutlineView.h"

#include "App/Inspectors/TLEnumerationEditor.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Kit/Application.h"

#include <QAbstractListModel>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>

namespace {
// Rows dragged inside one list: their positions, read only by the list they came from.
const QString RowsMIMEType = QStringLiteral("application/x-tandrel-enumeration-rows");

// Return and Tab in the name editor go to the list first.
class NameDelegate : public QStyledItemDelegate {
public:
    NameDelegate(TLEnumerationOutlineView* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    // Qt sends the name editor's events through its delegate. When the tree controller has ended
    // the edit, true stops the key here, so the base class does not commit a second time.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            TLEnumerationEditor* editor = m_view->treeController();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && editor &&
                editor->doCommandBySelector(QStringLiteral("insertNewline:")))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TLEnumerationOutlineView* m_view;
};
} // namespace

// The editor's arranged list as rows of one column.
class TLEnumerationListModel : public QAbstractListModel {
public:
    explicit TLEnumerationListModel(TLEnumerationOutlineView* view) : QAbstractListModel(view), m_view(view) {}

    // Without a controller the list becomes empty. An empty list that stays empty emits nothing,
    // as there is no first or last row to name.
    void reload() {
        TLEnumerationEditor* editor = m_view->treeController();
        const QList<TLEnumerationMemberPtr> members = editor ? editor->arrangedMembers() : QList<TLEnumerationMemberPtr>();
        if (members == m_members) {
            // Same values in the same order (a rename): no reset, so that an edit being committed stays intact.
            if (!m_members.isEmpty())
                emit dataChanged(index(0), index(int(m_members.size()) - 1));
            return;
        }
        // The editor's list has already changed at this point. Rows are answered from m_members,
        // so the swap has to happen between the two reset calls for views to see a consistent
        // count.
        beginResetModel();
        m_members = members;
        endResetModel();
    }
    // Out of range gives nullptr, which covers the row -1 of an invalid index.
    TLEnumerationMemberPtr memberAt(int row) const {
        return row >= 0 && row < m_members.size() ? m_members.at(row) : nullptr;
    }
    int rowOf(const TLEnumerationMemberPtr& member) const { return int(m_members.indexOf(member)); }

    // Rows have no children, so a valid parent answers 0.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_members.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        const TLEnumerationMemberPtr member = memberAt(index.row());
        // The edit role returns the name as well, so that an editor opens with the current text in
        // it.
        if (!member || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return member->name();
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        const TLEnumerationMemberPtr member = memberAt(index.row());
        TLEnumerationEditor* editor = m_view->treeController();
        if (role != Qt::EditRole || !member || !editor || !editor->isEditable())
            return false;
        // An unchanged name is accepted without a write, which avoids an empty undo step. No
        // dataChanged is emitted here; that is left to reload().
        if (member->name() != value.toString())
            member->setName(value.toString()); // the model registers the rename's undo
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        TLEnumerationEditor* editor = m_view->treeController();
        const bool editable = editor && editor->isEditable();
        // The invalid index stands for the space outside the rows. It takes drops too while the
        // list is editable, so a value can be dropped between rows or below the last one.
        Qt::ItemFlags flags = editable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
        if (!index.isValid())
            return flags;
        flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        if (editable)
            flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
        return flags;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    QStringList mimeTypes() const override { return {RowsMIMEType, QStringLiteral("text/plain")}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        auto* data = new QMimeData;
        QStringList rows;
        QStringList names;
        // Sorted and without duplicates, so that a drop keeps the list order: indexes for rows 3
        // and 1 give "1,3", with the names in the same order one a line.
        QList<int> sorted;
        for (const QModelIndex& index : indexes)
            if (!sorted.contains(index.row()))
                sorted << index.row();
        std::sort(sorted.begin(), sorted.end());
        for (int row : sorted) {
            rows << QString::number(row);
            if (auto member = memberAt(row))
                names << member->name();
        }
        data->setData(RowsMIMEType, rows.join(QLatin1Char(',')).toUtf8());
        data->setText(names.join(QLatin1Char('\n')));
        return data;
    }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const override {
        TLEnumerationEditor* editor = m_view->treeController();
        return editor && editor->isEditable() && (data->hasFormat(RowsMIMEType) || data->hasText());
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) override {
        TLEnumerationEditor* editor = m_view->treeController();
        if (!editor || !canDropMimeData(data, action, row, 0, parent))
            return false;
        // On a value (a valid parent) the drop is inside it: the editor places it after that value.
        TLTreeNodeInsertionLocation location{editor->rootNode(), row};
        // A drop on row 2 becomes {node 2, -1}, which the editor turns into {root, 3}. A drop on
        // the empty area has row -1 under the root, and the editor reads that as the end.
        if (parent.isValid())
            if (TLTreeNode* node = editor->rootNode()->childAtIndex(parent.row()))
                location = {node, -1};
        location = editor->draggingLocationForLocation(location);
        // The format alone is not enough: positions from another list mean nothing here. Without
        // m_dragging such a drop goes on as plain text.
        if (data->hasFormat(RowsMIMEType) && m_dragging) {
            QList<TLTreeNode*> nodes;
            for (const QByteArray& part : data->data(RowsMIMEType).split(','))
                if (TLTreeNode* node = editor->rootNode()->childAtIndex(part.toInt()))
                    nodes << node;
            return editor->performMoveNodes(nodes, location);
        }
        // Dropped text takes the same path as a paste, through a pasteboard of its own, so the
        // user's clipboard is not overwritten.
        auto pasteboard = kit::Pasteboard::pasteboardWithUniqueName();
        pasteboard->declareTypes({kit::PasteboardType::String}, this);
        pasteboard->setString(data->text(), kit::PasteboardType::String);
        const bool pasted = !editor->pasteItemsFromPasteboard(*pasteboard, location).isEmpty();
        pasteboard->releaseGlobally();
        return pasted;
    }
    bool m_dragging = false; // a drag from this list is under way

private:
    TLEnumerationOutlineView* m_view;
    QList<TLEnumerationMemberPtr> m_members;
};

TLEnumerationOutlineView::TLEnumerationOutlineView(QWidget* parent) : QTreeView(parent) {
    m_model = new TLEnumerationListModel(this);
    setModel(m_model);
    setItemDelegate(new NameDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No editing on the first click: a click selects, a second one (or Return) edits.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setTabKeyNavigation(true);
    // Connected after setModel(), which creates a new selection model; an earlier connection would
    // be to the wrong object.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionFromView(); });
}

TLEnumerationOutlineView::~TLEnumerationOutlineView() = default;

void TLEnumerationOutlineView::setTreeController(TLEnumerationEditor* editor) {
    // Discarded, not committed: the open name belongs to the previous controller's list.
    if (state() == EditingState)
        stopEditing(true);
    // Set before the editor is told, because setOutlineView() may call back here. On that second
    // pass outlineView() is already this view, so the exchange ends.
    m_editor = editor;
    if (editor && editor->outlineView() != this)
        editor->setOutlineView(this);
    reloadData();
}

void TLEnumerationOutlineView::reloadData() {
    // The model comes first, since showSelection() looks up rows in it.
    m_model->reload();
    showSelection();
}

void TLEnumerationOutlineView::showSelection() {
    m_showingSelection = true;
    QItemSelection selection;
    QModelIndex current;
    if (m_editor)
        for (const TLEnumerationMemberPtr& member : m_editor->selectedMembers()) {
            const QModelIndex index = m_model->index(m_model->rowOf(member));
            selection.select(index, index);
            current = index;
        }
    // While a name is being edited the view's selection is left alone, as moving the current row
    // could close the name editor.
    if (state() != EditingState) {
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current row without reducing a selection of several rows. The last
        // selected member becomes current.
        if (current.isValid())
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    m_showingSelection = false;
}

void TLEnumerationOutlineView::selectionFromView() {
    if (m_showingSelection || !m_editor)
        return;
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // Qt does not promise selected rows in list order.
    std::sort(rows.begin(), rows.end());
    QList<TLEnumerationMemberPtr> members;
    for (int row : rows)
        if (auto member = m_model->memberAt(row))
            members << member;
    // setSelectedMembers() calls showSelection() in return; the flag keeps the resulting signal
    // from entering here again.
    m_showingSelection = true;
    m_editor->setSelectedMembers(members);
    m_showingSelection = false;
}

void TLEnumerationOutlineView::editRow(int row) {
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return;
    // The edited row must be the current one, because stopEditing() looks for the name editor at
    // currentIndex().
    setCurrentIndex(index);
    // Qualified because the override below hides this overload. Qt's version calls the virtual
    // three-argument edit(), so the editable check there still applies.
    QTreeView::edit(index);
}

bool TLEnumerationOutlineView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!m_editor || !m_editor->isEditable())
        return false;
    return QTreeView::edit(index, trigger, event);
}

void TLEnumerationOutlineView::stopEditing(bool discard) {
    QWidget* editor = indexWidget(currentIndex());
    // If the current row has no editor widget, the focused widget inside the view is taken
    // instead.
    if (!editor)
        editor = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    if (!editor || state() != EditingState)
        return;
    // Committed before closing, as the text is read from the editor widget. NoHint then keeps Qt
    // from opening a neighbouring row.
    if (!discard)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TLEnumerationOutlineView::copy() {
    if (!m_editor)
        return;
    auto pasteboard = kit::Pasteboard::generalPasteboard();
    m_editor->copyNodesToPasteboard(m_editor->selectedNodes(), *pasteboard, m_editor->writablePasteboardTypes());
}

void TLEnumerationOutlineView::cut() {
    // Tested before copying, so a list that can't be edited leaves the clipboard alone. The copy
    // comes before the deletion because it reads the selected nodes.
    if (!m_editor || !m_editor->canDeleteSelectedRows())
        return;
    copy();
    deleteSelection();
}

void TLEnumerationOutlineView::paste() {
    if (m_editor)
        m_editor->pasteItemsFromPasteboard(*kit::Pasteboard::generalPasteboard(),
                                           m_editor->insertionLocationAfterSelection());
}

void TLEnumerationOutlineView::deleteSelection() {
    if (m_editor && m_editor->canDeleteSelectedRows())
        m_editor->performDeleteNodes(m_editor->selectedNodes());
}

void TLEnumerationOutlineView::keyPressEvent(QKeyEvent* event) {
    if (!m_editor)
        return QTreeView::keyPressEvent(event);
    // The keypad flag is removed so that Enter on the numeric keypad counts as a key without
    // modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Copy))
        return copy();
    if (event->matches(QKeySequence::Cut))
        return cut();
    if (event->matches(QKeySequence::Paste))
        return paste();
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (modifiers == Qt::NoModifier)
            return deleteSelection();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers == Qt::ControlModifier) {
            // The key is used up even when the move is refused, for example Up on the first row;
            // otherwise Qt would move the current row.
            m_editor->performEdit(event->key() == Qt::Key_Up ? TLEnumerationEditor::Edit::ReorganizeUp
                                                             : TLEnumerationEditor::Edit::ReorganizeDown);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier && currentIndex().isValid())
            return editRow(currentIndex().row());
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab moves between cells, never indents: the next (or previous) value's name is edited.
        if (tabShouldNavigateCellsWithEvent(event) && currentIndex().isValid()) {
            // Tab on the last row gives a row equal to rowCount() and Backtab on the first gives
            // -1. Both open nothing, yet the key is still consumed and the focus stays in the
            // list.
            const int row = currentIndex().row() + (event->key() == Qt::Key_Tab ? 1 : -1);
            if (row >= 0 && row < m_model->rowCount({})) {
                // Selected before the edit starts, since showSelection() does not touch the view's
                // selection during one.
                m_editor->setSelectedMembers({m_model->memberAt(row)});
                editRow(row);
            }
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void TLEnumerationOutlineView::dropEvent(QDropEvent* event) {
    // A move inside the list is the editor's: nothing is removed afterwards by the view.
    m_model->m_dragging = event->source() == this;
    // Qt calls dropMimeData() from within this call, so the flag has to be set around it and
    // cleared afterwards.
    QTreeView::dropEvent(event);
    m_model->m_dragging = false;
    // After a drag that ends as a move, Qt's item view removes the dragged rows at the source.
    // Reporting a copy prevents that, as performMoveNodes() has already put the values in their
    // new place.
    if (event->source() == this && event->dropAction() == Qt::MoveAction)
        event->setDropAction(Qt::CopyAction);
}
