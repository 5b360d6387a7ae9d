/*
 * Keeps, for each text document, a list of cells that say where its attachments lie and which host
 * shows them. A layout notice throws the old list away and builds a new one by walking the
 * document's fragments; a removal notice keeps the cells but hides them and clears their hosts.
 * Lists live in a static table keyed by document pointer, and an entry goes when its document is
 * destroyed.
 */
#include "Frameworks/VeskStyle/VSTextAttachmentCell.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {

using Cells = QList<std::shared_ptr<VSTextAttachmentCell>>;

QHash<const QTextDocument*, Cells>& registry() {
    static QHash<const QTextDocument*, Cells> cells;
    return cells;
}

Cells& cellsFor(QTextDocument* document) {
    auto& all = registry();
    // Connected only while the document has no entry, so once per document; the lookup below then
    // creates the entry. The lambda uses the pointer only as a key, because the document is
    // already being destroyed when it runs.
    if (!all.contains(document))
        QObject::connect(document, &QObject::destroyed, [document] { registry().remove(document); });
    return all[document];
}

// The rectangle the character at the position takes in the document's layout.
QRectF frameOfCharacter(QTextDocument* document, int position) {
    const QTextBlock block = document->findBlock(position);
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    // Line positions are relative to the block, so the block's origin is added. The width is the
    // distance between the cursor positions before and after the character, at least 1, since a
    // rectangle of zero width would intersect nothing.
    const double left = line.cursorToX(inBlock);
    const double right = line.cursorToX(inBlock + 1);
    return QRectF(origin.x() + left, origin.y() + line.y(), std::max(1.0, right - left), line.height());
}

} // namespace

void VSTextAttachmentCell::notifyCellsOfLayoutInRect(QTextDocument* document, const QRectF& rect,
                                                      VSAttachmentCellHost* host) {
    if (!document)
        return;
    Cells& cells = cellsFor(document);
    // Frees the previous cells, so pointers got earlier from cellsOfDocument are invalid from here
    // on.
    cells.clear();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const kit::TextAttachment attachment = kit::textAttachmentOfFormat(fragment.charFormat());
            if (attachment.isNull())
                continue;
            // Neighbouring characters with the same format share a fragment, so each character
            // gets its own cell: a fragment at 12 with length 3 gives cells at 12, 13 and 14.
            for (int i = 0; i < fragment.length(); ++i) {
                auto cell = std::make_shared<VSTextAttachmentCell>();
                cell->m_attachment = attachment;
                cell->m_characterIndex = fragment.position() + i;
                cell->m_frame = frameOfCharacter(document, cell->m_characterIndex);
                // A null rect stands for the whole document. Cells outside the rect are still
                // listed, but without a host.
                cell->m_shown = rect.isNull() || rect.intersects(cell->m_frame);
                cell->m_host = cell->m_shown ? host : nullptr;
                cells.append(cell);
            }
        }
}

void VSTextAttachmentCell::notifyCellsOfRemoval(QTextDocument* document) {
    if (!document || !registry().contains(document))
        return;
    for (const auto& cell : registry()[document]) {
        cell->m_shown = false;
        cell->m_host = nullptr;
    }
}

// Looks up without inserting, so an unknown document gives an empty list and gains no entry. The
// pointers stay owned by the registry.
QList<const VSTextAttachmentCell*> VSTextAttachmentCell::cellsOfDocument(const QTextDocument* document) {
    QList<const VSTextAttachmentCell*> result;
    if (auto it = registry().constFind(document); it != registry().cend())
        for (const auto& cell : *it)
            result << cell.get();
    return result;
}
