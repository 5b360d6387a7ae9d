#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Text/AttributedString.h"

#include <QByteArray>

namespace kit {

enum class TextDataFormat { Unknown, PlainText, Rtf, FlattenedRtfd, Html };

// What rich-text data holds, from its first bytes: RTF ("{\rtf"), the flattened RTFD form, HTML (a leading
// tag such as "<html", "<!DOCTYPE html", "<meta", "<p"...), else plain text.
TextDataFormat detectTextDataFormat(const QByteArray& data);

// Rich text from data of any of those formats (the reading "with no options"). Plain text is decoded as
// UTF-16 when it has a byte-order mark, else UTF-8, else Mac Roman.
AttributedString attributedStringFromData(const QByteArray& data, Error* error = nullptr);

} // namespace kit
