/*
 * Holds an exporter's settings and resolves its rows: a given list wins, otherwise the outline's
 * current top rows are gathered anew at each call.
 */
#include "Frameworks/TLModel/TLDocumentExporter.h"

#include "Frameworks/TLModel/TLOutline.h"

TLDocumentExporter::TLDocumentExporter(QString type, TLOutline* outline, QList<TLItem*> items)
    : m_type(std::move(type))
    , m_outline(outline)
    , m_items(std::move(items)) {}

TLDocumentExporter::~TLDocumentExporter() = default;

QList<TLItem*> TLDocumentExporter::items() const {
    if (!m_items.isEmpty() || !m_outline)
        return m_items;
    QList<TLItem*> top;
    for (const auto& child : m_outline->rootItem()->children())
        top << child.get();
    return top;
}
