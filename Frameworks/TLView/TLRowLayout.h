#pragma once

#include "Frameworks/TLView/TLTableColumn.h"

#include <QList>
#include <QString>

#include <functional>

// The columns every row of an outline view shows, left to right, and the special columns: the outline column
// (the indented one with the disclosure), the status check box (drawn before all others, not among the table
// columns), the row heading (numbering, before the outline column's text), and the inline note text column (notes
// drawn under the row).
//
// Ownership: owns its columns. The change callback (set by the view) is told of every change.
class TLRowLayout {
public:
    TLRowLayout();
    ~TLRowLayout();
    TLRowLayout(const TLRowLayout&) = delete;
    TLRowLayout& operator=(const TLRowLayout&) = delete;

    // --- Table columns, in display order
    int countOfTableColumns() const { return int(m_columns.size()); }
    TLTableColumn* tableColumnAtIndex(int index) const;
    const QList<TLTableColumn::Ptr>& tableColumns() const { return m_columns; }
    void setTableColumns(const QList<TLTableColumn::Ptr>& columns);
    int indexOfTableColumn(const TLTableColumn* column) const;
    // Any column of the layout by identifier: the table columns, then the status, heading and note text columns.
    TLTableColumn* tableColumnWithIdentifier(const QString& identifier) const;
    void insertInTableColumns(const TLTableColumn::Ptr& column, int index); // index clamped to the ends
    void removeFromTableColumnsAtIndex(int index);
    void moveColumnAtIndex(int from, int to);

    // --- Special columns (each may be absent)
    TLTableColumn* outlineColumn() const { return m_outlineColumn; }
    void setOutlineColumn(TLTableColumn* column); // one of the table columns
    TLTableColumn* statusColumn() const { return m_statusColumn.get(); }
    void setStatusColumn(const TLTableColumn::Ptr& column);
    TLTableColumn* rowHeadingColumn() const { return m_headingColumn.get(); }
    void setRowHeadingColumn(const TLTableColumn::Ptr& column);
    TLTableColumn* inlineNoteTextColumn() const { return m_noteTextColumn.get(); }
    void setInlineNoteTextColumn(const TLTableColumn::Ptr& column);
    // Notes span the whole row width rather than the outline column.
    bool inlineNotesSpanView() const { return m_notesSpanView; }
    void setInlineNotesSpanView(bool span);

    // Asks the view to redraw the header titles.
    void updateTableColumnHeaderCells();
    // Tells the view that column widths or order changed and cells must be placed again.
    void repositionColumns();
    // Gives the outline column whatever makes the columns fill `width` (never below its minimum).
    void sizeToWidthResizingOutlineColumn(double width);
    // The sum of the table column widths (unscaled), the status column included.
    double totalWidth() const;

    // Called with true when geometry changed (widths, order, columns), false for appearance only.
    void setChangeCallback(std::function<void(bool geometry)> callback) { m_callback = std::move(callback); }
    void columnChanged(bool geometry) const;

private:
    QList<TLTableColumn::Ptr> m_columns;
    TLTableColumn* m_outlineColumn = nullptr;
    TLTableColumn::Ptr m_statusColumn;
    TLTableColumn::Ptr m_headingColumn;
    TLTableColumn::Ptr m_noteTextColumn;
    bool m_notesSpanView = false;
    std::function<void(bool)> m_callback;
};
