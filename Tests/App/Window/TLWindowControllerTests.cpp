/*
 * Drives whole document windows, from making a document and its window controller to closing them,
 * and checks that window, outline and editor state stay in step. The editor state is the shared
 * ground: its changes move the panes, and the window writes focus and pane changes back to it,
 * some at once and some on a later turn of the event loop. Tests therefore call settle() where
 * queued work or deferred deletion has to happen first. Several tests swap or detach the outline
 * or the state and then change it, to prove that the observers moved along or are gone. The last
 * parts cover helper functions for platform windows and the buttons of the document-info bar.
 */
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLScriptingItemTreeController.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskAppKit/VAWindowCascade.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/App/SaveDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScreen>

namespace {

// Adds to the shared window fixture a temporary folder, outlines with known rows and a settle()
// that also carries out deferred deletions. Documents are kept in the base fixture's list, so they
// stay alive until a test clears it.
class TLWindowControllerTest : public DocumentWindowTest {
protected:
    // The base goes first because it sets up what the tests build on. A fatal failure here keeps
    // the test body from running, so tests may use the folder without checking it.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
    }

    using DocumentWindowTest::makeDocument;
    // An untitled outline of `rows` top rows named "row-<index>", in its window.
    std::shared_ptr<TLDocument> makeDocument(int rows = 3) {
        // The rows are added before the window is made, so the window opens on a filled outline.
        // The checks in this function are non-fatal because fatal ones cannot be used where a
        // value is returned.
        auto document = std::make_shared<TLDocument>();
        EXPECT_TRUE(document->initWithType(TLUTI::tloutline()));
        TLOutline* outline = document->outline();
        for (int i = 0; i < rows; ++i)
            outline->rootItem()->importerAppendChildItem(
                TLItem::create(outline->baseSchema(), QStringLiteral("row-%1").arg(i)));
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        return document;
    }
    // The pointer is borrowed: the document lets go of its controller when it is removed, and the
    // pointer must not be followed once events have run after that.
    static TLWindowController* windowOf(const TLDocument& document) { return document.windowController(); }
    // Also frees what was let go of (deferred deletions).
    static void settle() {
        // Order matters: the first call runs queued work, which may ask for deletions. Qt leaves
        // deferred deletions waiting when events are processed outside a running loop, so they are
        // sent by hand afterwards.
        DocumentWindowTest::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
};

// --- The window and its panes ---

TEST_F(TLWindowControllerTest, DocumentWindowHasThreePanesWithTheirLimits) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    ASSERT_TRUE(window);
    kit::SplitViewController* split = window->mainSplitViewController();
    ASSERT_TRUE(split);
    // The order in this list is the order on screen, so each item is compared by position as well
    // as by identity.
    const QList<kit::SplitViewItem*> items = split->splitViewItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0), window->sidebarSplitViewItem());
    EXPECT_EQ(items.at(1), window->contentSplitViewItem());
    EXPECT_EQ(items.at(2), window->inspectorSplitViewItem());
    EXPECT_TRUE(window->sidebarSplitViewItem()->canCollapse());
    EXPECT_TRUE(window->sidebarSplitViewItem()->canCollapseFromWindowResize());
    EXPECT_EQ(window->contentSplitViewItem()->minimumThickness(), 215);
    // An equal minimum and maximum give the inspector a fixed width: it can be collapsed but not
    // dragged wider.
    EXPECT_EQ(window->inspectorSplitViewItem()->minimumThickness(), 257);
    EXPECT_EQ(window->inspectorSplitViewItem()->maximumThickness(), 257);
    EXPECT_TRUE(window->inspectorSplitViewItem()->canCollapse());

    ASSERT_TRUE(window->tlContentViewController());
    // Each pane's controller has to find its way back to this window controller; without the link
    // it could not reach the document's state.
    EXPECT_EQ(window->tlContentViewController()->parentWindowController(), window);
    ASSERT_TRUE(window->treeController());
    EXPECT_EQ(window->outline(), document->outline());
    EXPECT_EQ(window->sidebarViewController()->parentWindowController(), window);
    EXPECT_EQ(window->inspectorViewController()->windowController(), window);
    EXPECT_TRUE(window->inspectorRegistry());
    EXPECT_TRUE(window->filterChooserDelegate());
    EXPECT_TRUE(window->hasAppliedSupportedFeatures());
}

TEST_F(TLWindowControllerTest, InstantiationEditorStateIsAdoptedOnlyInsideTheBlock) {
    // The scene has to be known to the registry before it can be loaded by name.
    TLWindowController::registerDocumentWindowScene();
    auto given = std::make_shared<TLEditorState>();
    std::unique_ptr<TLWindowController> inside;
    // The registry creates the controller itself, so no state can be passed to a constructor. The
    // state is offered through a static slot instead, filled while the block runs and empty again
    // afterwards.
    TLWindowController::withInstantiationEditorState(given, [&] {
        // The registry hands back a plain pointer and the test takes ownership of it.
        inside.reset(kit::SceneRegistry::shared().loadSceneAs<TLWindowController*>(
            TLWindowController::documentWindowSceneName()));
    });
    ASSERT_TRUE(inside);
    // The addresses are compared, so the controller must hold the very state that was given and
    // not a copy.
    EXPECT_EQ(inside->editorState(), given.get());
    EXPECT_FALSE(TLWindowController::instantiationEditorState());

    // Loaded outside the block, the same scene gets a fresh state of its own with no focus.
    std::unique_ptr<TLWindowController> outside(
        kit::SceneRegistry::shared().loadSceneAs<TLWindowController*>(TLWindowController::documentWindowSceneName()));
    ASSERT_TRUE(outside);
    ASSERT_TRUE(outside->editorState());
    EXPECT_NE(outside->editorState(), given.get());
    EXPECT_TRUE(outside->editorState()->focusedItemIDs().isEmpty());
    // No editor state set yet means no tree controller either.
    EXPECT_FALSE(outside->treeController());
}

