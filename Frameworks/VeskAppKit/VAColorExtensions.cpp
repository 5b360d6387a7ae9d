/*
 * Colour helpers that read a property-list value into a colour, name the nearest entry of a small
 * fixed palette, and blend two colours by their alpha. They share no mutable state and do not call
 * one another, so each can be changed alone. Reading is left to VAAppearance::colorFromValue with
 * the light appearance; the other two convert to RGB first, so a colour held as HSV or CMYK works
 * as well.
 */
#include "Frameworks/VeskAppKit/VAColorExtensions.h"

#include "Frameworks/VeskAppKit/VAAppearance.h"

#include <limits>

namespace {
struct NamedColor {
    const char* name;
    int red, green, blue;
};
// The colour-name list: a small palette of everyday names.
constexpr NamedColor kColorNames[] = {
    {"Black", 0, 0, 0},
    {"White", 255, 255, 255},
    {"Gray", 128, 128, 128},
    {"Light Gray", 211, 211, 211},
    {"Dark Gray", 64, 64, 64},
    {"Silver", 192, 192, 192},
    {"Red", 255, 0, 0},
    {"Dark Red", 139, 0, 0},
    {"Salmon", 250, 128, 114},
    {"Pink", 255, 192, 203},
    {"Rose", 255, 102, 153},
    {"Orange", 255, 165, 0},
    {"Tangerine", 255, 128, 0},
    {"Brown", 139, 69, 19},
    {"Tan", 210, 180, 140},
    {"Yellow", 255, 255, 0},
    {"Lemon", 255, 250, 160},
    {"Cream", 255, 253, 208},
    {"Green", 0, 128, 0},
    {"Lime", 0, 255, 0},
    {"Mint", 189, 252, 201},
    {"Olive", 128, 128, 0},
    {"Teal", 0, 128, 128},
    {"Turquoise", 64, 224, 208},
    {"Cyan", 0, 255, 255},
    {"Sky Blue", 135, 206, 235},
    {"Light Blue", 173, 216, 230},
    {"Blue", 0, 0, 255},
    {"Navy", 0, 0, 128},
    {"Indigo", 75, 0, 130},
    {"Purple", 128, 0, 128},
    {"Lavender", 230, 230, 250},
    {"Magenta", 255, 0, 255},
    {"Plum", 221, 160, 221},
};
} // namespace

QColor colorFromPropertyListRepresentation(const QVariant& representation) {
    // The value under "hex" takes the dictionary's place, so component keys beside it are not
    // looked at.
    if (representation.typeId() == QMetaType::QVariantMap && representation.toMap().contains(QStringLiteral("hex")))
        return colorFromPropertyListRepresentation(representation.toMap().value(QStringLiteral("hex")));
    const QColor color = VAAppearance::colorFromValue(representation, kit::Appearance::Light);
    return color.isValid() ? color : QColor();
}

QString similarColorNameFromColorLists(const QColor& color) {
    if (!color.isValid())
        return {};
    const QColor rgb = color.toRgb();
    const NamedColor* best = nullptr;
    long bestDistance = std::numeric_limits<long>::max();
    for (const NamedColor& named : kColorNames) {
        const long dr = rgb.red() - named.red, dg = rgb.green() - named.green, db = rgb.blue() - named.blue;
        // Weighted as the eye sees brightness differences.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The strict comparison keeps the earlier entry on a tie, so table order matters. For
        // (130, 0, 0), Dark Red scores 3 * 81 = 243 and wins; alpha plays no part.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &named;
        }
    }
    return best ? QString::fromLatin1(best->name) : QString();
}

QColor VACompositeColors(const QColor& top, const QColor& bottom) {
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    const double ta = t.alphaF();
    const double ba = b.alphaF();
    // Half-opaque red over half-opaque white gives 0.5 + 0.5 * 0.5 = 0.75, and green becomes 0.25
    // / 0.75, about 0.33. The division in mix is why zero alpha must return first.
    const double alpha = ta + ba * (1 - ta);
    if (alpha <= 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    auto mix = [&](double tc, double bc) { return (tc * ta + bc * ba * (1 - ta)) / alpha; };
    return QColor::fromRgbF(float(mix(t.redF(), b.redF())), float(mix(t.greenF(), b.greenF())),
                            float(mix(t.blueF(), b.blueF())), float(alpha));
}
