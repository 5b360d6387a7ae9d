/*
 * Exercises a cache that keeps a bookmark, the referring documents and a last access date for file
 * URLs, and stores them in a versioned property list. Caching, resolving and replacing calls
 * change the entries in memory; a delayed write or an explicit flush takes them to disk. A manual
 * clock drives the delay, so no test really waits. Tests of persistence build another cache on the
 * same URL or write the file by hand before building one. Log messages are captured because they
 * tell why a load or a write failed.
 */
#include "App/Application/TLFileBookmark.h"
#include "App/Application/TLSecurityScopedBookmarkCache.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Tests/App/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Collects warnings of the cache's log category.
class LogCapture {
public:
    // The handler captures nothing, as it must convert to a plain function pointer, so it reaches
    // the texts through a static list. That list outlives the object and is cleared here to keep
    // out messages of an earlier test. Messages of other categories are dropped while the capture
    // lasts, not passed on to the previous handler.
    LogCapture() {
        messages().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category && QByteArray(context.category) == "tandrel.app.bookmarkcache")
                messages().append(text);
        });
    }
    // Puts back the handler found at construction, so nested captures have to end in reverse
    // order.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler m_previous;
};

class BookmarkCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        // Just names the file; nothing is written there yet, so a cache built on this URL starts
        // as on a first launch.
        cacheURL = QUrl::fromLocalFile(folder->filePath(QStringLiteral("LinkedAttachmentLocations.plist")));
        // The linked files really exist on disk, because bookmarks are made from them and resolved
        // again.
        linked = QUrl::fromLocalFile(writeTestFile(*folder, QStringLiteral("linked/picture.png"), "png"));
        other = QUrl::fromLocalFile(writeTestFile(*folder, QStringLiteral("linked/sound.m4a"), "m4a"));
        documentA.setFileURL(QUrl::fromLocalFile(writeTestFile(*folder, QStringLiteral("a.tloutline"), "a")));
        documentB.setFileURL(QUrl::fromLocalFile(writeTestFile(*folder, QStringLiteral("b.tloutline"), "b")));
    }
    // The main run loop is shared by the tests, so work still scheduled on it must not carry over
    // into the next one.
    void TearDown() override { kit::RunLoop::main().resetForTesting(); }

    bool cacheFileExists() const { return QFileInfo::exists(cacheURL.toLocalFile()); }
    // Reads the disk again at every call. If the result is not a map, toMap() gives an empty one,
    // so version lookups yield 0 and list lookups yield an empty list.
    QVariantMap cacheFile() const {
        return kit::PropertyList::read(kit::FileSystem::readContents(cacheURL.toLocalFile())).toMap();
    }
    void writeCacheFile(const QVariant& root) {
        ASSERT_TRUE(kit::FileSystem::writeAtomically(
            cacheURL.toLocalFile(), kit::PropertyList::write(root, kit::PropertyList::Format::Binary)));
    }

    // A member of the fixture, so it outlives the caches, which are locals of the test bodies.
    kit::ManualClockScope time;
    LogCapture log;
    std::unique_ptr<kit::TemporaryDirectory> folder;
    QUrl cacheURL, linked, other;
    // SetUp() gives file URLs to the first two; untitled stands for a document that was never
    // saved.
    TestOutlineDocument documentA, documentB, untitled;
};

TEST_F(BookmarkCacheTest, FirstLaunchIsEmptyAndTheFirstChangeWritesFiveSecondsLater) {
    TLSecurityScopedBookmarkCache cache(cacheURL);
    EXPECT_TRUE(cache.entries().isEmpty());
    EXPECT_TRUE(LogCapture::messages().isEmpty());

    // The first change starts the five seconds and the second, at 2 s, must not restart them. At 2
    // + 2.9 = 4.9 s there is no file yet; at 5.1 s there is. A restarted delay would not end
    // before 7 s.
    cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
    time.advance(std::chrono::seconds(2));
    cache.attemptToCacheBookmarkForFileURL(other, &documentA);
    time.advance(std::chrono::milliseconds(2900));
    EXPECT_FALSE(cacheFileExists());
    time.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(cacheFileExists());
    const QVariantMap root = cacheFile();
    EXPECT_EQ(root.value(QStringLiteral("BookmarkCacheVersion")).toLongLong(), 1);
    // Both changes arrive in the single delayed write.
    EXPECT_EQ(root.value(QStringLiteral("Bookmarks")).toList().size(), 2);
    EXPECT_FALSE(cache.isDirty());
}

