/*
 * Links a view column to the item-tree column it presents and derives the model column, editor
 * state and summary through that link. Nothing derived is cached except the value key, which the
 * base class holds and typeChanged refreshes. A column without an item-tree or model column
 * answers null, save for columnRepresentation, which rejects the call.
 */
#include "App/Content/TableColumn.h"

#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/VeskBase/VBAssertions.h"

namespace {
QString valueKeyOf(const TLItemTreeColumn* itemTreeColumn) {
    return itemTreeColumn ? itemTreeColumn->valueKey() : QString();
}
} // namespace

// Only a null key falls back to the item-tree column's own; an empty but non-null key is kept as
// given.
TableColumn::TableColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                         TLItemTreeColumn* itemTreeColumn, const QString& valueKey,
                         std::shared_ptr<TLItemTreeColumn> keepAlive)
    : TLTableColumn(layout, identifier, valueClass, valueKey.isNull() ? valueKeyOf(itemTreeColumn) : valueKey)
    , m_itemTreeColumn(itemTreeColumn)
    , m_keepAlive(std::move(keepAlive)) {}

TableColumn::Ptr TableColumn::initWithRowLayout(TLRowLayout* layout, const QString& identifier,
                                                TLTableColumnValueClass valueClass, TLItemTreeColumn* itemTreeColumn,
                                                const QString& valueKey, std::shared_ptr<TLItemTreeColumn> keepAlive) {
    return std::make_shared<TableColumn>(layout, identifier, valueClass, itemTreeColumn, valueKey,
                                         std::move(keepAlive));
}

TableColumn::Ptr TableColumn::initOutlineColumn(TLRowLayout* layout, const QString& identifier,
                                                TLTableColumnValueClass valueClass, TLItemTreeColumn* itemTreeColumn) {
    // No keepAlive is passed, so the item-tree column's owner must outlive this column.
    auto column = initWithRowLayout(layout, identifier, valueClass, itemTreeColumn);
    column->configureAsOutlineColumn();
    return column;
}

TableColumn::Ptr TableColumn::initNoteTextColumn(TLRowLayout* layout, const QString& identifier,
                                                 TLTableColumnValueClass valueClass, TLItemTreeColumn* itemTreeColumn) {
    auto column = initWithRowLayout(layout, identifier, valueClass, itemTreeColumn);
    column->configureAsNoteTextColumn();
    return column;
}

TLColumn* TableColumn::column() const {
    return m_itemTreeColumn ? m_itemTreeColumn->column() : nullptr;
}

TLColumnEditorState* TableColumn::editorState() const {
    // The model column is checked first, so a row-heading column gives null without being asked
    // for an editor state.
    return m_itemTreeColumn && m_itemTreeColumn->column() ? m_itemTreeColumn->columnEditorState() : nullptr;
}

std::shared_ptr<TLSummary> TableColumn::summary() const {
    TLColumnEditorState* state = editorState();
    return state ? state->summary() : nullptr;
}

TLColumn& TableColumn::columnRepresentation() const {
    TLColumn* modelColumn = column();
    // The dereference below relies on VBRejectInvalidCall not returning.
    if (!modelColumn)
        VBRejectInvalidCall("columnRepresentation of a view column without a model column");
    return *modelColumn;
}

void TableColumn::typeChanged() {
    // Replaces the key held so far, including one passed explicitly at creation.
    setValueKey(valueKeyOf(m_itemTreeColumn));
}

TLTableColumn::Ptr TableColumn::newCopyInLayout(TLRowLayout* layout) const {
    // The copy points at the same item-tree column and shares m_keepAlive, so a row-heading column
    // lives as long as the last view column using it.
    auto copy =
        std::make_shared<TableColumn>(layout, identifier(), valueClass(), m_itemTreeColumn, valueKey(), m_keepAlive);
    copySettingsTo(*copy);
    return copy;
}
