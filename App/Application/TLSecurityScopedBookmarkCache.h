#pragma once

#include "Platform/Foundation/Timer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <memory>

namespace kit {
class Document;
}

// One cached linked file: its bookmark, when the entry was last made or used, and the documents known to use the
// file, each with a bookmark of the document file.
struct BookmarkCacheItem {
    QByteArray bookmark;
    QDateTime lastAccessDate;
    QHash<QUrl, QByteArray> referencingDocuments;

    static BookmarkCacheItem cacheItemWithBookmark(const QByteArray& bookmark, const QHash<QUrl, QByteArray>& documents,
                                                   const QDateTime& lastAccessDate = QDateTime::currentDateTimeUtc());
    QString description() const;
};

// The bookmarks of the files documents link to, kept across launches in "LinkedAttachmentLocations.plist" (a
// binary property list, written atomically). Changes are written five seconds after the first change of a burst,
// and at quit. The application makes one at launch; main thread only.
class TLSecurityScopedBookmarkCache {
public:
    // The cache at its standard place, the application's data folder.
    TLSecurityScopedBookmarkCache();
    // The cache stored at the file (read at once); an empty URL keeps it in memory only.
    explicit TLSecurityScopedBookmarkCache(const QUrl& cacheFileURL);
    ~TLSecurityScopedBookmarkCache();
    TLSecurityScopedBookmarkCache(const TLSecurityScopedBookmarkCache&) = delete;
    TLSecurityScopedBookmarkCache& operator=(const TLSecurityScopedBookmarkCache&) = delete;

    static QString cacheFileName() { return QStringLiteral("LinkedAttachmentLocations.plist"); }
    QUrl cacheFileURL() const { return m_cacheFileURL; }

    void attemptToCacheBookmarkForFileURL(const QUrl& fileURL, const kit::Document* document);
    void attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& originalURL, const QUrl& newURL,
                                                     const kit::Document* document);
    // The URL through which the file may be reached now, or empty. A stale bookmark still answers its file.
    QUrl securityScopedURLForFileURL(const QUrl& fileURL, bool* isStale, const kit::Document* document);
    // Entries are never dropped by age.
    void compactCache() {}
    // Writes the file now when something changed since the last write.
    void flushToDisk();

    bool isDirty() const { return m_cacheIsDirty; }
    bool hasPendingFlush() const;
    const QHash<QUrl, BookmarkCacheItem>& entries() const { return m_bookmarksForExternalURLs; }

private:
    void _attemptToCacheBookmarkForFileURL(const QUrl& fileURL, const kit::Document* document,
                                           const QUrl& possiblyExistingURL);
    void _cacheBookmark(const QByteArray& bookmark, const QUrl& fileURL, const kit::Document* document,
                        const QHash<QUrl, QByteArray>& otherDocuments);
    QHash<QUrl, QByteArray> _documentsReferencingURL(const QUrl& url) const;
    void _readCacheFromDisk();
    bool _writeCacheToDisk();
    void _dirtyCache();
    void _cacheFlushTimerElapsed();

    QHash<QUrl, BookmarkCacheItem> m_bookmarksForExternalURLs;
    QUrl m_cacheFileURL;
    bool m_cacheIsDirty = false;
    std::weak_ptr<kit::Timer> m_weak_cacheFlushTimer;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
