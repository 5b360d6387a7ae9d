#include "Frameworks/TLModel/TLOutline.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Platform/Foundation/UndoManager.h"

#include <QHash>

#include <algorithm>

namespace {

// Rows grouped by a text, in the order each text first appears.
struct Groups {
    QStringList titles;
    QHash<QString, QList<TLItem*>> rows;
};

Groups groupByDisplayText(const QList<TLItem*>& rows, const TLColumn* column) {
    Groups groups;
    for (TLItem* row : rows) {
        const QString title = row->displayStringForColumn(column);
        if (!groups.rows.contains(title))
            groups.titles.append(title);
        groups.rows[title].append(row);
    }
    return groups;
}

bool hasNoValueInAnyColumn(const TLItem* item) {
    const TLSchema* schema = item->schema();
    if (!schema)
        return true;
    for (const TLColumn::Ptr& column : schema->columns()) {
        if (!item->isEmptyEnoughToDeleteInColumn(column.get()))
            return false;
    }
    return true;
}

// Each level makes the groups of one column under parent, then sorts their rows by the next columns.
void organizeLevel(TLItem* parent, const QList<TLItem*>& rows, const QList<TLColumn*>& columns, int level) {
    if (level >= columns.size()) {
        parent->moveExistingItems(rows, -1);
        return;
    }
    const Groups groups = groupByDisplayText(rows, columns.at(level));
    const TLColumn* titleColumn = parent->schema() ? parent->schema()->outlineColumn() : nullptr;
    for (const QString& title : groups.titles) {
        const QVariant value = title.isEmpty() || !titleColumn ? QVariant()
                                                               : titleColumn->columnValueFromDisplayString(title, parent);
        TLItem* group = parent->makeChildAtIndex(parent->countOfChildren(), value);
        organizeLevel(group, groups.rows.value(title), columns, level + 1);
    }
}

} // namespace

void TLOutline::organizeItems(const QList<TLItem*>& items, TLItem* underItem, const QList<TLColumn*>& columns,
                              bool pruningEmptyItems) {
    if (!underItem || columns.isEmpty() || !m_isEditable)
        return;
    QList<TLItem*> rows;
    for (TLItem* item : items) {
        // The under row and the rows it lies below cannot go beneath it.
        if (item && item->isInOutline() && item != m_root.get() && item != underItem &&
            !underItem->isDescendantOfItem(item) && !rows.contains(item))
            rows.append(item);
    }
    if (rows.isEmpty())
        return;
    std::stable_sort(rows.begin(), rows.end(), [](TLItem* a, TLItem* b) { return a->rankPath() < b->rankPath(); });

    // Held, so that a parent deleted while pruning another's ancestors stays valid to look at.
    QList<TLItem::Ptr> formerParents;
    for (TLItem* row : rows) {
        TLItem::Ptr parent = row->parent()->shared_from_this();
        if (!formerParents.contains(parent))
            formerParents.append(parent);
    }

    kit::UndoManager* undo = isUndoRegistrationEnabled() ? m_undoManager : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    {
        ChangeBatch batch(this);
        organizeLevel(underItem, rows, columns, 0);
        if (pruningEmptyItems) {
            // A parent emptied by the moves goes, and so may its own parent in turn.
            for (const TLItem::Ptr& parent : formerParents) {
                TLItem* candidate = parent.get();
                while (candidate && candidate != m_root.get() && candidate != underItem && candidate->isInOutline() &&
                       !candidate->hasChildren() && hasNoValueInAnyColumn(candidate) &&
                       !underItem->isDescendantOfItem(candidate)) {
                    TLItem* next = candidate->parent();
                    candidate->deleteFromParent();
                    candidate = next;
                }
            }
        }
    }
    if (undo)
        undo->endUndoGrouping();
}
