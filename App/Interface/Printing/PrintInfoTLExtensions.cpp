#include "App/Interface/Printing/PrintInfoTLExtensions.h"

#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSizeF>

namespace {

Q_LOGGING_CATEGORY(lcPrintInfo, "tandrel.app.printinfo")

const QString elementName = QStringLiteral("print-info-key");

std::optional<QVariant> sizeFromText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*\\{\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*\\}\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool okWidth = false, okHeight = false;
    const double width = match.captured(1).toDouble(&okWidth);
    const double height = match.captured(2).toDouble(&okHeight);
    if (!okWidth || !okHeight)
        return std::nullopt;
    return QVariant(QSizeF(width, height));
}

// Coded values come from document files: only a plain value of a closed set is taken, never an object graph.
std::optional<QVariant> codedValueFromText(const QString& text) {
    const QByteArray data = QByteArray::fromBase64(text.trimmed().toLatin1());
    if (data.isEmpty())
        return std::nullopt;
    kit::Error error;
    const QVariant value = kit::PropertyList::read(data, &error);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return value;
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> valueOfType(const QString& type, const QString& text) {
    bool ok = false;
    if (type == QStringLiteral("int")) {
        const int value = text.trimmed().toInt(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (type == QStringLiteral("float")) {
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (type == QStringLiteral("char")) {
        const int value = text.trimmed().toInt(&ok);
        return ok && value >= -128 && value <= 255 ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (type == QStringLiteral("boolean")) {
        const QString t = text.trimmed().toLower();
        if (t == QStringLiteral("yes") || t == QStringLiteral("true") || t == QStringLiteral("1"))
            return QVariant(true);
        if (t == QStringLiteral("no") || t == QStringLiteral("false") || t == QStringLiteral("0"))
            return QVariant(false);
        return std::nullopt;
    }
    if (type == QStringLiteral("size"))
        return sizeFromText(text);
    if (type == QStringLiteral("string"))
        return QVariant(text);
    if (type == QStringLiteral("coded"))
        return codedValueFromText(text);
    return std::nullopt;
}

} // namespace

bool scaleDocumentToFitPageWidth(const kit::PrintInfo& printInfo) {
    return printInfo.value(QStringLiteral("TLScaleDocumentToFitPageWidth")).toBool();
}

void setupSharedPrintInfo() {
    static bool done = false;
    if (done)
        return;
    done = true;
    kit::PrintInfo& shared = kit::PrintInfo::sharedPrintInfo();
    shared.setHorizontallyCentered(false);
    shared.setVerticallyCentered(false);
    shared.setHorizontalPagination(kit::PrintingPagination::Automatic);
    shared.setVerticalPagination(kit::PrintingPagination::Automatic);
    shared.setMargins(QMarginsF(36.0, 36.0, 36.0, 36.0));
}

kit::PrintInfo tl3_printInfoFromXMLElement(const VFXMLElement* element) {
    kit::PrintInfo printInfo(kit::PrintInfo::sharedPrintInfo().dictionary());
    if (!element)
        return printInfo;
    for (const auto& child : element->childElements()) {
        if (child->name() != elementName) {
            qCWarning(lcPrintInfo).noquote() << "skipping unknown print info element" << child->name();
            continue;
        }
        const QString name = child->attributeNamed(QStringLiteral("name"));
        const QString type = child->attributeNamed(QStringLiteral("type"));
        if (name.isEmpty()) {
            qCWarning(lcPrintInfo) << "skipping print info key without a name";
            continue;
        }
        const auto value = valueOfType(type, VFCharacterDataFromElement(child.get()));
        if (!value) {
            qCWarning(lcPrintInfo).noquote() << "skipping print info key" << name << "of type" << type;
            continue;
        }
        printInfo.setValue(name, *value);
    }
    return printInfo;
}