// The controller may remember its sidebar but must not trust that memory once the pane is gone; it
// has to search the split view again and adopt what it finds.
TEST_F(TLWindowControllerTest, SidebarIsLookedUpAgainAfterItWasFreed) {
    TLWindowController window;
    // The result is dropped because the call is made for its effect: it comes before the panes are
    // asked for.
    window.window();
    TLSidebarViewController* first = window.sidebarViewController();
    ASSERT_TRUE(first);
    kit::SplitViewController* split = window.mainSplitViewController();
    auto* replacement = new TLSidebarViewController;
    // The replacement goes in at position 0 before the old pane is taken out, so the split view is
    // not left without a sidebar in between.
    split->insertSplitViewItem(kit::SplitViewItem::splitViewItemWithViewController(replacement), 0);
    split->removeSplitViewItem(split->splitViewItemForViewController(first));
    settle(); // the removed pane is freed
    EXPECT_EQ(window.sidebarViewController(), replacement);
    EXPECT_EQ(replacement->parentWindowController(), &window);
}

// Making the window has applied the features once already, so the calls below are the second and
// third time. Each must reuse the panes and the toolbar; comparing the toolbar's address catches
// one that was rebuilt to look the same.
TEST_F(TLWindowControllerTest, ApplyingFeaturesTwiceAddsNoPaneAndKeepsTheToolbar) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    kit::Toolbar* toolbar = window->toolbar();
    ASSERT_TRUE(toolbar);
    window->updateForSupportedFeatures(document->outline()->supportedFeatures().get());
    window->updateForSupportedFeatures(document->outline()->supportedFeatures().get());
    EXPECT_EQ(window->mainSplitViewController()->splitViewItems().size(), 3);
    EXPECT_EQ(window->toolbar(), toolbar);
    EXPECT_EQ(window->currentToolbarConfigurationName(), QStringLiteral("Tandrel"));
}

// Filtering stays on for as long as the outline's features allow filters. When they stop doing so,
// both the flag and the filter itself have to go, or rows would stay hidden with no way to bring
// them back.
TEST_F(TLWindowControllerTest, FeaturesWithoutFiltersCancelTheFilter) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    auto* filters = window->tlContentViewController()->filterController();
    ASSERT_TRUE(filters);
    TLOutlineFilter::Ptr filter = TLWindowFilterController::filterWithSearchString(
        QStringLiteral("plan"), TLSearchScopeEntireDocument, nullptr, FilterDisplayStyle::FlatList);
    ASSERT_TRUE(filter);
    filters->setCurrentFilter(filter);
    filters->setFiltering(true);
    // First a round with features that do support filters, to show that merely applying features
    // does not end the filtering.
    window->updateForSupportedFeatures(document->outline()->supportedFeatures().get());
    EXPECT_TRUE(filters->filtering()) << "the native features keep filters";
    auto withoutFilters = TLOutlineSupportedFeatures::tloutlineSupportedFeatures();
    withoutFilters->setSupportsFilters(false);
    window->updateForSupportedFeatures(withoutFilters.get());
    EXPECT_FALSE(filters->filtering());
    EXPECT_FALSE(filters->currentFilter());
}

