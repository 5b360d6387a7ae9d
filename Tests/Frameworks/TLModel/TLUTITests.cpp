/*
 * Checks the functions that sort document types into families and map them to preferred types,
 * templates and filename extensions. Type strings go in and the answers are compared directly; the
 * last test alone fills a registry, a local one, and then queries it. Package and flat forms of a
 * format are distinct types that can share one extension.
 */
#include "Frameworks/TLModel/TLUTI.h"

#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(TLUTI, TypeTestsAgreeWithTheTypeFamilies) {
    struct Case {
        QString type;
        bool outlineDocument, outlineTemplate, tl3Document, tl3Template, opml, isTemplate;
    };
    // The package and flat outline types are in one family. The OPML template answers to both the
    // OPML and the template test, while the tl2 type and plain text belong to none of these
    // families.
    const QList<Case> cases = {
        {TLUTI::tloutlinePackage(), true, false, false, false, false, false},
        {TLUTI::tloutline(), true, false, false, false, false, false},
        {TLUTI::tltemplatePackage(), false, true, false, false, false, true},
        {TLUTI::tl3Package(), false, false, true, false, false, false},
        {TLUTI::tl3template(), false, false, false, true, false, true},
        {TLUTI::opml(), false, false, false, false, true, false},
        {TLUTI::opmltemplate(), false, false, false, false, true, true},
        {TLUTI::tl2(), false, false, false, false, false, false},
        {QStringLiteral("public.plain-text"), false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        EXPECT_EQ(TLUTI::isTLOutlineDocumentType(c.type), c.outlineDocument);
        EXPECT_EQ(TLUTI::isTLOutlineTemplateType(c.type), c.outlineTemplate);
        EXPECT_EQ(TLUTI::isTL3DocumentType(c.type), c.tl3Document);
        EXPECT_EQ(TLUTI::isTL3TemplateType(c.type), c.tl3Template);
        EXPECT_EQ(TLUTI::isOPMLType(c.type), c.opml);
        EXPECT_EQ(TLUTI::isTemplateType(c.type), c.isTemplate);
    }
    EXPECT_TRUE(TLUTI::isTL3PackageDocumentType(TLUTI::tl3Package()));
    EXPECT_TRUE(TLUTI::isTL3FlatDocumentType(TLUTI::tl3()));
    EXPECT_FALSE(TLUTI::isTL3FlatDocumentType(TLUTI::tl3Package()));
}

TEST(TLUTI, PreferredTypesAndExtensions) {
    // The tl3 types lead to the outline package or its template, while OPML is its own preferred
    // type.
    EXPECT_EQ(TLUTI::preferredFileType(TLUTI::tl3()), TLUTI::tloutlinePackage());
    EXPECT_EQ(TLUTI::preferredFileType(TLUTI::tl3template()), TLUTI::tltemplatePackage());
    EXPECT_EQ(TLUTI::preferredFileType(TLUTI::opml()), TLUTI::opml());
    // Despite its "is" prefix, this returns a type: the template that goes with a document type,
    // or an empty string where there is none.
    EXPECT_EQ(TLUTI::isNativeTemplateTypeFor(TLUTI::tloutlinePackage()), TLUTI::tltemplatePackage());
    EXPECT_EQ(TLUTI::isNativeTemplateTypeFor(TLUTI::opml()), TLUTI::opmltemplate());
    EXPECT_TRUE(TLUTI::isNativeTemplateTypeFor(TLUTI::tlxsl()).isEmpty());
    EXPECT_EQ(TLUTI::preferredFilenameExtension(TLUTI::tloutline()), "tloutline");
    // Case is ignored in the extension, and the flag chooses the package form over the flat one.
    EXPECT_EQ(TLUTI::typeForFilenameExtension("TLOUTLINE", true), TLUTI::tloutlinePackage());
    EXPECT_EQ(TLUTI::typeForFilenameExtension("tloutline", false), TLUTI::tloutline());
    EXPECT_EQ(TLUTI::typeForFilenameExtension("opml", true), TLUTI::opml()); // no package form: the flat one
    EXPECT_TRUE(TLUTI::typeForFilenameExtension("docx", false).isEmpty());
    // A type added to or taken from the list has to be counted here too.
    EXPECT_EQ(TLUTI::documentTypes().size(), 12);
}

TEST(TLUTI, RegisteredTypesAreFoundByExtensionAndConformance) {
    kit::TypeIdentifierRegistry registry;
    TLUTI::registerTypes(&registry);
    TLUTI::registerTypes(&registry); // twice is harmless
    EXPECT_TRUE(registry.isPackage(TLUTI::tloutlinePackage()));
    EXPECT_FALSE(registry.isPackage(TLUTI::tloutline()));
    EXPECT_TRUE(registry.conformsTo(TLUTI::opml(), kit::TypeIdentifiers::XML));
    // The extension stands for a package and a flat type, so the list is checked for one of them.
    EXPECT_TRUE(registry.typesForFilenameExtension("tloutline").contains(TLUTI::tloutline()));
    EXPECT_EQ(registry.typeForFilenameExtension("opml"), TLUTI::opml());
    EXPECT_TRUE(registry.isDeclared(TLUTI::tlXMLItemPboardType()));
}

} // namespace
