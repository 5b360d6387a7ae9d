/*
 * Keeps one bookmark for each linked file, keyed by the file's URL, together with the documents
 * that use it, and saves the table as a property list. The constructor reads the saved table at
 * once; from then on lookups and changes work on the hash in memory. Storing, replacing and
 * successful lookups pass through _cacheBookmark, which renews the access date and calls
 * _dirtyCache. That starts a timer, which ends in flushToDisk and _writeCacheToDisk. The dirty
 * flag tells whether a write is due, and the weak timer reference whether one is scheduled.
 */
#include "App/Application/TLSecurityScopedBookmarkCache.h"

#include "App/Application/TLFileBookmark.h"
#include "App/Documents/TLDocumentController.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Kit/Document.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcBookmarkCache, "tandrel.app.bookmarkcache")

const QString versionKey = QStringLiteral("BookmarkCacheVersion");
const QString bookmarksKey = QStringLiteral("Bookmarks");
// The reader accepts version 1 only: 0 and 2 both leave the cache empty. A change to the shape of
// the entries needs a new number and a reader that knows both shapes.
constexpr quint64 currentVersion = 1;
constexpr kit::Interval flushDelay{5.0};

QString describe(const kit::Error& error) {
    return error.localizedDescription();
}

// The first ten characters of the data's description, as the debugging text shows it.
QString shortDescription(const QByteArray& data) {
    // Ten hex digits stand for five bytes, so 01 AB CD EF 23 45 gives "01abcdef23". Shorter data
    // gives a shorter text.
    return QString::fromLatin1(data.toHex()).left(10);
}

// Gives an empty URL for a value that is not a string or not a valid "file" URL. A plain path such
// as "/tmp/a" fails too, because it has no scheme.
QUrl urlFromString(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return {};
    const QUrl url(value.toString());
    return url.isValid() && url.isLocalFile() ? url : QUrl();
}

} // namespace

// The fields are set in the order of the struct, which puts the date before the documents, unlike
// the parameters here.
BookmarkCacheItem BookmarkCacheItem::cacheItemWithBookmark(const QByteArray& bookmark,
                                                           const QHash<QUrl, QByteArray>& documents,
                                                           const QDateTime& lastAccessDate) {
    return BookmarkCacheItem{bookmark, lastAccessDate, documents};
}

QString BookmarkCacheItem::description() const {
    QStringList documents;
    // The two-argument arg() fills both places in one pass, so a percent sequence in a URL, such
    // as "%2F", is not taken for a placeholder. The documents come in no fixed order, as QHash has
    // none.
    for (auto it = referencingDocuments.begin(); it != referencingDocuments.end(); ++it)
        documents.append(QStringLiteral("%1 = %2").arg(it.key().toString(), shortDescription(it.value())));
    return QStringLiteral("<%1, %2>\n{%3}")
        .arg(shortDescription(bookmark), lastAccessDate.toString(Qt::ISODate), documents.join(QStringLiteral("; ")));
}

// --- Making ---

TLSecurityScopedBookmarkCache::TLSecurityScopedBookmarkCache()
    : TLSecurityScopedBookmarkCache([] {
        kit::Error error;
        const QString folder = TLDocumentController::applicationFolderPath(true, &error);
        if (folder.isEmpty()) {
            qCWarning(lcBookmarkCache).noquote()
                << QStringLiteral("Failed to find Application Support directory. Permissions problem with app’s "
                                  "container? Error: %1")
                       .arg(describe(error));
            // With an empty URL the other constructor reads nothing, so the cache starts empty and
            // works in memory.
            return QUrl();
        }
        return QUrl::fromLocalFile(kit::Paths::appendingPathComponent(folder, cacheFileName()));
    }()) {}

TLSecurityScopedBookmarkCache::TLSecurityScopedBookmarkCache(const QUrl& cacheFileURL)
    : m_cacheFileURL(cacheFileURL) {
    // Loading fills the hash directly and not through _cacheBookmark, so a cache just read is not
    // dirty.
    _readCacheFromDisk();
}