// The choice of tabs is a static function of the full list and the features, so it is tested here
// without a window.
TEST_F(TLWindowControllerTest, InspectorTabsFollowTheFeatures) {
    const QStringList all{TLSelectionInspectorTabIdentifier, TLDocumentInspectorTabIdentifier,
                          TLOPMLDocumentInspectorTabIdentifier, TLJavaScriptInspectorTabIdentifier,
                          QStringLiteral("org.example.inspector.other")};
    auto native = TLOutlineSupportedFeatures::tloutlineSupportedFeatures();
    // Switches that matter to a case are set by hand. For the native set one is turned off, and
    // the three tabs expected of it rest on what that set supports by itself.
    native->setSupportsOPMLDocumentInspection(false);
    auto opml = TLOutlineSupportedFeatures::opmlSupportedFeatures();
    opml->setSupportsSelectionInspection(false);
    opml->setSupportsDocumentInspection(false);
    opml->setSupportsOPMLDocumentInspection(true);
    opml->setSupportsJavaScriptInspection(false);
    // A null feature set means no restriction at all, so even the foreign tab stays. With a set
    // present, a tab is kept if it is known and supported, which drops the foreign one in both
    // other cases. The order of the full list is kept.
    struct Case {
        const char* name;
        const TLOutlineSupportedFeatures* features;
        QStringList expected;
    } cases[] = {
        {"no features: every tab", nullptr, all},
        {"native: the known tabs it supports, a foreign one dropped",
         native.get(),
         {TLSelectionInspectorTabIdentifier, TLDocumentInspectorTabIdentifier, TLJavaScriptInspectorTabIdentifier}},
        {"OPML: only its own tab", opml.get(), {TLOPMLDocumentInspectorTabIdentifier}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLWindowController::enabledInspectorTabIdentifiers(all, c.features), c.expected) << c.name;
}

// The same rule, now seen through a real inspector of the window.
TEST_F(TLWindowControllerTest, WindowInspectorsEnableTheOutlinesTabs) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    ASSERT_TRUE(window->inspectorRegistry());
    ASSERT_FALSE(window->inspectorRegistry()->controllers().empty());
    VIInspectorController* inspector = window->inspectorRegistry()->controllers().front();
    inspector->setAllTabIdentifiers({TLSelectionInspectorTabIdentifier, TLOPMLDocumentInspectorTabIdentifier,
                                     QStringLiteral("org.example.inspector.other")});
    // The features change after the window was built, so the tabs are brought up to date by an
    // explicit call.
    document->outline()->setSupportedFeatures(TLOutlineSupportedFeatures::opmlSupportedFeatures());
    window->updateInspectorTabs();
    EXPECT_EQ(inspector->enabledTabIdentifiers(),
              TLWindowController::enabledInspectorTabIdentifiers(inspector->allTabIdentifiers(),
                                                                 document->outline()->supportedFeatures().get()));
    // The expected list above comes from the function under test, so this check on the foreign tab
    // stands on its own.
    EXPECT_FALSE(inspector->enabledTabIdentifiers().contains(QStringLiteral("org.example.inspector.other")));
}

// --- Observation ---

TEST_F(TLWindowControllerTest, EditorStateDrivesThePanes) {
    // Each change to the state is followed at once by a look at the pane, with no settle() in
    // between: the window must react while the setter is running.
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    TLEditorState* state = window->editorState();
    state->setSidebarVisible(false);
    EXPECT_TRUE(window->sidebarSplitViewItem()->isCollapsed());
    EXPECT_EQ(window->sidebarWidth(), 0u) << "a collapsed sidebar has no width";
    state->setSidebarVisible(true);
    EXPECT_FALSE(window->sidebarSplitViewItem()->isCollapsed());
    state->setInspectorSidebarVisible(true);
    EXPECT_FALSE(window->inspectorSplitViewItem()->isCollapsed());
    state->setInspectorSidebarVisible(false);
    EXPECT_TRUE(window->inspectorSplitViewItem()->isCollapsed());
    state->setToolbarVisible(false);
    EXPECT_FALSE(window->toolbar()->isVisible());

    // Each zoom item carries its level as a double, and the state's scale is widened from float in
    // the same way, so the two compare equal without rounding trouble. The matching item is then
    // found by its value, not by its title.
    kit::PopUpButton zoom;
    for (float level : TLWindowController::zoomLevels())
        zoom.addItemWithTitle(QString::number(level))->setRepresentedObject(double(level));
    window->setScalePopUpButton(&zoom);
    state->setScaleForMac(double(2.0f));
    EXPECT_EQ(zoom.indexOfSelectedItem(), TLWindowController::zoomLevels().indexOf(2.0f));
}

TEST_F(TLWindowControllerTest, ReplacedEditorStateTakesItsObserversAlong) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    // A shared pointer keeps the old state alive after the window has let go of it, so it can
    // still be changed to see whether anyone listens.
    std::shared_ptr<TLEditorState> old = window->sharedEditorState();
    auto replacement = std::make_shared<TLEditorState>(document->undoManager());
    window->setEditorState(replacement);
    EXPECT_EQ(window->editorState(), replacement.get());
    // Clears the mark first, so that a change left from setting up or swapping the state cannot
    // pass for one that was heard later.
    window->clearMetadataChanges();
    old->setNoteHeight(80);
    old->setSidebarVisible(false);
    EXPECT_FALSE(window->hasUnsavedMetadata()) << "the old state is no longer heard";
    EXPECT_FALSE(window->sidebarSplitViewItem()->isCollapsed());
    // The same note height as before, now set on the state in force: it must leave the mark that
    // the old state could not.
    replacement->setNoteHeight(80);
    EXPECT_TRUE(window->hasUnsavedMetadata());
    replacement->setSidebarVisible(false);
    EXPECT_TRUE(window->sidebarSplitViewItem()->isCollapsed());
}

// Starting twice must not register twice, or each change would be handled double; stopping twice
// must not fail or upset the next start.
TEST_F(TLWindowControllerTest, StartingAndStoppingObservationsTwiceIsHarmless) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // Counted while the window is observing already, so the four starts below must leave the
    // number as it is.
    const int observing = center.observerCount();
    window->_startObservingDocumentNotifications();
    window->_startObservingOutlineNotifications();
    window->_startObservingEditorStateNotifications();
    window->_startObservingWindowAppearance();
    EXPECT_EQ(center.observerCount(), observing);

    // After two stops a single start must be enough. If the stops were counted, the window would
    // still be deaf to the sidebar change that follows.
    window->_stopObservingEditorStateNotifications();
    window->_stopObservingEditorStateNotifications();
    EXPECT_FALSE(window->isObservingEditorState());
    window->_startObservingEditorStateNotifications();
    window->editorState()->setSidebarVisible(false);
    EXPECT_TRUE(window->sidebarSplitViewItem()->isCollapsed()) << "each key is handled once";

    window->_stopObservingWindowAppearance();
    window->_stopObservingWindowAppearance();
    EXPECT_FALSE(window->isObservingWindowAppearance());
}

