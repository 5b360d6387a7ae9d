/*
 * Translates between lists of pasteboard items and one QMimeData object. Writing puts the first
 * item's data under public or private MIME names, gathers the URLs of the whole list, and adds the
 * complete list as one binary block. Reading tries that block first and stops there if it decodes;
 * otherwise it rebuilds items from the URLs and the remaining formats. Both directions search one
 * table of type and MIME pairs, so a pair added there serves writing and reading alike.
 */
#include "Platform/Kit/PasteboardMimeMapping.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QMimeData>

namespace kit {

const QString PasteboardMimeMapping::PrivatePrefix = QStringLiteral("application/x-tandrel-");
const QString PasteboardMimeMapping::ItemListMIMEType = QStringLiteral("application/x-tandrel-pasteboard-items");

namespace {

const QString UriList = QStringLiteral("text/uri-list");
const QString MozURL = QStringLiteral("text/x-moz-url");
const QString PlainUTF8 = QStringLiteral("text/plain;charset=utf-8");
const QString Plain = QStringLiteral("text/plain");

struct Mapping {
    QString type;
    QString mime;
};

// Fixed pairs first; reading also accepts the aliases below.
const QList<Mapping>& mappings() {
    static const QList<Mapping> table = {
        {PasteboardType::String, PlainUTF8},
        {PasteboardType::RTF, QStringLiteral("text/rtf")},
        {PasteboardType::HTML, QStringLiteral("text/html")},
        {PasteboardType::FileURL, UriList},
        {PasteboardType::URL, MozURL},
        {PasteboardType::TabularText, QStringLiteral("text/tab-separated-values")},
        {PasteboardType::PNG, QStringLiteral("image/png")},
        {PasteboardType::TIFF, QStringLiteral("image/tiff")},
        {TypeIdentifiers::JPEG, QStringLiteral("image/jpeg")},
        {TypeIdentifiers::GIF, QStringLiteral("image/gif")},
        {PasteboardType::PDF, QStringLiteral("application/pdf")},
    };
    return table;
}

const QHash<QString, QString>& readAliases() {
    static const QHash<QString, QString> aliases = {
        {Plain, PasteboardType::String},
        {QStringLiteral("text/plain;charset=UTF-8"), PasteboardType::String},
        {QStringLiteral("UTF8_STRING"), PasteboardType::String},
        {QStringLiteral("application/rtf"), PasteboardType::RTF},
    };
    return aliases;
}

// text/x-moz-url is UTF-16: the URL, a newline, a title.
QByteArray mozURLData(const QByteArray& encodedURL) {
    // The byte count is twice the number of UTF-16 units: an address of 8 characters plus the
    // newline is 9 units, so 18 bytes, with no terminator.
    const QString text = QString::fromUtf8(encodedURL) + QLatin1Char('\n');
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString mozURLText(const QByteArray& data) {
    // Halving the byte count drops a stray odd byte at the end: 19 bytes are read as 9 units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
}

QByteArray urlFromMozURLData(const QByteArray& data) {
    return mozURLText(data).section(QLatin1Char('\n'), 0, 0).trimmed().toUtf8();
}

// text/x-moz-url holds lines in pairs, an address and its title; the web-links type keeps them as two arrays.
QByteArray webURLsWithTitlesFromMozURLData(const QByteArray& data) {
    const QStringList lines = mozURLText(data).split(QLatin1Char('\n'));
    QVariantList urls;
    QVariantList titles;
    // Each step takes two lines: the lines u1, t1, u2 give the addresses u1 and u2 with the titles
    // t1 and an empty string. A blank address is skipped together with its title, which keeps both
    // arrays the same length.
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString url = lines.at(i).trimmed();
        if (url.isEmpty())
            continue;
        urls << url;
        titles << (i + 1 < lines.size() ? lines.at(i + 1).trimmed() : QString());
    }
    if (urls.isEmpty())
        return {};
    return PropertyList::write(QVariantList{urls, titles}, PropertyList::Format::XML);
}

QByteArray mozURLDataFromWebURLsWithTitles(const QByteArray& propertyList) {
    const QVariantList lists = PropertyList::read(propertyList).toList();
    if (lists.size() != 2)
        return {};
    const QVariantList urls = lists.at(0).toList();
    const QVariantList titles = lists.at(1).toList();
    QStringList lines;
    // A missing title still gets an empty line; without it the next address would be read as a
    // title.
    for (qsizetype i = 0; i < urls.size(); ++i)
        lines << urls.at(i).toString() << (i < titles.size() ? titles.at(i).toString() : QString());
    const QString text = lines.join(QLatin1Char('\n'));
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QList<QUrl> urlsOfItems(const QList<PasteboardItem>& items) {
    QList<QUrl> urls;
    for (const PasteboardItem& item : items) {
        // A file URL is preferred, so an item holding both types adds one entry. Items with
        // neither add none, so positions here need not match those in items.
        QByteArray data = item.dataForType(PasteboardType::FileURL);
        if (data.isNull())
            data = item.dataForType(PasteboardType::URL);
        if (!data.isNull())
            urls.append(QUrl::fromEncoded(data));
    }
    return urls;
}

QByteArray encodeItems(const QList<PasteboardItem>& items) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Writer and reader must name the same stream version, or programs built with different Qt
    // releases could encode the fields differently.
    out.setVersion(QDataStream::Qt_6_0);
    // The layout is a format number, which decodeItems requires to be 1, the item count, then for
    // each item its type count and pairs of type and data. A type without data goes out as a null
    // array, which QDataStream keeps distinct from an empty one.
    out << quint32(1) << quint32(items.size());
    for (const PasteboardItem& item : items) {
        out << quint32(item.types().size());
        for (const QString& type : item.types())
            out << type << item.dataForType(type);
    }
    return bytes;
}

// Damaged data gives no items (and the caller falls back to the public formats).
bool decodeItems(const QByteArray& bytes, QList<PasteboardItem>& items) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    quint32 count = 0;
    in >> version >> count;
    // The limit stops a damaged count from driving a huge loop; 100000 items still pass, 100001 do
    // not.
    if (in.status() != QDataStream::Ok || version != 1 || count > 100000)
        return false;
    // Filled apart from items, so a failure halfway leaves the caller's list untouched;
    // itemsFromMimeData goes on to use that list for its fallback.
    QList<PasteboardItem> decoded;
    for (quint32 i = 0; i < count; ++i) {
        quint32 typeCount = 0;
        in >> typeCount;
        if (in.status() != QDataStream::Ok || typeCount > 10000)
            return false;
        PasteboardItem item;
        for (quint32 t = 0; t < typeCount; ++t) {
            QString type;
            QByteArray data;
            in >> type >> data;
            if (in.status() != QDataStream::Ok || type.isEmpty())
                return false;
            // Null means the type was only declared, so it is declared again here; an empty but
            // non-null array is real data.
            if (data.isNull())
                item.declareTypes({type});
            else
                item.setData(data, type);
        }
        decoded.append(item);
    }
    items = decoded;
    return true;
}

} // namespace