// Cancels a scheduled write without doing it. Changes that must be kept need a flushToDisk before
// the cache is destroyed.
TLSecurityScopedBookmarkCache::~TLSecurityScopedBookmarkCache() {
    if (auto timer = m_weak_cacheFlushTimer.lock())
        timer->invalidate();
}

// --- Entries ---

void TLSecurityScopedBookmarkCache::attemptToCacheBookmarkForFileURL(const QUrl& fileURL,
                                                                     const kit::Document* document) {
    _attemptToCacheBookmarkForFileURL(fileURL, document, fileURL);
}

// Makes a new bookmark for fileURL but takes over the document list stored under
// possiblyExistingURL, which differs from fileURL when a file is replaced. If no bookmark can be
// made, the existing entries stay as they are.
void TLSecurityScopedBookmarkCache::_attemptToCacheBookmarkForFileURL(const QUrl& fileURL,
                                                                      const kit::Document* document,
                                                                      const QUrl& possiblyExistingURL) {
    const QByteArray bookmark = TLFileBookmark::bookmarkData(fileURL);
    if (bookmark.isEmpty())
        return;
    _cacheBookmark(bookmark, fileURL, document, _documentsReferencingURL(possiblyExistingURL));
}

void TLSecurityScopedBookmarkCache::_cacheBookmark(const QByteArray& bookmark, const QUrl& fileURL,
                                                   const kit::Document* document,
                                                   const QHash<QUrl, QByteArray>& otherDocuments) {
    // Works on a copy, so that the document can be added or its older bookmark replaced while the
    // other documents stay listed.
    QHash<QUrl, QByteArray> documents = otherDocuments;
    // A document without a file URL cannot be listed, and neither can one whose bookmark cannot be
    // made. The linked file is still cached in both cases.
    if (document && !document->fileURL().isEmpty()) {
        const QByteArray documentBookmark = TLFileBookmark::bookmarkData(document->fileURL());
        if (!documentBookmark.isEmpty())
            documents.insert(document->fileURL(), documentBookmark);
    }
    m_bookmarksForExternalURLs.insert(fileURL, BookmarkCacheItem::cacheItemWithBookmark(bookmark, documents));
    _dirtyCache();
}

// Returns a copy, which stays valid when the hash is changed afterwards. An unknown URL gives an
// empty list.
QHash<QUrl, QByteArray> TLSecurityScopedBookmarkCache::_documentsReferencingURL(const QUrl& url) const {
    auto it = m_bookmarksForExternalURLs.find(url);
    return it == m_bookmarksForExternalURLs.end() ? QHash<QUrl, QByteArray>() : it->referencingDocuments;
}

void TLSecurityScopedBookmarkCache::attemptToReplaceCacheBookmarkForOriginalURL(const QUrl& originalURL,
                                                                                const QUrl& newURL,
                                                                                const kit::Document* document) {
    if (!m_bookmarksForExternalURLs.contains(originalURL))
        return;
    _attemptToCacheBookmarkForFileURL(newURL, document, originalURL);
    // The old entry goes only after an entry for the new URL is there. Without the comparison,
    // replacing a URL by itself would delete the entry just renewed.
    if (m_bookmarksForExternalURLs.contains(newURL) && newURL != originalURL) {
        m_bookmarksForExternalURLs.remove(originalURL);
        _dirtyCache();
    }
}

