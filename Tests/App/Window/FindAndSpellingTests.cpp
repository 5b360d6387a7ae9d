// The live search's scope menu and saved filters, Find and Replace over cells and notes in outline order, and
// Check Spelling, in a document window as the user reaches them.
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLTextViewFind.h"
#include "Frameworks/VeskAppKit/VAController.h"
#include "Frameworks/VeskAppKit/VAFindController.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/SpellingPanel.h"
#include "Platform/Text/SpellChecker.h"
#include "Tests/App/Content/OutlineTypingSupport.h"
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Rows "cat one" (note "a cat"), "two" (a collapsed child "cat kid") and "three", in an active window.
class FindInWindow : public OutlineTyping {
public:
    // Runs before each test. Rows are built with undo registration off and the undo stack is
    // emptied after activation, so a test's undo steps come from its own edits alone.
    void SetUp() override {
        OutlineTyping::SetUp();
        kit::Application::shared().setDelegate(&application);
        document = makeDocument({QStringLiteral("cat one"), QStringLiteral("two"), QStringLiteral("three")});
        TLOutline* outline = document->outline();
        kit::UndoManager* undo = outline->undoManager();
        undo->disableUndoRegistration();
        row(*document, 0)->setValue(TLColumnType::richTextValue(QStringLiteral("a cat")), schema()->noteColumn());
        row(*document, 1)->makeChildAtIndex(0, TLColumnType::richTextValue(QStringLiteral("cat kid")));
        undo->enableUndoRegistration();
        window()->window()->resize(900, 600);
        activate(*document);
        // Sizing and activating the window may leave actions behind. Tests that call undo() count
        // steps from here, so the stack must start empty.
        undo->removeAllActions();
        // The find controller is shared by the whole process, so options and replacement text set
        // by an earlier test would leak in. The second option is whole words and the third is
        // regular expression. The find string is not reset, so each test sets its own before
        // searching.
        VAFindController::shared().setOptions(true, false, false);
        VAFindController::shared().setReplaceString({});
    }
    // The shared controller's panel outlives the fixture and would stay on screen for the next
    // test. It may not exist yet, hence the check.
    void TearDown() override {
        if (VAFindController::shared().panel())
            VAFindController::shared().panel()->hide();
        // The delegate is a member of this fixture, so the shared application must drop its
        // pointer before the fixture is destroyed.
        kit::Application::shared().setDelegate(nullptr);
        OutlineTyping::TearDown();
    }
    TLWindowController* window() const { return document->windowController(); }
    TLOutlineView* view() const { return window()->outlineView(); }
    ContentTreeController* tree() const { return window()->treeController(); }
    TLSchema* schema() const { return document->outline()->baseSchema(); }
    // Relies on the child that SetUp puts under the second row, since front() on an empty list is
    // undefined. The pointer is borrowed from the parent's list.
    TLItem* kid() const { return row(*document, 1)->children().front().get(); }

