/*
 * Writes an outline as styled text in which the cells of a row stand side by side, held in place
 * by tabs. The column list is filled in willGenerateRepresentationForEntries and emptied in the
 * matching did-hook; titles, rows and notes all read it in between. For a row,
 * lineFragmentsForEntry wraps each cell on its own, then goForthWithFragments weaves the pieces
 * together line by line, and a note follows below as separate indented paragraphs. Titles and rows
 * compute positions as the same running sum of column width plus gap, so a change to one must be
 * made to the other.
 */
#include "FileTypes/Text/TLMultiColumnRTFExporter.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Text/TextLayout.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

// Covers the Unicode line separator (U+2028) and paragraph separator (U+2029) besides the ASCII
// breaks, the same four characters that keep lineRangesForText off its quick path.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// rangeOfSubstringWithoutTrailingNewlines:
kit::TextRange withoutTrailingNewlines(const QString& text, kit::TextRange range) {
    // Loops because a line may end in two characters: "ab\r\n" with length 4 shrinks to 2. A range
    // holding only a break ends with length 0 and stays in the list as a blank line.
    while (range.length > 0 && isLineBreak(text.at(range.location + range.length - 1)))
        --range.length;
    return range;
}

} // namespace

TLMultiColumnRTFExporter::TLMultiColumnRTFExporter(QString type, TLOutline* outline, QList<TLItem*> items)
    : TLRTFExporter(std::move(type), outline, std::move(items)) {
    // Note paragraphs begin without a tab, so their first line gets its indent from the paragraph
    // style alone; without this flag stopParagraph would set it to 0.
    setSetsFirstLineIndent(true);
}

// The base hook runs first, before the navigator is asked for its columns. Notes are left out
// because they are written under the row, and the status column because its checkbox belongs to
// the outline column's prefix. Without an outline the list stays empty.
void TLMultiColumnRTFExporter::willGenerateRepresentationForEntries(const QList<TLExportEntry>& entries) {
    TLRTFExporter::willGenerateRepresentationForEntries(entries);
    m_outlineColumns.clear();
    const TLSchema* schema = outline() ? outline()->baseSchema() : nullptr;
    for (TLColumn* column : entryNavigator()->exportColumns())
        if (schema && column != schema->noteColumn() && column != schema->statusColumn())
            m_outlineColumns << column;
}

// Mirrors the will-hook in reverse: the column pointers are dropped before the base class
// finishes.
void TLMultiColumnRTFExporter::didGenerateRepresentationForEntries(const QList<TLExportEntry>& entries) {
    m_outlineColumns.clear();
    TLRTFExporter::didGenerateRepresentationForEntries(entries);
}

double TLMultiColumnRTFExporter::columnWidth(const TLColumn* column) const {
    // A column the window never laid out (or an export without a window) has no width yet: its default width
    // keeps the columns apart.
    const double width = editorState() ? editorState()->editorStateForColumn(column)->width() : 0;
    return width > 0 ? width : column->defaultWidth();
}

void TLMultiColumnRTFExporter::appendColumnTitles() {
    if (!outline())
        return;
    // Tab stops gathered from here on belong to this line and are applied when stopLine closes it,
    // so every stop has to be added in between.
    startLine();
    double location = 0;
    const double gap = exportStyle()->distanceBetweenColumns();
    const std::shared_ptr<VSStyle> rootStyle = outline()->rootItem()->style();
    for (int i = 0; i < m_outlineColumns.size(); ++i) {
        const TLColumn* column = m_outlineColumns[i];
        // The first column starts at the margin and needs no tab. With widths 100 and 50 and a gap
        // of 10, the second title stands at 110 and the third at 170.
        if (i > 0) {
            addTabStopAtLocation(location);
            appendAttributedString(kit::AttributedString(QStringLiteral("\t")));
        }
        const TLTextStorage title(column->title(), rootStyle);
        appendAttributedString(title.attributedStringSuitableForRTFExport());
        location += columnWidth(column) + gap;
    }
    appendString(QStringLiteral("\n\n"));
    stopLine();
}

// Measures what stands before the text inside the outline column: the parent style's child
// indentation, or 0 without a parent or style, plus the heading. The extra 2 is the same space
// appendOutlineColumnPrefixForEntry leaves after a heading.
double TLMultiColumnRTFExporter::gutterWidthForItem(const TLExportEntry& entry) {
    double width = 0;
    if (entry.item && entry.item->parent())
        if (const std::shared_ptr<VSStyle> parentStyle = entry.item->parent()->style())
            width = effectiveChildIndentation(*parentStyle);
    if (const double heading = headingWidthForEntry(entry); heading > 0)
        width += heading + 2;
    return width;
}

