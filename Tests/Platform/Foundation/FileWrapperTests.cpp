/*
 * Exercises the in-memory tree of folders, regular files and symbolic links that stands for a
 * document package, and its way to disk and back. A helper builds a sample package, writeToURL
 * puts it on disk, and plain file helpers or withURL show what arrived. Children get unique names
 * of one plain component, and a write either replaces the old item whole or leaves it alone. The
 * wrappers' own file names change only when that option is given and the write succeeds. The last
 * test covers the release of very deep trees.
 */
#include "Platform/Foundation/FileWrapper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using kit::FileWrapper;

namespace {

// Reads the disk without going through the wrappers, so a write is not checked by the code that
// made it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT returns from this helper only, not from the test that called it: the failure is
// recorded and the test carries on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// QDir counts pipes and dangling links as system entries and hides names with a leading dot unless
// asked, so both filters are needed to see everything. Sorting by name lets the result be compared
// with a fixed list.
QStringList entries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A package like a saved document: contents, a folder of previews and a relative link.
std::shared_ptr<FileWrapper> makePackage() {
    auto package = FileWrapper::directoryWithFileWrappers();
    package->addRegularFile("<outline/>", "contents.xml");
    // This folder and the link below need a preferred filename before they are added, since the
    // parent takes their key from it.
    auto previews = FileWrapper::directoryWithFileWrappers();
    previews->setPreferredFilename("previews");
    // The explicit length keeps the zero byte, where a plain C string would stop: 1 + 3 + 1 + 4 =
    // 9 bytes.
    previews->addRegularFile(QByteArray("\x89PNG\0data", 9), "preview.png");
    package->addFileWrapper(previews);
    // The destination is relative to the link's own folder, so it still resolves after the package
    // has been moved into place.
    auto link = FileWrapper::symbolicLinkWithDestination("contents.xml");
    link->setPreferredFilename("alias.xml");
    package->addFileWrapper(link);
    return package;
}

} // namespace

TEST(FileWrapper, AddsChildrenUnderUniqueNames) {
    auto folder = FileWrapper::directoryWithFileWrappers();
    EXPECT_EQ(folder->addRegularFile("1", "a.txt"), "a.txt");
    // The number goes before the extension, so the second a.txt becomes "a 2.txt" and the third "a
    // 3.txt". A name without an extension gets it at the end, as in "README 2".
    EXPECT_EQ(folder->addRegularFile("2", "a.txt"), "a 2.txt");
    EXPECT_EQ(folder->addRegularFile("3", "a.txt"), "a 3.txt");
    EXPECT_EQ(folder->addRegularFile("r", "README"), "README");
    EXPECT_EQ(folder->addRegularFile("r", "README"), "README 2");
    EXPECT_EQ(folder->fileWrapperForKey("a 2.txt")->regularFileContents(), "2");
    // Only the key is made unique; the child still remembers the name it asked for.
    EXPECT_EQ(folder->fileWrapperForKey("a 2.txt")->preferredFilename(), "a.txt");

    // Names that are not one plain component, and non-folder receivers, are refused.
    for (const QString& unsafe : {QString(), QString(".."), QString("../escape.txt"), QString("a/b")})
        EXPECT_TRUE(folder->addRegularFile("x", unsafe).isEmpty()) << unsafe.toStdString();
    auto file = FileWrapper::regularFileWithContents("x", "file.txt");
    EXPECT_TRUE(file->addRegularFile("y", "child.txt").isEmpty());
    // A folder inside itself would be a cycle of shared pointers, which is never freed, and a walk
    // down the tree would not end.
    EXPECT_TRUE(folder->addFileWrapper(folder).isEmpty());

    auto child = folder->fileWrapperForKey("README 2");
    EXPECT_EQ(folder->keyForFileWrapper(child), "README 2");
    folder->removeFileWrapper(child);
    EXPECT_FALSE(folder->fileWrappers().contains("README 2"));
    // Five files went in, three as a.txt and two as README, and one came out. The refused names
    // added nothing, so four remain.
    EXPECT_EQ(folder->fileWrappers().size(), 4);
}

