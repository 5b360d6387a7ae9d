// New windows and tabs on one document, document links, and their small helpers.
#include "App/Application/TLMainMenu.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowTabGroup.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QScrollBar>
#include <QTest>

namespace {

// Fixture for tests that open further windows on one document. A test makes the document with
// shownDocument and recognises a new window as any controller but the first, which is what
// others() returns. The tabbing preference is kept in the standard user defaults, outside the
// document, so it needs its own cleanup.
class NewWindowTest : public DocumentWindowTest {
protected:
    // Runs even when a test stopped at a failed assertion halfway through its cases, so a
    // preference value set there does not reach the next test.
    void TearDown() override {
        kit::UserDefaults::standard().removeValue(kit::WindowTabbingPreferenceKey);
        DocumentWindowTest::TearDown();
    }
    // The document's window, shown where the test can find it again.
    std::shared_ptr<TLDocument> shownDocument(int rows = 3) {
        QStringList topics;
        // The number in a title is the row's index: three rows are "row 0", "row 1" and "row 2".
        // The undo check further down counts on this when it expects "row 0" back.
        for (int i = 0; i < rows; ++i)
            topics << QStringLiteral("row %1").arg(i);
        auto document = makeDocument(topics);
        TLWindowController* window = document->windowController();
        // Placed before it is shown. The tests read the frame back afterwards instead of assuming
        // these numbers, as the platform may adjust them.
        window->window()->setGeometry(120, 90, 900, 600);
        document->showWindows();
        settle();
        return document;
    }
    // Builds the menu item by hand, aimed straight at one controller. The caller owns the item.
    // Its title is just a starting value that validation is expected to replace.
    static kit::MenuItem* newWindowItem(TLWindowController* target, bool alternate) {
        auto* item = new kit::MenuItem(QStringLiteral("New Window"), QStringLiteral("newWindow:"));
        item->setAlternate(alternate);
        item->setTarget(target);
        return item;
    }
    // The window controllers of the document other than `besides`.
    static QList<TLWindowController*> others(const TLDocument& document, const TLWindowController* besides) {
        // The list is a copy, so removing from it leaves the document alone. The const_cast is
        // there because the list holds non-const pointers; the controller is compared, not
        // changed.
        QList<TLWindowController*> list = document.tlWindowControllers();
        list.removeAll(const_cast<TLWindowController*>(besides));
        return list;
    }
};

// Runs the command through validation and action for each combination of preference, full screen
// and alternate item, and checks that the title promised beforehand matches what is then made.
TEST_F(NewWindowTest, TheTabbingPreferenceFullScreenAndTheAlternateItemChooseTabOrWindow) {
    struct Case {
        int preference;
        bool fullScreen;
        bool alternate;
        bool tab;
    };
    // Preference 0 gives a tab exactly for the alternate item, preference 1 exactly for the plain
    // one, and full screen changes neither. With preference 2 a tab comes when just one of full
    // screen and alternate holds: {2, true, false} is a tab, {2, true, true} a window.
    const Case cases[] = {
        {0, false, false, false}, {0, false, true, true},  {0, true, false, false}, {0, true, true, true},
        {1, false, false, true},  {1, false, true, false}, {1, true, false, true},  {1, true, true, false},
        {2, false, false, false}, {2, false, true, true},  {2, true, false, true},  {2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preference " << c.preference << " full screen " << c.fullScreen
                                        << " alternate " << c.alternate);
        // Set before validation and before the action, since both the title and the result have to
        // follow it.
        kit::UserDefaults::standard().setValue(kit::WindowTabbingPreferenceKey, c.preference);
        auto document = shownDocument();
        TLWindowController* first = document->windowController();
        kit::Window* from = first->window();
        if (c.fullScreen)
            from->showFullScreen();
        // Taken before the command runs, as the new window is placed relative to it. The frame is
        // used on both sides of the later comparison, so window decorations cancel out.
        const QPoint origin = from->frame().topLeft();
        std::unique_ptr<kit::MenuItem> item(newWindowItem(first, c.alternate));

        // Validation also rewrites the title, so it has to come before the title is read. The item
        // started as plain "New Window" without the document's name.
        ASSERT_TRUE(kit::Application::shared().validateUserInterfaceItemAtTarget(*item, first));
        const QString name = document->displayName();
        EXPECT_EQ(item->title(), (c.tab ? QStringLiteral("New Tab on \"%1\"") : QStringLiteral("New Window on \"%1\""))
                                     .arg(name));

        ASSERT_TRUE(item->performAction());
        settle();
        const QList<TLWindowController*> made = others(*document, first);
        // Fatal on purpose: made[0] below is valid only if the command made a window.
        ASSERT_EQ(made.size(), 1);
        kit::Window* window = made[0]->window();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isMainWindow());
        // In a shared tab group the selected window alone is on screen, so the first window is
        // expected to be hidden although it is still open.
        if (c.tab) {
            EXPECT_EQ(window->tabGroup(), from->tabGroup());
            EXPECT_EQ(from->tabGroup()->selectedWindow(), window);
            EXPECT_FALSE(from->isVisible());
        } else {
            EXPECT_NE(window->tabGroup(), from->tabGroup());
            EXPECT_TRUE(from->isVisible());
            // A full-screen frame is no base for the offset, so the place is checked for ordinary
            // windows alone. From a frame at (120, 90) the new window goes to (170, 140).
            if (!c.fullScreen) {
                EXPECT_EQ(window->frame().topLeft(), origin + QPoint(50, 50)) << "50 right of and below";
            }
        }
        // Each pass leaves full screen and drops its document before the next one starts.
        // Otherwise the windows of all twelve cases would pile up and compete to be the main
        // window.
        from->showNormal();
        document->close();
        documents.clear();
        settle();
    }
}

