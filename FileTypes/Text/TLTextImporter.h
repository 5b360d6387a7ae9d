#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Text/AttributedString.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <memory>

class TLColumn;
class TLEditorState;
class TLItem;
class TLSchema;
class VSStyle;

// The line parser of the text importers: turns text into rows under a parent row. Each line is a row; leading tabs
// give its level (one level deeper at most per line), a leading bullet is dropped, and tabs inside a line separate
// the values of its columns (columns are added when needed). Lives for one import or paste; the parent row, its
// schema and the editor state belong to the caller and outlive it.
class TLTextImporter {
public:
    // initWithParentItem:childIndex:editorState: — rows inserted under parentItem from childIndex on.
    TLTextImporter(TLItem* parentItem, int childIndex, TLEditorState* editorState);
    // initWithRootItem:editorState: — a whole-document import: rows are appended.
    static std::unique_ptr<TLTextImporter> initWithRootItem(TLItem* rootItem, TLEditorState* editorState);

    TLItem* parentItem() const { return m_parentItem; }
    TLSchema* schema() const { return m_schema; }
    TLEditorState* editorState() const { return m_editorState; }
    // The schema's columns less the status and note columns, then the columns added by the import.
    const QList<TLColumn*>& importableColumns() const { return m_importableColumns; }
    const QRegularExpression& bulletRegularExpression() const { return m_bulletRegularExpression; }
    const QList<TLItem*>& lastItemsByLevel() const { return m_lastItemsByLevel; }
    uint64_t level() const { return m_level; }
    uint64_t lastTabLocation() const { return m_lastTabLocation; }
    uint64_t insertionIndex() const { return m_insertionIndex; }
    bool shouldAddColumns() const { return m_shouldAddColumns; }
    void setShouldAddColumns(bool value) { m_shouldAddColumns = value; }
    bool shouldSetColumnTitles() const { return m_shouldSetColumnTitles; }
    void setShouldSetColumnTitles(bool value) { m_shouldSetColumnTitles = value; }
    bool isWholeDocumentImporter() const { return m_isWholeDocumentImporter; }
    // Set when text was refused (rows nested deeper than the book reads back); nothing of that text was added.
    const kit::Error& error() const { return m_error; }

    // Plain text in the level style of the new rows, with paste kind 1. A null string adds nothing.
    void appendItemsFromString(const QString& string);
    void appendItemsFromAttributedString(const kit::AttributedString& string, int pasteKind);
    // One row holding the whole text in the outline column.
    void appendItemsFromStyledTextStorage(const TLTextStorage& storage, int pasteKind);
    // The value to store for one cell: the string unchanged (QVariant of kit::AttributedString) for paste kinds 2
    // and 3, else a TLTextStoragePtr in the style (kind 0 simplified, kind 1 restyled keeping links and
    // attachments).
    static QVariant updatedAttributedString(const kit::AttributedString& string, const std::shared_ptr<VSStyle>& style,
                                            int pasteKind);

    // Steps of the parser, for its callers' tests.
    // Text tables become lines: the cells of a row joined by tabs.
    static kit::AttributedString flattenedTextTables(const kit::AttributedString& string);
    // CR, LF, CR LF and LF CR each end a line; a final break adds no line; empty text is one empty line.
    static QList<kit::AttributedString> _linesFromString(const kit::AttributedString& string);
    static kit::AttributedString _attributedStringByStrippingLeadingBullet(const kit::AttributedString& line);
    static QList<kit::AttributedString> _linesByStrippingLeadingBullets(const QList<kit::AttributedString>& lines);

private:
    void _setColumnTitlesFromLine(const kit::AttributedString& line);
    void _processLine(const kit::AttributedString& line, int pasteKind);
    void _addColumnsIfNecessary(int count);
    void _addItemAtLevel(uint64_t level, const QList<kit::AttributedString>& columnStrings, int pasteKind);
    void addItem(const std::shared_ptr<TLItem>& item, uint64_t level);
    void appendItem(const std::shared_ptr<TLItem>& item, TLItem* parent);

    TLItem* m_parentItem;
    TLSchema* m_schema;
    TLEditorState* m_editorState;
    QList<TLColumn*> m_importableColumns;
    QRegularExpression m_bulletRegularExpression;
    QList<TLItem*> m_lastItemsByLevel;
    uint64_t m_level = 0;
    uint64_t m_lastTabLocation = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t m_insertionIndex = 0;
    bool m_shouldAddColumns = true;
    bool m_shouldSetColumnTitles = false;
    bool m_isWholeDocumentImporter = false;
    uint64_t m_parentLevel = 0;
    kit::Error m_error;
};