// A successful lookup also counts as a use: it renews the access date, adds the document and makes
// the cache dirty. The entry stays under fileURL even if the bookmark leads to another place.
// isStale may be null and is written only when the bookmark resolves, so callers should set it
// beforehand.
QUrl TLSecurityScopedBookmarkCache::securityScopedURLForFileURL(const QUrl& fileURL, bool* isStale,
                                                                const kit::Document* document) {
    auto it = m_bookmarksForExternalURLs.find(fileURL);
    if (it == m_bookmarksForExternalURLs.end())
        return {};
    bool stale = false;
    const QUrl resolved = TLFileBookmark::resolve(it->bookmark, &stale);
    // A bookmark that no longer resolves is dropped with its document list, so the next lookup of
    // this URL finds nothing.
    if (resolved.isEmpty()) {
        m_bookmarksForExternalURLs.erase(it);
        _dirtyCache();
        return {};
    }
    if (isStale)
        *isStale = stale;
    // _cacheBookmark takes its arguments by reference and overwrites this very entry, so copies
    // are passed instead of references into the hash.
    const QByteArray bookmark = it->bookmark;
    const QHash<QUrl, QByteArray> documents = it->referencingDocuments;
    _cacheBookmark(bookmark, fileURL, document, documents);
    return resolved;
}

// --- Flushing ---

bool TLSecurityScopedBookmarkCache::hasPendingFlush() const {
    auto timer = m_weak_cacheFlushTimer.lock();
    return timer && timer->isValid();
}

// The timer runs from the first change and is not restarted by later ones. Changes at 0 and 3
// seconds are both written at 5 seconds, so a steady flow of changes cannot put off the write
// forever.
void TLSecurityScopedBookmarkCache::_dirtyCache() {
    // A dirty cache whose last write failed has no timer left: the next change schedules another try.
    if (m_cacheIsDirty && hasPendingFlush())
        return;
    m_cacheIsDirty = true;
    // The closure holds a plain pointer to the cache. Once the cache and its m_alive are gone,
    // lock() gives null and the pointer is not touched.
    std::weak_ptr<int> alive = m_alive;
    auto timer = kit::Timer::scheduled(flushDelay, false, [this, alive](kit::Timer&) {
        if (alive.lock())
            _cacheFlushTimerElapsed();
    });
    m_weak_cacheFlushTimer = timer;
}

void TLSecurityScopedBookmarkCache::_cacheFlushTimerElapsed() {
    flushToDisk();
}

void TLSecurityScopedBookmarkCache::flushToDisk() {
    if (!m_cacheIsDirty)
        return;
    // The timer is dropped before writing. After a failure hasPendingFlush is therefore false,
    // which lets the next _dirtyCache schedule a new try although the flag is still set.
    if (auto timer = m_weak_cacheFlushTimer.lock())
        timer->invalidate();
    m_weak_cacheFlushTimer.reset();
    // A failed write keeps the changes pending, so that the next flush (or the one at quit) tries again.
    if (_writeCacheToDisk())
        m_cacheIsDirty = false;
}

// Each entry becomes a list of four values: URL, bookmark, access date and a list of document
// pairs. _readCacheFromDisk checks this same order and these types, so both must change together.
bool TLSecurityScopedBookmarkCache::_writeCacheToDisk() {
    QVariantList bookmarks;
    for (auto it = m_bookmarksForExternalURLs.begin(); it != m_bookmarksForExternalURLs.end(); ++it) {
        QVariantList documents;
        for (auto doc = it->referencingDocuments.begin(); doc != it->referencingDocuments.end(); ++doc)
            documents.append(QVariant(QVariantList{doc.key().toString(QUrl::FullyEncoded), doc.value()}));
        bookmarks.append(
            QVariant(QVariantList{it.key().toString(QUrl::FullyEncoded), it->bookmark, it->lastAccessDate, documents}));
    }
    const QVariantMap root{{versionKey, qint64(currentVersion)}, {bookmarksKey, bookmarks}};
    kit::Error error;
    const QByteArray data = kit::PropertyList::write(root, kit::PropertyList::Format::Binary, &error);
    if (data.isEmpty()) {
        qCWarning(lcBookmarkCache).noquote()
            << QStringLiteral("Error serializing bookmarks cache: %1").arg(describe(error));
        return false;
    }
    const QString path = m_cacheFileURL.toLocalFile();
    if (path.isEmpty() || !kit::FileSystem::writeAtomically(path, data, &error)) {
        // An empty path skips writeAtomically and so leaves no error behind; one is made here for
        // the log.
        if (path.isEmpty())
            error = kit::FileSystem::makeError(kit::ErrorCode::FileWriteUnknown, path);
        qCWarning(lcBookmarkCache).noquote() << QStringLiteral("Error writing bookmarks cache to %1, error: %2")
                                                    .arg(m_cacheFileURL.toString(), describe(error));
        return false;
    }
    return true;
}