// Reading a file into the same book swaps the outline object while the window stays open. Whatever
// was built on the old outline, such as the tree controllers and the observers, has to move to the
// new one.
TEST_F(TLWindowControllerTest, ReplacingTheOutlineKeepsTheWindowLive) {
    auto document = makeDocument();
    const QString file = folder->filePath(QStringLiteral("Replaced.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    TLWindowController* window = windowOf(*document);
    // After the read this pointer is compared but not followed, since the old outline may be gone
    // by then.
    TLOutline* before = document->outline();
    // The scripting tree is asked for before the swap so that one exists for the old outline;
    // otherwise a later request would get a new one in any case and prove nothing.
    ASSERT_TRUE(window->scriptTreeController());
    EXPECT_EQ(window->scriptTreeController()->outline(), before);

    ASSERT_TRUE(document->book()->readFromURL(QUrl::fromLocalFile(file), TLUTI::tloutline(), nullptr, nullptr, nullptr,
                                              nullptr));
    ASSERT_NE(document->outline(), before);
    EXPECT_FALSE(window->outlineInvalid());
    EXPECT_TRUE(window->isObservingOutline());
    EXPECT_TRUE(window->isObservingEditorState());
    ASSERT_TRUE(window->treeController());
    EXPECT_EQ(window->treeController()->outline(), document->outline());
    ASSERT_TRUE(window->scriptTreeController());
    EXPECT_EQ(window->scriptTreeController()->outline(), document->outline()) << "made anew for the new outline";

    window->editorState()->setSidebarVisible(false);
    EXPECT_TRUE(window->sidebarSplitViewItem()->isCollapsed()) << "the window still follows its editor state";
}

// A revert has two halves: the first cuts the window off from its data, the second connects it
// again. The second half has to run after a failed revert too, or the window would stay dead.
TEST_F(TLWindowControllerTest, RevertKeepsTheWindowLiveWhetherItSucceedsOrFails) {
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "succeeded" : "failed");
        auto document = makeDocument();
        TLWindowController* window = windowOf(*document);
        // Compared just in the failing round, where the window must go back to the state it had
        // before.
        TLEditorState* previous = window->editorState();
        // From here until the second half the window holds an outline it must not touch, so it
        // stops observing and gives up its tree controller.
        window->prepareToRevert();
        EXPECT_TRUE(window->outlineInvalid());
        EXPECT_FALSE(window->isObservingDocument());
        EXPECT_FALSE(window->isObservingEditorState());
        EXPECT_FALSE(window->treeController());

        auto replacement = std::make_shared<TLEditorState>();
        // A replacement is offered in both rounds but taken up when the revert succeeded; after a
        // failure it is ignored.
        window->revertSucceeded(succeeds, replacement);
        EXPECT_EQ(window->editorState(), succeeds ? replacement.get() : previous);
        EXPECT_FALSE(window->outlineInvalid());
        EXPECT_TRUE(window->isObservingDocument());
        EXPECT_TRUE(window->isObservingOutline());
        EXPECT_TRUE(window->isObservingEditorState());
        EXPECT_TRUE(window->treeController());

        // Moved both ways, since a sidebar that was merely stuck in one position would pass a
        // single check.
        window->editorState()->setSidebarVisible(false);
        EXPECT_TRUE(window->sidebarSplitViewItem()->isCollapsed());
        window->editorState()->setSidebarVisible(true);
        EXPECT_FALSE(window->sidebarSplitViewItem()->isCollapsed());
        // Connecting again may leave a mark of its own, so it is cleared before the change that
        // has to set it.
        window->clearMetadataChanges();
        window->editorState()->setNoteHeight(120);
        EXPECT_TRUE(window->hasUnsavedMetadata()) << "editor changes of the state in force are heard";
    }
}

// Follows a controller from removal to its deletion and then the document to its end, looking for
// observers left over at each stage. One left behind would be called with a dead window.
TEST_F(TLWindowControllerTest, DetachingLeavesNoObserverBehind) {
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // Taken before the document exists, so that the count at the end must come back to the same
    // number.
    const int baseline = center.observerCount();
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    // A QPointer turns null when its object is destroyed, which lets the test watch the deletion
    // without owning the controller. The shared state, in turn, outlives the window so its
    // observers can be looked at.
    QPointer<TLWindowController> watched(window);
    std::shared_ptr<TLEditorState> state = window->sharedEditorState();
    // Removal detaches the controller at once but deletes it later, so the plain pointer can be
    // used for the checks up to settle() and not after it.
    document->removeWindowController(window);
    EXPECT_FALSE(window->book());
    EXPECT_FALSE(window->isObservingDocument());
    EXPECT_FALSE(window->isObservingOutline());
    EXPECT_FALSE(window->isObservingEditorState());
    EXPECT_FALSE(document->book()->hasObservers());
    EXPECT_FALSE(window->inspectorRegistry());
    EXPECT_TRUE(window->mainSplitViewController()->splitViewItems().isEmpty());
    EXPECT_TRUE(window->isClosing());
    settle(); // the document lets go of the controller it made
    EXPECT_FALSE(watched);
    EXPECT_FALSE(state->hasObservers());
    // The document is closed, then both of its owners, the fixture's list and the local pointer,
    // are dropped. With either one left the document would live on and its observers would spoil
    // the final count.
    document->close();
    documents.clear();
    document.reset();
    settle();
    EXPECT_EQ(center.observerCount(), baseline);
}

