#pragma once

#include <QTextFormat>

// Format properties of the text documents this layer builds (internal to Platform/Text): they carry what Qt's
// formats have no place for, so that a round trip through a document keeps it.
namespace kit::TextDocumentProperty {
enum : int {
    Attachment = QTextFormat::UserProperty + 0x4b00,
    UnderlineStyle,
    StrikethroughStyle,
    ExtraAttributes,
    BaselineOffset,
    EmptyParagraph, // an empty first block that is a paragraph of the text, not the document's filler
};
inline constexpr int AttachmentObjectType = QTextFormat::UserObject + 0x4b;
} // namespace kit::TextDocumentProperty
