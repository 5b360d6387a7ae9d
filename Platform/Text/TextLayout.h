#pragma once

#include "Platform/Text/AttributedString.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>

namespace kit {

// One laid-out line: the characters it holds (including the white space or line break that ends it) and the
// rectangle its glyphs use, in the layout's coordinates (top-left origin, no padding).
struct LineFragment {
    TextRange range;
    QRectF usedRect;

    bool operator==(const LineFragment&) const = default;
};

// Wrapped line layout of rich text at a width. Fonts come from the text's attributes over baseFont.
// Paragraph styles apply their indents, alignment and spacing; a width of 0 or less does not wrap.
class TextLayout {
public:
    explicit TextLayout(const AttributedString& text, const QFont& baseFont = QFont());

    QList<LineFragment> lineFragments(double width) const;
    QList<TextRange> lineRanges(double width) const;
    // The size the text needs unwrapped (the widest line, the sum of line heights).
    QSizeF size() const;
    // The size at a width.
    QSizeF size(double width) const;

private:
    AttributedString m_text;
    QFont m_baseFont;
};

} // namespace kit
