/*
 * Measures and paints a cell as a single line of text, with optional underline and strikethrough.
 * Drawing turns the value into a string, shortens it to the frame, paints it, and then places the
 * decorations from the rectangle the text really took up. The editing methods are neutral
 * defaults: no editor, no value from one, and toggling changes nothing.
 */
#include "Frameworks/TLView/TLOutlineViewCell.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Text/LineDecoration.h"
#include "Platform/Text/TextAttributes.h"
#include "Platform/Text/TextRange.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

TLOutlineViewCell::~TLOutlineViewCell() = default;

// Rounded up so that a fractional font height is not cut off: 14.2 becomes 15.
double TLOutlineViewCell::lineHeight(const TLCellContext& context) {
    return std::ceil(QFontMetricsF(context.font).height());
}

// The first match decides: row alignment, then right-to-left with a natural or absent column, then
// the column's explicit alignment, then the fallback. A column set to Left therefore stays left
// even in right-to-left text.
Qt::Alignment TLOutlineViewCell::horizontalAlignment(const TLCellContext& context, Qt::Alignment fallback) {
    // The row's own alignment is the more specific; natural follows the writing direction.
    if (context.paragraphAlignment)
        return context.paragraphAlignment;
    if (context.direction == Qt::RightToLeft &&
        (!context.tableColumn || context.tableColumn->alignment() == TLColumnAlignment::Natural))
        return Qt::AlignRight;
    if (!context.tableColumn)
        return fallback;
    switch (context.tableColumn->alignment()) {
    case TLColumnAlignment::Left:
        return Qt::AlignLeft;
    case TLColumnAlignment::Right:
        return Qt::AlignRight;
    case TLColumnAlignment::Center:
        return Qt::AlignHCenter;
    case TLColumnAlignment::Justified:
        return Qt::AlignJustify;
    case TLColumnAlignment::Natural:
        break;
    }
    return fallback;
}

// Both decorations share the span x0 to x1 and the baseline. By-word drawing needs xForPosition;
// without it, the line runs unbroken across the span.
void TLOutlineViewCell::drawTextLines(QPainter& painter, const TLCellContext& context, const QFontMetricsF& metrics,
                                      double x0, double x1, double baseline, const QString& text,
                                      const LineXForPosition& xForPosition) {
    const double thickness = std::max(1.0, metrics.lineWidth());
    const auto draw = [&](int bits, double y, const QColor& color) {
        if (!(bits & kit::UnderlineStyle::ByWord) || !xForPosition) {
            kit::paintLineDecoration(painter, x0, x1, y, bits, color, thickness);
            return;
        }
        for (const kit::TextRange& word : kit::lineDecorationWordRanges(text)) {
            const double a = xForPosition(word.location);
            const double b = xForPosition(word.end());
            // In right-to-left text a word's end lies left of its start, so the two are put in
            // order first.
            kit::paintLineDecoration(painter, std::min(a, b), std::max(a, b), y, bits, color, thickness);
        }
    };
    // y grows downwards, so the underline offset is added and the strikeout offset subtracted.
    // With baseline 20, underline position 2, strikeout position 5 and thickness 1, the lines fall
    // at 22.5 and 15.
    if (context.underline)
        draw(context.underline, baseline + metrics.underlinePos() + thickness / 2,
             context.underlineColor.isValid() ? context.underlineColor : context.textColor);
    if (context.strikethrough)
        draw(context.strikethrough, baseline - metrics.strikeOutPos(),
             context.strikethroughColor.isValid() ? context.strikethroughColor : context.textColor);
}

// Value and width are ignored because drawValue never wraps: longer text is elided instead.
double TLOutlineViewCell::heightForValue(const QVariant&, double, const TLCellContext& context) const {
    return lineHeight(context);
}

void TLOutlineViewCell::drawValue(QPainter& painter, const QRectF& frame, const QVariant& value,
                                  const TLCellContext& context) const {
    const QString text = displayString(value, context);
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(context.font);
    painter.setPen(context.textColor);
    const QFontMetricsF metrics(context.font);
    const Qt::Alignment alignment = horizontalAlignment(context, Qt::AlignLeft);
    int flags = int(alignment | Qt::AlignTop | Qt::TextSingleLine);
    // Any other direction sets neither flag and leaves the choice to Qt.
    if (context.direction == Qt::RightToLeft)
        flags |= Qt::TextForceRightToLeft;
    else if (context.direction == Qt::LeftToRight)
        flags |= Qt::TextForceLeftToRight;
    QRectF drawn;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, frame.width());
    // Qt fills drawn with the bounds of the painted text, so decorations follow the text and not
    // the full cell width.
    painter.drawText(frame, flags, shown, &drawn);
    // One by-word decoration is enough to need the layout; the other, lacking the bit, is still
    // drawn unbroken.
    const int byWord = (context.underline | context.strikethrough) & kit::UnderlineStyle::ByWord;
    if (!byWord) {
        drawTextLines(painter, context, metrics, drawn.left(), drawn.right(), drawn.top() + metrics.ascent());
    } else {
        // The words' places as the text was laid out, in its direction.
        QTextLayout layout(shown, context.font);
        QTextOption option;
        option.setTextDirection(context.direction == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const double start = line.isValid() ? line.naturalTextRect().left() : 0;
        drawTextLines(painter, context, metrics, drawn.left(), drawn.right(), drawn.top() + metrics.ascent(), shown,
                      [&](int position) {
                          // Moves a layout position to the painted text: with drawn.left() 100,
                          // start 4 and a cursor at 34, the result is 130.
                          return drawn.left() + (line.isValid() ? line.cursorToX(position) - start : 0);
                      });
    }
    painter.restore();
}

// The model column's formatting takes precedence; the plain conversion serves only cells without
// one.
QString TLOutlineViewCell::displayString(const QVariant& value, const TLCellContext& context) const {
    if (context.modelColumn)
        return context.modelColumn->displayStringForColumnValue(value);
    return TLColumnType::plainString(value);
}

QWidget* TLOutlineViewCell::newEditor(QWidget*, const QVariant&, const TLCellContext&) const {
    return nullptr;
}

QVariant TLOutlineViewCell::valueFromEditor(QWidget*, const TLCellContext&) const {
    return {};
}

QVariant TLOutlineViewCell::toggledValue(const QVariant& value, const TLCellContext&) const {
    return value;
}
