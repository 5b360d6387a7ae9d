/*
 * Paints underlines and strike-throughs with a QPainter pen, and works out how thick they are and
 * which parts of a text they cover. The functions share no state: a caller can take a thickness
 * from the font size, split the text into words and paint one line for each piece.
 */
#include "Platform/Text/LineDecoration.h"

#include "Platform/Text/TextAttributes.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace kit {

QList<TextRange> lineDecorationWordRanges(const QString& text) {
    QList<TextRange> words;
    int start = -1;
    // Runs one step past the end so that a word touching the end is closed too: "ab c" gives (0,
    // 2) and (3, 1).
    for (int i = 0; i <= text.size(); ++i) {
        const bool word = i < text.size() && !text.at(i).isSpace();
        if (word && start < 0)
            start = i;
        else if (!word && start >= 0) {
            words.append(TextRange(start, i - start));
            start = -1;
        }
    }
    return words;
}

double lineDecorationThickness(double fontSize) {
    // Sizes up to 14 give 1, and size 28 gives 2.
    return std::max(1.0, fontSize / 14.0);
}

void paintLineDecoration(QPainter& painter, double x0, double x1, double y, int styleBits, const QColor& color,
                         double thickness) {
    const int style = styleBits & UnderlineStyle::StyleMask;
    if (style == UnderlineStyle::None || x1 <= x0)
        return;
    QPen pen(color);
    pen.setCapStyle(Qt::FlatCap);
    switch (styleBits & UnderlineStyle::PatternMask) {
    case UnderlineStyle::PatternDot:
        pen.setStyle(Qt::DotLine);
        break;
    case UnderlineStyle::PatternDash:
        pen.setStyle(Qt::DashLine);
        break;
    case UnderlineStyle::PatternDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case UnderlineStyle::PatternDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (style == UnderlineStyle::Double) {
        pen.setWidthF(thickness);
        painter.setPen(pen);
        // With thickness 1 the lines are centred on y - 1 and y + 1, which leaves a gap of one
        // thickness.
        painter.drawLine(QPointF(x0, y - thickness), QPointF(x1, y - thickness));
        painter.drawLine(QPointF(x0, y + thickness), QPointF(x1, y + thickness));
    } else {
        pen.setWidthF(style == UnderlineStyle::Thick ? 2 * thickness : thickness);
        painter.setPen(pen);
        painter.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    painter.restore();
}

} // namespace kit
