/*
 * Shows and edits text cells, either as rich text laid out by a QTextDocument or as plain text
 * left to the base class. isRichText makes that choice, and measuring, drawing and hit testing ask
 * it before they build a document. Each of them gets a fresh document from documentForValue, so
 * none is kept between calls. Drawing may then shorten its copy with an ellipsis, which leaves the
 * value itself untouched. newEditor and valueFromEditor are the single-line path, turning the
 * value into text and back.
 */
#include "Frameworks/TLView/TLLiveTextFieldCell.h"

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Text/TextAttachmentRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// The cell's text as a document at the width, in the row's font and colour.
std::unique_ptr<QTextDocument> documentForValue(const QVariant& value, double width, const TLCellContext& context) {
    std::unique_ptr<QTextDocument> document;
    // A null storage pointer fails the second test and ends up as plain text, so it is not
    // dereferenced.
    if (value.canConvert<TLTextStoragePtr>() && value.value<TLTextStoragePtr>())
        document = value.value<TLTextStoragePtr>()->toTextDocument();
    else if (value.canConvert<kit::AttributedString>() && value.userType() != QMetaType::QString)
        document = value.value<kit::AttributedString>().toTextDocument();
    else {
        document = std::make_unique<QTextDocument>();
        document->setPlainText(TLColumnType::plainString(value));
    }
    document->setDefaultFont(context.font);
    document->setDocumentMargin(0);
    // A negative text width turns wrapping off in QTextDocument, so a cell squeezed to nothing is
    // laid out at width 1.
    document->setTextWidth(std::max(1.0, width));
    kit::TextAttachmentRenderer::installOn(document.get());
    return document;
}

// The lines that end at or above the height; every line when none does.
int linesFitting(QTextDocument& document, double height) {
    int fitting = 0;
    int total = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            ++total;
            // Half a unit allows for rounding: at a height of 30, a line ending at 30.4 fits and
            // one ending at 30.6 does not.
            if (origin.y() + layout->lineAt(i).rect().bottom() <= height + 0.5)
                fitting = total;
        }
    }
    // At least 1, so a frame lower than a single line still keeps its first line.
    return std::max(1, fitting);
}

int lineCount(QTextDocument& document) {
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        count += block.layout() ? block.layout()->lineCount() : 0;
    return count;
}

} // namespace

