/*
 * Turns text into rows: table cells are joined into tabbed lines, the text is cut at its line
 * breaks, a leading bullet is dropped, and a line's leading tabs then decide under which earlier
 * row it goes. A trial pass checks the depth first, so text nested too deeply adds no rows. The
 * level, last tab count, insertion index and latest row per level carry over between calls, so a
 * further call continues the same import. Flags for columns and titles must be set before text is
 * appended.
 */
#include "FileTypes/Text/TLTextImporter.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineXMLReader.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSStyle.h"

#include <algorithm>

namespace {

// Decides what is trimmed from cell values; a no-break space is not among these, so it stays in
// the value.
bool isValueWhitespace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// The platform's white space: space separators and the tab.
bool isPlatformWhitespace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The range of text left after trimming characters that match `trim` from both ends.
template <class Predicate>
kit::TextRange trimmedRange(const QString& text, Predicate trim) {
    // The second loop stops at start, so text that is trimmed away completely gives a length of 0,
    // never a negative one.
    int start = 0;
    int end = int(text.size());
    while (start < end && trim(text.at(start)))
        ++start;
    while (end > start && trim(text.at(end - 1)))
        --end;
    return kit::TextRange(start, end - start);
}

// The result points into the variant, so it is valid only while value lives unchanged. The shared
// pointer it leads to can itself be null, so callers test both.
const TLTextStoragePtr* textStorageIn(const QVariant& value) {
    return value.userType() == qMetaTypeId<TLTextStoragePtr>() ? static_cast<const TLTextStoragePtr*>(value.constData())
                                                               : nullptr;
}

qsizetype leadingTabCount(const QString& text) {
    qsizetype tabs = 0;
    while (tabs < text.size() && text.at(tabs) == u'\t')
        ++tabs;
    return tabs;
}

// A line's level from its tabs: one deeper than the line before at most, back by as many levels as tabs.
void advanceLevel(uint64_t tabs, uint64_t& level, uint64_t& lastTabLocation) {
    // The first line with text gets level 0 whatever its tabs, because the last tab count starts
    // at the largest int64 value. Going back stops at 0 instead of wrapping the unsigned level:
    // from level 3 at 4 tabs, a line with 2 tabs gets level 1. After lines with 0 and 5 tabs the
    // level is only 1, so a line with 4 tabs returns to 0.
    if (tabs > lastTabLocation)
        ++level;
    else if (tabs < lastTabLocation)
        level = lastTabLocation - tabs >= level ? 0 : level - (lastTabLocation - tabs);
    lastTabLocation = tabs;
}

} // namespace

TLTextImporter::TLTextImporter(TLItem* parentItem, int childIndex, TLEditorState* editorState)
    : m_parentItem(parentItem)
    , m_schema(parentItem ? parentItem->schema() : nullptr)
    , m_editorState(editorState)
    , m_bulletRegularExpression(QStringLiteral("^- +"))
    , m_insertionIndex(uint64_t(std::max(0, childIndex)))
    , m_parentLevel(parentItem ? uint64_t(parentItem->level()) : 0) {
    // Imported text does not go into the status and note columns. Without a parent row there is no
    // schema, and the append methods return at once.
    if (m_schema) {
        for (const TLColumn::Ptr& column : m_schema->columns())
            if (column.get() != m_schema->statusColumn() && column.get() != m_schema->noteColumn())
                m_importableColumns << column.get();
    }
}

// The child index 0 has no effect here, as appendItem ignores the insertion index for a whole
// document.
std::unique_ptr<TLTextImporter> TLTextImporter::initWithRootItem(TLItem* rootItem, TLEditorState* editorState) {
    auto importer = std::make_unique<TLTextImporter>(rootItem, 0, editorState);
    importer->m_isWholeDocumentImporter = true;
    return importer;
}

// An empty string that is not null still counts as one empty line. The whole text gets the style
// of the level just below the parent, even lines that end up deeper.
void TLTextImporter::appendItemsFromString(const QString& string) {
    if (string.isNull() || !m_schema || !m_schema->outline())
        return;
    kit::TextAttributes attributes;
    if (auto levelStyle = m_schema->outline()->levelStyleForDepth(m_parentItem->level() + 1))
        attributes = levelStyle->textAttributes();
    appendItemsFromAttributedString(kit::AttributedString(string, attributes), 1);
}

