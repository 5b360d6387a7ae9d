#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Platform/Text/TextAttachment.h"

#include <QVariant>

#include <functional>

// A variable in rich text: an attachment naming the variable (page number, page count, the two times, the section
// title) that printing replaces by the variable's current value. It is kept wherever the text's attachments are
// kept (styled-text data, the page adornment's property list).
inline const QString TLVariableIdentifierAttachmentProperty = QStringLiteral("TLVariableIdentifier");

// The attachment for the variable; `displayName` is what editors show in its place.
kit::TextAttachment TLMakeVariableAttachment(const QString& identifier, const QString& displayName);
// The variable an attachment names; empty for any other attachment.
QString TLVariableIdentifierOfAttachment(const kit::TextAttachment& attachment);

// Replaces every variable attachment of the text by its value: numbers as numbers, dates in the locale's medium
// date and short time, rich text as itself, text as it is; a variable without a value becomes empty.
void TLResolveVariableAttachments(TLTextStorage& text, const std::function<QVariant(const QString&)>& valueOf);