// Here the item comes from the real main menu, and the Alt key picks between two items that share
// one action.
TEST_F(NewWindowTest, TheWindowMenuOffersANewWindowAndWithAltANewTab) {
    TLMainMenu menus = TLMainMenu::make();
    // The test takes over the menu from the raw pointer and deletes it when it ends.
    std::unique_ptr<kit::Menu> mainMenu(menus.mainMenu.data());
    auto document = shownDocument();
    TLWindowController* first = document->windowController();
    // The test gives the menu no target, so the document's window has to be key before the menu is
    // updated.
    ASSERT_TRUE(first->window()->isKeyWindow());
    kit::Menu* windowMenu = menus.windowsMenu;
    QList<kit::MenuItem*> items;
    for (kit::MenuItem* item : windowMenu->items())
        if (item->action() == QLatin1String("newWindow:"))
            items << item;
    // Both items carry the same action and are told apart by position: the plain one first, the
    // one for Alt second.
    ASSERT_EQ(items.size(), 2);
    const QString name = document->displayName();

    // The modifiers are passed in, so no key has to be held down. Visibility, enabling and titles
    // are read after each update because the update sets them.
    windowMenu->update(Qt::NoModifier);
    EXPECT_TRUE(items[0]->isVisible());
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_EQ(items[0]->title(), QStringLiteral("New Window on \"%1\"").arg(name));
    windowMenu->update(Qt::AltModifier);
    EXPECT_FALSE(items[0]->isVisible());
    ASSERT_TRUE(items[1]->isVisible());
    EXPECT_EQ(items[1]->title(), QStringLiteral("New Tab on \"%1\"").arg(name));

    {
        // The braces limit the scope object to the trigger; it is gone again before settle() runs.
        kit::EventDispatchScope event;
        items[1]->trigger();
    }
    settle();
    const QList<TLWindowController*> made = others(*document, first);
    ASSERT_EQ(made.size(), 1);
    // No tabbing preference is set in this test, so this is the default behaviour: Alt turns the
    // new window into a tab.
    EXPECT_EQ(made[0]->window()->tabGroup(), first->window()->tabGroup());
    EXPECT_TRUE(made[0]->window()->isKeyWindow());
}

