/*
 * Gives importer tests an outline to fill and a text form to compare it with. A test adds starting
 * rows with addRow(), lets an importer work on root() and editorState, then compares dump() with
 * one expected string that shows order, nesting, cells and notes together. The status column does
 * not appear in that string, so its values need checks of their own.
 */
#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

// An empty outline and editor state, and a dump of the rows: one line per row, two spaces per level below the
// parent, the values of the schema's cell columns joined by "|" (trailing empty cells left out); "~" for a row
// without values. Notes follow as " {note}".
class ImportFixture : public ::testing::Test {
public:
    ImportFixture() { TLUTI::registerTypes(); }

    TLSchema* schema() { return outline.baseSchema(); }
    TLItem* root() { return outline.rootItem(); }

    // The children of the parent share ownership of the row, so the returned plain pointer stays
    // good for as long as the row remains in the outline.
    TLItem* addRow(TLItem* parent, const QString& topic) {
        auto item = schema()->newItem();
        item->importerLoadValue(TLColumnType::richTextValue(topic), schema()->outlineColumn());
        parent->importerAppendChildItem(item);
        return item.get();
    }

    // The note column is left out because dump() prints it separately in braces.
    QList<TLColumn*> valueColumns() {
        QList<TLColumn*> columns;
        for (const TLColumn::Ptr& column : schema()->columns())
            if (!column->isNoteColumn() && !column->isStatusColumn())
                columns << column.get();
        return columns;
    }

    QString dump(TLItem* parent) {
        QStringList lines;
        const QList<TLColumn*> columns = valueColumns();
        // An explicit stack keeps deep outlines from using up the call stack. Rows are pushed last
        // to first, so they are popped in document order and a row's children come before its next
        // sibling.
        std::vector<std::pair<TLItem*, int>> stack;
        for (auto it = parent->children().rbegin(); it != parent->children().rend(); ++it)
            stack.push_back({it->get(), 0});
        while (!stack.empty()) {
            auto [item, depth] = stack.back();
            stack.pop_back();
            QStringList cells;
            for (TLColumn* column : columns)
                cells << item->displayStringForColumn(column);
            // Only trailing cells go, as a gap before a value must keep its place: "a" and two
            // empty cells print as "a", an empty cell and "b" as "|b".
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            QString line = QString(depth * 2, u' ') + (cells.isEmpty() ? QStringLiteral("~") : cells.join(u'|'));
            if (item->hasNonEmptyNote())
                line += QStringLiteral(" {%1}").arg(item->displayStringForColumn(schema()->noteColumn()));
            lines << line;
            for (auto it = item->children().rbegin(); it != item->children().rend(); ++it)
                stack.push_back({it->get(), depth + 1});
        }
        return lines.join(u'\n');
    }
    std::string dump() { return dump(root()).toStdString(); }

    // Declared before the editor state, so it is destroyed after it.
    TLOutline outline;
    TLEditorState editorState;
};