TEST(FileWrapper, WritesAndReadsBackAPackageWithNameUpdating) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto package = makePackage();
    const QString target = root.filePath("Plan.tloutline");

    kit::Error error;
    ASSERT_TRUE(package->writeToURL(QUrl::fromLocalFile(target), FileWrapper::WritingWithNameUpdating, {}, &error))
        << error.localizedDescription().toStdString();
    // With name updating, the top wrapper takes the last component of the target, and the
    // children, nested ones included, take the names they were written under.
    EXPECT_EQ(package->filename(), "Plan.tloutline");
    EXPECT_EQ(package->fileWrapperForKey("previews")->fileWrapperForKey("preview.png")->filename(), "preview.png");
    EXPECT_EQ(readFile(target + "/contents.xml"), "<outline/>");
    // Qt gives an absolute target even for a relative link, so this shows only that the link
    // resolves inside the package. Its stored text is checked after reading back.
    EXPECT_EQ(QFileInfo(target + "/alias.xml").symLinkTarget(), QFileInfo(target + "/contents.xml").absoluteFilePath());
    // Nothing of the staging folder is left beside the document.
    EXPECT_EQ(entries(root.path()), QStringList{"Plan.tloutline"});

    auto read = FileWrapper::withURL(QUrl::fromLocalFile(target), FileWrapper::ReadingImmediate, &error);
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    ASSERT_TRUE(read->isDirectory());
    EXPECT_EQ(read->filename(), "Plan.tloutline");
    EXPECT_EQ(read->fileWrappers().keys(), QStringList({"alias.xml", "contents.xml", "previews"}));
    EXPECT_TRUE(read->fileWrapperForKey("alias.xml")->isSymbolicLink());
    EXPECT_EQ(read->fileWrapperForKey("alias.xml")->symbolicLinkDestination(), "contents.xml"); // kept relative
    auto preview = read->fileWrapperForKey("previews")->fileWrapperForKey("preview.png");
    ASSERT_TRUE(preview && preview->isRegularFile());
    // All nine bytes must come back, including the zero byte in the middle.
    EXPECT_EQ(preview->regularFileContents(), QByteArray("\x89PNG\0data", 9));
    EXPECT_EQ(preview->preferredFilename(), "preview.png");
}

TEST(FileWrapper, WritingWithoutNameUpdatingKeepsNames) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto file = FileWrapper::regularFileWithContents("data", "preferred.txt");
    // The URL alone decides the name on disk: the data goes to written.txt although the wrapper
    // prefers preferred.txt.
    ASSERT_TRUE(file->writeToURL(QUrl::fromLocalFile(root.filePath("written.txt"))));
    EXPECT_TRUE(file->filename().isEmpty());
    EXPECT_EQ(readFile(root.filePath("written.txt")), "data");
}

TEST(FileWrapper, ReplacesWhatIsThereWhole) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath("Doc.pkg");

    // An older package with a child the new one lacks: the child must not survive.
    ASSERT_TRUE(QDir().mkpath(target + "/stale"));
    writeFile(target + "/stale/old.txt", "old");
    writeFile(target + "/contents.xml", "old contents");
    // The atomic option is used here and the default options below; both must replace a full
    // folder whole.
    ASSERT_TRUE(makePackage()->writeToURL(QUrl::fromLocalFile(target), FileWrapper::WritingAtomic));
    EXPECT_EQ(entries(target), QStringList({"alias.xml", "contents.xml", "previews"}));
    EXPECT_EQ(readFile(target + "/contents.xml"), "<outline/>");

    // A package replaced by a flat file, and back.
    ASSERT_TRUE(FileWrapper::regularFileWithContents("flat")->writeToURL(QUrl::fromLocalFile(target)));
    EXPECT_EQ(readFile(target), "flat");
    // A plain rename can't put a folder over a file, nor a file over a folder, so each direction
    // takes more than that.
    ASSERT_TRUE(makePackage()->writeToURL(QUrl::fromLocalFile(target)));
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(entries(root.path()), QStringList{"Doc.pkg"});
}

