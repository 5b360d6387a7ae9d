/*
 * Drives the sidebar, sections list, inspector registries and bars of a document window, and
 * checks what reaches the widgets, the editor state and the notification center. The fixture
 * registers placeholder tab scenes before a test opens a document, so the sidebar can find them.
 * The sidebar tests then change the outline's supported features, call updateTabs and compare the
 * segments, the shown tab and the remembered tab. The plain TEST cases build one controller or
 * registry by itself, without a document.
 */
#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/FilterBarViewController.h"
#include "App/Filters/FilterChooserDelegate.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Window/DocumentInfoBarViewController.h"
#include "App/Window/FocusBarViewController.h"
#include "App/Window/SectionsTreeController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskInspector/VIInspector.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A sidebar tab standing in for the Styles, Filters and Batch Find tabs, whose scenes the tests register.
class StandInTab : public kit::ViewController, public TLSidebarTabController {
public:
    explicit StandInTab(QString title)
        : m_title(std::move(title)) {}
    QImage tabImage() const override { return {}; }
    QString title() const override { return m_title; }

private:
    QString m_title;
};

// Adds the tab scenes to the document fixture. A scene that is already registered is left alone,
// and only the names added here are remembered and removed again.
class BarsTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        TLSidebarViewController::registerTabScenes();
        for (const QString& tab : {QStringLiteral("Styles"), QStringLiteral("Filters"), QStringLiteral("BatchFind")}) {
            const QString name = kit::SceneRegistry::storyboardSceneName(QStringLiteral("TLDocument"), tab);
            if (kit::SceneRegistry::shared().hasScene(name))
                continue;
            // The creator runs after this loop has moved on, when a sidebar asks for the scene, so
            // it captures the tab name by value.
            kit::SceneRegistry::shared().registerScene(name, [tab](const kit::SceneContext&) -> std::any {
                // A std::any gives back only the exact type it stores and does not convert to a
                // base class, so the pointer is cast to kit::ViewController* before it goes in.
                return static_cast<kit::ViewController*>(new StandInTab(tab));
            });
            registeredScenes.append(name);
        }
    }
    // The documents close first, while the scenes their sidebars were built from are still
    // registered.
    void TearDown() override {
        DocumentWindowTest::TearDown();
        for (const QString& name : registeredScenes)
            kit::SceneRegistry::shared().unregisterScene(name);
    }
    // Hides the base version that takes topics, so each document in these tests starts with two
    // top rows, at indexes 0 and 1.
    std::shared_ptr<TLDocument> makeDocument() { return DocumentWindowTest::makeDocument({"one", "two"}); }

    QStringList registeredScenes;
};

// Lists the tags in segment order. A tag belongs to a tab, while an index is only a place: without
// the styles tab, tags 0, 2 and 3 sit at indexes 0, 1 and 2.
QList<int> segmentTags(const kit::SegmentedControl& control) {
    QList<int> tags;
    for (int i = 0; i < control.segmentCount(); ++i)
        tags.append(control.tagForSegment(i));
    return tags;
}

} // namespace

TEST_F(BarsTest, SidebarTabsFollowTheSupportedFeatures) {
    auto document = makeDocument();
    TLWindowController* window = document->windowController();
    ASSERT_NE(window, nullptr);
    TLSidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_NE(sidebar, nullptr);
    struct Case {
        const char* name;
        bool focusing, styles, filters;
        QList<int> tags;
    };
    // Tag 0, the sections tab, is in all four cases. Styles support adds tag 1, and filters
    // support adds both 2 and 3, because batch find comes and goes with the filters tab.
    const QList<Case> cases = {
        {"all", true, true, true, {0, 1, 2, 3}},
        {"no styles view", true, false, true, {0, 2, 3}},
        {"no filters", true, true, false, {0, 1}},
        {"sections only", true, false, false, {0}},
    };
    for (const Case& c : cases) {
        auto features = TLOutlineSupportedFeatures::tloutlineSupportedFeatures();
        features->setSupportsFocusing(c.focusing);
        features->setSupportsStylesView(c.styles);
        features->setSupportsFilters(c.filters);
        document->outline()->setSupportedFeatures(features);
        sidebar->updateTabs();
        EXPECT_EQ(segmentTags(*sidebar->segmentedControl()), c.tags) << c.name;
        // The segments share the sidebar's width.
        kit::SegmentedControl* control = sidebar->segmentedControl();
        // Segment widths mean something only after layout, so the window is shown, sized and given
        // its events before they are measured.
        sidebar->view()->window()->show();
        sidebar->view()->window()->resize(900, 500);
        QCoreApplication::processEvents();
        const int first = control->laidOutWidthForSegment(0);
        // Dividing the width in whole pixels loses less than one pixel per segment. Four segments
        // in 203 pixels get 50 each, 200 in all, which still passes the bound of 203 - 4 = 199.
        EXPECT_GE(first * control->segmentCount(), control->width() - control->segmentCount()) << c.name;
        for (int i = 1; i < control->segmentCount(); ++i)
            EXPECT_NEAR(control->laidOutWidthForSegment(i), first, 1) << c.name;
    }
}

