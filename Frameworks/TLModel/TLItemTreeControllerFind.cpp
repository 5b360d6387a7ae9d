// Find over a tree controller's arranged rows.
#include "Frameworks/TLModel/TLItemTreeController.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Text/SpellChecker.h"

namespace {

// The cells a row search visits, in order, and where it starts. Positions run over nodes × columns.
struct CellWalk {
    // Held by reference, so the caller's node list has to outlive the walk; the columns are the
    // walk's own copy.
    const QList<TLItemTreeNode*>& nodes;
    QList<const TLColumn*> columns;

    // Visits cells from the start in the direction (the start itself only when included); with wrap, on from the
    // other end up to the start. Stops at the first cell the visitor answers a range for.
    std::optional<TLSelection> walk(const std::optional<TLSelection>& start, bool backwards, bool wrap,
                                    bool includeStart,
                                    const std::function<std::optional<kit::TextRange>(TLItemTreeNode*, const TLColumn*)>&
                                        visit) const {
        // Cells are numbered row by row: with 3 columns, position 7 is node 2 (7 / 3), column 1 (7
        // % 3).
        const qsizetype width = columns.size();
        const qsizetype count = nodes.size() * width;
        // Also keeps the divisions by width and the modulo by count below from dividing by zero.
        if (count == 0)
            return std::nullopt;
        // Without a usable start, the walk covers every cell once from one end, and wrap makes no
        // difference.
        qsizetype first = backwards ? count - 1 : 0;
        qsizetype steps = count;
        const qsizetype startAt = start ? position(*start) : -1;
        if (startAt >= 0) {
            // May land one outside the range: -1 going backwards from cell 0, or count going
            // forwards from the last cell. Without wrap the step count is then 0. With 6 cells and
            // a forward start at 2, wrap visits 2 3 4 5 0 1 when the start is included and 3 4 5 0
            // 1 when it is not; backwards without wrap, an included start gives 2 1 0.
            first = includeStart ? startAt : startAt + (backwards ? -1 : 1);
            // Without wrap: to the end in the direction; with it, every cell once, the start last when included
            // and never when not.
            steps = wrap ? (includeStart ? count : count - 1) : (backwards ? first + 1 : count - first);
        }
        for (qsizetype step = 0; step < steps; ++step) {
            qsizetype at = backwards ? first - step : first + step;
            // The remainder of a negative number is negative in C++, so count is added before the
            // second modulo: with 6 cells, -1 becomes 5 and 6 becomes 0.
            at = ((at % count) + count) % count;
            TLItemTreeNode* node = nodes.at(at / width);
            const TLColumn* column = columns.at(at % width);
            if (std::optional<kit::TextRange> range = visit(node, column))
                return TLSelection::withNode(node, column->identifier(), *range);
        }
        return std::nullopt;
    }

    // The starting cell's position; a column the walk does not visit stands for the row's first cell.
    qsizetype position(const TLSelection& start) const {
        // A selection whose row is gone or is not among the nodes gives -1, which walk treats like
        // having no start.
        const TLItem* row = start.row();
        for (qsizetype index = 0; row && index < nodes.size(); ++index) {
            if (nodes.at(index)->directlyRepresentedObject() != row)
                continue;
            qsizetype column = 0;
            for (qsizetype c = 0; c < columns.size(); ++c)
                if (columns.at(c)->identifier() == start.column)
                    column = c;
            return index * columns.size() + column;
        }
        return -1;
    }
};

QList<const TLColumn*> walkColumns(const QList<TLItemTreeColumn*>& treeColumns, const TLOutline* outline) {
    QList<const TLColumn*> columns;
    // Null entries and tree columns without a column are dropped here, because the walk and its
    // visitors dereference each column unchecked.
    for (const TLItemTreeColumn* treeColumn : treeColumns)
        if (treeColumn && treeColumn->column())
            columns << treeColumn->column();
    // The note goes last in each row, and only when the tree columns don't already hold it;
    // otherwise its cell would be visited twice.
    const TLColumn* note = outline ? outline->baseSchema()->noteColumn() : nullptr;
    if (note && !columns.contains(note))
        columns << note;
    return columns;
}

} // namespace

QString TLItemTreeController::findStringForColumnInNode(const TLColumn* column, const TLItemTreeNode* node) const {
    // A null node becomes a null item, for which the string is empty.
    return findStringForColumnOfItem(column, node ? node->directlyRepresentedObject() : nullptr);
}

QString TLItemTreeController::findStringForColumnOfItem(const TLColumn* column, const TLItem* item) {
    if (!item || !column)
        return {};
    // The note's value has its own accessor on the item, so it is not read through valueForColumn.
    const QVariant value = column->isNoteColumn() ? item->valueForNoteColumn() : item->valueForColumn(column);
    if (column->valueClass() == TLValueClass::TextStorage)
        return TLColumnType::plainString(value);
    return column->displayStringForColumnValue(value);
}

