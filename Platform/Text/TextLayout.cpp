#include "Platform/Text/TextLayout.h"

#include "Platform/Text/TextDocumentProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace kit {

namespace {
// A document laid out like a text container without padding: no margins, no default indent of tables.
std::unique_ptr<QTextDocument> layoutDocument(const AttributedString& text, const QFont& baseFont, double width) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(baseFont);
    document->setDocumentMargin(0);
    text.writeToTextDocument(document.get());
    document->setTextWidth(width > 0 ? width : -1);
    document->documentLayout(); // lays out
    return document;
}
} // namespace

TextLayout::TextLayout(const AttributedString& text, const QFont& baseFont)
    : m_text(text)
    , m_baseFont(baseFont) {}

QList<LineFragment> TextLayout::lineFragments(double width) const {
    QList<LineFragment> result;
    if (m_text.isEmpty())
        return result;
    const auto document = layoutDocument(m_text, m_baseFont, width);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Each block stands for one paragraph of the string and its terminator, in order, so string indices
    // follow from the blocks' lengths (document positions also count table frame markers).
    const int textLength = m_text.length();
    int offset = 0;
    // A document begins with a block even when the text begins with a table; that block stands for nothing.
    const QList<QTextFrame*> frames = document->rootFrame()->childFrames();
    const bool leadingTable = !frames.isEmpty() && frames.first()->firstPosition() == 1 &&
                              !document->begin().blockFormat().hasProperty(TextDocumentProperty::EmptyParagraph);
    for (QTextBlock block = document->begin(); block.isValid() && offset < textLength; block = block.next()) {
        if (leadingTable && block == document->begin())
            continue;
        const QTextLayout* lines = block.layout();
        const int blockLength = block.length(); // including the terminator
        if (!lines || lines->lineCount() == 0) {
            offset += blockLength;
            continue;
        }
        const QRectF blockRect = layout->blockBoundingRect(block);
        const int count = lines->lineCount();
        for (int i = 0; i < count; ++i) {
            const QTextLine line = lines->lineAt(i);
            const int start = offset + line.textStart();
            // The last line owns the paragraph terminator.
            const int stop = i == count - 1 ? offset + blockLength : start + line.textLength();
            if (start >= textLength)
                break;
            QRectF used(line.x(), line.y(), line.naturalTextWidth(), line.height());
            used.translate(blockRect.topLeft());
            result.append(LineFragment{TextRange(start, std::min(stop, textLength) - start), used});
        }
        offset += blockLength;
    }
    return result;
}

QList<TextRange> TextLayout::lineRanges(double width) const {
    QList<TextRange> ranges;
    for (const LineFragment& fragment : lineFragments(width))
        ranges.append(fragment.range);
    return ranges;
}

QSizeF TextLayout::size() const {
    return size(0);
}

QSizeF TextLayout::size(double width) const {
    if (m_text.isEmpty())
        return {};
    const auto document = layoutDocument(m_text, m_baseFont, width);
    if (width <= 0)
        return QSizeF(document->idealWidth(), document->size().height());
    return document->size();
}

} // namespace kit
