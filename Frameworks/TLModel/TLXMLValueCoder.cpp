/*
 * Converts variants to nested value elements and back. typeName decides what can be stored:
 * canWrite uses it to test a whole tree beforehand, and write uses it to label each element or
 * leave it out. read goes the other way, choosing by the type attribute and calling itself for the
 * children of arrays and dicts. The value survives the round trip but its exact C++ type may not:
 * a QPoint returns as a QPointF, a float as a double and a small 64-bit integer as an int.
 */
#include "Frameworks/TLModel/TLXMLValueCoder.h"

#include "Frameworks/TLModel/TLBookErrors.h"
#include "Frameworks/VeskFoundation/VFXMLPullReader.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString kValue = QStringLiteral("value");

QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest); // the shortest text that reads back the same
}

// The stored name for a variant's type; an empty name marks a type that cannot be stored,
// including an invalid variant. Several C++ types share one name, so a new case here also needs a
// matching case in write and a branch in read.
QString typeName(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::Bool:
        return QStringLiteral("bool");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("integer");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("real");
    case QMetaType::QDateTime:
        return QStringLiteral("date");
    case QMetaType::QByteArray:
        return QStringLiteral("data");
    case QMetaType::QColor:
        return QStringLiteral("color");
    case QMetaType::QPointF:
    case QMetaType::QPoint:
        return QStringLiteral("point");
    case QMetaType::QSizeF:
    case QMetaType::QSize:
        return QStringLiteral("size");
    case QMetaType::QRectF:
    case QMetaType::QRect:
        return QStringLiteral("rect");
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return QStringLiteral("array");
    case QMetaType::QVariantMap:
        return QStringLiteral("dict");
    default:
        return {};
    }
}

// An invalid colour becomes empty text, which read turns back into an invalid QColor. The text
// holds eight bits per channel, so finer colour values are rounded.
QString colorString(const QColor& color) {
    return color.isValid() ? color.name(QColor::HexArgb) : QString();
}

// Splits text into exactly count finite numbers, or gives nothing. With count 2, "10 20" gives 10
// and 20, while "10", "10 20 30" and "10 nan" are refused. Repeated spaces are tolerated.
std::optional<QList<double>> numbers(const QString& text, int count) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != count)
        return std::nullopt;
    QList<double> result;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || !qIsFinite(value))
            return std::nullopt;
        result << value;
    }
    return result;
}

} // namespace

bool TLXMLValueCoder::canWrite(const QVariant& value) {
    const QString type = typeName(value);
    if (type.isEmpty())
        return false;
    // An invalid element makes the whole array unwritable, because leaving it out would move the
    // later elements up by one.
    if (type == QLatin1String("array")) {
        for (const QVariant& element : value.toList())
            if (!canWrite(element))
                return false;
    } else if (type == QLatin1String("dict")) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.value().isValid() && !canWrite(it.value()))
                return false; // no value (nil) is left out
    }
    return true;
}

// A value without a type name produces no element and no error. Inside an array that would
// silently shorten the list, so call canWrite first when nothing may be lost.
void TLXMLValueCoder::write(QXmlStreamWriter& xml, const QVariant& value, const QString& key) {
    const QString type = typeName(value);
    if (type.isEmpty())
        return;
    xml.writeStartElement(kValue);
    xml.writeAttribute(QStringLiteral("type"), type);
    // Tests for null, not for empty: array elements use the default null key and get no attribute,
    // while a key that is empty but not null is still written.
    if (!key.isNull())
        xml.writeAttribute(QStringLiteral("key"), key);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        xml.writeCharacters(value.toString());
        break;
    case QMetaType::Bool:
        xml.writeCharacters(value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        xml.writeCharacters(number(value.toDouble()));
        break;
    // Converting to UTC first makes the text independent of the local time zone: noon at two hours
    // ahead of UTC is written as 10:00:00.000Z.
    case QMetaType::QDateTime:
        xml.writeCharacters(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
        break;
    case QMetaType::QByteArray:
        xml.writeCharacters(QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QColor:
        xml.writeCharacters(colorString(value.value<QColor>()));
        break;
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = value.toPointF();
        xml.writeCharacters(number(p.x()) + QLatin1Char(' ') + number(p.y()));
        break;
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = value.toSizeF();
        xml.writeCharacters(number(s.width()) + QLatin1Char(' ') + number(s.height()));
        break;
    }
    case QMetaType::QRectF:
    // Stored as origin and size, not as two corners: a QRect at 5, 5 that is 10 wide and 20 high
    // is written as "5 5 10 20".
    case QMetaType::QRect: {
        const QRectF r = value.toRectF();
        xml.writeCharacters(number(r.x()) + QLatin1Char(' ') + number(r.y()) + QLatin1Char(' ') + number(r.width()) +
                            QLatin1Char(' ') + number(r.height()));
        break;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList())
            write(xml, element);
        break;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            write(xml, it.value(), it.key());
        break;
    }
    default:
        xml.writeCharacters(value.toString());
        break; // integers
    }
    xml.writeEndElement();
}

