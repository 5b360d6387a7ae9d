#pragma once

#include <QList>
#include <QMetaType>

#include <memory>

namespace kit {

enum class TextAlignment { Natural = 0, Left, Right, Center, Justified };

// A tab stop: where it is (points from the leading margin) and how text aligns on it.
struct TextTab {
    TextAlignment alignment = TextAlignment::Left;
    double location = 0;
    bool decimal = false; // aligns on the decimal separator (alignment is then Right)

    bool operator==(const TextTab&) const = default;
};

// The table a cell block belongs to. Cells of one table share the same object (identity tells tables apart);
// equality of cell blocks compares the tables' values, so equal content from two readings compares equal.
struct TextTable {
    int numberOfColumns = 1;

    bool operator==(const TextTable&) const = default;
};

// A paragraph that is (part of) a table cell.
struct TextTableBlock {
    std::shared_ptr<const TextTable> table;
    int startingRow = 0;
    int rowSpan = 1;
    int startingColumn = 0;
    int columnSpan = 1;

    bool operator==(const TextTableBlock& other) const;
};

// Paragraph formatting, the value of TextAttribute::ParagraphStyle. A value type; the default value is the
// default paragraph style. Lengths are points.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double tailIndent = 0; // > 0 from the leading margin, <= 0 from the trailing margin
    QList<TextTab> tabStops;
    double defaultTabInterval = 0; // 0: the layout's default
    double lineSpacing = 0;        // extra space between lines
    double paragraphSpacing = 0;   // after the paragraph
    double paragraphSpacingBefore = 0;
    double lineHeightMultiple = 0; // 0: natural
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    // Enclosing blocks, outermost first; the last is the innermost.
    QList<TextTableBlock> textBlocks;

    bool isDefault() const { return *this == ParagraphStyle(); }
    // The innermost table cell of the paragraph, or nullptr.
    const TextTableBlock* tableCell() const { return textBlocks.isEmpty() ? nullptr : &textBlocks.last(); }

    bool operator==(const ParagraphStyle&) const = default;
};

} // namespace kit

Q_DECLARE_METATYPE(kit::ParagraphStyle)