    // Edits the row's topic with the insertion point at the position.
    void editTopic(TLItem* item, int position) {
        tree()->setSelectedNodes({tree()->nodeForObject(item)});
        // ASSERT_TRUE returns from this helper only. If editing can't start, the test is marked
        // failed but its next lines still run.
        ASSERT_TRUE(view()->editRow(view()->rowForNode(tree()->nodeForObject(item)),
                                    view()->defaultRowLayout()->outlineColumn(), nullptr));
        TLTextViewSelectAndShowRange(view()->fieldEditor(), kit::TextRange(position, 0));
    }
    // Where Find left the user: the edited row and cell and the selected characters, else the selected row.
    std::string where() {
        // No field editor is in use here, so the answer comes from the selection. With no selected
        // node the result is "selected nothing" rather than a null dereference.
        if (!view()->isEditing()) {
            TLItemTreeNode* node = view()->selectedNode();
            return "selected " + (node ? node->directlyRepresentedObject()->displayStringForOutlineColumn()
                                       : QStringLiteral("nothing"))
                                     .toStdString();
        }
        // The result reads row topic, cell, location and length. The "cat" in the first row's note
        // "a cat" gives "cat one/note@2+3", and a bare insertion point has length 0. The row is
        // named by its topic even when the note is the edited cell.
        const kit::TextRange range = TLTextViewSelectedRange(view()->fieldEditor());
        return QStringLiteral("%1/%2@%3+%4")
            .arg(view()->editingNode()->directlyRepresentedObject()->displayStringForOutlineColumn(),
                 view()->isEditingNote() ? QStringLiteral("note") : QStringLiteral("topic"))
            .arg(range.location)
            .arg(range.length)
            .toStdString();
    }
    // Searches from wherever the window's selection now stands, so repeated calls step through the
    // matches. The result is taken before settle(), which lets where() read the final state
    // afterwards.
    bool findNext(const QString& string) {
        VAFindController::shared().setFindString(string);
        const bool found = VAFindController::shared().findNext();
        settle();
        return found;
    }
    // The scope menu as "title[tag]", "*" for a check, "-" for a separator.
    QStringList scopeMenu() const {
        QStringList items;
        for (kit::MenuItem* item : window()->searchField()->searchMenuTemplate()->items()) {
            if (item->isSeparatorItem()) {
                items << QStringLiteral("-");
                continue;
            }
            QString text = item->title();
            // The tag is printed just for items that change the scope, where it tells the action
            // which scope was picked. Other items, such as "Save as Filter", appear by title
            // alone.
            if (item->action() == QLatin1String("_changeSearchScope:"))
                text += QStringLiteral("[%1]").arg(item->tag());
            if (item->state() == kit::ControlState::On)
                text += u'*';
            items << text;
        }
        return items;
    }
    // Takes the plain title, without the tag or star that scopeMenu() adds. It looks in the
    // current template on each call, so callers needn't keep an item across a rebuild of the menu.
    kit::MenuItem* scopeItem(const QString& title) const {
        return window()->searchField()->searchMenuTemplate()->itemWithTitle(title);
    }

    // Must stay alive as long as it is the application's delegate, which SetUp and TearDown
    // arrange.
    VAController application;
    std::shared_ptr<TLDocument> document;
};

} // namespace

// --- The live search's scope ---

TEST_F(FindInWindow, TheScopeMenuListsTheColumnsAndSaveAsFilterWhenFiltersAreSupported) {
    ASSERT_TRUE(window()->searchField());
    ASSERT_TRUE(window()->searchField()->searchMenuTemplate()); // built when the document was attached
    // Tags are not menu positions: without the Owner column, Notes sits at index 3 and still has
    // tag 4. With filters off the separator stays, as the last item.
    struct Case {
        bool userColumn;
        bool filters;
        QStringList expected;
    } cases[] = {
        {false, true,
         {"Entire Document[0]*", "Column: Topic[1]", "Column: Status[2]", "Notes[4]", "-", "Save as Filter"}},
        {true, true,
         {"Entire Document[0]*", "Column: Topic[1]", "Column: Status[2]", "Column: Owner[3]", "Notes[4]", "-",
          "Save as Filter"}},
        {true, false,
         {"Entire Document[0]*", "Column: Topic[1]", "Column: Status[2]", "Column: Owner[3]", "Notes[4]", "-"}},
    };
    TLColumn* owner = nullptr;
    // The cases build on each other. Owner is added once, at the first case that wants it, and is
    // never removed, so cases without a user column must come first.
    for (const Case& c : cases) {
        if (c.userColumn && !owner)
            owner = addTitledColumn(schema(), TLRichTextColumnType::shared(), QStringLiteral("Owner"));
        document->outline()->supportedFeatures()->setSupportsFilters(c.filters);
        // Asks for the rebuild directly, so the expected list doesn't depend on the feature switch
        // triggering one.
        window()->_updateSearchFieldMenu(window()->searchField());
        EXPECT_EQ(scopeMenu(), c.expected) << c.userColumn << c.filters;
    }
}

