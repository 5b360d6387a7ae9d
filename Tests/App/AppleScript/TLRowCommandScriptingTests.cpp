/*
 * Runs the row scripting commands (top rows, bottom rows, indent, outdent, organize, format tokens
 * and move) against live documents and compares the replies with exact error numbers and texts. A
 * typical test builds a small tree with add(), wraps the rows as script specifiers, sends them
 * through run() and then compares dump() of the tree with a string. Refused commands are also
 * checked for leaving the tree unchanged. Document, outline and controller come from the base
 * fixture and are shared by the helpers. Tests that call undo() first close the open undo groups,
 * so that setup and command are undone separately.
 */
#include "App/AppleScript/TLColumnScriptability.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLMoveScriptCommand.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Tests/App/AppleScript/ScriptingDocumentFixture.h"

#include <QDateTime>
#include <QLocale>

namespace {

using kit::ScriptValue;
using Spec = kit::ScriptObjectSpecifier;
using Position = kit::ScriptPositionalSpecifier::Position;

// Turns model pointers into the values a script would pass, and turns the resulting tree back into
// text. The helpers that take a document or row as argument are static, so they work equally on a
// second document; closeUndoGroup() acts on the fixture's own document.
class TLRowCommandsTest : public ScriptingDocumentTest {
protected:
    // The base SetUp has to run first, because outline is read right after it.
    void SetUp() override {
        ScriptingDocumentTest::SetUp();
        root = outline->rootItem();
    }
    static Spec::Ptr specifier(TLItem* row) { return kit::objectSpecifier(TLItemScriptability::scriptObject(row)); }
    // Keeps the order of the arguments, which matters to the commands: move inserts the rows in
    // the order given.
    static ScriptValue rows(std::initializer_list<TLItem*> items) {
        ScriptValue::List list;
        for (TLItem* item : items)
            list.append(ScriptValue(specifier(item)));
        return ScriptValue(list);
    }
    static Spec::Ptr documentSpecifier(const std::shared_ptr<TLDocument>& document) {
        return kit::objectSpecifier(kit::ScriptObject::of(document));
    }
    // A destination for move: a position (before, after, beginning, end) relative to whatever the
    // target specifier names. Before and After take a single element as target here, Beginning and
    // End a whole collection.
    static ScriptValue at(Position position, const Spec::Ptr& target) {
        return ScriptValue(kit::ScriptPositionalSpecifier::make(position, target));
    }
    // Appends as the last child, since an index equal to the child count lies just past the
    // existing ones. The returned pointer is borrowed from the tree and must not be used once the
    // row has been removed.
    static TLItem* add(TLItem* parent, const QString& topic) {
        return parent->makeChildAtIndex(parent->countOfChildren(), TLColumnType::richTextValue(topic));
    }
    // The tree as "topic[children]" lines, with the values of the extra columns.
    static std::string dump(const TLItem* item, const QList<TLColumn*>& columns = {}) { return tree(item, columns).toStdString(); }
    // Recursive worker of dump(). The item passed in is not printed, just its children, so A with
    // child A1 followed by B gives "A[A1],B". With columns, each topic is followed by one bar per
    // column even if the value is empty: a row "three" with no kind and size y becomes "three||y".
    static QString tree(const TLItem* item, const QList<TLColumn*>& columns) {
        QStringList parts;
        for (const auto& child : item->children()) {
            QString text = child->displayStringForOutlineColumn();
            for (TLColumn* column : columns)
                text += QLatin1Char('|') + child->displayStringForColumn(column);
            if (child->hasChildren())
                text += QLatin1Char('[') + tree(child.get(), columns) + QLatin1Char(']');
            parts << text;
        }
        return parts.join(QLatin1Char(','));
    }
    // Opens another document through the scripting "make" command. A failure is recorded here but
    // does not stop the calling test, so callers assert on the returned pointer before using it.
    std::shared_ptr<TLDocument> secondDocument() {
        const kit::ScriptReply made = run("make", std::nullopt, {{"new", "document"}});
        EXPECT_TRUE(made.succeeded()) << made.errorString.toStdString();
        return made.result.toObject().shared<TLDocument>();
    }
    // Ends nested groups until none is open. Without this, changes made before and after the call
    // could share one group, and a single undo() would take back both.
    void closeUndoGroup() {
        kit::UndoManager* undo = document->undoManager();
        while (undo->groupingLevel() > 0)
            undo->endUndoGrouping();
    }