TEST_F(BookmarkCacheTest, RoundTripKeepsEntriesDocumentsAndDates) {
    {
        // The block ends the first cache before the second is built, so what the second one knows
        // can come from the file alone.
        TLSecurityScopedBookmarkCache cache(cacheURL);
        cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
        // Resolving a URL for a document also records that document as a reference, which is why
        // documentB appears in the set below. The null pointer means the caller does not ask about
        // staleness.
        cache.securityScopedURLForFileURL(linked, nullptr, &documentB);
        cache.attemptToCacheBookmarkForFileURL(other, &untitled); // never saved: no document recorded
        cache.flushToDisk();
        EXPECT_FALSE(cache.hasPendingFlush());
    }
    TLSecurityScopedBookmarkCache reread(cacheURL);
    ASSERT_EQ(reread.entries().size(), 2);
    const BookmarkCacheItem item = reread.entries().value(linked);
    // Compared as sets of keys, since neither the order of the documents nor the values kept with
    // them matter here.
    EXPECT_EQ(QSet<QUrl>(item.referencingDocuments.keyBegin(), item.referencingDocuments.keyEnd()),
              (QSet<QUrl>{documentA.fileURL(), documentB.fileURL()}));
    EXPECT_TRUE(item.lastAccessDate.isValid());
    EXPECT_TRUE(reread.entries().value(other).referencingDocuments.isEmpty());
    // Starts as true so that the check below proves the call wrote false.
    bool stale = true;
    EXPECT_EQ(reread.securityScopedURLForFileURL(linked, &stale, &documentA), linked);
    EXPECT_FALSE(stale);
}

TEST_F(BookmarkCacheTest, FlushAtQuitWritesAtOnceAndStopsTheTimer) {
    TLSecurityScopedBookmarkCache cache(cacheURL);
    cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
    time.advance(std::chrono::seconds(1));
    EXPECT_TRUE(cache.hasPendingFlush());
    cache.flushToDisk();
    EXPECT_TRUE(cacheFileExists());
    EXPECT_FALSE(cache.hasPendingFlush());
    // With the first file removed, its reappearance would reveal a second write. The clock then
    // stands at 1 + 10 = 11 s, well past the five-second delay.
    ASSERT_TRUE(QFile::remove(cacheURL.toLocalFile()));
    time.advance(std::chrono::seconds(10));
    EXPECT_FALSE(cacheFileExists()); // no second write
}

TEST_F(BookmarkCacheTest, AFailedWriteKeepsTheChangesForTheNextFlush) {
    // A file where the cache's folder should be: every write fails until it is gone.
    const QString blocked = writeTestFile(*folder, QStringLiteral("blocked"), "a file, not a folder");
    // The parent component of this path is a regular file, so the cache file cannot be created
    // below it.
    const QUrl unwritable = QUrl::fromLocalFile(blocked + QStringLiteral("/LinkedAttachmentLocations.plist"));
    TLSecurityScopedBookmarkCache cache(unwritable);
    cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
    cache.flushToDisk();
    // The cache has to stay dirty after the failure; otherwise the next flush would see nothing to
    // write and the entry would be lost.
    EXPECT_TRUE(cache.isDirty());
    ASSERT_FALSE(LogCapture::messages().isEmpty());
    EXPECT_TRUE(LogCapture::messages().last().startsWith(QStringLiteral("Error writing bookmarks cache to ")));

    // A folder takes the place of the file under the same name, which makes the unchanged cache
    // URL writable.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(kit::FileSystem::createDirectory(blocked));
    // Succeeds without any new change, because the entry from before the failed write is still
    // pending.
    cache.flushToDisk();
    EXPECT_FALSE(cache.isDirty());
    EXPECT_TRUE(QFileInfo::exists(unwritable.toLocalFile()));
}

TEST_F(BookmarkCacheTest, AnEntryThatNoLongerResolvesIsDropped) {
    TLSecurityScopedBookmarkCache cache(cacheURL);
    cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
    // With the file deleted and not merely renamed, the bookmark has nothing left to lead to.
    ASSERT_TRUE(QFile::remove(linked.toLocalFile()));
    // The failed lookup itself removes the entry.
    EXPECT_TRUE(cache.securityScopedURLForFileURL(linked, nullptr, &documentA).isEmpty());
    EXPECT_FALSE(cache.entries().contains(linked));
    // Asks again now that no entry exists: the answer is still empty.
    EXPECT_TRUE(cache.securityScopedURLForFileURL(linked, nullptr, &documentA).isEmpty());
}

TEST_F(BookmarkCacheTest, RenamedAndReplacedFilesResolveAsStale) {
    // Made before the rename, so the data describes the file under its first name.
    const QByteArray bookmark = TLFileBookmark::bookmarkData(linked);
    ASSERT_FALSE(bookmark.isEmpty());
    const QString renamed = folder->filePath(QStringLiteral("linked/renamed.png"));
    ASSERT_TRUE(QFile::rename(linked.toLocalFile(), renamed));
    bool stale = false;
    // The bookmark follows the file to its new name, and the stale flag tells the caller that the
    // stored data no longer fits.
    EXPECT_EQ(TLFileBookmark::resolve(bookmark, &stale), QUrl::fromLocalFile(renamed));
    EXPECT_TRUE(stale);

    // Now the original file lives at renamed.png and a different one at the recorded path. The
    // recorded path wins, though the result is still stale.
    writeTestFile(*folder, QStringLiteral("linked/picture.png"), "another file at the old place");
    // Reset because the first resolve left it true, which would hide a missing write by the
    // second.
    stale = false;
    EXPECT_EQ(TLFileBookmark::resolve(bookmark, &stale), linked);
    EXPECT_TRUE(stale);
    EXPECT_TRUE(TLFileBookmark::resolve("damaged").isEmpty());
}

