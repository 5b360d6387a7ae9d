#pragma once

#include "Frameworks/TLView/TLTableColumn.h"

#include <QString>

#include <memory>

class TLColumn;
class TLColumnEditorState;
class TLItemTreeColumn;
class TLRowLayout;
class TLSummary;

// The application's view column: a view column that knows the item-tree column it presents, so that whoever holds
// a view column can reach the model column, its editor state and its summary.
//
// Ownership: the item-tree column belongs to the tree controller, except the row-heading column's, which no
// controller makes; the view column then shares it (keepAlive) with the column map and with its copies.
class TableColumn : public TLTableColumn {
public:
    using Ptr = std::shared_ptr<TableColumn>;

    // initWithRowLayout:identifier:valueClass:itemTreeColumn:valueKey:. With no value key the item-tree column's
    // valueKey is read.
    static Ptr initWithRowLayout(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                                 TLItemTreeColumn* itemTreeColumn, const QString& valueKey = {},
                                 std::shared_ptr<TLItemTreeColumn> keepAlive = {});
    // initOutlineColumn:identifier:valueClass:itemTreeColumn:
    static Ptr initOutlineColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                                 TLItemTreeColumn* itemTreeColumn);
    // initNoteTextColumn:identifier:valueClass:itemTreeColumn:
    static Ptr initNoteTextColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                                  TLItemTreeColumn* itemTreeColumn);

    // Use the factories; public for make_shared.
    TableColumn(TLRowLayout* layout, const QString& identifier, TLTableColumnValueClass valueClass,
                TLItemTreeColumn* itemTreeColumn, const QString& valueKey, std::shared_ptr<TLItemTreeColumn> keepAlive);

    TLItemTreeColumn* itemTreeColumn() const { return m_itemTreeColumn; }
    // The model column; null for the row-heading column.
    TLColumn* column() const;
    // The per-column part of the window's editor state; null without a model column or editor state.
    TLColumnEditorState* editorState() const;
    std::shared_ptr<TLSummary> summary() const;
    // The model column, for view columns that present one (callers check column() first when unsure).
    TLColumn& columnRepresentation() const;

    // After the model column's type changed: its values are read under the item-tree column's current key.
    void typeChanged();

    // The same settings and item-tree column, in another layout (printing carries the columns over this way).
    TLTableColumn::Ptr newCopyInLayout(TLRowLayout* layout) const override;

private:
    TLItemTreeColumn* m_itemTreeColumn;
    std::shared_ptr<TLItemTreeColumn> m_keepAlive;
};
