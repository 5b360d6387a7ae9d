#pragma once

#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLExportEntryNavigator.h"

#include <QVariant>

#include <memory>

class TLColumn;
class VSStyleAttribute;

// An exporter that walks entries in order and writes each through hooks: titles first when wanted, then one
// entry after another, depth first, children after their parent. Rows under a collapsed parent are left out
// unless shouldExportCollapsedEntries (a missing editor state counts every row as expanded).
class TLSimpleDocumentExporter : public TLDocumentExporter {
public:
    TLSimpleDocumentExporter(QString type, TLOutline* outline, QList<TLItem*> items = {});

    // Made from the exporter's outline, rows, editor state and tree controller when none was set.
    TLExportEntryNavigator* entryNavigator() const;
    void setEntryNavigator(std::shared_ptr<TLExportEntryNavigator> navigator) { m_navigator = std::move(navigator); }

    bool shouldExportCollapsedEntries() const { return m_exportCollapsed; }
    void setShouldExportCollapsedEntries(bool exportCollapsed) { m_exportCollapsed = exportCollapsed; }
    bool shouldExportNotes() const { return m_exportNotes; }
    void setShouldExportNotes(bool exportNotes) { m_exportNotes = exportNotes; }
    bool shouldIncludeColumnTitles() const { return m_includeColumnTitles; }
    void setShouldIncludeColumnTitles(bool include) { m_includeColumnTitles = include; }

    // Walks the entries and their shown descendants through the hooks.
    void appendRepresentationForEntries(const QList<TLExportEntry>& entries, bool includeColumnTitles);

    // Depth of the entry being written: 0 for the entries handed to appendRepresentationForEntries.
    int level() const { return m_level; }

    TLItem* itemForEntry(const TLExportEntry& entry) const { return entry.item; }
    QString identifierForEntry(const TLExportEntry& entry) const;
    bool entryHasChildren(const TLExportEntry& entry) const;
    // Whether the entry's children are shown: expanded in the editor state, or collapsed ones are exported.
    bool isEntryExpanded(const TLExportEntry& entry) const;
    // The check box state of the entry in a column: 1 unchecked, 2 indeterminate, 3 checked (0 none).
    int stateInColumn(const TLColumn* column, const TLExportEntry& entry) const;
    // The effective value of a style attribute for the entry's row.
    QVariant valueForStyleAttribute(const VSStyleAttribute* attribute, const TLExportEntry& entry) const;

protected:
    virtual void willGenerateRepresentationForEntries(const QList<TLExportEntry>& entries);
    virtual void appendColumnTitles() {}
    virtual void appendRepresentationForEntry(const TLExportEntry& entry);
    virtual void didGenerateRepresentationForEntries(const QList<TLExportEntry>& entries);

private:
    mutable std::shared_ptr<TLExportEntryNavigator> m_navigator;
    bool m_exportCollapsed = true;
    bool m_exportNotes = true;
    bool m_includeColumnTitles = false;
    int m_level = 0;
};
