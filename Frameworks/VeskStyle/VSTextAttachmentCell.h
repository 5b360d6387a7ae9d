#pragma once

#include "Platform/Text/TextAttachment.h"

#include <QList>
#include <QRectF>

class QTextDocument;
class VSAttachmentCellHost;

// The cell of one attachment shown in a text document's layout: where it lies and which host it is drawn in.
// Views tell the cells of their document when they laid it out in a rect (the cells there are shown, with their
// frames, the others not) and when the text goes (every cell is removed).
//
// Ownership: the cells belong to a per-document registry that forgets a document when it is destroyed; hosts
// are not owned and must outlive the notices that name them (removal clears them).
class VSTextAttachmentCell {
public:
    const kit::TextAttachment& attachment() const { return m_attachment; }
    int characterIndex() const { return m_characterIndex; }
    QRectF frame() const { return m_frame; }
    bool isShown() const { return m_shown; }
    VSAttachmentCellHost* host() const { return m_host; }

    // notifyCellsOfLayoutInRect:host: of the document's layout: cells are made for its attachments anew.
    static void notifyCellsOfLayoutInRect(QTextDocument* document, const QRectF& rect, VSAttachmentCellHost* host);
    // notifyCellsOfRemoval: every cell of the document is removed from its host.
    static void notifyCellsOfRemoval(QTextDocument* document);
    // The cells of the document's last notice, in text order.
    static QList<const VSTextAttachmentCell*> cellsOfDocument(const QTextDocument* document);

private:
    kit::TextAttachment m_attachment;
    int m_characterIndex = -1;
    QRectF m_frame;
    bool m_shown = false;
    VSAttachmentCellHost* m_host = nullptr;
};