    // Borrowed from the fixture's document and set again for each test in SetUp; add() hangs the
    // top-level rows on it.
    TLItem* root = nullptr;
};

// --- Top and bottom rows

TEST_F(TLRowCommandsTest, TopAndBottomRowsKeepEachDocumentsRowsTogether) {
    // The two trees are A[A1],B in the fixture's document and X[X1] in the other.
    TLItem* a = add(root, "A");
    TLItem* a1 = add(a, "A1");
    TLItem* b = add(root, "B");
    auto other = secondDocument();
    ASSERT_TRUE(other);
    TLItem* x = add(other->outline()->rootItem(), "X");
    TLItem* x1 = add(x, "X1");

    // An empty list is answered with an empty list, unlike indent, which treats it as an error.
    for (const char* command : {"top rows", "bottom rows"}) {
        const kit::ScriptReply empty = run(command, ScriptValue(ScriptValue::List{}));
        ASSERT_TRUE(empty.succeeded()) << command << ": " << empty.errorString.toStdString();
        EXPECT_EQ(empty.result, ScriptValue(ScriptValue::List{})) << command;
    }

    // Joins the topics in reply order, so both the choice of rows and their grouping can be
    // compared as one string.
    auto topics = [](const ScriptValue& answer) {
        QStringList list;
        for (const ScriptValue& value : answer.toList())
            list << value.toObject().as<TLItem>()->displayStringForOutlineColumn();
        return list.join(QLatin1Char(' '));
    };
    // The input deliberately mixes the two documents. A1 and X1 drop out because their parents are
    // listed too, which leaves X, A and B. Either document may come first, but "A X B" would fail,
    // as it splits the rows of one document.
    const kit::ScriptReply top = run("top rows", rows({x1, a1, x, a, b}));
    ASSERT_TRUE(top.succeeded()) << top.errorString.toStdString();
    EXPECT_TRUE(topics(top.result) == "X A B" || topics(top.result) == "A B X") << topics(top.result).toStdString();
    // The reverse choice: A and X drop out because a row below them is listed. B has no children,
    // so it counts as both a top and a bottom row.
    const kit::ScriptReply bottom = run("bottom rows", rows({x1, a1, x, a, b}));
    ASSERT_TRUE(bottom.succeeded()) << bottom.errorString.toStdString();
    EXPECT_TRUE(topics(bottom.result) == "X1 A1 B" || topics(bottom.result) == "A1 B X1") << topics(bottom.result).toStdString();

    // A row whose document has closed: bottom rows runs outside the frame, so the dispatcher answers; top rows
    // inside it answers 100.
    const ScriptValue orphan(TLItemScriptability::scriptObject(x));
    // The script object was made while the document was open, and the local pointer still holds
    // the document after closing, so the commands receive a real object with no open document
    // behind it.
    other->close();
    const kit::ScriptReply outside = run("bottom rows", ScriptValue(ScriptValue::List{orphan}));
    EXPECT_EQ(outside.errorNumber, 8);
    EXPECT_EQ(outside.errorString, QStringLiteral("The \"bottom rows\" command was unable to group one of the given objects."));
    EXPECT_EQ(run("top rows", ScriptValue(ScriptValue::List{orphan})).errorNumber, 100);
}

// --- Indent and outdent

TEST_F(TLRowCommandsTest, IndentAndOutdentGoThroughTheWindowAndNameTheirUndo) {
    TLItem* a = add(root, "A");
    TLItem* b = add(root, "B");
    // Separates the two added rows from the commands below; otherwise the last undo at the end
    // could remove A and B as well.
    closeUndoGroup();
    ContentTreeController* tree = document->windowController()->treeController();

    kit::ScriptReply reply = run("indent", ScriptValue(ScriptValue::List{}));
    EXPECT_EQ(reply.errorNumber, 100);
    EXPECT_EQ(reply.errorString, QStringLiteral("No rows given to \"indent\" command."));

    reply = run("outdent", rows({a}));
    EXPECT_EQ(reply.errorNumber, 6) << "top-level rows can't go further out";
    EXPECT_EQ(reply.errorString, QStringLiteral("The rows can\u2019t be outdented."));
    EXPECT_EQ(undoName(), QString()) << "no undo named for a failure";

    // Switched back right after the check, because the later steps need to change the same
    // outline.
    outline->setIsEditable(false);
    reply = run("indent", rows({b}));
    EXPECT_EQ(reply.errorNumber, 100);
    EXPECT_EQ(reply.errorString, QStringLiteral("This document is not editable."));
    outline->setIsEditable(true);

    // Focusing on A takes B out of the window's view, although B is still in the document. The
    // empty list below lifts the focus again, so the same indent can then succeed.
    document->windowController()->setFocusItems({a});
    reply = run("indent", rows({b}));
    EXPECT_EQ(reply.errorNumber, 6) << "a row the window does not show";
    EXPECT_EQ(reply.errorString, QStringLiteral("The row \"B\" is not shown in the outline."));
    document->windowController()->setFocusItems({});
    EXPECT_EQ(dump(root), "A,B");

    // B moves under the row before it, so A,B becomes A[B].
    reply = run("indent", rows({b}));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(dump(root), "A[B]");
    EXPECT_EQ(undoName(), QStringLiteral("Indent"));
    EXPECT_TRUE(tree->isNodeExpanded(tree->nodeForObject(a))) << "the new parent opens, as for the menu command";
    // Closing the group here and after the outdent makes them two undo steps.
    closeUndoGroup();

    reply = run("outdent", rows({b}));
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(dump(root), "A,B");
    EXPECT_EQ(undoName(), QStringLiteral("Outdent"));
    closeUndoGroup();
    // The first undo reverts the outdent and brings back A[B]; the second reverts the indent and
    // brings back A,B.
    document->undoManager()->undo();
    EXPECT_EQ(dump(root), "A[B]");
    document->undoManager()->undo();
    EXPECT_EQ(dump(root), "A,B");
}

// The document is built directly and registered with the controller, instead of being opened
// through "make" as in secondDocument().
TEST_F(TLRowCommandsTest, IndentOfADocumentWithoutAWindowFailsAndChangesNothing) {
    auto windowless = std::make_shared<TLDocument>();
    ASSERT_TRUE(windowless->initWithType(TLUTI::tloutline()));
    controller->addDocument(windowless);
    TLItem* rowRoot = windowless->outline()->rootItem();
    // A gives B a row to be indented under, so the refusal comes from the absent window and not
    // from the shape of the tree.
    add(rowRoot, "A");
    TLItem* b = add(rowRoot, "B");
    const kit::ScriptReply reply = run("indent", rows({b}));
    EXPECT_EQ(reply.errorNumber, 4);
    EXPECT_EQ(reply.errorString, QStringLiteral("Cannot indent or outdent rows of a document without a window."));
    EXPECT_EQ(dump(rowRoot), "A,B");
    windowless->close();
}

// --- Organize

TEST_F(TLRowCommandsTest, OrganizeChecksItsArgumentsInOrder) {
    TLColumn* kind = addColumn(TLRichTextColumnType::shared(), "Kind");
    TLItem* a = add(root, "A");
    TLItem* a1 = add(a, "A1");
    TLItem* b = add(root, "B");
    auto other = secondDocument();
    ASSERT_TRUE(other);
    TLItem* foreign = add(other->outline()->rootItem(), "X");
    TLColumn* foreignColumn = other->outline()->baseSchema()->outlineColumn();
    // A single column given without a list. The outline column case below passes a list, so "by"
    // is exercised in both forms.
    const ScriptValue byKind(TLColumnScriptability::scriptObject(kind));
    const ScriptValue underDocument(documentSpecifier(document));
    // Shared by three cases: a foreign row, a foreign column and a foreign "under" row.
    const QString sameDocument =
        "The organize command requires the rows, columns and destination to be in the same document.";

    // One refused call. The label identifies the case when an expectation fails; the error number
    // is not stored because it is 100 throughout.
    struct Case {
        const char* what;
        ScriptValue rows;
        ScriptValue::Record arguments;
        QString message;
    };
    // Each case breaks one rule and keeps the other arguments valid, so the message shows which
    // check answered. The tree is A[A1],B: in the last case A1 is not itself listed, but its
    // parent A is, so organizing would move the destination along with the rows. In the outline
    // column case, one unsuitable column is enough to refuse a list that also holds a valid one.
    const Case cases[] = {
        {"a row of another document", rows({foreign, b}), {{"by", byKind}, {"under", underDocument}}, sameDocument},
        {"no columns", rows({b}), {{"under", underDocument}},
         "The organize command requires a list of columns by which to organized the rows."},
        {"a column of another document", rows({b}),
         {{"by", ScriptValue(TLColumnScriptability::scriptObject(foreignColumn))}, {"under", underDocument}}, sameDocument},
        {"the outline column", rows({b}),
         {{"by", ScriptValue(ScriptValue::List{byKind, ScriptValue(TLColumnScriptability::scriptObject(schema->outlineColumn()))})},
          {"under", underDocument}},
         "Cannot organize rows by the outline column which already organizes them."},
        {"under a column", rows({b}), {{"by", byKind}, {"under", byKind}},
         "The organize command requires a row or document for the \"under\" parameter."},
        {"under a row of another document", rows({b}), {{"by", byKind}, {"under", ScriptValue(specifier(foreign))}},
         sameDocument},
        {"under one of the rows", rows({a, b}), {{"by", byKind}, {"under", ScriptValue(specifier(a))}},
         "The \"under\" parameter was also supplied as one of the rows to organize."},
        {"under a row below one of the rows", rows({a, b}), {{"by", byKind}, {"under", ScriptValue(specifier(a1))}},
         "The \"under\" parameter was also supplied as one of the rows to organize."},
    };
    // Taken once and compared after the whole loop, so a change made by one of the refused calls
    // shows up at the end.
    const std::string before = dump(root);
    for (const Case& test : cases) {
        const kit::ScriptReply reply = run("organize", test.rows, test.arguments);
        EXPECT_EQ(reply.errorNumber, 100) << test.what;
        EXPECT_EQ(reply.errorString, test.message) << test.what;
    }
    EXPECT_EQ(dump(root), before);
    // "under" is left out as well, and the call still succeeds with an empty row list.
    EXPECT_TRUE(run("organize", ScriptValue(ScriptValue::List{}), {{"by", byKind}}).succeeded())
        << "no rows: nothing to do and no error";
}

TEST_F(TLRowCommandsTest, OrganizeRegroupsUnderTheDocumentPrunesEmptiedRowsAndUndoesAtOnce) {
    TLColumn* kind = addColumn(TLRichTextColumnType::shared(), "Kind");
    TLColumn* size = addColumn(TLRichTextColumnType::shared(), "Size");
    // Resets the tree to an untitled row holding "one" and "two", and "Keep" holding "three", then
    // returns those three rows in that order. Rows from an earlier build are removed first, so use
    // just the list from the latest call.
    auto build = [&] {
        // Removing index 0 repeatedly works because the remaining rows move down by one each time.
        while (root->hasChildren())
            root->removeChildAtIndex(0);
        TLItem* empty = add(root, "");
        TLItem* keep = add(root, "Keep");
        QList<TLItem*> rows;
        // Each entry is topic, kind, size.
        const char* values[][3] = {{"one", "a", "x"}, {"two", "b", "x"}};
        for (const auto& value : values) {
            TLItem* row = add(empty, value[0]);
            row->setValueFromDisplayString(value[1], kind);
            row->setValueFromDisplayString(value[2], size);
            rows << row;
        }
        TLItem* three = add(keep, "three");
        three->setValueFromDisplayString("y", size); // no kind: grouped under an empty title
        rows << three;
        return rows;
    };
    const QList<TLColumn*> shown{kind, size};
    // The order of the columns sets the nesting: kind forms the outer level and size the inner
    // one.
    const ScriptValue columns(ScriptValue::List{ScriptValue(TLColumnScriptability::scriptObject(kind)),
                                                ScriptValue(TLColumnScriptability::scriptObject(size))});
    auto organize = [&](const QList<TLItem*>& rowList, bool prune) {
        ScriptValue::List list;
        for (TLItem* row : rowList)
            list.append(ScriptValue(specifier(row)));
        const kit::ScriptReply reply = run("organize", ScriptValue(list),
                                           {{"by", columns}, {"under", ScriptValue(documentSpecifier(document))}, {"pruning", prune}});
        EXPECT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    };

    // Row "one" has kind a and size x, so it ends up in a, then x. Groups follow the existing top
    // rows in the order their values first occur: a, b, then the empty kind of "three". Size x
    // appears twice because it is grouped separately within each kind. Without pruning, the
    // untitled row and Keep remain, now without children.
    organize(build(), false);
    EXPECT_EQ(dump(root, shown), "||,Keep||,a||[x||[one|a|x]],b||[x||[two|b|x]],||[y||[three||y]]");

    const QList<TLItem*> fresh = build();
    // Has to come after build(), so that the undo below reverts the organize and not the
    // rebuilding of the tree.
    closeUndoGroup();
    const std::string before = dump(root, shown);
    organize(fresh, true);
    EXPECT_EQ(dump(root, shown), "Keep||,a||[x||[one|a|x]],b||[x||[two|b|x]],||[y||[three||y]]")
        << "the emptied row without values goes; the one with a topic stays";
    closeUndoGroup();
    // One undo must restore both the regrouping and the pruned row.
    document->undoManager()->undo();
    EXPECT_EQ(dump(root, shown), before);
}

// --- Format tokens

TEST_F(TLRowCommandsTest, FormatTokensJoinStringsAndTheCurrentDate) {
    // A default-constructed QLocale copies the current default, which is kept here for restoring
    // later.
    const QLocale previous;
    // Set before the formatter is created and the command is run, so both work under the same
    // locale.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const TLDateFormatter longDate(TLDateFormatter::LongStyle, TLDateFormatter::NoStyle);
    // The long date is taken before and after the command, because midnight may pass in between; a
    // match with either one is accepted.
    const QString expectedBefore = longDate.stringFromDate(QDateTime::currentDateTime());
    // Text tokens are copied and "dateFormat" records become the current date, either by a named
    // style or by a pattern such as yyyy. The number 42 and the record without "dateFormat" add
    // nothing, so the result reads "Made", the long date, "in" and the year.
    const kit::ScriptReply reply = run("format tokens", ScriptValue(ScriptValue::List{
                                                            ScriptValue("Made "), ScriptValue(ScriptValue::Record{{"dateFormat", "long-date-format"}}),
                                                            ScriptValue(42), ScriptValue(ScriptValue::Record{{"other", "x"}}),
                                                            ScriptValue(" in "), ScriptValue(ScriptValue::Record{{"dateFormat", "yyyy"}})}));
    const QString expectedAfter = longDate.stringFromDate(QDateTime::currentDateTime());
    // Restored before the assertion below, which would leave the test early on failure and keep
    // en_US as the default for later tests.
    QLocale::setDefault(previous);
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    const QString year = QString::number(QDate::currentDate().year());
    const QString text = reply.result.toText();
    EXPECT_TRUE(text == "Made " + expectedBefore + " in " + year || text == "Made " + expectedAfter + " in " + year)
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char(':'))) << "a date style formats no time";
}

