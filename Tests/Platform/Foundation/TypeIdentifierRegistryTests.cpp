/*
 * Checks how types are found and related: conformance along declared parents, lookup by filename
 * extension and MIME type, precedence between declarations, and the types of real files. Each test
 * makes its own TypeIdentifierRegistry, which starts with the base identifiers unless it is given
 * false, so what one test registers does not reach another. The bundle tests load declarations
 * from a bundle in the Qt resources, and the file test then applies them to entries made in a
 * temporary directory.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kit::TypeDeclaration;
using kit::TypeIdentifierRegistry;
namespace T = kit::TypeIdentifiers;

namespace {

// Makes a declaration with only the fields these tests vary. The origin defaults to Exported, and
// it decides both the order of lookups and which declaration may replace another.
TypeDeclaration declare(const QString& id, QStringList parents, QStringList extensions,
                        TypeDeclaration::Origin origin = TypeDeclaration::Origin::Exported) {
    TypeDeclaration declaration;
    declaration.identifier = id;
    declaration.conformsTo = std::move(parents);
    declaration.filenameExtensions = std::move(extensions);
    declaration.origin = origin;
    return declaration;
}

struct ConformanceCase {
    QString type;
    QString parent;
    bool expected;
};

} // namespace

// Each case asks one question of a new registry, so the cases do not depend on their order.
class TypeConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(TypeConformance, FollowsDeclarations) {
    TypeIdentifierRegistry registry;
    EXPECT_EQ(registry.conformsTo(GetParam().type, GetParam().parent), GetParam().expected)
        << GetParam().type.toStdString() << " -> " << GetParam().parent.toStdString();
}

// Conformance reaches through several parents (PNG to Item), ignores case and goes one way only:
// UTF8PlainText is Text, but Text is not PlainText. A type conforms to itself even when nobody
// declared it, whereas an undeclared type does not pass as Data and an empty parent matches
// nothing.
INSTANTIATE_TEST_SUITE_P(
    BaseIdentifiers, TypeConformance,
    ::testing::Values(ConformanceCase{T::PNG, T::Image, true}, ConformanceCase{T::PNG, T::Data, true},
                      ConformanceCase{T::PNG, T::Item, true}, ConformanceCase{T::PNG, T::PNG, true},
                      ConformanceCase{"PUBLIC.PNG", "public.Image", true},
                      ConformanceCase{T::UTF8PlainText, T::Text, true}, ConformanceCase{T::Text, T::PlainText, false},
                      ConformanceCase{T::RTF, T::Text, true}, ConformanceCase{T::XML, T::Text, true},
                      ConformanceCase{T::FileURL, T::URL, true}, ConformanceCase{T::Folder, T::Directory, true},
                      ConformanceCase{T::Folder, T::Package, false}, ConformanceCase{T::RTFD, T::Package, true},
                      ConformanceCase{T::RTFD, T::Directory, true}, ConformanceCase{T::PDF, T::Image, false},
                      ConformanceCase{"com.example.unknown", T::Data, false},
                      ConformanceCase{"com.example.unknown", "com.example.unknown", true},
                      ConformanceCase{T::PNG, "", false}));

TEST(TypeIdentifierRegistry, DeclarationsAndSupertypes) {
    TypeIdentifierRegistry registry;
    EXPECT_TRUE(registry.isDeclared("public.PNG"));
    EXPECT_EQ(registry.preferredFilenameExtension(T::JPEG), "jpeg");
    EXPECT_EQ(registry.preferredMIMEType(T::PNG), "image/png");
    EXPECT_EQ(registry.localizedDescription(T::PNG), "PNG image");
    EXPECT_TRUE(registry.isPackage(T::RTFD));
    EXPECT_FALSE(registry.isPackage(T::Folder));
    // The direct parent comes first in the list; the order of the remoter ones is left open here.
    const QStringList supertypes = registry.allSupertypes(T::PNG);
    EXPECT_EQ(supertypes.first(), T::Image);
    for (const QString& expected : {T::Data, T::Item, T::Content})
        EXPECT_TRUE(supertypes.contains(expected)) << expected.toStdString();

    // Without the base identifiers even Data is unknown, and asking for its declaration gives an
    // empty optional.
    TypeIdentifierRegistry empty(false);
    EXPECT_FALSE(empty.isDeclared(T::Data));
    EXPECT_FALSE(empty.declaration(T::Data).has_value());
}

TEST(TypeIdentifierRegistry, CyclicDeclarationsEnd) {
    TypeIdentifierRegistry registry;
    // a names b as its parent and b names a. Asking for a type outside the loop, such as Data, can
    // end only if the walk remembers where it has been.
    registry.registerType(declare("com.example.a", {"com.example.b"}, {}));
    registry.registerType(declare("com.example.b", {"com.example.a"}, {}));
    EXPECT_TRUE(registry.conformsTo("com.example.a", "com.example.b"));
    EXPECT_FALSE(registry.conformsTo("com.example.a", T::Data));
    // a can be reached again through b, but a type is not listed among its own supertypes.
    EXPECT_EQ(registry.allSupertypes("com.example.a"), QStringList{"com.example.b"});
}

TEST(TypeIdentifierRegistry, LooksUpTagsApplicationTypesFirst) {
    TypeIdentifierRegistry registry;
    // Extensions and MIME types match without regard to case, and a leading dot is dropped.
    EXPECT_EQ(registry.typeForFilenameExtension("PNG"), T::PNG);
    EXPECT_EQ(registry.typeForFilenameExtension(".jpg"), T::JPEG);
    EXPECT_EQ(registry.typeForMIMEType("text/HTML"), T::HTML);
    EXPECT_TRUE(registry.typeForFilenameExtension("nothing").isEmpty());

    // The imported type is registered before the exported one, yet the exported one must come
    // first, so origin and not order of registration decides. The base type comes last.
    registry.registerType(declare("com.example.notes", {T::PlainText}, {"txt"}, TypeDeclaration::Origin::Imported));
    registry.registerType(declare("com.example.own-notes", {T::PlainText}, {"txt"}));
    EXPECT_EQ(registry.typesForFilenameExtension("txt"),
              QStringList({"com.example.own-notes", "com.example.notes", T::PlainText}));
    // The second argument is a type the result must conform to; none of the three types for txt is
    // a package, so the answer is empty.
    EXPECT_EQ(registry.typeForFilenameExtension("txt", T::Package), QString());

    // A weaker origin does not replace a stronger declaration; an equal one does.
    registry.registerType(declare("com.example.own-notes", {T::Data}, {"other"}, TypeDeclaration::Origin::System));
    EXPECT_EQ(registry.preferredFilenameExtension("com.example.own-notes"), "txt");
    registry.registerType(declare("com.example.own-notes", {T::Data}, {"other"}));
    EXPECT_EQ(registry.preferredFilenameExtension("com.example.own-notes"), "other");
    // The replacement declares only "other", so the tag "txt" must have left the old declaration,
    // and the imported type moves up.
    EXPECT_EQ(registry.typeForFilenameExtension("txt"), "com.example.notes");
}

TEST(TypeIdentifierRegistry, RegistersBundleTypes) {
    kit::Error error;
    auto bundle = kit::Bundle::bundleWithPath(":/TestBundle", &error);
    // The test has to stop here on failure, because the bundle is dereferenced below.
    ASSERT_TRUE(bundle);
    TypeIdentifierRegistry registry;
    registry.registerTypesFromBundle(*bundle);

    // Two types in the bundle claim the same extension; the required supertype picks the flat file
    // or the package.
    EXPECT_EQ(registry.typeForFilenameExtension("smpl", T::Data), "org.tandrel.tests.sample");
    EXPECT_EQ(registry.typeForFilenameExtension("smpl", T::Package), "org.tandrel.tests.sample-package");
    EXPECT_EQ(registry.typeForMIMEType("application/x-tandrel-sample"), "org.tandrel.tests.sample");
    EXPECT_EQ(registry.typeForFilenameExtension("opml"), "org.tandrel.tests.opml");
    EXPECT_TRUE(registry.conformsTo("org.tandrel.tests.opml", T::Text));
    EXPECT_EQ(registry.localizedDescription("org.tandrel.tests.sample"), "Sample outline");
    // A document type naming an undeclared content type still makes it findable.
    EXPECT_EQ(registry.typeForFilenameExtension("undc"), "org.tandrel.tests.undeclared");
    EXPECT_TRUE(registry.conformsTo("org.tandrel.tests.undeclared", T::Data));
}

TEST(TypeIdentifierRegistry, TypeForFileURL) {
    // Deletes the directory and everything made in it when the test ends.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto bundle = kit::Bundle::bundleWithPath(":/TestBundle");
    ASSERT_TRUE(bundle);
    TypeIdentifierRegistry registry;
    registry.registerTypesFromBundle(*bundle);

    QDir dir(root.path());
    for (const char* folder : {"Outline.smpl", "Plain", "picture.png"})
        ASSERT_TRUE(dir.mkdir(folder));
    for (const char* file : {"Flat.smpl", "picture.PNG", "unknown.zzz", "noextension"}) {
        // The files are left empty and still get their types, so the answer rests on the name and
        // the kind of entry, not on content.
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link's name and its target both suggest the sample type, but the link itself is what
    // gets typed.
    ASSERT_TRUE(QFile::link(dir.filePath("Flat.smpl"), dir.filePath("link.smpl")));

    // A directory takes the type of its extension only if that is a package type and is a plain
    // folder otherwise; a file with an unknown extension or none falls back to Data.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Outline.smpl", "org.tandrel.tests.sample-package"},
        {"Plain", T::Folder},
        {"picture.png", T::Folder}, // png is no package type
        {"Flat.smpl", "org.tandrel.tests.sample"},
        {"picture.PNG", T::PNG},
        {"unknown.zzz", T::Data},
        {"noextension", T::Data},
        {"link.smpl", T::SymbolicLink},
    };
    for (const auto& [name, expected] : cases) {
        kit::Error error;
        EXPECT_EQ(registry.typeForFileURL(QUrl::fromLocalFile(dir.filePath(name)), &error), expected)
            << name.toStdString();
        EXPECT_TRUE(error.isNull());
    }

    // A known extension is not enough: the entry must exist. The second call reuses the same error
    // object, so it has to replace the earlier failure with its own, from another domain.
    kit::Error error;
    EXPECT_TRUE(registry.typeForFileURL(QUrl::fromLocalFile(dir.filePath("missing.png")), &error).isEmpty());
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));
    EXPECT_TRUE(registry.typeForFileURL(QUrl("https://example.com/a.png"), &error).isEmpty());
    EXPECT_TRUE(error.is(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported));
}