// --- Focus ---

TEST_F(TLWindowControllerTest, FocusingWritesTheEditorStateOnlyWhenItChanges) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    // Counts the notices for this window's editor state alone, so the checks can tell a real
    // change from a write that altered nothing.
    int focusNotices = 0;
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        TLEditorStateFocusedItemIDsDidChangeNotification, window->editorState(),
        [&](const kit::Notification&) { ++focusNotices; });

    window->setFocusItems({row(*document, 0), row(*document, 1)});
    // Compared as sets because the order of the IDs is not part of the promise. The string given
    // to a row when it was created serves as its ID.
    EXPECT_EQ(
        QSet<QString>(window->editorState()->focusedItemIDs().cbegin(), window->editorState()->focusedItemIDs().cend()),
        (QSet<QString>{QStringLiteral("row-0"), QStringLiteral("row-1")}));
    EXPECT_EQ(focusNotices, 1);
    window->setFocusItems({row(*document, 1), row(*document, 0)});
    EXPECT_EQ(focusNotices, 1) << "the same rows in another order change nothing";
    EXPECT_EQ(window->focusItems().size(), 2);

    // Widening follows the tree controller's focus, which the tree takes from its own focusing.
    ContentTreeController* tree = window->treeController();
    ASSERT_TRUE(tree);
    tree->focusOnItems({row(*document, 0)});
    // Focusing through the tree may post notices of its own, so the count is read anew and later
    // checks compare against it.
    const int focusedOnFirst = focusNotices;
    EXPECT_TRUE(window->isItemVisibleInFocus(row(*document, 0)));
    EXPECT_FALSE(window->isItemVisibleInFocus(row(*document, 2)));
    window->refocusForItem(row(*document, 0));
    EXPECT_EQ(focusNotices, focusedOnFirst) << "a row inside the focus needs no refocus";
    // Row 2 lies outside the focus on row 0, so the focus is widened to both rows instead of
    // jumping to row 2 alone.
    window->refocusForItem(row(*document, 2));
    EXPECT_EQ(
        QSet<QString>(window->editorState()->focusedItemIDs().cbegin(), window->editorState()->focusedItemIDs().cend()),
        (QSet<QString>{QStringLiteral("row-0"), QStringLiteral("row-2")}))
        << "the row joins the focused top rows";

    // The tree and the editor state each hold a focus, and both are emptied before the case of an
    // unfocused window is tried.
    tree->unfocus();
    window->setFocusItems({});
    EXPECT_TRUE(window->editorState()->focusedItemIDs().isEmpty());
    const int unfocused = focusNotices;
    window->refocusForItem(row(*document, 2));
    EXPECT_EQ(focusNotices, unfocused) << "an unfocused window shows every row already";
}

// Focus, selection and the state of both side panes are written with the document and must come
// back in a new window made from the file.
TEST_F(TLWindowControllerTest, FocusAndPaneStateSurviveSaveAndReopen) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    window->setFocusItems({row(*document, 1)});
    ASSERT_TRUE(window->treeController());
    // The tree selects nodes, not rows, so the row is first turned into its node.
    window->treeController()->setSelectedNodes({window->treeController()->nodeForObject(row(*document, 1))});
    window->editorState()->setSidebarVisible(false);
    window->editorState()->setInspectorSidebarVisible(true);
    const QString file = folder->filePath(QStringLiteral("Kept.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());

    auto reopened = reopen(file);
    TLWindowController* again = windowOf(*reopened);
    ASSERT_TRUE(again);
    // Makes sure that the checks below read a new controller and not the one whose state was just
    // set.
    ASSERT_NE(again, window);
    EXPECT_EQ(again->editorState()->focusedItemIDs(), QStringList{QStringLiteral("row-1")});
    // The reopened document has row objects of its own, so the focus is matched against its row 1,
    // which was found again by ID.
    EXPECT_EQ(again->focusItems(), QList<TLItem*>{row(*reopened, 1)});
    ASSERT_TRUE(again->treeController());
    ASSERT_EQ(again->treeController()->selectedNodes().size(), 1);
    EXPECT_EQ(again->treeController()->selectedNodes().first()->directlyRepresentedObject(), row(*reopened, 1));
    EXPECT_TRUE(again->sidebarSplitViewItem()->isCollapsed());
    EXPECT_FALSE(again->inspectorSplitViewItem()->isCollapsed());
}

// --- Window state ---

TEST_F(TLWindowControllerTest, MetadataMarkFollowsTheDocumentsEditedState) {
    // Setting the window's edited state carries the metadata mark with it both ways. A document
    // that counts as saved has no unsaved metadata, even if a change was reported explicitly just
    // before.
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    window->clearMetadataChanges();
    window->setDocumentEdited(true);
    EXPECT_TRUE(window->hasUnsavedMetadata());
    window->metadataChanged();
    EXPECT_TRUE(window->hasUnsavedMetadata());
    window->setDocumentEdited(false);
    EXPECT_FALSE(window->hasUnsavedMetadata());
    EXPECT_EQ(window->undoManager(), document->undoManager());
    // Text editing shares the document's undo manager, also when no text view is named, so typing
    // and outline changes undo in one sequence.
    EXPECT_EQ(window->undoManagerForTextView(nullptr), document->undoManager());
}

// Toggling moves the pane first; the editor state is brought into line afterwards by one queued
// save, however many toggles came before it.
TEST_F(TLWindowControllerTest, TogglingAPaneSavesTheSplitStateOnALaterTurn) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    // The toggle flips whatever is there, so the test depends on starting with a visible sidebar.
    ASSERT_TRUE(window->editorState()->sidebarVisible());
    // As the View menu sends them.
    ASSERT_TRUE(window->tryToPerform(QStringLiteral("toggleSidebarVisibility:"), nullptr));
    ASSERT_TRUE(window->tryToPerform(QStringLiteral("toggleInspectorPanel:"), nullptr));
    EXPECT_TRUE(window->pendingSaveSplitViewState()) << "one save is queued for both";
    EXPECT_TRUE(window->editorState()->sidebarVisible()) << "not saved yet";
    settle();
    EXPECT_FALSE(window->pendingSaveSplitViewState());
    EXPECT_FALSE(window->editorState()->sidebarVisible());
    EXPECT_TRUE(window->editorState()->isInspectorSidebarVisible());
    // Saving writes to the state, and the state in turn drives the panes. This makes sure that the
    // round trip does not open the sidebar again.
    EXPECT_TRUE(window->sidebarSplitViewItem()->isCollapsed()) << "the saved state agrees with the window";
}

