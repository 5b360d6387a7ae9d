#pragma once

#include "Platform/Text/TextRange.h"

#include <QColor>
#include <QList>
#include <QString>

class QPainter;

namespace kit {

// Draws an underline or strike-through of the given UnderlineStyle bits (single, thick or double; solid, dot,
// dash, dash-dot or dash-dot-dot) from x0 to x1, centred on y, with the base thickness of a single line. QFont
// draws only single solid lines, so thick, double and patterned ones are drawn here.
void paintLineDecoration(QPainter& painter, double x0, double x1, double y, int styleBits, const QColor& color,
                         double thickness);
// The base line thickness for a font size.
double lineDecorationThickness(double fontSize);
// Where a line drawn by word (UnderlineStyle::ByWord) goes: each run of characters other than white space.
QList<TextRange> lineDecorationWordRanges(const QString& text);

} // namespace kit