TEST(FileWrapper, FailedWriteLeavesTheOldItemAndNames) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath("Doc.pkg");
    ASSERT_TRUE(QDir().mkpath(target));
    writeFile(target + "/contents.xml", "old contents");

    // A key from a caller's map that would write outside the package.
    auto bad =
        FileWrapper::directoryWithFileWrappers({{"fine.txt", FileWrapper::regularFileWithContents("ok")},
                                                {"../escaped.txt", FileWrapper::regularFileWithContents("escaped")}});
    kit::Error error;
    // The map's keys are accepted as they are when the folder is built, and the bad one is refused
    // only at writing. It fails the whole package, although fine.txt could have been written.
    EXPECT_FALSE(bad->writeToURL(QUrl::fromLocalFile(target), FileWrapper::WritingWithNameUpdating, {}, &error));
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown));
    EXPECT_EQ(readFile(target + "/contents.xml"), "old contents");
    EXPECT_EQ(entries(root.path()), QStringList{"Doc.pkg"});
    // Names are updated only once the whole write has succeeded, so even the child with a good key
    // keeps an empty filename.
    EXPECT_TRUE(bad->filename().isEmpty());
    EXPECT_TRUE(bad->fileWrapperForKey("fine.txt")->filename().isEmpty());

    error = {};
    EXPECT_FALSE(FileWrapper::regularFileWithContents("x")->writeToURL(
        QUrl::fromLocalFile(root.filePath("missing/a.txt")), {}, {}, &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileWriteUnknown);
    error = {};
    // Only file URLs can be written to. The error belongs to the URL domain, as no file was
    // touched.
    EXPECT_FALSE(
        FileWrapper::regularFileWithContents("x")->writeToURL(QUrl("https://example.com/a.txt"), {}, {}, &error));
    EXPECT_TRUE(error.is(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported));
}

TEST(FileWrapper, ReadingErrorsAndOtherKinds) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    kit::Error error;
    EXPECT_FALSE(FileWrapper::withURL(QUrl::fromLocalFile(root.filePath("missing")), {}, &error));
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));
    error = {};
    EXPECT_FALSE(FileWrapper::withURL(QUrl("https://example.com/"), {}, &error));
    EXPECT_TRUE(error.is(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported));

    // A pipe inside a folder is left out; a dangling link is read as a link.
    ASSERT_TRUE(QDir().mkpath(root.filePath("folder")));
    // Opening a pipe to read normally blocks until a writer comes, so a reader that tried to load
    // this one would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath("folder/pipe")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root.filePath("folder/dangling")).constData()), 0);
    writeFile(root.filePath("folder/.hidden"), "h");
    auto folder = FileWrapper::withURL(QUrl::fromLocalFile(root.filePath("folder")), {}, &error);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->fileWrappers().keys(), QStringList({".hidden", "dangling"}));
    EXPECT_EQ(folder->fileWrapperForKey("dangling")->symbolicLinkDestination(), "nowhere");

    error = {};
    // The pipe that was passed over inside the folder is an error when it is asked for directly,
    // since there is nothing else to return.
    EXPECT_FALSE(FileWrapper::withURL(QUrl::fromLocalFile(root.filePath("folder/pipe")), {}, &error));
    EXPECT_EQ(error.code(), kit::ErrorCode::FileReadUnknown);

    if (::geteuid() != 0) { // root reads everything
        writeFile(root.filePath("folder/secret"), "s");
        // With write permission alone, the owner can't read the file. Unlike the pipe, an
        // unreadable file is not left out: it fails the reading of the whole folder, so a partial
        // package is not taken for a complete one.
        QFile::setPermissions(root.filePath("folder/secret"), QFileDevice::WriteOwner);
        error = {};
        EXPECT_FALSE(FileWrapper::withURL(QUrl::fromLocalFile(root.filePath("folder")), {}, &error));
        EXPECT_EQ(error.code(), kit::ErrorCode::FileReadUnknown);
    }
}

// Folders nested far deeper than the stack has room for levels (an archive's entry name may nest thousands) are
// taken apart without one destructor per level; a folder held elsewhere keeps its children.
TEST(FileWrapper, DeeplyNestedFoldersAreReleasedWithoutRecursion) {
    auto root = FileWrapper::directoryWithFileWrappers();
    std::shared_ptr<FileWrapper> held;
    auto folder = root;
    // Each round hangs a new folder under the last one and steps into it, which gives a single
    // chain of 300000 folders below root.
    for (int level = 0; level < 300000; ++level) {
        auto child = FileWrapper::directoryWithFileWrappers();
        child->setPreferredFilename(QStringLiteral("f"));
        folder->addFileWrapper(child);
        folder = child;
        // Levels 0 to 9 will have no owner left once root goes, while this folder keeps the 299989
        // below it alive.
        if (level == 10)
            held = child;
    }
    folder->addRegularFile("leaf", QStringLiteral("leaf.txt"));
    // This is the deepest folder and its parent still owns it, so nothing is freed yet. The reset
    // of root starts the release from the top, and it has to stop at the held folder.
    folder.reset();
    root.reset();
    ASSERT_TRUE(held);
    // The held folder must still have its child. The long rest of the chain is released when held
    // goes out of scope at the end of the test.
    EXPECT_EQ(held->fileWrappers().size(), 1);
    EXPECT_TRUE(held->fileWrapperForKey(QStringLiteral("f")));
}