TEST_F(FindInWindow, ChoosingAScopeChecksItsItemAndEntireDocumentClearsTheColumn) {
    TLColumn* owner = addTitledColumn(schema(), TLRichTextColumnType::shared(), QStringLiteral("Owner"));
    settle(); // the column change rebuilt the menu
    ASSERT_TRUE(scopeItem(QStringLiteral("Column: Owner")));
    scopeItem(QStringLiteral("Column: Owner"))->performAction();
    settle();
    EXPECT_EQ(window()->searchScope(), TLSearchScopeColumn);
    EXPECT_EQ(window()->searchScopeColumnIdentifier(), owner->identifier());
    // contains() compares whole entries, so the star here proves the check mark, and its absence
    // from "Entire Document[0]" on the next line proves that the old check is gone.
    EXPECT_TRUE(scopeMenu().contains(QStringLiteral("Column: Owner[3]*")));
    EXPECT_TRUE(scopeMenu().contains(QStringLiteral("Entire Document[0]")));

    scopeItem(QStringLiteral("Entire Document"))->performAction();
    settle();
    EXPECT_EQ(window()->searchScope(), TLSearchScopeEntireDocument);
    EXPECT_TRUE(window()->searchScopeColumnIdentifier().isEmpty());

    // A sender that is no menu item changes nothing.
    const int beeps = kit::Application::shared().beepCount();
    // The beep counter belongs to the shared application and may not start at zero, so the test
    // compares it with the value read just before. One beep marks the refused action.
    window()->tryToPerform(QStringLiteral("_changeSearchScope:"), nullptr);
    EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
    EXPECT_EQ(window()->searchScope(), TLSearchScopeEntireDocument);
}

TEST_F(FindInWindow, ColumnChangesOfThisOutlineRebuildTheMenuAndOthersDoNot) {
    // The pointer is kept to detect a rebuild: a column added to an unrelated outline must leave
    // the very same menu in place.
    kit::Menu* before = window()->searchField()->searchMenuTemplate();
    TLOutline other;
    addTitledColumn(other.baseSchema(), TLRichTextColumnType::shared(), QStringLiteral("Elsewhere"));
    EXPECT_EQ(window()->searchField()->searchMenuTemplate(), before);

    TLColumn* owner = addTitledColumn(schema(), TLRichTextColumnType::shared(), QStringLiteral("Owner"));
    // There is no settle() before this lookup, so the menu must already be up to date when the
    // column call returns. The same holds for the new title below.
    EXPECT_TRUE(scopeItem(QStringLiteral("Column: Owner")));
    owner->setTitle(QStringLiteral("Who"));
    EXPECT_TRUE(scopeItem(QStringLiteral("Column: Who")));
}

TEST_F(FindInWindow, TheLiveSearchFilterNeedsTextTheBarAndAnExistingColumn) {
    // The live search bar comes up and the field takes the typing.
    window()->tlContentViewController()->liveSearchViewController()->startLiveSearch(nullptr);
    settle();
    kit::SearchField* field = window()->searchField();
    // A fatal check, because the typing that follows is meant for the field with the focus.
    ASSERT_EQ(focus(), field);
    EXPECT_EQ(window()->filterForCurrentSearch(), nullptr); // empty
    type(QStringLiteral("cat"));
    ASSERT_NE(window()->filterForCurrentSearch(), nullptr);

    TLColumn* owner = addTitledColumn(schema(), TLRichTextColumnType::shared(), QStringLiteral("Owner"));
    // Scope and column are set directly instead of through the menu. The typed "cat" stays in the
    // field, so the column is the one condition that changes from here on.
    window()->setSearchScope(TLSearchScopeColumn);
    window()->setSearchScopeColumnIdentifier(owner->identifier());
    EXPECT_NE(window()->filterForCurrentSearch(), nullptr);
    // The window still holds the removed column's identifier, which now matches nothing. The
    // filter must come back null instead of falling back to the entire document.
    schema()->removeColumn(owner);
    EXPECT_EQ(window()->filterForCurrentSearch(), nullptr); // the column is gone
    // Gives the search a valid scope again; otherwise there would be no filter for the menu item
    // to save.
    window()->setSearchScope(TLSearchScopeEntireDocument);

    // Saved as a filter: the outline keeps it and the document is changed.
    scopeItem(QStringLiteral("Save as Filter"))->performAction();
    settle();
    EXPECT_EQ(document->outline()->filters().size(), 1);
    EXPECT_TRUE(document->isDocumentEdited());

    // With the bar hidden the text is no search: nothing to save.
    window()->tlContentViewController()->setShowingLiveSearchBar(false);
    const int beeps = kit::Application::shared().beepCount();
    window()->saveSearchAsFilter(nullptr);
    // The text is still in the field, yet the refused save beeps and the filter count stays at 1.
    EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
    EXPECT_EQ(document->outline()->filters().size(), 1);
}

