/*
 * Makes attachments that stand for variables and later swaps them for their values. The identifier
 * travels as a property of the attachment, and that property alone tells a variable from other
 * attachments, which are left in place.
 */
#include "Frameworks/TLDataTypes/TLVariableAttachment.h"

#include "Platform/Text/AttributedString.h"

#include <QDateTime>
#include <QLocale>

kit::TextAttachment TLMakeVariableAttachment(const QString& identifier, const QString& displayName) {
    kit::TextAttachment attachment;
    attachment.setName(displayName);
    attachment.setProperty(TLVariableIdentifierAttachmentProperty, identifier);
    return attachment;
}

QString TLVariableIdentifierOfAttachment(const kit::TextAttachment& attachment) {
    return attachment.properties().value(TLVariableIdentifierAttachmentProperty).toString();
}

namespace {

// An invalid date or a null value gives empty text. Dates are converted to local time first.
QString textOfValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime().toLocalTime();
        const QLocale locale;
        if (!time.isValid())
            return {};
        return locale.toString(time.date(), QStringLiteral("MMM d, yyyy")) + u' ' +
               locale.toString(time.time(), QLocale::ShortFormat);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QLocale().toString(value.toLongLong());
    default:
        return value.toString();
    }
}

} // namespace

void TLResolveVariableAttachments(TLTextStorage& text, const std::function<QVariant(const QString&)>& valueOf) {
    const kit::AttributedString string = text.attributedString();
    // Runs from the end because a replacement may be longer or shorter than the one character it
    // replaces; that shifts only later positions, which are already done.
    for (int index = string.length() - 1; index >= 0; --index) {
        const kit::TextAttachment attachment = string.attachment(index);
        if (attachment.isNull())
            continue;
        const QString identifier = TLVariableIdentifierOfAttachment(attachment);
        if (identifier.isEmpty())
            continue;
        // Without a lookup function the value is null, so the attachment is replaced by empty
        // text.
        const QVariant value = valueOf ? valueOf(identifier) : QVariant();
        if (const auto rich = value.value<TLTextStoragePtr>())
            text.replaceCharacters(kit::TextRange(index, 1), *rich);
        else
            text.replaceCharacters(kit::TextRange(index, 1), textOfValue(value));
    }
}