// --- Move

TEST_F(TLRowCommandsTest, MoveRefusesWhatCannotGoThere) {
    TLItem* a = add(root, "A");
    TLItem* a1 = add(a, "A1");
    TLItem* b = add(root, "B");
    TLColumn* kind = addColumn(TLRichTextColumnType::shared(), "Kind");
    auto other = secondDocument();
    ASSERT_TRUE(other);
    TLItem* foreign = add(other->outline()->rootItem(), "X");
    const Spec::Ptr here = documentSpecifier(document);
    // The other document's columns as a whole, for an End position; the next specifier names one
    // element of the same collection, for a Before position.
    const Spec::Ptr otherColumns = Spec::property(nullptr, documentSpecifier(other), "scriptColumns");
    const Spec::Ptr firstOtherColumn = Spec::index(nullptr, documentSpecifier(other), "scriptColumns", 0);
    const ScriptValue column(TLColumnScriptability::scriptObject(kind));

    // One refused move. An unset destination means the "to" argument is left out altogether, and
    // the number is stored because it differs between cases.
    struct Case {
        const char* what;
        ScriptValue moved;
        std::optional<ScriptValue> to;
        int number;
        QString message;
    };
    // The numbers separate the kinds of refusal: 5 for an absent argument, 2 for a destination
    // that is no collection of elements, 6 for objects that do not fit the destination, 4 for a
    // container that does not allow the move. Placing A before A1 would make A its own child. A
    // foreign document gives 6 for a row but 4 for a column, with different texts.
    const Case cases[] = {
        {"no destination", rows({b}), std::nullopt, 5, "No \"to\" argument specified for move command."},
        {"an attribute as destination", rows({b}), at(Position::Before, Spec::property(nullptr, here, "scriptTitle")), 2,
         "Cannot determine class description for elements of container specifier " +
             Spec::property(nullptr, here, "scriptTitle")->debugDescription() + "."},
        {"a row and a column", ScriptValue(ScriptValue::List{ScriptValue(specifier(b)), column}),
         at(Position::Before, specifier(a)), 6,
         "Attempted to move objects of class 'row' to a destination that requires objects of class 'row'; make sure "
         "that the objects being moved are compatible with the destination."},
        {"a column among rows", ScriptValue(ScriptValue::List{column}), at(Position::Before, specifier(a)), 6,
         "Attempted to move objects of class 'column' to a destination that requires objects of class 'row'; make "
         "sure that the objects being moved are compatible with the destination."},
        {"among the leaves", rows({b}), at(Position::Before, Spec::index(nullptr, here, "leaves", 0)), 4,
         "Can only move rows relative to the children elements."},
        {"before its own child", rows({a}), at(Position::Before, specifier(a1)), 6,
         "Attempted to move a row to be a descendant of itself."},
        {"into another document", rows({b}), at(Position::Before, specifier(foreign)), 6,
         "Attempted to move a row out of its document."},
        {"a column into another document", ScriptValue(ScriptValue::List{column}), at(Position::Before, firstOtherColumn), 4,
         "Attempted to move an object (column) out of its container (document)"},
        {"a column to the end of another document's", ScriptValue(ScriptValue::List{column}), at(Position::End, otherColumns), 4,
         "Attempted to move an object (column) out of its container (document)"},
    };
    const std::string before = dump(root);
    for (const Case& test : cases) {
        ScriptValue::Record arguments;
        if (test.to)
            arguments.insert("to", *test.to);
        const kit::ScriptReply reply = run("move", test.moved, arguments);
        EXPECT_EQ(reply.errorNumber, test.number) << test.what;
        EXPECT_EQ(reply.errorString, test.message) << test.what;
    }
    // Both documents are compared, since a refused move between them could have altered either
    // one.
    EXPECT_EQ(dump(root), before);
    EXPECT_EQ(dump(other->outline()->rootItem()), "X");

    // The destination is valid here, so the empty list alone decides the outcome: success with a
    // missing value as result.
    const kit::ScriptReply none = run("move", ScriptValue(ScriptValue::List{}), {{"to", at(Position::Before, specifier(a))}});
    EXPECT_TRUE(none.succeeded()) << "nothing to move";
    EXPECT_TRUE(none.result.isMissing());
    EXPECT_EQ(dump(root), before);

    // Index 9 asks for a tenth document, which is not open, so the child specifier built on it
    // cannot be resolved.
    const kit::ScriptReply nowhere =
        run("move", rows({b}), {{"to", at(Position::Before, Spec::index(nullptr, Spec::index(nullptr, nullptr, "orderedDocuments", 9),
                                                                        "scriptChildren", 0))}});
    EXPECT_EQ(nowhere.errorNumber, 1) << "a destination that names nothing is an error, not a move";
    EXPECT_EQ(dump(root), before);
}

