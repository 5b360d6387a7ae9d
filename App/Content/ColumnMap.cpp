/*
 * Builds the view columns of a row layout from model columns and remembers, by view column
 * identifier, which item-tree column each one presents. Making a column records the entry,
 * configures the view column and puts it in the layout; removing one takes it out of the layout
 * and drops the entry. Lookups go from view column to identifier to item-tree column to model
 * column. The hash holds plain pointers, so the item-tree columns must outlive their entries; the
 * map itself keeps alive just the one it creates for the row heading.
 */
#include "App/Content/ColumnMap.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumnCellCreator.h"
#include "Frameworks/VeskStyle/VSStyle.h"

#include <QStringList>

ColumnMap::ColumnMap() = default;
ColumnMap::~ColumnMap() = default;

// Returns null, with map and layout untouched, when there is no model column or no layout. The
// index is ignored for the status column, which has a slot of its own.
TableColumn::Ptr ColumnMap::makeTableColumnFromItemTreeColumn(TLItemTreeColumn* itemTreeColumn, TLRowLayout* layout,
                                                              int index, ColumnMapTreeController& treeController) {
    TLColumn* modelColumn = itemTreeColumn ? itemTreeColumn->column() : nullptr;
    if (!modelColumn || !layout)
        return nullptr;
    const QString identifier = viewColumnIdentifierForModelColumn(modelColumn);
    const TLTableColumnValueClass valueClass = valueClassForModelColumn(modelColumn);

    // Recorded first, so that updating the new column already finds its model column.
    addItemTreeColumn(itemTreeColumn, identifier);

    TableColumn::Ptr viewColumn;
    // The note column gets TLHasNonEmptyNoteKey, which fits its Number value class: the icon shows
    // whether there is a note, not the text. Other columns pass a null key.
    if (modelColumn->isOutlineColumn())
        viewColumn = TableColumn::initOutlineColumn(layout, identifier, valueClass, itemTreeColumn);
    else
        viewColumn = TableColumn::initWithRowLayout(layout, identifier, valueClass, itemTreeColumn,
                                                    modelColumn->isNoteColumn() ? TLHasNonEmptyNoteKey : QString());

    // Done before the column enters the layout, so the layout receives it with title, cell creator
    // and width already set.
    treeController.updateTableColumn(viewColumn.get(), modelColumn);

    if (modelColumn->isStatusColumn()) {
        layout->setStatusColumn(viewColumn);
    } else {
        layout->insertInTableColumns(viewColumn, index);
        if (modelColumn->isOutlineColumn())
            layout->setOutlineColumn(viewColumn.get());
    }
    return viewColumn;
}

TableColumn::Ptr ColumnMap::makeInlineNoteTextColumnFromModelColumn(TLColumn* noteColumn, TLRowLayout* layout,
                                                                    ColumnMapTreeController& treeController) {
    if (!noteColumn || !layout)
        return nullptr;
    TLItemTreeColumn* itemTreeColumn = treeController.itemTreeColumnForColumn(noteColumn);
    // The value class is taken straight from the model here, because valueClassForModelColumn
    // would answer Number for a note column and this one shows the text.
    auto viewColumn = TableColumn::initNoteTextColumn(
        layout, noteColumn->identifier(), TLTableColumnValueClassForModel(noteColumn->valueClass()), itemTreeColumn);
    // If the controller has no item-tree column for the note, this call removes an entry instead
    // of recording one.
    addItemTreeColumn(itemTreeColumn, viewColumn->identifier());
    viewColumn->setBackgroundColor(noteColumn->backgroundColor());
    if (TLEditorState* editorState = treeController.editorState())
        viewColumn->setUserScale(editorState->scaleForMac());
    viewColumn->setIsNoteTextColumn(true);
    layout->setInlineNoteTextColumn(viewColumn);
    return viewColumn;
}

void ColumnMap::createHeadingTableColumnIfNeededForLayout(TLRowLayout* layout, ColumnMapTreeController*) {
    if (!layout || layout->rowHeadingColumn())
        return;
    auto itemTreeColumn = std::make_shared<TLItemTreeColumn>(TLItemHeading);
    // The item-tree column is handed over both as a plain and as a shared pointer. The hash stores
    // only the plain one, so m_headingItemTreeColumn is what keeps the map's entry valid.
    auto viewColumn = TableColumn::initWithRowLayout(layout, HeadingColumnIdentifier, TLTableColumnValueClass::String,
                                                     itemTreeColumn.get(), QString(), itemTreeColumn);
    // Has to come before the assignment below: it resets m_headingItemTreeColumn and would
    // otherwise drop the new column.
    removeHeadingColumn();
    m_headingItemTreeColumn = itemTreeColumn;
    addItemTreeColumn(itemTreeColumn.get(), viewColumn->identifier());
    // The heading borrows the outline column's background, so the outline column must already be
    // in the layout and recorded; otherwise no background is set here.
    if (TLColumn* outline = modelColumnForViewColumn(layout->outlineColumn()))
        viewColumn->setBackgroundColor(outline->backgroundColor());
    // The numbers are text: without a cell the view keeps their room but draws nothing in it.
    viewColumn->setCellCreator(TLTableColumnCellCreator::textCellCreatorWithFormatter({}));
    layout->setRowHeadingColumn(viewColumn);
}

