/*
 * Drives the content pane of shown document windows and compares what it displays with the editor
 * state, the outline and the tree controller. Tests build or reopen a document through the
 * fixture, take the pane from its window controller, and then act through menu commands, posted
 * notifications, direct calls or edits to the model. Delayed work runs on a manual clock, so
 * pending events are settled first and time is advanced after that. Saved view state is checked by
 * taking the outline away and showing it again in the same pane, or by saving the file and opening
 * it in a new document.
 */
#include "App/Content/TLContentViewController.h"

#include "App/Content/ColumnMap.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentView.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Window/DocumentInfoBarViewController.h"
#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLCellStyle.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskStyle/VSFilteredStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Frameworks/VeskStyle/VSTextSelectionStyle.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/TextField.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/App/SaveDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTextEdit>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The document windows of the bars tests, with a saving folder and the manual clock.
class TLContentViewControllerTest : public DocumentWindowTest {
protected:
    // The base set-up comes first. The assertion ends set-up here if no folder can be made, as the
    // save tests have nowhere to write without it.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
    }
    // Closes each document before the list lets go of it. A test often still holds its own shared
    // pointer, so clearing the list alone would not close the window. The settle lets work queued
    // by the closing finish before the next document opens.
    void closeAll() {
        for (const auto& document : documents)
            document->close();
        documents.clear();
        settle();
    }

    // An untitled outline whose top rows carry the given texts, in a shown window of a usable size.
    std::shared_ptr<TLDocument> makeDocument(const QStringList& texts, bool notesInline = true) {
        auto document = std::make_shared<TLDocument>();
        EXPECT_TRUE(document->initWithType(TLUTI::tloutline()));
        TLOutline* outline = document->outline();
        for (int i = 0; i < texts.size(); ++i) {
            // Identifiers follow the position in the list: text 120 becomes row-120. Tests compare
            // saved selections and scroll positions with these names, so the pattern has to stay
            // as it is.
            TLItem::Ptr item = TLItem::create(outline->baseSchema(), QStringLiteral("row-%1").arg(i));
            outline->rootItem()->importerAppendChildItem(item);
            item->setValueFromDisplayString(texts.at(i), outline->baseSchema()->outlineColumn());
        }
        // The rows are in place before the window exists, so the pane's first layout and its first
        // status counts already include them.
        return open(document, notesInline);
    }
    // Registers the document, gives it a window and keeps it for closeAll. Passing notesInline as
    // true leaves the editor state as it is; only false changes it. A reopened document therefore
    // keeps the notes setting read from its file.
    std::shared_ptr<TLDocument> open(const std::shared_ptr<TLDocument>& document, bool notesInline = true) {
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        TLWindowController* window = document->windowController();
        // An ASSERT cannot be used in a function that returns a value, so a missing window is
        // recorded here and the block below is skipped.
        EXPECT_TRUE(window);
        if (window) {
            window->window()->resize(800, 600);
            window->window()->show();
            if (!notesInline)
                window->editorState()->setNotesDisplayedInline(false);
        }
        settle();
        return document;
    }
    // Reads the file into a new TLDocument, so state found afterwards came from the file and not
    // from the document that saved it. A failed read is recorded with the error's own text.
    std::shared_ptr<TLDocument> reopen(const QString& file) {
        auto document = std::make_shared<TLDocument>();
        kit::Error error;
        EXPECT_TRUE(document->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline(), &error))
            << error.localizedDescription().toStdString();
        return open(document);
    }
    // Gives null when the document has no window controller. Tests assert on the result before
    // they use it.
    static TLContentViewController* paneOf(const TLDocument& document) {
        TLWindowController* window = document.windowController();
        return window ? window->tlContentViewController() : nullptr;
    }
    // Texts run from "Row 0" to count - 1, in step with the row identifiers that makeDocument
    // gives.
    static QStringList numberedTexts(int count) {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts.append(QStringLiteral("Row %1").arg(i));
        return texts;
    }
    // Asks for the box's own hidden flag. Qt's isVisible would also be false when only an ancestor
    // is hidden, and would mix up the two cases. A null box counts as not shown.
    static bool shown(QWidget* box) { return box && !box->isHidden(); }

    // Timed work such as the status recount runs when a test advances this clock, so the delays
    // can be checked to the millisecond without waiting.
    kit::ManualClockScope time;
    std::unique_ptr<kit::TemporaryDirectory> folder;
};

// --- Set-up, bars and views ---

TEST_F(TLContentViewControllerTest, PaneIsWiredToItsWindowAndShowsTheOutline) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    // The pane shares the window's editor state rather than holding another one, so a change made
    // through either is seen by both.
    EXPECT_EQ(pane->parentWindowController(), document->windowController());
    EXPECT_EQ(pane->editorState(), document->windowController()->editorState());
    ASSERT_TRUE(pane->treeController());
    ASSERT_TRUE(pane->outlineView());
    EXPECT_EQ(pane->outlineScrollView()->documentView(), pane->outlineView());
    // A child's geometry is in its parent's coordinates and a rect starts at 0,0, so the two are
    // equal only when the child covers its parent with no margin.
    EXPECT_EQ(pane->outlineView()->geometry(), pane->outlineScrollView()->rect()) << "the outline fills its area";
    EXPECT_EQ(pane->outlineScrollView()->geometry(), pane->tlContentView()->rect());
    EXPECT_EQ(pane->outlineView()->numberOfRows(), 2);
    EXPECT_TRUE(pane->filterController());
    EXPECT_TRUE(pane->filterBarViewController());
    EXPECT_TRUE(pane->focusBarViewController());
    EXPECT_TRUE(pane->liveSearchViewController());
    EXPECT_TRUE(pane->documentInfoBarViewController());
    EXPECT_EQ(pane->documentInfoBarViewController()->tlWindowController(), document->windowController());
    // Actions from the outline reach the pane before the views around it.
    EXPECT_EQ(pane->tlContentView()->nextResponder(), pane);
    EXPECT_EQ(pane->tlContentView()->viewController(), pane);
}