// In full screen the panes are shown and hidden for the moment, and a preview cannot be edited; in
// both cases the request to save must be turned down and queue nothing.
TEST_F(TLWindowControllerTest, SplitStateIsNotSavedInFullScreenOrForAPreview) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    window->setInFullScreen(true);
    EXPECT_TRUE(window->sidebarSplitViewItem()->isSpringLoaded());
    // The pane is collapsed directly, past the editor state, so that a save would have something
    // to write: a sidebar no longer visible.
    window->sidebarSplitViewItem()->setCollapsed(true);
    window->_saveSplitViewStateWhenIdle();
    EXPECT_FALSE(window->pendingSaveSplitViewState());
    // Events are run although nothing should be queued, so that a save arriving late would show in
    // the next check.
    settle();
    EXPECT_TRUE(window->editorState()->sidebarVisible()) << "full screen leaves the saved panes alone";
    window->setInFullScreen(false);

    const QString file = folder->filePath(QStringLiteral("Preview.tloutline"));
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto preview = std::make_shared<TLDocument>();
    // A preview is read from a real file. The outline it gives is not editable, which is what
    // tells it from an ordinary document here.
    ASSERT_TRUE(
        preview->initWithContentsOfURLForPreviewGeneration(QUrl::fromLocalFile(file), TLUTI::tloutline(), true));
    controller->addDocument(preview);
    documents.push_back(preview);
    preview->makeWindowControllers();
    TLWindowController* previewWindow = windowOf(*preview);
    ASSERT_TRUE(previewWindow);
    EXPECT_FALSE(preview->outline()->isEditable());
    previewWindow->_saveSplitViewStateWhenIdle();
    EXPECT_FALSE(previewWindow->pendingSaveSplitViewState());
}

TEST_F(TLWindowControllerTest, FrameIsRestoredFromTheEditorState) {
    // The cascade is shared by all windows and remembers where the last one went. Without the
    // reset, the position would depend on the tests that ran before.
    VAWindowCascade::sharedInstance().reset();
    auto document = makeDocument();
    kit::Window* host = windowOf(*document)->window();
    const QRect visible = host->screen()->availableGeometry();
    // The first window goes 15 percent in from the left and 5 percent down from the top of the
    // usable screen area: on a screen of 1000 by 800 starting at (0, 0), that is (150, 40).
    const QPoint expected(visible.left() + qRound(visible.width() * 0.15),
                          visible.top() + qRound(visible.height() * 0.05));
    EXPECT_EQ(host->frame().topLeft(), expected);
    EXPECT_GE(host->frame().width(), 215) << "a state without a stored size keeps a usable window";

    VAWindowCascade::sharedInstance().reset();
    TLWindowController::withInstantiationEditorState(nullptr, [] {}); // no slot left behind
    auto sized = std::make_shared<TLEditorState>();
    // The stored size covers the content pane alone. The sidebar is added when visible, while the
    // hidden inspector adds nothing, so the window has to come out wider than 500.
    sized->setPreferredContentSize(QSizeF(500, 300));
    sized->setSidebarVisible(true);
    sized->setSidebarWidth(120);
    sized->setInspectorSidebarVisible(false);
    TLWindowController::registerDocumentWindowScene();
    std::unique_ptr<TLWindowController> window;
    // The state is in the slot while the window is built, so the first layout can already use it.
    TLWindowController::withInstantiationEditorState(sized, [&] {
        window.reset(kit::SceneRegistry::shared().loadSceneAs<TLWindowController*>(
            TLWindowController::documentWindowSceneName()));
    });
    ASSERT_TRUE(window);
    // The sum is the content, one divider and the sidebar raised from 120 to its least width: 500
    // + 150, plus the thickness of the divider. With a divider of 1 that makes 651.
    const int content = window->window()->contentLayoutRect().width();
    EXPECT_EQ(content, 500 + window->mainSplitViewController()->dividerThickness() + 150)
        << "a narrow stored sidebar restores as 150 points";
}

