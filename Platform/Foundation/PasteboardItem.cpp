/*
 * Holds an item as two parallel lists, types and bytes, where a type's index in one finds its data
 * in the other. Strings, URLs and property lists become bytes on the way in: setString and
 * setPropertyList end in setData. The matching readers start from dataForType and decode. Only
 * declareTypes and setData lengthen the lists, and both must grow together.
 */
#include "Platform/Foundation/PasteboardItem.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifier.h"

namespace kit {

namespace PasteboardType {
const QString String = TypeIdentifiers::UTF8PlainText;
const QString URL = TypeIdentifiers::URL;
const QString FileURL = TypeIdentifiers::FileURL;
const QString RTF = TypeIdentifiers::RTF;
const QString RTFD = TypeIdentifiers::FlatRTFD;
const QString HTML = TypeIdentifiers::HTML;
const QString TabularText = TypeIdentifiers::TabSeparatedText;
const QString PNG = TypeIdentifiers::PNG;
const QString TIFF = TypeIdentifiers::TIFF;
const QString PDF = TypeIdentifiers::PDF;
const QString TextRTF = QStringLiteral("org.tandrel.text-rtf");
const QString WebURLsWithTitles = QStringLiteral("WebURLsWithTitlesPboardType");
} // namespace PasteboardType

PasteboardItem PasteboardItem::fromObject(const QVariant& object) {
    PasteboardItem item;
    // The exact type id is compared because QVariant also converts between types: a number could
    // pass as a string, yet must give an empty item.
    if (object.metaType().id() == QMetaType::QUrl) {
        const QUrl url = object.toUrl();
        // Set first, so a local file lists its file-URL type ahead of the plain URL type.
        if (url.isLocalFile())
            item.setData(url.toEncoded(), PasteboardType::FileURL);
        item.setData(url.toEncoded(), PasteboardType::URL);
    } else if (object.metaType().id() == QMetaType::QString) {
        item.setString(object.toString(), PasteboardType::String);
    } else if (object.canConvert<PasteboardItem>()) {
        item = object.value<PasteboardItem>();
    }
    return item;
}

void PasteboardItem::declareTypes(const QStringList& types) {
    for (const QString& type : types) {
        if (!m_types.contains(type)) {
            m_types.append(type);
            // The null placeholder keeps the lists aligned and marks the type as declared without
            // data.
            m_data.append(QByteArray());
        }
    }
}

void PasteboardItem::setData(const QByteArray& data, const QString& type) {
    const qsizetype index = m_types.indexOf(type);
    if (index >= 0) {
        m_data[index] = data;
        return;
    }
    m_types.append(type);
    m_data.append(data);
}

void PasteboardItem::setString(const QString& string, const QString& type) {
    setData(string.toUtf8(), type);
}

bool PasteboardItem::setPropertyList(const QVariant& propertyList, const QString& type) {
    // Converted before anything is stored, so a refused value leaves earlier data in place.
    const QByteArray data = PropertyList::write(propertyList, PropertyList::Format::XML);
    if (data.isEmpty())
        return false;
    setData(data, type);
    return true;
}

QByteArray PasteboardItem::dataForType(const QString& type) const {
    const qsizetype index = m_types.indexOf(type);
    return index >= 0 ? m_data.at(index) : QByteArray();
}

QString PasteboardItem::stringForType(const QString& type) const {
    const QByteArray data = dataForType(type);
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

QVariant PasteboardItem::propertyListForType(const QString& type) const {
    const QByteArray data = dataForType(type);
    return data.isEmpty() ? QVariant() : PropertyList::read(data);
}

QString PasteboardItem::availableTypeFromArray(const QStringList& types) const {
    // The caller's order decides: asking {PNG, String} of an item holding {String, PNG} gives PNG.
    for (const QString& type : types) {
        if (m_types.contains(type))
            return type;
    }
    return {};
}

} // namespace kit
