#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TableColumn.h"
#include "App/Inspectors/TLInspectorClasses.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Inspectors/TLInspectorView.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskInspector/VIInspectorSection.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

// An inspector that answers one of the outline tests, or neither.
struct OutlineTestInspector : VIInspector, TLOutlineInspectorTest {
    // Supplied by each case, so one class can stand for inspectors that depend on different
    // outline features.
    std::function<bool(const TLOutline*)> test;
    // Keeps the last outline passed in; mutable because the query is const. The case with two
    // outlines reads it to see which one was consulted.
    mutable const TLOutline* asked = nullptr;
    OutlineTestInspector(const QString& identifier, std::function<bool(const TLOutline*)> t)
        : VIInspector(identifier)
        , test(std::move(t)) {}
    bool canInspectOutline(const TLOutline* outline) const override {
        asked = outline;
        return test(outline);
    }
};
// Needs both the outline's feature flag and at least one real column among the objects. The flag
// is checked first, so an outline without column support is turned down whatever is selected.
struct ColumnInspector : VIInspector, TLOutlineObjectsInspectorTest {
    ColumnInspector()
        : VIInspector(QStringLiteral("column")) {}
    bool canInspectOutline(const TLOutline* outline, const QList<std::any>& objects) const override {
        if (!outline->supportedFeatures()->supportsColumnInspector())
            return false;
        // A std::any matches only the exact pointer type it was given, and columns may arrive as
        // pointers to their base. VIObjectAs is given both types so that a TableColumn is found
        // behind a TLTableColumn pointer.
        return std::any_of(objects.cbegin(), objects.cend(),
                           [](const std::any& object) { return VIObjectAs<TableColumn, TLTableColumn>(object); });
    }
};
// Implements neither outline test, so nothing in the outline's features can keep objects from it.
struct PlainInspector : VIInspector {
    PlainInspector()
        : VIInspector(QStringLiteral("plain")) {}
};

// Puts fixed objects into a window's inspection set through the responder chain.
struct Provider : kit::Responder, VIInspectionSetProvider {
    QList<std::any> objects;
    // Adds the objects in list order, which matters where the first outline in the set decides.
    void addInspectedObjects(VIInspectionSet& set) override {
        for (const std::any& object : objects)
            set.addObject(object);
    }
};

// Changes a copy, so a flag switched off for one case cannot leak into the instance the factory
// returned or into the next case. A case with an empty change function runs with the default
// features.
std::shared_ptr<TLOutlineSupportedFeatures> features(const std::function<void(TLOutlineSupportedFeatures&)>& change) {
    auto result = TLOutlineSupportedFeatures::tloutlineSupportedFeatures();
    auto copy = std::make_shared<TLOutlineSupportedFeatures>(*result);
    change(*copy);
    return copy;
}

} // namespace

