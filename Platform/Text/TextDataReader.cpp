/*
 * Recognises the format of a block of bytes by how it begins and hands it to the matching reader,
 * with text decoding as the last resort. Nothing is kept between calls.
 */
#include "Platform/Text/TextDataReader.h"

#include "Platform/Text/HtmlReader.h"
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextEncoding.h"

namespace kit {

// Only empty data is Unknown; whatever matches no format counts as plain text.
TextDataFormat detectTextDataFormat(const QByteArray& data) {
    if (data.isEmpty())
        return TextDataFormat::Unknown;
    if (RtfReader::looksLikeRtf(data))
        return TextDataFormat::Rtf;
    if (Rtfd::isFlattened(data))
        return TextDataFormat::FlattenedRtfd;
    // A UTF-8 byte-order mark and leading blanks may precede the tag: with the mark, a line feed
    // and a space before "<HTML>", i ends at 5 and the lowered head matches "<html".
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    const QByteArray head = data.mid(i, 64).toLower();
    static const char* const tags[] = {"<!doctype html", "<html", "<head", "<body", "<meta", "<p",  "<div", "<span",
                                       "<table",         "<b>",   "<i>",   "<a ",   "<br",   "<h1", "<ul",  "<ol"};
    for (const char* tag : tags) {
        if (head.startsWith(tag))
            return TextDataFormat::Html;
    }
    return TextDataFormat::PlainText;
}

AttributedString attributedStringFromData(const QByteArray& data, Error* error) {
    switch (detectTextDataFormat(data)) {
    case TextDataFormat::Rtf:
        return RtfReader().read(data, error);
    case TextDataFormat::FlattenedRtfd:
        return Rtfd::fromFlattened(data, error);
    case TextDataFormat::Html:
        return attributedStringFromHtml(data, error);
    case TextDataFormat::Unknown:
        return {};
    case TextDataFormat::PlainText:
        break;
    }
    // Order matters: Mac Roman gives every byte a character, so nothing after it would be tried.
    // UTF-16 joins only with its mark, as most bytes of even length would pass for it.
    QList<TextEncoding> cascade;
    if (hasUtf16ByteOrderMark(data))
        cascade << TextEncoding::fromIdentifier(EncodingId::UTF16);
    cascade << TextEncoding::utf8() << TextEncoding::fromIdentifier(EncodingId::MacRoman);
    const QString text = decodeWithFallback(data, cascade, nullptr, error);
    // A null string means that decoding failed; an empty one is still a valid text.
    return text.isNull() ? AttributedString() : AttributedString(text);
}

} // namespace kit