// Tables are flattened before the split because the tabs put between cells later separate the
// columns. Bullets go before tabs are counted, so a tab right after a bullet counts towards the
// level.
void TLTextImporter::appendItemsFromAttributedString(const kit::AttributedString& string, int pasteKind) {
    if (!m_schema)
        return;
    const QList<kit::AttributedString> lines =
        _linesByStrippingLeadingBullets(_linesFromString(flattenedTextTables(string)));
    // Rows deeper than the book reads back are refused before any is added.
    uint64_t level = m_level;
    uint64_t lastTabLocation = m_lastTabLocation;
    uint64_t deepest = level;
    // This trial must keep in step with _processLine: the same advanceLevel, no change for lines
    // of tabs only, and no title line, as that makes no row. It works on copies, so refused text
    // leaves the importer's position unchanged.
    for (qsizetype i = m_shouldSetColumnTitles ? 1 : 0; i < lines.size(); ++i) {
        const qsizetype tabs = leadingTabCount(lines.at(i).string());
        if (tabs < lines.at(i).string().size())
            advanceLevel(uint64_t(tabs), level, lastTabLocation);
        deepest = std::max(deepest, level);
    }
    // Level 0 is a direct child of the parent, hence the extra 1: a parent at level 2 and a
    // deepest row at 3 give 6. A depth equal to the limit is accepted.
    if (m_parentLevel + deepest + 1 > uint64_t(TLOutlineXMLReader::maxItemDepth)) {
        m_error = TLOutlineXMLReader::nestedTooDeeplyError();
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0 && m_shouldSetColumnTitles)
            _setColumnTitlesFromLine(lines.at(i));
        else
            _processLine(lines.at(i), pasteKind);
    }
    m_parentItem->recursivelyCleanupStylesAfterImport();
}

void TLTextImporter::appendItemsFromStyledTextStorage(const TLTextStorage& storage, int pasteKind) {
    if (!m_schema)
        return;
    TLColumn* column = m_schema->outlineColumn();
    auto item = m_schema->newItem();
    addItem(item, uint64_t(m_parentItem->level() + 1));
    QVariant value;
    if (column->type()->identifier() == TLRichTextColumnTypeIdentifier) {
        // Kinds 2 and 3 keep the storage as it came, styles and all.
        if (pasteKind == 2 || pasteKind == 3)
            value = QVariant::fromValue(std::make_shared<TLTextStorage>(storage));
        else
            value = updatedAttributedString(storage.attributedString(), item->newStyleForValueInColumn(column),
                                            pasteKind);
    } else {
        value = column->columnValueFromAttributedString(storage.attributedString(), item.get());
        if (const TLTextStoragePtr* text = textStorageIn(value); text && *text)
            (*text)->detectLinks();
    }
    item->importerLoadValue(value, column);
}

QVariant TLTextImporter::updatedAttributedString(const kit::AttributedString& string,
                                                 const std::shared_ptr<VSStyle>& style, int pasteKind) {
    // The style is not used for these kinds, and the result is no text storage, so _addItemAtLevel
    // lets the column convert the text instead.
    if (pasteKind == 2 || pasteKind == 3)
        return QVariant::fromValue(string);
    return QVariant::fromValue(TLTextStorage::pastedStorage(string, style, pasteKind));
}

