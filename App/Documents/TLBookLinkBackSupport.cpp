/*
 * Answers the book's questions about its attachments by looking up, at each call, the open
 * document that holds the book or the application's bookmark cache. Neither is kept between calls,
 * so a document opened or closed meanwhile is noticed. When a lookup fails, requests do nothing or
 * return null, false or an empty value. Undo manager, path and editability come straight from the
 * book and need no open document.
 */
#include "App/Documents/TLBookLinkBackSupport.h"

#include "App/Application/TLController.h"
#include "App/Application/TLSecurityScopedBookmarkCache.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBBacktrace.h"


namespace {

TLSecurityScopedBookmarkCache* bookmarkCache() {
    TLController* controller = TLController::sharedController();
    return controller ? controller->attachmentBookmarkCache() : nullptr;
}

} // namespace

// Only a reference is kept, so the host must not be used once the book is gone.
TLBookLinkBackSupport::TLBookLinkBackSupport(const TLBook& book)
    : m_book(book) {}

std::shared_ptr<TLDocument> TLBookLinkBackSupport::document() const {
    // The match is by the book's address, not its content or file.
    std::shared_ptr<TLDocument> found = TLDocument::documentWithBook(&m_book);
    if (!found)
        VBRecordBacktrace("No open document holds the book of an attachment");
    return found;
}

bool TLBookLinkBackSupport::hasAnyOpenLinkBacks() const {
    // (A book still loading has no document yet, and so no links.)
    const auto holder = TLDocument::documentWithBook(&m_book);
    // Asks documentWithBook directly, because document() would record a backtrace for the ordinary
    // case of a book still loading.
    return holder && holder->hasOpenLinkBacks();
}

std::shared_ptr<LinkBack> TLBookLinkBackSupport::openLinkBackForAttachment(
    const kit::TextAttachment& attachment, const std::shared_ptr<TLTextStorage>& storage) {
    const auto holder = document();
    return holder ? holder->openLinkBackForAttachment(attachment, storage) : nullptr;
}

void TLBookLinkBackSupport::closeLinkBacksForTextStorages(const QList<const TLTextStorage*>& storages) {
    if (const auto holder = document())
        holder->closeLinkBacksForTextStorages(storages);
}

void TLBookLinkBackSupport::linkBackDidClose(LinkBack& link) {
    if (const auto holder = document())
        holder->linkBackDidClose(link);
}

void TLBookLinkBackSupport::linkBackServerDidSendEdit(LinkBack& link) {
    if (const auto holder = document())
        holder->linkBackServerDidSendEdit(link);
}

void TLBookLinkBackSupport::attemptToCacheBookmarkForFileURL(const QUrl& fileURL) {
    // The temporary shared pointer lives until the end of the whole call expression, so the raw
    // pointer stays valid during the call. It is null when no document is open.
    if (TLSecurityScopedBookmarkCache* cache = bookmarkCache())
        cache->attemptToCacheBookmarkForFileURL(fileURL, document().get());
}

void TLBookLinkBackSupport::attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& originalURL, const QUrl& newURL) {
    if (TLSecurityScopedBookmarkCache* cache = bookmarkCache())
        cache->attemptToReplaceCacheBookmarkForOriginalURL(originalURL, newURL, document().get());
}

QUrl TLBookLinkBackSupport::securityScopedURLForFileURL(const QUrl& fileURL, bool* isStale) {
    TLSecurityScopedBookmarkCache* cache = bookmarkCache();
    return cache ? cache->securityScopedURLForFileURL(fileURL, isStale, document().get()) : QUrl();
}

kit::UndoManager* TLBookLinkBackSupport::undoManagerForAttachmentCell() const {
    return m_book.undoManager();
}

// The range is worked out before any window is looked for, so callers get it even when nothing can
// be shown. An attachment found in no cell gives an empty range.
kit::TextRange TLBookLinkBackSupport::revealAndSelectAttachment(const kit::TextAttachment& attachment) {
    TLOutline* outline = m_book.outline();
    if (!outline)
        return {};
    const TLCell cell = outline->cellContainingAttachment(attachment);
    if (!cell.item())
        return {};
    // A value that is not text storage converts to a null pointer, which leaves the range empty.
    const auto text = cell.item()->valueForColumn(cell.column()).value<TLTextStoragePtr>();
    const kit::TextRange range = text ? text->rangeOfAttachment(attachment) : kit::TextRange();
    const auto holder = document();
    TLWindowController* window = holder ? holder->windowController() : nullptr;
    TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
    TLOutlineView* view = content ? content->outlineView() : nullptr;
    if (!view || !content->treeController())
        return range;
    // The window is refocused before the node is looked up, so that the lookup sees the tree as it
    // stands for this item.
    window->refocusForItem(cell.item());
    TLItemTreeNode* node = content->treeController()->nodeForObject(cell.item());
    if (!node)
        return range;
    // The row is shown selected; no field editor is opened on the cell: one left open there would later store
    // its text over a change made under it (the undo of the edit).
    view->revealSelectAndScrollNodeToVisible(node);
    return range;
}

QString TLBookLinkBackSupport::documentPath() const {
    return m_book.fileURL().toLocalFile();
}

bool TLBookLinkBackSupport::attachmentCellShouldAllowEditing() const {
    return m_book.outline() && m_book.outline()->isEditable();
}

const void* TLBookLinkBackSupport::draggingSourceDocumentForAttachment(const kit::TextAttachment&) const {
    // Serves as an identity only: the shared pointer is released on return, so the address keeps
    // no document alive.
    return document().get();
}

const void* TLBookLinkBackSupport::applicationUniqueDataStoreIdentifierForAttachment(const kit::TextAttachment&) const {
    return m_book.outline();
}