// Changes many parts of the first window's view state, opens a second window, compares the two,
// then changes the second and checks that the first stays as it was while the undo history is
// shared.
TEST_F(NewWindowTest, TheNewWindowStartsFromTheViewStateAndThenGoesItsOwnWay) {
    auto document = shownDocument(4);
    TLSchema* schema = document->outline()->baseSchema();
    // A second column gives the per-column state something to hold besides the outline column.
    auto effort = TLColumn::create(TLNumberColumnType::shared(), schema);
    effort->setTitle(QStringLiteral("Effort"));
    schema->addColumn(effort);
    settle();
    TLWindowController* a = document->windowController();
    // The values are deliberately uncommon, such as scale 1.5 and width 77, so that finding them
    // in the second window points to a copy and not to matching defaults.
    TLEditorState* stateA = a->editorState();
    a->setFocusItems({row(*document, 1)});
    row(*document, 1)->makeChildAtIndex(0);
    stateA->setScaleForMac(1.5);
    stateA->setSidebarVisible(false);
    stateA->setInspectorSidebarVisible(true);
    stateA->setFindTerms({QStringLiteral("pear")});
    stateA->editorStateForColumn(effort.get())->setSortOrder(1);
    stateA->editorStateForColumn(effort.get())->setSummary(TLSummary::make(TLSummary::Kind::Total));
    stateA->editorStateForColumn(effort.get())->setWidth(77);
    settle();
    // The selection is made of tree nodes, not items, so the nodes are looked up after the focus
    // and the new child have settled.
    ContentTreeController* treeA = a->treeController();
    treeA->setSelectedNodes(treeA->nodesForObjects({row(*document, 1)}));

    TLWindowController* b = a->newWindow(nullptr);
    ASSERT_TRUE(b);
    settle();
    TLEditorState* stateB = b->editorState();
    // If both windows shared one state object, every comparison below would compare a value with
    // itself.
    ASSERT_NE(stateB, stateA);
    // Every field the window keeps, as the window had it at the moment of the command.
    QVariantMap expected = stateA->propertyList();
    QVariantMap copied = stateB->propertyList();
    // These keys are taken out of both lists, so neither their values nor their presence matters.
    // Any other key that is lost, added or changed in the copy still makes the comparison fail.
    for (const QString& key : {QStringLiteral("windowFrame"), QStringLiteral("isDirty"),
                               QStringLiteral("hasUnsavedMetadata"), QStringLiteral("isNewDocument"),
                               QStringLiteral("scrollPosition"), QStringLiteral("rulerVisible"),
                               QStringLiteral("topMostVisibleItemIdentifier"), QStringLiteral("notesScrollPosition"),
                               QStringLiteral("sectionsScrollPosition"), QStringLiteral("selectedInspectorTab")}) {
        expected.remove(key);
        copied.remove(key);
    }
    EXPECT_EQ(copied, expected);
    // The items are compared by pointer: both windows look at the same rows of one document, not
    // at copies.
    EXPECT_EQ(b->focusItems(), QList<TLItem*>{row(*document, 1)});
    EXPECT_EQ(b->treeController()->selectedItems(), QList<TLItem*>{row(*document, 1)});
    EXPECT_DOUBLE_EQ(stateB->scaleForMac(), 1.5);
    EXPECT_FALSE(stateB->sidebarVisible());
    EXPECT_TRUE(stateB->isInspectorSidebarVisible());
    for (const auto& column : schema->columns()) {
        SCOPED_TRACE(column->title().toStdString());
        TLColumnEditorState* from = stateA->editorStateForColumn(column.get());
        TLColumnEditorState* to = stateB->editorStateForColumn(column.get());
        EXPECT_EQ(to->rank(), from->rank());
        EXPECT_EQ(to->sortOrder(), from->sortOrder());
        EXPECT_EQ(to->width(), from->width());
        EXPECT_EQ(to->hidden(), from->hidden());
        // A column may have no summary. That becomes -1, so two missing summaries agree while a
        // missing one differs from any kind. The kind is compared, as each window may hold its own
        // summary object.
        EXPECT_EQ(to->summary() ? int(to->summary()->kind()) : -1, from->summary() ? int(from->summary()->kind()) : -1);
    }
    // A fixed value as well, because the loop above would also pass if opening the window had
    // reset both sides alike.
    EXPECT_EQ(stateB->editorStateForColumn(effort.get())->sortOrder(), 1);

    // From now on each window has its own view.
    b->setFocusItems({});
    stateB->setScaleForMac(2.0);
    stateB->editorStateForColumn(effort.get())->setWidth(150);
    stateB->editorStateForColumn(effort.get())->setSortOrder(0);
    settle();
    EXPECT_EQ(a->focusItems(), QList<TLItem*>{row(*document, 1)});
    EXPECT_DOUBLE_EQ(stateA->scaleForMac(), 1.5);
    EXPECT_EQ(stateA->editorStateForColumn(effort.get())->sortOrder(), 1);
    // This rules out that the second window's width leaked over; it does not claim that the first
    // still has exactly 77.
    EXPECT_NE(stateA->editorStateForColumn(effort.get())->width(), 150);

    // One document, one undo history: typed in the new window, taken back from the first.
    EXPECT_EQ(b->undoManager(), document->undoManager());
    EXPECT_EQ(stateB->undoManager(), document->undoManager());
    TLOutlineView* viewB = b->tlContentViewController()->outlineView();
    b->window()->makeKeyAndOrderFront();
    // Row 0 lies outside the focus the second window started with, and can be found here because
    // that focus was cleared above. The row number is looked up, as it belongs to the view and not
    // to the document.
    const int rowB = viewB->rowForNode(b->treeController()->nodeForObject(row(*document, 0)));
    ASSERT_GE(rowB, 0);
    ASSERT_TRUE(viewB->editRow(rowB, viewB->firstEditableColumnInRow(rowB)));
    // With everything selected, the typing replaces "row 0" instead of adding to it. Escape then
    // ends the editing and keeps the text, as the next check shows.
    viewB->fieldEditor()->selectAll();
    QTest::keyClicks(viewB->fieldEditor(), QStringLiteral("typed in B"));
    QTest::keyClick(viewB->fieldEditor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(row(*document, 0)->displayStringForOutlineColumn(), QStringLiteral("typed in B"));
    a->window()->makeKeyAndOrderFront();
    // One undo, sent through the other window, has to bring back the whole title, so the typed
    // characters count as a single step.
    a->window()->undo();
    EXPECT_EQ(row(*document, 0)->displayStringForOutlineColumn(), QStringLiteral("row 0"));
}

TEST_F(NewWindowTest, LinksToNoRowChangeNoSelectionAndDoNotScroll) {
    // Enough rows to scroll far. The selected row 5 is well above row 120 at the top, so a jump to
    // the selection would show in the scroll bar.
    auto document = shownDocument(300);
    TLWindowController* window = document->windowController();
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes(tree->nodesForObjects({row(*document, 5)}));
    view->scrollRowToTop(120);
    settle();
    const int scrolled = view->verticalScrollBar()->value();
    // At zero, an unwanted jump to the top would go unnoticed.
    ASSERT_GT(scrolled, 0);

    // One identifier that matches no row and one that is empty. The link still counts as opened in
    // both cases; settling first gives a delayed scroll the chance to show up.
    for (const QString& query : {QStringLiteral("focus=*&row=nowhere"), QStringLiteral("focus=*&row=")}) {
        SCOPED_TRACE(query.toStdString());
        QUrl url(QStringLiteral("tandrel:///document"));
        url.setQuery(query);
        EXPECT_TRUE(window->openDocumentURL(url));
        settle();
        EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{row(*document, 5)});
        EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    }
}

