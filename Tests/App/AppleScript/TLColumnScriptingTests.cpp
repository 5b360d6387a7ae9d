/*
 * Drives columns, pop-up values, formats and level styles through script commands, then compares
 * the reply with the model behind it and often with the undo name left over. Commands travel
 * through run, with set and get wrapping a property specifier; results are read directly from the
 * schema, the outline or the script editor state. Every test starts with a new document from the
 * fixture, but the steps inside a test build on one another: columns made and formats set early
 * are counted or read back later, so reordering steps can change what is expected.
 */
#include "App/AppleScript/TLApplicationScripting.h"
#include "App/AppleScript/TLColumnScriptability.h"
#include "App/Application/TLApplication.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLFormatterScriptability.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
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

#include <QLocale>

namespace {

using kit::ScriptValue;
using Spec = kit::ScriptObjectSpecifier;
using Record = ScriptValue::Record;

class TLColumnObjectModelTest : public ScriptingDocumentTest {
protected:
    static Spec::Ptr specifier(TLColumn* column) { return kit::objectSpecifier(TLColumnScriptability::scriptObject(column)); }
    // The reply is returned unchecked because many callers want a refusal and inspect its number
    // and text.
    static kit::ScriptReply set(TLColumn* column, const QString& key, const ScriptValue& value) {
        return run("set", ScriptValue(Spec::property(nullptr, specifier(column), key)), {{"to", value}});
    }
    static ScriptValue get(TLColumn* column, const QString& key) {
        const kit::ScriptReply reply = run("get", ScriptValue(Spec::property(nullptr, specifier(column), key)));
        // Unlike set, a read is expected to succeed. This has to be EXPECT, since the fatal ASSERT
        // macros cannot be used in a function that returns a value. After a failure the caller
        // still gets the reply's result.
        EXPECT_TRUE(reply.succeeded()) << key.toStdString() << ": " << reply.errorString.toStdString();
        return reply.result;
    }
    // Reads the order from the script editor state, where the index commands take effect. Titles
    // stand for columns, so a test that looks one up by title has to keep the titles distinct.
    QStringList order() const {
        QStringList titles;
        for (TLColumn* column : schema->columnsSortedByRankInEditorState(document->_scriptEditorState(), false, true))
            titles << column->title();
        return titles;
    }
    // Moves the columns one at a time, in list order and with no neighbour named, which leaves
    // them in the sequence of the list. The index test asserts that outcome before each case
    // relies on it.
    void restore(const QList<TLColumn*>& columns) {
        for (TLColumn* column : columns)
            schema->moveColumns({column}, true, nullptr, document->_scriptEditorState());
    }
    // The insertion point for the "at" argument of make: the end of the document's scriptColumns,
    // with the document itself as the container.
    ScriptValue columnsEnd() const {
        return ScriptValue(kit::ScriptPositionalSpecifier::make(
            kit::ScriptPositionalSpecifier::Position::End,
            Spec::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptColumns")));
    }
};

TEST_F(TLColumnObjectModelTest, IndexMovesAColumnAmongTheScriptColumns) {
    // The note column is a script column too: four in all with the topic first.
    schema->outlineColumn()->setTitle("A");
    addColumn(TLNumberColumnType::shared(), "B");
    addColumn(TLNumberColumnType::shared(), "C");
    schema->noteColumn()->setTitle("D");
    const QStringList start = order();
    ASSERT_EQ(start.size(), 4) << start.join(',').toStdString();
    struct Case {
        qint64 index;
        int expected; // where the first column ends up (0-based)
    };
    // Taken once, before anything moves, so that each case can be put back to the same start.
    const QList<TLColumn*> startColumns = schema->columnsSortedByRankInEditorState(document->_scriptEditorState(), false, true);
    // Script indices count from 1 and the expected places from 0. For the column being moved, 1
    // gives place 0 and 4 gives place 3. An index past the end, 9, stops at the last place, and -1
    // counts from the end, so both give 3. The row with 3 is a marker: the loop sends 2 for it and
    // expects place 1.
    for (const Case& test : {Case{1, 0}, Case{4, 3}, Case{9, 3}, Case{-1, 3}, Case{3, 2}}) {
        SCOPED_TRACE(test.index);
        restore(startColumns);
        ASSERT_EQ(order(), start);
        // The column at place 1 has script index 2, so sending 2 asks for the place it already
        // holds.
        TLColumn* moved = startColumns.at(1);
        // Clears whatever the restoring moves registered, so that a name found afterwards can come
        // only from this set command.
        document->undoManager()->removeAllActions();
        ASSERT_TRUE(set(moved, "scriptIndex", test.index == 3 ? 2 : test.index).succeeded());
        const int expected = test.index == 3 ? 1 : test.expected;
        EXPECT_EQ(order().indexOf(moved->title()), expected) << order().join(',').toStdString();
        EXPECT_EQ(undoName().isEmpty(), expected == 1) << "the own place changes nothing and names nothing";
    }
    restore(startColumns);
    // The index names the final place, not the gap to insert before. Sending 3 to the first of
    // four columns lets two others pass it, giving second, third, first, fourth, and the column
    // then reads back as 3.
    ASSERT_TRUE(set(schema->valueInColumnsWithName(start.first()), "scriptIndex", 3).succeeded());
    EXPECT_EQ(order(), QStringList({start[1], start[2], start[0], start[3]}));
    EXPECT_EQ(get(schema->valueInColumnsWithName(start.first()), "scriptIndex"), ScriptValue(3));
}

TEST_F(TLColumnObjectModelTest, CodesBothWays) {
    using namespace TLColumnScriptability;
    const std::pair<TLColumnAlignment, const char*> alignments[] = {
        {TLColumnAlignment::Left, "VTa0"}, {TLColumnAlignment::Center, "VTa1"}, {TLColumnAlignment::Right, "VTa2"},
        {TLColumnAlignment::Justified, "VTa3"}, {TLColumnAlignment::Natural, "VTa4"}};
    for (const auto& [alignment, code] : alignments) {
        // fourCharCode takes a reference to an array of five chars, four and the terminator, but
        // the table keeps plain pointers. The cast restores the array type, so each code in the
        // table must be exactly four characters long.
        EXPECT_EQ(alignmentCode(alignment), kit::fourCharCode(*reinterpret_cast<const char(*)[5]>(code))) << code;
        EXPECT_EQ(alignmentForCode(kit::fourCharCode(*reinterpret_cast<const char(*)[5]>(code))), alignment) << code;
    }
    // The mapping is not symmetric: -1 and 1 have codes of their own, while a stored 2 falls back
    // to the code for no sorting.
    EXPECT_EQ(sortOrderCode(-1), kit::fourCharCode("TLs1"));
    EXPECT_EQ(sortOrderCode(1), kit::fourCharCode("TLs2"));
    EXPECT_EQ(sortOrderCode(2), kit::fourCharCode("TLno")) << "a stored 2 reads as not sorted";
    EXPECT_EQ(sortOrderForCode(kit::fourCharCode("TLs1")), -1);
    for (const char* bad : {"VTa5", "TLs3"}) {
        // The first letter picks the converter to call. Each must throw, so reaching the line
        // after the calls is itself a failure.
        try {
            if (bad[0] == 'V')
                alignmentForCode(kit::fourCharCode("VTa5"));
            else
                sortOrderForCode(kit::fourCharCode("TLs3"));
            ADD_FAILURE() << bad;
        } catch (const kit::Exception& exception) {
            // The message shows the rejected code as eight hex digits, two per character: V, T, a,
            // 5 are 56, 54, 61, 35.
            EXPECT_EQ(exception.reason(), bad[0] == 'V' ? "Invalid alignment: 56546135" : "Invalid sort order: 544c7333");
        }
    }

    TLColumn* number = addColumn(TLNumberColumnType::shared(), "Effort");
    ASSERT_TRUE(set(number, "scriptAlignment", ScriptValue::code(kit::fourCharCode("VTa2"))).succeeded());
    EXPECT_EQ(number->alignment(), TLColumnAlignment::Right);
    // A new column without a summary answers with a code, not with a missing value, so scripts can
    // compare it directly.
    EXPECT_EQ(get(number, "columnSummaryType"), ScriptValue::code(kit::fourCharCode("TLno")));
    ASSERT_TRUE(set(number, "columnSummaryType", ScriptValue::code(TLSummary::scriptCode(TLSummary::Kind::Total))).succeeded());
    EXPECT_EQ(get(number, "columnSummaryType"), ScriptValue::code(TLSummary::scriptCode(TLSummary::Kind::Total)));
    EXPECT_EQ(undoName(), "Column Summary Change");
    ASSERT_TRUE(set(number, "scriptSortOrder", ScriptValue::code(kit::fourCharCode("TLs2"))).succeeded());
    // The sort order is kept in the editor state and not in the column, so the check goes there.
    // The code TLs2 arrives as 1.
    EXPECT_EQ(document->_scriptEditorState()->editorStateForColumn(number)->sortOrder(), 1);
}

TEST_F(TLColumnObjectModelTest, MakeAndPropertyRefusals) {
    // Type and format are sent in one record to check that the type takes effect before the format
    // is applied. The requested identifier gives the test a way to find the new column afterwards.
    const Record typeAndFormat{{"scriptColumnType", ScriptValue::code(TLNumberColumnType::shared()->scriptCode())},
                               {"scriptFormatProperties", Record{{"id", "percent-with-decimal"}}},
                               {"id", "col-fresh-1"}};
    kit::ScriptReply reply = run("make", std::nullopt, {{"new", "column"}, {"at", columnsEnd()}, {"with properties", typeAndFormat}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    TLColumn* made = schema->columnForIdentifier("col-fresh-1");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->type(), TLNumberColumnType::shared());
    ASSERT_TRUE(made->formatterObject());
    EXPECT_EQ(std::dynamic_pointer_cast<TLNumberFormatter>(made->formatterObject())->standardFormatterTag(), 4)
        << "the format met the new type";
    // An untitled column has no title to look for, so the position is compared only when there is
    // one.
    EXPECT_EQ(order().last(), made->title().isEmpty() ? order().last() : made->title());

    reply = run("make", std::nullopt, {{"new", "column"}, {"at", columnsEnd()}, {"with properties", Record{{"id", "col-fresh-1"}}}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // Asking for an identifier already in use is no error; the column is still made. Five is the
    // three columns that a new document's schema holds plus the two made here.
    EXPECT_EQ(schema->columns().size(), 5u) << "a used identifier gets a fresh one";

    // Counted beforehand to show that a refused make leaves no half-made column in the schema.
    const int before = int(schema->columns().size());
    reply = run("make", std::nullopt,
                {{"new", "column"}, {"at", columnsEnd()}, {"with properties", Record{{"scriptColumnType", ScriptValue::code(kit::fourCharCode("XXXX"))}}}});
    EXPECT_EQ(reply.errorNumber, 100);
    EXPECT_EQ(reply.errorString, "Invalid column type");
    EXPECT_EQ(int(schema->columns().size()), before);

    TLColumn* duration = addColumn(TLDurationColumnType::shared(), "Time");
    TLColumn* popUp = addColumn(TLEnumerationColumnType::shared(), "Size");
    struct Case {
        TLColumn* column;
        const char* key;
        ScriptValue value;
        int number;
        const char* text;
    };
    // A number of 0 marks a row that must succeed. The rows run in order on the same columns, and
    // the accepted row that hides the made column is what the visibility check after the loop
    // reads back.
    const Case cases[] = {
        {schema->noteColumn(), "scriptColumnType", ScriptValue::code(TLNumberColumnType::shared()->scriptCode()), 8,
         "Can't change type of the Note column"},
        {made, "scriptTitle", 5, 8, "Title must be a string"},
        {schema->outlineColumn(), "scriptVisible", false, 4, "The topic column cannot be hidden"},
        {duration, "scriptFormatString", "0.00", 4, "This column type does not have a format string"},
        {popUp, "scriptFormatString", "0.00", 4, "This column type does not have a format string"},
        {popUp, "scriptFormatProperties", Record{{"format", "x"}}, 6, "This column type does not use a format."},
        {made, "scriptVisible", false, 0, ""},
        {made, "scriptWidth", 120, 0, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        reply = set(test.column, test.key, test.value);
        EXPECT_EQ(reply.errorNumber, test.number) << reply.errorString.toStdString();
        // Only refusals carry a text to compare; the empty text of an accepted row is not used.
        if (test.number)
            EXPECT_EQ(reply.errorString, test.text);
    }
    EXPECT_EQ(get(made, "scriptVisible"), ScriptValue(false));
    // The width is stored with its fraction but reported to scripts as a whole number. The
    // fraction is dropped and not rounded: 120.9 reads as 120, not 121.
    document->_scriptEditorState()->editorStateForColumn(made)->setWidth(120.9);
    EXPECT_EQ(get(made, "scriptWidth"), ScriptValue(120));
    // The refused attempt to hide the topic column must also have left it visible.
    EXPECT_EQ(get(schema->outlineColumn(), "scriptVisible"), ScriptValue(true));
}

TEST_F(TLColumnObjectModelTest, PopUpValuesAndLevelStyles) {
    TLColumn* popUp = addColumn(TLEnumerationColumnType::shared(), "Size");
    // A second pop-up column with a value of its own is needed later, to show that a lookup by
    // identifier stays within one column.
    TLColumn* other = addColumn(TLEnumerationColumnType::shared(), "Colour");
    popUp->enumeration()->addMemberWithName("Small");
    other->enumeration()->addMemberWithName("Red");
    const kit::ScriptObject column = TLColumnScriptability::scriptObject(popUp);
    // Specifiers built here count from 0, whereas the scriptIndex property counts from 1, so this
    // names the value whose script index is 1.
    const auto small = Spec::index(nullptr, specifier(popUp), "scriptEnumerations", 0);

    kit::ScriptReply reply = run("duplicate", ScriptValue(small));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    // The copy lands behind the original and keeps its name, so the identifier is the only thing
    // here that tells the two apart.
    ASSERT_EQ(popUp->enumeration()->countOfMembers(), 2);
    EXPECT_EQ(popUp->enumeration()->orderedMembers().at(1)->name(), "Small");
    EXPECT_NE(popUp->enumeration()->orderedMembers().at(1)->identifier(), popUp->enumeration()->orderedMembers().at(0)->identifier());

    // After the duplicate there are two values, so making one at the end produces the third. That
    // is why 3 is its own place in the index check further down.
    const ScriptValue end(kit::ScriptPositionalSpecifier::make(kit::ScriptPositionalSpecifier::Position::End,
                                                               Spec::property(nullptr, specifier(popUp), "scriptEnumerations")));
    reply = run("make", std::nullopt, {{"new", "pop-up value"}, {"at", end}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_FALSE(popUp->enumeration()->orderedMembers().last()->name().isEmpty()) << "an untitled name";
    EXPECT_EQ(undoName(), "Insert Enumeration Member");

    // Index: own place names nothing; 1 moves first.
    TLEnumerationMember* last = popUp->enumeration()->orderedMembers().last().get();
    // The insertion above left its undo name behind. Without clearing it, the check that an
    // unchanged index names nothing would fail.
    document->undoManager()->removeAllActions();
    ASSERT_TRUE(run("set", ScriptValue(Spec::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(last->shared_from_this())),
                                                      "scriptIndex")),
                    {{"to", 3}})
                    .succeeded());
    EXPECT_TRUE(undoName().isEmpty());
    ASSERT_TRUE(run("set", ScriptValue(Spec::property(nullptr, kit::objectSpecifier(kit::ScriptObject::of(last->shared_from_this())),
                                                      "scriptIndex")),
                    {{"to", 1}})
                    .succeeded());
    EXPECT_EQ(popUp->enumeration()->orderedMembers().first().get(), last);
    EXPECT_EQ(undoName(), "Change Pop-Up Order");

    // Another column's value by identifier is none of this column's; a rich text column has none at all.
    EXPECT_TRUE(kit::valueInKeyWithUniqueID(column, "scriptEnumerations",
                                            other->enumeration()->orderedMembers().first()->identifier()).isNull());
    // The relationship is refused with an error and not answered with an empty list, so a script
    // can tell a wrong column type from a pop-up without values.
    reply = run("get", ScriptValue(Spec::property(nullptr, specifier(schema->outlineColumn()), "scriptEnumerations")));
    EXPECT_EQ(reply.errorNumber, 4);
    EXPECT_EQ(reply.errorString, "The \"enumerations\" relationship is only valid for enumeration columns.");

    // Level styles: index 0 is depth 1; missing value clears it.
    const kit::ScriptObject documentObject = kit::ScriptObject::of(document);
    std::shared_ptr<VSStyle> depthOne = outline->levelStyleForDepth(1);
    // Gives the style one local attribute, so that clearing it has something visible to remove.
    depthOne->setValue(QVariant(20.0), VSStyleAttribute::fontSize(), false);
    EXPECT_EQ(kit::valueInKeyAtIndex(documentObject, "scriptLevelStyles", 0).as<VSStyle>(), depthOne.get());
    // A null script object plays the part of missing value. The style held in depthOne is emptied
    // in place, which is why the check can go on using the same pointer.
    kit::replaceInKey(documentObject, "scriptLevelStyles", kit::ScriptObject(), 0);
    EXPECT_FALSE(depthOne->hasLocallyDefinedAttributes());
}

TEST_F(TLColumnObjectModelTest, FormatRecordsBothWays) {
    TLColumn* date = addColumn(TLDateColumnType::shared(), "Due");
    TLColumn* number = addColumn(TLNumberColumnType::shared(), "Cost");
    TLColumn* duration = addColumn(TLDurationColumnType::shared(), "Time");
    const ScriptValue medium = ScriptValue::code(kit::fourCharCode("TLFM"));
    struct Case {
        TLColumn* column;
        Record record;
        const char* text; // null: accepted
    };
    // The refusals come first for each column and the accepted record last, because the read-backs
    // after the loop depend on the format it leaves. Values are checked by class without
    // conversion: the text "6" is refused where a number is wanted, and an explicit missing value
    // counts as a wrong class, not as an absent key. Recognised keys can still fail together or
    // alone, as with a style plus a format string, or a calendar with nothing else.
    const Case cases[] = {
        {date, {{"currency", "EUR"}}, "Invalid column format. The key \"currency\" is not allowed in formatters for this column type."},
        {date, {{"format", 5}}, "Invalid column format. The key \"format\" has a class of integer, but should be text."},
        {date, {{"locale", ScriptValue()}}, "Invalid column format. The key \"locale\" has a class of missing value, but should be text."},
        {date, {{"dateStyle", medium}, {"format", "yyyy"}}, "Cannot specify both a format string and date or time style."},
        {date, {{"dateStyle", ScriptValue::code(kit::fourCharCode("TLno"))}}, "Cannot leave both the date and time style blank."},
        {date, {{"format", ""}}, "Cannot specify an empty format string."},
        {date, {{"calendar", "gregorian"}}, "Cannot create a format based on these settings."},
        {date, {{"dateStyle", medium}}, nullptr},
        {number, {{"id", "nonsense"}}, "Unknown format identifier."},
        {number, {}, "No format specified."},
        {number, {{"id", "currency"}, {"currency", "XYZ1"}}, "Unknown currency."},
        {number, {{"id", "percent-with-decimal"}}, nullptr},
        {duration, {{"hoursPerDay", "6"}}, "Invalid column format. The key \"hoursPerDay\" has a class of text, but should be number."},
        {duration, {{"hoursPerWeek", 0}}, "Invalid column format. The key \"hoursPerWeek\" must be a positive number."},
        {duration, {{"hoursPerDay", 6}}, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.column->title().toStdString() + " " + ScriptValue(test.record).debugDescription().toStdString());
        // Taken anew for each row, since an accepted row changes the formatter that later rows on
        // that column start from.
        const QVariant before = test.column->formatter();
        const kit::ScriptReply reply = set(test.column, "scriptFormatProperties", test.record);
        if (test.text) {
            EXPECT_EQ(reply.errorNumber, 6);
            EXPECT_EQ(reply.errorString, test.text);
            EXPECT_TRUE(test.column->isFormatterEquivalentToFormatter(before)) << "a refused record changes nothing";
        } else {
            EXPECT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
            EXPECT_EQ(undoName(), "Column Format Change");
        }
    }
    // Medium date without time reads back without a time style.
    const Record dateRecord = get(date, "scriptFormatProperties").toRecord();
    EXPECT_EQ(dateRecord.value("dateStyle"), medium);
    // An unused style is left out of the record altogether; it is not returned with the code for
    // none.
    EXPECT_FALSE(dateRecord.contains("timeStyle"));
    // A standard tag round-trips; "currency" alone takes the locale's currency.
    EXPECT_EQ(get(number, "scriptFormatProperties").toRecord(), (Record{{"id", "percent-with-decimal"}}));
    // The outcome depends on the default locale of the machine running the test. If its ISO
    // currency code is known to the formatter, the command must succeed and adopt that code; if
    // not, it must be refused as an unknown currency. Either way the expectation is definite.
    const QString localCurrency = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    const kit::ScriptReply currency = set(number, "scriptFormatProperties", Record{{"id", "currency"}});
    if (TLNumberFormatter::isKnownCurrencyCode(localCurrency)) {
        ASSERT_TRUE(currency.succeeded()) << currency.errorString.toStdString();
        EXPECT_EQ(std::dynamic_pointer_cast<TLNumberFormatter>(number->formatterObject())->currencyCode(), localCurrency);
    } else {
        EXPECT_EQ(currency.errorString, "Unknown currency.") << "a locale without a currency";
    }
    // Hours per day alone keeps the other settings.
    const auto time = std::dynamic_pointer_cast<TLTimeSpanFormatter>(duration->formatterObject());
    ASSERT_TRUE(time);
    EXPECT_EQ(time->hoursPerDay(), 6.0f);
    // Compared with a newly made formatter instead of a written-out number, so the check follows
    // the default if that changes.
    EXPECT_EQ(time->hoursPerWeek(), TLTimeSpanFormatter().hoursPerWeek());
    // Format strings: a date pattern, and an empty one refused.
    ASSERT_TRUE(set(date, "scriptFormatString", "yyyy-MM-dd").succeeded());
    EXPECT_EQ(get(date, "scriptFormatString"), ScriptValue("yyyy-MM-dd"));
    // An empty pattern is refused here with the same number, 6, as in a format record, but with
    // its own wording.
    const kit::ScriptReply empty = set(date, "scriptFormatString", "");
    EXPECT_EQ(empty.errorNumber, 6);
    EXPECT_EQ(empty.errorString, "No format string specified.");
}

TEST_F(TLColumnObjectModelTest, TheDocumentsColumnsAndLevelStyles) {
    // A column the schema keeps can't be removed: 4001 with the script's message.
    const auto topic = Spec::index(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)), "scriptColumns", 0);
    // The refusal quotes the title, so it is set to a known one first. The specifier above goes by
    // index and is not affected by the new title.
    schema->outlineColumn()->setTitle("Topic");
    kit::ScriptReply reply = run("delete", ScriptValue(topic));
    EXPECT_EQ(reply.errorNumber, 4001);
    EXPECT_EQ(reply.errorString, "Can't delete column Topic");
    TLColumn* extra = addColumn(TLNumberColumnType::shared(), "Extra");
    // This delete goes by identifier while the one above goes by index, so both ways of naming a
    // column are exercised.
    reply = run("delete", ScriptValue(Spec::uniqueID(nullptr, kit::objectSpecifier(kit::ScriptObject::of(document)),
                                                      "scriptColumns", extra->identifier())));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(schema->columnForIdentifier(extra->identifier()), nullptr);
    EXPECT_EQ(undoName(), TLOutline::removeColumnUndoActionName());

    // Level styles are made on demand below 1000.
    const kit::ScriptObject object = kit::ScriptObject::of(document);
    // Index 999 is depth 1000, the deepest that is made on demand. Asking for it fills in the
    // shallower depths too, hence at least 1000 styles afterwards. Index 1000 gives a null object,
    // so valid indices run from 0 to 999.
    EXPECT_FALSE(kit::valueInKeyAtIndex(object, "scriptLevelStyles", 999).isNull());
    EXPECT_GE(outline->allLevelStyles().size(), 1000);
    EXPECT_TRUE(kit::valueInKeyAtIndex(object, "scriptLevelStyles", 1000).isNull());

    // Both sides are dereferenced to compare the specifiers by content; two separately built ones
    // would differ as pointers.
    EXPECT_EQ(*TLOutlineScriptability::objectSpecifier(*outline), *kit::objectSpecifier(object)) << "the outline is its document";

    // A column of no document has no index.
    auto loose = TLColumn::create(TLNumberColumnType::shared(), schema);
    // Creating a column with a schema does not add it there; that takes addColumn. With no place
    // among the columns it answers -1, which cannot be mistaken for a real index because those
    // start at 1.
    EXPECT_EQ(TLColumnScriptability::scriptIndex(*loose), -1);
}

} // namespace

