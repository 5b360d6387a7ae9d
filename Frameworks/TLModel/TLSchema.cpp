/*
 * Keeps an outline's columns in an order of their own and, through an editor state, works out and
 * changes the order in which they are shown. The constructor makes the three built-in columns;
 * user columns enter through insertColumn and leave through removeColumn, each of which registers
 * the other as its undo and then announces the change. The shown order is not stored here:
 * columnsSortedByRankInEditorState reads ranks, moveColumns computes new ones and applyRanks
 * writes them. Most look-ups answer plain pointers to columns that the shared pointers in
 * m_columns keep alive.
 */
#include "Frameworks/TLModel/TLSchema.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

TLSchema::TLSchema(TLOutline* outline)
    : m_outline(outline) {
    m_outlineColumn =
        TLColumn::create(TLRichTextColumnType::shared(), this, QStringLiteral("topic"), TLColumnRole::Outline);
    m_noteColumn = TLColumn::create(TLRichTextColumnType::shared(), this, QStringLiteral("note"), TLColumnRole::Note);
    m_statusColumn =
        TLColumn::create(TLCheckboxColumnType::shared(), this, QStringLiteral("status"), TLColumnRole::Status);
    // Slots follow this order: 0 for the outline column, 1 for the note and 2 for the status, so
    // the first user column gets 3.
    for (const auto& column : {m_outlineColumn, m_noteColumn, m_statusColumn}) {
        column->m_slot = m_nextSlot++;
        m_columns << column;
    }
}

TLSchema::~TLSchema() = default;

kit::UndoManager* TLSchema::undoManager() const {
    return m_outline ? m_outline->undoManager() : nullptr;
}

TLColumn* TLSchema::columnForIdentifier(const QString& identifier) const {
    for (const auto& column : m_columns)
        if (column->identifier() == identifier)
            return column.get();
    return nullptr;
}

// Follows the order of the given identifiers and skips unknown ones, so the result can be shorter
// than the input and positions need not match.
QList<TLColumn*> TLSchema::columnsForIdentifiers(const QStringList& identifiers) const {
    QList<TLColumn*> columns;
    for (const QString& identifier : identifiers)
        if (TLColumn* column = columnForIdentifier(identifier))
            columns << column;
    return columns;
}

// Finds the shared pointer for a plain one by address, not by identifier; null for a column that
// is not in the schema now, such as a removed one.
TLColumn::Ptr TLSchema::sharedColumn(const TLColumn* column) const {
    for (const auto& c : m_columns)
        if (c.get() == column)
            return c;
    return nullptr;
}

bool TLSchema::containsColumn(const TLColumn* column) const {
    return sharedColumn(column) != nullptr;
}

QList<TLColumn*> TLSchema::cellColumns() const {
    QList<TLColumn*> columns;
    for (const auto& column : m_columns)
        if (!column->isNoteColumn() && !column->isStatusColumn())
            columns << column.get();
    return columns;
}

// Compares whole labels; if two columns share one, the first in schema order wins.
TLColumn* TLSchema::valueInColumnsWithName(const QString& title) const {
    for (const auto& column : m_columns)
        if (column->label() == title)
            return column.get();
    return nullptr;
}

QList<TLColumn*> TLSchema::columnsSortedByRankInEditorState(const TLEditorState* editorState,
                                                            bool includingStatusColumn, bool includingNoteColumn) const {
    QList<TLColumn*> columns = cellColumns();
    // Put in front before sorting, so the status column precedes the cell columns on a tie.
    // Without an editor state it counts as visible and nothing is sorted.
    if (includingStatusColumn && (!editorState || editorState->isStatusColumnVisibleInSchema(this)))
        columns.prepend(m_statusColumn.get());
    // A missing state or a negative rank counts as INT_MAX, which puts the column behind the
    // ranked ones. Such columns tie, so the sort below must be stable to keep them in schema
    // order.
    auto rankOf = [&](const TLColumn* column) {
        const TLColumnEditorState* state =
            editorState ? editorState->existingEditorStateForColumnIdentifier(column->identifier()) : nullptr;
        return state && state->rank() >= 0 ? state->rank() : INT_MAX;
    };
    if (editorState)
        std::stable_sort(columns.begin(), columns.end(),
                         [&](const TLColumn* a, const TLColumn* b) { return rankOf(a) < rankOf(b); });
    // The note goes before the first column of higher rank: with cell ranks 0, 1 and 3 and a note
    // rank of 2, it lands between 1 and 3. An unranked note finds no higher rank and goes last.
    if (includingNoteColumn && m_noteColumn) {
        const int rank = rankOf(m_noteColumn.get());
        auto at = std::find_if(columns.begin(), columns.end(), [&](const TLColumn* c) { return rankOf(c) > rank; });
        columns.insert(at, m_noteColumn.get());
    }
    return columns;
}

