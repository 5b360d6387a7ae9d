#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace kit {

// Type identifiers of the common pasteboard contents.
namespace PasteboardType {
extern const QString String; // UTF-8 plain text
extern const QString URL;
extern const QString FileURL;
extern const QString RTF;
extern const QString RTFD; // flat RTFD: the package in one stream
extern const QString HTML;
extern const QString TabularText;
extern const QString PNG;
extern const QString TIFF;
extern const QString PDF;
// Another program's name for RTF (read as RTF).
extern const QString TextRTF;
// Web links with their titles: a property list of two arrays, the addresses and the titles (same order).
extern const QString WebURLsWithTitles;
} // namespace PasteboardType

// One item on a pasteboard: an ordered list of types, each with its bytes (or none yet, when only declared).
// Strings are held as UTF-8 and property lists in their XML form, so that any backend can carry them as bytes.
// A value type.
class PasteboardItem {
public:
    PasteboardItem() = default;

    // The item a URL or a string writes for itself: a URL gives the URL type (and the file-URL type for a local
    // file) holding its encoded form; a string gives the string type. An empty item for anything else.
    static PasteboardItem fromObject(const QVariant& object);

    // Types in the order they were first set or declared.
    const QStringList& types() const { return m_types; }
    bool hasType(const QString& type) const { return m_types.contains(type); }
    bool isEmpty() const { return m_types.isEmpty(); }

    // Adds types without data (already present ones keep their place and data).
    void declareTypes(const QStringList& types);

    void setData(const QByteArray& data, const QString& type);
    void setString(const QString& string, const QString& type);
    // False (and nothing set) when the value cannot be a property list.
    bool setPropertyList(const QVariant& propertyList, const QString& type);

    // Null when the type is absent or declared without data.
    QByteArray dataForType(const QString& type) const;
    // The UTF-8 text of the type's data; null when there is none.
    QString stringForType(const QString& type) const;
    // The type's data read as a property list (either form); invalid when it is none.
    QVariant propertyListForType(const QString& type) const;

    // The first of `types` the item has, or an empty string.
    QString availableTypeFromArray(const QStringList& types) const;

    bool operator==(const PasteboardItem& other) const = default;

private:
    QStringList m_types;
    QList<QByteArray> m_data; // parallel to m_types
};

} // namespace kit
