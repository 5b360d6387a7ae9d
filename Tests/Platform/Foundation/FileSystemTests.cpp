/*
 * Runs the file system helpers on real temporary folders and checks both what ends up on disk and
 * which error comes back. Many results are looked at with plain Qt calls or stat, so that a helper
 * does not have to vouch for itself. The steps of a test build on each other's files and share one
 * error object, so their order matters. The last test makes folders that look like abandoned
 * staging folders and then asks for a new one, since that call is what sets off the removal.
 */
#include "Platform/Foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

using kit::FileSystem;

namespace {

// A file that can't be opened gives a marker text instead of empty bytes, so a missing file can't
// pass for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Points an environment variable elsewhere for one test.
class EnvironmentScope {
public:
    // The name is kept as a bare pointer, so it must outlive the scope, as a literal does. The old
    // value is read in the initialiser list, before the body overwrites it.
    EnvironmentScope(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    // Runs even when a failed ASSERT leaves the test early, because that is a plain return.
    ~EnvironmentScope() { qputenv(m_name, m_old); }

private:
    const char* m_name;
    QByteArray m_old;
};

} // namespace

TEST(FileSystem, AtomicWriteAndRead) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath("LinkedAttachmentLocations.plist");
    kit::Error error;
    ASSERT_TRUE(FileSystem::writeAtomically(path, "first", &error));
    ASSERT_TRUE(FileSystem::writeAtomically(path, "second", &error));
    EXPECT_EQ(FileSystem::readContents(path, &error), "second");
    // Hidden files are listed too, so a temporary file left by either of the two writes would show
    // up as an extra entry.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"LinkedAttachmentLocations.plist"});

    // The parent folder is missing and the write does not create it. The error must name the full
    // path that failed.
    EXPECT_FALSE(FileSystem::writeAtomically(root.filePath("missing/a.plist"), "x", &error));
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown));
    EXPECT_EQ(error.userInfo().value(kit::FilePathErrorKey).toString(), root.filePath("missing/a.plist"));

    // Cleared so that the next check can't pass on the error left by the step before.
    error = {};
    EXPECT_TRUE(FileSystem::readContents(root.filePath("missing.plist"), &error).isEmpty());
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));
    error = {};
    // The path exists but is a folder, so the code is the unknown read error and not the one for a
    // missing file.
    EXPECT_TRUE(FileSystem::readContents(root.path(), &error).isEmpty());
    EXPECT_EQ(error.code(), kit::ErrorCode::FileReadUnknown);
}