void TLSchema::assignDefaultColumnOrderingWithEditorState(TLEditorState* editorState) const {
    if (!editorState)
        return;
    // The status column takes 0 and the outline column 1, so user columns start at 2. The note
    // column's rank is left as it was.
    int rank = 0;
    editorState->editorStateForColumn(m_statusColumn.get())->setRank(rank++);
    editorState->editorStateForColumn(m_outlineColumn.get())->setRank(rank++);
    for (const auto& column : m_columns)
        if (column->role() == TLColumnRole::User)
            editorState->editorStateForColumn(column.get())->setRank(rank++);
}

void TLSchema::postColumnsDidChange() {
    if (!m_outline)
        return;
    TLOutlineChange change;
    change.kind = TLOutlineChange::Kind::ColumnsChanged;
    m_outline->notifyChange(change);
    m_outline->notificationCenter().post(TLSchemaColumnsDidChangeNotification, this);
}

// The common path of addColumn and of undoing a removal. It makes none of addColumn's checks, so
// callers must pass a column that is not yet in the list.
void TLSchema::insertColumn(const TLColumn::Ptr& column, int index) {
    TLOutline::ChangeBatch batch(m_outline);
    // Only a column that never had a slot gets a new one. One that returns through undo keeps its
    // old slot, where its row values still are.
    if (column->m_slot < 0)
        column->m_slot = m_nextSlot++;
    m_columns.insert(qBound(0, index, int(m_columns.size())), column);
    if (m_outline) {
        // The closure holds the shared pointer, so the column stays alive as long as this undo
        // entry does.
        m_outline->registerUndo(this, [this, column] { removeColumn(column.get()); });
        m_outline->willChange(TLOutlineOutlineColumnBinding);
        m_outline->didChange(TLOutlineOutlineColumnBinding);
    }
    postColumnsDidChange();
}

void TLSchema::addColumn(const TLColumn::Ptr& column) {
    // A null column, one made for another schema, one already present and a built-in one are all
    // ignored without a sign to the caller.
    if (!column || column->schema() != this || containsColumn(column.get()) || column->role() != TLColumnRole::User)
        return;
    insertColumn(column, int(m_columns.size()));
}

bool TLSchema::canRemoveColumn(const TLColumn* column) const {
    return column && column->role() == TLColumnRole::User && containsColumn(column);
}

void TLSchema::removeColumn(TLColumn* column) {
    if (!canRemoveColumn(column))
        return;
    TLOutline::ChangeBatch batch(m_outline);
    // Taken before the removal, which may drop the last other owner and leave the plain pointer
    // dangling. The index is also read first, so that undo can put the column back in its old
    // place.
    TLColumn::Ptr kept = sharedColumn(column);
    const int index = int(m_columns.indexOf(kept));
    m_columns.removeAt(index);
    // Row values stay in the column's slot, so undo brings the column back with its values.
    if (m_outline)
        m_outline->registerUndo(this, [this, kept, index] { insertColumn(kept, index); });
    postColumnsDidChange();
}