TEST_F(BookmarkCacheTest, MovingAnEntry) {
    TLSecurityScopedBookmarkCache cache(cacheURL);
    cache.attemptToReplaceCacheBookmarkForOriginalURL(linked, other, &documentA);
    EXPECT_TRUE(cache.entries().isEmpty()); // nothing cached under the old URL: nothing happens

    cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
    cache.attemptToReplaceCacheBookmarkForOriginalURL(linked, other, &documentB);
    EXPECT_FALSE(cache.entries().contains(linked));
    ASSERT_TRUE(cache.entries().contains(other));
    // Two references: documentA is carried over from the old entry and documentB is added by the
    // move.
    EXPECT_EQ(cache.entries().value(other).referencingDocuments.size(), 2);
}

TEST_F(BookmarkCacheTest, FilesItCannotUseLoadNothingAndAreKeptUntilTheFirstChange) {
    struct Case {
        const char* name;
        QByteArray contents; // written as is when set
        QVariant root;       // else this property list
        QString message;     // the start of the log line; empty: none
    };
    const QList<Case> cases = {
        {"damaged", "not a property list", {}, QStringLiteral("Error deserializing bookmark cache: ")},
        {"newer version",
         {},
         QVariantMap{{QStringLiteral("BookmarkCacheVersion"), 2}, {QStringLiteral("Bookmarks"), QVariantList{}}},
         QStringLiteral(
             "Bookmark cache version 2 greater than expected value of 1. Running newer version of application "
             "with old container?")},
        {"no version", {}, QVariantMap{{QStringLiteral("Bookmarks"), QVariantList{}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is static and keeps the texts of the previous case until it is cleared.
        LogCapture::messages().clear();
        if (!c.contents.isEmpty())
            ASSERT_TRUE(kit::FileSystem::writeAtomically(cacheURL.toLocalFile(), c.contents));
        else
            writeCacheFile(c.root);
        // Taken before the cache is built, so it shows whether loading alone alters the file.
        const QByteArray before = kit::FileSystem::readContents(cacheURL.toLocalFile());
        TLSecurityScopedBookmarkCache cache(cacheURL);
        EXPECT_TRUE(cache.entries().isEmpty());
        // A file without a version is ignored silently, unlike the damaged and the newer one.
        if (c.message.isEmpty())
            EXPECT_TRUE(LogCapture::messages().isEmpty());
        else
            EXPECT_TRUE(!LogCapture::messages().isEmpty() && LogCapture::messages().first().startsWith(c.message));
        // Twice the write delay: a load that marked the cache dirty would have replaced the file
        // by now.
        time.advance(std::chrono::seconds(10));
        EXPECT_EQ(kit::FileSystem::readContents(cacheURL.toLocalFile()), before);
        // The first real change gives up the unusable contents, and the file is rewritten with
        // version 1.
        cache.attemptToCacheBookmarkForFileURL(linked, &documentA);
        cache.flushToDisk();
        EXPECT_EQ(cacheFile().value(QStringLiteral("BookmarkCacheVersion")).toLongLong(), 1);
    }
}

TEST_F(BookmarkCacheTest, DamagedEntriesAreSkipped) {
    const QByteArray bookmark = TLFileBookmark::bookmarkData(linked);
    // An entry is a list of URL text, bookmark, access date and document references, and a
    // reference is itself a pair of URL text and bookmark. The second reference holds just the
    // number 1 and is there to be skipped.
    const QVariantList good{linked.toString(), bookmark, QDateTime::currentDateTimeUtc(),
                            QVariantList{QVariantList{documentA.fileURL().toString(), bookmark}, QVariantList{1}}};
    // Four entries with one usable: the others have text that is no file URL, two elements instead
    // of four, and a string in place of a list.
    writeCacheFile(QVariantMap{
        {QStringLiteral("BookmarkCacheVersion"), 1},
        {QStringLiteral("Bookmarks"),
         QVariantList{
             good, QVariantList{QStringLiteral("not a url"), bookmark, QDateTime::currentDateTimeUtc(), QVariantList{}},
             QVariantList{other.toString(), bookmark}, QStringLiteral("not an entry")}}});
    TLSecurityScopedBookmarkCache cache(cacheURL);
    ASSERT_EQ(cache.entries().size(), 1);
    // The damaged reference is dropped by itself; the entry and its reference to documentA
    // survive.
    EXPECT_EQ(cache.entries().value(linked).referencingDocuments.size(), 1);
}

} // namespace
