#pragma once

#include "Frameworks/TLModel/TLColumn.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TLEditorState;
class TLEnumerationMember;
class TLItem;
class TLOutline;

// The columns of an outline: the outline column (always present), the note column, the status column and the
// user columns. The schema's own order is the order of creation; the order shown is the rank each editor state
// keeps per column (columnsSortedByRankInEditorState). Adding, removing and moving register their undo.
class TLSchema {
public:
    explicit TLSchema(TLOutline* outline);
    ~TLSchema();
    TLSchema(const TLSchema&) = delete;
    TLSchema& operator=(const TLSchema&) = delete;

    TLOutline* outline() const { return m_outline; }
    kit::UndoManager* undoManager() const;

    // Every column, the outline, note and status columns included.
    const QList<TLColumn::Ptr>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    TLColumn* outlineColumn() const { return m_outlineColumn.get(); }
    TLColumn* noteColumn() const { return m_noteColumn.get(); }
    TLColumn* statusColumn() const { return m_statusColumn.get(); }
    // The last column in the schema's order.
    TLColumn* lastColumn() const { return m_columns.isEmpty() ? nullptr : m_columns.last().get(); }
    TLColumn* columnForIdentifier(const QString& identifier) const;
    QList<TLColumn*> columnsForIdentifiers(const QStringList& identifiers) const;
    TLColumn::Ptr sharedColumn(const TLColumn* column) const;
    bool containsColumn(const TLColumn* column) const;
    // The user columns and the outline column: what a row shows in its cells (note and status excluded).
    QList<TLColumn*> cellColumns() const;
    // Columns whose names or identifiers are given (scripting look-ups).
    TLColumn* valueInColumnsWithUniqueID(const QString& identifier) const { return columnForIdentifier(identifier); }
    TLColumn* valueInColumnsWithName(const QString& title) const;

    // Cell columns (and the status column when asked and visible in the editor state) in the editor state's rank
    // order; columns the editor state has no rank for follow in schema order. The note column, when asked, goes
    // where its rank puts it, after the cell columns without one.
    QList<TLColumn*> columnsSortedByRankInEditorState(const TLEditorState* editorState, bool includingStatusColumn,
                                                      bool includingNoteColumn = false) const;
    // Ranks the outline column first, then the user columns in schema order.
    void assignDefaultColumnOrderingWithEditorState(TLEditorState* editorState) const;

    // Adds a column made for this schema (TLColumn::create with this schema) at the end.
    void addColumn(const TLColumn::Ptr& column);
    bool canRemoveColumn(const TLColumn* column) const; // user columns only
    void removeColumn(TLColumn* column);
    // A new user column titled "Column" or "Column 2", ..., ranked after or before `column` in the editor state.
    TLColumn* makeUntitledColumnWithTypeIdentifier(const QString& typeIdentifier, bool after, const TLColumn* column,
                                                   TLEditorState* editorState);
    // Re-ranks the columns, in their current rank order, right after (or before) `column` in the editor state.
    void moveColumns(const QList<TLColumn*>& columns, bool after, const TLColumn* column, TLEditorState* editorState);

    TLEnumerationMember* enumerationMemberForIdentifier(const QString& identifier) const;
    // A new row of this schema, not yet in the outline (`newItem`).
    std::shared_ptr<TLItem> newItem() const;
    TLItem* itemForIdentifier(const QString& identifier) const;

private:
    friend class TLColumn;
    void insertColumn(const TLColumn::Ptr& column, int index);
    void postColumnsDidChange();
    void applyRanks(TLEditorState* editorState, const QHash<QString, int>& ranks);

    TLOutline* m_outline;
    QList<TLColumn::Ptr> m_columns;
    TLColumn::Ptr m_outlineColumn;
    TLColumn::Ptr m_noteColumn;
    TLColumn::Ptr m_statusColumn;
    int m_nextSlot = 0;
};