TEST_F(BarsTest, TheShownTabIsKeptInTheEditorStateAndShownAlone) {
    auto document = makeDocument();
    TLWindowController* window = document->windowController();
    TLSidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_NE(sidebar->filtersViewController(), nullptr);

    sidebar->switchToSidebarTab(TLSidebarTabFilters);
    EXPECT_EQ(sidebar->currentTab(), TLSidebarTabFilters);
    // The editor state keeps the tag as text, so the filters tab is remembered as "2" and not by
    // its title.
    EXPECT_EQ(window->editorState()->selectedSidebarTab(), QStringLiteral("2"));
    EXPECT_EQ(sidebar->tabLabel()->text(), QStringLiteral("Filters"));
    // The label reads in the sidebar's own colour for the appearance.
    for (kit::Appearance appearance : {kit::Appearance::Light, kit::Appearance::Dark}) {
        // The label already exists when the appearance changes, so its palette has to follow the
        // change and not just be right at creation.
        kit::Application::shared().setAppearance(appearance);
        EXPECT_EQ(sidebar->tabLabel()->palette().color(QPalette::WindowText),
                  QColor(appearance == kit::Appearance::Dark ? "#AEAEB2" : "#6E6E73"));
    }
    // The appearance belongs to the shared application, so it is put back before it can affect
    // later tests.
    kit::Application::shared().setAppearance(kit::Appearance::System);
    EXPECT_EQ(sidebar->filtersViewController()->view()->parentWidget(), sidebar->containerView());

    sidebar->switchToSidebarTab(TLSidebarTabSections);
    EXPECT_EQ(sidebar->tabLabel()->text(), QStringLiteral("Sections"));
    // Only direct children are counted, not the widgets inside a tab's view. A count of one
    // therefore means the filters view left the container when the sections view came in.
    EXPECT_EQ(sidebar->containerView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    // A tag no segment carries leaves the shown tab as it is.
    sidebar->switchToSidebarTab(7);
    EXPECT_EQ(sidebar->currentTab(), TLSidebarTabSections);
    EXPECT_EQ(window->editorState()->selectedSidebarTab(), QStringLiteral("0"));
}

TEST_F(BarsTest, AClickOnASegmentShowsItsTabAndATabThatGoesAwayLeavesTheSelectedPlace) {
    auto document = makeDocument();
    TLWindowController* window = document->windowController();
    TLSidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_NE(sidebar, nullptr);
    window->window()->resize(900, 500);
    window->window()->show();
    settle();
    // The pane is the background box, with the control, label and container in it.
    EXPECT_EQ(sidebar->view(), sidebar->backgroundBox());

    kit::SegmentedControl* control = sidebar->segmentedControl();
    // buttonForSegment takes an index, not a tag. Index 2 is the filters tab only while the styles
    // tab is present at index 1.
    QTest::mouseClick(control->buttonForSegment(2), Qt::LeftButton);
    EXPECT_EQ(sidebar->currentTab(), TLSidebarTabFilters);
    EXPECT_EQ(sidebar->tabLabel()->text(), QStringLiteral("Filters"));
    EXPECT_EQ(window->editorState()->selectedSidebarTab(), QStringLiteral("2"));

    // The control keeps its selected place while it is still in range.
    struct Case {
        const char* name;
        int shown;
        bool styles, filters;
        int currentTab;
        QString remembered;
    };
    // Taking styles out of tags 0, 1, 2, 3 leaves 0, 2, 3. The selected index 1 now holds tag 2,
    // so the filters tab is shown and remembered. Taking filters out leaves 0, 1, and the selected
    // index 3 is past the end: no tab is current (-1), the container is empty, and the remembered
    // "3" is left as it was.
    const Case cases[] = {
        {"styles shown, styles go", TLSidebarTabStyles, false, true, TLSidebarTabFilters, QStringLiteral("2")},
        {"batch find shown, filters go", TLSidebarTabBatchFind, true, false, -1, QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        // Null features bring back the full set of tabs. Without this the second case would start
        // from the first one's segments, with batch find at index 2 instead of 3.
        document->outline()->setSupportedFeatures(nullptr);
        sidebar->updateTabs();
        sidebar->switchToSidebarTab(c.shown);
        // switchToSidebarTab ignores a tag that no segment carries, so the starting tab is
        // confirmed before the features change. From a wrong start the results below would prove
        // nothing.
        ASSERT_EQ(sidebar->currentTab(), c.shown) << c.name;
        auto features = TLOutlineSupportedFeatures::tloutlineSupportedFeatures();
        features->setSupportsFocusing(true);
        features->setSupportsStylesView(c.styles);
        features->setSupportsFilters(c.filters);
        document->outline()->setSupportedFeatures(features);
        sidebar->updateTabs();
        EXPECT_EQ(sidebar->currentTab(), c.currentTab) << c.name;
        EXPECT_EQ(window->editorState()->selectedSidebarTab(), c.remembered) << c.name;
        const qsizetype shownViews =
            sidebar->containerView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
        EXPECT_EQ(shownViews, c.currentTab < 0 ? 0 : 1) << c.name;
    }
}

TEST_F(BarsTest, InstallingTabsAgainMakesFreshTabsButKeepsBatchFind) {
    auto document = makeDocument();
    TLWindowController* window = document->windowController();
    TLSidebarViewController* sidebar = window->sidebarViewController();
    ASSERT_NE(sidebar, nullptr);
    // The pointer is taken before the tabs are installed a second time, so finding the same one
    // afterwards shows that batch find was reused and not rebuilt.
    kit::ViewController* batchFind = sidebar->batchFindViewController();
    ASSERT_NE(batchFind, nullptr);
    sidebar->setParentWindowController(window);
    EXPECT_EQ(sidebar->batchFindViewController(), batchFind);
    ASSERT_NE(sidebar->sectionsViewController(), nullptr);
    // After the second install the sections tab must again point at this window and its outline,
    // or its selection would have nothing to focus.
    EXPECT_EQ(sidebar->sectionsViewController()->parentWindowController(), window);
    EXPECT_EQ(sidebar->sectionsViewController()->outline(), document->outline());
}

TEST_F(BarsTest, EachWindowHasItsOwnInspectorRegistry) {
    TLController application;
    auto first = makeDocument();
    auto second = makeDocument();
    TLWindowController* firstWindow = first->windowController();
    TLWindowController* secondWindow = second->windowController();
    ASSERT_NE(firstWindow->inspectorRegistry(), nullptr);
    ASSERT_NE(secondWindow->inspectorRegistry(), nullptr);
    EXPECT_NE(firstWindow->inspectorRegistry(), secondWindow->inspectorRegistry());
    // The lookup works in both directions: from a window to its registry, and from a registry back
    // to its window. One direction is checked on each window, so an answer that ignored its
    // argument could not suit both registries.
    EXPECT_EQ(application.inspectorRegistryForWindow(firstWindow->window()), firstWindow->inspectorRegistry());
    EXPECT_EQ(application.windowForInspectorRegistry(secondWindow->inspectorRegistry()), secondWindow->window());
    // The decision goes by identifier. The handler inspector is refused although a registry is
    // given, and the font inspector is allowed although the registry is null.
    EXPECT_FALSE(application.shouldLoadInspectorWithIdentifier(
        QStringLiteral("com.veskgroup.framework.VeskJS.inspector.handler"), firstWindow->inspectorRegistry()));
    EXPECT_TRUE(application.shouldLoadInspectorWithIdentifier(QStringLiteral("font"), nullptr));

    // The class operation reaches only the window's own registry.
    const int firstCount = firstWindow->inspectorRegistry()->updateCount();
    const int secondCount = secondWindow->inspectorRegistry()->updateCount();
    VIInspectorRegistry::updateInspectorForWindow(firstWindow->window());
    EXPECT_EQ(firstWindow->inspectorRegistry()->updateCount(), firstCount + 1);
    EXPECT_EQ(secondWindow->inspectorRegistry()->updateCount(), secondCount);
}

TEST_F(BarsTest, SelectingSectionsRowsFocusesTheWindowAndUnfocusingElsewhereClearsTheSelection) {
    auto document = makeDocument();
    TLWindowController* window = document->windowController();
    TLSectionsViewController* sections = window->sectionsViewController();
    ASSERT_NE(sections, nullptr);
    SectionsTreeController* tree = sections->sectionsTreeController();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->outline(), document->outline());
    TLItem* first = document->outline()->rootItem()->children().at(0).get();
    TLItem* second = document->outline()->rootItem()->children().at(1).get();
    ASSERT_NE(tree->nodeForObject(first), nullptr);

    // Selection and focus work on each other. Selecting nodes writes the identifiers of their
    // items into the editor state, and clearing the focus through the window, further down,
    // empties the tree's selection.
    tree->setSelectedNodes({tree->nodeForObject(first)});
    EXPECT_EQ(window->editorState()->focusedItemIDs(), QStringList{first->identifier()});
    EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{first});

    tree->setSelectedNodes({tree->nodeForObject(first), tree->nodeForObject(second)});
    QStringList focused = window->editorState()->focusedItemIDs();
    // Both lists are sorted because the test asks which rows are focused, not in what order the
    // editor state keeps them.
    focused.sort();
    QStringList expected{first->identifier(), second->identifier()};
    expected.sort();
    EXPECT_EQ(focused, expected);

    window->setFocusItems({});
    EXPECT_TRUE(tree->selectedItems().isEmpty());

    // Selected rows draw in white; every row offers the same section actions.
    tree->setSelectedNodes({tree->nodeForObject(first)});
    // The style and menu calls pass a null outline view, so neither answer may depend on having
    // one.
    const auto selectedStyle = tree->outlineViewStyleForNode(nullptr, tree->nodeForObject(first));
    ASSERT_TRUE(selectedStyle);
    EXPECT_EQ(selectedStyle->valueForAttribute(VSStyleAttribute::fontFillColor()).value<QColor>(), QColor(Qt::white));
    // The second row is not selected, so it gets the base style unchanged.
    EXPECT_EQ(tree->outlineViewStyleForNode(nullptr, tree->nodeForObject(second)), tree->baseStyle());
    // The caller owns the returned menu, hence the unique_ptr. The row list is empty, and the
    // section actions must be offered all the same.
    std::unique_ptr<kit::Menu> menu(tree->outlineViewMenuForRows(nullptr, {}));
    QStringList actions;
    for (kit::MenuItem* item : menu->items())
        actions.append(item->isSeparatorItem() ? QStringLiteral("-") : item->action());
    EXPECT_EQ(actions, (QStringList{"cut:", "copy:", "paste:", "delete:", "-", "focus:", "unfocus:", "-"}));
    window->setFocusItems({});

    // The content pane's notices reach rows that exist and ignore the rest.
    sections->contentTreeControllerDidUpdateChildItemsForParent(first);
    sections->contentTreeControllerDidUpdateChildItemsForParent(nullptr);
    sections->contentTreeControllerDidPerformDrag();
    sections->contentTreeDidClearDelayedSorting();
    // Once the content pane reports that its delayed sorting was cleared, the sections tree must
    // not be left waiting for a sort either.
    EXPECT_FALSE(tree->hasDelayedSorting());
}