void TLLiveTextFieldCell::elideDocumentToHeight(QTextDocument& document, double height) {
    const int lines = linesFitting(document, height);
    if (lineCount(document) <= lines)
        return;
    int end = 0;
    int seen = 0;
    // Counts through the lines to be kept; afterwards end is the document position just past the
    // last of them.
    for (QTextBlock block = document.begin(); block.isValid() && seen < lines; block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount() && seen < lines; ++i, ++seen) {
            const QTextLine line = layout->lineAt(i);
            end = block.position() + line.textStart() + line.textLength();
        }
    }
    QTextCursor cursor(&document);
    // The last kept character goes as well, to make room for the ellipsis: with end at 40, the
    // text is removed from 39 on.
    cursor.setPosition(std::max(0, end - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    cursor.removeSelectedText();
    // Drop characters until the ellipsis fits on the last line.
    for (int guard = 0; guard < 200; ++guard) {
        QTextCursor tail(&document);
        tail.movePosition(QTextCursor::End);
        while (tail.position() > 0 && document.characterAt(tail.position() - 1).isSpace())
            tail.deletePreviousChar();
        tail.insertText(QStringLiteral("\u2026"), format);
        if (lineCount(document) <= lines || tail.position() <= 1)
            return;
        tail.deletePreviousChar();
        if (tail.position() == 0)
            return;
        tail.deletePreviousChar();
    }
}

kit::TextAttachment TLLiveTextFieldCell::attachmentAtPoint(const QVariant& value, const QRectF& frame,
                                                           const QPointF& point, const TLCellContext& context) {
    if (!frame.contains(point) || !isRichText(value, context))
        return {};
    auto document = documentForValue(value, frame.width(), context);
    // The point is moved into document coordinates first. ExactHit gives -1 when the point is not
    // on text, so empty space beside a line has no attachment.
    const int position = document->documentLayout()->hitTest(point - frame.topLeft(), Qt::ExactHit);
    if (position < 0)
        return {};
    QTextCursor cursor(document.get());
    cursor.setPosition(position);
    // charFormat() looks at the character before the cursor, so the cursor steps over the one that
    // was hit: a hit at 5 moves it to 6.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // The format after the cursor: the hit character's own.
    return kit::textAttachmentOfFormat(cursor.charFormat());
}

TLLiveTextFieldCell::TLLiveTextFieldCell(const QVariant& formatter)
    : m_formatter(formatter) {}

double TLLiveTextFieldCell::minimumWidthForCell(const TLOutlineViewCell*) {
    return 24;
}

bool TLLiveTextFieldCell::isRichText(const QVariant&, const TLCellContext& context) {
    // The column's value class decides, not the value; without a table column the text is treated
    // as rich.
    if (context.tableColumn)
        return context.tableColumn->valueClass() == TLTableColumnValueClass::TextStorage;
    return true;
}

double TLLiveTextFieldCell::heightForValue(const QVariant& value, double width, const TLCellContext& context) const {
    if (!isRichText(value, context))
        return lineHeight(context);
    auto document = documentForValue(value, width, context);
    // Rounded up so that a fraction of a line is not cut off: 30.2 becomes 31. An empty text still
    // gets one line's height.
    return std::max(lineHeight(context), std::ceil(document->size().height()));
}

void TLLiveTextFieldCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                                    const TLCellContext& context) const {
    if (!isRichText(value, context)) {
        TLOutlineViewCell::drawValue(painter, frame, value, context);
        return;
    }
    auto document = documentForValue(value, frame.width(), context);
    const Qt::Alignment alignment = horizontalAlignment(context, {});
    if (alignment || context.direction != Qt::LayoutDirectionAuto) {
        // The document's own option is copied and changed, so settings such as the wrap mode are
        // kept.
        QTextOption option = document->defaultTextOption();
        if (alignment)
            option.setAlignment(alignment);
        option.setTextDirection(context.direction);
        document->setDefaultTextOption(option);
    }
    // Checked after the text option is set, since a new option can lay the text out again. The
    // tolerance is the one linesFitting uses.
    if (document->size().height() > frame.height() + 0.5)
        elideDocumentToHeight(*document, frame.height());
    painter.save();
    painter.translate(frame.topLeft());
    QAbstractTextDocumentLayout::PaintContext paint;
    paint.palette.setColor(QPalette::Text, context.textColor);
    paint.clip = QRectF(0, 0, frame.width(), frame.height());
    // The clip in the paint context only tells the layout what it may skip; this one cuts the
    // pixels. Intersecting keeps a clip the caller has already set.
    painter.setClipRect(paint.clip, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, paint);
    if (context.underline || context.strikethrough) {
        // The row's lines run under each laid-out line, in the row's font.
        const QFontMetricsF metrics(context.font);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; layout && i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QRectF text = line.naturalTextRect().translated(origin);
                // The baseline is the sum of the block's top, the line's offset in it and the
                // ascent: 20, 15 and 12 give 47. The callback turns a character index within the
                // line into an x position in the document.
                drawTextLines(painter, context, metrics, text.left(), text.right(), origin.y() + line.y() + line.ascent(),
                              block.text().mid(line.textStart(), line.textLength()), [&](int position) {
                                  return origin.x() + line.cursorToX(line.textStart() + position);
                              });
            }
        }
    }
    painter.restore();
}

QString TLLiveTextFieldCell::displayString(const QVariant& value, const TLCellContext& context) const {
    // Null and invalid values skip the formatter and get the base class's text.
    if (auto formatter = m_formatter.value<TLFormatterPtr>(); formatter && value.isValid() && !value.isNull())
        return formatter->stringForObjectValue(value);
    return TLOutlineViewCell::displayString(value, context);
}

TLOutlineViewCell::EditKind TLLiveTextFieldCell::editKind() const {
    return EditKind::FieldEditor;
}

QWidget* TLLiveTextFieldCell::newEditor(QWidget* parent, const QVariant& value, const TLCellContext& context) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(context.font);
    // The field starts with the text the cell displays, so the formatter that wrote it can also
    // read it back.
    editor->setText(value.isValid() ? displayString(value, context) : QString());
    editor->selectAll();
    return editor;
}

QVariant TLLiveTextFieldCell::valueFromEditor(QWidget* editor, const TLCellContext& context) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return {};
    const QString text = line->text().trimmed();
    // The formatter has the first say, then the model column, then the trimmed text itself. Text
    // the formatter cannot read gives an invalid result and passes on to the next step, as does
    // empty text, which skips the formatter altogether.
    if (auto formatter = m_formatter.value<TLFormatterPtr>(); formatter && !text.isEmpty()) {
        QVariant result = formatter->objectValueForString(text);
        if (result.isValid())
            return result;
    }
    if (context.modelColumn)
        return context.modelColumn->columnValueFromDisplayString(text, context.item);
    return text;
}
