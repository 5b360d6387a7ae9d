/*
 * Walks the rows to export and reads their cells as plain or attributed text. Each entry pairs an
 * item with an optional tree node: with a tree controller the walk follows its nodes, otherwise it
 * follows the items' own children. An exporter starts at rootEntries, descends with childEntries
 * and asks for a value for each of the exportColumns. Both text methods read through
 * valueForColumn, which decides whether the tree or the item supplies the value.
 */
#include "Frameworks/TLModel/TLExportEntryNavigator.h"

#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"

// An empty item list stands for the top level of the tree or outline. Without an editor state no
// column is filtered, and without a tree controller entries carry no node.
TLExportEntryNavigator::TLExportEntryNavigator(TLOutline* outline, QList<TLItem*> items, TLEditorState* editorState,
                                               TLItemTreeController* treeController)
    : m_outline(outline)
    , m_items(std::move(items))
    , m_editorState(editorState)
    , m_treeController(treeController) {}

std::shared_ptr<TLExportEntryNavigator>
TLExportEntryNavigator::navigatorForExporter(const TLDocumentExporter& exporter) {
    return std::make_shared<TLExportEntryNavigator>(exporter.outline(), exporter.items(), exporter.editorState(),
                                                    exporter.treeController());
}

QList<TLExportEntry> TLExportEntryNavigator::rootEntries() const {
    QList<TLItem*> items = m_items;
    if (items.isEmpty() && m_outline && !m_treeController)
        for (const auto& child : m_outline->rootItem()->children())
            items << child.get();
    QList<TLExportEntry> entries;
    if (m_treeController) {
        // With a tree, the top level comes from the root node's children, not from the outline, so
        // the export follows what the tree shows. No root node means no entries.
        if (items.isEmpty()) {
            if (const TLItemTreeNode* root = m_treeController->rootNode())
                for (const TLItemTreeNode* node : root->childNodes())
                    entries << TLExportEntry{node->directlyRepresentedObject(), node};
            return entries;
        }
        // Items for which the tree has no node are left out.
        for (TLItem* item : items)
            if (const TLItemTreeNode* node = m_treeController->nodeForObject(item))
                entries << TLExportEntry{item, node};
        return entries;
    }
    for (TLItem* item : items)
        if (item)
            entries << TLExportEntry{item, nullptr};
    return entries;
}

QList<TLExportEntry> TLExportEntryNavigator::childEntries(const TLExportEntry& entry) const {
    QList<TLExportEntry> entries;
    // The node takes precedence over the item, and its children carry nodes too, so a walk that
    // starts in the tree stays there.
    if (entry.node) {
        for (const TLItemTreeNode* node : entry.node->childNodes())
            entries << TLExportEntry{node->directlyRepresentedObject(), node};
    } else if (entry.item) {
        for (const auto& child : entry.item->children())
            entries << TLExportEntry{child.get(), nullptr};
    }
    return entries;
}

// Uses the same precedence as childEntries; change the two together or a row could claim children
// that the walk does not return.
bool TLExportEntryNavigator::entryHasChildren(const TLExportEntry& entry) const {
    if (entry.node)
        return !entry.node->isLeaf();
    return entry.item && entry.item->hasChildren();
}

QList<TLColumn*> TLExportEntryNavigator::exportColumns() const {
    if (!m_outline)
        return {};
    const TLSchema* schema = m_outline->baseSchema();
    QList<TLColumn*> columns;
    if (!m_editorState)
        return schema->cellColumns();
    // The outline column is kept even when hidden. Other hidden columns are dropped only while
    // m_ignoreHiddenColumns is set. Asking for a column's editor state may create it.
    for (TLColumn* column : schema->columnsSortedByRankInEditorState(m_editorState, true))
        if (!m_ignoreHiddenColumns || column->isOutlineColumn() ||
            !m_editorState->editorStateForColumn(column)->hidden())
            columns << column;
    return columns;
}

std::optional<kit::AttributedString>
TLExportEntryNavigator::attributedStringValueForColumn(const TLColumn* column, const TLExportEntry& entry) const {
    // No value at all means there is no item or column, or the column belongs to another schema.
    // An empty string means the column applies but the cell holds nothing.
    if (!entry.item || !column || column->schema() != entry.item->schema())
        return std::nullopt;
    // Passes false so that exporting does not create missing values, and true so that the tree's
    // summaries are used where there is a node.
    const QVariant value = valueForColumn(column, entry, false, true);
    // Rich text is recognised by its stored type before the display string is tried, since that
    // last step would lose the formatting.
    if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
        const TLTextStoragePtr storage = value.value<TLTextStoragePtr>();
        return storage ? storage->attributedString() : kit::AttributedString();
    }
    if (value.metaType() == QMetaType::fromType<kit::AttributedString>())
        return value.value<kit::AttributedString>();
    if (!value.isValid())
        return kit::AttributedString();
    return kit::AttributedString(column->displayStringForColumnValue(value));
}

std::optional<QString> TLExportEntryNavigator::stringValueForColumn(const TLColumn* column,
                                                                  const TLExportEntry& entry) const {
    // The checks and type cases mirror attributedStringValueForColumn, so a new value type has to
    // be added to both for the two results to agree.
    if (!entry.item || !column || column->schema() != entry.item->schema())
        return std::nullopt;
    const QVariant value = valueForColumn(column, entry, false, true);
    if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
        const TLTextStoragePtr storage = value.value<TLTextStoragePtr>();
        return storage ? storage->string() : QString();
    }
    if (value.metaType() == QMetaType::fromType<kit::AttributedString>())
        return value.value<kit::AttributedString>().string();
    if (!value.isValid())
        return QString();
    return column->displayStringForColumnValue(value);
}

QVariant TLExportEntryNavigator::valueForColumn(const TLColumn* column, const TLExportEntry& entry,
                                                bool createIfMissing, bool includeSummaries) const {
    if (!entry.item || !column)
        return {};
    // Needs the flag, a node and a controller. When the tree answers, createIfMissing has no
    // effect; when it cannot, the item's own value is returned without a summary.
    if (includeSummaries && entry.node && m_treeController)
        return m_treeController->valueForColumnInNode(entry.node, column);
    // Population columns are answered from the item's state, converted to a checkbox value, rather
    // than from a stored cell value.
    if (column->valueClass() == TLValueClass::Population)
        return TLColumnType::checkboxValue(entry.item->stateInColumn(column));
    return entry.item->valueForColumn(column, createIfMissing);
}
