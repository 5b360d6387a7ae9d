/*
 * Checks the map that ties model columns to view columns by identifier, and what the row layout
 * holds as view columns are made and removed. The fixture's make() creates the view column of a
 * model column at an index; a test then looks at it from two sides, the layout and the lookups of
 * controller->map. The note column is the special case, as it can have an icon column and an
 * inline text column at once under different identifiers. The heading column is the opposite case:
 * a view column without a model column.
 */
#include "Tests/App/Content/ColumnsFixture.h"

#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLModel/TLModelConstants.h"

namespace {

using ColumnMapTest = ColumnsFixture;

TEST_F(ColumnMapTest, IdentifiersRoundTripToTheirModelColumns) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    TLColumn* outlineColumn = schema()->outlineColumn();
    TLColumn* note = schema()->noteColumn();
    TLColumn* status = schema()->statusColumn();
    // Passing the current count as the index appends each column behind those already in the
    // layout.
    for (TLColumn* column : {outlineColumn, number, note, status})
        make(column, layout.countOfTableColumns());
    controller->map.makeInlineNoteTextColumnFromModelColumn(note, &layout, *controller);
    controller->map.createHeadingTableColumnIfNeededForLayout(&layout);

    // A view identifier and the model column it must lead to; null stands for no model column.
    struct Case {
        QString identifier;
        TLColumn* expected;
    };
    // The heading column exists in the layout but still gives null, because no model column is
    // behind it. An unknown and a null identifier give the same answer, so null alone does not
    // mean that the view column is missing.
    const Case cases[] = {
        {"topic", outlineColumn},
        {"amount", number},
        {"noteIconColumnIdentifier", note},
        {"note", note}, // the inline note text column goes by the note column's own identifier
        {"status", status},
        {"headingColumnIdentifier", nullptr},
        {"unknown", nullptr},
        {QString(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        EXPECT_EQ(controller->map.modelColumnForViewColumnIdentifier(c.identifier), c.expected);
        // The way back is skipped for "note": a model column has one view identifier, and for the
        // note column that is the icon's, as the icon case checks.
        if (c.expected && c.identifier != "note") {
            EXPECT_EQ(controller->map.viewColumnIdentifierForModelColumn(c.expected), c.identifier);
        }
    }
    // Both views of the note column exist at once.
    EXPECT_EQ(layout.tableColumnWithIdentifier("noteIconColumnIdentifier")->identifier(), "noteIconColumnIdentifier");
    EXPECT_EQ(layout.inlineNoteTextColumn()->identifier(), "note");
}

TEST_F(ColumnMapTest, PlacesEachKindOfViewColumnInTheLayout) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    // The order of the calls matters. The topic goes in at 0, the amount at 0 pushes it to 1, and
    // the note icon follows at 2. The status column also asks for 0 but moves nothing, as it has
    // its own place in the layout.
    auto outlineView = make(schema()->outlineColumn(), 0);
    auto numberView = make(number, 0);
    auto noteView = make(schema()->noteColumn(), 2);
    auto statusView = make(schema()->statusColumn(), 0);

    EXPECT_EQ(tableColumnIdentifiers(), (QStringList{"amount", "topic", "noteIconColumnIdentifier"}));
    EXPECT_EQ(layout.outlineColumn(), outlineView.get());
    EXPECT_TRUE(outlineView->isOutlineColumn());
    EXPECT_EQ(layout.statusColumn(), statusView.get());
    // The status column is not in the ordered list, so its index is -1 although the layout knows
    // it.
    EXPECT_EQ(layout.indexOfTableColumn(statusView.get()), -1);

    // Value keys: the item-tree column's, except the note icon, which reads whether a row has a note.
    EXPECT_EQ(numberView->valueKey(), treeColumn(number)->valueKey());
    EXPECT_EQ(noteView->valueKey(), TLHasNonEmptyNoteKey);
    EXPECT_EQ(noteView->valueClass(), TLTableColumnValueClass::Number);
    EXPECT_EQ(numberView->column(), number);
    EXPECT_EQ(numberView->editorState(), state.editorStateForColumn(number));
}

TEST_F(ColumnMapTest, RemovingAColumnForgetsOnlyItsEntry) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    make(schema()->outlineColumn(), 0);
    make(number, 1);
    make(schema()->noteColumn(), 2);

    // Index 1 is the amount column. The call takes it out of the layout and out of the map
    // together, so its identifier no longer leads to a model column.
    controller->map.removeColumnFromLayout(&layout, 1);

    EXPECT_EQ(tableColumnIdentifiers(), (QStringList{"topic", "noteIconColumnIdentifier"}));
    EXPECT_EQ(controller->map.modelColumnForViewColumnIdentifier("amount"), nullptr);
    EXPECT_EQ(controller->map.modelColumnForViewColumnIdentifier("topic"), schema()->outlineColumn());
    EXPECT_EQ(controller->map.modelColumnForViewColumnIdentifier("noteIconColumnIdentifier"), schema()->noteColumn());
    controller->map.removeColumnFromLayout(&layout, 7); // no column there: nothing happens
    // The topic and the note icon are left; the call with an index past the end has not removed an
    // entry.
    EXPECT_EQ(controller->map.count(), 2);
}

