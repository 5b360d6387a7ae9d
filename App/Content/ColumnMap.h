#pragma once

#include "App/Content/TableColumn.h"

#include <QHash>
#include <QString>

#include <memory>

class TLColumn;
class TLEditorState;
class TLItemTreeColumn;
class TLRowLayout;
class TLTableColumn;

// View column identifiers of the columns that do not go by their model column's own identifier.
inline const QString NoteIconColumnIdentifier = QStringLiteral("noteIconColumnIdentifier");
inline const QString HeadingColumnIdentifier = QStringLiteral("headingColumnIdentifier");

// What a column map asks of the tree controller whose view columns it makes. Content, printing and sections
// tree controllers answer it (the sections controller is no CommonContentItemTreeController).
class ColumnMapTreeController {
public:
    virtual ~ColumnMapTreeController() = default;
    // updateTableColumn:fromModelColumn: copies the model column's settings onto its view column.
    virtual void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) = 0;
    // The controller's item-tree column over the model column.
    virtual TLItemTreeColumn* itemTreeColumnForColumn(const TLColumn* column) = 0;
    // The window's editor state.
    virtual TLEditorState* editorState() const = 0;
};

// Which item-tree column each view column of one tree controller presents, by view column identifier; it also
// makes and removes the view columns of a row layout, the status, row-heading and inline note text columns
// included. One per tree controller, living as long as it.
//
// The note column gives two view columns under different identifiers, the note icon ("noteIconColumnIdentifier")
// and the inline note text (the note column's own identifier), so both can be shown at once.
class ColumnMap {
public:
    ColumnMap();
    ~ColumnMap();
    ColumnMap(const ColumnMap&) = delete;
    ColumnMap& operator=(const ColumnMap&) = delete;

    // makeTableColumnFromItemTreeColumn:insertingInLayout:atIndex:treeController: makes, records and places the
    // view column of an item-tree column: the status column becomes the layout's status column; any other goes
    // into the table columns at the index (the outline column also becomes the layout's outline column).
    TableColumn::Ptr makeTableColumnFromItemTreeColumn(TLItemTreeColumn* itemTreeColumn, TLRowLayout* layout, int index,
                                                       ColumnMapTreeController& treeController);
    // makeInlineNoteTextColumnFromModelColumn:insertingInLayout:treeController:
    TableColumn::Ptr makeInlineNoteTextColumnFromModelColumn(TLColumn* noteColumn, TLRowLayout* layout,
                                                             ColumnMapTreeController& treeController);
    // createHeadingTableColumnIfNeededForLayout:treeController: (the tree controller is not used).
    void createHeadingTableColumnIfNeededForLayout(TLRowLayout* layout,
                                                   ColumnMapTreeController* treeController = nullptr);
    // removeColumnFromLayout:atIndex:treeController: removes the table column at the index and forgets it.
    void removeColumnFromLayout(TLRowLayout* layout, int index, ColumnMapTreeController* treeController = nullptr);
    // removeInlineNoteTextColumnFromLayout:treeController:
    void removeInlineNoteTextColumnFromLayout(TLRowLayout* layout, ColumnMapTreeController* treeController = nullptr);
    // removeStatusColumnFromLayout: removes, forgets and invalidates the layout's status column.
    void removeStatusColumnFromLayout(TLRowLayout* layout);

    // The model column recorded for the view column's identifier; null when none (or no view column).
    TLColumn* modelColumnForViewColumn(const TLTableColumn* viewColumn) const;
    // Null for a null identifier, one the map does not hold, and the row-heading column.
    TLColumn* modelColumnForViewColumnIdentifier(const QString& identifier) const;
    // The item-tree column recorded under the identifier; null when none.
    TLItemTreeColumn* itemTreeColumnForViewColumnIdentifier(const QString& identifier) const;
    // "noteIconColumnIdentifier" for the note column, else the column's identifier.
    QString viewColumnIdentifierForModelColumn(const TLColumn* column) const;
    // Numbers (the "has a note" flag) for the note column, else the column's value class.
    TLTableColumnValueClass valueClassForModelColumn(const TLColumn* column) const;

    // _addItemTreeColumn:forViewColumnIdentifier: records the entry; a null item-tree column removes it.
    void addItemTreeColumn(TLItemTreeColumn* itemTreeColumn, const QString& identifier);
    // _removeHeadingColumn forgets the "headingColumnIdentifier" entry.
    void removeHeadingColumn();

    int count() const { return int(m_tableColumnIdentifierToItemTreeColumn.size()); }
    QString debugDescription() const;

private:
    QHash<QString, TLItemTreeColumn*> m_tableColumnIdentifierToItemTreeColumn;
    // The row-heading column's item-tree column, which the map makes itself.
    std::shared_ptr<TLItemTreeColumn> m_headingItemTreeColumn;
};
