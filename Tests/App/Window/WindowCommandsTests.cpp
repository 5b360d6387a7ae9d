// The document window's commands and validation: the View menu's pane, toolbar and zoom items, the content pane's
// commands reached from any pane, the search shortcut, and what the window puts into inspection sets and plug-in
// arguments.
#include "App/Application/TLController.h"
#include "App/Application/TLMainMenu.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Inspectors/TLStylePaletteController.h"
#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLActionSelection.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspector.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskJS/VJSEnvironment.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/App/SaveDocument.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QDeadlineTimer>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Answers each window's own registry, and a chosen registry for the main window's validation.
class WindowRegistries : public VIInspectorRegistryDelegate {
public:
    // A registry set in override wins for every window asked about. Otherwise the window's
    // controller is looked up and its own registry returned; a null window, or one whose
    // controller is of another type, gives null.
    VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window) override {
        if (override)
            return override;
        // The cast yields null when the window has no controller or one of another class, so such
        // a window gets no registry here rather than a wrong one.
        auto* controller = window ? dynamic_cast<TLWindowController*>(window->windowController()) : nullptr;
        return controller ? controller->inspectorRegistry() : nullptr;
    }
    kit::Window* windowForInspectorRegistry(const VIInspectorRegistry*) override { return nullptr; }
    // Borrowed, not owned: a test points it at a registry on its own stack and has to set it back
    // to null before that registry goes away.
    VIInspectorRegistry* override = nullptr;
};

// Fixture with one shown key window on a two-row outline, "One" and "Two". Table tests call
// TearDown and SetUp themselves to get a new window for each case, so both have to work repeatedly
// within one test, and pointers taken from the old window or document have to be fetched again
// afterwards.
class WindowCommandsTest : public DocumentWindowTest {
protected:
    // The registry delegate is installed before the document is made, so that a lookup made while
    // the window is being built already reaches registries.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        VIInspectorRegistry::setDelegate(&registries);
        document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
        window = document->windowController();
        // A fatal failure here returns from SetUp only. GoogleTest then skips the test body, but a
        // test that calls SetUp by hand carries on after it.
        ASSERT_TRUE(window);
        window->window()->show();
        // Tests send keys and actions through the application and move the first responder, which
        // needs this window to be the key window.
        window->window()->makeKeyAndOrderFront();
        settle();
    }
    // The base class tears down first, while lookups can still be answered. The delegate is
    // cleared afterwards because it points at a member of this fixture, which is destroyed with
    // it.
    void TearDown() override {
        DocumentWindowTest::TearDown();
        VIInspectorRegistry::setDelegate(nullptr);
    }

    // Validates a menu item as the menu does, through the window controller's validation.
    struct Validated {
        // Title, enabled flag and state as they stand after validation, since a validator may
        // rewrite the item's title and state as well as answer.
        QString title;
        bool enabled;
        kit::ControlState state;
    };
    // The item starts as "untitled", so another title in the result was put there by validation.
    // validateItem runs in its own statement before the result is built: the braces are evaluated
    // from left to right, and calling it inside them would read the title before validation had
    // set it.
    Validated validate(const QString& action, int tag = 0) {
        kit::MenuItem item(QStringLiteral("untitled"), action);
        item.setTag(tag);
        const bool enabled = window->validateItem(item);
        return {item.title(), enabled, item.state()};
    }
    // Starts from what tloutlineSupportedFeatures() returns, not from the set the outline holds
    // now. The change runs first, so the outline is handed the finished set in one call.
    void setFeatures(const std::function<void(TLOutlineSupportedFeatures&)>& change) {
        auto features = TLOutlineSupportedFeatures::tloutlineSupportedFeatures();
        change(*features);
        document->outline()->setSupportedFeatures(features);
    }
    // Null is accepted and leaves no view focused. The assertion ends only this helper, so a
    // failed focus change is reported while the calling test runs on.
    void focus(QWidget* widget) {
        ASSERT_TRUE(window->window()->makeFirstResponder(widget));
    }
    TLOutlineView* outlineView() const { return window->tlContentViewController()->outlineView(); }
    // Null when the window has no sections controller; passing that on to focus() would clear the
    // focus instead of moving it to the sections pane.
    QWidget* sectionsView() {
        TLSectionsViewController* sections = window->sectionsViewController();
        return sections ? sections->outlineView() : nullptr;
    }

    // Declared before the document, so it is destroyed after this fixture's reference to the
    // document is released.
    WindowRegistries registries;
    std::shared_ptr<TLDocument> document;
    // Borrowed from the document, which is asked for it again in each SetUp. It must not be used
    // once its document has closed the window.
    TLWindowController* window = nullptr;
};

// --- Validation ---