TEST_F(TLRowCommandsTest, MoveRowsColumnsAndPopUpValues) {
    TLItem* a = add(root, "A");
    TLItem* b = add(root, "B");
    TLItem* b1 = add(b, "B1");
    TLItem* c = add(root, "C");
    // Keeps the building of the tree out of the undo steps of the moves.
    closeUndoGroup();
    const Spec::Ptr here = documentSpecifier(document);

    // After the last row of the document: past its descendants, so at the end of the top rows.
    kit::ScriptReply reply = run("move", rows({a}), {{"to", at(Position::After, Spec::index(nullptr, here, "descendents", -1))}});
    // Index -1 counts from the end. The flattened rows are A, B, B1, C, so the target is C and A
    // lands behind it at the top level.
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(dump(root), "B[B1],C,A");
    // Several rows at once, before a row among the descendants.
    reply = run("move", rows({c, a}), {{"to", at(Position::Before, Spec::index(nullptr, here, "descendents", 1))}});
    // The flattened rows were B, B1, C, A, so index 1 is B1. C and A take its parent B as their
    // own and stand before it in the order given.
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(dump(root), "B[C,A,B1]");
    // The beginning of the document's children is the top level, so B1 leaves B and becomes the
    // first row.
    reply = run("move", rows({b1}), {{"to", at(Position::Beginning, Spec::property(nullptr, here, "scriptChildren"))}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_EQ(dump(root), "B1,B[C,A]");
    closeUndoGroup();
    // No group was closed between the three moves, yet one undo takes back just the last of them:
    // that move is an undo step of its own.
    document->undoManager()->undo();
    EXPECT_EQ(dump(root), "B[C,A,B1]");

    TLColumn* kind = addColumn(TLRichTextColumnType::shared(), "Kind");
    TLColumn* size = addColumn(TLEnumerationColumnType::shared(), "Size");
    // Reads the order from the column list that scripts see, which is the one the move addresses.
    auto columnTitles = [this] {
        QStringList titles;
        for (TLColumn* column : TLItemScriptability::scriptColumns(*document))
            titles << column->title();
        return titles.join(QLatin1Char(',')).toStdString();
    };
    const std::string columnsBefore = columnTitles();
    // Makes sure Kind stands directly before Size at first; otherwise finding the reverse order
    // later would prove nothing. A substring is searched because the list may hold other columns
    // too.
    ASSERT_NE(columnsBefore.find("Kind,Size"), std::string::npos) << columnsBefore;
    reply = run("move", ScriptValue(ScriptValue::List{ScriptValue(TLColumnScriptability::scriptObject(size))}),
                {{"to", at(Position::Before, TLColumnScriptability::objectSpecifier(*kind))}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    EXPECT_NE(columnTitles().find("Size,Kind"), std::string::npos) << columnTitles();

    TLEnumeration* values = size->enumeration();
    values->addMemberWithName("Small");
    values->addMemberWithName("Medium");
    values->addMemberWithName("Large");
    const Spec::Ptr members = Spec::property(nullptr, TLColumnScriptability::objectSpecifier(*size), "scriptEnumerations");
    // The moved object is passed as a bare specifier, not in a list. Index 2 is "Large", so Small,
    // Medium, Large becomes Large, Small, Medium.
    reply = run("move", ScriptValue(Spec::index(nullptr, TLColumnScriptability::objectSpecifier(*size), "scriptEnumerations", 2)),
                {{"to", at(Position::Beginning, members)}});
    ASSERT_TRUE(reply.succeeded()) << reply.errorString.toStdString();
    QStringList names;
    for (int index = 0; index < values->countOfMembers(); ++index)
        names << values->members().at(index)->name();
    EXPECT_EQ(names, QStringList({"Large", "Small", "Medium"}));
}

// Calls the lookup helper directly, without going through run(), to check the object found for a
// destination and not the move itself.
TEST_F(TLRowCommandsTest, ThePositionalSpecifiersObjectIsEvaluatedAgainstTheReceiversWithoutAContainer) {
    add(root, "A");
    kit::ScriptCommand command(QStringLiteral("move"));
    // The index specifier has no container, so nothing in it says where "orderedDocuments" is to
    // be looked up.
    const auto docs = kit::ScriptPositionalSpecifier::make(Position::Before, Spec::index(nullptr, nullptr, "orderedDocuments", 0));
    std::optional<ScriptValue> found = objectToInsertRelativeToWithCommand(*docs, command);
    ASSERT_TRUE(found);
    // The result is the object the position refers to, here the first document, and not an
    // insertion index.
    EXPECT_EQ(found->toObject().as<TLDocument>(), document.get());
}

} // namespace