TEST_F(TLContentViewControllerTest, BarStackShowsTheWantedBarsWithTheirDividers) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    // One combination of wanted bars with the visibility expected of each box in the stack.
    struct Case {
        const char* name;
        bool info, focus, filter, search;
        // info box, thick, focus box, second thick, filter box, third thick, search box, thin, top
        std::array<bool, 9> boxes;
    };
    // The rows follow one rule. A thick divider stands between two shown bars, the last shown bar
    // is followed by the thin one, and the top divider shows when there is at least one bar. With
    // info and focus there are two bars, so one thick divider lies between them, the second and
    // third thick ones stay hidden, and the thin and top dividers show.
    const QList<Case> cases = {
        {"none", false, false, false, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"live search only", false, false, false, true, {0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {"info and search", true, false, false, true, {1, 1, 0, 0, 0, 0, 1, 1, 1}},
        {"filter and search", false, false, true, true, {0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"focus, filter, search", false, true, true, true, {0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {"everything", true, true, true, true, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"info and focus", true, true, false, false, {1, 1, 1, 0, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane->setShowingDocumentInfoBar(c.info);
        pane->setShowingFocusBar(c.focus);
        pane->setShowingFilterBar(c.filter);
        pane->setShowingLiveSearchBar(c.search);
        // The stack is laid out once the four flags are set, since a flag such as the live search
        // one does not do that by itself. The cases share one pane, so a later case also shows
        // that boxes left by an earlier one are hidden again.
        pane->_updateContentStackView();
        // The order has to match the nine expected values in the table, as the two are compared by
        // index.
        const std::array<QWidget*, 9> boxes = {
            pane->documentInfoBarBox(),    pane->thickDividerBox(), pane->focusBarBox(),
            pane->secondThickDividerBox(), pane->filterBarBox(),    pane->thirdThickDividerBox(),
            pane->liveSearchBarBox(),      pane->thinDividerBox(),  pane->topDividerBox()};
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(shown(boxes[i]), c.boxes[i]) << "box " << i;
    }
}

TEST_F(TLContentViewControllerTest, LiveSearchNotificationsAndTheCollaborationBarTakeTheirPlaces) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);

    // Setting the flag alone changes nothing on screen; the live-search bar's own notifications re-lay the stack.
    pane->setShowingLiveSearchBar(true);
    EXPECT_FALSE(shown(pane->liveSearchBarBox()));
    // The flag is cleared again so that the bar appearing next is the work of the notification and
    // not of the earlier call.
    pane->setShowingLiveSearchBar(false);
    // The notification both sets the flag and lays out the stack. Its sender is the pane's own
    // search controller, which is how the pane tells it from another window's.
    kit::NotificationCenter::defaultCenter().post(LiveSearchViewController::startSearchingNotification(),
                                                  pane->liveSearchViewController());
    EXPECT_TRUE(pane->showingLiveSearchBar());
    EXPECT_TRUE(shown(pane->liveSearchBarBox()));
    // Another window's live search is not this pane's.
    kit::NotificationCenter::defaultCenter().post(LiveSearchViewController::endSearchingNotification(), nullptr);
    EXPECT_TRUE(pane->showingLiveSearchBar());
    kit::NotificationCenter::defaultCenter().post(LiveSearchViewController::endSearchingNotification(),
                                                  pane->liveSearchViewController());
    EXPECT_FALSE(shown(pane->liveSearchBarBox()));

    kit::ViewController collaboration;
    pane->setCollaborationBarViewController(&collaboration);
    pane->setShowingDocumentInfoBar(true);
    pane->setShowingCollaborationBar(true);
    // The collaboration bar and the information bar take turns in this one box. The checks compare
    // the parent of each view to see which of them is in it.
    QWidget* content = pane->documentInfoBarBox()->contentView();
    EXPECT_EQ(collaboration.view()->parentWidget(), content);
    EXPECT_NE(pane->documentInfoBarViewController()->view()->parentWidget(), content);
    pane->setShowingCollaborationBar(false);
    EXPECT_EQ(pane->documentInfoBarViewController()->view()->parentWidget(), content);
    EXPECT_NE(collaboration.view()->parentWidget(), content);
    EXPECT_TRUE(shown(pane->documentInfoBarBox()));
    // The controller is a local of this test and is destroyed before the document, so the pane has
    // to let go of it here.
    pane->setCollaborationBarViewController(nullptr);
}

TEST_F(TLContentViewControllerTest, MarginColourOfAnotherWindowsOutlineDoesNotRepaintThisPane) {
    auto first = makeDocument({QStringLiteral("One")});
    auto second = makeDocument({QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*first);
    TLContentViewController* other = paneOf(*second);
    ASSERT_TRUE(pane && other);
    // Only the second window's outline changes colour. The first pane is checked before it is
    // given a colour of its own, so a red there could only have come from the other window.
    other->outlineView()->setMarginColor(Qt::red);
    EXPECT_NE(pane->tlContentView()->layerBackgroundColor(), QColor(Qt::red));
    EXPECT_EQ(other->tlContentView()->layerBackgroundColor(), QColor(Qt::red));
    // The first pane must still follow its own outline; without this, a pane that ignored margin
    // colours altogether would pass the check above.
    pane->outlineView()->setMarginColor(Qt::blue);
    EXPECT_EQ(pane->tlContentView()->layerBackgroundColor(), QColor(Qt::blue));
}

// --- Status counts and commands ---

TEST_F(TLContentViewControllerTest, OneOfAThingIsCountedInTheSingular) {
    // One row holding one letter makes all three counts 1, so a single document covers the
    // singular form of each label.
    auto document = makeDocument({QStringLiteral("a")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane && pane->rowCountTextField());
    EXPECT_EQ(pane->rowCountTextField()->stringValue(), QStringLiteral("1 row"));
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 1 word"));
    EXPECT_EQ(pane->characterCountTextField()->stringValue(), QStringLiteral("• 1 character"));
}

TEST_F(TLContentViewControllerTest, CountsShowAtOnceAndFollowEditsOnceAfterTheDelay) {
    auto document = makeDocument({QStringLiteral("one two"), QStringLiteral("three")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane && pane->rowCountTextField());
    // No time has passed on the clock, so these are the counts made on opening. "one two" has 7
    // characters with its space and "three" has 5, which gives 12, in 3 words.
    EXPECT_EQ(pane->rowCountTextField()->stringValue(), QStringLiteral("2 rows"));
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 3 words"));
    EXPECT_EQ(pane->characterCountTextField()->stringValue(), QStringLiteral("• 12 characters"));

    TLOutline* outline = document->outline();
    TLColumn* text = outline->baseSchema()->outlineColumn();
    row(*document, 1)->setValue(QVariant(), text);
    settle();
    // The change is reported during the settle, and the 200 ms run from there. The second edit, at
    // 100 ms, does not start the wait again: 100 + 99 leaves the recount 1 ms short, and the next
    // millisecond brings it.
    EXPECT_TRUE(pane->isStatusUpdateQueued());
    time.advance(100ms);
    row(*document, 0)->setValueFromDisplayString(QStringLiteral("one two four"), text);
    settle();
    time.advance(99ms);
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 3 words")) << "not before 0.2 s";
    // One recount 0.2 s after the first change of the burst sees every change of it.
    time.advance(1ms);
    EXPECT_FALSE(pane->isStatusUpdateQueued());
    // The emptied row counts for nothing, and "one two four" has 3 words and 3 + 1 + 3 + 1 + 4 =
    // 12 characters. The cleared queue flag above is what tells that the recount has run.
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 3 words"));
    EXPECT_EQ(pane->characterCountTextField()->stringValue(), QStringLiteral("• 12 characters"));

    // Counts stay current with the status bar hidden.
    pane->setShowingCountsBar(false);
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("five six"), text);
    settle();
    time.advance(200ms);
    // Three words from the first row and two from "five six" make five, though the labels are
    // hidden while they are updated.
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 5 words"));
}

TEST_F(TLContentViewControllerTest, FocusChangesRecountAtOnceAndOnlyForTheirOwnWindow) {
    auto document = makeDocument({QStringLiteral("one"), QStringLiteral("two")});
    auto other = makeDocument({QStringLiteral("three")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLColumn* text = document->outline()->baseSchema()->outlineColumn();
    // The edit takes the outline from 2 words to 4, but with the clock standing still the label
    // keeps the old number until something else causes a recount.
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("two and more"), text);
    settle();
    ASSERT_TRUE(pane->isStatusUpdateQueued());

    // The notification carries the other window's editor state as its sender, so this pane must
    // neither recount nor drop its queued recount.
    kit::NotificationCenter::defaultCenter().post(TLEditorStateFocusedItemIDsDidChangeNotification,
                                                  other->windowController()->editorState());
    EXPECT_TRUE(pane->isStatusUpdateQueued()) << "another window's focus";
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 2 words"));

    kit::NotificationCenter::defaultCenter().post(TLEditorStateFocusedItemIDsDidChangeNotification,
                                                  document->windowController()->editorState());
    EXPECT_FALSE(pane->isStatusUpdateQueued()) << "the direct recount takes the delayed one's place";
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 4 words"));
    // Goes well past the 200 ms at which the replaced recount would have been due, to show that
    // the count stays right.
    time.advance(1s);
    EXPECT_EQ(pane->wordCountTextField()->stringValue(), QStringLiteral("• 4 words"));
}

TEST_F(TLContentViewControllerTest, CountsAreGroupedByTheCurrentLocale) {
    // A word of 1234 letters is long enough to need a thousands separator in both locales.
    auto document = makeDocument({QString(1234, QLatin1Char('x'))});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow. The checks in between use EXPECT, so a mismatch does not skip
    // putting it back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A new default locale changes nothing in the outline, so no recount gets queued and the
    // labels are updated by a direct call.
    pane->_updateStatusTextField();
    EXPECT_EQ(pane->characterCountTextField()->stringValue(), QStringLiteral("• 1,234 characters"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    pane->_updateStatusTextField();
    EXPECT_EQ(pane->characterCountTextField()->stringValue(), QStringLiteral("• 1.234 characters"));
    QLocale::setDefault(saved);
}

TEST_F(TLContentViewControllerTest, StatusBarCommandsActThroughTheEditorStateWithTheirTitles) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLEditorState* state = pane->editorState();

    // The item starts without a title. Validation writes one that fits the present state, so tests
    // validate again after each change before they read it.
    kit::MenuItem counts(QString(), QStringLiteral("toggleCountsBar:"));
    ASSERT_TRUE(state->bottomBarVisible());
    EXPECT_TRUE(pane->validateItem(counts));
    EXPECT_EQ(counts.title(), QStringLiteral("Hide Status Bar"));
    // The bar's height is 22 when shown and 0 when hidden, and the stack inside it is hidden as
    // well, so no labels remain in a box without height.
    EXPECT_EQ(pane->statusBarBoxHeight(), 22.0);
    EXPECT_FALSE(pane->statusStackView()->isHidden());
    ASSERT_TRUE(pane->tryToPerform(QStringLiteral("toggleCountsBar:"), &counts));
    EXPECT_FALSE(state->bottomBarVisible());
    EXPECT_EQ(pane->statusBarBoxHeight(), 0.0);
    EXPECT_TRUE(pane->statusStackView()->isHidden());
    EXPECT_TRUE(pane->validateItem(counts));
    EXPECT_EQ(counts.title(), QStringLiteral("Show Status Bar"));
    // The editor state itself drives the bar too (an undo, another window's copy).
    state->setBottomBarVisible(true);
    EXPECT_EQ(pane->statusBarBoxHeight(), 22.0);

    kit::MenuItem checkboxes(QString(), QStringLiteral("toggleStatusCheckboxes:"));
    EXPECT_TRUE(pane->validateItem(checkboxes));
    EXPECT_EQ(checkboxes.title(), QStringLiteral("Show Status Checkboxes"));
    pane->tryToPerform(QStringLiteral("toggleStatusCheckboxes:"), &checkboxes);
    EXPECT_TRUE(state->isStatusColumnVisibleInSchema(document->outline()->baseSchema()));
    // Validation does two things here. It refuses the command while the outline's structure is
    // locked, and it still updates the title, which now says Hide because the status column was
    // shown just above.
    pane->outlineView()->setCanChangeOutlineStructure(false);
    EXPECT_FALSE(pane->validateItem(checkboxes)) << "disabled, but still titled";
    EXPECT_EQ(checkboxes.title(), QStringLiteral("Hide Status Checkboxes"));

    kit::MenuItem full(QString(), QStringLiteral("showFullRowText:"));
    kit::MenuItem fold(QString(), QStringLiteral("foldRowText:"));
    // Full and folded text are one flag in the editor state with a command for each value. Exactly
    // one of the two items is on at any time, and the outline view follows the same flag.
    pane->tryToPerform(QStringLiteral("foldRowText:"), &fold);
    EXPECT_TRUE(state->foldedEditingEnabled());
    EXPECT_TRUE(pane->outlineView()->shouldDrawFolded());
    EXPECT_TRUE(pane->validateItem(full) && pane->validateItem(fold));
    EXPECT_EQ(full.state(), kit::ControlState::Off);
    EXPECT_EQ(fold.state(), kit::ControlState::On);
    pane->tryToPerform(QStringLiteral("showFullRowText:"), &full);
    EXPECT_FALSE(state->foldedEditingEnabled());
    EXPECT_FALSE(pane->outlineView()->shouldDrawFolded());
    // The on and off marks are set during validation, so both items are validated again before
    // their states are read.
    pane->validateItem(full);
    pane->validateItem(fold);
    EXPECT_EQ(full.state(), kit::ControlState::On);
    EXPECT_EQ(fold.state(), kit::ControlState::Off);
}

// --- View state ---

TEST_F(TLContentViewControllerTest, SelectionAndScrollPositionSurviveSaveAndReopen) {
    // There have to be enough rows below row 100 for it to reach the top of a window 600 high; a
    // short outline would stop scrolling earlier.
    auto document = makeDocument(numberedTexts(200));
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLOutlineView* outlineView = pane->outlineView();
    ContentTreeController* tree = pane->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 120)), tree->nodeForObject(row(*document, 121))});
    // Scrolls after selecting, so that no scrolling done for the selection can move the top row
    // away from 100.
    outlineView->scrollRowToTop(100);
    settle();
    const QString file = folder->filePath(QStringLiteral("View.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    TLEditorState* state = pane->editorState();
    // Saving is what copies the view's selection and top row into the editor state, so these
    // values are read after the save.
    EXPECT_EQ(state->selectedItemIDs(), QStringList({QStringLiteral("row-120"), QStringLiteral("row-121")}));
    EXPECT_EQ(state->topMostVisibleItemIdentifier(), QStringLiteral("row-100"));
    // Whole rows are selected and no text is being edited, so the stored range is the constant
    // that stands for no range.
    EXPECT_EQ(state->selectedCharacterRange(), TLContentViewControllerNoCharacterRange);
    closeAll();

    auto reopened = reopen(file);
    TLContentViewController* again = paneOf(*reopened);
    ASSERT_TRUE(again && again->outlineView());
    QStringList selected;
    // The selected nodes come in outline order, so the identifiers can be compared as a list.
    for (TLItemTreeNode* node : again->outlineView()->sortedSelectedNodes())
        selected.append(node->directlyRepresentedObject()->identifier());
    EXPECT_EQ(selected, QStringList({QStringLiteral("row-120"), QStringLiteral("row-121")}));
    // Once the window has its size the rows above keep their measured heights; show the outline again there.
    again->outlineWillChange();
    again->outlineDidChangeTo(reopened->outline());
    ASSERT_TRUE(again->outlineView());
    // The row under the top left corner of the visible part is the topmost one, whatever heights
    // the rows above it have.
    const int top = again->outlineView()->hitRowForPoint(again->outlineView()->visibleRect().topLeft());
    EXPECT_EQ(again->outlineView()->nodeAtRow(top)->directlyRepresentedObject()->identifier(),
              QStringLiteral("row-100"));
}

TEST_F(TLContentViewControllerTest, EditedCellResumesEditingOnlyInAnEditableOutline) {
    // Both rounds save the same edit and differ only in whether the outline may be edited when it
    // is shown again.
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        auto document = makeDocument({QStringLiteral("alpha beta"), QStringLiteral("gamma")});
        TLContentViewController* pane = paneOf(*document);
        ASSERT_TRUE(pane);
        TLOutlineView* outlineView = pane->outlineView();
        TLTableColumn* outlineColumn = outlineView->defaultRowLayout()->outlineColumn();
        ASSERT_TRUE(outlineColumn);
        // The range is a start and a length: 6 and 4 pick "beta" out of "alpha beta".
        ASSERT_TRUE(outlineView->editNode(pane->treeController()->nodeForObject(row(*document, 0)),
                                          outlineColumn->identifier(), kit::TextRange(6, 4)));
        pane->documentWillSaveWithAutosaving(true); // a cancellable autosave leaves the edit alone
        EXPECT_TRUE(outlineView->isEditing());
        TLEditorState* state = pane->editorState();
        EXPECT_EQ(state->selectedItemIDs(), QStringList{QStringLiteral("row-0")});
        EXPECT_EQ(state->selectedColumnIDs(),
                  QStringList{document->outline()->baseSchema()->outlineColumn()->identifier()});
        // The editor state keeps the range as a point, with the start in x and the length in y.
        EXPECT_EQ(state->selectedCharacterRange(), QPointF(6, 4));

        // Editability changes after the state has been written, so both rounds restore from the
        // same saved values.
        document->outline()->setIsEditable(editable);
        TLWindowController* window = document->windowController();
        // This call releases the tree controller and the views built for the outline. The outline
        // view pointer taken above must not be used after it, so the checks ask the pane again.
        pane->outlineWillChange();
        EXPECT_FALSE(pane->treeController());
        pane->outlineDidChangeTo(window->outline());
        ASSERT_TRUE(pane->outlineView());
        EXPECT_EQ(pane->outlineView()->isEditing(), editable);
        if (editable) {
            const QTextCursor cursor = pane->outlineView()->fieldEditor()->textCursor();
            // A cursor reports where a selection starts and ends, so start 6 with length 4 comes
            // back as 6 and 10.
            EXPECT_EQ(cursor.selectionStart(), 6);
            EXPECT_EQ(cursor.selectionEnd(), 10);
        } else {
            // In a read-only outline the edit is not resumed, and its row is not left selected in
            // its place.
            EXPECT_TRUE(pane->outlineView()->sortedSelectedNodes().isEmpty());
        }
        // Closes this round's window before the next round opens its own.
        closeAll();
    }
}

TEST_F(TLContentViewControllerTest, NoteEditedInlineIsSavedAsTheNoteColumnAndResumes) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLColumn* noteColumn = document->outline()->baseSchema()->noteColumn();
    row(*document, 0)->setValueFromDisplayString(QStringLiteral("a long note"), noteColumn);
    ASSERT_TRUE(
        pane->outlineView()->editNote(pane->treeController()->nodeForObject(row(*document, 0)), kit::TextRange(2, 4)));
    pane->documentWillSaveWithAutosaving(true);
    // The edit is in the same row as the topic would be, so the note column's identifier is what
    // tells the two apart when the edit is resumed.
    EXPECT_EQ(pane->editorState()->selectedColumnIDs(), QStringList{noteColumn->identifier()});
    EXPECT_EQ(pane->editorState()->selectedCharacterRange(), QPointF(2, 4));

    pane->outlineWillChange();
    pane->outlineDidChangeTo(document->outline());
    ASSERT_TRUE(pane->outlineView());
    EXPECT_TRUE(pane->outlineView()->isEditingNote());
    const QTextCursor cursor = pane->outlineView()->fieldEditor()->textCursor();
    EXPECT_EQ(cursor.selectionStart(), 2);
    // Start 2 plus length 4 ends at 6.
    EXPECT_EQ(cursor.selectionEnd(), 6);
}

TEST_F(TLContentViewControllerTest, ColumnsOnlySelectionIsRestoredWithoutRows) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLEditorState* state = pane->editorState();
    const QString outlineColumnID = document->outline()->baseSchema()->outlineColumn()->identifier();
    state->setSelectedItemIDs({});
    // An identifier with no matching column, such as one left from a removed column, has to be
    // passed over without losing the valid one after it.
    state->setSelectedColumnIDs({QStringLiteral("no-such-column"), outlineColumnID});
    pane->outlineWillChange();
    pane->outlineDidChangeTo(document->outline());
    ASSERT_TRUE(pane->outlineView());
    ASSERT_EQ(pane->outlineView()->selectedColumns().size(), 1);
    EXPECT_EQ(pane->outlineView()->selectedColumns().first(), pane->outlineView()->defaultRowLayout()->outlineColumn());
    EXPECT_TRUE(pane->outlineView()->sortedSelectedNodes().isEmpty());

    // Saving writes back the columns selected in the view, so the unknown identifier is gone from
    // the state after this.
    pane->documentWillSaveWithAutosaving(false);
    EXPECT_EQ(state->selectedColumnIDs(), QStringList{outlineColumnID});
    EXPECT_TRUE(state->selectedItemIDs().isEmpty());
}

TEST_F(TLContentViewControllerTest, NotePaneOpensFromTheEditorStateAndTracksItsDivider) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")}, /*notesInline=*/false);
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLEditorState* state = pane->editorState();
    TLContentNoteSplitView* split = pane->splitView();
    // The split view is in the content view only while notes are shown in the pane. With notes
    // inline it has no parent, and the outline's scroll view takes its place.
    ASSERT_EQ(split->parentWidget(), pane->tlContentView()) << "notes in the pane put the split view in";
    EXPECT_EQ(split->widget(0), pane->outlineScrollView());
    EXPECT_EQ(split->widget(1), pane->noteTextScrollView());

    // A saved height below the minimum opens the pane at the minimum; collapsed opens it closed.
    state->setNoteExpanded(true);
    // A height of 40 is below the pane's minimum of 60, so the pane opens at 60. The editor state
    // is only applied to the views by the call that follows.
    state->setNoteHeight(40);
    pane->documentSettingsDidChange();
    EXPECT_EQ(pane->noteTextScrollView()->height(), 60);
    EXPECT_TRUE(state->noteExpanded());
    state->setNoteExpanded(false);
    pane->documentSettingsDidChange();
    EXPECT_TRUE(split->isSubviewCollapsed(pane->noteTextScrollView()));

    // Dragging the divider writes the pane's height; positions are whole and kept off the edges.
    split->setPositionOfDividerAtIndex(split->maxPossiblePositionOfDividerAtIndex(0) - 150, 0);
    EXPECT_TRUE(state->noteExpanded());
    EXPECT_EQ(state->noteHeight(), 150);
    EXPECT_EQ(pane->splitViewConstrainSplitPosition(split, 100.6, 0), 101);
    // The lowest divider position leaves the note pane its minimum of 60, and the upper limit
    // keeps at least 60 for the outline. Collapsing is the one way below that, and only the note
    // side may do it.
    EXPECT_EQ(pane->splitViewConstrainMaxCoordinate(split, 0, 0), split->height() - 60);
    EXPECT_GE(pane->splitViewConstrainMinCoordinate(split, 0, 0), 60);
    EXPECT_FALSE(pane->splitViewCanCollapseSubview(split, pane->outlineScrollView()));
    EXPECT_TRUE(pane->splitViewCanCollapseSubview(split, pane->noteTextScrollView()));

    // Resizing the window changes the outline's height only.
    const int noteHeight = pane->noteTextScrollView()->height();
    // The window grows by 100, and all of that has to go to the outline.
    document->windowController()->window()->resize(800, 700);
    settle();
    EXPECT_EQ(pane->noteTextScrollView()->height(), noteHeight);

    // Selecting one row shows its note; two rows show the blank note, read-only.
    ContentTreeController* tree = pane->treeController();
    row(*document, 0)
        ->setValueFromDisplayString(QStringLiteral("A note"), document->outline()->baseSchema()->noteColumn());
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0))});
    EXPECT_EQ(pane->noteItem(), row(*document, 0));
    EXPECT_EQ(pane->noteTextView()->toPlainText(), QStringLiteral("A note"));
    EXPECT_TRUE(pane->noteTextView()->isEditable());
    // The insertion point starts after the last of the note's 6 characters, with nothing selected.
    EXPECT_EQ(pane->noteTextView()->selectedRange(), kit::TextRange(6, 0));
    // With two rows there is no single note to write to, so the pane drops its note item and
    // refuses typing; otherwise text could go to a row the user did not mean.
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0)), tree->nodeForObject(row(*document, 1))});
    EXPECT_EQ(pane->noteItem(), nullptr);
    EXPECT_TRUE(pane->noteTextView()->toPlainText().isEmpty());
    EXPECT_FALSE(pane->noteTextView()->isEditable());
}