TEST(FileSystem, FoldersMovesAndReplacement) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    kit::Error error;
    // The last component is the file's own name; what has to exist afterwards is its parent,
    // a/b/c.
    ASSERT_TRUE(FileSystem::createPathToFile(root.filePath("a/b/c/file.txt"), &error));
    bool isDirectory = false;
    EXPECT_TRUE(FileSystem::fileExists(root.filePath("a/b/c"), &isDirectory));
    EXPECT_TRUE(isDirectory);
    ASSERT_TRUE(FileSystem::writeAtomically(root.filePath("a/file"), "f"));
    // A regular file already has this name, so no folder can be made there.
    EXPECT_FALSE(FileSystem::createDirectory(root.filePath("a/file"), &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileWriteUnknown);

    // A move never replaces what is at the destination.
    ASSERT_TRUE(FileSystem::writeAtomically(root.filePath("b"), "b"));
    EXPECT_FALSE(FileSystem::moveItem(root.filePath("a/file"), root.filePath("b"), &error));
    EXPECT_EQ(readFile(root.filePath("b")), "b");
    EXPECT_TRUE(FileSystem::moveItem(root.filePath("a/file"), root.filePath("moved"), &error));
    EXPECT_EQ(readFile(root.filePath("moved")), "f");

    // Replacing a full folder with another puts the new one in place and removes the old.
    ASSERT_TRUE(FileSystem::writeAtomically(root.filePath("a/b/old.txt"), "old"));
    // The staging folder must lie beside the item, here directly in root. A sibling is normally on
    // the same file system, where a rename is enough and nothing has to be copied.
    auto staging = FileSystem::itemReplacementDirectory(root.filePath("a"), &error);
    ASSERT_TRUE(staging);
    EXPECT_EQ(QFileInfo(staging->path()).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
    ASSERT_TRUE(QDir().mkpath(staging->filePath("a")));
    ASSERT_TRUE(FileSystem::writeAtomically(staging->filePath("a/new.txt"), "new"));
    ASSERT_TRUE(FileSystem::replaceItem(root.filePath("a"), staging->filePath("a"), &error))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(QDir(root.filePath("a")).entryList(QDir::Files), QStringList{"new.txt"});
    // The staged folder was moved into place, not copied, so nothing is left where it was.
    EXPECT_FALSE(FileSystem::fileExists(staging->filePath("a")));
    // The path is copied out first because staging is empty after the reset. Destroying the holder
    // removes the folder from disk.
    const QString stagingPath = staging->path();
    staging.reset();
    EXPECT_FALSE(FileSystem::fileExists(stagingPath));

    EXPECT_TRUE(FileSystem::removeItem(root.filePath("a"), &error));
    // A second removal finds nothing and reports that as an error; an item already absent does not
    // count as removed.
    EXPECT_FALSE(FileSystem::removeItem(root.filePath("a"), &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileNoSuchFile);
}

TEST(FileSystem, TemporaryDirectoriesAreFreshAndPrivate) {
    kit::Error error;
    auto first = kit::TemporaryDirectory::make({}, "tandrel-test", &error);
    auto second = kit::TemporaryDirectory::make({}, "tandrel-test", &error);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(first->path()).constData(), &status), 0);
    // The mask keeps the nine permission bits and drops the file type. 0700 gives access to the
    // owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const QString path = first->path();
    // With automatic removal off, the folder outlives its object, so the test has to delete it by
    // hand.
    first->setAutoRemove(false);
    first.reset();
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir(path).removeRecursively();

    EXPECT_FALSE(kit::TemporaryDirectory::make("/nonexistent/parent", {}, &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileWriteUnknown);
    // The name must be a single component: one with a slash is refused, even though the parent is
    // the default one.
    EXPECT_FALSE(kit::TemporaryDirectory::make({}, "a/b", &error));
}

TEST(FileSystem, StandardFoldersAreMadeOnDemand) {
    kit::Error error;
    const QString support = FileSystem::applicationSupportDirectory(&error);
    // The expected paths come from the environment and are not set here, so whatever runs the
    // tests must set the XDG variables first.
    EXPECT_EQ(support, qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_EQ(FileSystem::cachesDirectory(&error), qEnvironmentVariable("XDG_CACHE_HOME"));
    EXPECT_TRUE(QFileInfo(FileSystem::documentsDirectory(&error)).isDir());
    const QString state = FileSystem::stateDirectory(&error);
    EXPECT_TRUE(state.startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    EXPECT_TRUE(QFileInfo(state).isDir());

    // A file where the folder should be gives an error, not a half-made path.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(FileSystem::writeAtomically(root.filePath("blocker"), "x"));
    // The cache folder would lie below a regular file, so making it must fail. The variable gets
    // its old value back when this object goes out of scope at the end of the test.
    EnvironmentScope cache("XDG_CACHE_HOME", QFile::encodeName(root.filePath("blocker/cache")));
    error = {};
    EXPECT_TRUE(FileSystem::cachesDirectory(&error).isEmpty());
    EXPECT_EQ(error.code(), kit::ErrorCode::FileWriteUnknown);
}

namespace {

// A folder beside the document as a save killed part-way leaves it: holding the given items, last changed long ago
// unless fresh.
QString leftover(const QString& parent, const QString& name, const QStringList& items, bool fresh = false) {
    const QString folder = parent + u'/' + name;
    QDir().mkpath(folder);
    // Each item becomes a folder with another inside, so clearing a leftover takes a recursive
    // delete.
    for (const QString& item : items)
        QDir().mkpath(folder + u'/' + item + QStringLiteral("/contents"));
    if (!fresh) {
        // The times are set last, because making items inside the folder updates its modification
        // time. Both access and modification time go back 3600 seconds, which is one hour.
        const timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        ::utimes(QFile::encodeName(folder).constData(), old);
    }
    return folder;
}

} // namespace

// Before each write beside a document, what earlier writes of that document left behind is removed; anything else
// that looks alike (another document's, a write still going on, a folder holding more, another name) stays.
TEST(FileSystem, LeftoversOfKilledWritesOfTheDocumentAreRemoved) {
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("Plan.tloutline"));
    // The one folder that meets every condition: the dotted prefix, an ending of six characters,
    // the document's name as its only item, and an old modification time.
    const QString ours = leftover(dir.path(), QStringLiteral(".tandrel-replace-Ab12Cd"), {"Plan.tloutline"});
    // Each of these differs from the removable folder in one respect. In order: another document's
    // name, a fresh time, an extra item, an ending of five characters instead of six, and no
    // leading dot.
    const QStringList kept = {
        leftover(dir.path(), QStringLiteral(".tandrel-replace-Ef34Gh"), {"Other.tloutline"}),
        leftover(dir.path(), QStringLiteral(".tandrel-replace-Ij56Kl"), {"Plan.tloutline"}, true),
        leftover(dir.path(), QStringLiteral(".tandrel-replace-Mn78Op"), {"Plan.tloutline", "Notes"}),
        leftover(dir.path(), QStringLiteral(".tandrel-replace-short"), {"Plan.tloutline"}),
        leftover(dir.path(), QStringLiteral("tandrel-replace-Qr90St"), {"Plan.tloutline"}),
    };
    // The clean-up happens inside this call, before the new staging folder is handed back.
    auto staging = kit::FileSystem::itemReplacementDirectory(document);
    ASSERT_TRUE(staging);
    EXPECT_FALSE(QFileInfo::exists(ours));
    for (const QString& folder : kept)
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}
