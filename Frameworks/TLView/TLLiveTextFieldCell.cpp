#include "Frameworks/TLView/TLLiveTextFieldCell.h"

#include "Frameworks/TLDataTypes/TLFormatter.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLView/TLTableColumn.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTextDocument>

namespace {

// The cell's text as a document at the width, in the row's font and colour.
std::unique_ptr<QTextDocument> documentForValue(const QVariant& value, double width, const TLCellContext& context) {
    std::unique_ptr<QTextDocument> document;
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
    document->setTextWidth(std::max(1.0, width));
    return document;
}

} // namespace

TLLiveTextFieldCell::TLLiveTextFieldCell(const QVariant& formatter)
    : m_formatter(formatter) {}

double TLLiveTextFieldCell::minimumWidthForCell(const TLOutlineViewCell*) {
    return 24;
}

bool TLLiveTextFieldCell::isRichText(const QVariant&, const TLCellContext& context) {
    if (context.tableColumn)
        return context.tableColumn->valueClass() == TLTableColumnValueClass::TextStorage;
    return true;
}

double TLLiveTextFieldCell::heightForValue(const QVariant& value, double width, const TLCellContext& context) const {
    if (!isRichText(value, context))
        return lineHeight(context);
    auto document = documentForValue(value, width, context);
    return std::max(lineHeight(context), std::ceil(document->size().height()));
}

void TLLiveTextFieldCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                                    const TLCellContext& context) const {
    if (!isRichText(value, context)) {
        TLOutlineViewCell::drawValue(painter, frame, value, context);
        return;
    }
    auto document = documentForValue(value, frame.width(), context);
    if (const Qt::Alignment alignment = horizontalAlignment(context, {}); alignment) {
        QTextOption option = document->defaultTextOption();
        option.setAlignment(alignment);
        document->setDefaultTextOption(option);
    }
    painter.save();
    painter.translate(frame.topLeft());
    QAbstractTextDocumentLayout::PaintContext paint;
    paint.palette.setColor(QPalette::Text, context.textColor);
    paint.clip = QRectF(0, 0, frame.width(), frame.height());
    painter.setClipRect(paint.clip, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, paint);
    painter.restore();
}

QString TLLiveTextFieldCell::displayString(const QVariant& value, const TLCellContext& context) const {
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
    editor->setText(value.isValid() ? displayString(value, context) : QString());
    editor->selectAll();
    return editor;
}

QVariant TLLiveTextFieldCell::valueFromEditor(QWidget* editor, const TLCellContext& context) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return {};
    const QString text = line->text().trimmed();
    if (auto formatter = m_formatter.value<TLFormatterPtr>(); formatter && !text.isEmpty()) {
        QVariant result = formatter->objectValueForString(text);
        if (result.isValid())
            return result;
    }
    if (context.modelColumn)
        return context.modelColumn->columnValueFromDisplayString(text, context.item);
    return text;
}