QString PasteboardMimeMapping::mimeTypeForType(const QString& type) {
    for (const Mapping& mapping : mappings()) {
        if (mapping.type.compare(type, Qt::CaseInsensitive) == 0)
            return mapping.mime;
    }
    return PrivatePrefix + type;
}

QString PasteboardMimeMapping::typeForMIMEType(const QString& mimeType) {
    // Must precede the prefix test: this name also starts with PrivatePrefix and would otherwise
    // come back as a type called "pasteboard-items".
    if (mimeType == ItemListMIMEType)
        return {};
    if (mimeType.startsWith(PrivatePrefix))
        return mimeType.mid(PrivatePrefix.size());
    for (const Mapping& mapping : mappings()) {
        if (mapping.mime.compare(mimeType, Qt::CaseInsensitive) == 0)
            return mapping.type;
    }
    if (auto alias = readAliases().constFind(mimeType); alias != readAliases().cend())
        return *alias;
    if (mimeType.startsWith(QLatin1String("application/x-qt-")))
        return {};
    return TypeIdentifierRegistry::shared().typeForMIMEType(mimeType);
}

QMimeData* PasteboardMimeMapping::mimeDataForItems(const QList<PasteboardItem>& items) {
    auto* mime = new QMimeData();
    if (items.isEmpty())
        return mime;
    const PasteboardItem& first = items.first();
    for (const QString& type : first.types()) {
        const QByteArray data = first.dataForType(type);
        // A type declared without data has nothing to offer other programs; it travels only in the
        // private list.
        if (data.isNull())
            continue;
        if (type == PasteboardType::FileURL || type == PasteboardType::URL ||
            type == PasteboardType::WebURLsWithTitles)
            continue; // written below, for every item
        mime->setData(mimeTypeForType(type), data);
    }
    if (first.hasType(PasteboardType::String)) {
        // Most programs ask for plain text without a charset.
        mime->setData(Plain, first.dataForType(PasteboardType::String));
    }
    const QList<QUrl> urls = urlsOfItems(items);
    if (!urls.isEmpty()) {
        mime->setUrls(urls);
        QByteArray url = first.dataForType(PasteboardType::URL);
        if (!url.isNull())
            mime->setData(MozURL, mozURLData(url));
    }
    // Must come after the single URL: both use the same format, and setData replaces the plain
    // address with the titled links.
    if (const QByteArray links = mozURLDataFromWebURLsWithTitles(first.dataForType(PasteboardType::WebURLsWithTitles));
        !links.isEmpty())
        mime->setData(MozURL, links);
    mime->setData(ItemListMIMEType, encodeItems(items));
    return mime;
}