QList<TLSelection> TLItemTreeController::selectionsMatchingPattern(const TLFindPattern& pattern, int scope) const {
    QList<TLSelection> matches;
    if (!pattern.isValid() || !rootNode())
        return matches;
    const QRegularExpression expression = pattern.expression();
    // A null column is harmless here: its find string is empty, so the search returns before
    // asking for the column's identifier.
    auto search = [&](TLItemTreeNode* node, const TLColumn* column) {
        const QString text = findStringForColumnInNode(column, node);
        if (text.isEmpty())
            return;
        TLItem* item = node->directlyRepresentedObject();
        auto it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // A pattern such as "a*" also matches the empty string between characters; those hits
            // have nothing to select.
            if (match.capturedLength() == 0)
                continue;
            // The row is passed as a weak reference, so a result does not keep it alive. Start and
            // length count UTF-16 units of the find string, as QString does.
            matches.append({item->weak_from_this(), column->identifier(),
                            kit::TextRange(int(match.capturedStart()), int(match.capturedLength()))});
        }
    };
    for (TLItemTreeNode* node : rootNode()->descendants()) {
        TLItem* item = node->directlyRepresentedObject();
        // Columns come from each row's own schema here, whereas the cell walk takes the note
        // column from the outline's base schema.
        TLSchema* schema = item ? item->schema() : nullptr;
        if (!schema)
            continue;
        switch (scope) {
        case TLSearchScopeEntireDocument:
            for (TLColumn* column : schema->cellColumns())
                search(node, column);
            search(node, schema->noteColumn());
            break;
        case TLSearchScopeOutlineColumn:
            search(node, schema->outlineColumn());
            break;
        case TLSearchScopeStatusColumn:
            search(node, schema->statusColumn());
            break;
        case TLSearchScopeNotes:
            search(node, schema->noteColumn());
            break;
        default:
            // One column by position; a position the schema no longer has (the column removed) finds nothing.
            if (const int index = TLSearchScopeColumnIndex(scope); index >= 0 && index < schema->columnCount())
                search(node, schema->columns().at(index).get());
            break;
        }
    }
    return matches;
}

std::optional<TLSelection> TLItemTreeController::findSelectionWithPattern(
    const TLFindPattern& pattern, const QList<TLItemTreeNode*>& nodes, const QList<TLItemTreeColumn*>& treeColumns,
    const std::optional<TLSelection>& startingSelection, int options) const {
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpression expression = pattern.expression();
    const bool backwards = options & FindBackwards;
    // Binds to the caller's node list, which stays alive for the whole walk below.
    const CellWalk cells{nodes, walkColumns(treeColumns, m_outline)};
    // The starting cell is searched whole, from its beginning or end, whatever range the selection
    // has. With FindStartedInText it is left out, even after wrapping.
    return cells.walk(startingSelection, backwards, options & FindWrapAround, !(options & FindStartedInText),
                      [&](TLItemTreeNode* node, const TLColumn* column) -> std::optional<kit::TextRange> {
                          const QString text = findStringForColumnInNode(column, node);
                          if (text.isEmpty())
                              return std::nullopt;
                          std::optional<kit::TextRange> hit;
                          for (auto it = expression.globalMatch(text); it.hasNext();) {
                              const QRegularExpressionMatch match = it.next();
                              if (match.capturedLength() == 0)
                                  continue;
                              hit = kit::TextRange(int(match.capturedStart()), int(match.capturedLength()));
                              // Forwards the first hit is enough. Backwards the loop runs on and
                              // each hit replaces the one before, leaving the last: for "an" in
                              // "banana" the hit is at 1 forwards and at 3 backwards.
                              if (!backwards)
                                  break;
                          }
                          return hit;
                      });
}

std::optional<TLSelection> TLItemTreeController::checkSpellingOfNodes(
    const QList<TLItemTreeNode*>& nodes, const QList<TLItemTreeColumn*>& treeColumns,
    const std::optional<TLSelection>& startingSelection, bool ignoreStartingSelection,
    kit::SpellChecker& checker) const {
    const CellWalk cells{nodes, walkColumns(treeColumns, m_outline)};
    const QString language = checker.language();
    // Goes forward with wrap, so a misspelling before the starting cell is still found, after the
    // cells that follow it.
    return cells.walk(startingSelection, false, true, !ignoreStartingSelection,
                      [&](TLItemTreeNode* node, const TLColumn* column) -> std::optional<kit::TextRange> {
                          // Only text is spelled: numbers, dates, check boxes and list values are not words.
                          if (column->valueClass() != TLValueClass::TextStorage)
                              return std::nullopt;
                          const QString text = findStringForColumnInNode(column, node);
                          const kit::TextRange range = checker.checkSpellingOfString(text, 0, language, false);
                          // A negative location means no misspelling in this cell; answering
                          // nullopt lets the walk go on to the next one.
                          return range.location < 0 ? std::nullopt : std::optional<kit::TextRange>(range);
                      });
}
