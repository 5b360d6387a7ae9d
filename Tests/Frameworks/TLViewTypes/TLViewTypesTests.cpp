/*
 * Checks layout attributes as resolved through cascading styles, and page headers and footers
 * through mirroring, copying and property lists. In the first test a row style cascades from a
 * base style, and values set on either one change what the row resolves to. The second builds one
 * adornment and reuses it, so its texts and the mirror flag carry over into the later steps.
 */
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/TLViewTypes/TLPageAdornment.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Error.h"

#include <QColor>

#include <gtest/gtest.h>

TEST(TLLayoutStyles, AttributesResolveThroughStylesAndIndentation) {
    auto context = VSStyleContext::create();
    auto base = VSStyle::create(context);
    auto row = VSStyle::create(context);
    row->setCascadeStyles({base});

    EXPECT_EQ(TLLayoutStyles::itemHandleDrawingModeAttribute()->enumTable().enumForName(QStringLiteral("on-hover")),
              TLLayoutStyles::HandleOnHover);
    EXPECT_EQ(TLLayoutStyles::itemGutterColor()->defaultValue().value<QColor>().alpha(), 0);
    // Built in: a style read from a file keeps these values before any layout code ran.
    EXPECT_EQ(VSStyleAttribute::attributeForKey(TLLayoutStyles::rowPadding()->key()), TLLayoutStyles::rowPadding());

    // Neither style sets an indentation yet, so 18 is the default.
    EXPECT_EQ(TLLayoutStyles::effectiveChildIndentation(*row), 18);
    base->setValue(24.0, TLLayoutStyles::itemChildIndentation(), false);
    EXPECT_EQ(TLLayoutStyles::effectiveChildIndentation(*row), 24);
    // Switching indentation off on the row wins over the 24 that it still inherits from the base.
    row->setValue(false, TLLayoutStyles::itemChildIndentationAllowed(), false);
    EXPECT_EQ(TLLayoutStyles::effectiveChildIndentation(*row), 0);

    VSStyle::setEnumValue(TLLayoutStyles::HandleNever, TLLayoutStyles::itemHandleDrawingModeAttribute(), {row}, false);
    // The base sets no mode, so its entry is the default HandleAlways; setting the row leaves the
    // base as it was.
    EXPECT_EQ(VSStyle::enumValuesForAttribute(TLLayoutStyles::itemHandleDrawingModeAttribute(), {row, base}),
              (QList<int>{TLLayoutStyles::HandleNever, TLLayoutStyles::HandleAlways}));
}

TEST(TLPageAdornment, MirroringCopiesAndPropertyLists) {
    auto context = VSStyleContext::create();
    auto base = VSStyle::create(context);
    using P = TLPageAdornment::Position;

    TLPageAdornment adornment;
    EXPECT_FALSE(adornment.hasHeader());
    adornment.setText(P::HeaderLeft, std::make_shared<TLTextStorage>(QStringLiteral("Title"), base));
    adornment.setText(P::FooterCenter, std::make_shared<TLTextStorage>(QStringLiteral("Page"), base));
    adornment.setText(P::FooterRight, std::make_shared<TLTextStorage>(QString(), base)); // empty: nothing
    EXPECT_TRUE(adornment.hasHeader());
    EXPECT_EQ(adornment.text(P::FooterRight), nullptr);

    EXPECT_EQ(adornment.positionOnPage(P::HeaderLeft, 2), P::HeaderLeft);
    adornment.setShouldMirrorMargins(true);
    // With mirroring on, even pages swap left and right: page 2 turns HeaderLeft into HeaderRight,
    // page 3 keeps it, and a centred text stays put.
    EXPECT_EQ(adornment.positionOnPage(P::HeaderLeft, 2), P::HeaderRight);
    EXPECT_EQ(adornment.positionOnPage(P::HeaderLeft, 3), P::HeaderLeft);
    EXPECT_EQ(adornment.positionOnPage(P::FooterCenter, 2), P::FooterCenter);

    TLPageAdornment copy(adornment);
    EXPECT_TRUE(copy.isEqualToPageAdornment(adornment));
    // The copy must own its texts; if it shared storage with the original, this edit would change
    // both and they would still compare equal.
    copy.text(P::HeaderLeft)->appendString(QStringLiteral("!"), {});
    EXPECT_FALSE(copy.isEqualToPageAdornment(adornment));

    auto back = TLPageAdornment::fromPropertyList(adornment.propertyList(), base);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualToPageAdornment(adornment));

    QVariantMap damaged = adornment.propertyList();
    // Both elements are left unclosed. One unreadable position fails the whole read with null and
    // an error, although the other positions are still good.
    damaged.insert(QStringLiteral("header-center"), QByteArray("<styled-text><run>"));
    kit::Error error;
    EXPECT_EQ(TLPageAdornment::fromPropertyList(damaged, base, &error), nullptr);
    EXPECT_FALSE(error.isNull());
}