TLColumn* TLSchema::makeUntitledColumnWithTypeIdentifier(const QString& typeIdentifier, bool after,
                                                         const TLColumn* column, TLEditorState* editorState) {
    // An unknown type identifier is no error: the column gets the default type.
    const TLColumnType* type = TLColumnType::columnTypeForIdentifier(typeIdentifier);
    if (!type)
        type = TLColumnType::defaultColumnType();
    TLOutline::ChangeBatch batch(m_outline);
    TLColumn::Ptr made = TLColumn::create(type, this);
    const QString base = tlLocalized("Column");
    QString title = base;
    // The new column is not in the schema yet, so it cannot clash with itself. If "Column" and
    // "Column 2" are taken, the loop stops at "Column 3".
    for (int n = 2; valueInColumnsWithName(title); ++n)
        title = QStringLiteral("%1 %2").arg(base).arg(n);
    made->m_title = title;
    if (type->valueClass() == TLValueClass::EnumerationMember)
        made->enumeration()->addExampleEnumerationMembersIfEmpty();
    addColumn(made);
    if (editorState) {
        // With no column given, the anchor is the new column itself, now the last. moveColumns
        // takes it out before looking for the anchor, so it goes to the very end or the very
        // start.
        const TLColumn* anchor = column ? column : lastColumn();
        editorState->editorStateForColumn(made.get())->setWidth(made->defaultWidth());
        moveColumns({made.get()}, after, anchor, editorState);
    }
    return made.get();
}

// Takes the moved columns out of the full order, puts them back beside the anchor and ranks
// everything anew. Moving B before A in status, topic, A, B, note leaves status, topic, A, note; A
// is at 2, so B goes in there and A becomes 3.
void TLSchema::moveColumns(const QList<TLColumn*>& columns, bool after, const TLColumn* column,
                           TLEditorState* editorState) {
    if (!editorState || columns.isEmpty())
        return;
    // The note column takes part, so that a column can be placed after it (scripts order it among the others).
    QList<TLColumn*> order = columnsSortedByRankInEditorState(editorState, true, true);
    // A hidden status column is missing from the sorted list; it is added so that it gets a rank
    // too.
    if (!order.contains(m_statusColumn.get()))
        order.prepend(m_statusColumn.get());
    QList<TLColumn*> moving;
    for (TLColumn* c : order)
        if (columns.contains(c))
            moving << c;
    for (TLColumn* c : columns)
        if (!moving.contains(c) && containsColumn(c))
            moving << c;
    for (TLColumn* c : moving)
        order.removeAll(c);
    // Looked up after the moved columns are out, so the index fits the shortened list. An anchor
    // that is itself being moved is not found and counts as none.
    int index = order.indexOf(const_cast<TLColumn*>(column));
    // No anchor: before every column, or after every column.
    if (index < 0)
        index = after ? int(order.size()) : 0;
    else if (after)
        ++index;
    for (int i = 0; i < moving.size(); ++i)
        order.insert(index + i, moving[i]);
    // Every column in the order gets a rank from 0 up without gaps, including those that had none.
    QHash<QString, int> ranks;
    for (int rank = 0; rank < order.size(); ++rank)
        ranks.insert(order[rank]->identifier(), rank);
    applyRanks(editorState, ranks);
}

// The editor state registers no undo of its own (view state), so the schema registers the way back.
void TLSchema::applyRanks(TLEditorState* editorState, const QHash<QString, int>& ranks) {
    QHash<QString, int> old;
    for (auto it = ranks.begin(); it != ranks.end(); ++it) {
        TLColumnEditorState* state = editorState->editorStateForColumnIdentifier(it.key());
        // Read before it is overwritten. A column that was unranked gets its negative rank back on
        // undo.
        old.insert(it.key(), state->rank());
        state->setRank(it.value());
    }
    // The way back runs through this same method, so undoing registers the opposite step in turn.
    if (m_outline)
        m_outline->registerUndo(this, [this, editorState, old] { applyRanks(editorState, old); });
}

// Asks every column whatever its type, so enumeration() must not be null for any of them. The
// first match in schema order wins.
TLEnumerationMember* TLSchema::enumerationMemberForIdentifier(const QString& identifier) const {
    for (const auto& column : m_columns)
        if (auto member = column->enumeration()->memberForIdentifier(identifier))
            return member.get();
    return nullptr;
}

std::shared_ptr<TLItem> TLSchema::newItem() const {
    return TLItem::create(const_cast<TLSchema*>(this));
}

TLItem* TLSchema::itemForIdentifier(const QString& identifier) const {
    return m_outline ? m_outline->itemForIdentifier(identifier) : nullptr;
}
