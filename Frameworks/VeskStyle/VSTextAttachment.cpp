#include "Frameworks/VeskStyle/VSTextAttachment.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"

#include <QCoreApplication>

kit::TextAttachment VSTextAttachment::attachmentWithFileWrapper(const kit::FileWrapper& wrapper, kit::Error* error) {
    if (!wrapper.isRegularFile()) {
        kit::Error::assign(error,
                           kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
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