// A width of 0 counts as not stored and becomes 220. Other widths below 150 are raised to 150, so
// 120 gives 150, and from 150 upwards they are kept.
TEST_F(TLWindowControllerTest, StoredSidebarWidthIsNormalised) {
    TLWindowController window;
    struct Case {
        double stored;
        unsigned normalised;
    } cases[] = {{0, 220}, {120, 150}, {150, 150}, {300, 300}};
    for (const Case& c : cases) {
        window.editorState()->setSidebarWidth(c.stored);
        EXPECT_EQ(window._normalizedSidebarWidthFromEditorState(), c.normalised) << c.stored;
    }
}

TEST_F(TLWindowControllerTest, ClosingPostsWillCloseOnce) {
    auto document = makeDocument();
    TLWindowController* window = windowOf(*document);
    // Counted instead of flagged, because listeners that clean up on this notice would do so twice
    // if it were posted twice.
    int posts = 0;
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        TLWindowControllerWillCloseNotification, window, [&](const kit::Notification&) { ++posts; });
    window->close();
    EXPECT_EQ(posts, 1);
}

// The document is put together by hand, not by makeDocument(), since the load flags have to be in
// place before the window is made.
TEST_F(TLWindowControllerTest, NewerVersionAlertIsShownOnceTheWindowIsAttached) {
    auto document = std::make_shared<TLDocument>();
    ASSERT_TRUE(document->initWithType(TLUTI::tloutline()));
    document->outline()->setOnLoadNewerVersion(true);
    QVariantMap reason{{QStringLiteral("TLModificationReasonTitle"), QStringLiteral("Fixed")},
                       {QStringLiteral("TLModificationReasonDescription"), QStringLiteral("Rows were mended.")}};
    // Both reasons for an alert are set at once, to see which one wins.
    document->outline()->setWasModifiedOnLoad(true);
    document->outline()->setOnLoadModificationReason(reason);
    controller->addDocument(document);
    documents.push_back(document);
    document->makeWindowControllers();
    EXPECT_TRUE(responder.presentations().isEmpty()) << "the alert waits for the attachment to finish";
    // Two steps are needed: the first runs the queued work that presents the alert, the second
    // lets the responder deal with it.
    settle();
    responder.settle();
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("Newer Document Version"));
    // The stored reason would have been used up by the other alert, so finding it unchanged shows
    // that this one was not shown.
    EXPECT_EQ(document->outline()->onLoadModificationReason(), reason) << "only the newer-version alert shows";
}

// --- Platform extensions ---

class DerivedSidebar : public TLSidebarViewController {};

// The match is on the exact class. DerivedSidebar is a sidebar by inheritance, and a lookup by
// cast would find it under its base's name; here that lookup has to come back empty.
TEST(WindowTLExtensionsTest, ViewControllerOfClassMatchesTheExactClass) {
    kit::SplitViewController split;
    auto* derived = new DerivedSidebar;
    auto* content = new TLContentViewController;
    split.addSplitViewItem(kit::SplitViewItem::splitViewItemWithViewController(derived));
    split.addSplitViewItem(kit::SplitViewItem::splitViewItemWithViewController(content));
    EXPECT_EQ(viewControllerOfClass<TLSidebarViewController>(split), nullptr);
    EXPECT_EQ(viewControllerOfClass<DerivedSidebar>(split), derived);
    EXPECT_EQ(viewControllerOfClass<TLContentViewController>(split), content);
}

// Segments 1 and 2 share the tag 5, so each helper that takes a tag must act on segment 1 and
// leave segment 2 alone. An unknown tag, or a control with nothing selected, gives TLNotFound.
TEST(WindowTLExtensionsTest, SegmentsAreAddressedByTheFirstSegmentWithTheTag) {
    kit::SegmentedControl control;
    control.setSegmentCount(3);
    control.setTagForSegment(7, 0);
    control.setTagForSegment(5, 1);
    control.setTagForSegment(5, 2);
    EXPECT_EQ(tl_segmentForTag(control, 5), 1);
    EXPECT_EQ(tl_segmentForTag(control, 9), TLNotFound);
    EXPECT_EQ(tl_selectedTag(control), TLNotFound);
    tl_setSelectedForTag(control, true, 5);
    EXPECT_TRUE(control.isSelectedForSegment(1));
    EXPECT_FALSE(control.isSelectedForSegment(2));
    EXPECT_TRUE(tl_selectedForTag(control, 5));
    EXPECT_EQ(tl_selectedTag(control), 5);
    tl_setToolTipForTag(control, QStringLiteral("Bold"), 5);
    EXPECT_EQ(control.toolTipForSegment(1), QStringLiteral("Bold"));
    EXPECT_TRUE(control.toolTipForSegment(2).isEmpty());
    tl_setSelectedForTag(control, true, 9); // no such tag: nothing
    EXPECT_FALSE(tl_selectedForTag(control, 9));
    EXPECT_EQ(tl_menuForTag(control, 9), nullptr);
    // Clears the selection made through the tag, so the segment has to be off again although no
    // tag is named.
    tl_deselectAll(control);
    EXPECT_FALSE(control.isSelectedForSegment(1));
}

