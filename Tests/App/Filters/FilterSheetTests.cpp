/*
 * Drives the filter sheet through its name field, rule fields, style picker and buttons, and
 * checks what reaches the outline. A sheet is opened through the sidebar tab, the filter bar or
 * the window's filter controller, and ending it changes the stored filters, the rows shown and the
 * undo steps. One test builds sheet controllers directly, with no sheet attached, to check their
 * starting values. Others check the summaries of a filtered outline, the lock that live search
 * puts on expansion, and a rendered picture of the sheet.
 */
#include "App/Filters/FilterSheetController.h"

#include "Tests/App/SaveDocument.h"
#include "Tests/App/Filters/FilterTestSupport.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/FilterBarViewController.h"
#include "App/Filters/FilterEditor.h"
#include "App/Filters/FilterView.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/SidebarFiltersViewController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLUI/TLFilterRules.h"
#include "Frameworks/VeskUI/PerspectiveEditorView.h"
#include "Frameworks/VeskUI/PredicateContainer.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The topics are picked so that one letter tells results apart: "p" occurs in apples, pears and
// plums, "l" in apples and plums only, and "pe" in pears only. Changing them changes the expected
// rows of several tests.
class FilterSheetTest : public DocumentWindowTest {
protected:
    // A failed ASSERT here leaves SetUp at once, and GoogleTest then skips the test body but still
    // runs TearDown. The bodies can therefore use window and filters without checking them again.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("apples"), QStringLiteral("pears"), QStringLiteral("plums")});
        window = document->windowController();
        ASSERT_NE(window, nullptr);
        window->window()->show();
        filters = window->tlContentViewController()->filterController();
        ASSERT_NE(filters, nullptr);
    }
    void TearDown() override {
        // A test can end with its sheet still attached, as the picture test does or as any test
        // does when an ASSERT returns early. Sheet state is reset before the base fixture takes
        // the rest down.
        kit::resetSheetsForTesting();
        DocumentWindowTest::TearDown();
    }

    // The sheet on the document window now.
    FilterSheetController* sheet() const { return filterSheetOn(window); }
    // The leading :: is needed, because inside the class the plain name finds this member, which
    // takes no argument, and hides the free function.
    QStringList shownTopics() const { return ::shownTopics(window); }
    // Predicate and JSON come from the same rows, so what the filter matches agrees with what the
    // sheet displays when it opens the filter. The filter is only stored in the outline; a test
    // that wants it applied must choose it as well.
    TLOutlineFilter::Ptr storeFilter(const QString& name, const PredicateRow& root) {
        PredicateContainer rows;
        rows.setRoot(root);
        auto filter = std::make_shared<TLOutlineFilter>(
            QString(), name, predicateForContainer(*document->outline()->baseSchema(), rows));
        filter->setJson(rows.json());
        document->outline()->addFilter(filter);
        return filter;
    }
    // Types into the rule value that findChild meets, without clearing the field first. A missing
    // field fails the test, but the ASSERT returns only from this helper and the caller runs on.
    void typeRuleValue(FilterSheetController* controller, const QString& text) {
        QLineEdit* value = controller->filterView()->findChild<QLineEdit*>(QStringLiteral("ruleValue"));
        ASSERT_NE(value, nullptr);
        QTest::keyClicks(value, text);
    }

    // Shared ownership keeps the document for the whole test; the two raw pointers below were
    // obtained through it and own nothing.
    std::shared_ptr<TLDocument> document;
    TLWindowController* window = nullptr;
    TLWindowFilterController* filters = nullptr;
};

} // namespace