TEST_F(TLContentViewControllerTest, NotePaneHeightSurvivesSaveAndReopen) {
    auto document = makeDocument({QStringLiteral("One")}, /*notesInline=*/false);
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLContentNoteSplitView* split = pane->splitView();
    split->setPositionOfDividerAtIndex(split->maxPossiblePositionOfDividerAtIndex(0) - 150, 0);
    ASSERT_EQ(pane->editorState()->noteHeight(), 150);
    const QString file = folder->filePath(QStringLiteral("Notes.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    closeAll();

    // Opening with the default argument does not touch the notes setting, so notes shown in the
    // pane here come from the file.
    auto reopened = reopen(file);
    TLContentViewController* again = paneOf(*reopened);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->editorState()->notesDisplayedInline());
    EXPECT_EQ(again->splitView()->parentWidget(), again->tlContentView());
    EXPECT_EQ(again->noteTextScrollView()->height(), 150);
    // Checked apart from the view's height, since laying out the window while it opens could have
    // written another height into the state.
    EXPECT_EQ(again->editorState()->noteHeight(), 150);
    EXPECT_TRUE(again->editorState()->noteExpanded());
}

TEST_F(TLContentViewControllerTest, TypingInTheNotePaneWritesTheNoteAndSavingThereKeepsTheNoteColumn) {
    auto document = makeDocument({QStringLiteral("One")}, /*notesInline=*/false);
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    ContentTreeController* tree = pane->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0))});
    TLContentNoteTextView* note = pane->noteTextView();
    kit::Window* window = document->windowController()->window();
    // The note has to hold the focus for what follows: where a save records the edit, and where
    // the focus goes once the notes turn inline, both depend on it.
    ASSERT_TRUE(window->makeFirstResponder(note));
    note->insertPlainText(QStringLiteral("Remember"));
    TLColumn* noteColumn = document->outline()->baseSchema()->noteColumn();
    // The text is in the row as soon as it is typed, without the edit being ended first.
    EXPECT_EQ(row(*document, 0)->displayStringForColumn(noteColumn), QStringLiteral("Remember"));
    // Writing a note in the pane also marks it expanded, so it is open when notes are later shown
    // inline.
    EXPECT_TRUE(pane->editorState()->itemNoteWithIDExpanded(QStringLiteral("row-0")));

    note->setSelectedRange(kit::TextRange(2, 3));
    pane->documentWillSaveWithAutosaving(false);
    // The range lies in the note pane and not in the outline, so the save records the note column
    // with it.
    EXPECT_EQ(pane->editorState()->selectedColumnIDs(), QStringList{noteColumn->identifier()});
    EXPECT_EQ(pane->editorState()->selectedCharacterRange(), QPointF(2, 3));

    // Going inline while the note holds the focus gives the focus to the outline.
    pane->editorState()->setNotesDisplayedInline(true);
    EXPECT_EQ(pane->outlineScrollView()->parentWidget(), pane->tlContentView());
    EXPECT_FALSE(pane->splitView()->parentWidget());
    EXPECT_EQ(window->firstResponder(), pane->outlineView());
}

