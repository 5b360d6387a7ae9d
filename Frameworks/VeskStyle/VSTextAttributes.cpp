/*
 * Translates between a style's effective values and the attributes of the text system, in both
 * directions. Going to text, each value is resolved through the style, and decorations that would
 * show nothing are left out; coming back, only attributes that are present produce values, so the
 * result can be partial. Enumerations pass through bits or enum cases on the text side and through
 * names on the style side. Font weights go through a table that is not one-to-one, so a weight may
 * not survive the round trip.
 */
#include "Frameworks/VeskStyle/VSTextAttributes.h"

#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Text/ParagraphStyle.h"

#include <QColor>

#include <cstdlib>

using A = VSStyleAttribute;
namespace T = kit::TextAttribute;

namespace {

// Style weight 1..14 to text weight.
constexpr int textWeights[] = {100, 200, 300, 350, 400, 500, 600, 600, 700, 800, 850, 900, 900, 900};

// Unlisted values fall back to natural alignment.
kit::TextAlignment textAlignment(int alignment) {
    switch (alignment) {
    case A::AlignLeft:
        return kit::TextAlignment::Left;
    case A::AlignRight:
        return kit::TextAlignment::Right;
    case A::AlignCenter:
        return kit::TextAlignment::Center;
    case A::AlignJustified:
        return kit::TextAlignment::Justified;
    default:
        return kit::TextAlignment::Natural;
    }
}

int styleAlignment(kit::TextAlignment alignment) {
    switch (alignment) {
    case kit::TextAlignment::Left:
        return A::AlignLeft;
    case kit::TextAlignment::Right:
        return A::AlignRight;
    case kit::TextAlignment::Center:
        return A::AlignCenter;
    case kit::TextAlignment::Justified:
        return A::AlignJustified;
    case kit::TextAlignment::Natural:
        break;
    }
    return A::AlignNatural;
}

// Joins the line's style, pattern and affinity into one integer. Without a line style the result
// is 0 even when a pattern is set, so the caller can leave the whole attribute out.
int lineBits(const VSStyle& style, const VSStyleAttribute* kind, const VSStyleAttribute* pattern,
             const VSStyleAttribute* affinity) {
    const int styleBits = kind->enumForValue(style.valueForAttribute(kind));
    if (styleBits == A::UnderlineNone)
        return 0;
    return styleBits | pattern->enumForValue(style.valueForAttribute(pattern)) |
           affinity->enumForValue(style.valueForAttribute(affinity));
}

// Takes the joined integer apart again, one mask for each part, and stores names instead of
// numbers. Bits that match no entry of the table give that attribute's default name.
void readLine(VSAttributeValues& values, int bits, const VSStyleAttribute* kind, const VSStyleAttribute* pattern,
              const VSStyleAttribute* affinity) {
    auto name = [](const VSStyleAttribute* attribute, int value) {
        const QString n = attribute->enumTable().nameForEnum(value);
        return n.isEmpty() ? attribute->enumTable().defaultName() : n;
    };
    values.insert(kind->key(), name(kind, bits & kit::UnderlineStyle::StyleMask));
    values.insert(pattern->key(), name(pattern, bits & kit::UnderlineStyle::PatternMask));
    values.insert(affinity->key(), name(affinity, bits & kit::UnderlineStyle::ByWord));
}

} // namespace

int VSTextWeightForStyleWeight(int weight) {
    // Clamping keeps the index inside the 14 entries: 0 is treated as 1 and gives 100, 20 is
    // treated as 14 and gives 900, and 9 gives 700.
    return textWeights[std::clamp(weight, 1, 14) - 1];
}

// Finds the style weight whose text weight is nearest, starting from 5 (text weight 400). Only a
// strictly smaller distance replaces the best so far, so 375, as far from 350 as from 400, stays
// at 5. Among equal entries the lowest wins: 600 gives 7, so style weight 8 comes back as 7.
int VSStyleWeightForTextWeight(int weight) {
    int best = 5;
    for (int w = 1; w <= 14; ++w)
        if (std::abs(textWeights[w - 1] - weight) < std::abs(textWeights[best - 1] - weight))
            best = w;
    return best;
}