QList<PasteboardItem> PasteboardMimeMapping::itemsFromMimeData(const QMimeData* mime) {
    QList<PasteboardItem> items;
    if (!mime)
        return items;
    if (mime->hasFormat(ItemListMIMEType) && decodeItems(mime->data(ItemListMIMEType), items))
        return items;

    PasteboardItem rest;
    QList<PasteboardItem> urlItems;
    for (const QUrl& url : mime->urls()) {
        PasteboardItem item;
        if (url.isLocalFile())
            item.setData(url.toEncoded(), PasteboardType::FileURL);
        item.setData(url.toEncoded(), PasteboardType::URL);
        urlItems.append(item);
    }
    for (const QString& format : mime->formats()) {
        if (format == UriList)
            continue;
        // The first format that maps to a type wins. If "text/plain;charset=utf-8" is listed
        // before "text/plain", the second is skipped, since both map to the string type.
        const QString type = typeForMIMEType(format);
        if (type.isEmpty() || rest.hasType(type))
            continue;
        if (format == MozURL) {
            if (const QByteArray links = webURLsWithTitlesFromMozURLData(mime->data(format)); !links.isEmpty())
                rest.setData(links, PasteboardType::WebURLsWithTitles);
            // When the URL list gave items, a single address stored here would overwrite the first
            // item's URL in the merge below, so it is taken only when there are none.
            if (urlItems.isEmpty()) {
                const QByteArray url = urlFromMozURLData(mime->data(format));
                if (!url.isEmpty())
                    rest.setData(url, PasteboardType::URL);
            }
            continue;
        }
        rest.setData(mime->data(format), type);
    }
    // An image offered only as an image object (another Qt program) becomes PNG.
    if (!rest.hasType(PasteboardType::PNG) && !rest.hasType(PasteboardType::TIFF) && mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            rest.setData(png, PasteboardType::PNG);
    }
    if (!urlItems.isEmpty()) {
        // Only the first item receives the other formats; the later ones carry nothing but their
        // URL types.
        for (const QString& type : rest.types())
            urlItems.first().setData(rest.dataForType(type), type);
        return urlItems;
    }
    if (!rest.isEmpty())
        items.append(rest);
    return items;
}

} // namespace kit