TEST(InspectorInterestingObjects, EachInspectorSeesWhatItsOutlineTestAllows) {
    TLOutline outline;
    TLOutline second;
    auto column = std::make_shared<TableColumn>(nullptr, QStringLiteral("c"), TLTableColumnValueClass::TextStorage,
                                                nullptr, QString(), nullptr);
    // The object lists hold raw pointers, so the outlines and the column are declared at the top
    // of the test and outlive the windows and registries that refer to them.
    VSStyle* base = outline.baseStyle().get();

    auto fontTest = [](const TLOutline* o) { return o->supportedFeatures()->supportsFontInspector(); };
    auto opmlTest = [](const TLOutline* o) { return o->supportedFeatures()->supportedFeaturesType() == 1; };
    struct Case {
        const char* name;
        std::function<void(TLOutlineSupportedFeatures&)> change;
        QList<std::any> objects;
        std::function<VIInspector*()> make;
        int expectedCount;
    };
    // The static type is what std::any records, so the cast makes the column travel as a
    // TLTableColumn pointer and puts the lookup through the base to the test.
    const std::any asBase = static_cast<TLTableColumn*>(column.get());
    // The outcome is all or nothing: with the font flag on, the outline and the style both arrive,
    // giving 2, and with it off neither does, giving 0. When the set holds no outline there is
    // nothing to ask, so the style still gets through and the count is 1.
    const QList<Case> cases{
        {"font flag on", [](auto&) {}, {&outline, base}, [&] { return new OutlineTestInspector("font", fontTest); }, 2},
        {"font flag off",
         [](auto& f) { f.setSupportsFontInspector(false); },
         {&outline, base},
         [&] { return new OutlineTestInspector("font", fontTest); },
         0},
        {"no outline",
         [](auto& f) { f.setSupportsFontInspector(false); },
         {base},
         [&] { return new OutlineTestInspector("font", fontTest); },
         1},
        {"neither test",
         [](auto& f) { f.setSupportsFontInspector(false); },
         {&outline, base},
         [] { return new PlainInspector; },
         2},
        {"column inspector with a column", [](auto&) {}, {&outline, asBase}, [] { return new ColumnInspector; }, 2},
        {"column inspector without", [](auto&) {}, {&outline, base}, [] { return new ColumnInspector; }, 0},
        {"OPML type 1",
         [](auto& f) { f.setSupportedFeaturesType(1); },
         {&outline},
         [&] { return new OutlineTestInspector("opml", opmlTest); },
         1},
        {"OPML type 0", [](auto&) {}, {&outline}, [&] { return new OutlineTestInspector("opml", opmlTest); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case, including those whose set leaves the outline out, so no case
        // inherits features from the one before.
        outline.setSupportedFeatures(features(c.change));
        Provider provider;
        provider.objects = c.objects;
        kit::Window window;
        // The window passes its search on to the provider, which is how the fixed objects get into
        // the inspection set without a document.
        window.setNextResponder(&provider);
        TLInspectorRegistry registry;
        // The registry's controller takes ownership on the next line. The raw pointer is kept for
        // reading the result and is valid only while this round's registry lives.
        VIInspector* inspector = c.make();
        registry.controllers().front()->addInspector(std::unique_ptr<VIInspector>(inspector));
        registry.updateInspectorForWindow(window);
        EXPECT_EQ(inspector->inspectedObjects().size(), c.expectedCount);
    }

    // Two outlines: only the first is asked.
    outline.setSupportedFeatures(TLOutlineSupportedFeatures::tloutlineSupportedFeatures());
    Provider provider;
    // The second outline is deliberately placed first, so that position in the set, not order of
    // creation, has to settle the choice.
    provider.objects = {&second, &outline};
    kit::Window window;
    window.setNextResponder(&provider);
    TLInspectorRegistry registry;
    auto* inspector = new OutlineTestInspector(QStringLiteral("font"), fontTest);
    registry.controllers().front()->addInspector(std::unique_ptr<VIInspector>(inspector));
    registry.updateInspectorForWindow(window);
    // Since asked is overwritten by each question, a later query to the other outline would show
    // up here as well.
    EXPECT_EQ(inspector->asked, &second);
}

TEST(InspectorPredicates, KindTestsSeeThroughTheHeldBaseAndCombineByOr) {
    TLOutline outline;
    auto column = std::make_shared<TableColumn>(nullptr, QStringLiteral("c"), TLTableColumnValueClass::TextStorage,
                                                nullptr, QString(), nullptr);
    // An instance of the base class itself, to tell a real TableColumn from something merely held
    // through the same pointer type.
    auto plain =
        std::make_shared<TLTableColumn>(nullptr, QStringLiteral("p"), TLTableColumnValueClass::Number, QString());
    const VIObjectPredicate& isColumn = isKindOfClassPredicate<TableColumn, TLTableColumn>();
    // Both pointer types must be accepted for the same column, while the plain base object is
    // refused: the object's actual class decides, not the type it is held as.
    EXPECT_TRUE(isColumn(std::any(static_cast<TLTableColumn*>(column.get()))));
    EXPECT_TRUE(isColumn(std::any(column.get())));
    EXPECT_FALSE(isColumn(std::any(plain.get())));
    EXPECT_FALSE(isColumn(std::any(&outline)));
    // Made once and kept.
    EXPECT_EQ(&isColumn, &(isKindOfClassPredicate<TableColumn, TLTableColumn>()));

    const VIObjectPredicate either =
        orPredicate({isKindOfClassPredicate<TLOutline>(), isKindOfClassPredicate<VSStyle>()});
    EXPECT_TRUE(either(std::any(&outline)));
    EXPECT_TRUE(either(std::any(outline.baseStyle().get())));
    EXPECT_FALSE(either(std::any(column.get())));
    // An empty std::any is a valid argument and matches nothing; the predicate must not throw on
    // it.
    EXPECT_FALSE(either(std::any()));
}

namespace {
// A section whose view is a scene of the test: a label and a button that sends an action nobody in the pane takes.
struct TestSection : VIInspectorSection {
    // The tests also construct sections directly with a null registry, so the base class has to
    // accept one.
    TestSection(const QVariantMap& dictionary, VIInspectorRegistry* registry)
        : VIInspectorSection(dictionary, registry) {}
    // Only outlines count as input, which is why a section stays hidden until an outline enters
    // the inspection set.
    VIObjectPredicate inspectedObjectsPredicate() const override { return isKindOfClassPredicate<TLOutline>(); }
};

// Listed in the order in which testList() declares the tabs; the list test compares against that
// order.
const char* const kSelection = "com.veskgroup.tandrel.inspector.selection";
const char* const kDocument = "com.veskgroup.tandrel.inspector.document";
const char* const kOPML = "com.veskgroup.tandrel.inspector.document.opml";

// Builds an inspector list with three tabs. The parameter replaces only the class of the second
// entry, which lets a test name a class that does not exist while the rest stays valid. The last
// tab's single entry is the one the list test expects to be declined.
QVariant testList(const QString& secondClass = QStringLiteral("TestSection")) {
    auto inspector = [](const QString& identifier, const QString& className, const QString& title) {
        return QVariantMap{
            {"identifier", identifier}, {"class", className}, {"nibName", "TestSection"}, {"title", title}};
    };
    return QVariantMap{
        {"tabs",
         QVariantList{
             QVariantMap{{"identifier", kSelection},
                         {"title", "Selection"},
                         {"inspectors", QVariantList{inspector("one", "TestSection", "First section"),
                                                     inspector("two", secondClass, "Second section")}}},
             QVariantMap{{"identifier", kDocument},
                         {"title", "Document"},
                         {"inspectors", QVariantList{inspector("doc", "TestSection", "Document section")}}},
             QVariantMap{{"identifier", kOPML},
                         {"title", "OPML"},
                         {"inspectors", QVariantList{inspector("com.veskgroup.framework.VeskJS.inspector.handler",
                                                               "TestSection", "Declined")}}},
         }}};
}

// Several tests call this, so when they share a process the same class and scene names are
// registered repeatedly, and that has to be accepted.
void registerTestSection() {
    VIInspectorClassRegistry::shared().registerClass<TestSection>(QStringLiteral("TestSection"));
    kit::SceneRegistry::shared().registerScene(QStringLiteral("TestSection"), [](const kit::SceneContext& context) {
        auto* view = new TLInspectorView;
        // The section that loads the scene is its owner, and making it the view's controller puts
        // it directly after the view on the responder chain.
        view->setController(context.ownerAs<TestSection>());
        auto* layout = new QVBoxLayout(view);
        layout->addWidget(new QLabel(QStringLiteral("A test control"), view));
        auto* button = new QPushButton(QStringLiteral("Press"), view);
        button->setObjectName(QStringLiteral("button"));
        layout->addWidget(button);
        layout->addSpacing(160);
        // std::any keeps the exact pointer type, so the view is handed over as a QWidget pointer;
        // a reader asking for that type would not find a TLInspectorView pointer.
        return std::any(static_cast<QWidget*>(view));
    });
}
} // namespace

TEST(InspectorList, UnknownClassesAndDeclinedInspectorsAreSkippedAndADamagedListGivesNothing) {
    registerTestSection();
    TLController application; // the registry delegate: declines the script handler
    // The capture has to exist before the registry, because the list is read and the messages are
    // logged while the registry is being constructed.
    MessageCapture messages;
    TLInspectorRegistry registry([] { return std::make_unique<VIInspectorController>(); },
                                 testList(QStringLiteral("NoSuchInspector")));
    VIInspectorController* controller = registry.controllers().front();
    QStringList identifiers;
    for (VIInspector* inspector : controller->inspectors())
        identifiers.append(inspector->identifier());
    // Of the four entries, "two" has an unknown class and the last is declined by the delegate,
    // which leaves "one" and "doc".
    EXPECT_EQ(identifiers, (QStringList{"one", "doc"}));
    EXPECT_TRUE(messages.contains(QStringLiteral("no inspector class named \"NoSuchInspector\"")));
    // A tab is listed even when none of its inspectors could be made, as with the OPML tab here.
    EXPECT_EQ(controller->allTabIdentifiers(), (QStringList{kSelection, kDocument, kOPML}));

    // The property list breaks off after a key, so reading gives an invalid QVariant and a message
    // that names the source.
    const QVariant damaged = VIInspectorRegistry::inspectorListFromData("<plist><dict><key>tabs</key>", "test");
    EXPECT_FALSE(damaged.isValid());
    EXPECT_TRUE(messages.contains(QStringLiteral("Unable to read the inspector list from test")));
    // An invalid list still produces a working registry with its controller, merely without
    // inspectors.
    TLInspectorRegistry empty([] { return std::make_unique<VIInspectorController>(); }, damaged);
    EXPECT_TRUE(empty.controllers().front()->inspectors().empty());

    // The program's own list loads every inspector it names.
    TLRegisterInspectorClasses();
    // A capture of its own, so messages provoked by the deliberately wrong lists above cannot fail
    // the check on the program's list.
    MessageCapture programMessages;
    TLInspectorRegistry program([] { return std::make_unique<VIInspectorController>(); },
                                VIInspectorRegistry::mainBundleInspectorList());
    EXPECT_FALSE(programMessages.contains(QStringLiteral("Skipping inspector")));
}

// Adds nothing to the document window fixture; it only gives these tests their own suite name.
class InspectorPaneTest : public DocumentWindowTest {};

TEST_F(InspectorPaneTest, ThePaneShowsTheEnabledTabsAndFeedsAndHidesItsSections) {
    registerTestSection();
    auto document = makeDocument({QStringLiteral("One")});
    TLWindowController* window = document->windowController();
    // A window of its own registry, with the test list.
    TLInspectorRegistry registry([] { return std::make_unique<VIInspectorController>(); }, testList());
    TLInspectorContainerViewController pane;
    pane.loadViewIfNeeded();
    VIInspectorController* controller = registry.controllers().front();
    // The interface is built before the tabbed inspector is asked for, and every later step relies
    // on that object, hence the fatal check.
    controller->loadInterface();
    VITabbedInspector* tabbed = controller->inspector();
    ASSERT_NE(tabbed, nullptr);

    // Feature tabs: an OPML outline keeps only its tabs.
    controller->setEnabledTabIdentifiers(TLWindowController::enabledInspectorTabIdentifiers(
        controller->allTabIdentifiers(), TLOutlineSupportedFeatures::opmlSupportedFeatures().get()));
    QStringList shown;
    // Asks isHidden() rather than isVisible(), because nothing has been shown on screen: a child
    // of an unshown parent is never visible, while hidden reports the explicit setting. Tabs
    // without a button are passed over.
    for (const auto& tab : tabbed->tabs())
        if (tabbed->buttonForTab(tab.identifier) && !tabbed->buttonForTab(tab.identifier)->isHidden())
            shown.append(tab.identifier);
    const QStringList opmlTabs = TLWindowController::enabledInspectorTabIdentifiers(
        controller->allTabIdentifiers(), TLOutlineSupportedFeatures::opmlSupportedFeatures().get());
    // The expected list comes from the same function that supplied the enabled tabs, so this
    // checks that the buttons follow it, not which tabs it picks.
    EXPECT_EQ(shown, opmlTabs);
    // All tabs are enabled again so that the selection and document buttons can be clicked below.
    controller->setEnabledTabIdentifiers(controller->allTabIdentifiers());

    // The buttons switch pages.
    auto* stack = tabbed->view()->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    // The click must change the selected identifier and the page in the stack together. Going back
    // afterwards shows that it works in both directions.
    QTest::mouseClick(tabbed->buttonForTab(kDocument), Qt::LeftButton);
    EXPECT_EQ(tabbed->selectedTabIdentifier(), QString::fromLatin1(kDocument));
    EXPECT_EQ(stack->currentWidget(), tabbed->pageForTab(kDocument));
    QTest::mouseClick(tabbed->buttonForTab(kSelection), Qt::LeftButton);
    EXPECT_EQ(stack->currentWidget(), tabbed->pageForTab(kSelection));

    // No objects: sections hidden; with the outline they show; without again, hidden.
    Provider provider;
    kit::Window host;
    host.setNextResponder(&provider);
    // The provider is still empty, so this first update settles the hidden state that the later
    // updates are compared with.
    registry.updateInspectorForWindow(host);
    // A section's widget is found by its inspector's identifier, here "one" from the test list.
    auto* first = tabbed->pageForTab(kSelection)->findChild<QWidget*>(QStringLiteral("one"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHidden());
    provider.objects = {document->outline()};
    registry.updateInspectorForWindow(host);
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(controller->inspectors().front()->inspectedObjects().size(), 1);
    // Emptying the provider is not enough by itself; the section changes when the registry gathers
    // the objects again on the next update.
    provider.objects.clear();
    registry.updateInspectorForWindow(host);
    EXPECT_TRUE(first->isHidden());
    (void)window;
}

TEST_F(InspectorPaneTest, AWindowEmbedsItsTabbedInspectorOnceAndUnhandledActionsReachTheContentPane) {
    registerTestSection();
    auto document = makeDocument({QStringLiteral("One")});
    TLWindowController* window = document->windowController();
    TLInspectorContainerViewController* pane = window->inspectorViewController();
    ASSERT_NE(pane, nullptr);
    QWidget* embedded = pane->embeddedContainerView();
    ASSERT_NE(embedded, nullptr);
    pane->setWindowController(window); // looked up afresh: nothing more is embedded
    EXPECT_EQ(pane->embeddedContainerView(), embedded);
    // Counts the containers as well as comparing the pointer, because a second one could have been
    // added while the first was still reported.
    EXPECT_EQ(pane->view()->findChildren<QWidget*>(QStringLiteral("tabbedInspectorContainerView")).size(), 1);

    // An inspector's control: its chain runs view, section, pane, content pane.
    TestSection section(QVariantMap{{"identifier", "s"}, {"nibName", "TestSection"}}, nullptr);
    QWidget* sectionView = section.view();
    // Adding the view to the layout reparents it into the embedded container, and that gives the
    // chain its way on from the section to the pane.
    embedded->layout()->addWidget(sectionView);
    auto* button = sectionView->findChild<QPushButton*>(QStringLiteral("button"));
    ASSERT_NE(button, nullptr);
    QStringList chain;
    bool reachedContent = false;
    int steps = 0;
    // The limit of 20 steps keeps a cycle in the chain from hanging the test; the names gathered
    // so far are printed if the content pane is not reached.
    for (kit::Responder* r = kit::Responder::nearestResponder(button); r && steps < 20;
         r = r->nextResponder(), ++steps) {
        chain.append(r->responderName());
        if (r == window->tlContentViewController()) {
            reachedContent = true;
            break;
        }
    }
    EXPECT_TRUE(reachedContent) << chain.join(QStringLiteral(" > ")).toStdString();
    EXPECT_EQ(chain.value(0), QStringLiteral("TLInspectorView"));
    // A section reports its identifier as its responder name, so "s" in second place shows that
    // the section follows its own view.
    EXPECT_EQ(chain.value(1), QStringLiteral("s"));
    EXPECT_TRUE(window->tlContentViewController()->respondsToAction(QStringLiteral("focus:")));
}

TEST(InspectionSetResponder, AFocusedInspectorLeavesTheWindowsObjectsInspected) {
    registerTestSection();
    kit::Window window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit(content);
    layout->addWidget(field);
    TestSection section(QVariantMap{{"identifier", "s"}, {"nibName", "TestSection"}}, nullptr);
    QWidget* sectionView = section.view();
    layout->addWidget(sectionView);
    window.setContentView(content);
    window.show();
    // Focus in an ordinary control is the baseline: the search for inspected objects starts at the
    // responder nearest to that control.
    ASSERT_TRUE(window.makeFirstResponder(field));
    EXPECT_EQ(VIInspectorRegistry::responderForInspectionSet(window), kit::Responder::nearestResponder(field));
    ASSERT_TRUE(window.makeFirstResponder(sectionView->findChild<QPushButton*>(QStringLiteral("button"))));
    // With the focus inside an inspector the search starts at the window instead, so clicking a
    // control in a section does not empty the very inspectors being used.
    EXPECT_EQ(VIInspectorRegistry::responderForInspectionSet(window), &window);
    // Takes the section's view out of the window's widget tree before the end of the test, so that
    // deleting the content can no longer delete it as a child.
    layout->removeWidget(sectionView);
    sectionView->setParent(nullptr);
}

TEST(TLInspectorViewChain, TheControllerStaysBetweenTheViewAndTheChainUntilItGoes) {
    // Declared before parentView so that it is destroyed after it. A Qt parent deletes the
    // children it still has, which must not happen to an object on the stack.
    QWidget ancestor;
    kit::View parentView; // a responder to fall back to
    parentView.setParent(&ancestor);
    // Held by a unique_ptr so that it can be destroyed in the middle of the test while the view
    // lives on.
    auto controller = std::make_unique<kit::Responder>();
    auto* view = new TLInspectorView;
    view->setController(controller.get());
    view->setParent(&parentView); // the new ancestor goes to the controller
    EXPECT_EQ(view->nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), &parentView);
    // The view hands any new next responder on to its controller. Passing the controller itself
    // would make it its own successor, so that request must leave the chain as it was.
    view->setNextResponder(controller.get()); // no cycle
    EXPECT_EQ(controller->nextResponder(), &parentView);
    controller.reset();
    // Once the controller is gone, the view takes over the ancestor the controller had been
    // holding, so actions still find their way up.
    EXPECT_EQ(view->nextResponder(), &parentView);
}

TEST_F(InspectorPaneTest, ScreenshotOfAWindowWithItsInspectorPaneAndTwoSections) {
    registerTestSection();
    TLController application;
    // The default list is in place only while the document and its window are made, and is cleared
    // right after so that later windows do not pick up the test sections.
    VIInspectorRegistry::setDefaultInspectorList(testList());
    auto document = makeDocument({QStringLiteral("First row"), QStringLiteral("Second row")});
    VIInspectorRegistry::setDefaultInspectorList({});
    TLWindowController* window = document->windowController();
    window->window()->resize(900, 480);
    window->window()->show();
    // The command is a toggle, so it is sent only when the sidebar is hidden; sending it
    // regardless would close a pane that was already open.
    if (window->editorState() && !window->editorState()->isInspectorSidebarVisible())
        window->toggleInspectorPanel();
    settle();
    // Events are settled before and after the update, so the pane is laid out first and the
    // sections have taken their new state when they are examined and drawn.
    VIInspectorRegistry::updateInspectorForWindow(window->window());
    settle();
    QWidget* container = window->inspectorViewController()->embeddedContainerView();
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(container->findChild<QWidget*>(QStringLiteral("one"))->isHidden());
    EXPECT_FALSE(container->findChild<QWidget*>(QStringLiteral("two"))->isHidden());
    EXPECT_TRUE(container->isVisible());
    // The name is fixed, so each run replaces the previous picture in the temporary folder; the
    // path is printed for looking at it by eye.
    const QString path = QDir::temp().filePath(QStringLiteral("tandrel-inspector-pane.png"));
    ASSERT_TRUE(window->window()->grab().save(path));
    std::cout << "inspector pane screenshot: " << path.toStdString() << std::endl;

    // Hiding and showing the pane keeps the chosen tab.
    VITabbedInspector* tabbed = window->inspectorRegistry()->controllers().front()->inspector();
    // The document tab is chosen because it is not the first one, so a pane that fell back to its
    // first tab on reopening would be noticed.
    QTest::mouseClick(tabbed->buttonForTab(kDocument), Qt::LeftButton);
    window->toggleInspectorPanel();
    settle();
    EXPECT_FALSE(container->isVisible());
    window->toggleInspectorPanel();
    settle();
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(tabbed->selectedTabIdentifier(), QString::fromLatin1(kDocument));
}

TEST_F(InspectorPaneTest, TheStyleControlIsBroughtUpToDateBeforeTheInspectorsAreFed) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One")});
    TLWindowController* window = document->windowController();
    kit::SegmentedControl control;
    window->setStyleToolbarSegmentedControl(&control);
    // Notes the control's enabled state at the moment the objects arrive, which shows whether the
    // control was refreshed before or after the inspectors.
    struct Recorder : VIInspector {
        kit::SegmentedControl* control = nullptr;
        QList<bool> seen;
        Recorder()
            : VIInspector(QStringLiteral("recorder")) {}
        void inspectObjects(const QList<std::any>& objects) override {
            VIInspector::inspectObjects(objects);
            if (control) // the window empties its inspectors again when it closes, after the control is gone
                seen.append(control->isEnabled());
        }
    };
    auto* recorder = new Recorder;
    recorder->control = &control;
    window->inspectorRegistry()->controllers().front()->addInspector(std::unique_ptr<VIInspector>(recorder));
    // Goes from disabled to enabled, so in the second round a control refreshed too late would
    // still report false from the first.
    for (const bool editable : {false, true}) {
        document->outline()->setIsEditable(editable);
        // Cleared after the flag is changed, so anything recorded as a result of that change is
        // not taken for part of the update under test.
        recorder->seen.clear();
        VIInspectorRegistry::updateInspectorForWindow(window->window());
        ASSERT_FALSE(recorder->seen.isEmpty());
        // The first entry is the one that counts: a later feeding in the same update could see the
        // right state even if the order were wrong.
        EXPECT_EQ(recorder->seen.first(), editable);
    }
    // The control is declared after the document and so is destroyed before it. Both raw pointers
    // to it are cleared here, because closing the window feeds the recorder once more.
    window->setStyleToolbarSegmentedControl(nullptr);
    recorder->control = nullptr;
}