// Follows one new filter all the way: sidebar tab, sheet, outline, file on disk, second document,
// then undo and redo.
TEST_F(FilterSheetTest, ANewFilterTypedIntoTheSheetIsAppliedSavedAndReadBackWithItsRules) {
    kit::UndoManager* undo = window->undoManager();
    SidebarFiltersViewController tab;
    tab.setWindowController(window);
    tab.loadViewIfNeeded();
    tab.addFilter();
    FilterSheetController* controller = sheet();
    ASSERT_NE(controller, nullptr);
    FilterView* view = controller->filterView();
    EXPECT_TRUE(view->deleteButton()->isHidden()) << "a new filter's sheet never offers deletion";

    // A name still being typed is handed back by "Done".
    QTest::keyClicks(view->editorView()->nameField(), QStringLiteral("With P"));
    // Only the value has to be typed, because a new sheet already starts with one empty rule.
    typeRuleValue(controller, QStringLiteral("p"));
    view->displayStylePicker()->setCurrentIndex(1);
    // Setting the index from code does not make QComboBox emit activated, which it reserves for a
    // user's choice. The signal is emitted by hand so that the pick counts as one.
    emit view->displayStylePicker()->activated(1);
    QTest::mouseClick(view->doneButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(sheet(), nullptr);
    TLOutlineFilter::Ptr added = filters->currentFilter();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name(), QStringLiteral("With P"));
    EXPECT_EQ(added->displayStyle(), FilterDisplayStyle::FlatList);
    // A new sheet starts with this on; picking the flat list switched it off, and the stored
    // filter carries that.
    EXPECT_FALSE(added->summariesIncludeVisibleNodesOnly());
    EXPECT_TRUE(added->json());
    // All three topics contain "p", so no row disappears. That the filter is applied is shown by
    // currentFilter above, not by this list.
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("apples"), QStringLiteral("pears"), QStringLiteral("plums")}));
    EXPECT_EQ(tab.selectedFilter(), added);
    // The open undo group is closed by hand, so the whole addition stands as one finished step
    // before its name is read and it is undone.
    undo->closeEventGroups(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Add Filter"));

    // Saved with the document and read back with the same rows.
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("filters.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    // A second, empty document makes the checks below depend on the file alone and not on objects
    // still in memory.
    auto reread = std::make_shared<TLDocument>();
    kit::Error error;
    ASSERT_TRUE(reread->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline(), &error))
        << qPrintable(error.localizedDescription());
    // The lookup also proves that the identifier survives saving.
    TLOutlineFilter::Ptr read = reread->outline()->filterForIdentifier(added->identifier());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->json(), added->json());
    PredicateContainer original;
    PredicateContainer readBack;
    // Each filter is expanded against the schema of its own document, and then the resulting rows
    // are compared by value.
    setupPredicateContainer(original, added.get(), *document->outline()->baseSchema());
    setupPredicateContainer(readBack, read.get(), *reread->outline()->baseSchema());
    EXPECT_EQ(readBack.root(), original.root());
    // Checks that the predicate read back really works, beyond its JSON being equal: it must agree
    // with a plain text search for "p" on every item.
    for (TLItem* item : reread->outline()->allItems())
        EXPECT_EQ(read->matches(item), item->displayStringForOutlineColumn().contains(u'p'));

    // One undo takes it away, one redo brings it back.
    undo->undo();
    EXPECT_TRUE(document->outline()->filters().isEmpty());
    EXPECT_FALSE(filters->currentFilter());
    // Redo must restore the very same filter object, since the shared pointers are compared and
    // not their contents.
    undo->redo();
    EXPECT_EQ(document->outline()->filterForIdentifier(added->identifier()), added);
}

// An edit replaces the stored filter with a new object under the old identifier, so code that kept
// the old pointer has to look the filter up again.
TEST_F(FilterSheetTest, EditingThroughTheFilterBarKeepsTheIdentifierAndNarrowsTheOutline) {
    auto rule = PredicateRow::rule;
    TLOutlineFilter::Ptr stored = storeFilter(
        QStringLiteral("Fruit"),
        PredicateRow::group(PredicateRow::Match::All,
                            {rule(QStringLiteral("topic"), QStringLiteral("contains"), QStringLiteral("p"))}));
    // "p" lets all three rows through, so the narrowing seen later can only come from the edit.
    filters->filterChooserDidChoose(nullptr, stored);
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("apples"), QStringLiteral("pears"), QStringLiteral("plums")}));

    // The bar is told no filter; it edits the one the window is using, which is why the filter had
    // to be chosen first.
    window->tlContentViewController()->filterBarViewController()->editFilter();
    FilterSheetController* controller = sheet();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->name(), QStringLiteral("Fruit"));
    EXPECT_FALSE(controller->filterView()->deleteButton()->isHidden());
    // The field already holds "p". Whether the letter is appended, giving "pl", or replaces the
    // text, giving "l", apples and plums match and pears does not.
    typeRuleValue(controller, QStringLiteral("l"));
    QTest::mouseClick(controller->filterView()->doneButton(), Qt::LeftButton);
    settle();

    TLOutlineFilter::Ptr edited = filters->currentFilter();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->identifier(), stored->identifier());
    EXPECT_NE(edited, stored);
    EXPECT_EQ(shownTopics(), QStringList({QStringLiteral("apples"), QStringLiteral("plums")}));
    window->undoManager()->closeEventGroups(0);
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Edit Filter"));
}

