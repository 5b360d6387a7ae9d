// An install into a temporary prefix, as a user or a packager makes it: what lands there, that the installed
// program finds its plug-ins without the build tree, and that the desktop's tools accept its entries.
#include "Frameworks/TLModel/TLBookArchive.h"
#include "Platform/Foundation/FileWrapper.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Used in two places: cmake reads the install rules from this folder, and the search for leaked
// paths looks for the same text in the installed binaries.
const QString binaryDir = QStringLiteral(TANDREL_BINARY_DIR);

// The status stays -1 unless the program ended by itself, so a comparison with any real exit code
// fails after a crash, a timeout or a failed start.
struct ProcessResult {
    int status = -1;
    QString output;
};

// Runs a program to its end and blocks the test meanwhile. The default environment is the test's
// own; callers that need a variable set pass a changed copy of it.
ProcessResult run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // Both streams end up in one text, so error messages show in the failure output, and an empty
    // output means that nothing was written to either stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The limit is 300000 ms, five minutes. waitForFinished() also returns false when the program
    // could not be started, and a crash still counts as finished, which is why the exit status is
    // checked as well.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromLocal8Bit(process.readAll())};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// Installs through cmake's own install mode, so the tests take the path a user takes. Stripping
// drops symbols and debug information, which can carry source paths into the binaries.
ProcessResult install(const QString& prefix,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    return run(QStringLiteral(TANDREL_CMAKE_COMMAND),
               {QStringLiteral("--install"), binaryDir, QStringLiteral("--prefix"), prefix, QStringLiteral("--strip")},
               environment);
}