TEST_F(TLContentViewControllerTest, ScrollingMarksTheViewStateChangedUnlessAtTheSavedPoint) {
    auto document = makeDocument(numberedTexts(100));
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLEditorState* state = pane->editorState();
    TLWindowController* window = document->windowController();
    // Opening and sizing the window may already have marked the view state as changed, so the mark
    // is cleared to measure only what follows.
    window->clearMetadataChanges();
    // A scroll to the point already saved is no change, so laying the outline out at its old
    // position does not make the window look modified.
    pane->scrollViewWillScrollToPoint(pane->outlineScrollView(), state->scrollPosition());
    EXPECT_FALSE(window->hasUnsavedMetadata());
    pane->outlineView()->scrollRowToTop(50);
    EXPECT_TRUE(window->hasUnsavedMetadata());
    EXPECT_EQ(state->scrollPosition(), QPointF()) << "the editor state is written only by a save";
}

TEST_F(TLContentViewControllerTest, ZoomAndHeaderModeFollowTheEditorState) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLWindowController* window = document->windowController();
    window->clearMetadataChanges();
    // Setting the scale the view already has must not mark the window, while the real change to
    // 1.5 below must do both: scale the view and mark it.
    pane->editorState()->setScaleForMac(pane->outlineView()->userScale());
    EXPECT_FALSE(window->hasUnsavedMetadata()) << "the same zoom changes nothing";
    pane->editorState()->setScaleForMac(1.5);
    EXPECT_EQ(pane->outlineView()->userScale(), 1.5);
    EXPECT_TRUE(window->hasUnsavedMetadata());
    pane->setColumnHeaderModeToAutomatic();
    EXPECT_EQ(pane->outlineView()->headerDisplayMode(), TLOutlineViewHeaderDisplayMode::Automatic);
}

