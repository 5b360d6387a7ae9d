#pragma once

#include <QString>

// Pasteboard type of browser bookmarks: a property list, an array of bookmark dictionaries ("address", "label",
// "annotation", "children").
inline const QString BVDictionaryBookmarkPasteboardType =
    QStringLiteral("com.veskgroup.vesk-style.bookmark-dictionaries");
