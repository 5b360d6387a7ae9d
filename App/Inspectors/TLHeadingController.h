#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class TLHeading;

// The row-numbering menu's controller. Its class operations are shared: the content tree controller checks the
// menu items with them and the row inspector fills its numbering pop-up.
//
// A prefix/suffix pair is a dictionary with the optional string keys "prefix" and "suffix"; a missing key counts
// as the empty string.
class TLHeadingController {
public:
    using HeadingPtr = std::shared_ptr<const TLHeading>;

    // The heading types, in menu order.
    static const QList<HeadingPtr>& headings();
    // The first heading of the type whose case matches (for types that have one); none for an unknown or empty
    // identifier.
    static HeadingPtr headingForType(const QString& identifier, bool lowercase);
    // The heading a style numbers its rows with; none when its type is not a listed heading.
    static HeadingPtr headingForStyle(const VSStyle& style);

    // Whether some style's heading is this very heading; *isOnlyHeading tells whether every style's is (NO for
    // no style).
    static bool headingIsUtilizedByStyles(const TLHeading* heading, const VSStyleList& styles,
                                          bool* isOnlyHeading = nullptr);
    // Whether some style's prefix and suffix are the pair's; *isOnlyPair tells whether every style's are (NO for
    // no style).
    static bool headingPrefixSuffixPairIsUtilizedByStyles(const QVariantMap& pair, const VSStyleList& styles,
                                                          bool* isOnlyPair = nullptr);
};