TEST_F(TLContentViewControllerTest, FocusAndUnfocusKeepTheSelectedRowsAndReportWhetherTheyActed) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    ContentTreeController* tree = pane->treeController();
    // Both calls have nothing to work on yet. Focusing needs a selected row, and unfocus returns
    // false when there is no focus to end.
    EXPECT_FALSE(pane->validateFocus()) << "nothing selected";
    EXPECT_FALSE(pane->unfocus()) << "no focus to end";

    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    EXPECT_TRUE(pane->validateFocus());
    // Goes through the menu action, so the path from the command to the editor state and the
    // filter controller is covered as well.
    ASSERT_TRUE(pane->tryToPerform(QStringLiteral("focus:"), nullptr));
    TLEditorState* state = pane->editorState();
    EXPECT_EQ(state->focusedItemIDs(), QStringList{QStringLiteral("row-1")}) << "the window is asked to focus";
    EXPECT_TRUE(pane->filterController()->focusing());
    // Focusing changes which rows the tree shows, yet the selected row has to be selected in the
    // new arrangement too.
    EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{row(*document, 1)});

    EXPECT_TRUE(pane->unfocus());
    EXPECT_TRUE(state->focusedItemIDs().isEmpty());
    EXPECT_FALSE(pane->filterController()->focusing());
    EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{row(*document, 1)}) << "the selected rows stay selected";
    // Ending the focus also disables the command, and a second call reports that it did nothing.
    EXPECT_FALSE(pane->validateUnfocus());
    EXPECT_FALSE(pane->unfocus());
}