TEST(TLInspectorRegistryObjects, TheFirstOutlineDecidesAndOtherObjectsPassUnfiltered) {
    struct Recorder : VIInspector, TLOutlineObjectsInspectorTest {
        Recorder()
            : VIInspector(QStringLiteral("columns")) {}
        bool canInspectOutline(const TLOutline* outline, const QList<std::any>& objects) const override {
            asked = outline;
            // True from three objects up. The provider adds two, so the inspector is asked and
            // then refuses, which lets the test check both the question and the effect of the
            // answer.
            return objects.size() > 2;
        }
        // Mutable because canInspectOutline is const, yet the test has to learn which outline was
        // passed to it.
        mutable const TLOutline* asked = nullptr;
    };
    // Gathering goes through the responder chain: a provider that adds two outlines and a number.
    struct Provider : kit::Responder, VIInspectionSetProvider {
        TLOutline* a;
        TLOutline* b;
        void addInspectedObjects(VIInspectionSet& set) override {
            set.addObjectPointer(a);
            set.addObjectPointer(b);
        }
    };
    TLOutline first, second;
    // Declared before the window, and so destroyed after it: the window's next responder stays
    // valid for the window's whole life.
    Provider provider;
    provider.a = &first;
    provider.b = &second;
    kit::Window window;
    TLInspectorRegistry registry;
    auto* recorder = new Recorder;
    // The unique_ptr hands the inspector over to the registry's controller. The raw pointer is
    // kept only to look at the results and is good while the registry lives.
    registry.controllers().front()->addInspector(std::unique_ptr<VIInspector>(recorder));
    // Putting the provider behind the window in the responder chain is what lets an update for
    // that window find the two outlines.
    window.setNextResponder(&provider);
    registry.updateInspectorForWindow(window);
    EXPECT_EQ(recorder->asked, &first);
    EXPECT_TRUE(recorder->inspectedObjects().isEmpty()); // two objects: declined
    registry.invalidate();
    registry.updateInspectorForWindow(window);
    // One and not two: the first update counted, while the one made after invalidate() did
    // nothing.
    EXPECT_EQ(registry.updateCount(), 1);
}

