#pragma once

#include "Platform/Text/AttributedString.h"

#include <QList>
#include <QVariant>

#include <memory>
#include <optional>

class TLColumn;
class TLDocumentExporter;
class TLEditorState;
class TLItem;
class TLItemTreeController;
class TLItemTreeNode;
class TLOutline;

// One row as an export walks it: the row, and its node when the export follows a tree controller (sorted,
// filtered, focused as a window shows it).
struct TLExportEntry {
    TLItem* item = nullptr;
    const TLItemTreeNode* node = nullptr;
    bool operator==(const TLExportEntry&) const = default;
};

// What an exporter walks: the entries to export, their children, the columns in display order and the cell
// values. With a tree controller the entries are its nodes (children as arranged, values with summaries);
// without one, the rows themselves in the model's order.
//
// Ownership: the outline, editor state and tree controller belong to the caller and outlive the navigator.
class TLExportEntryNavigator {
public:
    TLExportEntryNavigator(TLOutline* outline, QList<TLItem*> items, TLEditorState* editorState,
                           TLItemTreeController* treeController = nullptr);

    // The navigator for an exporter's outline, rows, editor state and tree controller.
    static std::shared_ptr<TLExportEntryNavigator> navigatorForExporter(const TLDocumentExporter& exporter);

    TLOutline* outline() const { return m_outline; }
    TLEditorState* editorState() const { return m_editorState; }
    TLItemTreeController* treeController() const { return m_treeController; }

    // The given rows (the top rows when none were given); with a tree controller those it shows.
    QList<TLExportEntry> rootEntries() const;
    QList<TLExportEntry> childEntries(const TLExportEntry& entry) const;
    bool entryHasChildren(const TLExportEntry& entry) const;
    TLItem* itemForEntry(const TLExportEntry& entry) const { return entry.item; }

    // Hidden columns are left out of exportColumns (the default).
    bool shouldIgnoreHiddenColumns() const { return m_ignoreHiddenColumns; }
    void setShouldIgnoreHiddenColumns(bool ignore) { m_ignoreHiddenColumns = ignore; }
    // The columns to export in the editor state's display order: the cell columns, and the status column when
    // the editor state shows it.
    QList<TLColumn*> exportColumns() const;

    // A cell's text: rich text as it stands, other values as their display text (formatter applied); an empty
    // string for an empty cell. Nothing when there is no row or the column is not the row's.
    std::optional<kit::AttributedString> attributedStringValueForColumn(const TLColumn* column,
                                                                        const TLExportEntry& entry) const;
    // The same cell's plain text, without building its styled runs.
    std::optional<QString> stringValueForColumn(const TLColumn* column, const TLExportEntry& entry) const;
    // A cell's value. includeSummaries: a parent with a summary in the editor state answers the summary (needs
    // a tree controller). Check box columns answer their (computed) state as a population.
    QVariant valueForColumn(const TLColumn* column, const TLExportEntry& entry, bool createIfMissing,
                            bool includeSummaries) const;

private:
    TLOutline* m_outline;
    QList<TLItem*> m_items;
    TLEditorState* m_editorState;
    TLItemTreeController* m_treeController;
    bool m_ignoreHiddenColumns = true;
};
