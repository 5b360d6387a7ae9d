#include "App/Inspectors/TLHeadingController.h"

#include "Frameworks/TLModel/TLHeading.h"

#include <functional>

namespace {
const QString PrefixKey = QStringLiteral("prefix");
const QString SuffixKey = QStringLiteral("suffix");

// Whether some style matches, and whether all do; stops once it has seen both a match and a mismatch.
bool isUtilized(const VSStyleList& styles, bool* isOnly, const std::function<bool(const VSStyle&)>& matches) {
    bool someMatch = false;
    bool someMismatch = false;
    for (const auto& style : styles) {
        if (style && matches(*style))
            someMatch = true;
        else
            someMismatch = true;
        if (someMatch && someMismatch)
            break;
    }
    if (isOnly)
        *isOnly = someMatch && !someMismatch;
    return someMatch;
}

// A missing or non-string value counts as empty.
QString stringValue(const QVariant& value) {
    return value.canConvert<QString>() ? value.toString() : QString();
}
} // namespace

const QList<TLHeadingController::HeadingPtr>& TLHeadingController::headings() {
    return TLHeading::availableHeadings();
}

TLHeadingController::HeadingPtr TLHeadingController::headingForType(const QString& identifier, bool lowercase) {
    if (identifier.isEmpty())
        return nullptr;
    for (const HeadingPtr& heading : headings())
        if (heading->identifier() == identifier &&
            (!heading->supportsLowercase() || heading->isLowercase() == lowercase))
            return heading;
    return nullptr;
}

TLHeadingController::HeadingPtr TLHeadingController::headingForStyle(const VSStyle& style) {
    return headingForType(stringValue(style.valueForAttribute(TLHeading::typeStyleAttribute())),
                          style.valueForAttribute(TLHeading::lowerCaseStyleAttribute()).toBool());
}

bool TLHeadingController::headingIsUtilizedByStyles(const TLHeading* heading, const VSStyleList& styles,
                                                    bool* isOnlyHeading) {
    return isUtilized(styles, isOnlyHeading,
                      [heading](const VSStyle& style) { return heading && headingForStyle(style).get() == heading; });
}

bool TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles(const QVariantMap& pair, const VSStyleList& styles,
                                                                    bool* isOnlyPair) {
    const QString prefix = stringValue(pair.value(PrefixKey));
    const QString suffix = stringValue(pair.value(SuffixKey));
    return isUtilized(styles, isOnlyPair, [&](const VSStyle& style) {
        return stringValue(style.valueForAttribute(TLHeading::prefixStyleAttribute())) == prefix &&
               stringValue(style.valueForAttribute(TLHeading::suffixStyleAttribute())) == suffix;
    });
}