TEST_F(TLContentViewControllerTest, NoteDisplayCommandsAndEditingANoteWithARange) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLEditorState* state = pane->editorState();
    // A note is edited for exactly one selected row. Without one there is no widget to return, so
    // callers have to expect null.
    EXPECT_EQ(pane->editNoteAndSelectRange(kit::TextRange(0, 0)), nullptr) << "no single selected row";

    kit::MenuItem inlineItem(QString(), QStringLiteral("displayNotesInline:"));
    kit::MenuItem paneItem(QString(), QStringLiteral("displayNotesInPane:"));
    EXPECT_TRUE(pane->validateItem(inlineItem) && pane->validateItem(paneItem));
    EXPECT_EQ(inlineItem.state(), kit::ControlState::On);
    EXPECT_EQ(paneItem.state(), kit::ControlState::Off);
    pane->tryToPerform(QStringLiteral("displayNotesInPane:"), &paneItem);
    EXPECT_FALSE(state->notesDisplayedInline());
    // Choosing the pane also opens it. A pane left collapsed would make the command look as if the
    // notes had disappeared.
    EXPECT_TRUE(state->noteExpanded());
    EXPECT_EQ(pane->splitView()->parentWidget(), pane->tlContentView());
    EXPECT_FALSE(pane->splitView()->isSubviewCollapsed(pane->noteTextScrollView()));

    TLColumn* noteColumn = document->outline()->baseSchema()->noteColumn();
    row(*document, 1)->setValueFromDisplayString(QStringLiteral("find me here"), noteColumn);
    ContentTreeController* tree = pane->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    // Returns the widget that now holds the edit, so the same call gives the note pane's text view
    // here and the outline's field editor once notes are inline. The range 5, 2 is "me" in "find
    // me here".
    EXPECT_EQ(pane->editNoteAndSelectRange(kit::TextRange(5, 2)), pane->noteTextView());
    EXPECT_EQ(pane->noteTextView()->selectedRange(), kit::TextRange(5, 2));

    pane->tryToPerform(QStringLiteral("displayNotesInline:"), &inlineItem);
    EXPECT_TRUE(state->notesDisplayedInline());
    QWidget* editor = pane->editNoteAndSelectRange(kit::TextRange(5, 2));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(pane->outlineView()->isEditingNote());
    EXPECT_EQ(editor, pane->outlineView()->fieldEditor());

    pane->outlineView()->setCanChangeOutlineStructure(false);
    EXPECT_FALSE(pane->validateItem(inlineItem));
}

TEST_F(TLContentViewControllerTest, InspectedObjectsFollowTheSelectionOrTheEditedCell) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    ContentTreeController* tree = pane->treeController();
    TLOutlineView* outlineView = pane->outlineView();
    TLTableColumn* outlineColumn = outlineView->defaultRowLayout()->outlineColumn();

    // The rows are given last one first, so that the order found below must come from the outline
    // and not from the selection call.
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1)), tree->nodeForObject(row(*document, 0))});
    outlineView->selectColumn(outlineColumn, true);
    VIInspectionSet set;
    pane->addInspectedObjects(set);
    // Rows, the column map and the columns, then the styles the selection's formatting comes from.
    ASSERT_EQ(set.objects().size(), 6);
    // The tree is arranged first, so the nodes are compared by their rows.
    EXPECT_EQ(std::any_cast<TLItemTreeNode*>(set.objects().at(0))->directlyRepresentedObject(), row(*document, 0))
        << "rows in outline order first";
    EXPECT_EQ(std::any_cast<TLItemTreeNode*>(set.objects().at(1))->directlyRepresentedObject(), row(*document, 1));
    EXPECT_EQ(std::any_cast<ColumnMap*>(set.objects().at(2)), tree->columnMap());
    EXPECT_EQ(std::any_cast<TLTableColumn*>(set.objects().at(3)), outlineColumn);
    // The order of the two row styles is left open, so both are collected and looked up.
    const QList<VSStyle*> rowStyles{std::any_cast<VSStyle*>(set.objects().at(4)),
                                    std::any_cast<VSStyle*>(set.objects().at(5))};
    EXPECT_TRUE(rowStyles.contains(row(*document, 0)->style().get()));
    EXPECT_TRUE(rowStyles.contains(row(*document, 1)->style().get()));

    ASSERT_TRUE(outlineView->editNode(tree->nodeForObject(row(*document, 1)), outlineColumn->identifier(),
                                      kit::TextRange(0, 0)));
    // The pane adds to the set it is given and does not empty it, so the entries of the first pass
    // are removed here.
    set.removeAllObjects();
    pane->addInspectedObjects(set);
    // While a cell is edited, the set holds its row, its column and the column map, in that order,
    // and then the text's styles. How many styles there are depends on the text, so only a minimum
    // is asked for.
    ASSERT_GE(set.objects().size(), 4);
    EXPECT_EQ(std::any_cast<TLItemTreeNode*>(set.objects().at(0))->directlyRepresentedObject(), row(*document, 1));
    EXPECT_EQ(std::any_cast<TLTableColumn*>(set.objects().at(1)), outlineColumn);
    EXPECT_EQ(std::any_cast<ColumnMap*>(set.objects().at(2)), tree->columnMap());
    // The edited text's styles: its own runs, or the style it shows without them.
    auto* fieldEditor = qobject_cast<TLFieldEditor*>(outlineView->fieldEditor());
    ASSERT_TRUE(fieldEditor);
    const VSStyleList edited = fieldEditor->effectiveSelectedStyles();
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(std::any_cast<VSStyle*>(set.objects().at(3)), edited.first().get());
}

