/*
 * Checks how plug-in modules are found, loaded and put to use. The folder searched follows from
 * where the program lies, and modules found there register importer and exporter classes that a
 * book then uses to read and write its files. The registry is one object shared by the whole
 * process, so modules and errors from one test are still there in the next. The tests therefore
 * load the test module repeatedly without harm and compare error counts with those from before.
 */
#include "BookFixture.h"

#include "Frameworks/TLModel/TLArchivePlugin.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kLines = QStringLiteral("org.tandrel.test.lines");

// The test module is never in a folder the program loads from; each test that uses it loads it first.
void loadTestPlugIns() {
    TLPlugInRegistry::shared().loadPlugInsInFolder(QStringLiteral(TANDREL_TEST_PLUGIN_DIR));
}

void touch(const QString& path) {
    // Opening a file for writing doesn't create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}
} // namespace

TEST(TLPlugInRegistryTest, TheTestPlugInLoadsOnlyWhenATestAsksAndOnce) {
    TLPlugInRegistry& registry = TLPlugInRegistry::shared();
    registry.loadAllPlugIns();
    // Checked before the test module is loaded: the module must not lie in any folder that the
    // normal loading above searches.
    for (const QString& folder : TLPlugInRegistry::plugInFolders())
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/TLTestLinesPlugIn.so"))) << folder.toStdString();
    loadTestPlugIns();
    loadTestPlugIns(); // a second load adds nothing
    TLArchivePlugin::loadAllBundledClasses();
    int found = 0;
    // Other modules may be loaded too, so only those with this file name are counted, whatever
    // their folder.
    for (const QString& module : registry.loadedModules())
        found += module.endsWith(QStringLiteral("TLTestLinesPlugIn.so"));
    EXPECT_EQ(found, 1);
    const TLDocumentImporterClass* importer = TLDocumentImporter::classForType(kLines);
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->name, QStringLiteral("LinesImporter"));
    ASSERT_TRUE(registry.exporterClassForType(kLines));
    EXPECT_TRUE(registry.importableTypes().contains(kLines));
    // The registry knowing the type isn't enough; the book's own list of readable types must
    // include it as well.
    EXPECT_TRUE(TLBook::readableTypes().contains(kLines));
    EXPECT_FALSE(registry.exporterHelpEntries().isEmpty());
}

// An installed program loads from its own prefix only, even when that prefix lies inside a build folder; a program
// of the build tree loads from the build's folder; any other program loads nothing.
TEST(TLPlugInRegistryTest, ThePlugInFolderFollowsWhereTheProgramLies) {
    QTemporaryDir root;
    const QString build = root.filePath(QStringLiteral("build"));
    // An empty cache file is all that marks this folder as a CMake build folder.
    touch(build + QStringLiteral("/CMakeCache.txt"));
    const QString staged = build + QStringLiteral("/stage/bin");
    const QString stagedPlugIns = TLPlugInRegistry::installedPlugInFolder(staged);
    // The staged and the prefix program get their plug-in folders on disk, while elsewhere/bin is
    // made without one and must yield an empty list.
    ASSERT_TRUE(QDir().mkpath(stagedPlugIns));
    EXPECT_TRUE(stagedPlugIns.startsWith(build + QStringLiteral("/stage/")));
    const QString prefix = root.filePath(QStringLiteral("prefix/bin"));
    ASSERT_TRUE(QDir().mkpath(TLPlugInRegistry::installedPlugInFolder(prefix)));
    ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/Tests/Frameworks/TLModel")));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("elsewhere/bin"))));

    const struct {
        QString program;
        QStringList folders;
    } cases[] = {
        {staged, {stagedPlugIns}},
        {prefix, {TLPlugInRegistry::installedPlugInFolder(prefix)}},
        {build + QStringLiteral("/App"), {build + QStringLiteral("/PlugIns")}},
        {build + QStringLiteral("/Tests/Frameworks/TLModel"), {build + QStringLiteral("/PlugIns")}},
        {root.filePath(QStringLiteral("elsewhere/bin")), {}},
        {QString(), {}},
    };
    // The build's PlugIns folder is never made here and is still expected, so a program of the
    // build tree gets it whether it exists or not. The program three folders further down shows
    // that the build folder is searched for upwards.
    for (const auto& c : cases)
        EXPECT_EQ(TLPlugInRegistry::plugInFoldersForProgram(c.program), c.folders) << c.program.toStdString();
}

TEST(TLPlugInRegistryTest, ModulesWithoutTheRegistrationFunctionAreReportedNotLoaded) {
    QTemporaryDir dir;
    QFile fake(dir.filePath(QStringLiteral("libFake.so")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a library");
    fake.close();
    TLPlugInRegistry& registry = TLPlugInRegistry::shared();
    // Errors gather in the shared registry, so the test asks for one more than before and not for
    // exactly one.
    const auto before = registry.loadErrors().size();
    registry.loadPlugInsInFolder(dir.path());
    ASSERT_EQ(registry.loadErrors().size(), before + 1);
    EXPECT_EQ(registry.loadErrors().last().code(), TLModelErrorPlugInLoadFailed);
}

TEST_F(BookFixture, ImporterPlugInReadsAndExporterPlugInWrites) {
    loadTestPlugIns();
    // Starts at a value that is no real answer, so the check below proves that reading has set it.
    int behavior = -1;
    QList<std::shared_ptr<TLEditorState>> states;
    kit::Error error;
    ASSERT_TRUE(book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents("one\ntwo\n"), kLines, &behavior,
                                         &states, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    EXPECT_EQ(behavior, TLBookImportBehaviorImport);
    ASSERT_EQ(outline().rootItem()->countOfChildren(), 2);
    EXPECT_EQ(outline().rootItem()->childAtIndex(1)->displayStringForOutlineColumn(), QStringLiteral("two"));

    auto configuration = TLSaveConfiguration::initWithFileType(kLines, &error);
    ASSERT_TRUE(configuration);
    // This type isn't one of the book's own formats, so writing goes through the exporter class
    // from the plug-in. The bytes written must equal those read.
    EXPECT_FALSE(configuration->isBookFormat());
    EXPECT_FALSE(configuration->exporterClass()->needsTreeControllerNavigationForConfiguration(*configuration));
    auto wrapper = book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSaveTo, QStringLiteral("x"), nullptr,
                                                     {}, {}, &error);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->regularFileContents(), QByteArray("one\ntwo\n"));

    // The importer wants a single file, so a folder has to fail with an import error. The results
    // that aren't needed are passed as null.
    EXPECT_FALSE(book.readFromFileWrapper(kit::FileWrapper::directoryWithFileWrappers(), kLines, nullptr, nullptr,
                                          nullptr, &error));
    EXPECT_EQ(error.code(), TLModelErrorImportFailed);
}

TEST(TLSaveConfigurationTest, BookFormatsNeedNoTreeController) {
    // Goes through whatever types the book says it can write, so a newly added format is covered
    // without changing the test.
    for (const QString& type : TLBook::writableTypes()) {
        auto configuration = TLSaveConfiguration::initWithFileType(type);
        ASSERT_TRUE(configuration) << type.toStdString();
        EXPECT_TRUE(configuration->isBookFormat());
        EXPECT_FALSE(
            configuration->exporterClass()->needsExportItemTreeControllerNavigationForConfiguration(*configuration));
    }
}
