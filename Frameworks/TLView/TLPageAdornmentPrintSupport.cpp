/*
 * Lays out and paints the header and footer texts of one printed page. For each of the six places,
 * drawing asks which adornment text lands there on this page, gets a copy with its variables
 * filled in by the view, and turns it into a text document placed in the top or bottom margin. The
 * adornment itself is only read, so pages can be drawn in any order.
 */
#include "Frameworks/TLView/TLPageAdornmentPrintSupport.h"

#include "Frameworks/TLDataTypes/TLVariableAttachment.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace {

using Position = TLPageAdornment::Position;

} // namespace

TLPageAdornmentPrintSupport::TLPageAdornmentPrintSupport(std::shared_ptr<TLPageAdornment> pageAdornment,
                                                         TLPageAdornmentPrintingView* view)
    : m_pageAdornment(std::move(pageAdornment))
    , m_view(view) {}

// Searches the mapping backwards, since the adornment only tells where a position goes. The first
// match decides: if its text is missing or empty, the place stays blank.
TLTextStoragePtr TLPageAdornmentPrintSupport::resolvedTextAtPlace(Position place, int pageNumber) const {
    if (!m_pageAdornment)
        return nullptr;
    // The text whose position lands at this place on this page.
    for (int i = 0; i < TLPageAdornment::PositionCount; ++i) {
        const auto position = Position(i);
        if (m_pageAdornment->positionOnPage(position, pageNumber) != place)
            continue;
        const TLTextStoragePtr text = m_pageAdornment->text(position);
        if (!text || text->string().isEmpty())
            return nullptr;
        // Variables are resolved in a copy, so the stored text keeps its attachments for the next
        // page.
        auto copy = std::make_shared<TLTextStorage>(*text);
        TLResolveVariableAttachments(*copy, [this](const QString& identifier) {
            return m_view ? m_view->valueForVariable(identifier) : QVariant();
        });
        return copy;
    }
    return nullptr;
}

void TLPageAdornmentPrintSupport::drawPageBorderWithSize(QPainter& painter, const QSizeF& size, int pageNumber) const {
    if (!m_pageAdornment || !m_view || !m_view->shouldPrintPageHeaders())
        return;
    const double left = m_view->leftMarginForPage(pageNumber);
    const double right = m_view->rightMarginForPage(pageNumber);
    const double top = m_view->topMarginForPage(pageNumber);
    const double bottom = m_view->bottomMarginForPage(pageNumber);
    // Margins wider than the paper would give a negative width, which QTextDocument takes as no
    // wrapping.
    const double width = std::max(1.0, size.width() - left - right);
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < TLPageAdornment::PositionCount; ++i) {
        const auto place = Position(i);
        const TLTextStoragePtr text = resolvedTextAtPlace(place, pageNumber);
        if (!text)
            continue;
        std::unique_ptr<QTextDocument> document = text->toTextDocument();
        // The default document margin would shift the text away from the page margin.
        document->setDocumentMargin(0);
        // The place decides the alignment, whatever the text's paragraphs say.
        QTextCursor all(document.get());
        all.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(alignments[i % 3]);
        all.mergeBlockFormat(format);
        document->setTextWidth(width);
        const double height = document->size().height();
        // With a 72 point margin and a 14 point text, a header starts at 29; on a 792 point page
        // the footer starts at 720 + 29 = 749. A text taller than its margin starts at the
        // margin's upper edge and runs on downwards.
        const bool header = i < 3;
        // Headers sit in the middle of the top margin, footers in the middle of the bottom one.
        const double y = header ? std::max(0.0, (top - height) / 2)
                                : size.height() - bottom + std::max(0.0, (bottom - height) / 2);
        painter.save();
        painter.translate(left, y);
        QAbstractTextDocumentLayout::PaintContext context;
        // Text without a colour of its own would otherwise follow the application's palette, which
        // may be light.
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}