TEST_F(TLContentViewControllerTest, AnotherEditorStateMovesTheObservationsAndKeepsTheFilterState) {
    auto document = makeDocument({QStringLiteral("One")});
    TLContentViewController* pane = paneOf(*document);
    ASSERT_TRUE(pane);
    TLWindowController* window = document->windowController();
    // Holding the old state keeps it alive after the window has dropped it, so it can still be
    // changed below to see whether the pane reacts.
    const std::shared_ptr<TLEditorState> old = window->sharedEditorState();
    TLWindowFilterController* filters = pane->filterController();
    auto replacement = std::make_shared<TLEditorState>();
    window->setEditorState(replacement);
    EXPECT_EQ(pane->editorState(), replacement.get());
    // The filter controller has to be the same object after the change, as a new one would lose
    // the filter set in it.
    EXPECT_EQ(pane->filterController(), filters);

    old->setBottomBarVisible(false);
    EXPECT_EQ(pane->statusBarBoxHeight(), 22.0) << "the old state is no longer followed";
    replacement->setBottomBarVisible(false);
    EXPECT_EQ(pane->statusBarBoxHeight(), 0.0);
}

TEST_F(TLContentViewControllerTest, ClosingTearsThePaneDownWithNoObserverLeft) {
    // Lets work left from before finish, so the starting number of observers does not change for
    // reasons outside this test.
    settle();
    const int before = kit::NotificationCenter::defaultCenter().observerCount();
    {
        auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
        TLContentViewController* pane = paneOf(*document);
        ASSERT_TRUE(pane && pane->treeController());
        // A QPointer turns null when its object is deleted, so it can tell a deleted view from one
        // the pane merely stopped pointing to.
        QPointer<TLOutlineView> outlineView = pane->outlineView();
        TLColumn* text = document->outline()->baseSchema()->outlineColumn();
        row(*document, 0)->setValueFromDisplayString(QStringLiteral("changed"), text);
        settle();
        // The recount has to be waiting when the window is taken apart, since that is the case
        // checked below.
        ASSERT_TRUE(pane->isStatusUpdateQueued());

        // Taking the document from the window controller is what makes the pane let go of its
        // tree, views, filter controller and window.
        document->windowController()->setDocument(nullptr);
        EXPECT_FALSE(pane->treeController());
        EXPECT_FALSE(pane->outlineView());
        EXPECT_FALSE(pane->filterController());
        EXPECT_FALSE(pane->parentWindowController());
        EXPECT_FALSE(outlineView);
        // A recount due after the release shows zeros rather than reaching a released tree.
        time.advance(200ms);
        // Zero takes the plural form.
        EXPECT_EQ(pane->rowCountTextField()->stringValue(), QStringLiteral("0 rows"));
        closeAll();
    }
    settle();
    // An observer that stayed registered after its owner had gone would make this number higher
    // than before.
    EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(), before);
}

// --- The Styles tab, inspector names, Find's start and Focus

TEST_F(TLContentViewControllerTest, TheStylesTabForgetsItsChosenStylesWhenNothingIsSelectedOrEditingBegins) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*document);
    TLWindowController* window = document->windowController();
    TLStylesViewController* styles = window->stylesViewController();
    ASSERT_TRUE(styles);
    EXPECT_EQ(window->stylesViewController(), styles) << "one per window";
    TLStylePaletteController* palette = styles->stylePaletteController();
    // A style chosen by hand stands in the palette as a marker; the checks then see which events
    // clear it and which leave it.
    const auto named = VSNamedStyle::create(document->outline()->styleContext(), "Heading");
    ContentTreeController* tree = pane->treeController();
    TLOutlineView* view = pane->outlineView();

    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0))});
    palette->setSelectedStyles({named});
    // Another row: the selection hook leaves the chosen styles.
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    // Calls the selection hook directly with a row selected, to show that it does not clear the
    // chosen styles in that case.
    pane->_outlineViewSelectionDidChange(nullptr);
    EXPECT_EQ(palette->selectedStyles(), VSStyleList{named});
    // Empty space: they go.
    view->deselectAll();
    EXPECT_TRUE(palette->selectedStyles().isEmpty());
    // Beginning to edit a cell: they go too.
    palette->setSelectedStyles({named});
    // Starting to edit clears the chosen styles even though there is a selection.
    ASSERT_TRUE(view->editRow(0, view->defaultRowLayout()->outlineColumn()));
    EXPECT_TRUE(palette->selectedStyles().isEmpty());

    // An inspector update shows the edited text's styles while editing, the rows' otherwise, else none.
    kit::NotificationCenter::defaultCenter().post(VIInspectionSetChangedNotification, nullptr);
    auto* fieldEditor = qobject_cast<TLFieldEditor*>(view->fieldEditor());
    ASSERT_TRUE(fieldEditor);
    // While editing, the palette shows what the text itself uses, taken from the same field editor
    // the test asks.
    EXPECT_EQ(palette->inspectedStyles(), fieldEditor->effectiveSelectedStyles());
    EXPECT_FALSE(palette->inspectedStyles().isEmpty());
    view->discardEditing();
    kit::NotificationCenter::defaultCenter().post(VIInspectionSetChangedNotification, nullptr);
    // With the edit discarded its row, row 0, remains selected, so the palette falls back to that
    // row's own style.
    EXPECT_EQ(palette->inspectedStyles(), VSStyleList{row(*document, 0)->style()});
    view->deselectAll();
    kit::NotificationCenter::defaultCenter().post(VIInspectionSetChangedNotification, nullptr);
    EXPECT_TRUE(palette->inspectedStyles().isEmpty());
}