// --- Reading ---

void TLSecurityScopedBookmarkCache::_readCacheFromDisk() {
    m_bookmarksForExternalURLs.clear();
    const QString path = m_cacheFileURL.toLocalFile();
    if (path.isEmpty())
        return;
    // A file that does not exist is normal and is passed over without a warning, unlike one that
    // exists but cannot be read.
    const QFileInfo info(path);
    if (!info.exists())
        return; // the first launch
    if (!info.isReadable() || info.isDir()) {
        qCWarning(lcBookmarkCache).noquote()
            << QStringLiteral("Bookmark cache unreadable. Permissions problem with app’s container? Error: %1")
                   .arg(describe(kit::FileSystem::makeError(kit::ErrorCode::FileReadUnknown, path)));
        return;
    }
    kit::Error error;
    const QByteArray data = kit::FileSystem::readContents(path, &error);
    // The error decides, not the data, as a file of no bytes can be read without failing.
    if (!error.isNull()) {
        qCWarning(lcBookmarkCache).noquote() << QStringLiteral("Error reading bookmark cache: %1").arg(describe(error));
        return;
    }
    const QVariant plist = kit::PropertyList::read(data, &error);
    if (!plist.isValid()) {
        qCWarning(lcBookmarkCache).noquote()
            << QStringLiteral("Error deserializing bookmark cache: %1").arg(describe(error));
        return;
    }
    const QVariantMap root = plist.toMap();
    // A missing or non-numeric version becomes 0, as does a root that is not a map, since toMap()
    // is then empty.
    const quint64 version = root.value(versionKey).toULongLong();
    if (version > currentVersion) {
        qCWarning(lcBookmarkCache).noquote()
            << QStringLiteral("Bookmark cache version %1 greater than expected value of %2. Running newer version of "
                              "application with old container?")
                   .arg(version)
                   .arg(currentVersion);
        return;
    }
    if (version == 0)
        return;
    // Entries of another shape are skipped, so that a damaged entry costs only itself.
    for (const QVariant& value : root.value(bookmarksKey).toList()) {
        // A value that is not a list gives an empty one here. The size is tested before the
        // elements are accessed, which keeps the indexes in range.
        const QVariantList entry = value.toList();
        if (entry.size() != 4 || entry[1].typeId() != QMetaType::QByteArray ||
            entry[2].typeId() != QMetaType::QDateTime || entry[3].typeId() != QMetaType::QVariantList)
            continue;
        const QUrl url = urlFromString(entry[0]);
        if (url.isEmpty())
            continue;
        // A bad pair is left out by itself; the entry keeps its bookmark and its other documents.
        QHash<QUrl, QByteArray> documents;
        for (const QVariant& pairValue : entry[3].toList()) {
            const QVariantList pair = pairValue.toList();
            if (pair.size() != 2 || pair[1].typeId() != QMetaType::QByteArray)
                continue;
            const QUrl documentURL = urlFromString(pair[0]);
            if (!documentURL.isEmpty())
                documents.insert(documentURL, pair[1].toByteArray());
        }
        // The stored date is passed on, as the default would mark every entry as used at launch.
        // If a URL occurs twice, the later entry wins.
        m_bookmarksForExternalURLs.insert(
            url, BookmarkCacheItem::cacheItemWithBookmark(entry[1].toByteArray(), documents, entry[2].toDateTime()));
    }
}