TEST_F(FilterSheetTest, DeleteFilterEndsTheSheetWithCancelAndTheEditorDeletesWithUndo) {
    TLOutlineFilter::Ptr stored = storeFilter(
        QStringLiteral("Fruit"), PredicateRow::group(PredicateRow::Match::All,
                                                     {PredicateRow::rule(QStringLiteral("topic"),
                                                                         QStringLiteral("contains"),
                                                                         QStringLiteral("p"))}));
    // Opens the sheet on a filter that is stored but not applied, so this test covers deletion
    // alone and not the end of filtering.
    filters->filterChooserShouldEdit(nullptr, stored);
    FilterSheetController* controller = sheet();
    ASSERT_NE(controller, nullptr);
    // A QPointer turns null when its object is destroyed, so it can be tested after the sheet is
    // gone, when the raw pointer would dangle.
    QPointer<FilterSheetController> guarded(controller);
    QTest::mouseClick(controller->filterView()->deleteButton(), Qt::LeftButton);
    // Checked straight after the click, with no event processing in between: the deletion has to
    // be finished by the time the click returns.
    EXPECT_TRUE(document->outline()->filters().isEmpty());
    kit::UndoManager* undo = window->undoManager();
    undo->closeEventGroups(0);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete Filter"));
    // An object passed to deleteLater is destroyed only when its DeferredDelete event is
    // delivered. No event loop runs here, so those events are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guarded) << "the sheet goes once it has ended";

    // Observing starts after the deletion, so only the undo below could raise the count. Undo puts
    // the filter back without reporting it as added by the user.
    int addNotices = 0;
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        UserDidAddFilterNotification, nullptr, [&](const kit::Notification&) { ++addNotices; });
    undo->undo();
    EXPECT_EQ(document->outline()->filterForIdentifier(stored->identifier()), stored);
    EXPECT_EQ(addNotices, 0);

    // Cancel changes nothing.
    filters->filterChooserShouldEdit(nullptr, stored);
    ASSERT_NE(sheet(), nullptr);
    QTest::mouseClick(sheet()->filterView()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(document->outline()->filterForIdentifier(stored->identifier()), stored);
}

TEST_F(FilterSheetTest, TheSheetStartsFromItsFilterAndItsDisplayStyleGovernsTheSummaries) {
    // With existing false the controller gets a null filter, which means a new one: no name, group
    // hierarchy, summaries over visible rows. With it true the values must come from the filter
    // passed in.
    struct Case {
        bool existing;
        QString name;
        FilterDisplayStyle style;
        bool visibleOnly;
    };
    auto filter = std::make_shared<TLOutlineFilter>(QString(), QStringLiteral("Flat"), TLPredicate::truePredicate(),
                                                    FilterDisplayStyle::FlatList, false);
    for (const Case& c : {Case{false, QString(), FilterDisplayStyle::GroupHierarchy, true},
                          Case{true, QStringLiteral("Flat"), FilterDisplayStyle::FlatList, false}}) {
        FilterSheetController controller(c.existing ? filter : nullptr, document);
        EXPECT_EQ(controller.name(), c.name);
        EXPECT_EQ(controller.displayStyle(), c.style);
        EXPECT_EQ(controller.summariesIncludeVisibleNodesOnly(), c.visibleOnly);
        // Both cases begin with the choice disabled, even the new filter on group hierarchy. It
        // becomes available when the style is set to group hierarchy further down.
        EXPECT_FALSE(controller.summariesIncludeVisibleNodesOnlyEnabled());
        // Having an existing filter is not enough to offer deletion; a controller built directly
        // does not allow it, while the sheet opened from the filter bar shows the button.
        EXPECT_FALSE(controller.allowDelete());
        EXPECT_FALSE(controller.didDelete());
        // One empty rule to start from (a predicate the rules cannot show gives one too), which every row passes.
        EXPECT_EQ(controller.predicateContainer()->root().rows.size(), 1);
        for (TLItem* item : document->outline()->allItems())
            EXPECT_TRUE(controller.predicate()->evaluate(item));
    }

    FilterSheetController controller(nullptr, document);
    int changes = 0;
    QObject::connect(&controller, &FilterSheetController::changed, [&] { ++changes; });
    controller.setDisplayStyle(FilterDisplayStyle::FlatList);
    EXPECT_FALSE(controller.summariesIncludeVisibleNodesOnly());
    EXPECT_FALSE(controller.summariesIncludeVisibleNodesOnlyEnabled());
    controller.setDisplayStyle(FilterDisplayStyle::GroupHierarchy);
    EXPECT_FALSE(controller.summariesIncludeVisibleNodesOnly()) << "the group hierarchy leaves them off";
    EXPECT_TRUE(controller.summariesIncludeVisibleNodesOnlyEnabled());
    // Two style changes give exactly two signals, so switching the summaries off along with the
    // first is not announced separately.
    EXPECT_EQ(changes, 2);

    // Outside a sheet nothing ends, but the deletion is still noted.
    controller.deleteFilter();
    EXPECT_TRUE(controller.didDelete());
    // There is no sheet to end, so both calls merely have to return.
    controller.ok();
    controller.cancel();
}