TEST_F(TLContentViewControllerTest, InspectorsNameTheInspectedStylesRelativeToTheSelection) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*document);
    TLOutline* outline = document->outline();
    TLColumn* topic = outline->baseSchema()->outlineColumn();
    const auto context = outline->styleContext();
    VSStyle* rowStyle = row(*document, 0)->style().get();
    // The column needs a style of its own that names it as owner, as the pane's name for a column
    // style is taken from the column.
    topic->setStyle(VSStyle::create(context, topic));
    auto storage = std::make_shared<VSStyledTextStorage>(QStringLiteral("text"), outline->baseStyle());
    // Covers the kinds of style an inspector can hand over. The derived ones are held by shared
    // pointers here, so the plain pointers in the table stay valid while it is used.
    const auto selection = std::make_shared<VSTextSelectionStyle>(storage, kit::TextRange(0, 2), "Selected Text");
    const auto header = std::make_shared<TLColumnHeaderCellStyle>(context, topic);
    const auto cell = std::make_shared<TLCellStyle>(context, row(*document, 0), topic);
    const auto filtered = std::make_shared<VSFilteredStyle>(outline->baseStyle(), QSet<const VSStyleAttribute*>{});
    const auto loose = VSStyle::create(context);
    // The number of inspected objects decides between a singular and a plural name, so the table
    // uses one list of each size. For the column case the list still holds row styles; only its
    // size matters there.
    const QList<std::any> one{std::any(rowStyle)};
    const QList<std::any> two{std::any(rowStyle), std::any(row(*document, 1)->style().get())};
    struct Case {
        const char* name;
        std::any object;
        QList<std::any> objects;
        QString expected;
    };
    // Derived styles are cast to VSStyle* because std::any gives back only the exact type it was
    // given. The filtered style is named like the one it filters, here the document's base style.
    // An unowned style, a lone row and an object that is no style give an empty name.
    const std::vector<Case> cases = {
        {"text selection", std::any(static_cast<VSStyle*>(selection.get())), one, "Selected Text"},
        {"several rows", std::any(rowStyle), two, "Selected rows"},
        {"one row", std::any(rowStyle), one, QString()},
        {"several columns", std::any(topic->style().get()), two, "Selected columns"},
        {"one column", std::any(topic->style().get()), one, topic->label() + " Column"},
        {"base style", std::any(outline->baseStyle().get()), two, "Whole Document"},
        {"level style", std::any(outline->levelStyleForDepth(2).get()), one, "Level 2 Rows"},
        {"column header", std::any(static_cast<VSStyle*>(header.get())), one, "Column Title"},
        {"cell", std::any(static_cast<VSStyle*>(cell.get())), one, "Current Cell"},
        {"filtered", std::any(static_cast<VSStyle*>(filtered.get())), one, "Whole Document"},
        {"unnamed", std::any(loose.get()), one, QString()},
        {"no style", std::any(row(*document, 0)), one, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pane->selectionRelativeNameForObject(c.object, c.objects), c.expected) << c.name;
    // The inspector framework asks the window, which asks the pane.
    EXPECT_EQ(VIInspectorRegistry::selectionRelativeNameForObject(document->windowController()->window(),
                                                                  std::any(rowStyle), two),
              QStringLiteral("Selected rows"));
}

TEST_F(TLContentViewControllerTest, FindStartsInTheEditedCellTheTypedNoteOrTheSelectedRow) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")}, false);
    TLContentViewController* pane = paneOf(*document);
    ContentTreeController* tree = pane->treeController();
    TLOutlineView* view = pane->outlineView();
    TLSchema* schema = document->outline()->baseSchema();
    // What a search should begin with: the row, the column, and whether the cell being edited is
    // searched first.
    struct Expected {
        TLItem* row;
        QString column;
        bool editedFirst;
    };
    auto check = [&](const char* name, std::optional<Expected> expected) {
        // Starts as true so that a false result must have been written by the call, also when
        // there is no starting point.
        bool editedFirst = true;
        const std::optional<TLSelection> start = pane->_startingSelectionForFind(&editedFirst);
        // Stops this one check and not the whole test, as an ASSERT in a lambda returns from the
        // lambda. That keeps the values below from being read when there are none.
        ASSERT_EQ(start.has_value(), expected.has_value()) << name;
        if (expected) {
            EXPECT_EQ(start->row(), expected->row) << name;
            EXPECT_EQ(start->column, expected->column) << name;
            EXPECT_EQ(editedFirst, expected->editedFirst) << name;
        } else {
            EXPECT_FALSE(editedFirst) << name;
        }
    };
    check("nothing selected", std::nullopt);
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    // With only a row selected the search starts in the first searched column, which is asked for
    // here and not assumed to be the topic.
    const QList<TLItemTreeColumn*> searched = tree->searchSortedVisibleItemTreeColumns();
    ASSERT_FALSE(searched.isEmpty());
    check("a row selected", Expected{row(*document, 1), searched.first()->column()->identifier(), false});
    // Row 1 is selected when the edit starts in row 0, so the result has to come from the edited
    // cell and not from the earlier selection.
    ASSERT_TRUE(view->editRow(0, view->defaultRowLayout()->outlineColumn()));
    check("editing", Expected{row(*document, 0), schema->outlineColumn()->identifier(), true});
    view->discardEditing();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    ASSERT_TRUE(pane->editNoteAndSelectRange(kit::TextRange(0, 0)));
    settle();
    // The find start depends on the note pane really having the focus, so that is made sure of
    // before the check.
    ASSERT_TRUE(pane->noteTextView()->isOrContainsFirstResponder());
    check("typing a note", Expected{row(*document, 1), schema->noteColumn()->identifier(), true});
}

TEST_F(TLContentViewControllerTest, FocusWaitsForAnAttachmentThatCannotEndItsEdit) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLContentViewController* pane = paneOf(*document);
    ContentTreeController* tree = pane->treeController();
    // Stands in for an attachment being edited. It counts how often it is asked to stop, and the
    // test decides whether it agrees.
    struct Attachment : TLEditingAttachmentCell {
        bool canStop = false;
        int asked = 0;
        bool stopEditing() override {
            ++asked;
            return canStop;
        }
    } attachment;
    pane->outlineView()->setEditingAttachmentCell(&attachment);
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    pane->focus();
    // The attachment is asked before anything else happens. When it refuses, the focus is given up
    // whole: no focused rows, and the attachment stays the one being edited.
    EXPECT_EQ(attachment.asked, 1);
    EXPECT_TRUE(pane->editorState()->focusedItemIDs().isEmpty()) << "nothing changed";
    EXPECT_EQ(pane->outlineView()->editingAttachmentCell(), &attachment);
    attachment.canStop = true;
    // The same request now goes through. The attachment agrees, the outline view forgets it, and
    // the selected row becomes the focused one.
    pane->focus();
    EXPECT_EQ(pane->editorState()->focusedItemIDs(), QStringList{QStringLiteral("row-1")});
    EXPECT_EQ(pane->outlineView()->editingAttachmentCell(), nullptr);

    // The ruler command shows its state and is always there.
    kit::MenuItem ruler(QString(), QStringLiteral("toggleRulerView:"));
    // Like the other toggles, the item gets its mark in validation, so it is validated once before
    // and once after the command.
    EXPECT_TRUE(pane->validateItem(ruler));
    EXPECT_EQ(ruler.state(), kit::ControlState::Off);
    pane->tryToPerform(QStringLiteral("toggleRulerView:"), &ruler);
    EXPECT_TRUE(pane->validateItem(ruler));
    EXPECT_EQ(ruler.state(), kit::ControlState::On);
}

} // namespace
