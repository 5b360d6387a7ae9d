/*
 * Checks the mapping between type identifiers and file extensions when the application declares
 * types of its own. The fixture writes the declarations to a temporary directory, loads that as a
 * bundle and makes it the main one, and the lookups then find them there. Two of the types share
 * an extension, so choosing between them depends on whether the item is a directory.
 */
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace T = kit::TypeIdentifiers;

namespace {

// The application's own declarations: a flat and a package form sharing one extension, and a type that
// claims "xml" ahead of the base identifier.
const QByteArray Info = R"({
  "CFBundleIdentifier": "org.tandrel.tests.vf",
  "UTExportedTypeDeclarations": [
    {"UTTypeIdentifier": "org.tandrel.tests.vf.doc", "UTTypeConformsTo": ["public.data"],
     "UTTypeTagSpecification": {"public.filename-extension": ["vfdoc", "vfd"]}},
    {"UTTypeIdentifier": "org.tandrel.tests.vf.doc-package", "UTTypeConformsTo": ["org.tandrel.package"],
     "UTTypeTagSpecification": {"public.filename-extension": ["vfdoc"]}}
  ],
  "UTImportedTypeDeclarations": [
    {"UTTypeIdentifier": "org.tandrel.tests.vf.xslt", "UTTypeConformsTo": ["public.xml"],
     "UTTypeTagSpecification": {"public.filename-extension": ["xml", "vfxsl"]}}
  ]
})";

class VFTypeIdentifiers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QFile file(m_root.filePath("Info.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Info);
        // Closing flushes the buffered text, so the bundle loaded next reads the whole file.
        file.close();
        kit::Error error;
        auto bundle = kit::Bundle::bundleWithPath(m_root.path(), &error);
        ASSERT_TRUE(bundle) << error.localizedDescription().toStdString();
        kit::Bundle::setMainBundle(bundle);
    }
    // The main bundle is shared by the whole process, so leaving it set would carry these
    // declarations into later tests.
    void TearDown() override { kit::Bundle::setMainBundle(nullptr); }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(VFTypeIdentifiers, PreferredExtension) {
    // The type lists "vfdoc" before "vfd", and the first one listed is preferred.
    EXPECT_EQ(VFPreferredFilenameExtensionForTypePreferringNative("org.tandrel.tests.vf.doc"), "vfdoc");
    // Identifiers match regardless of case.
    EXPECT_EQ(VFPreferredFilenameExtensionForTypePreferringNative("ORG.TANDREL.TESTS.VF.DOC"), "vfdoc");
    EXPECT_EQ(VFPreferredFilenameExtensionForTypePreferringNative(T::PNG), "png");
    EXPECT_TRUE(VFPreferredFilenameExtensionForTypePreferringNative("com.example.unknown").isEmpty());
    // A known type without an extension gives an empty string, as an unknown type does.
    EXPECT_TRUE(VFPreferredFilenameExtensionForTypePreferringNative(T::Folder).isEmpty());
}

TEST_F(VFTypeIdentifiers, TypeForExtensionPrefersTheApplicationsOwn) {
    // The optional flag says whether the item is a directory. Without it, "vfdoc" resolves to the
    // flat type, and true selects the package type. Extensions match regardless of case. An
    // extension nobody declares falls back to the general data type, or to the folder type for a
    // directory.
    const std::vector<std::tuple<QString, std::optional<bool>, QString>> cases = {
        {"vfdoc", std::nullopt, "org.tandrel.tests.vf.doc"},
        {"vfdoc", false, "org.tandrel.tests.vf.doc"},
        {"vfdoc", true, "org.tandrel.tests.vf.doc-package"},
        {"VFD", std::nullopt, "org.tandrel.tests.vf.doc"},
        {"xml", std::nullopt, "org.tandrel.tests.vf.xslt"}, // imported beats the base identifier
        {"png", std::nullopt, T::PNG},
        {"zzz", false, T::Data},
        {"zzz", true, T::Folder},
        {"", std::nullopt, T::Data},
    };
    for (const auto& [extension, isDirectory, expected] : cases)
        EXPECT_EQ(VFUTIForFileExtensionPreferringNative(extension, isDirectory), expected) << extension.toStdString();
}

TEST_F(VFTypeIdentifiers, TypeForFileURL) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A real directory with the document extension. Its name alone fits both declared types, so
    // the file system has to settle which one applies.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Plan.vfdoc"));
    QFile flat(folder.filePath("Flat.vfdoc"));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.close();

    kit::Error error;
    EXPECT_EQ(VFUTIForFileURLPreferringNative(QUrl::fromLocalFile(folder.filePath("Plan.vfdoc")), &error),
              "org.tandrel.tests.vf.doc-package");
    EXPECT_EQ(VFUTIForFileURLPreferringNative(QUrl::fromLocalFile(folder.filePath("Flat.vfdoc")), &error),
              "org.tandrel.tests.vf.doc");
    // Two successful lookups leave the error untouched.
    EXPECT_TRUE(error.isNull());
    // The extension is a known one, but the missing file still gives an empty type and an error
    // instead of a guess from the name.
    EXPECT_TRUE(VFUTIForFileURLPreferringNative(QUrl::fromLocalFile(folder.filePath("Gone.vfdoc")), &error).isEmpty());
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));
}
