#include "BookFixture.h"

#include "Frameworks/TLModel/TLArchivePlugin.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"

namespace {
const QString kLines = QStringLiteral("org.tandrel.test.lines");
}

TEST(TLPlugInRegistryTest, FindsTheTestPlugInOfTheBuildFolderOnce) {
    TLPlugInRegistry& registry = TLPlugInRegistry::shared();
    registry.loadAllPlugIns();
    TLArchivePlugin::loadAllBundledClasses(); // a second load adds nothing
    int found = 0;
    for (const QString& module : registry.loadedModules())
        found += module.endsWith(QStringLiteral("TLTestLinesPlugIn.so"));
    EXPECT_EQ(found, 1);
    const TLDocumentImporterClass* importer = TLDocumentImporter::classForType(kLines);
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->name, QStringLiteral("LinesImporter"));
    ASSERT_TRUE(registry.exporterClassForType(kLines));
    EXPECT_TRUE(registry.importableTypes().contains(kLines));
    EXPECT_TRUE(TLBook::readableTypes().contains(kLines));
    EXPECT_FALSE(registry.exporterHelpEntries().isEmpty());
}

TEST(TLPlugInRegistryTest, ModulesWithoutTheRegistrationFunctionAreReportedNotLoaded) {
    QTemporaryDir dir;
    QFile fake(dir.filePath(QStringLiteral("libFake.so")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a library");
    fake.close();
    TLPlugInRegistry& registry = TLPlugInRegistry::shared();
    const auto before = registry.loadErrors().size();
    registry.loadPlugInsInFolder(dir.path());
    ASSERT_EQ(registry.loadErrors().size(), before + 1);
    EXPECT_EQ(registry.loadErrors().last().code(), TLModelErrorPlugInLoadFailed);
}

TEST_F(BookFixture, ImporterPlugInReadsAndExporterPlugInWrites) {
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
    EXPECT_FALSE(configuration->isBookFormat());
    EXPECT_FALSE(configuration->exporterClass()->needsTreeControllerNavigationForConfiguration(*configuration));
    auto wrapper = book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSaveTo, QStringLiteral("x"), nullptr,
                                                     {}, {}, &error);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->regularFileContents(), QByteArray("one\ntwo\n"));

    EXPECT_FALSE(book.readFromFileWrapper(kit::FileWrapper::directoryWithFileWrappers(), kLines, nullptr, nullptr,
                                          nullptr, &error));
    EXPECT_EQ(error.code(), TLModelErrorImportFailed);
}

TEST(TLSaveConfigurationTest, BookFormatsNeedNoTreeController) {
    for (const QString& type : TLBook::writableTypes()) {
        auto configuration = TLSaveConfiguration::initWithFileType(type);
        ASSERT_TRUE(configuration) << type.toStdString();
        EXPECT_TRUE(configuration->isBookFormat());
        EXPECT_FALSE(
            configuration->exporterClass()->needsExportItemTreeControllerNavigationForConfiguration(*configuration));
    }
}
