// The registry loads the file-type modules of the build and finds their classes, which then work against the
// host's model.
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemPasteboardImporter.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSBookmarkPasteboardType.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibrary>

namespace {

// The setup runs once, before the first test of the suite, and the tests then share the modules
// held by the process-wide registry.
class FileTypesPlugInTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TLUTI::registerTypes();
        // Loaded first with every symbol bound, so that one the host lacks fails here rather than at its first call.
        for (const QString& name :
             {QStringLiteral("TextFormats"), QStringLiteral("BravikBookmarks"), QStringLiteral("MOREFormat")}) {
            // value(0) yields an empty string when there is no plug-in folder, so the load fails
            // and is recorded instead of asserting on an empty list. The name carries no prefix or
            // suffix because QLibrary tries those of the platform.
            QLibrary library(TLPlugInRegistry::plugInFolders().value(0) + u'/' + name);
            // Must be set before load(), since the hints act at the moment the library is opened.
            library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (!library.load())
                bindErrors << library.errorString();
            // Loaded modules stay for the process (the registry loads them again below); the object goes.
        }
        // Comes after the loop above, so the strict binding happens first and its failures are
        // already noted when the registry opens the same modules.
        TLPlugInRegistry::shared().loadAllPlugIns();
    }
    // Static because the suite setup is static. Failures are gathered here so that one test can
    // report them together, one to a line, instead of stopping at the first.
    static inline QStringList bindErrors;
};

TEST_F(FileTypesPlugInTest, ModulesNeedNothingTheHostLacks) {
    EXPECT_TRUE(bindErrors.isEmpty()) << bindErrors.join(u'\n').toStdString();
}

TEST_F(FileTypesPlugInTest, LoadsBothModulesWithoutErrors) {
    QStringList names;
    // completeBaseName() drops the folder and the last suffix, and contains() on a string list
    // compares whole names. A module file called "libTextFormats.so" would therefore not match
    // "TextFormats".
    for (const QString& path : TLPlugInRegistry::shared().loadedModules())
        names << QFileInfo(path).completeBaseName();
    EXPECT_TRUE(names.contains(QStringLiteral("TextFormats"))) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("BravikBookmarks"))) << names.join(u' ').toStdString();
    // Load errors are matched by the path they carry, so a failure of some other module in the
    // folder does not fail this test.
    for (const kit::Error& error : TLPlugInRegistry::shared().loadErrors()) {
        const QString path = error.userInfo().value(kit::FilePathErrorKey).toString();
        EXPECT_FALSE(path.contains(QStringLiteral("TextFormats")) || path.contains(QStringLiteral("BravikBookmarks")))
            << error.localizedFailureReason().toStdString();
    }
}

TEST_F(FileTypesPlugInTest, FindsTheClassesByType) {
    // Each lookup is asserted before its name is read, because a type without a class would give a
    // null pointer.
    const TLDocumentImporterClass* file = TLDocumentImporter::classForType(kit::TypeIdentifiers::PlainText);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, QStringLiteral("com_veskgroup_Tandrel_FileType_Text_Importer"));
    const TLItemPasteboardImporterClass* text = TLItemPasteboardImporter::classForType(kit::PasteboardType::HTML);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name, QStringLiteral("com_veskgroup_Tandrel_Pasteboard_Text_Importer"));
    const TLItemPasteboardImporterClass* bookmarks =
        TLItemPasteboardImporter::classForType(BVDictionaryBookmarkPasteboardType);
    ASSERT_TRUE(bookmarks);
    EXPECT_EQ(bookmarks->name, QStringLiteral("com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer"));
}

TEST_F(FileTypesPlugInTest, LoadedClassesImportIntoTheHostsModel) {
    TLOutline outline;
    const TLDocumentImporterClass* file = TLDocumentImporter::classForType(kit::TypeIdentifiers::PlainText);
    ASSERT_TRUE(file);
    // The tab inside the first line separates two cells, while the tab that starts the second line
    // makes "child" one level deeper. That gives one top row with the cells "a" and "b" and a
    // single child.
    auto importer = file->make(kit::TypeIdentifiers::PlainText,
                               kit::FileWrapper::regularFileWithContents("a\tb\n\tchild"), &outline);
    ASSERT_TRUE(importer->performImport(nullptr));
    ASSERT_EQ(outline.rootItem()->countOfChildren(), 1);
    TLItem* top = outline.rootItem()->childAtIndex(0);
    EXPECT_EQ(top->displayStringForOutlineColumn(), QStringLiteral("a"));
    EXPECT_EQ(top->displayStringForColumn(outline.baseSchema()->lastColumn()), QStringLiteral("b"));
    ASSERT_EQ(top->countOfChildren(), 1);
    EXPECT_EQ(top->childAtIndex(0)->displayStringForOutlineColumn(), QStringLiteral("child"));

    kit::Pasteboard pasteboard(QStringLiteral("FileTypesPlugInTest"));
    pasteboard.declareTypes({BVDictionaryBookmarkPasteboardType}, nullptr);
    // The pasteboard is given the list as values here, where the importer's own tests hand it
    // encoded bytes.
    pasteboard.setPropertyList(QVariantList{QVariantMap{{"label", "site"}, {"address", "https://example.org"}}},
                               BVDictionaryBookmarkPasteboardType);
    TLEditorState editorState;
    // Index 0 places the bookmark before the row imported above, so "site" is looked up as the
    // first child afterwards.
    auto paste = TLItemPasteboardImporter::classForType(BVDictionaryBookmarkPasteboardType)
                     ->make({BVDictionaryBookmarkPasteboardType, outline.rootItem(), 0, &editorState, 1, nullptr});
    ASSERT_TRUE(paste->importFromPasteboard(pasteboard, nullptr));
    EXPECT_EQ(outline.rootItem()->childAtIndex(0)->displayStringForOutlineColumn(), QStringLiteral("site"));
}

} // namespace