TEST_F(WindowCommandsTest, ViewMenuItemsAreTitledAndEnabledByTheWindowsState) {
    // A registry whose first controller holds one inspector. It has to outlive the loop below,
    // because the cases put its address in registries.override. With it the menu title turns
    // singular: "Show Inspector" instead of "Show Inspectors".
    VIInspectorRegistry single;
    single.controllers().front()->addInspector(std::make_unique<VIInspector>(QStringLiteral("only")));
    struct Case {
        const char* name;
        // Brings the new window into the state under test. The lambdas reach window and document
        // through the fixture when they run, not when the table is built, so they act on the
        // objects of the latest SetUp.
        std::function<void()> setUp;
        QString action;
        QString title;
        bool enabled;
    } cases[] = {
        {"sidebar shown", [] {}, "toggleSidebarVisibility:", "Hide Sidebar", true},
        {"sidebar hidden", [&] { window->hideSidebar(); }, "toggleSidebarVisibility:", "Show Sidebar", true},
        {"sidebar hidden, not supported",
         [&] {
             // Hidden first, then unsupported: the title still follows the visibility, "Show
             // Sidebar", while the lack of support alone turns the item off.
             window->hideSidebar();
             setFeatures([](TLOutlineSupportedFeatures& f) { f.setSupportsSidebar(false); });
         },
         "toggleSidebarVisibility:", "Show Sidebar", false},
        {"inspectors collapsed", [] {}, "toggleInspectorPanel:", "Show Inspectors", true},
        {"inspectors shown", [&] { window->toggleInspectorPanel(); }, "toggleInspectorPanel:", "Hide Inspectors",
         true},
        {"a single inspector", [&] { registries.override = &single; }, "toggleInspectorPanel:", "Show Inspector",
         true},
        {"a single inspector shown",
         [&] {
             // The panel is opened while the window still answers with its own registry; the
             // single-inspector registry is put in place only for the validation that follows.
             window->toggleInspectorPanel();
             registries.override = &single;
         },
         "toggleInspectorPanel:", "Hide Inspector", true},
        {"inspectors not supported",
         [&] { setFeatures([](TLOutlineSupportedFeatures& f) { f.setSupportsInspectors(false); }); },
         "toggleInspectorPanel:", "Show Inspectors", false},
        {"toolbar shown", [&] { window->toolbar()->setVisible(true); }, "toggleDocumentToolbarShown:",
         "Hide Toolbar", true},
        {"toolbar hidden", [&] { window->toolbar()->setVisible(false); }, "toggleDocumentToolbarShown:",
         "Show Toolbar", true},
        {"no document toolbar", [] {}, "toggleDocumentSpecificToolbar:", "Create Document-Specific Toolbar", true},
        {"a document toolbar",
         [&] { window->editorState()->setToolbarConfiguration({{QStringLiteral("TB Is Shown"), true}}); },
         "toggleDocumentSpecificToolbar:", "Remove Document-Specific Toolbar", true},
        {"OPML outline",
         [&] { document->outline()->setSupportedFeatures(TLOutlineSupportedFeatures::opmlSupportedFeatures()); },
         "toggleDocumentSpecificToolbar:", "Create Document-Specific Toolbar", false},
        {"read-only outline", [&] { document->outline()->setIsEditable(false); }, "toggleDocumentSpecificToolbar:",
         "Create Document-Specific Toolbar", false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh window: the panes, the toolbar and the features as made.
        SCOPED_TRACE(c.name);
        // TearDown comes first because the framework has already run SetUp once. Each turn then
        // ends with a window open, which the framework's final TearDown closes, so the calls stay
        // paired.
        TearDown();
        SetUp();
        // Several cases call into the toolbar without checking it, so a window without one has to
        // stop the test here.
        ASSERT_TRUE(window->toolbar());
        c.setUp();
        const Validated result = validate(c.action);
        EXPECT_EQ(result.title, c.title);
        EXPECT_EQ(result.enabled, c.enabled);
        // Reset before the next turn, so that the next window is torn down and built with its own
        // registry again. After the last turn it also keeps the address of the local registry from
        // staying in the fixture.
        registries.override = nullptr;
    }
    window->toolbar()->setVisible(true); // remembered for later windows
}

// Format › Styles: the items show whether the selected rows use a named style and add or remove it.
TEST_F(WindowCommandsTest, NamedStyleItemsShowAndToggleTheSelectedRowsStyle) {
    TLOutline* outline = document->outline();
    // The menu item carries no reference to a style. It is matched by its title, so the style's
    // name and the title "Heading" have to be equal, and the style has to be in the context's list
    // to be found.
    const auto heading = VSNamedStyle::create(outline->styleContext(), QStringLiteral("Heading"));
    outline->styleContext()->namedStyleList().appendStyle(heading);
    const auto& rows = outline->rootItem()->children();
    // Plain pointers to rows that the outline owns; they stay valid because the test removes no
    // row.
    TLItem* one = rows.at(0).get();
    TLItem* two = rows.at(1).get();
    // Only the first row inherits the style. With both rows selected that is one of two, which is
    // what makes the first validation answer Mixed.
    one->style()->addInheritedStyle(heading);
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes({tree->nodeForObject(one), tree->nodeForObject(two)});

    kit::MenuItem item(QStringLiteral("Heading"), QStringLiteral("updateNamedStyle:"));
    EXPECT_TRUE(window->validateItem(item));
    EXPECT_EQ(item.state(), kit::ControlState::Mixed);
    EXPECT_FALSE(item.image().isNull()) << "the item shows the style's swatch";
    item.trigger();
    settle(); // each choice its own undo step
    EXPECT_TRUE(one->style()->isInfluencedByStyle(heading.get()));
    EXPECT_TRUE(two->style()->isInfluencedByStyle(heading.get())) << "a mixed item adds the style where it lacks";
    // Validating again refreshes the item from the rows. Both inherit the style now, so the state
    // goes from Mixed to On, and the next trigger removes instead of adds.
    EXPECT_TRUE(window->validateItem(item));
    EXPECT_EQ(item.state(), kit::ControlState::On);
    item.trigger();
    settle();
    EXPECT_FALSE(one->style()->isInfluencedByStyle(heading.get()));
    EXPECT_FALSE(two->style()->isInfluencedByStyle(heading.get())) << "a checked item removes it from every row";
    // Undoes the removal only. The settle() after each trigger closed its undo step, so the
    // earlier adding stays and the second row has the style again.
    document->undoManager()->undo();
    EXPECT_TRUE(two->style()->isInfluencedByStyle(heading.get())) << "the change is undoable";

    // A title that matches no style in the list gives a disabled item without a swatch.
    kit::MenuItem unknown(QStringLiteral("No Such Style"), QStringLiteral("updateNamedStyle:"));
    EXPECT_FALSE(window->validateItem(unknown));
    EXPECT_TRUE(unknown.image().isNull());
    // The same item with the same selection is refused as soon as the outline is read-only, so the
    // answer depends on the outline as well as on the style and the rows.
    outline->setIsEditable(false);
    EXPECT_FALSE(window->validateItem(item));
    outline->setIsEditable(true);
}

// --- Format › Font ---

// Bold and Italic by their keys: a mixed selection takes the trait, a whole one loses it, each press one undo step;
// the item is checked while every selected row has the trait, and the saved file keeps it.
TEST_F(WindowCommandsTest, FontTraitKeysToggleTheSelectedRowsAsOneUndoStepEach) {
    // The key presses below are matched against the key equivalents of the application's main
    // menu, so a real menu is built and installed. The test owns it and deletes it at the end.
    TLMainMenu menu = TLMainMenu::make();
    kit::Application::shared().setMainMenu(menu.mainMenu);
    TLOutline* outline = document->outline();
    TLItem* one = row(*document, 0);
    TLItem* two = row(*document, 1);
    // Makes the selection mixed: the first row is bold, the second is not.
    one->style()->setValue(VSStyle::BoldFontWeight, VSStyleAttribute::fontWeight(), false);
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes({tree->nodeForObject(one), tree->nodeForObject(two)});
    // Font commands go to the focused pane, so the outline has to be first responder before a key
    // is pressed or the item is validated.
    focus(outlineView());
    settle();
    kit::MenuItem* bold = menu.fontMenu->itemWithTitle(QStringLiteral("Bold"));
    ASSERT_TRUE(bold);
    // The item's state is renewed only by validating it, so each reading validates first. The
    // lambda returns a value, which rules out the ASSERT macros and leaves EXPECT.
    const auto boldState = [&] {
        EXPECT_TRUE(kit::Application::shared().validateUserInterfaceItemAtTarget(*bold, nullptr));
        return bold->state();
    };
    EXPECT_EQ(boldState(), kit::ControlState::Off) << "only one of the two rows is bold";

    // Taken once and used for every press below, which relies on the outline keeping the focus
    // while styles change and undo runs.
    QWidget* keys = window->window()->firstResponder();
    QTest::keyClick(keys, Qt::Key_B, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(one->style()->isBold());
    EXPECT_TRUE(two->style()->isBold()) << "a mixed selection becomes bold";
    EXPECT_EQ(boldState(), kit::ControlState::On);
    QTest::keyClick(keys, Qt::Key_B, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(one->style()->isBold());
    EXPECT_FALSE(two->style()->isBold()) << "a bold selection loses it";
    // Written as bold flags for rows one and two, the presses went from (1,0) to (1,1) to (0,0).
    // The first undo returns to (1,1) and the second to (1,0), the mixed state the test began
    // with.
    document->undoManager()->undo();
    EXPECT_TRUE(one->style()->isBold());
    EXPECT_TRUE(two->style()->isBold()) << "one undo step takes back one press, for every row";
    document->undoManager()->undo();
    EXPECT_TRUE(one->style()->isBold());
    EXPECT_FALSE(two->style()->isBold());

    // Italic is applied to the same two rows, neither of which is italic. The first row is bold
    // and the second is not, so the file saved below can show that the two traits are stored
    // separately.
    QTest::keyClick(keys, Qt::Key_I, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(two->style()->valueForAttribute(VSStyleAttribute::fontItalic()).toBool());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Italic Setting"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Traits.tloutline"));
    // A null error means that the file was written.
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    // The reopened document is held for as long as its rows are read, since row() hands out plain
    // pointers into it.
    const auto saved = reopen(file);
    EXPECT_TRUE(row(*saved, 0)->style()->isBold());
    EXPECT_TRUE(row(*saved, 1)->style()->valueForAttribute(VSStyleAttribute::fontItalic()).toBool());
    EXPECT_FALSE(row(*saved, 1)->style()->isBold());
    // The application has to let go of the menu before it is deleted, or it would be left with a
    // pointer to a destroyed menu.
    kit::Application::shared().setMainMenu(nullptr);
    delete menu.mainMenu.data();
    (void)outline;
}

// While a cell is edited the trait goes to the selected characters only, and stays with them once stored.
TEST_F(WindowCommandsTest, FontTraitKeysFormatTheSelectedCharactersOfTheEditedCell) {
    TLMainMenu menu = TLMainMenu::make();
    kit::Application::shared().setMainMenu(menu.mainMenu);
    TLItem* two = row(*document, 1);
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes({tree->nodeForObject(two)});
    TLOutlineView* view = outlineView();
    focus(view);
    // Starts editing in the selected row. The field editor becomes first responder, which is how
    // the test gets hold of it just below.
    ASSERT_TRUE(view->editSelectedRow());
    settle();
    auto* editor = qobject_cast<QTextEdit*>(window->window()->firstResponder());
    ASSERT_TRUE(editor);
    // textCursor() returns a copy. Moving it changes nothing in the editor until setTextCursor()
    // hands it back.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor); // "Tw"
    editor->setTextCursor(cursor);
    kit::MenuItem* bold = menu.fontMenu->itemWithTitle(QStringLiteral("Bold"));
    // Validation answers for the editor's selection now, not for the row. "Tw" is not bold, so the
    // item is enabled and Off.
    ASSERT_TRUE(kit::Application::shared().validateUserInterfaceItemAtTarget(*bold, nullptr));
    EXPECT_EQ(bold->state(), kit::ControlState::Off);
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(kit::Application::shared().validateUserInterfaceItemAtTarget(*bold, nullptr));
    EXPECT_EQ(bold->state(), kit::ControlState::On) << "the item follows the edited selection";
    // The checks below read the value stored in the row, so the edit has to be committed before
    // they run.
    ASSERT_TRUE(view->commitEditing());
    settle();

    // The variant gives a null pointer if the cell holds anything but text storage, hence the
    // assertion before it is used.
    const auto text = two->valueForColumn(document->outline()->baseSchema()->outlineColumn()).value<TLTextStoragePtr>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("Two"));
    // Ranges are a start and a length: (0, 2) covers "Tw" and (2, 1) covers the "o". In this loop
    // a missing style counts as a failure.
    for (const auto& style : text->stylesForRange(kit::TextRange(0, 2)))
        EXPECT_TRUE(style && style->isBold());
    // Here a missing style passes, because a character without a style of its own is not bold
    // either.
    for (const auto& style : text->stylesForRange(kit::TextRange(2, 1)))
        EXPECT_FALSE(style && style->isBold()) << "the unselected character keeps its weight";
    EXPECT_FALSE(two->style()->isBold()) << "the row's own style is left alone";
    kit::Application::shared().setMainMenu(nullptr);
    delete menu.mainMenu.data();
}

// Asks for the Bold item's validity in two ways, through the application and from the outline view
// directly, and expects the same answer from both in every case.
TEST_F(WindowCommandsTest, FontTraitItemsNeedAStylableSelection) {
    TLItem* one = row(*document, 0);
    ContentTreeController* tree = window->treeController();
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool enabled;
    } cases[] = {
        {"a selected row", [&] { tree->setSelectedNodes({tree->nodeForObject(one)}); }, true},
        {"no selection", [&] { tree->setSelectedNodes({}); }, false},
        {"read-only outline",
         [&] {
             // The row is selected before the outline becomes read-only, so a disabled item can be
             // put down to the read-only state and not to an empty selection.
             tree->setSelectedNodes({tree->nodeForObject(one)});
             document->outline()->setIsEditable(false);
         },
         false},
        {"a cell of a plain-text format being edited",
         [&] {
             // As the window sets up the view of an OPML outline.
             outlineView()->setSupportsOnlyLimitedStyling(true);
             // The limit is set before editing begins. A row is selected here too, so the first
             // case shows that the selection alone would have enabled the item.
             tree->setSelectedNodes({tree->nodeForObject(one)});
             outlineView()->editSelectedRow();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The case lambdas capture these two locals by reference. They have to be renewed after
        // each SetUp, or a case would work on a row and a tree of the document just closed.
        one = row(*document, 0);
        tree = window->treeController();
        // Focused before the case runs, because the last case starts a cell edit, and moving the
        // focus afterwards would take it from the editor.
        focus(outlineView());
        c.setUp();
        settle();
        kit::MenuItem item(QStringLiteral("Bold"), QStringLiteral("addFontTrait:"));
        // One action serves the font traits, and the tag tells it which one is meant; an item
        // without the tag would not ask about bold.
        item.setTag(TLOutlineView::BoldFontTrait);
        EXPECT_EQ(kit::Application::shared().validateUserInterfaceItemAtTarget(item, nullptr), c.enabled);
        EXPECT_EQ(outlineView()->defaultValidateAction(item.action(), outlineView()->selectedNodeArray()),
                  c.enabled);
    }
}

// An unsupported sidebar cannot be brought back by choosing a tab, yet the choice is still
// recorded, and the tab items still show it.
TEST_F(WindowCommandsTest, HiddenUnsupportedSidebarStillSwitchesItsTab) {
    window->hideSidebar();
    settle();
    setFeatures([](TLOutlineSupportedFeatures& f) { f.setSupportsSidebar(false); });
    kit::MenuItem filters(QStringLiteral("Filters"), QStringLiteral("showSidebarTab:"));
    // The tag is the number of the tab to show, the same number that currentTab() returns.
    filters.setTag(2);
    window->showSidebarTab(&filters);
    EXPECT_FALSE(window->sidebarVisible());
    EXPECT_EQ(window->sidebarViewController()->currentTab(), 2);
    // The state compares the item's tag with the current tab: 2 against 2 gives On, 0 against 2
    // gives Off. This works although the sidebar is hidden.
    EXPECT_EQ(validate(QStringLiteral("showSidebarTab:"), 2).state, kit::ControlState::On);
    EXPECT_EQ(validate(QStringLiteral("showSidebarTab:"), 0).state, kit::ControlState::Off);
    EXPECT_FALSE(validate(QStringLiteral("toggleSidebarVisibility:")).enabled);
    // Whether tabs may be changed is a feature apart from having a sidebar, and it disables the
    // tab items themselves.
    setFeatures([](TLOutlineSupportedFeatures& f) { f.setSupportsChangingSidebarTabs(false); });
    EXPECT_FALSE(validate(QStringLiteral("showSidebarTab:"), 1).enabled);
}

// The counterpart of the unsupported case: where the outline supports a sidebar, choosing a tab
// also opens it.
TEST_F(WindowCommandsTest, ShowingATabShowsAHiddenSidebar) {
    window->hideSidebar();
    kit::MenuItem batchFind(QStringLiteral("Batch Find"), QStringLiteral("showSidebarTab:"));
    batchFind.setTag(3);
    window->showSidebarTab(&batchFind);
    EXPECT_TRUE(window->sidebarVisible());
    EXPECT_EQ(window->sidebarViewController()->currentTab(), 3);
    settle();
    // The editor state keeps the tab as text, so tab 3 is stored as "3". It is read only after
    // settle(), while the controllers are checked straight after the command.
    EXPECT_EQ(window->editorState()->selectedSidebarTab(), QStringLiteral("3"));
    EXPECT_TRUE(window->editorState()->sidebarVisible());
}

// Toolbar items pass through the same validateItem as menu items, but the changing text goes into
// the label, not the title.
TEST_F(WindowCommandsTest, SidebarToolbarItemIsLabelledByTheSidebar) {
    kit::ToolbarItem item(QStringLiteral("ToggleSidebar"));
    item.setAction(QStringLiteral("toggleSidebarVisibility:"));
    EXPECT_TRUE(window->validateItem(item));
    EXPECT_EQ(item.label(), QStringLiteral("Hide Sidebar"));
    window->hideSidebar();
    EXPECT_TRUE(window->validateItem(item));
    EXPECT_EQ(item.label(), QStringLiteral("Show Sidebar"));
}

// --- Zoom ---

TEST_F(WindowCommandsTest, ZoomStepsThroughTheLevels) {
    // Each case sets a scale and runs one command. From 1.05, between two levels, zooming in gives
    // 1.1 and zooming out gives 1.0. At the ends, 4.0 and 0.5, the command is still handled but
    // the scale stays. Levels such as 1.1 are held as floats, so the expected values are widened
    // floats; starting from the double 1.1 counts as being on that level and goes on to 1.25.
    struct Case {
        double from;
        const char* command;
        double to;
    } cases[] = {
        {4.0, "zoomIn:", 4.0},          {0.5, "zoomOut:", 0.5},         {1.05, "zoomIn:", double(1.1f)},
        {1.05, "zoomOut:", 1.0},        {0.9, "zoomIn:", 1.0},          {0.9, "zoomOut:", 0.75},
        {1.1, "zoomIn:", 1.25},         {double(1.1f), "zoomIn:", 1.25}, {1.0, "zoomOut:", double(0.9f)},
        {2.0, "zoomToActualSize:", 1.0},
    };
    for (const Case& c : cases) {
        // Set directly for every case, so no case depends on where the previous one left the
        // scale.
        window->editorState()->setScaleForMac(c.from);
        ASSERT_TRUE(window->tryToPerform(QString::fromLatin1(c.command), nullptr));
        EXPECT_DOUBLE_EQ(window->editorState()->scaleForMac(), c.to) << c.from << " " << c.command;
    }
}

// --- Forwarding ---

TEST_F(WindowCommandsTest, ContentCommandsReachTheContentPaneWithTheirSender) {
    TLContentViewController* content = window->tlContentViewController();
    QObject* received = nullptr;
    QString receivedAction;
    const QStringList actions{QStringLiteral("showHideColumns:"), QStringLiteral("displayNotesInPane:"),
                              QStringLiteral("toggleCountsBar:"), QStringLiteral("changeSummaryType:"),
                              QStringLiteral("doNothing_sortOnce:")};
    // Handlers put on the pane under these names record who called. Each copies its action name
    // but refers to the two locals above, so it must not be run after this test has returned.
    for (const QString& action : actions)
        content->addAction(action, [&, action](QObject* sender) {
            received = sender;
            receivedAction = action;
        });
    // With the focus in the sections pane the content pane is not the one being used, so the
    // commands can arrive there only if the window passes them on.
    focus(sectionsView());
    for (const QString& action : actions) {
        QObject sender;
        // Cleared on each turn because the new sender may sit at the same stack address as the
        // last one. A leftover pointer could then pass for a delivery that did not happen.
        received = nullptr;
        ASSERT_TRUE(window->tryToPerform(action, &sender)) << action.toStdString();
        EXPECT_EQ(received, &sender) << action.toStdString();
        EXPECT_EQ(receivedAction, action);
    }
    // Validated by the pane: a validator of the pane decides the window's item too.
    content->addValidator(QStringLiteral("validateToggleCountsBarMenuItem:"), [](kit::UserInterfaceItem& item) {
        // The validator is handed the window's own item, so the title it sets shows up in the
        // result of validate() together with its refusal.
        qobject_cast<kit::MenuItem*>(item.itemObject())->setTitle(QStringLiteral("Pane's title"));
        return false;
    });
    const Validated counts = validate(QStringLiteral("toggleCountsBar:"));
    EXPECT_FALSE(counts.enabled);
    EXPECT_EQ(counts.title, QStringLiteral("Pane's title"));
    // The test adds no validator for this action; that the pane has the action is enough to enable
    // the item.
    EXPECT_TRUE(validate(QStringLiteral("changeSummaryType:")).enabled);
}

TEST_F(WindowCommandsTest, AddColumnFromTheSectionsPaneAddsAColumnToTheOutline) {
    focus(sectionsView());
    const int before = int(document->outline()->baseSchema()->columns().size());
    EXPECT_TRUE(validate(QStringLiteral("addColumn:")).enabled);
    // Sent through the application instead of called on the window, so it takes the route of a
    // menu choice made while the sections pane has the focus.
    ASSERT_TRUE(kit::Application::shared().sendAction(QStringLiteral("addColumn:")));
    EXPECT_EQ(int(document->outline()->baseSchema()->columns().size()), before + 1);
    document->outline()->setIsEditable(false);
    EXPECT_FALSE(validate(QStringLiteral("addColumn:")).enabled);
}

TEST_F(WindowCommandsTest, HeadingCommandsNeedTheContentPanesFocus) {
    ASSERT_TRUE(sectionsView());
    // A row is selected first, so that the refusals further down come from the focus and not from
    // an empty selection.
    window->tlContentViewController()->treeController()->setSelectedNodes(
        {window->tlContentViewController()->treeController()->firstSelectableNode()});
    focus(outlineView());
    // treeControllerTarget() follows the first responder: the content tree while the outline has
    // the focus, null for the sections pane. The heading items are validated against it.
    EXPECT_EQ(window->treeControllerTarget(), window->tlContentViewController()->treeController());
    EXPECT_EQ(validate(QStringLiteral("toggleSkipsNonmatchingHeading:")).enabled, true);
    focus(sectionsView());
    EXPECT_EQ(window->treeControllerTarget(), nullptr) << "the sections pane takes no heading commands";
    EXPECT_FALSE(validate(QStringLiteral("toggleSkipsNonmatchingHeading:")).enabled);
    EXPECT_FALSE(validate(QStringLiteral("takeHeadingFrom:")).enabled);
    // No focus at all counts the same as focus in another pane: there is no target, so the item is
    // disabled.
    focus(nullptr);
    EXPECT_FALSE(validate(QStringLiteral("takePrefixAndSuffixFrom:")).enabled);
}

// --- Focus ---

TEST_F(WindowCommandsTest, CollapsingTheSidebarHandsItsFocusToTheOutline) {
    // The focus has to start inside the sidebar, since only then does collapsing it leave the
    // focus in a hidden view and call for a new place.
    focus(sectionsView());
    window->toggleSidebarVisibility();
    settle();
    EXPECT_EQ(window->window()->firstResponder(), outlineView());
    // A focus elsewhere stays where it is.
    window->showSidebar();
    window->focusOnSearch(nullptr);
    // The widget that takes the focus may be the search field or an editor inside it, so both are
    // accepted. This exact widget has to be first responder still after the sidebar is hidden.
    QWidget* field = window->window()->firstResponder();
    ASSERT_TRUE(field && window->searchField()->isAncestorOf(field) || field == window->searchField());
    window->hideSidebar();
    settle();
    EXPECT_EQ(window->window()->firstResponder(), field);
}

TEST_F(WindowCommandsTest, ControlWClosesTheWindow) {
    TLMainMenu menu = TLMainMenu::make();
    kit::Application::shared().setMainMenu(menu.mainMenu);
    focus(outlineView());
    document->updateChangeCount(kit::ChangeType::Cleared); // nothing to ask about
    // The pointer turns null if closing deletes the window. The check at the end accepts either
    // outcome, a deleted window or a hidden one.
    QPointer<kit::Window> host = window->window();
    QTest::keyClick(host->firstResponder(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(!host || !host->isVisible());
}

TEST_F(WindowCommandsTest, ControlWClosesTheWindowWhenTheControllerIsTheFileMenusDelegate) {
    // The launched program: the controller updates the File menu's Share item, so it is that menu's delegate.
    auto application = std::make_unique<TLController>();
    // Puts the controller in the path of key matching for the File menu, which holds the Close
    // item whose key is pressed below.
    application->mainMenu().fileMenu->setDelegate(application.get());
    // The controller must not claim Ctrl+W for another menu it looks after, or the key would not
    // be left to the Close item.
    EXPECT_FALSE(application->menuHasKeyEquivalent(*application->mainMenu().keepSortedMenu,
                                                   QKeySequence(Qt::ControlModifier | Qt::Key_W)));
    focus(outlineView());
    document->updateChangeCount(kit::ChangeType::Cleared);
    QPointer<kit::Window> host = window->window();
    QTest::keyClick(host->firstResponder(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(!host || !host->isVisible());
    // The controller is destroyed when the test ends, so the menu must not keep a pointer to it.
    application->mainMenu().fileMenu->setDelegate(nullptr);
}

TEST_F(WindowCommandsTest, ControlWClosesTheWindowOfASavedDocument) {
    TLMainMenu menu = TLMainMenu::make();
    kit::Application::shared().setMainMenu(menu.mainMenu);
    QTemporaryDir folder;
    // Saving gives the document a file and, unlike the other Ctrl+W tests, takes the place of
    // clearing the change count by hand.
    ASSERT_TRUE(saveAsOutline(*document, folder.filePath(QStringLiteral("Saved.tloutline"))).isNull());
    settle();
    focus(outlineView());
    QPointer<kit::Window> host = window->window();
    QTest::keyClick(host->firstResponder(), Qt::Key_W, Qt::ControlModifier);
    // Closing a saved document may need more turns of the event loop than settle() gives, so the
    // test polls for up to ten seconds and stops as soon as the window is gone.
    const QDeadlineTimer deadline(10000);
    // The pointer is tested first on every turn, because processing events may delete the window.
    while (host && host->isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(!host || !host->isVisible());
}

TEST_F(WindowCommandsTest, FindShortcutTogglesTheLiveSearch) {
    TLMainMenu menu = TLMainMenu::make();
    kit::Application::shared().setMainMenu(menu.mainMenu);
    // The shortcut has to work from a pane that has no search of its own, so the focus starts in
    // the sections pane.
    focus(sectionsView());
    QTest::keyClick(window->window()->firstResponder(), Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(window->tlContentViewController()->showingLiveSearchBar());
    QWidget* field = window->window()->firstResponder();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field == window->searchField() || window->searchField()->isAncestorOf(field));
    // Pressed again from within the search field, the same key closes the search bar, so the
    // command is a toggle even while the user is typing a search.
    QTest::keyClick(field, Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->tlContentViewController()->showingLiveSearchBar());
    kit::Application::shared().setMainMenu(nullptr);
    delete menu.mainMenu.data();
}

TEST_F(WindowCommandsTest, FindWithoutASearchFieldBeeps) {
    // A controller that has loaded no window has no search field. Validation refuses the command,
    // and calling it anyway only beeps; the beep is counted as a difference because the
    // application's counter runs on across tests.
    TLWindowController bare;
    const int beeps = kit::Application::shared().beepCount();
    EXPECT_FALSE(bare.validateAction(QStringLiteral("focusOnSearch:")));
    bare.focusOnSearch(nullptr);
    EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
}

// --- Toolbar ---

TEST_F(WindowCommandsTest, ToolbarCommandsShowAndMakeItTheDocumentsOwn) {
    ASSERT_TRUE(window->toolbar());
    // Replaces the customization palette with a runner that does nothing, so a command that asks
    // for the palette does not open one and hold up the test.
    kit::Toolbar::setCustomizationPaletteRunner([](kit::Toolbar&) {});
    // The toolbar remembers its visibility for every window: start from what it is.
    const bool shown = window->toolbar()->isVisible();
    // Toggled twice, so the visibility that is remembered for later windows ends as it began.
    window->toggleDocumentToolbarShown(nullptr);
    EXPECT_EQ(window->toolbar()->isVisible(), !shown);
    window->toggleDocumentToolbarShown(nullptr);
    EXPECT_EQ(window->toolbar()->isVisible(), shown);
    window->toggleDocumentSpecificToolbar(nullptr);
    EXPECT_TRUE(window->hasDocumentSpecificToolbar());
    // The document's own toolbar lives in the editor state as a configuration, so making one has
    // to leave that configuration filled.
    EXPECT_FALSE(window->editorState()->toolbarConfiguration().isEmpty()) << "kept in the editor state";
    window->toggleDocumentSpecificToolbar(nullptr);
    EXPECT_FALSE(window->hasDocumentSpecificToolbar());
    // While the palette is open nothing changes.
    window->toolbar()->setCustomizationPaletteIsRunning(true);
    const int beeps = kit::Application::shared().beepCount();
    window->toggleDocumentSpecificToolbar(nullptr);
    EXPECT_FALSE(window->hasDocumentSpecificToolbar());
    EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
    // The flag is taken back and the runner removed; the runner is set on the class, so it would
    // otherwise stay in force for later tests.
    window->toolbar()->setCustomizationPaletteIsRunning(false);
    kit::Toolbar::setCustomizationPaletteRunner(nullptr);
}

// --- Inspection set ---

TEST_F(WindowCommandsTest, InspectionSetTakesTheWindowsObjectsInOrder) {
    // Runs addInspectedObjects for sets that start empty or filled, with and without palette
    // styles, and from either pane. The result has a fixed shape: leading styles if the set was
    // empty, then book, outline, editor state and window, then what the content pane adds.
    TLStylePaletteController* palette = window->stylesViewController()->stylePaletteController();
    TLOutline* outline = document->outline();
    // Two styles chosen in the palette (the palette lists whatever styles it is given).
    const std::shared_ptr<VSStyle> first = VSStyle::create(outline->styleContext());
    const std::shared_ptr<VSStyle> second = VSStyle::create(outline->styleContext());
    // Reduces an entry to the address of the object it holds, so that entries of different types
    // can be compared in one list. An entry of none of these types gives the address of the entry
    // itself, which matches nothing expected.
    auto pointer = [](const std::any& object) -> const void* {
        if (VSStyle* style = VIObjectAs<VSStyle>(object))
            return style;
        if (TLBook* book = VIObjectAs<TLBook>(object))
            return book;
        if (TLOutline* o = VIObjectAs<TLOutline>(object))
            return o;
        if (TLEditorState* state = VIObjectAs<TLEditorState>(object))
            return state;
        if (TLWindowController* controller = VIObjectAs<TLWindowController>(object))
            return controller;
        return &object; // one of the content pane's
    };
    const QList<const void*> windowObjects{document->book(), outline, window->editorState(), window};
    // A selected row, which the content pane adds.
    ContentTreeController* tree = window->tlContentViewController()->treeController();
    // One row stays selected throughout, so the content pane has something to add whenever it is
    // asked. Its absence from a result then means that it was not asked.
    tree->setSelectedNodes({tree->firstSelectableNode()});
    struct Case {
        const char* name;
        // Whether the set is empty at the start; if not, it already holds the second style, as if
        // another source had filled it.
        bool initialEmpty;
        bool twoSelected;
        bool contentFocused;
        // Gathers for a plug-in action instead of calling addInspectedObjects, and checks that
        // this leaves the palette alone.
        bool plugIn;
        QList<const void*> leading; // before the window's own objects
        bool fromContent;           // the content pane adds its objects after them
        // Whether the palette is expected to take over the styles that were in the set before the
        // window added its own.
        bool paletteChanged;
    } cases[] = {
        {"empty, two selected", true, true, true, false, {first.get(), second.get()}, false, false},
        {"empty, none selected", true, false, true, false, {outline->baseStyle().get()}, true, false},
        {"not empty, outline focused", false, false, true, false, {}, true, true},
        {"not empty, outline focused, plug-in", false, false, true, true, {}, true, false},
        {"not empty, elsewhere", false, false, false, false, {}, true, false},
        {"not empty, two selected", false, true, true, false, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so the palette is emptied before each. Inspected styles are
        // cleared first, because clearing them also drops the selection that is set next.
        palette->setInspectedStyles({}); // (which clears the palette's selection)
        palette->setSelectedStyles(c.twoSelected ? VSStyleList{first, second} : VSStyleList{});
        focus(c.contentFocused ? static_cast<QWidget*>(outlineView()) : sectionsView());
        VIInspectionSet set;
        // Adding the second style, not the first, lets the check at the end tell the set's style
        // from the palette's selection, which starts with the first.
        if (!c.initialEmpty)
            set.addObjectPointer(second.get());
        if (c.plugIn) {
            // As a plug-in's gathering runs: the flag is set only while the set is built.
            document->outline()->setScriptingEnvironment(std::make_shared<VJSEnvironment>());
            // The window builds a set of its own here, so the local one is not used and the
            // comparison below is skipped. The palette was cleared at the start of the turn, so
            // finding it still empty shows that the gathering did not touch it.
            const QList<std::any> arguments = window->toolbarArgumentsForPlugInAction(nullptr);
            EXPECT_FALSE(window->isCalculatingInspectionSetForScriptValidation());
            ASSERT_EQ(arguments.size(), 1);
            EXPECT_TRUE(palette->inspectedStyles().isEmpty());
            continue;
        }
        // Entries already in the set, 0 or 1, are left out of the comparison, so only what the
        // window added is looked at.
        const int before = set.count();
        window->addInspectedObjects(set);
        QList<const void*> objects;
        for (const std::any& object : set.objects().mid(before))
            objects.append(pointer(object));
        // With two styles chosen and an empty set this is 2 + 4 = 6 entries and nothing may
        // follow. With none chosen it is the base style and the four, 5 entries, and the content
        // pane's objects have to come after them.
        const QList<const void*> expected = c.leading + windowObjects;
        // Fatal, because with fewer objects the comparisons below would only report the same
        // shortage again.
        ASSERT_GE(objects.size(), expected.size());
        EXPECT_EQ(objects.mid(0, expected.size()), expected);
        EXPECT_EQ(objects.size() > expected.size(), c.fromContent);
        EXPECT_EQ(!palette->inspectedStyles().isEmpty(), c.paletteChanged);
        // In the case with both styles selected the palette's own selection starts with the first
        // style, so finding the second one here shows that the styles came from the set.
        if (c.paletteChanged)
            EXPECT_EQ(palette->inspectedStyles().front(), second);
    }
}

TEST_F(WindowCommandsTest, PlugInActionsGetTheWindowsSelection) {
    // Without an environment: no arguments.
    EXPECT_EQ(window->toolbarScriptingEnvironment(window->toolbar()), nullptr);
    EXPECT_TRUE(window->toolbarArgumentsForPlugInAction(nullptr).isEmpty());
    // The outline's environment is what switches plug-in arguments on: before this the same call
    // returned an empty list.
    document->outline()->setScriptingEnvironment(std::make_shared<VJSEnvironment>(QStringLiteral("Doc")));
    EXPECT_EQ(window->toolbarScriptingEnvironment(window->toolbar()),
              document->outline()->scriptingEnvironmentIfConfigured());
    ContentTreeController* tree = window->tlContentViewController()->treeController();
    tree->setSelectedNodes({tree->firstSelectableNode()});
    focus(outlineView());
    const QList<std::any> arguments = window->toolbarArgumentsForPlugInAction(nullptr);
    ASSERT_EQ(arguments.size(), 1);
    // The pointer form of any_cast returns null for another type instead of throwing, so the
    // assertion reports a wrong argument. It also checks that the shared pointer inside is not
    // empty.
    const auto* selection = std::any_cast<std::shared_ptr<TLActionSelection>>(&arguments.front());
    ASSERT_TRUE(selection && *selection);
    EXPECT_EQ((*selection)->outline(), document->outline());
    bool hasRow = false;
    // The selection holds tree nodes, not the items behind them, so it is searched for the node.
    // Its position does not matter here.
    for (const std::any& object : (*selection)->objects())
        hasRow = hasRow || VIObjectAs<TLItemTreeNode>(object) == tree->firstSelectableNode();
    EXPECT_TRUE(hasRow) << "the selected row comes from the content pane";

    // A window that is not loaded gives none.
    TLWindowController unloaded;
    // The argument list is empty, not an error, so a caller needs no check of its own for a
    // controller whose window was never loaded.
    EXPECT_TRUE(unloaded.toolbarArgumentsForPlugInAction(nullptr).isEmpty());
}

TEST_F(WindowCommandsTest, PlugInErrorIsShownAsASheetOnTheWindow) {
    // Success may arrive as a null pointer or as a pointer to an empty error. Neither may show
    // anything.
    window->toolbarDidPerformAction(nullptr, nullptr);
    kit::Error none;
    window->toolbarDidPerformAction(nullptr, &none);
    EXPECT_TRUE(responder.presentations().isEmpty());
    const kit::Error error = kit::Error::make(QStringLiteral("VJSErrorDomain"), 1, QStringLiteral("The plug-in failed."));
    window->toolbarDidPerformAction(nullptr, &error);
    // Lets the presentation run before it is counted.
    responder.settle();
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().asSheet);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("The plug-in failed."));
}

TEST_F(WindowCommandsTest, InspectorFocusGathersFromTheWindow) {
    // The first responder is a widget, so the gathering starts from the nearest responder around
    // it. Without any focus the window itself is the starting point, so there is never a null
    // responder here.
    EXPECT_EQ(window->responderForInspectionSet(), kit::Responder::nearestResponder(window->window()->firstResponder()));
    focus(nullptr);
    EXPECT_EQ(window->responderForInspectionSet(), window->window());
}

} // namespace

namespace {

// --- The window's delegate ---

TEST_F(WindowCommandsTest, ZoomKeepsTheCornerAndGivesTheOutlineItsPreferredSize) {
    kit::Window* host = window->window();
    host->setFrame(QRect(QPoint(40, 30), QSize(900, 600)));
    settle();
    TLContentViewController* content = window->tlContentViewController();
    const QRect before = host->frame();
    // The screen area offered is larger than the window and starts at (0, 0), so a result that
    // keeps the corner at (40, 30) did not simply take over the offered frame.
    const QRect standard = window->windowWillUseStandardFrame(*host, QRect(0, 0, 1600, 1000));
    EXPECT_EQ(standard.topLeft(), before.topLeft());
    // What the frame needs around the content view, such as side panes and bars. If the content
    // view were 700 by 560 in the 900 by 600 frame, this would be 200 by 40, leaving 1400 by 960
    // of the offered area for the outline.
    const QSize extra = before.size() - content->view()->size();
    const QSizeF preferred = content->preferredViewSizeForWindowContentSize(QSizeF(QSize(1600, 1000) - extra));
    // Preferred sizes are fractional and frames are whole pixels. Rounding up keeps the last part
    // of a pixel from being cut off.
    EXPECT_EQ(standard.size() - extra, QSize(int(std::ceil(preferred.width())), int(std::ceil(preferred.height()))));
    EXPECT_TRUE(window->sidebarVisible()) << "the sidebar keeps its width beside the outline";
}

TEST_F(WindowCommandsTest, LiveResizeKeepsRoomForTheSidebarUnlessAltIsHeld) {
    kit::Window* host = window->window();
    // The window's own minimum: what is left with the sidebar hidden (the window's minimum width now includes it).
    window->hideSidebar();
    settle();
    const int base = host->minimumWidth();
    // The resize below proposes a width of 100. It has to lie under the minimum, or a limited
    // result could not be told from an unlimited one.
    ASSERT_GT(base, 100);
    window->showSidebar();
    settle();
    // Showing the sidebar takes its own width and the divider beside it, so both have to be kept
    // free.
    const int sidebar = window->sidebarViewController()->view()->width() +
                        int(window->mainSplitViewController()->dividerThickness());
    ASSERT_GT(sidebar, 0);
    struct Case {
        bool sidebarShown;
        bool alt;
        // The width expected when 100 is proposed: the base, plus the sidebar if it shows, or the
        // proposed 100 itself while Alt is held.
        int width;
    } cases[] = {
        {true, false, base + sidebar},
        {true, true, 100},
        {false, false, base},
        {false, true, 100},
    };
    for (const Case& c : cases) {
        if (c.sidebarShown)
            window->showSidebar();
        else
            window->hideSidebar();
        settle();
        // The scope makes its event the current one for as long as it exists. The optional keeps
        // it alive through the call below and ends it with the turn, so Alt does not carry over to
        // the next case.
        std::optional<kit::CurrentEventScope> event;
        if (c.alt)
            event.emplace(Qt::AltModifier);
        // Only the width is limited; the proposed height of 500 has to come back unchanged in
        // every case.
        EXPECT_EQ(window->windowWillResizeToSize(*host, QSize(100, 500)), QSize(c.width, 500))
            << c.sidebarShown << c.alt;
    }
    window->showSidebar();
    settle();
    EXPECT_EQ(host->minimumWidth(), base + sidebar) << "the window keeps the width while the sidebar shows";
}

TEST_F(WindowCommandsTest, DistractionFreeFullScreenHidesBothPanesAndBringsThemBack) {
    // Set before full screen is entered and removed after it is left, so both changes run under
    // the preference.
    kit::UserDefaults::standard().setValue(QStringLiteral("DistractionFreeFullScreenMode"), true);
    // Opens the inspectors, so that both panes are showing and their return can be checked as well
    // as their hiding.
    window->toggleInspectorPanel();
    settle();
    ASSERT_TRUE(window->sidebarVisible());
    ASSERT_FALSE(window->inspectorSplitViewItem()->isCollapsed());
    ASSERT_TRUE(window->editorState()->isInspectorSidebarVisible());
    // Counts the times the editor state said a pane was hidden.
    int stateWrites = 0;
    // Runs on each change of the two visibility values and counts when either reads as hidden.
    // Watching the changes also catches a value that is hidden and put back, which comparing only
    // the start and the end would miss.
    const auto hidden = [&](const kit::KeyValueChange&) {
        if (!window->editorState()->sidebarVisible() || !window->editorState()->isInspectorSidebarVisible())
            ++stateWrites;
    };
    kit::ObserverToken sidebarWrites =
        kit::observe(window->editorState(), TLEditorStateSidebarVisibleBinding, {}, hidden);
    kit::ObserverToken inspectorWrites =
        kit::observe(window->editorState(), TLEditorStateInspectorVisibleBinding, {}, hidden);
    window->window()->toggleFullScreen();
    settle();
    EXPECT_TRUE(window->window()->isFullScreen());
    EXPECT_TRUE(window->inFullScreen());
    EXPECT_FALSE(window->isEnteringFullScreen());
    EXPECT_FALSE(window->sidebarVisible());
    EXPECT_TRUE(window->inspectorSplitViewItem()->isCollapsed());
    // The toolbar hides and comes back while the pointer is at the top edge.
    QToolBar* bar = window->toolbar()->qToolBar();
    EXPECT_TRUE(window->window()->isAutoHidingToolbar());
    EXPECT_FALSE(bar->isVisible());
    // The strip is found by its object name. It exists only while the toolbar hides itself, which
    // is why the same search finds nothing after full screen is left.
    auto* strip = window->window()->findChild<QWidget*>(QStringLiteral("fullScreenToolbarRevealStrip"));
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    // The strip starts right below the menu, or at 0 without one. QRect::bottom() is the last row
    // inside the rectangle, hence the + 1: a menu of height 24 at the top has its bottom at 23,
    // and the strip starts at 24.
    EXPECT_EQ(strip->mapTo(window->window(), QPoint(0, 0)).y(),
              window->window()->menuWidget() ? window->window()->menuWidget()->geometry().bottom() + 1 : 0);
    // Delivered by hand, so revealing the bar does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 1), QPointF(5, 1), strip->mapToGlobal(QPointF(5, 1)));
    QApplication::sendEvent(strip, &enter);
    EXPECT_TRUE(bar->isVisible());
    // The pointer is moved to the middle of the content before the leave event is sent, so that a
    // handler that asks for its position finds it off the toolbar.
    QCursor::setPos(window->window()->mapToGlobal(window->window()->rect().center()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_FALSE(bar->isVisible()) << "the pointer left the toolbar for the content";
    EXPECT_TRUE(window->toolbar()->isVisible()) << "the toolbar's own visibility is kept";
    window->window()->toggleFullScreen();
    settle();
    EXPECT_FALSE(window->window()->isAutoHidingToolbar());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(window->window()->findChild<QWidget*>(QStringLiteral("fullScreenToolbarRevealStrip")));
    EXPECT_FALSE(window->window()->isFullScreen());
    EXPECT_FALSE(window->inFullScreen());
    EXPECT_TRUE(window->sidebarVisible());
    EXPECT_FALSE(window->inspectorSplitViewItem()->isCollapsed());
    // The panes were hidden on screen but never in the editor state, so a document saved in full
    // screen would not record them as hidden.
    EXPECT_EQ(stateWrites, 0) << "the editor state kept the panes throughout";
    kit::UserDefaults::standard().removeValue(QStringLiteral("DistractionFreeFullScreenMode"));

    // Without the preference the panes stay.
    window->window()->toggleFullScreen();
    settle();
    EXPECT_TRUE(window->sidebarVisible());
    window->window()->toggleFullScreen();
    settle();
}

TEST_F(WindowCommandsTest, DarkOutlineDarkensTheFrameOnlyWhenThePreferenceAsks) {
    // The desktop appearance is fixed to light, so the result does not depend on the machine and a
    // dark frame can come only from the outline.
    kit::Application::shared().setAppearance(kit::Appearance::Light);
    // Gives the outline a light or dark look without automatic theming, lets the window react, and
    // reports whether the frame is dark.
    const auto darkOutline = [&](bool dark) {
        document->outline()->setAutothemingEnabled(false, dark);
        settle();
        return kit::isDarkAppearance(window->window()->effectiveAppearance());
    };
    EXPECT_FALSE(darkOutline(true)) << "the frame follows the desktop while the preference is on";
    kit::UserDefaults::standard().setValue(QStringLiteral("ChromeAlwaysFollowsSystemTheme"), false);
    // The outline is dark already from the first check. Making it light first turns the next call
    // into a real change under the new preference.
    darkOutline(false);
    EXPECT_TRUE(darkOutline(true)) << "a dark outline in a light desktop takes a dark frame";
    EXPECT_FALSE(darkOutline(false)) << "and a light one gives it back";
    // Once outline and desktop agree, the window goes back to following the system instead of
    // being held at light, so it can still follow a later change of the desktop.
    EXPECT_EQ(window->window()->appearance(), kit::Appearance::System) << "no longer forced once they agree";
    // The preference and the application's appearance are shared by all windows, so both are put
    // back for later tests.
    kit::UserDefaults::standard().removeValue(QStringLiteral("ChromeAlwaysFollowsSystemTheme"));
    kit::Application::shared().setAppearance(kit::Appearance::System);
}

TEST_F(WindowCommandsTest, LosingKeyStatusPalesTheSelectionAndTheFieldEditor) {
    TLOutlineView* view = outlineView();
    ContentTreeController* tree = window->tlContentViewController()->treeController();
    tree->setSelectedNodes({tree->firstSelectableNode()});
    focus(view);
    QTest::keyClick(view, Qt::Key_Return); // edits the selected row
    ASSERT_TRUE(view->fieldEditor());
    // Taken while the window is key, as the colour that the paled selection has to differ from and
    // the field editor has to return to.
    const QColor key = view->highlightColor();
    kit::Window other;
    other.show();
    // Another window becoming key is what takes the status away; the edit in the first window goes
    // on, so its field editor is still there to be checked.
    other.makeKeyAndOrderFront();
    settle();
    ASSERT_FALSE(window->window()->isKeyWindow());
    EXPECT_NE(view->effectiveHighlightColor(), key);
    // Reads the Active group on purpose: the paler colour has to be written into that group
    // itself, not left to the palette's Inactive colours.
    EXPECT_NE(view->fieldEditor()->palette().color(QPalette::Active, QPalette::Highlight), key);
    window->window()->makeKeyAndOrderFront();
    settle();
    EXPECT_EQ(view->fieldEditor()->palette().color(QPalette::Active, QPalette::Highlight), key);
}

TEST_F(WindowCommandsTest, ClosingTellsInOrderAndEndsTheEdit) {
    TLOutlineView* view = outlineView();
    ContentTreeController* tree = window->tlContentViewController()->treeController();
    tree->setSelectedNodes({tree->firstSelectableNode()});
    focus(view);
    QTest::keyClick(view, Qt::Key_Return); // edits the selected row
    // Typed into the field editor and not committed, so the text can reach the row only if closing
    // ends the edit.
    QTest::keyClicks(window->window()->firstResponder(), QStringLiteral(" typed"));
    const TLItem::Ptr first = document->outline()->rootItem()->children().front(); // outlives the window
    ASSERT_TRUE(view->isEditing());
    ASSERT_EQ(document->outline()->rootItem()->children().size(), 2);
    bool invalidatedFirst = false;
    // Listens for this window's notice alone and looks at the state at that very moment: the
    // registry must already be invalidated and the appearance no longer observed by the time
    // others hear of the closing.
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        TLWindowControllerWillCloseNotification, window, [&](const kit::Notification&) {
            invalidatedFirst = window->inspectorRegistry()->isInvalidated() && !window->isObservingWindowAppearance();
        });
    // A second window keeps the document open, and with it the row's outline, which the row's text is read from.
    TLWindowController other;
    document->addWindowController(&other);
    // Closes with the edit still open. The row read "One" and " typed" was added, so a kept edit
    // reads "One typed", while a dropped one would still read "One".
    window->close();
    EXPECT_TRUE(invalidatedFirst);
    EXPECT_EQ(first->displayStringForOutlineColumn(), QStringLiteral("One typed")) << "the edit was ended and kept";
    // The second controller lives on the stack, so the document has to let go of it before the
    // test returns and it is destroyed.
    document->removeWindowController(&other);
}

} // namespace