// Both attributes are taken before any child or text is read, since reading moves the reader off
// the start element. The key is handed back even if the value then fails. After a failure the
// reader may stand in the middle of the element, so the caller should not go on reading siblings.
QVariant TLXMLValueCoder::read(VFXMLPullReader& xml, QString* key, kit::Error* error, int depth) {
    // Records the reason with the reader's current line and returns an invalid variant, so that a
    // branch can report and leave in one statement.
    auto fail = [&](const QString& reason) {
        kit::Error::assign(error,
                           TLModelErrors::make(TLModelErrorBadValue, QStringLiteral("A stored value is damaged."),
                                               QStringLiteral("Line %1: %2").arg(xml.lineNumber()).arg(reason)));
        return QVariant();
    };
    // Bounds the recursion, and with it the stack a damaged file can use. The outermost value has
    // depth 0, so depth 64 is still read and depth 65 is refused.
    if (depth > 64)
        return fail(QStringLiteral("values nested too deeply"));
    const QString type = xml.attribute(u"type");
    if (key)
        *key = xml.attribute(u"key");
    if (type == QLatin1String("array") || type == QLatin1String("dict")) {
        QVariantList list;
        QVariantMap map;
        while (xml.readNextStartElement()) {
            // Foreign elements are skipped with their content and do not spoil the container.
            if (xml.name() != kValue) {
                xml.skipCurrentElement();
                continue;
            }
            QString childKey;
            // The child reports into a local error, so its failure is noticed without relying on
            // the caller's pointer. One bad child discards the whole container.
            kit::Error childError;
            QVariant child = read(xml, &childKey, &childError, depth + 1);
            if (childError) {
                kit::Error::assign(error, childError);
                return {};
            }
            // A key that occurs twice in a dict keeps the later value.
            if (type == QLatin1String("array"))
                list << child;
            else
                map.insert(childKey, child);
        }
        // Broken XML can end the loop just as the closing tag does. Without this check a half-read
        // container would be returned as complete.
        if (xml.hasError())
            return fail(xml.errorString());
        if (type == QLatin1String("dict"))
            return map;
        // Lists of strings (and empty lists) come back as string lists, the form the model keeps them in.
        if (std::all_of(list.cbegin(), list.cend(),
                        [](const QVariant& v) { return v.metaType().id() == QMetaType::QString; }))
            return QVariant(QVariant(list).toStringList());
        // One element that is not a string is enough to get here: "a" and 1 stay a variant list.
        return list;
    }
    // The remaining types hold text only, so a nested element is an error.
    const QString text = xml.readElementText(VFXMLPullReader::ErrorOnUnexpectedElement);
    if (xml.hasError())
        return fail(xml.errorString());
    if (type == QLatin1String("string"))
        return text;
    if (type == QLatin1String("bool")) {
        if (text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("no"))
            return false;
        return fail(QStringLiteral("\"%1\" is no boolean").arg(text));
    }
    // Text must fit a signed 64-bit integer. Values in int range come back as int and larger ones
    // as qlonglong: 5 is an int, 3000000000 is not. Code that checks the variant's type must
    // accept both.
    if (type == QLatin1String("integer")) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is no integer").arg(text));
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return int(value);
        return value;
    }
    if (type == QLatin1String("real")) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is no number").arg(text));
        return value;
    }
    if (type == QLatin1String("date")) {
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!date.isValid())
            return fail(QStringLiteral("\"%1\" is no date").arg(text));
        return date;
    }
    // fromBase64 passes over characters outside its alphabet, so this branch has no failure of its
    // own.
    if (type == QLatin1String("data"))
        return QByteArray::fromBase64(text.toLatin1());
    if (type == QLatin1String("color")) {
        // Empty text is how write stores an invalid colour. It must be accepted before the
        // validity check below, which would report it as damage.
        if (text.isEmpty())
            return QColor();
        const QColor color = QColor::fromString(text);
        if (!color.isValid())
            return fail(QStringLiteral("\"%1\" is no colour").arg(text));
        return color;
    }
    if (type == QLatin1String("point") || type == QLatin1String("size")) {
        const auto n = numbers(text, 2);
        if (!n)
            return fail(QStringLiteral("\"%1\" is no pair of numbers").arg(text));
        return type == QLatin1String("point") ? QVariant(QPointF((*n)[0], (*n)[1]))
                                              : QVariant(QSizeF((*n)[0], (*n)[1]));
    }
    if (type == QLatin1String("rect")) {
        const auto n = numbers(text, 4);
        if (!n)
            return fail(QStringLiteral("\"%1\" is no rectangle").arg(text));
        return QRectF((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
    }
    // An empty type matches no branch and ends here too.
    return fail(QStringLiteral("unknown value type \"%1\"").arg(type));
}
