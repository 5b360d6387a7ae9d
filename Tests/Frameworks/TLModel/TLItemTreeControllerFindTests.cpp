/*
 * Builds a four-row outline and checks how a TLItemTreeController searches it: stepping from one
 * match to the next, finding misspelled words, and collecting the matches of a scope. The
 * controller reads the fixture's outline together with an editor state, and its root node supplies
 * the rows to search, collapsed ones included. A start position goes in as a TLSelection and a
 * match comes back as one, which the helpers turn into short strings so that each case can sit in
 * a table as start, options and expected text.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Platform/Text/SpellChecker.h"

#include <QDir>

namespace {

// Rows "cat one" (note "a cat"), "two" (collapsed child "cat cat"), "three".
class RowSearch : public ModelFixture {
public:
    void SetUp() override {
        build({{0, "cat one"}, {0, "two"}, {1, "cat cat"}, {0, "three"}});
        find("cat one")->importerLoadValue(text("a cat"), schema()->noteColumn());
        controller = std::make_unique<TLItemTreeController>(&outline, &state);
    }
    // The rows come from the node tree, not from the visible order, so "cat cat" is in the list
    // although its parent "two" is collapsed.
    QList<TLItemTreeNode*> rows() const { return controller->rootNode()->descendants(); }
    // Names a row and a column but no text range. Whether that cell itself is searched is
    // therefore left to the options passed along with it.
    TLSelection at(const char* topic, const TLColumn* column) {
        return TLSelection::withNode(controller->nodeForObject(find(topic)), column->identifier());
    }
    // "topic/column@location+length", or "none".
    std::string describe(const std::optional<TLSelection>& match) {
        if (!match)
            return "none";
        // The match carries a column identifier, so the column is looked up again in the schema.
        // Whatever is not the note column is printed as "topic", which is enough while the outline
        // has no further text column.
        const TLColumn* column = schema()->columnForIdentifier(match->column);
        return QStringLiteral("%1/%2@%3+%4")
            .arg(match->row()->displayStringForOutlineColumn(), column == schema()->noteColumn() ? "note" : "topic")
            .arg(match->range.location)
            .arg(match->range.length)
            .toStdString();
    }

    // Declared before the controller, so it is destroyed after it; the controller holds a pointer
    // to this state.
    TLEditorState state;
    std::unique_ptr<TLItemTreeController> controller;
};

} // namespace

TEST_F(RowSearch, FindWalksCellsThenNotesFromTheStartInEitherDirection) {
    TLFindPattern pattern;
    // Upper case on purpose: the rows hold "cat" in lower case, so each hit below also shows that
    // a plain pattern ignores case.
    pattern.findString = QStringLiteral("CAT");
    using C = TLItemTreeController;
    TLColumn* topic = schema()->outlineColumn();
    TLColumn* note = schema()->noteColumn();
    // The start cell is searched itself unless FindStartedInText is set, in which case the search
    // moves on to the next cell. From the topic of "cat one", 0 gives topic@0+3, while
    // FindStartedInText gives the note, where "a cat" matches at 2. Going backwards from there,
    // nothing is left unless FindWrapAround continues at the end, at the second "cat" of "cat
    // cat", offset 4.
    struct Case {
        std::optional<TLSelection> start;
        int options;
        const char* expected;
    } cases[] = {
        {std::nullopt, 0, "cat one/topic@0+3"},
        {std::nullopt, C::FindBackwards, "cat cat/topic@4+3"}, // the last occurrence of the last cell
        {at("cat one", topic), 0, "cat one/topic@0+3"},        // a selected row's own cell comes first
        {at("cat one", topic), C::FindStartedInText, "cat one/note@2+3"},
        {at("cat one", note), C::FindStartedInText, "cat cat/topic@0+3"}, // collapsed rows are searched
        {at("cat cat", topic), C::FindStartedInText, "none"},
        {at("cat cat", topic), C::FindStartedInText | C::FindWrapAround, "cat one/topic@0+3"},
        {at("cat one", topic), C::FindStartedInText | C::FindBackwards, "none"},
        {at("cat one", topic), C::FindStartedInText | C::FindBackwards | C::FindWrapAround, "cat cat/topic@4+3"},
        {at("three", topic), C::FindBackwards, "cat cat/topic@4+3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(controller->findSelectionWithPattern(pattern, rows(),
                                                                controller->searchSortedVisibleItemTreeColumns(),
                                                                c.start, c.options)),
                  c.expected)
            << describe(c.start) << " options " << c.options;

    pattern.wholeWords = true;
    // "ca" occurs in these rows just as the beginning of "cat", so as a whole word it has no
    // match.
    pattern.findString = QStringLiteral("ca");
    EXPECT_EQ(describe(controller->findSelectionWithPattern(pattern, rows(), {}, std::nullopt, 0)), "none");
    pattern.regularExpression = true;
    // An expression that does not compile must end as "no match", not as a crash or a hit on the
    // literal text.
    pattern.findString = QStringLiteral("(unclosed");
    EXPECT_EQ(describe(controller->findSelectionWithPattern(pattern, rows(), {}, std::nullopt, 0)), "none");
}

TEST_F(RowSearch, SpellingFindsTheFirstMisspelledWordAfterTheStartAndWraps) {
    kit::SpellChecker checker;
    // The dictionary is found through an environment variable that the test run has to set. If it
    // is unset, QDir takes the empty path as the working directory.
    checker.setDictionaryFolders(
        {QDir(qEnvironmentVariable("TANDREL_SOURCE_DIR")).filePath(QStringLiteral("Tests/Support/Spelling"))});
    // Gives the note of "two" two unknown words. A check returns the first, "speling", at offset 2
    // with length 7.
    find("two")->importerLoadValue(text("a speling mistake"), schema()->noteColumn());
    const QList<TLItemTreeColumn*> columns = controller->searchSortedVisibleItemTreeColumns();
    TLColumn* topic = schema()->outlineColumn();
    // "cat" is no word of the test dictionary; "speling" and "mistake" neither.
    EXPECT_EQ(describe(controller->checkSpellingOfNodes(rows(), columns, std::nullopt, false, checker)),
              "cat one/topic@0+3");
    EXPECT_EQ(describe(controller->checkSpellingOfNodes(rows(), columns, at("cat one", topic), true, checker)),
              "cat one/note@2+3");
    // The unknown words of "cat one" lie before the start and are passed by; "two" is accepted, so
    // the answer comes from its note.
    EXPECT_EQ(describe(controller->checkSpellingOfNodes(rows(), columns, at("two", topic), false, checker)),
              "two/note@2+7");
    // Nothing unknown follows "three", and the check goes round to the first row without being
    // given a wrap option, unlike the pattern search above.
    EXPECT_EQ(describe(controller->checkSpellingOfNodes(rows(), columns, at("three", topic), true, checker)),
              "cat one/topic@0+3"); // wrapped
}

TEST_F(RowSearch, EveryMatchOfAScopeInDisplayOrderAndOneColumnByItsPosition) {
    undo.beginUndoGrouping();
    TLColumn* where = addTitledColumn(schema(), TLRichTextColumnType::shared(), QStringLiteral("Where"));
    undo.endUndoGrouping();
    find("three")->importerLoadValue(text("cat flap"), where);
    // A column scope is a number made from the column's position in the schema. It is worked out
    // once here and stays the same after the column is removed, which the last check depends on.
    const int whereScope = TLSearchScopeForColumnAtIndex(int(schema()->columns().indexOf(schema()->sharedColumn(where))));
    TLFindPattern pattern;
    pattern.findString = QStringLiteral("cat");
    // Unlike describe, this tells a third column apart and leaves out the length, since each match
    // of "cat" is three characters long.
    auto matches = [&](int scope) {
        QStringList described;
        for (const TLSelection& match : controller->selectionsMatchingPattern(pattern, scope)) {
            const TLColumn* column = schema()->columnForIdentifier(match.column);
            const QString name = column == schema()->noteColumn() ? "note" : column == where ? "where" : "topic";
            described << QStringLiteral("%1/%2@%3").arg(match.row()->displayStringForOutlineColumn(), name)
                             .arg(match.range.location);
        }
        return described.join(QStringLiteral(", ")).toStdString();
    };
    // Matches come row by row, and within a row the topic precedes the note. A scope that names no
    // existing column gives an empty list, whether it has no position, one too large or a negative
    // number.
    struct Case {
        const char* name;
        int scope;
        const char* expected;
    } cases[] = {
        {"entire document", TLSearchScopeEntireDocument,
         "cat one/topic@0, cat one/note@2, cat cat/topic@0, cat cat/topic@4, three/where@0"},
        {"topic", TLSearchScopeOutlineColumn, "cat one/topic@0, cat cat/topic@0, cat cat/topic@4"},
        {"notes", TLSearchScopeNotes, "cat one/note@2"},
        {"one column", whereScope, "three/where@0"},
        {"a column named by no position", TLSearchScopeColumn, ""},
        {"a position past the columns", TLSearchScopeForColumnAtIndex(99), ""},
        {"a negative number", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.scope), c.expected) << c.name;

    // The chosen column removed: its position now names nothing.
    undo.beginUndoGrouping();
    schema()->removeColumn(where);
    undo.endUndoGrouping();
    EXPECT_EQ(matches(whereScope), "") << "removed";
}