// These are the keys VSTextAttributesForStyle can write. A key added there belongs here too, or it
// would count as an attribute that doesn't come from styles.
bool VSIsStyleTextAttributeKey(const QString& key) {
    static const QStringList keys{T::FontFamily,      T::FontSize,        T::FontWeight,     T::Italic,
                                  T::Underline,       T::UnderlineColor,  T::Strikethrough,  T::StrikethroughColor,
                                  T::ForegroundColor, T::BackgroundColor, T::BaselineOffset, T::Superscript,
                                  T::ParagraphStyle};
    return keys.contains(key);
}

kit::TextAttributes VSTextAttributesForStyle(const VSStyle& style) {
    kit::TextAttributes attributes;
    attributes.insert(T::FontFamily, style.valueForAttribute(A::fontFamilyName()));
    attributes.insert(T::FontSize, style.valueForAttribute(A::fontSize()));
    attributes.insert(T::FontWeight, VSTextWeightForStyleWeight(style.valueForAttribute(A::fontWeight()).toInt()));
    attributes.insert(T::Italic, style.valueForAttribute(A::fontItalic()).toBool());
    const QVariant fill = style.valueForAttribute(A::fontFillColor());
    // An invalid color is left out, not stored as an empty attribute.
    if (fill.isValid())
        attributes.insert(T::ForegroundColor, fill);
    // The line's color is looked at only when there is a line, so a style with an underline color
    // but no underline yields neither attribute.
    if (int bits = lineBits(style, A::underlineStyle(), A::underlinePattern(), A::underlineAffinity())) {
        attributes.insert(T::Underline, bits);
        const QVariant color = style.valueForAttribute(A::underlineColor());
        if (color.isValid())
            attributes.insert(T::UnderlineColor, color);
    }
    if (int bits = lineBits(style, A::strikethroughStyle(), A::strikethroughPattern(), A::strikethroughAffinity())) {
        attributes.insert(T::Strikethrough, bits);
        const QVariant color = style.valueForAttribute(A::strikethroughColor());
        if (color.isValid())
            attributes.insert(T::StrikethroughColor, color);
    }
    const QColor background = style.valueForAttribute(A::backgroundColor()).value<QColor>();
    // A fully transparent background draws nothing and is treated like none.
    if (background.isValid() && background.alpha() > 0)
        attributes.insert(T::BackgroundColor, background);
    // Zero offset and zero superscript are left out, so converting back gives no value for them,
    // not an explicit 0.
    if (double offset = style.valueForAttribute(A::baselineOffset()).toDouble())
        attributes.insert(T::BaselineOffset, offset);
    if (int superscript = style.valueForAttribute(A::baselineSuperscript()).toInt())
        attributes.insert(T::Superscript, superscript);

    kit::ParagraphStyle paragraph;
    paragraph.alignment =
        textAlignment(A::paragraphAlignment()->enumForValue(style.valueForAttribute(A::paragraphAlignment())));
    paragraph.firstLineHeadIndent = style.valueForAttribute(A::paragraphFirstLineHeadIndent()).toDouble();
    paragraph.headIndent = style.valueForAttribute(A::paragraphHeadIndent()).toDouble();
    paragraph.tailIndent = style.valueForAttribute(A::paragraphTailIndent()).toDouble();
    paragraph.lineSpacing = style.valueForAttribute(A::paragraphLineSpacing()).toDouble();
    paragraph.paragraphSpacing = style.valueForAttribute(A::paragraphSpacing()).toDouble();
    paragraph.paragraphSpacingBefore = style.valueForAttribute(A::paragraphSpacingBefore()).toDouble();
    paragraph.lineHeightMultiple = style.valueForAttribute(A::paragraphLineHeightMultiple()).toDouble();
    paragraph.minimumLineHeight = style.valueForAttribute(A::paragraphMinimumLineHeight()).toDouble();
    paragraph.maximumLineHeight = style.valueForAttribute(A::paragraphMaximumLineHeight()).toDouble();
    // One paragraph value carries all the fields, so a single field that differs from the default
    // brings the others along.
    if (!paragraph.isDefault())
        attributes.insert(T::ParagraphStyle, QVariant::fromValue(paragraph));
    return attributes;
}

