/*
 * Checks that styled text survives a trip through a pasteboard, that styling equal to a given font
 * and colour can be dropped, and that RTF export leaves out a custom attribute. Every test starts
 * from a Fixture, whose base style is what a storage falls back to when a run sets nothing itself.
 * The base differs from the styling put on the text, so each check can tell a local value from an
 * inherited one.
 */
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

namespace {

using A = VSStyleAttribute;
namespace T = kit::TextAttribute;

struct Fixture {
    std::shared_ptr<VSStyleContext> context = VSStyleContext::create();
    // Must stay below context: members are initialised in declaration order, and the base style is
    // created from the context.
    std::shared_ptr<VSStyle> base = VSStyle::create(context);
    Fixture() { base->setValue(14.0, A::fontSize(), false); }
};

} // namespace

TEST(TLTextStorage, PasteboardReadingAndStrippingParagraphs) {
    Fixture f;
    TLTextStorage source(QStringLiteral("Heading"), f.base);
    auto heading = VSStyle::create(f.context);
    heading->setValue(9, A::fontWeight(), false);
    heading->setValue(QStringLiteral("center"), A::paragraphAlignment(), false);
    source.setStyle(heading, {0, 7});

    auto pasteboard = kit::Pasteboard::pasteboardWithUniqueName();
    // The same pasteboard offers two types with different content, so the text read back shows
    // which type was used. RTF is not declared, which the failing read further down relies on.
    pasteboard->declareTypes({VSStyledTextStoragePboardType, kit::TypeIdentifiers::UTF8PlainText}, nullptr);
    pasteboard->setData(source.xmlPasteboardData(), VSStyledTextStoragePboardType);
    pasteboard->setString(QStringLiteral("plain words"), kit::TypeIdentifiers::UTF8PlainText);

    kit::Error error;
    auto kept = TLTextStorage::fromPasteboard(*pasteboard, VSStyledTextStoragePboardType, f.base, false, &error);
    ASSERT_NE(kept, nullptr) << error.localizedDescription().toStdString();
    EXPECT_TRUE(kept->isEqualToStorage(source));
    // The flag before the error pointer strips paragraph attributes. The character-level weight
    // must stay, and the source storage must keep its alignment.
    auto stripped = TLTextStorage::fromPasteboard(*pasteboard, VSStyledTextStoragePboardType, f.base, true, &error);
    ASSERT_NE(stripped, nullptr);
    EXPECT_EQ(stripped->styleAtIndex(0)->localValueForAttribute(A::fontWeight()).toInt(), 9);
    EXPECT_FALSE(stripped->styleAtIndex(0)->hasLocalValueForAttribute(A::paragraphAlignment()));
    EXPECT_FALSE(source.styleAtIndex(0)->localValueForAttribute(A::paragraphAlignment()).isNull());

    auto plain = TLTextStorage::fromPasteboard(*pasteboard, kit::TypeIdentifiers::UTF8PlainText, f.base, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->string(), QStringLiteral("plain words"));
    // Asking for a type the pasteboard does not hold returns null and fills in the error.
    EXPECT_EQ(TLTextStorage::fromPasteboard(*pasteboard, kit::TypeIdentifiers::RTF, f.base, false, &error), nullptr);
    EXPECT_FALSE(error.isNull());
    pasteboard->releaseGlobally();
}

TEST(TLTextStorage, SimplifyDropsOnlyWhatEqualsTheBase) {
    Fixture f;
    kit::TextAttributes imported{{T::FontFamily, QStringLiteral("Courier")},
                                 {T::FontSize, 11.0},
                                 {T::ForegroundColor, QColor(Qt::blue)},
                                 {T::FontWeight, 700}};
    kit::AttributedString text(QStringLiteral("one two"), imported);
    TLTextStorage storage(text, f.base);
    ASSERT_NE(storage.styleAtIndex(0), nullptr);

    // Family, size and colour match the imported text, so those three count as plain styling and
    // are dropped. The imported weight of 700 differs from this font's normal weight and therefore
    // stays.
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSizeF(11);
    storage.simplifyStyleInRange({0, 3}, courier, QColor(Qt::blue));
    // The first word follows the base in font and colour but keeps its weight; the second is untouched.
    const kit::AttributedString result = storage.attributedString();
    // With the local 11 gone, the size comes from the base. The base sets no family, so that falls
    // through to the attribute's default.
    EXPECT_EQ(result.attribute(T::FontSize, 0).toDouble(), 14);
    EXPECT_EQ(result.attribute(T::FontFamily, 0), A::fontFamilyName()->defaultValue());
    EXPECT_EQ(result.attribute(T::FontWeight, 0).toInt(), 700);
    // Index 4 is the first letter of the second word, outside the range {0, 3}, so the imported
    // size remains.
    EXPECT_EQ(result.attribute(T::FontSize, 4).toDouble(), 11);
    EXPECT_EQ(result.attribute(T::ForegroundColor, 4).value<QColor>(), QColor(Qt::blue));

    // Export carries only what the writers know.
    storage.addAttribute(QStringLiteral("TLVariable"), 1, {0, 3});
    // The export is a filtered copy: the custom attribute is missing from it but still present in
    // the storage, and the characters are unchanged.
    const kit::AttributedString exported = storage.attributedStringSuitableForRTFExport();
    EXPECT_FALSE(exported.containsAttribute(QStringLiteral("TLVariable")));
    EXPECT_TRUE(storage.attributedString().containsAttribute(QStringLiteral("TLVariable")));
    EXPECT_EQ(exported.string(), storage.string());
}
