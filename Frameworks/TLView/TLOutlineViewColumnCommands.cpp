// The column commands of the outline view: the delegate makes and removes the model columns, the view columns
// follow from its synchronisation.

#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Frameworks/TLView/TLRowLayout.h"

void TLOutlineView::registerColumnActions() {
    const QList<Command> actions = {
        {QStringLiteral("addColumn:"), &TLOutlineView::addColumn},
        {QStringLiteral("removeColumn:"), &TLOutlineView::removeSelectedColumns},
    };
    registerCommands(actions, &TLOutlineView::validateAction);
}

void TLOutlineView::addColumn() {
    if (!m_delegate || !validateAction(QStringLiteral("addColumn:")))
        return;
    // The new column goes after the last selected one, else after the edited one, else after the
    // last in the default layout: with the first and second of three selected, after the second.
    // With no columns at all the delegate gets null.
    TLTableColumn* anchor = nullptr;
    if (const QList<TLTableColumn*> selected = sortedSelectedColumns(); !selected.isEmpty())
        anchor = selected.last();
    else if (editingColumn())
        anchor = editingColumn();
    else if (const int count = defaultRowLayout()->countOfTableColumns(); count > 0)
        anchor = defaultRowLayout()->tableColumnAtIndex(count - 1);
    commitEditing();
    // The delegate may decline with null; then selection and header stay as they are.
    if (TLTableColumn* made = m_delegate->outlineViewNewColumnAfterColumn(this, anchor)) {
        selectColumn(made, false);
        m_header->editTitleOfColumn(made);
    }
}

void TLOutlineView::removeSelectedColumns() {
    if (!m_delegate || !validateAction(QStringLiteral("removeColumn:")))
        return;
    // Identifiers are gathered up front because the selection is emptied before the loop and
    // removing a column can change the view's columns. Selected columns that can't be removed
    // stay, but lose their selection too.
    QStringList identifiers;
    for (TLTableColumn* column : sortedSelectedColumns())
        if (column->canBeRemoved())
            identifiers << column->identifier();
    commitEditing();
    m_header->discardEditing();
    m_selectedColumns.clear();
    for (const QString& identifier : identifiers)
        m_delegate->outlineViewRemoveColumn(this, identifier);
    m_header->update();
    // Posted once, after the last removal.
    postNotification(TLOutlineViewSelectionDidChangeNotification);
}