// --- Find ---

TEST_F(FindInWindow, FindWalksEditedTextThenRowsThenWrapsInOutlineOrder) {
    editTopic(row(*document, 0), 3); // after "cat"
    const std::string expected[] = {
        "cat one/note@2+3", // the note of the same row, opened inline
        "cat kid/topic@0+3", // in the collapsed row, now expanded
        "cat one/topic@0+3", // wrapped: the first row again
    };
    // Each search starts from the previous hit. From position 3 the topic's own "cat" lies behind,
    // so the note comes first, then the child, as "two" has no match. The topic's match is reached
    // only by wrapping.
    for (const std::string& hit : expected) {
        ASSERT_TRUE(findNext(QStringLiteral("cat")));
        EXPECT_EQ(where(), hit);
    }
    EXPECT_TRUE(tree()->isNodeExpanded(tree()->nodeForObject(row(*document, 1))));

    // Backwards from there: the last match of the outline.
    VAFindController::shared().findPrevious();
    settle();
    EXPECT_EQ(where(), "cat kid/topic@0+3");
}

TEST_F(FindInWindow, ANoteHitInThePaneIsSelectedInThePane) {
    // With notes out of the outline, a note hit can't open an inline editor. The same search as in
    // the inline case must land in the note pane.
    window()->editorState()->setNotesDisplayedInline(false);
    settle();
    editTopic(row(*document, 0), 3);
    ASSERT_TRUE(findNext(QStringLiteral("cat")));
    TLContentNoteTextView* pane = window()->tlContentViewController()->noteTextView();
    ASSERT_TRUE(pane->isOrContainsFirstResponder());
    EXPECT_EQ(pane->textCursor().selectedText(), QStringLiteral("cat"));
    // "cat" starts at character 2 of "a cat", so the hit is the match itself and not a selection
    // from the start of the note.
    EXPECT_EQ(TLTextViewSelectedRange(pane).location, 2);
    // Replace works on the pane's selection when no cell is edited.
    VAFindController::shared().setReplaceString(QStringLiteral("dog"));
    ASSERT_TRUE(VAFindController::shared().replace());
    settle();
    // Reads the outline's value, not the pane's text, so it shows that the replacement reached the
    // item.
    EXPECT_EQ(row(*document, 0)->displayStringForColumn(schema()->noteColumn()), QStringLiteral("a dog"));
}

TEST_F(FindInWindow, AMatchBeforeTheInsertionPointComesOnlyAfterWrapping) {
    editTopic(row(*document, 2), 5); // "three", after "thr" + "ee"
    VAFindController::shared().setFindString(QStringLiteral("thr"));
    // The target is called directly to control the last argument, which allows wrapping. The
    // failed search without it must leave the insertion point at 5, and the same search with it
    // finds "thr" at 0.
    auto* target = VAFindController::currentTarget();
    ASSERT_EQ(target, window());
    EXPECT_FALSE(target->findPattern(VAFindController::shared().pattern(), false, false));
    EXPECT_EQ(where(), "three/topic@5+0");
    EXPECT_TRUE(target->findPattern(VAFindController::shared().pattern(), false, true));
    EXPECT_EQ(where(), "three/topic@0+3");
}

TEST_F(FindInWindow, ACheckBoxMatchSelectsTheRowWithoutTogglingIt) {
    TLColumn* done = addTitledColumn(schema(), TLCheckboxColumnType::shared(), QStringLiteral("Done"));
    // The checked box is on the child of the collapsed row, so the search also has to reveal that
    // row to select it.
    kid()->setValue(TLColumnType::checkboxValue(TLCheckboxStateChecked), done);
    settle();
    VAFindController::shared().setOptions(true, true, false); // whole words: "unchecked" is no match
    ASSERT_TRUE(findNext(QStringLiteral("checked")));
    // A check box has no text to select, so the hit shows as a selected row with no cell being
    // edited. The state is checked next because starting an edit on such a cell could flip it.
    EXPECT_EQ(where(), "selected cat kid");
    EXPECT_EQ(kid()->stateInColumn(done), TLCheckboxStateChecked);
}