double TLMultiColumnRTFExporter::textWidthForColumn(const TLColumn* column, const TLExportEntry& entry) {
    double width = columnWidth(column);
    // Only the outline column shares its width with the gutter. A gutter wider than the column
    // gives 0, which lineRangesForText takes as "do not wrap".
    if (column->isOutlineColumn())
        width = std::max(0.0, width - gutterWidthForItem(entry));
    return width;
}

QList<kit::TextRange> TLMultiColumnRTFExporter::lineRangesForText(const kit::AttributedString& text,
                                                                  double width) const {
    if (text.isEmpty())
        return {};
    // Most cells are one short run that fits: measured by its font alone, without a full layout. Near the
    // width, and for anything else, the layout decides.
    const QString& string = text.string();
    kit::TextRange run;
    // The quick path needs a positive width, no line break and no attachment, since a font's
    // advances say nothing about an attachment's size. A run with its own paragraph style is also
    // left to the layout, as indents there can change where lines break. The 2 taken off the width
    // keeps borderline cells out of the shortcut.
    if (width > 0 && !string.contains(u'\n') && !string.contains(u'\r') && !string.contains(QChar(0x2028)) &&
        !string.contains(QChar(0x2029)) && !string.contains(QChar(kit::AttachmentCharacter))) {
        const kit::TextAttributes attributes = text.attributes(0, &run);
        if (run.length == text.length() && !attributes.contains(kit::TextAttribute::ParagraphStyle) &&
            m_measure.fitsOnOneLine(attributes, text, width - 2))
            return {text.fullRange()};
    }
    // A width of 0 would put one character on each line: such a cell is not wrapped.
    return kit::TextLayout(text).lineRanges(width > 0 ? width : 0);
}

bool TLMultiColumnRTFExporter::OneLineMeasure::fitsOnOneLine(const kit::TextAttributes& attributes,
                                                             const kit::AttributedString& text, double width) {
    // Cells of a row share one attribute map, and rows mostly equal ones: the font is made again only when they
    // differ.
    if (!metrics || !attributes.isSharedWith(fontAttributes)) {
        // Checks run from cheap to costly: same shared map, then equal contents, then equal font.
        // A row that differs only in colour therefore keeps the metrics and the advances measured
        // so far.
        if (!metrics || attributes != fontAttributes) {
            const QFont made = text.font(0);
            if (!metrics || made != font) {
                font = made;
                metrics.emplace(font);
                // -1 marks a character not measured yet. The array starts out as zeros, which
                // would pass for real widths, but the first call has no metrics and so always
                // comes through here.
                advances.fill(-1);
            }
        }
        fontAttributes = attributes;
    }
    // Shaping every cell is the costly part. For Latin-1 text the sum of the characters' own advances, with room
    // for kerning, settles most cells well inside the width; the rest are shaped.
    const QString& string = text.string();
    double sum = 0;
    bool latin = true;
    for (const QChar c : string) {
        const char16_t u = c.unicode();
        // Leaves out control characters and the soft hyphen, whose own advance need not match what
        // is drawn, and everything above 0xff, which also keeps the index within the 256 slots.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u > 0xff) {
            latin = false;
            break;
        }
        qreal& advance = advances[u];
        if (advance < 0)
            advance = metrics->horizontalAdvance(c);
        sum += advance;
    }
    // Adds a tenth plus 1 as the margin. For a column of 100 the caller passes 98: a sum of 80
    // gives 89 and is accepted, while 90 gives 100 and goes on to be shaped.
    if (latin && sum * 1.1 + 1 < width)
        return true;
    return metrics->horizontalAdvance(string) < width;
}