// The result holds values only for attributes found in the input. An absent key says nothing about
// the style, which differs from a key present with a zero or default value.
VSAttributeValues VSStyleValuesForTextAttributes(const kit::TextAttributes& attributes) {
    VSAttributeValues values;
    // Copies one value under the style's key after the attribute has validated it; a value that is
    // rejected or comes out invalid is skipped, and the remaining keys are still read.
    auto copy = [&](const QString& textKey, const VSStyleAttribute* attribute) {
        auto it = attributes.find(textKey);
        if (it == attributes.end())
            return;
        bool ok = false;
        const QVariant value = attribute->validatedValue(it.value(), &ok);
        if (ok && value.isValid())
            values.insert(attribute->key(), value);
    };
    copy(T::FontFamily, A::fontFamilyName());
    copy(T::FontSize, A::fontSize());
    // Weights need the scale conversion, so they bypass the plain copy: text weight 700 is stored
    // as 9.
    if (attributes.contains(T::FontWeight))
        values.insert(A::fontWeight()->key(), VSStyleWeightForTextWeight(attributes.value(T::FontWeight).toInt()));
    copy(T::Italic, A::fontItalic());
    copy(T::ForegroundColor, A::fontFillColor());
    // Presence counts here, not the bits: an underline of 0 still writes all three names, which
    // lets a text state its lack of an underline against a style that has one.
    if (attributes.contains(T::Underline))
        readLine(values, attributes.value(T::Underline).toInt(), A::underlineStyle(), A::underlinePattern(),
                 A::underlineAffinity());
    copy(T::UnderlineColor, A::underlineColor());
    if (attributes.contains(T::Strikethrough))
        readLine(values, attributes.value(T::Strikethrough).toInt(), A::strikethroughStyle(), A::strikethroughPattern(),
                 A::strikethroughAffinity());
    copy(T::StrikethroughColor, A::strikethroughColor());
    copy(T::BackgroundColor, A::backgroundColor());
    copy(T::BaselineOffset, A::baselineOffset());
    copy(T::Superscript, A::baselineSuperscript());

    auto it = attributes.find(T::ParagraphStyle);
    // The variant may hold some other type under this key; then no paragraph values are set.
    if (it != attributes.end() && it.value().canConvert<kit::ParagraphStyle>()) {
        const auto paragraph = it.value().value<kit::ParagraphStyle>();
        // All paragraph fields are written, defaults included, because the text attribute doesn't
        // tell which of them were set on purpose. Alignment is stored by name, the measures as
        // numbers.
        values.insert(A::paragraphAlignment()->key(),
                      A::paragraphAlignment()->enumTable().nameForEnum(styleAlignment(paragraph.alignment)));
        values.insert(A::paragraphFirstLineHeadIndent()->key(), paragraph.firstLineHeadIndent);
        values.insert(A::paragraphHeadIndent()->key(), paragraph.headIndent);
        values.insert(A::paragraphTailIndent()->key(), paragraph.tailIndent);
        values.insert(A::paragraphLineSpacing()->key(), paragraph.lineSpacing);
        values.insert(A::paragraphSpacing()->key(), paragraph.paragraphSpacing);
        values.insert(A::paragraphSpacingBefore()->key(), paragraph.paragraphSpacingBefore);
        values.insert(A::paragraphLineHeightMultiple()->key(), paragraph.lineHeightMultiple);
        values.insert(A::paragraphMinimumLineHeight()->key(), paragraph.minimumLineHeight);
        values.insert(A::paragraphMaximumLineHeight()->key(), paragraph.maximumLineHeight);
    }
    return values;
}