TEST_F(FindInWindow, ThePanelFindsWhatIsTypedIntoIt) {
    VAFindController& find = VAFindController::shared();
    find.showFindPanel();
    settle();
    // The field belongs to the shared panel and may hold text from an earlier search, which the
    // typed keys would otherwise be added to.
    find.findField()->clear();
    QTest::keyClicks(find.findField(), QStringLiteral("kid"));
    QTest::mouseClick(find.panel()->findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
    settle();
    // "kid" starts at character 4 of "cat kid", so the text typed in the panel was used rather
    // than an older find string.
    EXPECT_EQ(where(), "cat kid/topic@4+3");
    find.findField()->setText(QStringLiteral("nowhere"));
    QTest::mouseClick(find.panel()->findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
    EXPECT_EQ(find.statusText(), QStringLiteral("Not found"));
}

// --- Replace ---

TEST_F(FindInWindow, ReplaceAllTouchesTheFocusedRowsOnlyAndUndoesInOneStep) {
    VAFindController& find = VAFindController::shared();
    find.setFindString(QStringLiteral("cat"));
    find.setReplaceString(QStringLiteral("dog"));
    // Reads the outline afresh on each call and writes every row as topic, bar, note, joined by
    // spaces. A row without a note ends in a bare bar, as in "two| cat kid|".
    auto topics = [&] {
        QStringList all;
        for (TLItem* item : document->outline()->rootItem()->descendents())
            all << item->displayStringForOutlineColumn() + u'|' + item->displayStringForColumn(schema()->noteColumn());
        return all.join(u' ');
    };
    const QString original = topics();

    // Focus on "two" leaves one match in reach, its child's topic. The two matches in the first
    // row must survive.
    window()->setFocusItems({row(*document, 1)});
    settle();
    EXPECT_EQ(find.replaceAll(), 1);
    settle();
    EXPECT_EQ(topics(), QStringLiteral("cat one|a cat two| dog kid| three|"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Replace All"));

    // An empty list lifts the focus. The child already reads "dog kid", so just two matches
    // remain.
    window()->setFocusItems({});
    settle();
    EXPECT_EQ(find.replaceAll(), 2); // the topic and the note of the first row
    settle();
    EXPECT_EQ(topics(), QStringLiteral("dog one|a dog two| dog kid| three|"));
    // Two calls to replaceAll() need two undos, though the second call changed both a topic and a
    // note. A step for each cell would leave one of the changes in place.
    document->undoManager()->undo();
    document->undoManager()->undo();
    EXPECT_EQ(topics(), original);
}

TEST_F(FindInWindow, ReplaceChangesOnlyAMatchingSelectionAndBadExpressionsNothing) {
    VAFindController& find = VAFindController::shared();
    find.setFindString(QStringLiteral("cat"));
    find.setReplaceString(QStringLiteral("dog"));
    // Nothing edited and no note selection: nothing to replace.
    tree()->setSelectedNodes({tree()->nodeForObject(row(*document, 2))});
    EXPECT_FALSE(find.replace());
    EXPECT_EQ(row(*document, 0)->displayStringForOutlineColumn(), QStringLiteral("cat one"));

    editTopic(row(*document, 0), 0);
    EXPECT_FALSE(find.replace()); // an insertion point is no match
    // The insertion point is at 0, so the match at the very start of the topic counts as ahead of
    // it. This gives replaceAndFind() a matching selection to work on.
    ASSERT_TRUE(findNext(QStringLiteral("cat")));
    EXPECT_EQ(where(), "cat one/topic@0+3");
    ASSERT_TRUE(find.replaceAndFind());
    settle();
    // The row is named "dog one" here because the topic was replaced before the search moved on to
    // the note of the same row.
    EXPECT_EQ(where(), "dog one/note@2+3");
    view()->commitEditing();
    EXPECT_EQ(row(*document, 0)->displayStringForOutlineColumn(), QStringLiteral("dog one"));

    find.setOptions(true, false, true);
    // The open parenthesis is never closed, so with the expression option on the pattern can't
    // compile. Replace All must report 0 and Find must fail with a status text, leaving the note
    // as it was.
    find.setFindString(QStringLiteral("(cat"));
    const QString before = row(*document, 0)->displayStringForColumn(schema()->noteColumn());
    EXPECT_EQ(find.replaceAll(), 0);
    EXPECT_FALSE(findNext(QStringLiteral("(cat")));
    EXPECT_EQ(find.statusText(), QStringLiteral("Invalid regular expression"));
    EXPECT_EQ(row(*document, 0)->displayStringForColumn(schema()->noteColumn()), before);
}

// --- Spelling ---

class SpellingInWindow : public FindInWindow {
public:
    void SetUp() override {
        // Points the shared checker at the test dictionaries before the window exists, so results
        // don't depend on those installed. If the variable is unset, the path is relative to the
        // working directory.
        kit::SpellChecker::shared().setDictionaryFolders(
            {QDir(qEnvironmentVariable("TANDREL_SOURCE_DIR")).filePath(QStringLiteral("Tests/Support/Spelling"))});
        FindInWindow::SetUp();
    }
    // Undoes SetUp in reverse: the window's cleanup runs first, then the shared checker gets its
    // default folders back for later tests.
    void TearDown() override {
        FindInWindow::TearDown();
        kit::SpellChecker::shared().setDictionaryFolders(kit::SpellChecker::defaultDictionaryFolders());
    }
    void setTopic(TLItem* item, const QString& topic) {
        item->setValueFromDisplayString(topic, schema()->outlineColumn());
        settle();
    }
};

TEST_F(SpellingInWindow, NoMisspellingLeavesTheSelectionAndEmptiesThePanelsWord) {
    // The check covers the whole outline, so every row, including the collapsed child, gets
    // correctly spelled text and loses its note. One leftover word could end the search early.
    for (TLItem* item : document->outline()->rootItem()->descendents()) {
        setTopic(item, QStringLiteral("the quick brown fox"));
        item->setValue({}, schema()->noteColumn());
    }
    // Puts a word in the panel first, so the final check shows that the command emptied it and not
    // that it was empty from the start.
    kit::SpellChecker::shared().updateSpellingPanelWithMisspelledWord(QStringLiteral("old"));
    tree()->setSelectedNodes({tree()->nodeForObject(row(*document, 2))});
    choose(QStringLiteral("checkSpelling:"));
    EXPECT_EQ(where(), "selected the quick brown fox");
    // All rows now share one topic, so where() can't tell them apart. Comparing the item proves
    // that the selection stayed on the third row.
    EXPECT_EQ(row(*document, 2), view()->selectedNode()->directlyRepresentedObject());
    EXPECT_TRUE(kit::SpellingPanel::shared().word().isEmpty());
}

TEST_F(SpellingInWindow, AnEmptyEditedCellIsSkippedAndTheNextMisspellingIsSelectedInItsCell) {
    // The first row has neither topic nor note, so a check that starts in its empty cell has to
    // move on to the next row.
    setTopic(row(*document, 0), QString());
    row(*document, 0)->setValue({}, schema()->noteColumn());
    setTopic(row(*document, 1), QStringLiteral("the bananna"));
    editTopic(row(*document, 0), 0);
    choose(QStringLiteral("checkSpelling:"));
    // "the " takes four characters and "bananna" seven, hence 4+7: only the misspelled word is
    // selected, in an open editor.
    EXPECT_EQ(where(), "the bananna/topic@4+7");
    EXPECT_EQ(kit::SpellingPanel::shared().word(), QStringLiteral("bananna"));
    EXPECT_TRUE(kit::SpellingPanel::shared().guesses().contains(QStringLiteral("banana")));

    // The panel's Change puts the guess in its place.
    kit::SpellingPanel::shared().changeSpelling();
    settle();
    // Ends the edit before the topic is read back from the item.
    view()->commitEditing();
    EXPECT_EQ(row(*document, 1)->displayStringForOutlineColumn(), QStringLiteral("the banana"));
}