// ASSERT_TRUE returns from this helper only, which must be void for it. The calling test is marked
// as failed but goes on.
void write(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// A file that cannot be opened reads as empty bytes, the same as a file with nothing in it.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one-file form: a zip whose entries sort before "contents.xml" must not come first.
QByteArray oneFileDocument() {
    auto package = kit::FileWrapper::directoryWithFileWrappers();
    auto first = kit::FileWrapper::regularFileWithContents("attachment");
    // The name comes before "contents.xml" when sorted ('A' before 'c'), and the entry is also
    // added first, so neither sorting nor insertion order would put the contents at the front.
    first->setPreferredFilename(QStringLiteral("Attachment.txt"));
    package->addFileWrapper(first);
    auto contents = kit::FileWrapper::regularFileWithContents(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><outline version=\"2\"><root/></outline>");
    contents->setPreferredFilename(QStringLiteral("contents.xml"));
    package->addFileWrapper(contents);
    return TLBookArchive::zipData(*package);
}

TEST(InstallTest, AnInstalledTreeStandsOnItsOwn) {
    // The folder and all in it are deleted when this object goes out of scope, so it must outlive
    // every process run below.
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("prefix"));
    const ProcessResult installed = install(prefix);
    // All later checks look at the installed tree, so there is no point in going on after a failed
    // install.
    ASSERT_EQ(installed.status, 0) << installed.output.toStdString();

    // Every part the desktop needs, and the caches the install updated.
    const QString bin = prefix + u'/' + QStringLiteral(TANDREL_INSTALL_BINDIR);
    const QString plugIns = prefix + u'/' + QStringLiteral(TANDREL_INSTALL_PLUGIN_DIR);
    QStringList expected = {
        bin + QStringLiteral("/tandrel"),
        bin + QStringLiteral("/tandrel-script"),
        bin + QStringLiteral("/tandrel-thumbnailer"),
        bin + QStringLiteral("/tandrel-metadata"),
        plugIns + QStringLiteral("/TextFormats.so"),
        plugIns + QStringLiteral("/BravikBookmarks.so"),
        plugIns + QStringLiteral("/MOREFormat.so"),
        prefix + QStringLiteral("/share/applications/tandrel.desktop"),
        prefix + QStringLiteral("/share/thumbnailers/tandrel.thumbnailer"),
        prefix + QStringLiteral("/share/mime/packages/tandrel.xml"),
        prefix + QStringLiteral("/share/mime/mime.cache"),
        prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/tandrel.svg"),
        prefix + QStringLiteral("/share/icons/hicolor/scalable/mimetypes/tandrel-document.svg"),
    };
    for (const QString& path : expected)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        for (const QString& icon : {QStringLiteral("apps/tandrel"), QStringLiteral("mimetypes/tandrel-document")}) {
            // Each arg() call fills the lowest marker left, and %2 occurs twice, so size 16 gives
            // ".../hicolor/16x16/apps/tandrel.png".
            const QString path = QStringLiteral("%1/share/icons/hicolor/%2x%2/%3.png").arg(prefix).arg(size).arg(icon);
            // An image that is missing or cannot be read is null and has the size 0x0, so this one
            // check covers presence, format and dimensions.
            EXPECT_EQ(QImage(path).size(), QSize(size, size)) << path.toStdString();
        }
    }

    // No test module, and no program or module that names the build tree.
    const QByteArray buildPath = binaryDir.toUtf8();
    for (QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        EXPECT_FALSE(it.fileName().contains(QStringLiteral("Test"))) << path.toStdString();
        const QByteArray contents = read(path);
        // The literal is split because a hex escape takes every hex digit that follows, and 'E' is
        // one. The four bytes mark an ELF binary, which limits the path search to programs and
        // modules.
        if (contents.startsWith("\x7f"
                                "ELF")) {
            EXPECT_FALSE(contents.contains(buildPath)) << path.toStdString();
        }
    }

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing tool fails the test instead of skipping it, so the desktop entry cannot go
    // unchecked unnoticed.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing (desktop-file-utils)";
    const ProcessResult validated = run(validator, {prefix + QStringLiteral("/share/applications/tandrel.desktop")});
    EXPECT_EQ(validated.status, 0) << validated.output.toStdString();
    // The validator can print hints and still exit with 0, so the output must be empty too.
    EXPECT_TRUE(validated.output.isEmpty()) << validated.output.toStdString();

    // A program in the prefix's bin folder loads the installed modules and nothing of the build tree.
    const QString probe = bin + QStringLiteral("/tandrel-install-probe");
    // The probe has to lie beside the installed programs to be placed as they are. It is copied
    // after the walk over the tree, which would otherwise examine the probe as well. QFile::copy()
    // never overwrites, so a file already there under that name also fails here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TANDREL_INSTALL_PROBE), probe));
    const QString text = root.filePath(QStringLiteral("rows.txt"));
    // Three lines but two top-level rows: the tab puts "child" under "one", and the probe counts
    // only the root's direct children, hence "rows 2" below.
    write(text, "one\n\tchild\ntwo\n");
    const ProcessResult imported = run(probe, {QStringLiteral("import"), text});
    ASSERT_EQ(imported.status, 0) << imported.output.toStdString();
    int modules = 0;
    for (const QString& line : imported.output.split(u'\n')) {
        if (!line.startsWith(QStringLiteral("module ")))
            continue;
        ++modules;
        // "module " has seven characters, so mid(7) is the bare path. The added slash keeps a
        // sibling folder whose name merely starts the same from matching.
        EXPECT_TRUE(line.mid(7).startsWith(plugIns + u'/')) << line.toStdString();
    }
    // The three plug-ins from the expected list. Together with the path check in the loop, this
    // rules out both a missing module and an extra one from elsewhere.
    EXPECT_EQ(modules, 3) << imported.output.toStdString();
    EXPECT_TRUE(imported.output.contains(QStringLiteral("rows 2\n"))) << imported.output.toStdString();

    // The desktop's MIME database with the prefix in its search path tells our files apart, by name and by contents.
    const QByteArray document = oneFileDocument();
    ASSERT_FALSE(document.isEmpty());
    const QStringList files = {root.filePath(QStringLiteral("a.tloutline")),
                               root.filePath(QStringLiteral("a.tltemplate")), root.filePath(QStringLiteral("unnamed")),
                               root.filePath(QStringLiteral("list.opml"))};
    // The first three files hold the same bytes. Two are told apart by their extensions alone,
    // while "unnamed" has none and can only be known by its contents.
    write(files[0], document);
    write(files[1], document);
    write(files[2], document);
    write(files[3], "<?xml version=\"1.0\"?><opml version=\"2.0\"><body/></opml>");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The prefix comes first in the search path, and /usr/share adds the system's own types.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share:/usr/share"));
    const QString byName = "application/x-tandrel-outline tandrel-document\n"
                           "application/x-tandrel-template tandrel-document\n";
    const ProcessResult named = run(probe, {QStringLiteral("mime"), files[0], files[1]}, environment);
    EXPECT_EQ(named.output.toStdString(), byName.toStdString());
    // By contents, from the XML itself (Qt 6.4's reader of several binary caches lets the plain zip type win).
    environment.insert(QStringLiteral("QT_NO_MIME_CACHE"), QStringLiteral("1"));
    // The probe prints one line per file in the order given, so the two lines from the check by
    // name must come out again, followed by those for "unnamed" and "list.opml".
    const ProcessResult types = run(probe, QStringList{QStringLiteral("mime")} + files, environment);
    ASSERT_EQ(types.status, 0) << types.output.toStdString();
    EXPECT_EQ(types.output.toStdString(), (byName + "application/x-tandrel-outline tandrel-document\n"
                                                    "text/x-opml+xml text-x-opml+xml\n")
                                              .toStdString());
}

// Packagers stage the install (DESTDIR): the files land under the stage, and the desktop's caches are left alone.
TEST(InstallTest, AStagedInstallUpdatesNoDatabase) {
    QTemporaryDir root;
    const QString stage = root.filePath(QStringLiteral("stage"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // cmake puts DESTDIR in front of the prefix, so an install to /usr writes to <stage>/usr and
    // leaves the real /usr alone.
    environment.insert(QStringLiteral("DESTDIR"), stage);
    const ProcessResult installed = install(QStringLiteral("/usr"), environment);
    ASSERT_EQ(installed.status, 0) << installed.output.toStdString();
    EXPECT_TRUE(QFileInfo(stage + QStringLiteral("/usr/share/mime/packages/tandrel.xml")).isFile());
    EXPECT_TRUE(QFileInfo(stage + QStringLiteral("/usr/share/applications/tandrel.desktop")).isFile());
    // The two source files were found just above, so a missing cache means that it was not built,
    // not that nothing was installed.
    EXPECT_FALSE(QFileInfo::exists(stage + QStringLiteral("/usr/share/mime/mime.cache")));
    EXPECT_FALSE(QFileInfo::exists(stage + QStringLiteral("/usr/share/applications/mimeinfo.cache")));
}

} // namespace