TEST(FocusBarViewController, ANewBarShowsAnEmptyUprightTextAndItalicsAloneChangeOnlyTheStyle) {
    FocusBarViewController bar;
    bar.loadViewIfNeeded();
    ASSERT_NE(bar.nameLabel(), nullptr);
    EXPECT_TRUE(bar.nameLabel()->text().isEmpty());
    EXPECT_FALSE(bar.nameLabel()->font().italic());
    // The name is set before the italics, so the text check below shows that changing the font
    // left the name in place.
    bar.setFocusedRowName(QStringLiteral("Chapter"));
    bar.setUseItalics(true);
    EXPECT_EQ(bar.nameLabel()->text(), QStringLiteral("Chapter"));
    EXPECT_TRUE(bar.nameLabel()->font().italic());
}

TEST(DocumentInfoBarViewController, RawValuesOutsideTheKindsGiveNoKindAndButtonsNeedAWindow) {
    EXPECT_EQ(documentInfoBarTypeFromRawValue(4), DocumentInfoBarType::LegacyReadOnlyFormat);
    EXPECT_EQ(documentInfoBarTypeFromRawValue(6), DocumentInfoBarType::OPML);
    // 3 stands for no kind although 4 and 6 do, so a raw value has to be looked up and cannot
    // simply be cast to the enum.
    EXPECT_FALSE(documentInfoBarTypeFromRawValue(3));
    DocumentInfoBarViewController bar;
    bar.loadViewIfNeeded();
    ASSERT_NE(bar.actionButton(), nullptr);
    bar.setExplanation(QStringLiteral("Read Only"));
    EXPECT_EQ(bar.explanationLabel()->text(), QStringLiteral("Read Only"));
    bar.upgradeFile(); // no window controller: nothing happens
    EXPECT_FALSE(bar.dismissed());
}

