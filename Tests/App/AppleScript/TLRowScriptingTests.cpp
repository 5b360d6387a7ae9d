/*
 * Drives the rows, cells and selection of an outline document by script and checks what reaches
 * the model, the window and the undo name. The tests build rows under the root, address them by
 * object specifiers and send commands through the inherited run; others call the key-value
 * accessors or the command handlers directly. Results are read back from the reply or from the
 * model itself, and error numbers and texts are compared exactly. Within a test the steps build on
 * each other, so many expectations depend on the rows and values left by the lines before them.
 */
#include "App/AppleScript/TLApplicationScripting.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLScriptCell.h"
#include "App/Application/TLApplication.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFEnumNameTable.h"
#include "Frameworks/VeskFoundation/VFScriptPlaceholder.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptRunner.h"

#include "Tests/App/AppleScript/ScriptingDocumentFixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using kit::ScriptValue;
using Spec = kit::ScriptObjectSpecifier;

// Rows are passed around as plain TLItem pointers while the tree holds them as TLItem::Ptr, so a
// helper's argument has to be a row that is still in the outline.
class TLRowObjectModelTest : public ScriptingDocumentTest {
protected:
    // The base fixture has to run first because outline is read right after it. Without an outline
    // the root stays null instead of being fetched through a null pointer.
    void SetUp() override {
        ScriptingDocumentTest::SetUp();
        root = outline ? outline->rootItem() : nullptr;
    }
    static Spec::Ptr specifier(TLItem* row) { return kit::objectSpecifier(TLItemScriptability::scriptObject(row)); }
    // Builds only a reference to the property. The value is read or written when a command such as
    // get or set is run on it.
    static ScriptValue property(TLItem* row, const QString& key) { return ScriptValue(Spec::property(nullptr, specifier(row), key)); }
    // Hands the whole reply back unchecked, so that a test can expect either success or a
    // particular error.
    static kit::ScriptReply set(TLItem* row, const QString& key, const ScriptValue& value) {
        return run("set", property(row, key), {{"to", value}});
    }
    // Reads through the get command rather than from the model, so the script conversion is tested
    // as well. A failure is recorded with the key, but the test goes on with whatever result the
    // reply holds.
    static ScriptValue get(TLItem* row, const QString& key, const QString& as = {}) {
        ScriptValue::Record arguments;
        // An empty type name leaves the "as" argument out altogether, so no coercion is asked for.
        if (!as.isEmpty())
            arguments.insert("as", as);
        const kit::ScriptReply reply = run("get", property(row, key), arguments);
        EXPECT_TRUE(reply.succeeded()) << key.toStdString() << ": " << reply.errorString.toStdString();
        return reply.result;
    }
    // Works on the model directly, without a script command. The index equal to the child count is
    // one past the last child, so the row is appended.
    TLItem* add(TLItem* parent, const QString& topic) {
        return parent->makeChildAtIndex(parent->countOfChildren(), TLColumnType::richTextValue(topic));
    }
    // Lists the direct children only, in outline order, which lets one comparison check both the
    // membership and the order.
    QStringList topics(TLItem* parent) const {
        QStringList list;
        for (const auto& child : parent->children())
            list << child->displayStringForOutlineColumn();
        return list;
    }
    ContentTreeController* tree() const { return document->windowController()->treeController(); }
    TLOutlineView* view() const { return document->windowController()->tlContentViewController()->outlineView(); }

    TLItem* root = nullptr;
};