TEST_F(ColumnMapTest, RemovingTheStatusColumnInvalidatesIt) {
    // The pointer held here keeps the view column alive after its removal, so its link to the
    // layout can be checked and found cleared.
    auto statusView = make(schema()->statusColumn());
    controller->map.removeStatusColumnFromLayout(&layout);

    EXPECT_EQ(layout.statusColumn(), nullptr);
    EXPECT_EQ(statusView->rowLayout(), nullptr);
    EXPECT_EQ(controller->map.modelColumnForViewColumnIdentifier("status"), nullptr);
    controller->map.removeStatusColumnFromLayout(&layout); // none left: harmless
}

TEST_F(ColumnMapTest, HeadingColumnIsMadeOncePerLayout) {
    // The colour is set before the heading column is made, which takes it over from the outline
    // column.
    schema()->outlineColumn()->setBackgroundColor(Qt::yellow);
    make(schema()->outlineColumn());
    controller->map.createHeadingTableColumnIfNeededForLayout(&layout);
    // The first heading column is remembered; a second call for the same layout must leave this
    // very object in place.
    TLTableColumn* heading = layout.rowHeadingColumn();
    ASSERT_NE(heading, nullptr);
    controller->map.createHeadingTableColumnIfNeededForLayout(&layout);

    EXPECT_EQ(layout.rowHeadingColumn(), heading);
    EXPECT_EQ(heading->identifier(), "headingColumnIdentifier");
    EXPECT_EQ(heading->valueKey(), TLItemHeading);
    EXPECT_EQ(heading->valueClass(), TLTableColumnValueClass::String);
    EXPECT_EQ(heading->backgroundColor(), QColor(Qt::yellow));
    // The heading has an item-tree column that supplies its values, but neither a model column nor
    // an editor state. Code that handles view columns in general must expect null from both.
    auto* headingColumn = dynamic_cast<TableColumn*>(heading);
    ASSERT_NE(headingColumn, nullptr);
    EXPECT_EQ(headingColumn->column(), nullptr);
    EXPECT_EQ(headingColumn->editorState(), nullptr);
    EXPECT_EQ(controller->map.itemTreeColumnForViewColumnIdentifier("headingColumnIdentifier"),
              headingColumn->itemTreeColumn());
}

TEST_F(ColumnMapTest, InlineNoteTextColumnTakesTheNoteColumnsLookAndTheWindowsZoom) {
    TLColumn* note = schema()->noteColumn();
    note->setBackgroundColor(Qt::cyan);
    // Colour and zoom are set before the column is made, as it picks both up on creation.
    state.setScaleForMac(1.5);
    auto inlineNote = controller->map.makeInlineNoteTextColumnFromModelColumn(note, &layout, *controller);

    EXPECT_EQ(layout.inlineNoteTextColumn(), inlineNote.get());
    EXPECT_TRUE(inlineNote->isNoteTextColumn());
    EXPECT_EQ(inlineNote->backgroundColor(), QColor(Qt::cyan));
    EXPECT_DOUBLE_EQ(inlineNote->userScale(), 1.5);
    EXPECT_EQ(inlineNote->valueKey(), treeColumn(note)->valueKey());

    // Removal clears the layout's slot and the map entry, so "note" leads nowhere afterwards even
    // though the note column is still in the schema.
    controller->map.removeInlineNoteTextColumnFromLayout(&layout);
    EXPECT_EQ(layout.inlineNoteTextColumn(), nullptr);
    EXPECT_EQ(controller->map.modelColumnForViewColumnIdentifier("note"), nullptr);
}

TEST_F(ColumnMapTest, ViewColumnFollowsATypeChangeAndCopiesKeepTheItemTreeColumn) {
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "amount");
    auto view = make(number);
    // Plants a wrong key, so the check passes only if typeChanged() fetches the key from the
    // item-tree column again.
    view->setValueKey("stale");
    view->typeChanged();
    EXPECT_EQ(view->valueKey(), treeColumn(number)->valueKey());

    // A copy for another layout belongs to that layout but shares the item-tree column and the
    // model column with its source, so both show the same values.
    TLRowLayout printing;
    auto copy = std::dynamic_pointer_cast<TableColumn>(view->newCopyInLayout(&printing));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->itemTreeColumn(), view->itemTreeColumn());
    EXPECT_EQ(copy->rowLayout(), &printing);
    EXPECT_EQ(copy->title(), view->title());
    EXPECT_EQ(&copy->columnRepresentation(), number);
}

TEST_F(ColumnMapTest, DebugDescriptionNamesEachEntry) {
    make(schema()->outlineColumn());
    // Entries start on a new line with their identifier. The check stops after 0x because the
    // address differs from run to run.
    EXPECT_TRUE(controller->map.debugDescription().contains("\ntopic -> <TLColumn: 0x"));
    EXPECT_TRUE(controller->map.debugDescription().contains("identifier: topic"));
}

} // namespace
