#pragma once

#include "App/Content/ColumnMap.h"
#include "App/Content/CommonContentItemTreeController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

// A content-style tree controller with its own map; it records whether it was pushing a width each time the
// model reported a width change.
class TestColumnsTreeController : public CommonContentItemTreeController {
public:
    using CommonContentItemTreeController::CommonContentItemTreeController;
    using CommonContentItemTreeController::updateTableColumn;

    ColumnMap* columnMap() const override { return &map; }
    void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) override {
        updateTableColumn(tableColumn, modelColumn, nullptr, printing);
    }

    mutable ColumnMap map;
    bool printing = false;
    QList<bool> pushingDuringWidthChange;

protected:
    void itemTreeColumnChangingWidth(TLItemTreeColumn* column, bool before) override {
        if (before)
            pushingDuringWidthChange << pushingColumnWidth();
        CommonContentItemTreeController::itemTreeColumnChangingWidth(column, before);
    }
};

// An outline with its editor state, a tree controller over them and an empty row layout.
class ColumnsFixture : public ::testing::Test {
public:
    ColumnsFixture()
        : outline(nullptr, &center) // set-up edits, nothing to undo
        , state(nullptr, &center)
        , controller(std::make_unique<TestColumnsTreeController>(&outline, &state)) {}
    // A controller that observes the columns added since the last one was made.
    void renewController() {
        layout.setTableColumns({});
        controller = std::make_unique<TestColumnsTreeController>(&outline, &state);
    }

    TLSchema* schema() { return outline.baseSchema(); }
    TLColumn* addColumn(const TLColumnType* type, const QString& identifier) {
        auto column = TLColumn::create(type, schema(), identifier);
        schema()->addColumn(column);
        return column.get();
    }
    TLItemTreeColumn* treeColumn(const TLColumn* column) { return controller->itemTreeColumnForColumn(column); }
    TableColumn::Ptr make(TLColumn* column, int index = 0) {
        return controller->map.makeTableColumnFromItemTreeColumn(treeColumn(column), &layout, index, *controller);
    }
    QStringList tableColumnIdentifiers() const {
        QStringList identifiers;
        for (const auto& column : layout.tableColumns())
            identifiers << column->identifier();
        return identifiers;
    }

    kit::NotificationCenter center;
    TLOutline outline;
    TLEditorState state;
    std::unique_ptr<TestColumnsTreeController> controller;
    TLRowLayout layout; // after the controller: its columns point at the controller's item-tree columns
};