// Script indexes count from 1, and negative ones count back from the end; the model's own indexes
// count from 0. The test pins down the conversion between the two, including the values outside
// the range.
TEST_F(TLRowObjectModelTest, IndexMovesARowAmongItsSiblingsAndTheRootStandsForTheDocument) {
    struct Case {
        qint64 index;
        int expected; // 0-based place of the moved row (the third of five)
    };
    // With five rows, 5 lands at 5 - 1 = 4, and -1 lands at 5 - 1 = 4 as well, while -5 lands at 5
    // - 5 = 0. Values beyond either end stop there: 100 gives 4 and -50 gives 0. Zero counts as
    // the first place.
    const Case cases[] = {{0, 0}, {1, 0}, {5, 4}, {6, 4}, {100, 4}, {-1, 4}, {-5, 0}, {-50, 0}, {3, 2}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        // Loops over a copy of the child list, since deleting a row changes the list that is being
        // walked. Each case then starts from the same five rows.
        for (const auto& child : std::vector<TLItem::Ptr>(root->children()))
            child->deleteFromParent();
        for (const char* topic : {"a", "b", "c", "d", "e"})
            add(root, QString::fromLatin1(topic));
        // This is "c", at place 2, so the last case (index 3) asks for the place the row already
        // has.
        TLItem* moved = root->childAtIndex(2);
        ASSERT_TRUE(set(moved, "scriptIndex", test.index).succeeded());
        EXPECT_EQ(root->indexOfChild(moved), test.expected) << topics(root).join(',').toStdString();
        EXPECT_EQ(undoName(), "Change Row Order") << "named even when the row stays";
        // The index read back is the resulting place and not the number that was sent: after
        // setting 100 it reads 5, after setting -50 it reads 1.
        EXPECT_EQ(get(moved, "scriptIndex"), ScriptValue(test.expected + 1));
    }
    EXPECT_EQ(*specifier(root), *kit::objectSpecifier(kit::ScriptObject::of(document))) << "the root row is the document";
    // The root has no siblings to be counted among, yet it answers 1, and below it shows no cells
    // of its own.
    EXPECT_EQ(TLItemScriptability::scriptIndex(*root), 1);
    EXPECT_EQ(kit::countOfKey(TLItemScriptability::scriptObject(root), "columnValueArray"), 0);
}

// Builds A with A1 (holding A1a) and A2, followed by B. A row comes before its children, and its
// whole subtree before its next sibling.
TEST_F(TLRowObjectModelTest, DescendantsAreNumberedDepthFirst) {
    TLItem* a = add(root, "A");
    TLItem* a1 = add(a, "A1");
    add(a1, "A1a");
    add(a, "A2");
    add(root, "B");
    const kit::ScriptObject top = TLItemScriptability::scriptObject(root);
    QStringList order;
    for (int i = 0; i < 5; ++i)
        order << kit::valueInKeyAtIndex(top, "descendents", i).as<TLItem>()->displayStringForOutlineColumn();
    EXPECT_EQ(order, QStringList({"A", "A1", "A1a", "A2", "B"}));
    // Index 5 is one past the last of the five rows. It answers null and does not raise.
    EXPECT_TRUE(kit::valueInKeyAtIndex(top, "descendents", 5).isNull()) << "the count reads none";

    // The walk follows the outline's changes.
    add(a1, "A1b");
    // A1b follows its sibling A1a and takes place 3, which moves A2 to 4 and B to 5. An order
    // remembered from the earlier reads would still answer A2 here.
    EXPECT_EQ(kit::valueInKeyAtIndex(top, "descendents", 3).as<TLItem>()->displayStringForOutlineColumn(), "A1b");

    // Inserting at the count appends as the receiving row's last child; in front of a descendant, among its siblings.
    const kit::ScriptClassDescription* rowClass = kit::ScriptClassDescription::forType<TLItem>();
    // There are six descendants by now, so 6 is the count and the new row becomes the third child
    // of the root, after A and B.
    kit::insertInKey(top, "descendents", VFScriptPlaceholder::make(rowClass), 6);
    EXPECT_EQ(root->countOfChildren(), 3);
    // Place 2 holds A1a, after A at 0 and A1 at 1. The new row therefore goes into A1, which had
    // A1a and A1b and now has three children.
    kit::insertInKey(top, "descendents", VFScriptPlaceholder::make(rowClass), 2);
    EXPECT_EQ(a1->countOfChildren(), 3);
    EXPECT_EQ(a1->childAtIndex(1)->displayStringForOutlineColumn(), "A1a") << "the new row went in front of A1a";
    EXPECT_EQ(undoName(), "Insert Row");

    // By unique ID: a row that is no direct child answers none among the children, but is a descendant.
    const QString deep = a1->childAtIndex(1)->identifier();
    // The children lookup does not go deeper than one level, though the row exists further down.
    // The same identifier is found through the descendants.
    EXPECT_TRUE(kit::valueInKeyWithUniqueID(top, "scriptChildren", deep).isNull());
    EXPECT_FALSE(kit::valueInKeyWithUniqueID(kit::ScriptObject::of(document), "descendents", deep).isNull());
    // The root's own identifier answers the document, in keeping with the root row standing for
    // it.
    EXPECT_EQ(kit::valueInKeyWithUniqueID(kit::ScriptObject::of(document), "descendents", root->identifier()),
              kit::ScriptObject::of(document));
}

