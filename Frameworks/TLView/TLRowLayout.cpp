/*
 * Keeps an ordered list of table columns plus three special column slots, and hands out raw
 * pointers to them. Changes made here or in an attached column end in columnChanged, which passes
 * a geometry flag to the single callback. A column reaches that path through its back pointer
 * m_layout, so the code that adds or drops columns must keep that pointer in step with the lists.
 * The outline column is a plain pointer into the table columns and is cleared when its column
 * leaves them.
 */
#include "Frameworks/TLView/TLRowLayout.h"

#include <algorithm>

TLRowLayout::TLRowLayout() = default;

TLRowLayout::~TLRowLayout() {
    // Columns are shared and may outlive the layout, so their back pointers are cleared here
    // before they can dangle.
    for (const auto& column : m_columns)
        column->invalidate();
    for (const auto& column : {m_statusColumn, m_headingColumn, m_noteTextColumn})
        if (column)
            column->invalidate();
}

TLTableColumn* TLRowLayout::tableColumnAtIndex(int index) const {
    return index >= 0 && index < m_columns.size() ? m_columns[index].get() : nullptr;
}

void TLRowLayout::setTableColumns(const QList<TLTableColumn::Ptr>& columns) {
    // Dropped columns are detached while the old list still holds them; membership is decided by
    // pointer, not by identifier.
    for (const auto& column : m_columns)
        if (!columns.contains(column))
            column->invalidate();
    m_columns = columns;
    for (const auto& column : m_columns)
        column->m_layout = this;
    if (m_outlineColumn && indexOfTableColumn(m_outlineColumn) < 0)
        m_outlineColumn = nullptr;
    columnChanged(true);
}

int TLRowLayout::indexOfTableColumn(const TLTableColumn* column) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column)
            return i;
    return -1;
}

TLTableColumn* TLRowLayout::tableColumnWithIdentifier(const QString& identifier) const {
    for (const auto& column : m_columns)
        if (column->identifier() == identifier)
            return column.get();
    for (const auto& column : {m_statusColumn, m_headingColumn, m_noteTextColumn})
        if (column && column->identifier() == identifier)
            return column.get();
    return nullptr;
}

void TLRowLayout::insertInTableColumns(const TLTableColumn::Ptr& column, int index) {
    if (!column || m_columns.contains(column))
        return;
    column->m_layout = this;
    m_columns.insert(std::clamp(index, 0, int(m_columns.size())), column);
    columnChanged(true);
}

void TLRowLayout::removeFromTableColumnsAtIndex(int index) {
    if (index < 0 || index >= m_columns.size())
        return;
    // The local pointer keeps the column alive through the steps below. Unlike setTableColumns,
    // this clears only the back pointer, so the column keeps its data cell.
    TLTableColumn::Ptr column = m_columns.takeAt(index);
    if (m_outlineColumn == column.get())
        m_outlineColumn = nullptr;
    column->m_layout = nullptr;
    columnChanged(true);
}

void TLRowLayout::moveColumnAtIndex(int from, int to) {
    if (from < 0 || from >= m_columns.size())
        return;
    // The check on `from` proves the list is not empty, so the upper bound is at least 0. With
    // three columns, a target of 9 becomes 2.
    to = std::clamp(to, 0, int(m_columns.size()) - 1);
    if (from == to)
        return;
    m_columns.move(from, to);
    columnChanged(true);
}

void TLRowLayout::setOutlineColumn(TLTableColumn* column) {
    // A column outside the table columns counts as none, so add it to the list first.
    m_outlineColumn = column && indexOfTableColumn(column) >= 0 ? column : nullptr;
    columnChanged(true);
}

namespace {
void replaceSpecial(TLTableColumn::Ptr& slot, const TLTableColumn::Ptr& column, TLRowLayout* layout) {
    // Setting the same column again must not invalidate the one being kept.
    if (slot == column)
        return;
    if (slot)
        slot->invalidate();
    slot = column;
    (void)layout;
}
} // namespace

void TLRowLayout::setStatusColumn(const TLTableColumn::Ptr& column) {
    replaceSpecial(m_statusColumn, column, this);
    if (column)
        column->m_layout = this;
    columnChanged(true);
}

void TLRowLayout::setRowHeadingColumn(const TLTableColumn::Ptr& column) {
    replaceSpecial(m_headingColumn, column, this);
    if (column)
        column->m_layout = this;
    columnChanged(true);
}

void TLRowLayout::setInlineNoteTextColumn(const TLTableColumn::Ptr& column) {
    replaceSpecial(m_noteTextColumn, column, this);
    if (column)
        column->m_layout = this;
    columnChanged(true);
}

void TLRowLayout::setInlineNotesSpanView(bool span) {
    if (span == m_notesSpanView)
        return;
    m_notesSpanView = span;
    columnChanged(true);
}

void TLRowLayout::updateTableColumnHeaderCells() {
    columnChanged(false);
}

void TLRowLayout::repositionColumns() {
    columnChanged(true);
}

double TLRowLayout::totalWidth() const {
    double total = m_statusColumn ? m_statusColumn->width() : 0;
    for (const auto& column : m_columns)
        total += column->width();
    return total;
}

void TLRowLayout::sizeToWidthResizingOutlineColumn(double width) {
    if (!m_outlineColumn)
        return;
    // With 250 taken by the others, a width of 800 gives the outline column 550; a width of 300
    // would leave 50, so a minimum of 120 wins. setWidth reports the change itself.
    const double others = totalWidth() - m_outlineColumn->width();
    m_outlineColumn->setWidth(std::max(m_outlineColumn->minimumWidth(), width - others));
}

void TLRowLayout::columnChanged(bool geometry) const {
    if (m_callback)
        m_callback(geometry);
}
