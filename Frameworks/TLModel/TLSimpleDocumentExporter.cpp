/*
 * Drives an export by walking entries depth first and calling virtual hooks that subclasses fill
 * in; the hooks defined here write nothing. The walk gets children from the navigator, asks
 * isEntryExpanded whether to go down, and publishes the current depth through m_level. The
 * remaining methods answer questions about one entry, for use inside the hooks.
 */
#include "Frameworks/TLModel/TLSimpleDocumentExporter.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

#include <vector>

TLSimpleDocumentExporter::TLSimpleDocumentExporter(QString type, TLOutline* outline, QList<TLItem*> items)
    : TLDocumentExporter(std::move(type), outline, std::move(items)) {}

// Made on first use and then kept, so later calls share one navigator until setEntryNavigator
// replaces it.
TLExportEntryNavigator* TLSimpleDocumentExporter::entryNavigator() const {
    if (!m_navigator)
        m_navigator = TLExportEntryNavigator::navigatorForExporter(*this);
    return m_navigator.get();
}

void TLSimpleDocumentExporter::appendRepresentationForEntries(const QList<TLExportEntry>& entries,
                                                              bool includeColumnTitles) {
    willGenerateRepresentationForEntries(entries);
    if (includeColumnTitles)
        appendColumnTitles();
    // Depth first without recursion: outlines can be deep.
    struct Pending {
        TLExportEntry entry;
        int level;
    };
    // Entries are pushed in reverse so that the first one is popped first. For A with child A1,
    // followed by B, the stack goes from B, A to B, A1, and the output order is A, A1, B.
    std::vector<Pending> stack;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        stack.push_back({*it, 0});
    TLExportEntryNavigator* navigator = entryNavigator();
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        // Set before the hook runs, because the hook reads it through level().
        m_level = pending.level;
        appendRepresentationForEntry(pending.entry);
        if (!isEntryExpanded(pending.entry))
            continue;
        const QList<TLExportEntry> children = navigator->childEntries(pending.entry);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, pending.level + 1});
    }
    m_level = 0;
    didGenerateRepresentationForEntries(entries);
}

void TLSimpleDocumentExporter::willGenerateRepresentationForEntries(const QList<TLExportEntry>&) {}

void TLSimpleDocumentExporter::appendRepresentationForEntry(const TLExportEntry&) {}

void TLSimpleDocumentExporter::didGenerateRepresentationForEntries(const QList<TLExportEntry>&) {}

QString TLSimpleDocumentExporter::identifierForEntry(const TLExportEntry& entry) const {
    return entry.item ? entry.item->identifier() : QString();
}

bool TLSimpleDocumentExporter::entryHasChildren(const TLExportEntry& entry) const {
    return entryNavigator()->entryHasChildren(entry);
}

// Exporting collapsed rows overrides any editor state. Otherwise the exporter's own state is asked
// first, then the navigator's.
bool TLSimpleDocumentExporter::isEntryExpanded(const TLExportEntry& entry) const {
    if (m_exportCollapsed)
        return true;
    const TLEditorState* state = editorState();
    if (!state && entryNavigator()->editorState())
        state = entryNavigator()->editorState();
    return !state || state->itemWithIDExpanded(identifierForEntry(entry));
}

int TLSimpleDocumentExporter::stateInColumn(const TLColumn* column, const TLExportEntry& entry) const {
    if (!column || !entry.item)
        return TLCheckboxStateNone;
    return TLColumnType::checkboxState(entryNavigator()->valueForColumn(column, entry, false, true));
}

QVariant TLSimpleDocumentExporter::valueForStyleAttribute(const VSStyleAttribute* attribute,
                                                          const TLExportEntry& entry) const {
    // No attribute gives an invalid variant, while a missing row or style gives the attribute's
    // default.
    if (!attribute)
        return {};
    if (!entry.item)
        return attribute->defaultValue();
    const std::shared_ptr<VSStyle> style = entry.item->style();
    return style ? style->valueForAttribute(attribute) : attribute->defaultValue();
}
