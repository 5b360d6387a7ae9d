/*
 * Checks string helpers that take file paths apart and put them together. One parameterized test
 * runs a table of input and expected output; separate tests cover the home folder, splitting and
 * joining, and which names are accepted as plain filenames. The expected results are worked out on
 * the text, so the paths in the table need not exist on disk.
 */
#include "Platform/Foundation/Paths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace Paths = kit::Paths;

namespace {

// One call and its answer. The operation takes a single string, so helpers with a second argument
// are wrapped in a lambda that fixes it. The name only labels failures and may repeat.
struct PathCase {
    const char* name;
    std::function<QString(const QString&)> operation;
    QString input;
    QString expected;
};

} // namespace

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, Answer) {
    const PathCase& c = GetParam();
    EXPECT_EQ(c.operation(c.input), c.expected) << c.name << "(" << c.input.toStdString() << ")";
}

// Edge cases to keep: a trailing slash is ignored, so "/a/b/" ends in "b"; the root is its own
// last component and its own parent; a leading dot, a final dot or a dot in a folder name starts
// no extension. An empty extension, or one with a slash, leaves the path unchanged, as does adding
// one to the root. Appending joins with exactly one slash, and none after an empty path.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathHelpers,
    ::testing::Values(
        PathCase{"last", Paths::lastPathComponent, "/a/b.txt", "b.txt"},
        PathCase{"last", Paths::lastPathComponent, "/a/b/", "b"}, PathCase{"last", Paths::lastPathComponent, "/", "/"},
        PathCase{"last", Paths::lastPathComponent, "name", "name"},
        PathCase{"deleteLast", Paths::deletingLastPathComponent, "/a/b.txt", "/a"},
        PathCase{"deleteLast", Paths::deletingLastPathComponent, "/a", "/"},
        PathCase{"deleteLast", Paths::deletingLastPathComponent, "/", "/"},
        PathCase{"deleteLast", Paths::deletingLastPathComponent, "name", ""},
        PathCase{"extension", Paths::pathExtension, "/a/Plan.tloutline", "tloutline"},
        PathCase{"extension", Paths::pathExtension, "/a.b/Plan", ""},
        PathCase{"extension", Paths::pathExtension, "/a/.hidden", ""},
        PathCase{"extension", Paths::pathExtension, "archive.tar.gz", "gz"},
        PathCase{"extension", Paths::pathExtension, "name.", ""},
        PathCase{"deleteExtension", Paths::deletingPathExtension, "/a/Plan.tl3", "/a/Plan"},
        PathCase{"deleteExtension", Paths::deletingPathExtension, "/a.b/Plan", "/a.b/Plan"},
        PathCase{"deleteExtension", Paths::deletingPathExtension, "Pkg.tloutline/", "Pkg"},
        PathCase{"addExtension", [](const QString& p) { return Paths::appendingPathExtension(p, "opml"); }, "/a/Plan",
                 "/a/Plan.opml"},
        PathCase{"addExtension", [](const QString& p) { return Paths::appendingPathExtension(p, "opml"); }, "/", "/"},
        PathCase{"addExtension", [](const QString& p) { return Paths::appendingPathExtension(p, ""); }, "/a/Plan",
                 "/a/Plan"},
        PathCase{"addExtension", [](const QString& p) { return Paths::appendingPathExtension(p, "x/y"); }, "/a/Plan",
                 "/a/Plan"},
        PathCase{"append", [](const QString& p) { return Paths::appendingPathComponent(p, "c"); }, "/a/b/", "/a/b/c"},
        PathCase{"append", [](const QString& p) { return Paths::appendingPathComponent(p, "/c"); }, "/", "/c"},
        PathCase{"append", [](const QString& p) { return Paths::appendingPathComponent(p, "c"); }, "", "c"},
        PathCase{"expand", Paths::expandingTilde, "/no/tilde", "/no/tilde"},
        PathCase{"expand", Paths::expandingTilde, "~nosuchuser-xyz/a", "~nosuchuser-xyz/a"},
        PathCase{"abbreviate", Paths::abbreviatingWithTilde, "/elsewhere/a", "/elsewhere/a"}));

TEST(Paths, TildeUsesTheHomeFolder) {
    // Read at run time, so the expectations hold for whichever user runs the tests.
    const QString home = QDir::homePath();
    EXPECT_EQ(Paths::expandingTilde("~"), home);
    EXPECT_EQ(Paths::expandingTilde("~/Documents/a.txt"), home + "/Documents/a.txt");
    EXPECT_EQ(Paths::abbreviatingWithTilde(home + "/Documents/a.txt"), "~/Documents/a.txt");
    EXPECT_EQ(Paths::abbreviatingWithTilde(home), "~");
    // A sibling whose name starts like the home folder is not inside it.
    EXPECT_EQ(Paths::abbreviatingWithTilde(home + "x/a"), home + "x/a");
    EXPECT_EQ(Paths::expandingTilde(Paths::abbreviatingWithTilde(home + "/a/b")), home + "/a/b");
}

TEST(Paths, ComponentsRoundTrip) {
    // The leading slash becomes a component of its own, which tells absolute from relative paths.
    // Doubled and trailing slashes vanish, so "/a//b/" would be rebuilt as "/a/b".
    EXPECT_EQ(Paths::pathComponents("/a//b/"), QStringList({"/", "a", "b"}));
    EXPECT_EQ(Paths::pathComponents("a/b"), QStringList({"a", "b"}));
    // The root component already supplies its slash, so joining must not add another after it.
    EXPECT_EQ(Paths::pathWithComponents({"/", "a", "b"}), "/a/b");
    EXPECT_EQ(Paths::pathWithComponents(Paths::pathComponents("/x/y/z.txt")), "/x/y/z.txt");
    EXPECT_EQ(Paths::pathWithComponents({}), "");
}

TEST(Paths, SafeFilenames) {
    // Three dots form an ordinary name; only "." and ".." have a special meaning in paths.
    for (const char* name : {"a.txt", "with space", ".hidden", "..."})
        EXPECT_TRUE(Paths::isSafeFilename(QString::fromUtf8(name))) << name;
    // The last entry is a string of one null character, a different case from the empty string at
    // the start. A slash anywhere, in front or in the middle, is enough for refusal.
    for (const QString& name :
         {QString(), QString("."), QString(".."), QString("a/b"), QString("/abs"), QString(QChar(0))})
        EXPECT_FALSE(Paths::isSafeFilename(name)) << name.toStdString();
}