// Adding compares by identity, so adding the same accessory twice leaves a single one. Removing
// one that was not added must not take out another in its place.
TEST(WindowTLExtensionsTest, AccessoriesAreShownOnceAndRemovedOnlyWhenShown) {
    kit::Window window;
    kit::ViewController accessory;
    kit::ViewController other;
    EXPECT_EQ(screenMode(window), TLWindowScreenModeNormal);
    showAccessoryViewController(window, &accessory);
    showAccessoryViewController(window, &accessory);
    EXPECT_EQ(window.titlebarAccessoryViewControllers().size(), 1);
    EXPECT_TRUE(accessoryViewControllerIsShowing(window, &accessory));
    EXPECT_EQ(indexOfAccessoryViewController(window, &other), TLNotFound);
    removeAccessoryViewController(window, &other);
    EXPECT_EQ(window.titlebarAccessoryViewControllers().size(), 1);
    removeAccessoryViewController(window, &accessory);
    EXPECT_FALSE(accessoryViewControllerIsShowing(window, &accessory));
}

} // namespace

// --- The document-info bar's buttons ---

class TLWindowControllerInfoBarTest : public TLWindowControllerTest {
protected:
    // Makes an empty document of the given type with its window, for types that differ in the info
    // bar they show. Events are run before it returns, so the bar has been settled when the caller
    // looks.
    std::shared_ptr<TLDocument> makeDocumentOfType(const QString& type) {
        auto document = std::make_shared<TLDocument>();
        EXPECT_TRUE(document->initWithType(type));
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        settle();
        return document;
    }
    static bool barShown(const TLDocument& document) {
        return document.windowController()->tlContentViewController()->showingDocumentInfoBar();
    }
    // Sends the action by name, as a button would. The result tells whether something took the
    // action, not whether what it set off was carried through.
    static bool press(const TLDocument& document, const QString& action) {
        return document.windowController()->tryToPerform(action, nullptr);
    }
};

// Dismissing is remembered by one window for the kind of bar it shows; the other choice is stored
// as a user default and so reaches windows made later.
TEST_F(TLWindowControllerInfoBarTest, DismissingHidesTheBarUntilItsKindChangesAndDontShowAgainReachesEveryOPMLWindow) {
    auto first = makeDocumentOfType(TLUTI::opml());
    auto second = makeDocumentOfType(TLUTI::opml());
    ASSERT_TRUE(barShown(*first));
    ASSERT_TRUE(barShown(*second));

    ASSERT_TRUE(press(*first, QStringLiteral("dismissDocumentInfoBar")));
    EXPECT_FALSE(barShown(*first));
    // Works out the bar afresh. The document's type is unchanged, so the dismissal must hold
    // against this update.
    first->windowController()->updateExplanationBar();
    EXPECT_FALSE(barShown(*first)) << "the same kind stays dismissed";
    EXPECT_TRUE(barShown(*second));

    ASSERT_TRUE(press(*second, QStringLiteral("performActionFromDocumentInfoBar"))); // "Don't Show Again"
    EXPECT_FALSE(barShown(*second));
    EXPECT_TRUE(kit::UserDefaults::standard().boolValue(QStringLiteral("TLStopShowingOPMLInfoBar")));
    // Made after the default was set, so its window has to read the default and leave the bar out
    // from the start.
    auto later = makeDocumentOfType(TLUTI::opml());
    EXPECT_FALSE(barShown(*later));
}

TEST_F(TLWindowControllerInfoBarTest, ConvertAsksOnceSuppressedEvenByCancelThenOpensTheSaveSheet) {
    auto older = makeDocumentOfType(TLUTI::tl3());
    ASSERT_TRUE(barShown(*older));
    // Answers are lined up before the button is pressed, because the responder gives them when the
    // alert appears. This one cancels and ticks the suppression box as well.
    kit::TestAnswer cancelButSuppress = kit::TestAnswer::button(QStringLiteral("Cancel"));
    cancelButSuppress.suppression = true;
    responder.answer(cancelButSuppress);
    ASSERT_TRUE(press(*older, QStringLiteral("performActionFromDocumentInfoBar"))); // "Convert..."
    responder.settle();
    settle();
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Alert);
    EXPECT_EQ(responder.last().messageText,
              QStringLiteral("Converting this document to the new format will move the old copy to the Trash."));
    EXPECT_FALSE(responder.last().suppressionTitle.isEmpty());
    // The tick is stored although the conversion was cancelled, so it counts as a choice about the
    // question and not about the conversion.
    EXPECT_TRUE(kit::UserDefaults::standard().boolValue(QStringLiteral("suppressUpgradeAlert")));

    responder.answer(kit::TestAnswer::cancel());
    ASSERT_TRUE(press(*older, QStringLiteral("performActionFromDocumentInfoBar")));
    responder.settle();
    settle();
    // The list keeps growing through the test: two entries mean one alert and one save panel, so
    // the alert was not asked a second time.
    ASSERT_EQ(responder.presentations().size(), 2);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::SavePanel) << "straight to the save sheet";
    EXPECT_TRUE(barShown(*older)) << "a cancelled conversion leaves the bar";
}
