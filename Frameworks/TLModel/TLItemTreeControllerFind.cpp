// Find over a tree controller's arranged rows.
#include "Frameworks/TLModel/TLItemTreeController.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLSchema.h"

QString TLItemTreeController::findStringForColumnInNode(const TLColumn* column, const TLItemTreeNode* node) const {
    return findStringForColumnOfItem(column, node ? node->directlyRepresentedObject() : nullptr);
}

QString TLItemTreeController::findStringForColumnOfItem(const TLColumn* column, const TLItem* item) {
    if (!item || !column)
        return {};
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
    auto search = [&](TLItemTreeNode* node, const TLColumn* column) {
        const QString text = findStringForColumnInNode(column, node);
        if (text.isEmpty())
            return;
        TLItem* item = node->directlyRepresentedObject();
        auto it = expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() == 0)
                continue;
            matches.append({item->weak_from_this(), column->identifier(),
                            kit::TextRange(int(match.capturedStart()), int(match.capturedLength()))});
        }
    };
    for (TLItemTreeNode* node : rootNode()->descendants()) {
        TLItem* item = node->directlyRepresentedObject();
        TLSchema* schema = item ? item->schema() : nullptr;
        if (!schema)
            continue;
        switch (scope) {
        case TLSearchScopeEntireDocument:
            for (TLColumn* column : schema->cellColumns())
                search(node, column);
            search(node, schema->noteColumn());
            break;
        case TLSearchScopeStatusColumn:
            search(node, schema->statusColumn());
            break;
        case TLSearchScopeNotes:
            search(node, schema->noteColumn());
            break;
        default:
            search(node, schema->outlineColumn());
            break;
        }
    }
    return matches;
}