// Covers where new and copied rows are placed and how identifiers stay unique in the outline.
TEST_F(TLRowObjectModelTest, MakeAndDuplicateRows) {
    // An insertion position is a specifier of its own: the end of a container, which here is the
    // document, so the rows arrive under the root.
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                               kit::objectSpecifier(kit::ScriptObject::of(document))));
    kit::ScriptReply reply = run("make", std::nullopt,
                                 {{"new", "row"}, {"at", end},
                                  {"with properties", ScriptValue::Record{{"id", "fresh-row-1"}, {"topic", "Made"}}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    TLItem* made = reply.result.toObject().as<TLItem>();
    // The pointer is used on every following line, so a reply holding no row has to stop the test
    // here.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->identifier(), "fresh-row-1") << "the identifier is taken, not set as a property";
    EXPECT_EQ(made->displayStringForOutlineColumn(), "Made");
    EXPECT_EQ(made->parent(), root);
    EXPECT_EQ(undoName(), "Insert Row");

    // A used identifier: the new row gets a fresh one.
    reply = run("make", std::nullopt, {{"new", "row"}, {"at", end}, {"with properties", ScriptValue::Record{{"id", "fresh-row-1"}}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    TLItem* second = reply.result.toObject().as<TLItem>();
    ASSERT_TRUE(second);
    EXPECT_NE(second->identifier(), "fresh-row-1");
    // The identifier still leads to the first row, so the clash was settled by the newcomer and
    // not by renaming the existing row.
    EXPECT_EQ(outline->itemForIdentifier("fresh-row-1"), made);

    // Duplicate: one copy with its child, right after the original and at the end of another row's children.
    add(made, "Child");
    reply = run("duplicate", ScriptValue(specifier(made)));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // Without a "to" argument the copy lands directly behind the original. The last entry is the
    // second made row, which was given no topic and so shows an empty string.
    EXPECT_EQ(topics(root), QStringList({"Made", "Made", ""}));
    EXPECT_EQ(root->childAtIndex(1)->countOfChildren(), 1);
    // The copy takes over the topic and the child but not the identifier, which would otherwise
    // name two rows.
    EXPECT_NE(root->childAtIndex(1)->identifier(), made->identifier());
    // The end of the descendants of the second row means its last child, the same rule as for
    // inserting at the descendant count.
    const ScriptValue intoSecond(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                                      Spec::property(nullptr, specifier(second), "descendents")));
    reply = run("duplicate", ScriptValue(specifier(made)), {{"to", intoSecond}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(topics(second), QStringList({"Made"})) << "exactly one copy among the descendants";
    EXPECT_EQ(undoName(), "Insert Row");
    // The change made by the script leaves its undo group open, so the group is ended by hand
    // before it is undone.
    document->undoManager()->endUndoGrouping();
    document->undoManager()->undo();
    EXPECT_EQ(second->countOfChildren(), 0) << "undo takes the copy away";
}

// Selection by script is tied to what the window shows: the tree controller holds it, and rows
// that are collapsed away or out of focus are treated as not visible.
TEST_F(TLRowObjectModelTest, SelectionFollowsTheWindowAndLeavesEditingAlone) {
    TLItem* a = add(root, "A");
    TLItem* b = add(root, "B");
    TLItem* hidden = add(b, "Under B");
    ASSERT_TRUE(set(a, "scriptSelected", true).succeeded());
    EXPECT_EQ(get(a, "scriptSelected"), ScriptValue(true));
    // Read through the root, the selection is a list even for a single row.
    EXPECT_EQ(kit::valueForKey(TLItemScriptability::scriptObject(root), "scriptSelectedRows"),
              ScriptValue(ScriptValue::List{TLItemScriptability::scriptObject(a)}));

    // Selecting the selected row again neither changes the selection nor ends the edit.
    const int rowOfA = view()->rowForNode(tree()->nodeForObject(a));
    view()->editRow(rowOfA, view()->firstEditableColumnInRow(rowOfA));
    // The state is remembered and not asserted, so the check holds whether or not the view could
    // begin editing. What matters is that setting the selection again does not alter it.
    const bool wasEditing = view()->isEditing();
    EXPECT_TRUE(set(a, "scriptSelected", true).succeeded());
    EXPECT_EQ(view()->isEditing(), wasEditing);
    EXPECT_TRUE(tree()->isNodeSelected(tree()->nodeForObject(a)));

    ASSERT_TRUE(set(a, "scriptSelected", false).succeeded());
    EXPECT_EQ(get(a, "scriptSelected"), ScriptValue(false));
    // B was never expanded, so its child is not visible although B itself is.
    EXPECT_EQ(get(hidden, "scriptIsVisible"), ScriptValue(false)) << "under a collapsed parent";

    // A row outside the window's focus is not shown: it can't be selected.
    document->windowController()->setFocusItems({a});
    const kit::ScriptReply reply = set(b, "scriptSelected", true);
    // The request fails with an error; the focus is not widened to bring B into view.
    EXPECT_FALSE(reply.succeeded());
    EXPECT_EQ(reply.errorString, "Cannot select an item which is not visible in the outline");
}

TEST_F(TLRowObjectModelTest, GroupUngroupAndHoist) {
    TLItem* a = add(root, "A");
    TLItem* b = add(root, "B");
    add(root, "C");
    // Both rows travel in one list as the direct parameter. Handling them one at a time would give
    // two groups instead of one.
    const ScriptValue rows(ScriptValue::List{ScriptValue(specifier(a)), ScriptValue(specifier(b))});
    kit::ScriptReply reply = run("group", rows);
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // Two children remain: the new group in the place of A and B, and then C. The group is read
    // from index 0 below, so a wrong count stops the test first.
    ASSERT_EQ(root->countOfChildren(), 2);
    TLItem* group = root->childAtIndex(0);
    EXPECT_EQ(topics(group), QStringList({"A", "B"})) << "one group for both rows";
    EXPECT_EQ(undoName(), "Group");
    EXPECT_TRUE(tree()->scriptExpandedForItem(group)) << "shown expanded";

    // Ungrouping puts the children where the group stood, which brings back the order A, B, C
    // instead of moving A and B behind C.
    reply = run("ungroup", ScriptValue(specifier(group)));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(topics(root), QStringList({"A", "B", "C"}));
    EXPECT_EQ(undoName(), "Ungroup");

    // The handler is called directly with an empty list, so the error is read from the command
    // object and not from a reply.
    kit::ScriptCommand none(QStringLiteral("group"));
    none.setDirectParameter(ScriptValue(ScriptValue::List{}));
    TLItemScriptability::handleGroupScriptCommand(*root, none);
    EXPECT_EQ(none.scriptErrorNumber(), 100);
    EXPECT_EQ(none.scriptErrorString(), "No rows specified.");

    outline->setIsEditable(false);
    reply = run("group", rows);
    EXPECT_EQ(reply.errorNumber, 100);
    EXPECT_EQ(reply.errorString, "This document is not editable.");
    // The refusal comes before any change: the three rows are still side by side.
    EXPECT_EQ(root->countOfChildren(), 3);
    // Editing is allowed again so that the refusal does not carry over into the steps below.
    outline->setIsEditable(true);

    // Focusing on A first makes the empty focus below a real change and not merely the starting
    // state.
    document->windowController()->setFocusItems({a});
    kit::ScriptCommand hoist(QStringLiteral("hoist"));
    hoist.setDirectParameter(ScriptValue(ScriptValue::List{}));
    TLItemScriptability::handleHoistScriptCommand(*b, hoist);
    EXPECT_TRUE(document->windowController()->focusItems().isEmpty()) << "no rows: focused on nothing";
}

// States and script codes are separate numberings, and the digit in a code is not the state: TLS2
// stands for state 3 and TLS3 for state 0.
TEST_F(TLRowObjectModelTest, CheckboxStates) {
    // A state with no code of its own, such as 7, falls back to TLS0 instead of raising. The
    // opposite direction is strict and raises on an unknown code.
    EXPECT_EQ(TLCheckboxStateCodeForState(7), kit::fourCharCode("TLS0"));
    EXPECT_EQ(TLCheckboxStateForStateCode(kit::fourCharCode("TLS3")), 0u);
    EXPECT_EQ(TLCheckboxStateForStateCode(kit::fourCharCode("TLS2")), 3u);
    try {
        TLCheckboxStateForStateCode(kit::fourCharCode("TLx9"));
        ADD_FAILURE() << "an unknown code raises";
    } catch (const kit::Exception& exception) {
        // The code is reported as hexadecimal bytes, one for each character: T is 54, L is 4c, x
        // is 78 and 9 is 39.
        EXPECT_EQ(exception.reason(), "Invalid state: 544c7839");
    }
    EXPECT_EQ(TLCheckboxStateNameTable().nameForEnum(kit::fourCharCode("TLS1")), "indeterminate");

    TLItem* a = add(root, "A");
    TLColumn* status = outline->baseSchema()->statusColumn();
    ASSERT_TRUE(set(a, "scriptState", ScriptValue::code(kit::fourCharCode("TLS2"))).succeeded());
    EXPECT_EQ(a->stateInColumn(status), TLCheckboxStateChecked);
    EXPECT_EQ(get(a, "scriptState"), ScriptValue::code(kit::fourCharCode("TLS2")));
    EXPECT_EQ(undoName(), TLOutline::changeStateInColumnUndoActionName(status));

    // The indeterminate state can be named and converted but not set from a script. The refused
    // value leaves the cell checked, as the step before set it.
    kit::ScriptReply reply = set(a, "scriptState", ScriptValue::code(kit::fourCharCode("TLS1")));
    EXPECT_EQ(reply.errorNumber, 6);
    EXPECT_EQ(reply.errorString, "Cannot set a checkbox to the \"indeterminate\" state.");
    EXPECT_EQ(a->stateInColumn(status), TLCheckboxStateChecked);

    TLColumn* number = addColumn(TLNumberColumnType::shared(), "Effort");
    // A cell is addressed through its row by the identifier of its column, so the number cell can
    // be asked for a checkbox state and has to refuse.
    const auto cell = Spec::uniqueID(nullptr, specifier(a), "columnValueArray", number->identifier());
    reply = run("get", ScriptValue(Spec::property(nullptr, cell, "state")));
    EXPECT_EQ(reply.errorNumber, 4);
    EXPECT_EQ(reply.errorString, "The \"state\" property is only valid for checkbox columns.");

    // The root row writes the model directly and names nothing.
    document->undoManager()->removeAllActions();
    // The undo manager was emptied just above, so a name found afterwards could come only from
    // this call.
    TLItemScriptability::setScriptStateInColumn(*root, kit::fourCharCode("TLS0"), status);
    EXPECT_EQ(TLColumnType::checkboxState(root->valueForColumn(status)), TLCheckboxStateUnchecked);
    EXPECT_TRUE(undoName().isEmpty());
}

// Sends values of several script types to each kind of column, first through "value", which takes
// typed values, and then through "text", which takes the written form.
TEST_F(TLRowObjectModelTest, CellValuesByValueClass) {
    TLItem* row = add(root, "Row");
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "Effort");
    TLColumn* date = addColumn(TLDateColumnType::shared(), "Due");
    TLColumn* popUp = addColumn(TLEnumerationColumnType::shared(), "Size");
    TLColumn* check = addColumn(TLCheckboxColumnType::shared(), "Done");
    // The member named "2" lets the number 2 be accepted for the pop-up below. The boolean true
    // has no such coercion and is refused.
    popUp->enumeration()->addMemberWithName("Small");
    popUp->enumeration()->addMemberWithName("2");
    auto cellValue = [&](TLColumn* column) {
        return ScriptValue(Spec::property(nullptr, Spec::uniqueID(nullptr, specifier(row), "columnValueArray", column->identifier()),
                                          "value"));
    };
    auto cellText = [&](TLColumn* column) {
        return ScriptValue(Spec::property(nullptr, Spec::uniqueID(nullptr, specifier(row), "columnValueArray", column->identifier()),
                                          "text"));
    };
    struct Case {
        TLColumn* column;
        ScriptValue value;
        int number;       // 0: succeeds
        const char* text; // the error text, or the value read back as text
    };
    // A fixed moment in UTC keeps the comparison independent of the time zone of the machine.
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc());
    // The order matters for the number column: 12 is stored, "twelve" is refused, and then the
    // missing value must empty the cell, or it would still read back as 12. Error 8 reports a
    // value that does not fit the column's class or members, and 6 comes from the checkbox column.
    const Case cases[] = {
        {number, 3, 0, "3"},
        {number, "12", 0, "12"},
        {number, "twelve", 8, "Unable to coerce value '\"twelve\"' to class 'number'"},
        {number, ScriptValue(), 0, ""},
        {date, when, 0, nullptr},
        {popUp, 2, 0, "2"},
        {popUp, "Small", 0, "Small"},
        {popUp, "Huge", 8, "'Huge' is not a valid enumeration value for the specified column."},
        {popUp, true, 8, "Unable to coerce value 'true' to class 'pop-up value'"},
        {check, "checked", 0, "checked"},
        {check, "indeterminate", 6, "Cannot set a checkbox to the \"indeterminate\" state."},
        {check, "sideways", 6, "Unable to set value \"\"sideways\"\" for column \"Done\"."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.column->title().toStdString() + " " + test.value.debugDescription().toStdString());
        const kit::ScriptReply reply = run("set", cellValue(test.column), {{"to", test.value}});
        EXPECT_EQ(reply.errorNumber, test.number) << reply.errorString.toStdString();
        // A refused value is judged by its error alone; there is no new cell value to read back.
        if (test.number) {
            EXPECT_EQ(reply.errorString, QString::fromUtf8(test.text));
            continue;
        }
        const kit::ScriptReply read = run("get", cellValue(test.column), {{"as", "text"}});
        // The date case has no expected text and is compared as a date in the model, so the test
        // does not depend on how dates are formatted.
        if (test.text)
            EXPECT_EQ(read.result.toText(), QString::fromUtf8(test.text));
        else
            EXPECT_EQ(row->valueForColumn(test.column).toDateTime(), when);
    }
    // A number stays a number of the model, and the last change is named.
    ASSERT_TRUE(run("set", cellValue(number), {{"to", 3}}).succeeded());
    // The script sent the integer 3, and the model's value must equal the floating-point 3.0.
    EXPECT_EQ(row->valueForColumn(number), QVariant(3.0));
    EXPECT_EQ(undoName(), "Change Cell Value");

    // Text: "" empties a number cell, letters are refused naming the column, a pop-up without formatter refuses text.
    ASSERT_TRUE(run("set", cellText(number), {{"to", ""}}).succeeded());
    // What counts as empty is left to the column type, so the test does not assume a particular
    // stored value.
    EXPECT_TRUE(number->type()->isEmptyValue(row->valueForColumn(number)));
    kit::ScriptReply reply = run("set", cellText(number), {{"to", "abc"}});
    EXPECT_EQ(reply.errorNumber, 6);
    EXPECT_EQ(reply.errorString, "Unable to set cell value from the string \"abc\" in the column \"Effort\"");
    // Even reading the text is refused for the pop-up column, though its value could be read as
    // text above.
    reply = run("get", cellText(popUp));
    EXPECT_FALSE(reply.succeeded());
    EXPECT_TRUE(reply.errorString.startsWith("The 'text' not valid for columns of type")) << reply.errorString.toStdString();

    // Topic and note: set through their cells, named after them.
    ASSERT_TRUE(set(row, "scriptNote", "A note").succeeded());
    EXPECT_EQ(undoName(), "Change Note");
    ASSERT_TRUE(set(row, "scriptTopic", "Renamed").succeeded());
    EXPECT_EQ(undoName(), "Change Topic");
    EXPECT_EQ(get(row, "scriptTopic", "text"), ScriptValue("Renamed"));
    EXPECT_EQ(row->displayStringForOutlineColumn(), "Renamed");
    // The list of cells as a whole cannot be assigned; a change has to name a single cell.
    reply = run("set", ScriptValue(Spec::property(nullptr, specifier(row), "columnValueArray")), {{"to", 5}});
    EXPECT_FALSE(reply.succeeded());
}

// A cell lends its text as a separate storage whose delegate carries edits back to the row. The
// test follows that link: which storage has it, and when it is cut.
TEST_F(TLRowObjectModelTest, LentRichTextWritesBackOnceAndOnlyTheLatest) {
    TLItem* row = add(root, "Plain words");
    TLColumn* topic = outline->baseSchema()->outlineColumn();
    std::shared_ptr<TLScriptCell> cell = TLScriptCell::make(row, topic);
    std::shared_ptr<VSScriptText> text = cell->text();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Plain words");
    text->setFontSize(31);
    // The stored text is fetched from the model after the size change, to show that the letters
    // survived a change of style.
    const TLTextStoragePtr stored = row->valueForColumn(topic).value<TLTextStoragePtr>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->string(), "Plain words");
    EXPECT_EQ(text->fontSize(), 31.0) << "the size reached the row's text";

    // An older lent storage no longer writes back.
    const TLTextStoragePtr older = cell->textForProxy();
    const TLTextStoragePtr latest = cell->textForProxy();
    // Lending a second time takes the delegate from the first storage, so two copies cannot both
    // write to the same row.
    EXPECT_EQ(older->delegate(), nullptr);
    // Both replacements cover the first five characters, "Plain". The older storage can still be
    // edited, but its edit stays there, while the latest one turns the row into "Fresh words".
    older->replaceCharacters(kit::TextRange(0, 5), QStringLiteral("Stale"));
    EXPECT_EQ(row->displayStringForOutlineColumn(), "Plain words");
    latest->replaceCharacters(kit::TextRange(0, 5), QStringLiteral("Fresh"));
    EXPECT_EQ(row->displayStringForOutlineColumn(), "Fresh words");

    // A cell that goes while its storage is lent leaves no link behind.
    cell.reset();
    text.reset();
    // The test still holds the storage, so it outlives the cell. Its delegate must be cleared, or
    // the edit below would reach for a cell that is gone.
    EXPECT_EQ(latest->delegate(), nullptr);
    latest->replaceCharacters(kit::TextRange(0, 5), QStringLiteral("Later"));
    EXPECT_EQ(row->displayStringForOutlineColumn(), "Fresh words");
}

// Domains and cells are elements of a row, but scripts cannot freely add or remove them: domains
// follow from the row's settings, and cells from the outline's columns.
TEST_F(TLRowObjectModelTest, CellAndDomainElementsRefuseWhatTheyCantTake) {
    TLItem* row = add(root, "Row");
    // Storing values under a domain name is what makes the domain exist for the row, so the count
    // below is 1.
    row->setValues({{"uid", "42"}}, "org.example.sync");
    const kit::ScriptObject object = TLItemScriptability::scriptObject(row);
    EXPECT_EQ(kit::countOfKey(object, "scriptConduitSettingDomains"), 1);
    EXPECT_EQ(kit::valueForKey(kit::valueInKeyAtIndex(object, "scriptConduitSettingDomains", 0), "identifier"),
              ScriptValue("org.example.sync"));
    EXPECT_FALSE(kit::valueInKeyWithUniqueID(object, "scriptConduitSettingDomains", "not.yet").isNull())
        << "a domain named by identifier stands for itself";

    // The domain is addressed by its place here, and deleting it must still be refused.
    const auto domain = Spec::index(nullptr, specifier(row), "scriptConduitSettingDomains", 0);
    kit::ScriptReply reply = run("delete", ScriptValue(domain));
    EXPECT_EQ(reply.errorNumber, 100);
    EXPECT_EQ(reply.errorString, "Conduit setting domains may not be explicitly removed or replaced.");
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                               Spec::property(nullptr, specifier(row), "scriptConduitSettingDomains")));
    reply = run("make", std::nullopt, {{"new", "conduit setting domain"}, {"at", end}});
    EXPECT_EQ(reply.errorNumber, 100);
    // Make stops before the insertion: domains come into being by being named.
    EXPECT_EQ(reply.errorString,
              "Conduit setting domains should only be accessed by 'id' (which will create them automatically when needed).");
    // Asking for "not.yet" above did not add a domain: only the one with stored values is listed,
    // and the refused delete left it in place.
    EXPECT_EQ(row->conduitSettingDomainNames(), QStringList({"org.example.sync"}));

    // Cells: only cells go into a row's cells; another cell's value is taken into the column at the index.
    try {
        // The wrong kind of object is refused with an exception before the first cell is changed.
        kit::replaceInKey(object, "columnValueArray", TLItemScriptability::scriptObject(root), 0);
        ADD_FAILURE() << "a row is no cell";
    } catch (const kit::Exception& exception) {
        EXPECT_EQ(exception.reason(), "Can only replace cells with other cells");
    }
    TLItem* other = add(root, "Other");
    // Place 0 is the outline column here, as the change of the row's displayed text shows. The
    // value is taken from the other row's cell, and that row keeps its own.
    kit::replaceInKey(object, "columnValueArray",
                      kit::ScriptObject::of(TLScriptCell::make(other, outline->baseSchema()->outlineColumn())), 0);
    EXPECT_EQ(row->displayStringForOutlineColumn(), "Other");
    EXPECT_EQ(undoName(), "Change Cell Contents");
    kit::removeFromKeyAtIndex(object, "columnValueArray", 0);
    EXPECT_EQ(row->displayStringForOutlineColumn(), "") << "removing empties the cell, the column stays";

    // Selecting a cell opens it for editing in the window.
    const auto topicCell = Spec::uniqueID(nullptr, specifier(row), "columnValueArray", outline->baseSchema()->outlineColumn()->identifier());
    // The topic cell is named by its column's identifier. Selecting it must start editing on this
    // very row, not just leave the view editing somewhere.
    reply = run("select", ScriptValue(topicCell));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_TRUE(view()->isEditing());
    EXPECT_EQ(view()->editingNode(), tree()->nodeForObject(row));
}

} // namespace
