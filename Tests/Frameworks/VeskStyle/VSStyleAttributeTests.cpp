/*
 * Checks that VSStyleAttribute turns values into text and back, refuses text that does not suit
 * the attribute, and finds attributes by key. Attributes are shared objects reached through static
 * functions, so identity is tested by comparing pointers. Enumerated attributes also carry a table
 * that maps names and positions to numbers.
 */
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Error.h"

#include <QColor>

#include <gtest/gtest.h>

using A = VSStyleAttribute;

TEST(VSStyleAttribute, TextFormRoundTripsAndRejectsBadText) {
    struct Case {
        const VSStyleAttribute* attribute;
        QVariant value;
        QString text;
    };
    // The same pair is used in both directions. The colour text puts alpha first: alpha 128 is hex
    // 80, so half-transparent red is "#80ff0000".
    const Case cases[] = {
        {A::fontSize(), 12.5, QStringLiteral("12.5")},
        {A::fontWeight(), 9, QStringLiteral("9")},
        {A::fontItalic(), true, QStringLiteral("yes")},
        {A::fontFillColor(), QColor(255, 0, 0, 128), QStringLiteral("#80ff0000")},
        {A::fontFamilyName(), QStringLiteral("Serif"), QStringLiteral("Serif")},
        {A::paragraphAlignment(), QStringLiteral("justified"), QStringLiteral("justified")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute->key().toStdString());
        EXPECT_EQ(c.attribute->stringFromValue(c.value), c.text);
        kit::Error error;
        EXPECT_EQ(c.attribute->valueFromString(c.text, &error), c.value);
        EXPECT_TRUE(error.isNull());
    }
    // One unsuitable text for a number, a flag, a colour and an enumeration. Refusal shows as an
    // invalid QVariant, with the reason in the error.
    for (auto [attribute, text] : {std::pair{A::fontSize(), "huge"}, std::pair{A::fontItalic(), "maybe"},
                                   std::pair{A::fontFillColor(), "#zz"}, std::pair{A::underlineStyle(), "wavy"}}) {
        kit::Error error;
        EXPECT_FALSE(attribute->valueFromString(QString::fromLatin1(text), &error).isValid()) << text;
        EXPECT_EQ(error.code(), kit::ErrorCode::KeyValueValidation);
    }
}

TEST(VSStyleAttribute, RegistryEnumTablesAndDefaults) {
    EXPECT_EQ(A::attributeForKey(A::fontSize()->key()), A::fontSize());
    EXPECT_EQ(A::attributeForKey(QStringLiteral("nothing")), nullptr);
    EXPECT_TRUE(A::allAttributes().contains(A::backgroundColor()));
    EXPECT_EQ(A::backgroundColor()->defaultValue().value<QColor>().alpha(), 0);

    const VSStyleAttribute::Definition definition{QStringLiteral("test/gutter"), A::ValueType::Color, QColor(Qt::gray),
                                                  A::Group::Item};
    // The test does not take this key out again, so it uses one that the other tests here do not.
    const VSStyleAttribute* added = A::registerAttribute(definition);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(A::registerAttribute(definition), added); // registering again gives the same attribute
    EXPECT_EQ(A::attributeForKey(QStringLiteral("test/gutter")), added);

    const VSEnumTable& table = A::paragraphAlignment()->enumTable();
    EXPECT_EQ(table.enumForName(QStringLiteral("center")), A::AlignCenter);
    // An unknown name gives the natural alignment instead of failing.
    EXPECT_EQ(table.enumForName(QStringLiteral("sideways")), A::AlignNatural);
    EXPECT_EQ(table.enumForIndex(0), A::AlignLeft);
    EXPECT_EQ(A::underlineStyle()->enumForValue(QStringLiteral("double")), A::UnderlineDouble);
    const auto extent = A::fontWeight()->valueExtent();
    // An extent is a start and a length, so the sum is its upper end.
    EXPECT_EQ(extent.start + extent.length, 14);
}
