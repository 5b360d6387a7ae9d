#pragma once

#include "Platform/Foundation/PasteboardItem.h"

#include <QList>
#include <QString>

class QMimeData;

namespace kit {

// Pasteboard types and the MIME types other programs read. Plain text is "text/plain;charset=utf-8", RTF "text/rtf",
// HTML "text/html", file URLs "text/uri-list", URLs "text/x-moz-url" (and "text/uri-list"), images and PDF by their
// registered MIME types; every other type travels privately as "application/x-tandrel-<type>".
//
// Several items go to one QMimeData: the first item's types as their MIME types, the URLs of all items in one
// "text/uri-list", and the whole item list in a private format, so that the program reads back exactly what it wrote
// while other programs see the first item.
class PasteboardMimeMapping {
public:
    static QString mimeTypeForType(const QString& type);
    // Empty when the MIME type maps to no pasteboard type.
    static QString typeForMIMEType(const QString& mimeType);

    // A new QMimeData (the caller owns it) holding the items.
    static QMimeData* mimeDataForItems(const QList<PasteboardItem>& items);
    // The items of a QMimeData: the private list when present, otherwise one item per URL of "text/uri-list"
    // (the first also taking the other formats), or a single item of every format that maps to a type.
    static QList<PasteboardItem> itemsFromMimeData(const QMimeData* mimeData);

    static const QString PrivatePrefix;    // "application/x-tandrel-"
    static const QString ItemListMIMEType; // the private list of items
};

} // namespace kit
