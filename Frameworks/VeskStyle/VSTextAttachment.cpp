#include "Frameworks/VeskStyle/VSTextAttachment.h"

#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <QCoreApplication>

kit::TextAttachment VSTextAttachment::attachmentWithFileWrapper(const kit::FileWrapper& wrapper, kit::Error* error) {
    if (!wrapper.isRegularFile()) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
                                                   QCoreApplication::translate("VSTextAttachment",
                                                                               "Only files can be attached to text.")));
        return {};
    }
    QString name = wrapper.preferredFilename();
    if (name.isEmpty())
        name = wrapper.filename();
    if (name.isEmpty())
        name = QStringLiteral("Attachment");
    return kit::TextAttachment(name, wrapper.regularFileContents());
}

std::shared_ptr<kit::FileWrapper> VSTextAttachment::fileWrapper(const kit::TextAttachment& attachment) {
    if (attachment.isNull())
        return nullptr;
    return kit::FileWrapper::regularFileWithContents(attachment.contents(), attachment.fileName());
}

kit::AttributedString VSTextAttachment::attributedStringWithAttachment(const kit::TextAttachment& attachment,
                                                                       const kit::TextAttributes& attributes) {
    return kit::AttributedString::fromAttachment(attachment, attributes);
}

QVariantMap VSTextAttachment::linkBackDictionary(const kit::TextAttachment& attachment) {
    return attachment.properties().value(LinkBackDictionaryKey).toMap();
}

void VSTextAttachment::setLinkBackDictionary(kit::TextAttachment& attachment, const QVariantMap& dictionary) {
    attachment.setProperty(LinkBackDictionaryKey, dictionary.isEmpty() ? QVariant() : QVariant(dictionary));
}

QString LinkBackBreakNoneMenuTitle() {
    return QCoreApplication::translate("VSTextAttachment", "Break Link");
}

kit::TextAttachment VSTextAttachment::attachmentWithPasteboard(const kit::Pasteboard& pasteboard, const QString& type) {
    const QByteArray data = pasteboard.dataForType(type);
    if (data.isNull())
        return {};
    // The file name carries the type's usual extension so that the file opens in the right program.
    static const QList<std::pair<QString, const char*>> extensions{
        {kit::TypeIdentifiers::PNG, "png"}, {kit::TypeIdentifiers::JPEG, "jpg"}, {kit::TypeIdentifiers::TIFF, "tiff"},
        {kit::TypeIdentifiers::PDF, "pdf"}, {kit::TypeIdentifiers::RTF, "rtf"},  {kit::TypeIdentifiers::HTML, "html"},
        {kit::TypeIdentifiers::SVG, "svg"}, {kit::TypeIdentifiers::GIF, "gif"}};
    QString name = QStringLiteral("Attachment");
    for (const auto& [identifier, extension] : extensions)
        if (identifier == type)
            name += QLatin1Char('.') + QLatin1String(extension);
    kit::TextAttachment attachment(name, data);
    kit::Error error;
    const QVariant list = kit::PropertyList::read(data, &error);
    if (error.isNull() && list.metaType().id() == QMetaType::QVariantMap)
        setLinkBackDictionary(attachment, list.toMap());
    return attachment;
}

std::shared_ptr<VFPreference> VSTextAttachment::automaticURLifyEnabled() {
    return VFPreference::preferenceForKey(QStringLiteral("VSTextAttachmentAutomaticURLify"), true);
}