void ColumnMap::removeColumnFromLayout(TLRowLayout* layout, int index, ColumnMapTreeController*) {
    TLTableColumn* column = layout ? layout->tableColumnAtIndex(index) : nullptr;
    if (!column)
        return;
    // The layout drops its reference; the identifier is read before that.
    const QString identifier = column->identifier();
    layout->removeFromTableColumnsAtIndex(index);
    addItemTreeColumn(nullptr, identifier);
}

void ColumnMap::removeInlineNoteTextColumnFromLayout(TLRowLayout* layout, ColumnMapTreeController*) {
    TLTableColumn* column = layout ? layout->inlineNoteTextColumn() : nullptr;
    if (!column)
        return;
    // Copied while the layout still holds the column, since the plain pointer may not outlast the
    // next call. The note icon has another identifier and keeps its entry.
    const QString identifier = column->identifier();
    layout->setInlineNoteTextColumn(nullptr);
    addItemTreeColumn(nullptr, identifier);
}

void ColumnMap::removeStatusColumnFromLayout(TLRowLayout* layout) {
    TLTableColumn* column = layout ? layout->statusColumn() : nullptr;
    if (!column)
        return;
    // This reference keeps the column alive after the layout lets go of it, so its identifier can
    // still be read and it can be invalidated last, when neither layout nor map refers to it.
    TLTableColumn::Ptr removed = column->shared_from_this();
    layout->setStatusColumn(nullptr);
    addItemTreeColumn(nullptr, removed->identifier());
    removed->invalidate();
}

TLColumn* ColumnMap::modelColumnForViewColumn(const TLTableColumn* viewColumn) const {
    return viewColumn ? modelColumnForViewColumnIdentifier(viewColumn->identifier()) : nullptr;
}

TLColumn* ColumnMap::modelColumnForViewColumnIdentifier(const QString& identifier) const {
    TLItemTreeColumn* itemTreeColumn = itemTreeColumnForViewColumnIdentifier(identifier);
    return itemTreeColumn ? itemTreeColumn->column() : nullptr;
}

TLItemTreeColumn* ColumnMap::itemTreeColumnForViewColumnIdentifier(const QString& identifier) const {
    if (identifier.isNull())
        return nullptr;
    return m_tableColumnIdentifierToItemTreeColumn.value(identifier, nullptr);
}

QString ColumnMap::viewColumnIdentifierForModelColumn(const TLColumn* column) const {
    if (!column)
        return {};
    return column->isNoteColumn() ? NoteIconColumnIdentifier : column->identifier();
}

// A null column also answers Number.
TLTableColumnValueClass ColumnMap::valueClassForModelColumn(const TLColumn* column) const {
    if (!column || column->isNoteColumn())
        return TLTableColumnValueClass::Number;
    return TLTableColumnValueClassForModel(column->valueClass());
}

// The one place that inserts into the hash, and never a null value; debugDescription relies on
// that when it follows each entry. Recording an identifier again replaces its earlier entry.
void ColumnMap::addItemTreeColumn(TLItemTreeColumn* itemTreeColumn, const QString& identifier) {
    if (itemTreeColumn)
        m_tableColumnIdentifierToItemTreeColumn.insert(identifier, itemTreeColumn);
    else
        m_tableColumnIdentifierToItemTreeColumn.remove(identifier);
}

void ColumnMap::removeHeadingColumn() {
    // The entry goes before the reset, so the hash never points to an item-tree column that the
    // reset may destroy.
    m_tableColumnIdentifierToItemTreeColumn.remove(HeadingColumnIdentifier);
    m_headingItemTreeColumn.reset();
}

QString ColumnMap::debugDescription() const {
    QString description = QStringLiteral("<ColumnMap: %1>").arg(quintptr(this), 0, 16);
    QStringList identifiers = m_tableColumnIdentifierToItemTreeColumn.keys();
    identifiers.sort(); // a stable order to read and compare
    for (const QString& identifier : identifiers) {
        // The row heading has no model column, so its line shows 0x0 and "(null)" for both
        // identifier and context.
        const TLColumn* column = m_tableColumnIdentifierToItemTreeColumn.value(identifier)->column();
        QString context;
        if (column && column->style())
            if (auto styleContext = column->style()->context())
                context = QStringLiteral("0x%1").arg(quintptr(styleContext.get()), 0, 16);
        description += QStringLiteral("\n%1 -> <TLColumn: 0x%2, identifier: %3, context: %4")
                           .arg(identifier)
                           .arg(quintptr(column), 0, 16)
                           .arg(column ? column->identifier() : QStringLiteral("(null)"))
                           .arg(context.isEmpty() ? QStringLiteral("(null)") : context);
    }
    return description;
}
