/*
 * Checks that edits to rows, cell values and columns can be undone and redone without loss. Each
 * test starts from the same small tree and makes its edits mostly through the fixture's step(),
 * where one step is expected to be one undo. The outcome is then compared as the text from tree(),
 * as lookups by identifier, or as cell values. Some operations must leave nothing to undo: refused
 * moves, edits made while registration is off, and importer calls.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEditorState.h"

namespace {

class ItemUndo : public ModelFixture {
protected:
    // The numbers are depths, so this builds a(b c(d)) e f: b and c lie under a, d under c, and e
    // and f beside a.
    void SetUp() override { build({{0, "a"}, {1, "b"}, {1, "c"}, {2, "d"}, {0, "e"}, {0, "f"}}); }

    // Undo then redo must give back exactly the state before and after the edit.
    template <class F>
    void expectExactUndoRedo(F edit, const std::string& expectedAfter) {
        const std::string before = tree();
        // The count is compared as well as the text, since rows could look right and still be
        // missing from the outline's books or counted twice. Deleting a, for example, should take
        // it from 6 to 2.
        const int count = outline.itemCount();
        step(edit);
        EXPECT_EQ(tree(), expectedAfter);
        const int countAfter = outline.itemCount();
        undo.undo();
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(outline.itemCount(), count);
        undo.redo();
        EXPECT_EQ(tree(), expectedAfter);
        EXPECT_EQ(outline.itemCount(), countAfter);
        // A second undo shows that redo registered its own inverse. It also leaves the tree as it
        // was found, which lets the table below run its cases one after another on one outline.
        undo.undo();
        EXPECT_EQ(tree(), before);
    }
};

TEST_F(ItemUndo, StructuralEditsUndoAndRedoExactly) {
    struct Case {
        const char* name;
        std::function<void(ItemUndo&)> edit;
        std::string after;
    };
    // A target index counts the children as they stand before the move. With a e f at the top,
    // moving a to 3 means past the end and gives e f a, though only two siblings remain once a is
    // lifted out.
    const QList<Case> cases = {
        {"move down among siblings", [](ItemUndo& t) { t.root()->moveExistingItem(t.find("a"), 3); }, "e f a(b c(d))"},
        {"move up", [](ItemUndo& t) { t.root()->moveExistingItem(t.find("f"), 0); }, "f a(b c(d)) e"},
        {"indent: into previous sibling", [](ItemUndo& t) { t.find("a")->moveExistingItem(t.find("e"), 2); },
         "a(b c(d) e) f"},
        {"outdent: after its parent", [](ItemUndo& t) { t.root()->moveExistingItem(t.find("c"), 1); }, "a(b) c(d) e f"},
        {"several rows from different parents",
         [](ItemUndo& t) {
             // The rows land in the order of the list, not of the tree: d is named first and so
             // comes before b.
             t.find("e")->moveExistingItems({t.find("d"), t.find("b")}, 0);
         },
         "a(c) e(d b) f"},
        {"delete with children", [](ItemUndo& t) { t.find("a")->deleteFromParent(); }, "e f"},
        {"insert a new row", [](ItemUndo& t) { t.find("c")->makeChildAtIndex(0, t.text("n")); }, "a(b c(n d)) e f"},
        {"group",
         [](ItemUndo& t) {
             // Grouping, unlike the move above, keeps tree order: f is named first, yet the group
             // holds e f. The new parent has no text, so it shows as bare parentheses.
             t.outline.groupItems({t.find("f"), t.find("e")});
         },
         "a(b c(d)) (e f)"},
        {"ungroup", [](ItemUndo& t) { t.outline.ungroupItems({t.find("c")}); }, "a(b d) e f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectExactUndoRedo([&] { c.edit(*this); }, c.after);
    }
}

TEST_F(ItemUndo, MovingARowIntoItsOwnSubtreeIsRefused) {
    // d lies under c, which lies under a, so this move would make a its own ancestor. The refusal
    // must also leave no empty undo step behind.
    step([&] { find("d")->moveExistingItem(find("a"), 0); });
    EXPECT_EQ(tree(), "a(b c(d)) e f");
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ItemUndo, DeletedRowsLeaveTheRegistryAndComeBackWithTheirIdentifiers) {
    TLItem* c = find("c");
    // Both identifiers are read while the rows are still in the outline. d is never deleted by
    // name, so it shows that a whole subtree leaves the registry and returns with its parent.
    const QString cId = c->identifier();
    const QString dId = find("d")->identifier();
    step([&] { c->deleteFromParent(); });
    EXPECT_EQ(outline.itemForIdentifier(cId), nullptr);
    EXPECT_EQ(outline.itemForIdentifier(dId), nullptr);
    EXPECT_FALSE(c->isInOutline());
    undo.undo();
    ASSERT_NE(outline.itemForIdentifier(dId), nullptr);
    EXPECT_EQ(outline.itemForIdentifier(dId)->displayStringForOutlineColumn(), "d");
    // Compares pointers: undo must put back the same row object, not a new one with equal content,
    // so that pointers held elsewhere stay valid.
    EXPECT_EQ(outline.itemForIdentifier(cId), c);
}

TEST_F(ItemUndo, PastedRowWithATakenIdentifierGetsAFreshOne) {
    const QString taken = find("b")->identifier();
    // The clash is allowed while the row stands alone; it is settled on joining the outline. The
    // newcomer gives way and b keeps its identifier.
    auto copy = TLItem::create(schema(), taken);
    step([&] { root()->appendChildItem(copy); });
    EXPECT_NE(copy->identifier(), taken);
    EXPECT_EQ(outline.itemForIdentifier(copy->identifier()), copy.get());
    EXPECT_EQ(outline.itemForIdentifier(taken), find("b"));
}

TEST_F(ItemUndo, ValueChangesUndoToTheExactOldValueIncludingNone) {
    TLItem* b = find("b");
    TLColumn* number = nullptr;
    step([&] {
        number = schema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
    });
    // Forgets the making of the column, so that the undos below reach the two value changes and
    // nothing else.
    undo.removeAllActions();
    step([&] { b->setValue(3.5, number); });
    step([&] { b->setValue(7.0, number); });
    undo.undo();
    EXPECT_EQ(b->valueForColumn(number).toDouble(), 3.5);
    undo.undo();
    // A cell that never had a value must go back to an invalid one, which is not the same as 0.
    EXPECT_FALSE(b->valueForColumn(number).isValid());
    undo.redo();
    undo.redo();
    EXPECT_EQ(b->valueForColumn(number).toDouble(), 7.0);
}

TEST_F(ItemUndo, DisabledRegistrationRecordsNothing) {
    undo.disableUndoRegistration();
    // Switching registration off stops only the recording. Both edits still take effect: a goes
    // with its subtree and e becomes E.
    step([&] {
        find("a")->deleteFromParent();
        find("e")->setValue(text("E"), schema()->outlineColumn());
    });
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(tree(), "E f");
}

TEST_F(ItemUndo, ImporterOperationsRegisterNoUndo) {
    auto item = TLItem::create(schema());
    item->importerLoadValue(text("x"), schema()->outlineColumn());
    // The row gets its value before it joins the outline, and joining must still enter it in the
    // registry.
    root()->importerAppendChildItem(item);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(outline.itemForIdentifier(item->identifier()), item.get());
}

TEST_F(ItemUndo, RemovedColumnComesBackWithItsValues) {
    TLColumn* column = nullptr;
    step([&] {
        column = schema()->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, nullptr, nullptr);
    });
    step([&] { find("b")->setValue(text("kept"), column); });
    // The identifier is kept because the column is looked up afresh after the undo instead of
    // through the old pointer.
    const QString id = column->identifier();
    step([&] { schema()->removeColumn(column); });
    EXPECT_EQ(schema()->columnForIdentifier(id), nullptr);
    undo.undo();
    TLColumn* back = schema()->columnForIdentifier(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(find("b")->displayStringForColumn(back), "kept");
}

TEST_F(ItemUndo, ColumnTypeChangeConvertsAndUndoRestoresValues) {
    TLColumn* column = nullptr;
    step([&] {
        column = schema()->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, nullptr, nullptr);
    });
    step([&] {
        find("b")->setValue(text("12"), column);
        find("c")->setValue(text("twelve"), column);
    });
    // Converting loses data: "12" becomes 12.0, but "twelve" has no number and its cell ends up
    // empty. Undo therefore can't convert back; it has to restore the texts held before the
    // change.
    step([&] { column->setType(TLNumberColumnType::shared()); });
    EXPECT_EQ(find("b")->valueForColumn(column).toDouble(), 12.0);
    EXPECT_FALSE(find("c")->valueForColumn(column).isValid()); // did not fit
    undo.undo();
    EXPECT_EQ(column->type(), TLRichTextColumnType::shared());
    EXPECT_EQ(find("c")->displayStringForColumn(column), "twelve");
    EXPECT_EQ(find("b")->displayStringForColumn(column), "12");
    undo.redo();
    EXPECT_EQ(column->type(), TLNumberColumnType::shared());
    EXPECT_EQ(find("b")->valueForColumn(column).toDouble(), 12.0);
}

} // namespace
