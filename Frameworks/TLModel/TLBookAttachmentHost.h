#pragma once

#include "Platform/Text/TextRange.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class LinkBack;
class TLTextStorage;
namespace kit {
class TextAttachment;
class UndoManager;
} // namespace kit

// What attachments in a book's cells need of the program that shows the book: LinkBack links to the programs
// that made them and reachable linked files. The model cannot see the application; the application installs a
// host on each book of its documents (TLBook::setAttachmentHost). Main thread only.
class TLBookAttachmentHost {
public:
    virtual ~TLBookAttachmentHost() = default;

    virtual bool supportsLinkBack() const = 0;
    virtual bool hasAnyOpenLinkBacks() const = 0;
    // Opens the attachment (held in the storage) in its source program; null when it cannot be.
    virtual std::shared_ptr<LinkBack> openLinkBackForAttachment(const kit::TextAttachment& attachment,
                                                                const std::shared_ptr<TLTextStorage>& storage) = 0;
    // Closes the links of attachments held in these storages (rows being deleted, say).
    virtual void closeLinkBacksForTextStorages(const QList<const TLTextStorage*>& storages) = 0;

    // Linked files: remembered, moved and given back usable across launches.
    virtual void attemptToCacheBookmarkForFileURL(const QUrl& fileURL) = 0;
    virtual void attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& originalURL, const QUrl& newURL) = 0;
    virtual QUrl securityScopedURLForFileURL(const QUrl& fileURL, bool* isStale) = 0;

    virtual kit::UndoManager* undoManagerForAttachmentCell() const = 0;
    // Shows the attachment's row selected in the front window; answers the attachment's range in its cell's text
    // (length 0 when no cell holds it).
    virtual kit::TextRange revealAndSelectAttachment(const kit::TextAttachment& attachment) = 0;
    virtual QString documentPath() const = 0;
    virtual bool attachmentCellShouldAllowEditing() const = 0;
    // What a drag of the attachment comes from (the document), and what identifies the store it lives in (the
    // outline); both opaque, null when the book has no document.
    virtual const void* draggingSourceDocumentForAttachment(const kit::TextAttachment& attachment) const = 0;
    virtual const void* applicationUniqueDataStoreIdentifierForAttachment(const kit::TextAttachment& attachment) const = 0;
};
