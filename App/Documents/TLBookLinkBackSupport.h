#pragma once

#include "Frameworks/LinkBack/LinkBack.h"
#include "Frameworks/TLModel/TLBookAttachmentHost.h"

#include <memory>

class TLBook;
class TLDocument;

// The application's attachment host of one document's book: it finds the open document holding the book and
// hands each request on to it, to its front window or to the bookmark cache. A book without an open document
// (not expected) answers nothing and records a backtrace. It is also the LinkBack delegate of revealed links.
class TLBookLinkBackSupport : public TLBookAttachmentHost, public LinkBackDelegate {
public:
    explicit TLBookLinkBackSupport(const TLBook& book);

    bool supportsLinkBack() const override { return true; }
    bool hasAnyOpenLinkBacks() const override;
    std::shared_ptr<LinkBack> openLinkBackForAttachment(const kit::TextAttachment& attachment,
                                                        const std::shared_ptr<TLTextStorage>& storage) override;
    void closeLinkBacksForTextStorages(const QList<const TLTextStorage*>& storages) override;
    void linkBackDidClose(LinkBack& link) override;
    void linkBackServerDidSendEdit(LinkBack& link) override;

    void attemptToCacheBookmarkForFileURL(const QUrl& fileURL) override;
    void attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& originalURL, const QUrl& newURL) override;
    QUrl securityScopedURLForFileURL(const QUrl& fileURL, bool* isStale) override;

    kit::UndoManager* undoManagerForAttachmentCell() const override;
    kit::TextRange revealAndSelectAttachment(const kit::TextAttachment& attachment) override;
    QString documentPath() const override;
    bool attachmentCellShouldAllowEditing() const override;
    const void* draggingSourceDocumentForAttachment(const kit::TextAttachment& attachment) const override;
    const void* applicationUniqueDataStoreIdentifierForAttachment(const kit::TextAttachment& attachment) const override;

private:
    std::shared_ptr<TLDocument> document() const;

    const TLBook& m_book;
};