QList<TLRTFLineFragment> TLMultiColumnRTFExporter::lineFragmentsForEntry(const TLExportEntry& entry,
                                                                         const TLColumn* column) {
    // Stays empty when the cell has no value, or when a checkbox state has no string. The cell
    // then yields no fragments and adds no lines to the row.
    std::optional<kit::AttributedString> text;
    if (column->valuesInheritFromClass(TLValueClass::Population))
        text = attributedStringForCheckboxState(
            TLColumnType::checkboxState(entryNavigator()->valueForColumn(column, entry, true, true)));
    else
        text = entryNavigator()->attributedStringValueForColumn(column, entry);
    if (!text)
        return {};

    // Styling comes before wrapping, because the line ranges are positions in this very string and
    // depend on its fonts.
    const kit::AttributedString laidOut = exportableText(*text, entry);
    QList<TLRTFLineFragment> fragments;
    const QList<kit::TextRange> lines = lineRangesForText(laidOut, textWidthForColumn(column, entry));
    // The breaks are trimmed since goForthWithFragments ends each line itself; one left inside a
    // cell would split the row before its later columns were written.
    for (int i = 0; i < lines.size(); ++i)
        fragments.append(TLRTFLineFragment(laidOut, withoutTrailingNewlines(laidOut.string(), lines[i]), 0, i == 0));
    return fragments;
}

void TLMultiColumnRTFExporter::appendRepresentationForEntry(const TLExportEntry& entry) {
    TLItem* item = itemForEntry(entry);
    if (!item || !outline())
        return;
    QList<QList<TLRTFLineFragment>> fragments;
    // One list per column in the order of m_outlineColumns, empty ones included, because
    // goForthWithFragments pairs the two lists by index.
    for (const TLColumn* column : m_outlineColumns)
        fragments.append(lineFragmentsForEntry(entry, column));
    goForthWithFragments(fragments, entry);

    if (!shouldExportNotes())
        return;
    const kit::AttributedString note =
        exportableNote(entryNavigator()->valueForColumn(outline()->baseSchema()->noteColumn(), entry, false, true));
    if (!note.isEmpty())
        appendParagraphs(note, noteIndentForItem(entry));
}

void TLMultiColumnRTFExporter::goForthWithFragments(const QList<QList<TLRTFLineFragment>>& fragments,
                                                    const TLExportEntry& entry) {
    // Starts at 1 so that a row whose cells are all empty still gets a line with its handle,
    // checkbox and heading.
    qsizetype lineCount = 1;
    for (const auto& cell : fragments)
        lineCount = std::max(lineCount, cell.size());
    const double gap = exportStyle()->distanceBetweenColumns();
    double textStart = 0;
    for (qsizetype line = 0; line < lineCount; ++line) {
        startLine();
        double location = 0;
        for (int i = 0; i < m_outlineColumns.size(); ++i) {
            const TLColumn* column = m_outlineColumns[i];
            // Every column after the first starts at its own stop, even when the ones before have no width.
            if (i > 0) {
                // The stop and the tab are added even when this cell has nothing on the current
                // line. Skipping them would shift each later cell one column to the left.
                addTabStopAtLocation(location);
                appendString(QStringLiteral("\t"));
            }
            const QList<TLRTFLineFragment>& cell = fragments[i];
            const bool hasFragment = line < cell.size();
            if (column->isOutlineColumn()) {
                if (line == 0) {
                    // The prefix is written only on the row's first line, and the place where its
                    // text begins is kept. Wrapped lines jump there with a single tab, so they
                    // line up under the text and not under the handle.
                    textStart = appendOutlineColumnPrefixForEntry(entry, location);
                } else if (hasFragment) {
                    addTabStopAtLocation(textStart);
                    appendString(QStringLiteral("\t"));
                }
            }
            if (hasFragment)
                appendAttributedString(cell[line].fragmentString());
            location += columnWidth(column) + gap;
        }
        appendString(QStringLiteral("\n"));
        stopLine();
    }
}

double TLMultiColumnRTFExporter::noteIndentForItem(const TLExportEntry& entry) {
    double indent = exportStyle()->indentWidthPerLevel();
    const double gap = exportStyle()->distanceBetweenColumns();
    for (const TLColumn* column : m_outlineColumns) {
        // Columns left of the outline column add their width and gap; the outline column adds only
        // its gutter, and the walk ends there.
        if (column->isOutlineColumn()) {
            indent += gutterWidthForItem(entry);
            break;
        }
        indent += columnWidth(column) + gap;
    }
    return indent;
}

void TLMultiColumnRTFExporter::appendParagraphs(const kit::AttributedString& note, double textIndent) {
    // Each paragraph is its own line so that it keeps its own indents and tab stops. The style is
    // read from the paragraph itself; an empty one has none, and stopParagraph then uses the plain
    // text indent.
    for (const kit::AttributedString& paragraph : note.componentsSeparatedByString(QStringLiteral("\n"))) {
        startLine();
        appendAttributedString(paragraph);
        appendString(QStringLiteral("\n"));
        stopParagraph(paragraphStyleFromAttributedString(paragraph), textIndent);
    }
}
