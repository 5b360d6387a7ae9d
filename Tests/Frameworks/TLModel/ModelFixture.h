#pragma once

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Text/AttributedString.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

// Adds a user column of the type, titled, to the schema.
inline TLColumn* addTitledColumn(TLSchema* schema, const TLColumnType* type, const QString& title) {
    auto column = TLColumn::create(type, schema);
    column->setTitle(title);
    schema->addColumn(column);
    return column.get();
}

// An outline with an undo manager that groups explicitly (no event loop in tests), and helpers to build and
// describe small trees.
class ModelFixture : public ::testing::Test {
public:
    ModelFixture()
        : outline(&undo, &center) {
        undo.setGroupsByEvent(false);
    }

    TLSchema* schema() { return outline.baseSchema(); }
    TLItem* root() { return outline.rootItem(); }

    static QVariant text(const QString& s) { return TLColumnType::richTextValue(s); }

    // A row with the topic, appended to parent, without undo.
    TLItem* add(TLItem* parent, const QString& topic) {
        auto item = TLItem::create(schema());
        item->importerLoadValue(text(topic), schema()->outlineColumn());
        parent->importerAppendChildItem(item);
        return item.get();
    }

    // Builds "a(b c(d)) e" style trees from a list of (depth, topic).
    void build(const QList<std::pair<int, QString>>& rows) {
        QList<TLItem*> stack{root()};
        for (const auto& [depth, topic] : rows) {
            while (stack.size() > depth + 1)
                stack.removeLast();
            stack << add(stack.last(), topic);
        }
    }

    TLItem* find(const QString& topic) {
        TLItem* found = nullptr;
        root()->apply([&](TLItem* item) {
            if (item->displayStringForOutlineColumn() == topic)
                found = item;
            return !found;
        });
        return found;
    }

    // The tree as text: "a(b c(d)) e".
    static QString describe(const TLItem* item) {
        QStringList parts;
        for (const auto& child : item->children()) {
            QString part = child->displayStringForOutlineColumn();
            if (child->hasChildren())
                part += u'(' + describe(child.get()) + u')';
            parts << part;
        }
        return parts.join(u' ');
    }
    std::string tree() { return describe(root()).toStdString(); }

    // Runs the edit as one undo step.
    template <class F>
    void step(F edit) {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    kit::UndoManager undo;
    kit::NotificationCenter center;
    TLOutline outline;
};