// Text outside tables is copied run by run. A cell that does not end its table row loses the line
// breaks at both ends and gets a tab, while the last cell keeps its text and the break that ends
// the line: "A\n" and "B\n" in two columns become "A\tB\n". Breaks in the middle of a cell stay
// and later start new rows.
kit::AttributedString TLTextImporter::flattenedTextTables(const kit::AttributedString& string) {
    kit::AttributedString output;
    const QString& text = string.string();
    const QList<kit::AttributeRun> runs = string.runs();
    auto cellOf = [&](qsizetype index) -> const kit::TextTableBlock* {
        const auto it = runs.at(index).attributes.constFind(kit::TextAttribute::ParagraphStyle);
        if (it == runs.at(index).attributes.constEnd() || it->userType() != qMetaTypeId<kit::ParagraphStyle>())
            return nullptr;
        return static_cast<const kit::ParagraphStyle*>(it->constData())->tableCell();
    };
    auto removeTrailingLineFeed = [&output] {
        if (output.string().endsWith(u'\n'))
            output.deleteCharacters(kit::TextRange(output.length() - 1, 1));
    };

    bool insideTable = false;
    int skipUntil = 0; // a cell's closing line break outside its runs
    for (qsizetype r = 0; r < runs.size(); ++r) {
        kit::AttributeRun run = runs.at(r);
        // The run may begin with a break that the previous cell's tab has already replaced; that
        // part is cut off, and a run left empty is dropped.
        if (run.range.location < skipUntil) {
            const int cut = std::min(skipUntil - run.range.location, run.range.length);
            run.range = kit::TextRange(run.range.location + cut, run.range.length - cut);
            if (run.range.length == 0)
                continue;
        }
        if (!run.attributes.contains(kit::TextAttribute::ParagraphStyle)) {
            output.append(string.attributedSubstring(run.range));
            continue;
        }
        const kit::TextTableBlock* cell = cellOf(r);
        if (!cell || !cell->table) {
            if (insideTable)
                removeTrailingLineFeed();
            insideTable = false;
            output.append(string.attributedSubstring(run.range));
            continue;
        }
        // One cell is every following run of the same cell: the rules apply per cell, so a cell of several
        // runs gets one tab and loses no character.
        qsizetype last = r;
        while (last + 1 < runs.size()) {
            const kit::TextTableBlock* next = cellOf(last + 1);
            if (!next || next->table != cell->table || next->startingRow != cell->startingRow ||
                next->startingColumn != cell->startingColumn)
                break;
            ++last;
        }
        // Starts at the shortened run, so that a skipped break does not come back with the cell.
        const kit::TextRange cellRange(run.range.location, runs.at(last).range.end() - run.range.location);
        r = last;
        if (cell->startingRow == 0 && cell->startingColumn == 0)
            removeTrailingLineFeed();
        insideTable = true;
        kit::AttributedString cellText = string.attributedSubstring(cellRange);
        // Spans count: in a table of 3 columns, a cell that starts at column 1 and spans 2 reaches
        // 3 and ends the row.
        if (cell->startingColumn + cell->columnSpan >= cell->table->numberOfColumns) {
            output.append(cellText);
            continue;
        }
        const bool endsWithBreak = !cellText.isEmpty() && isLineBreak(cellText.string().back());
        const kit::TextRange kept = trimmedRange(cellText.string(), isLineBreak);
        kit::AttributedString trimmed = cellText.attributedSubstring(kept);
        kit::TextAttributes tabAttributes =
            cellText.isEmpty() ? kit::TextAttributes() : cellText.attributes(cellText.length() - 1);
        trimmed.append(kit::AttributedString(QStringLiteral("\t"), tabAttributes));
        output.append(trimmed);
        // The cell had no break of its own but one follows it in the text. Left in, it would split
        // the table row into two lines after the tab.
        if (!endsWithBreak && cellRange.end() < text.size() && text.at(cellRange.end()) == u'\n')
            skipUntil = cellRange.end() + 1;
    }
    return output;
}

QList<kit::AttributedString> TLTextImporter::_linesFromString(const kit::AttributedString& string) {
    QList<kit::AttributedString> lines;
    const QString& text = string.string();
    const int length = int(text.size());
    if (length == 0)
        return {kit::AttributedString()};
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        lines << string.attributedSubstring(kit::TextRange(start, end - start));
        if (end >= length)
            break;
        // Two different break characters together are one line end, two equal ones are two:
        // "a\r\nb" gives two lines, "a\n\nb" three with an empty one between.
        int next = end + 1;
        if (next < length && (text.at(next) == u'\n' || text.at(next) == u'\r') && text.at(next) != text.at(end))
            ++next;
        start = next;
    }
    return lines;
}

// Removes the bullet character alone. The tabs before it must stay, as they give the level, and
// spaces after it are trimmed when the value is stored. The bullet needs no space after it.
kit::AttributedString TLTextImporter::_attributedStringByStrippingLeadingBullet(const kit::AttributedString& line) {
    const QString& text = line.string();
    int index = 0;
    while (index < text.size() && isPlatformWhitespace(text.at(index)))
        ++index;
    if (index >= text.size())
        return line;
    const QChar c = text.at(index);
    if (c != u'-' && c != u'*' && c != QChar(0x2022))
        return line;
    kit::AttributedString stripped = line;
    stripped.deleteCharacters(kit::TextRange(index, 1));
    return stripped;
}

QList<kit::AttributedString>
TLTextImporter::_linesByStrippingLeadingBullets(const QList<kit::AttributedString>& lines) {
    QList<kit::AttributedString> stripped;
    stripped.reserve(lines.size());
    for (const kit::AttributedString& line : lines)
        stripped << _attributedStringByStrippingLeadingBullet(line);
    return stripped;
}

void TLTextImporter::_setColumnTitlesFromLine(const kit::AttributedString& line) {
    const QStringList pieces = line.string().split(u'\t');
    _addColumnsIfNecessary(int(pieces.size()));
    // There can be fewer columns than pieces when adding is switched off or fails; the surplus
    // titles are dropped.
    const qsizetype count = std::min(pieces.size(), m_importableColumns.size());
    for (qsizetype i = 0; i < count; ++i)
        m_importableColumns.at(i)->setTitle(pieces.at(i));
}