TEST(DocumentLinkHelpers, AnUnsupportedURLFillsTheErrorAndAnswersNo) {
    // A controller without a document is enough, as the helper works from its arguments.
    TLWindowController window;
    const QUrl url(QStringLiteral("tandrel:///elsewhere"));
    kit::Error error;
    EXPECT_FALSE(window._handleUnsupportedURL(url, QStringLiteral("No such place."), &error));
    EXPECT_EQ(error.domain(), kit::URLErrorDomain);
    EXPECT_EQ(error.code(), -1002);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid URL"));
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("No such place."));
    // The caller may pass no error object; the answer stays the same.
    EXPECT_FALSE(window._handleUnsupportedURL(url, QStringLiteral("No such place."), nullptr));
}

TEST(DocumentLinkHelpers, RemovingAPrefixComparesElementsByIdentity) {
    QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c"), sameAsA = QStringLiteral("a");
    using Path = QList<QString*>;
    struct Case {
        Path prefix;
        Path path;
        std::optional<Path> rest;
    };
    // An empty list and no list mean different things: {a, b} taken from {a, b} leaves an empty
    // path, while a prefix that does not match gives nullopt. {a, c} fails on {a, b, c} at the
    // second element, and a prefix longer than the path fails too. sameAsA has the same text as a
    // but another address, so it does not match.
    const Case cases[] = {
        {{}, {&a, &b}, Path{&a, &b}},
        {{&a, &b}, {&a, &b}, Path{}},
        {{&a}, {&a, &b, &c}, Path{&b, &c}},
        {{&a, &b, &c}, {&a, &b}, std::nullopt},
        {{&a, &c}, {&a, &b, &c}, std::nullopt},
        {{&sameAsA}, {&a, &b}, std::nullopt},
        {{}, {}, Path{}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.prefix.size() << " of " << test.path.size());
        EXPECT_EQ(TLWindowController::removePrefix(test.prefix, test.path), test.rest);
    }
}

TEST(DocumentLinkHelpers, ValuesAreTheSameWhenIdenticalBothNoneOrEqual) {
    QObject object, other;
    const QVariant none;
    const QVariant nullObject = QVariant::fromValue<QObject*>(nullptr);
    struct Case {
        QVariant first;
        QVariant second;
        bool same;
    };
    // An invalid variant, a null object pointer and a nullptr value all count as none and equal
    // each other. Objects are the same by address, strings and numbers by value, and none differs
    // from any real value.
    const Case cases[] = {
        {none, none, true},
        {none, nullObject, true},
        {nullObject, none, true},
        {QVariant::fromValue(std::nullptr_t()), none, true},
        {QVariant::fromValue(&object), QVariant::fromValue(&object), true},
        {QVariant::fromValue(&object), QVariant::fromValue(&other), false},
        {QStringLiteral("x"), QStringLiteral("x"), true},
        {QStringLiteral("x"), QStringLiteral("y"), false},
        {QStringLiteral("x"), none, false},
        {none, QStringLiteral("x"), false},
        {3, 3, true},
    };
    for (const Case& test : cases) {
        // An invalid variant has a null type name, which the message prints as "(null)".
        SCOPED_TRACE(testing::Message() << test.first.typeName() << " / " << test.second.typeName());
        EXPECT_EQ(TLWindowController::isSameValue(test.first, test.second), test.same);
    }
}

} // namespace
