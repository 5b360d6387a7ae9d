/*
 * Turns HTML into an attributed string by letting a QTextDocument that answers each resource
 * request with nothing parse the markup, then converting that document. The byte version decodes
 * first and hands its text to the string version.
 */
#include "Platform/Text/HtmlReader.h"

#include "Platform/Text/TextErrors.h"

#include <QStringDecoder>

namespace kit {

QVariant SafeTextDocument::loadResource(int, const QUrl&) {
    ++m_refused;
    return {};
}

AttributedString attributedStringFromHtml(const QString& html) {
    SafeTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(html);
    return AttributedString::fromTextDocument(document);
}

AttributedString attributedStringFromHtml(const QByteArray& html, Error* error) {
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(html);
    // Errors are known only after decoding; on failure the partly decoded text is dropped.
    if (decoder.hasError()) {
        Error::assign(error, Error::make(FoundationErrorDomain, TextErrorCode::FileReadInapplicableStringEncoding,
                                         QStringLiteral("The HTML text could not be decoded.")));
        return {};
    }
    return attributedStringFromHtml(text);
}

} // namespace kit