void TLTextImporter::_processLine(const kit::AttributedString& line, int pasteKind) {
    const QString& text = line.string();
    const int tabs = int(leadingTabCount(text));
    // An empty line, or one of tabs only, becomes an empty row at the current level. The tab count
    // is left alone, so the next line is measured against the last line with text.
    if (tabs == text.size()) {
        _addItemAtLevel(m_level, {kit::AttributedString()}, pasteKind);
        return;
    }
    advanceLevel(uint64_t(tabs), m_level, m_lastTabLocation);

    kit::AttributedString rest = line.attributedSubstring(kit::TextRange(tabs, int(text.size()) - tabs));
    // One bullet is already gone by now; this takes a second dash if spaces follow it, so "-- a"
    // arrives as "- a" and becomes "a".
    const QRegularExpressionMatch bullet = m_bulletRegularExpression.match(rest.string());
    if (bullet.hasMatch() && bullet.capturedStart() == 0)
        rest.deleteCharacters(kit::TextRange(0, int(bullet.capturedLength())));
    // When columns may not be added, inner tabs stay in the text and all of it goes into the first
    // importable column.
    const QList<kit::AttributedString> columnStrings = m_shouldAddColumns
                                                           ? rest.componentsSeparatedByString(QStringLiteral("\t"))
                                                           : QList<kit::AttributedString>{rest};
    _addItemAtLevel(m_level, columnStrings, pasteKind);
}

void TLTextImporter::_addColumnsIfNecessary(int count) {
    if (!m_shouldAddColumns)
        return;
    while (m_importableColumns.size() < count) {
        // After the last column that holds values: the schema's own last column may be the status column, and a
        // column placed after it would come before the outline column.
        const TLColumn* last = m_importableColumns.isEmpty() ? m_schema->lastColumn() : m_importableColumns.last();
        TLColumn* column = m_schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true,
                                                                          last, m_editorState);
        // The list can stay shorter than count, so callers must limit their index to its size.
        if (!column)
            return;
        m_importableColumns << column;
    }
}

void TLTextImporter::_addItemAtLevel(uint64_t level, const QList<kit::AttributedString>& columnStrings, int pasteKind) {
    _addColumnsIfNecessary(int(columnStrings.size()));
    auto item = m_schema->newItem();
    addItem(item, level);
    const qsizetype count = std::min(columnStrings.size(), m_importableColumns.size());
    for (qsizetype i = 0; i < count; ++i) {
        const kit::AttributedString& piece = columnStrings.at(i);
        const kit::TextRange kept = trimmedRange(piece.string(), isValueWhitespace);
        if (kept.length == 0)
            continue;
        const kit::AttributedString trimmed = piece.attributedSubstring(kept);
        TLColumn* column = m_importableColumns.at(i);
        const std::shared_ptr<VSStyle> cellStyle = item->newStyleForValueInColumn(column);
        QVariant value = updatedAttributedString(trimmed, cellStyle, pasteKind);
        // Rich text only goes into rich text columns; other columns read the text as they read typed text.
        if (!textStorageIn(value) || column->valueClass() != TLValueClass::TextStorage)
            value = column->columnValueFromAttributedString(trimmed, item.get());
        if (const TLTextStoragePtr* text = textStorageIn(value); text && *text)
            (*text)->detectLinks();
        item->importerLoadValue(value, column);
    }
}

// Entry n of m_lastItemsByLevel is the latest row at level n, so a row's parent is the entry
// before its own level. With [A, B], a row at level 1 goes under A and leaves [A, row]; one at
// level 5 is limited to 2 and goes under B. The pointers are plain, so these rows must stay alive
// during the import.
void TLTextImporter::addItem(const std::shared_ptr<TLItem>& item, uint64_t level) {
    const uint64_t known = uint64_t(m_lastItemsByLevel.size());
    const uint64_t a = std::min(level, known);
    TLItem* parent = m_parentItem;
    if (a > 0) {
        parent = m_lastItemsByLevel.at(qsizetype(a - 1));
        m_lastItemsByLevel.resize(qsizetype(a));
        m_lastItemsByLevel << item.get();
    } else {
        m_lastItemsByLevel = {item.get()};
    }
    appendItem(item, parent);
}

void TLTextImporter::appendItem(const std::shared_ptr<TLItem>& item, TLItem* parent) {
    if (m_isWholeDocumentImporter) {
        parent->importerAppendChildItem(item);
        return;
    }
    int index = parent->countOfChildren();
    // Rows at level 0 follow the insertion index, which moves on each time to keep them in order;
    // deeper rows go after their parent's existing children. An index past the end is limited: 10
    // with 3 children gives 3. This reads m_level, so it must be current before a row is added.
    if (m_level == 0) {
        index = int(std::min<uint64_t>(m_insertionIndex, uint64_t(parent->countOfChildren())));
        ++m_insertionIndex;
    }
    parent->importerInsertChildItem(item, index);
}
