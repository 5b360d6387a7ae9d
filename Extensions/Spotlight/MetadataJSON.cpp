/*
 * Converts a map of attributes to compact JSON bytes by walking each value recursively, so dates
 * and byte arrays nested inside lists or maps get the same text forms as top-level ones.
 */
#include "Extensions/Spotlight/MetadataJSON.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue jsonValue(const QVariant& value) {
    switch (value.typeId()) {
    // Qt::ISODate leaves out milliseconds, so two times within the same second give the same text.
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(jsonValue(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), jsonValue(it.value()));
        return object;
    }
    // Plain values such as numbers, booleans and strings take Qt's own conversion.
    default:
        return QJsonValue::fromVariant(value);
    }
}

} // namespace

QByteArray metadataAttributesToJSON(const QVariantMap& attributes) {
    return QJsonDocument(jsonValue(attributes).toObject()).toJson(QJsonDocument::Compact);
}