// The parent row "apples" gets the children "plan" with 2 hours and "do" with 5. Over all children
// the total is 7; over the rows the filter shows it is 2, and the two results cannot be confused.
TEST_F(FilterSheetTest, AVisibleOnlyFilterSummarisesTheShownRows) {
    TLSchema* schema = document->outline()->baseSchema();
    TLColumn* hours = schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr,
                                                                   window->editorState());
    TLItem* parent = row(*document, 0);
    for (const auto& [topic, value] : {std::pair{QStringLiteral("plan"), 2.0}, std::pair{QStringLiteral("do"), 5.0}}) {
        TLItem::Ptr child = TLItem::create(schema);
        child->setValueFromDisplayString(topic, schema->outlineColumn());
        child->setValue(value, hours);
        parent->importerAppendChildItem(child);
    }
    // The summary belongs to the window's editor state for the column and not to the schema, so it
    // must be set on the window whose tree is read below.
    window->editorState()->editorStateForColumn(hours)->setSummary(TLSummary::make(TLSummary::Kind::Total));
    auto onlyPlans = std::make_shared<TLOutlineFilter>(
        QString(), QStringLiteral("Plans"),
        TLPredicate::comparison(TLPredicate::KeyKind::Topic, TLPredicate::Operator::Contains, QStringLiteral("plan")),
        FilterDisplayStyle::GroupHierarchy, true);
    document->outline()->addFilter(onlyPlans);
    filters->filterChooserDidChoose(nullptr, onlyPlans);
    ContentTreeController* tree = window->treeController();
    // The parent's own topic does not contain "plan". It still needs a node, as the group above
    // the matching child, or there would be no total to read.
    ASSERT_TRUE(tree->nodeForObject(parent));
    EXPECT_EQ(tree->valueForColumnInNode(tree->nodeForObject(parent), hours).toDouble(), 2.0);
}

// The first call opens the bar and the second, made while the field has the focus, ends the
// search. The typed text stays but must no longer filter rows or lock their expansion.
TEST_F(FilterSheetTest, FindTwiceOverTextLeavesRowsExpandable) {
    LiveSearchViewController* live = window->tlContentViewController()->liveSearchViewController();
    live->loadViewIfNeeded();
    live->startLiveSearch();
    // "pe" matches only pears, so the count of three at the end shows that the search has really
    // stopped narrowing.
    QTest::keyClicks(live->searchField(), QStringLiteral("pe"));
    EXPECT_TRUE(window->editorState()->isExpansionStateLocked());
    live->startLiveSearch();
    EXPECT_FALSE(window->tlContentViewController()->showingLiveSearchBar());
    EXPECT_EQ(live->searchField()->stringValue(), QStringLiteral("pe"));
    EXPECT_FALSE(window->editorState()->isExpansionStateLocked());
    EXPECT_FALSE(filters->searching());
    EXPECT_EQ(shownTopics().size(), 3);
}

TEST_F(FilterSheetTest, PictureOfTheSheetWithTwoRules) {
    // The second rule sits in a nested Any group, so the picture covers indentation as well as
    // plain rules. The document has no other filter, which is why first() below returns this one.
    storeFilter(QStringLiteral("Open plans"),
                PredicateRow::group(PredicateRow::Match::All,
                                    {PredicateRow::rule(QStringLiteral("topic"), QStringLiteral("contains"),
                                                        QStringLiteral("plan")),
                                     PredicateRow::group(PredicateRow::Match::Any,
                                                         {PredicateRow::rule(QStringLiteral("level"),
                                                                             QStringLiteral("<="),
                                                                             QStringLiteral("2"))})}));
    filters->filterChooserShouldEdit(nullptr, document->outline()->filters().first());
    FilterSheetController* controller = sheet();
    ASSERT_NE(controller, nullptr);
    kit::Window* sheetWindow = controller->window();
    // A fixed size keeps the picture's dimensions independent of the sheet's natural size.
    sheetWindow->resize(680, 420);
    sheetWindow->show();
    settle();
    const QImage picture = sheetWindow->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The folder lies under the current working directory and is not removed afterwards, so the
    // picture can be looked at once the run is over.
    const QString folder = QDir::current().filePath(QStringLiteral("FilterSheetTests-output"));
    QDir().mkpath(folder);
    const QString output = QDir(folder).filePath(QStringLiteral("filter-sheet.png"));
    ASSERT_TRUE(picture.save(output));
    std::printf("filter sheet picture: %s\n", qPrintable(output));
    // findChildren searches the whole widget tree, so it counts the top rule and the one inside
    // the nested group.
    EXPECT_EQ(controller->filterView()->findChildren<QLineEdit*>(QStringLiteral("ruleValue")).size(), 2);
}