TEST(FilterBarViewController, ButtonsReachTheDelegateOnlyWhileItLives) {
    // The QObject base gives the bar an object whose destruction can be noticed. The three
    // counters record the calls expected from the buttons, and the other overrides are empty
    // because the interface requires them.
    struct Delegate : QObject, FilterChooserDelegate {
        int ended = 0, refreshed = 0, edited = 0;
        TLOutlineFilter::Ptr currentFilter() const override { return {}; }
        void filterChooserDidChoose(QObject*, const TLOutlineFilter::Ptr&) override {}
        void filterChooserDidEndFiltering(QObject*) override { ++ended; }
        void filterChooserShouldRefreshOutline(QObject*) override { ++refreshed; }
        void filterChooserShouldAddFilter(QObject*) override {}
        void filterChooserShouldEdit(QObject*, const TLOutlineFilter::Ptr&) override {}
        void filterChooserShouldEditCurrentFilter(QObject*) override { ++edited; }
        void filterChooserShouldDelete(QObject*, const TLOutlineFilter::Ptr&) override {}
        void filterChooserShouldDuplicate(QObject*, const TLOutlineFilter::Ptr&) override {}
    };
    auto delegate = std::make_unique<Delegate>();
    FilterBarViewController bar(delegate.get());
    bar.loadViewIfNeeded();
    // Clicks each button in the view once without naming it. A counter of 0 afterwards would mean
    // that no button leads to that action, and 2 that a pair of buttons share it.
    for (kit::Button* button : bar.view()->findChildren<kit::Button*>())
        button->performClick();
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(delegate->refreshed, 1);
    EXPECT_EQ(delegate->edited, 1);
    delegate.reset();
    bar.stopFiltering(); // the delegate is gone: nothing happens
    // The bar must report null here and not the old address, which would dangle after the reset.
    EXPECT_EQ(bar.delegate(), nullptr);
}

TEST_F(BarsTest, ClosingTheWindowLeavesNoObserverOfTheBarsBehind) {
    // Counted before the document exists, so whatever its window, sidebar and bars add must be
    // gone again at the end.
    const int before = kit::NotificationCenter::defaultCenter().observerCount();
    auto document = makeDocument();
    ASSERT_NE(document->windowController()->sidebarViewController(), nullptr);
    document->close();
    // The fixture's list and the local variable each hold a shared pointer, and either one alone
    // would keep the document alive. Both let go before settle() runs the work that closing has
    // queued, and only then is the count compared.
    documents.clear();
    document.reset();
    settle();
    EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(), before);
}
