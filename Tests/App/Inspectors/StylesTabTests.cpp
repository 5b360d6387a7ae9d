/*
 * Tests the style palette and the style inspectors, first as bare controllers and then inside a
 * document window. The palette tests share a fixture that fills an outline's named-style list;
 * they choose styles, perform a command in an undo group and read the result back from the styles,
 * the list and the undo name. The window tests open a document, switch the sidebar to the styles
 * tab and let pending work settle before they click in the table. The inspector tests cover
 * deferred resizing, the preview background and wheel and focus handling, and the last test saves
 * a picture.
 */
#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/TLHeadingController.h"
#include "App/Inspectors/TLInspectorClasses.h"
#include "App/Inspectors/TLStyleAttributeInspector.h"
#include "App/Inspectors/TLStyleInspectorOutlineView.h"
#include "App/Inspectors/TLStylePreviewInspector.h"
#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/ScrollView.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// An outline with two named styles (and a third), the palette showing its list, and undo steps as events.
struct PaletteFixture {
    PaletteFixture() {
        auto context = outline.styleContext();
        for (const char* name : {"Heading", "Quote", "Note"}) {
            auto style = VSNamedStyle::create(context, QString::fromLatin1(name));
            context->namedStyleList().appendStyle(style);
            named.append(style);
        }
        // Building the list may itself register undo actions. Clearing them gives each test an
        // empty stack, which the canUndo() check after a command with nothing chosen depends on.
        undo.removeAllActions();
        palette.inspectNamedStyleList(&context->namedStyleList());
    }
    // Runs the change inside a group of its own, so that one undo() takes back exactly this change
    // and undoActionName() reports its name.
    void step(const std::function<void()>& change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }
    // enumValuesForAttribute is given shared pointers to mutable styles, hence the cast from the
    // const reference. shared_from_this() needs a style that a shared pointer already owns, which
    // holds for the styles in named.
    int alignment(const VSStyle& style) const {
        return VSStyle::enumValuesForAttribute(VSStyleAttribute::paragraphAlignment(),
                                               {std::const_pointer_cast<VSStyle>(style.shared_from_this())})
            .value(0);
    }
    QRect cellRect(int row, int column) {
        QTableView* table = palette.tableView();
        return table->visualRect(table->model()->index(row, column));
    }

    // The order of these members matters: the outline takes a pointer to the undo manager and the
    // palette works on the outline's list, so each is built before what uses it and destroyed
    // after it.
    kit::UndoManager undo;
    TLOutline outline{&undo};
    TLStylePaletteController palette;
    QList<std::shared_ptr<VSNamedStyle>> named;
};

struct Listener : TLStylePaletteListener {
    void stylePaletteSelectionDidChange(const VSStyleList& styles) override { changes << styles; }
    QList<VSStyleList> changes;
};

// Searches depth first: an item is compared before its submenu, and the submenu is searched before
// the next item. When several items share an action, the first one met wins. The caller does not
// own the result, and null means no match.
kit::MenuItem* itemWithAction(kit::Menu& menu, const QString& action) {
    for (kit::MenuItem* item : menu.items()) {
        if (item->action() == action)
            return item;
        if (item->submenu())
            if (kit::MenuItem* found = itemWithAction(*item->submenu(), action))
                return found;
    }
    return nullptr;
}

} // namespace

// --- The palette's commands on the selected named styles

TEST(StylePalette, AlignmentCommandsWriteTheSelectedStylesUnderTheirNames) {
    struct Case {
        const char* action;
        int alignment;
        const char* undoName;
    };
    const Case cases[] = {
        {"alignLeft:", 0, "Align Left"},
        {"alignRight:", 1, "Align Right"},
        {"alignCenter:", 2, "Center"},
        {"alignJustified:", 3, "Justify"},
    };
    PaletteFixture f;
    // The third style stays out of the selection and serves as the check that a command leaves
    // other styles alone.
    f.palette.setSelectedStyles({f.named[0], f.named[1]});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        f.step([&] { EXPECT_TRUE(f.palette.tryToPerform(QString::fromLatin1(c.action), nullptr)); });
        EXPECT_EQ(f.alignment(*f.named[0]), c.alignment);
        EXPECT_EQ(f.alignment(*f.named[1]), c.alignment);
        EXPECT_FALSE(f.named[2]->hasLocalValueForAttribute(VSStyleAttribute::paragraphAlignment()));
        EXPECT_EQ(f.undo.undoActionName(), QString::fromLatin1(c.undoName));
    }
    // The last command set 3 (justified); undoing that one group brings back 2 (centred) from the
    // command before.
    f.undo.undo();
    EXPECT_EQ(f.alignment(*f.named[0]), 2) << "one step back";
}

TEST(StylePalette, RowNumberingCommandsWriteEveryChosenStyleOnlyWithAChoice) {
    PaletteFixture f;
    // Several items can share this action, so the lookup only proves that one exists. The loop
    // then goes one level into the submenus and swaps in the item titled "x."; if there is none,
    // dotted keeps its first value and the title check decides.
    kit::MenuItem* dotted = itemWithAction(*f.palette.actionMenu(), QStringLiteral("takePrefixAndSuffixFrom:"));
    ASSERT_TRUE(dotted);
    for (kit::MenuItem* item : f.palette.actionMenu()->items())
        if (item->submenu())
            for (kit::MenuItem* pair : item->submenu()->items())
                if (pair->title() == QStringLiteral("x."))
                    dotted = pair;
    ASSERT_EQ(dotted->title(), QStringLiteral("x."));
    EXPECT_EQ(dotted->target(), &f.palette);

    // Nothing chosen: nothing written, nothing named.
    f.step([&] { dotted->performAction(); });
    EXPECT_FALSE(f.named[0]->hasLocalValueForAttribute(TLHeading::suffixStyleAttribute()));
    // The group was opened and closed without a change, and an empty group must not count as
    // something to undo.
    EXPECT_FALSE(f.undo.canUndo());

    // One style gets a prefix first, because the command has two things to write: it must put "#"
    // back to the default prefix as well as set the suffix to ".".
    f.named[0]->setValue(QStringLiteral("#"), TLHeading::prefixStyleAttribute(), false);
    f.palette.setSelectedStyles({f.named[0], f.named[1]});
    f.step([&] { dotted->performAction(); });
    for (int i : {0, 1}) {
        EXPECT_EQ(f.named[i]->valueForAttribute(TLHeading::suffixStyleAttribute()).toString(), QStringLiteral("."));
        EXPECT_EQ(f.named[i]->valueForAttribute(TLHeading::prefixStyleAttribute()),
                  TLHeading::prefixStyleAttribute()->defaultValue());
    }
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Change Heading Format"));
    // validateItem also sets the item's state, so it has to run before state() is read. Both
    // chosen styles now have this format, which gives On.
    EXPECT_TRUE(f.palette.validateItem(*dotted));
    EXPECT_EQ(dotted->state(), kit::ControlState::On);
}

TEST(StylePalette, TogglesFlipEachStyleAndShowTheLastStylesValue) {
    PaletteFixture f;
    const VSStyleAttribute* continues = TLHeading::continuesAcrossParentsStyleAttribute();
    // Heading starts on and Quote has no value set. After the toggle they have changed places, so
    // each style is flipped from its own value instead of both taking one common value.
    f.named[0]->setValue(true, continues, false);
    f.named[2]->setValue(true, continues, false);
    f.palette.setSelectedStyles({f.named[0], f.named[1]});
    f.step([&] { f.palette.tryToPerform(QStringLiteral("toggleContinuesAcrossParentsHeading:"), nullptr); });
    EXPECT_FALSE(f.named[0]->valueForAttribute(continues).toBool());
    EXPECT_TRUE(f.named[1]->valueForAttribute(continues).toBool());
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Change Heading Type"));

    kit::MenuItem item(QStringLiteral("Continues"), QStringLiteral("toggleContinuesAcrossParentsHeading:"));
    struct Case {
        QList<int> styles;
        kit::ControlState state;
    };
    // After the toggle: Heading off, Quote on, Note on.
    const Case cases[] = {{{1, 2, 0}, kit::ControlState::Off}, {{0, 2, 1}, kit::ControlState::On}, {{}, kit::ControlState::Off}};
    // The last style in the order given decides, and differing styles do not show as mixed. With
    // Quote, Note, Heading the last is Heading, which is off, so the state is Off although the
    // other two are on.
    for (const Case& c : cases) {
        VSStyleList styles;
        for (int index : c.styles)
            styles.append(f.named[index]);
        f.palette.setSelectedStyles(styles);
        f.palette.validateItem(item);
        EXPECT_EQ(item.state(), c.state);
    }
}

TEST(StylePalette, NewDuplicateAndDeleteAreUndoableAndFollowTheSelection) {
    PaletteFixture f;
    VSNamedStyleList& list = f.outline.styleContext()->namedStyleList();
    kit::Menu* menu = f.palette.actionMenu();
    kit::MenuItem* duplicate = menu->itemWithAction(QStringLiteral("duplicateStyle:"));
    kit::MenuItem* remove = menu->itemWithAction(QStringLiteral("deleteStyle:"));
    EXPECT_FALSE(f.palette.validateItem(*duplicate)) << "nothing chosen";
    EXPECT_TRUE(f.palette.validateItem(*menu->itemWithAction(QStringLiteral("newStyle:"))));

    f.step([&] { f.palette.newStyle(); });
    ASSERT_EQ(list.count(), 4);
    // The new style goes to the end: after Heading, Quote and Note it has index 3, and it becomes
    // the selection.
    EXPECT_EQ(list.styleAtIndex(3)->name(), QStringLiteral("Style"));
    EXPECT_EQ(f.palette.selectedStyles(), VSStyleList{list.styleAtIndex(3)});
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("New Style"));

    f.named[0]->setValue(20.0, VSStyleAttribute::fontSize(), false);
    f.palette.setSelectedStyles({f.named[0]});
    f.step([&] { duplicate->performAction(); });
    ASSERT_EQ(list.count(), 5);
    // The copy goes right behind its original, not to the end, and carries its values along. The
    // list is now Heading, Heading copy, Quote, Note, Style.
    EXPECT_EQ(list.styleAtIndex(1)->name(), QStringLiteral("Heading copy"));
    EXPECT_EQ(list.styleAtIndex(1)->valueForAttribute(VSStyleAttribute::fontSize()).toDouble(), 20.0);
    EXPECT_EQ(f.palette.numberOfRows(), 5) << "the table follows the list";

    f.palette.setSelectedStyles({f.named[1]});
    f.step([&] { remove->performAction(); });
    EXPECT_EQ(list.indexOfStyle(f.named[1].get()), -1);
    EXPECT_TRUE(f.palette.selectedStyles().isEmpty());
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Delete Style"));
    f.undo.undo();
    // Quote stood at index 2, behind the copy, when it was deleted, and undo puts it back there
    // rather than at the end.
    EXPECT_EQ(list.indexOfStyle(f.named[1].get()), 2);
}

// --- The table as the user meets it

TEST(StylePalette, TheTableShowsTheListAndItsCheckBoxesApplyTheStyle) {
    PaletteFixture f;
    auto rowA = VSStyle::create(f.outline.styleContext());
    auto rowB = VSStyle::create(f.outline.styleContext());
    // Only one of the two inspected styles inherits Heading, which is what makes its box mixed;
    // neither inherits Quote, so that box is empty.
    rowA->addInheritedStyle(f.named[0]);
    kit::ScrollView scroll;
    f.palette.setStylePaletteScrollView(&scroll);
    // The clicks below are aimed at cell rectangles, which need a table with a size and a layout,
    // so the scroll view is sized and shown first.
    scroll.resize(220, 200);
    scroll.show();
    QTableView* table = f.palette.tableView();
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 19);
    EXPECT_EQ(table->model()->index(1, TLStylePaletteController::NameColumn).data().toString(), QStringLiteral("Quote"));

    f.palette.setInspectedStyles({rowA, rowB});
    const auto state = [&](int row) {
        return table->model()->index(row, TLStylePaletteController::CheckboxColumn).data(Qt::CheckStateRole).toInt();
    };
    EXPECT_EQ(state(0), Qt::PartiallyChecked);
    EXPECT_EQ(state(1), Qt::Unchecked);

    // A click on the mixed box applies the style to both; a second removes it from both.
    f.undo.beginUndoGrouping();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, f.cellRect(0, TLStylePaletteController::CheckboxColumn).center());
    f.undo.endUndoGrouping();
    EXPECT_TRUE(rowB->inheritedStyles().contains(f.named[0]));
    EXPECT_EQ(state(0), Qt::Checked);
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Apply Style"));
    EXPECT_TRUE(f.palette.selectedStyles().isEmpty()) << "the box does not choose the style";
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, f.cellRect(0, TLStylePaletteController::CheckboxColumn).center());
    EXPECT_FALSE(rowA->inheritedStyles().contains(f.named[0]));
    EXPECT_FALSE(rowB->inheritedStyles().contains(f.named[0]));

    // Clicking names chooses styles; the listener hears each choice.
    Listener listener;
    // The listener is attached only after the check-box clicks, so the count of one belongs to the
    // click on the name alone.
    f.palette.setListener(&listener);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, f.cellRect(2, TLStylePaletteController::NameColumn).center());
    EXPECT_EQ(f.palette.selectedStyles(), VSStyleList{f.named[2]});
    ASSERT_EQ(listener.changes.size(), 1);
    EXPECT_EQ(listener.changes.last(), VSStyleList{f.named[2]});
    // Equal inspected styles keep the choice; others end it.
    f.palette.setInspectedStyles({rowA, rowB});
    EXPECT_EQ(f.palette.selectedStyles(), VSStyleList{f.named[2]});
    f.palette.setInspectedStyles({rowA});
    EXPECT_TRUE(f.palette.selectedStyles().isEmpty());

    // Renaming in place, undoable.
    f.undo.beginUndoGrouping();
    EXPECT_TRUE(table->model()->setData(table->model()->index(1, TLStylePaletteController::NameColumn),
                                        QStringLiteral("Citation")));
    f.undo.endUndoGrouping();
    EXPECT_EQ(f.named[1]->name(), QStringLiteral("Citation"));
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Rename Style"));
    // A name of blanks is refused and leaves no undo step: the undo() that follows takes back the
    // rename to "Citation", and the name is "Quote" again.
    EXPECT_FALSE(table->model()->setData(table->model()->index(1, TLStylePaletteController::NameColumn), QStringLiteral(" ")));
    f.undo.undo();
    EXPECT_EQ(table->model()->index(1, TLStylePaletteController::NameColumn).data().toString(), QStringLiteral("Quote"));
}

TEST(StylePalette, TheActionPopUpIsRefilledEachTimeItOpens) {
    PaletteFixture f;
    kit::PopUpButton popUp(true);
    f.palette.setActionPopUp(&popUp);
    EXPECT_TRUE(popUp.isFlat());
    const int count = popUp.numberOfItems();
    EXPECT_EQ(popUp.itemAtIndex(0)->title(), QString()) << "the title item";
    EXPECT_EQ(popUp.itemAtIndex(1)->action(), QStringLiteral("newStyle:"));
    // Kept for comparison by address only. The refill may destroy this item, so it must not be
    // dereferenced afterwards.
    kit::MenuItem* before = popUp.itemAtIndex(1);
    // Posts the notification directly, so the refill runs without a menu opening on screen. The
    // unchanged count shows that the old items are replaced and not added to, and the fresh ones
    // must again have the palette as their target.
    kit::NotificationCenter::defaultCenter().post(kit::PopUpButtonWillPopUpNotification, &popUp);
    EXPECT_EQ(popUp.numberOfItems(), count);
    EXPECT_FALSE(popUp.menu()->items().contains(before)) << "fresh copies";
    EXPECT_EQ(popUp.itemAtIndex(1)->target(), &f.palette);
}

// --- In a document window

class StylesTabTest : public DocumentWindowTest {
protected:
    // Nothing here is owned; the tests keep the document in a local variable for as long as they
    // use these pointers.
    struct Window {
        TLWindowController* window;
        TLStylesViewController* tab;
        TLStylePaletteController* palette;
        TLOutlineView* outline;
        QTableView* table;
    };
    // The order counts: the window is shown, the sidebar switched to the styles tab and pending
    // work settled before the tab and its table are fetched. The cell rectangles used for clicks
    // need the layout this gives.
    Window open(TLDocument& document) {
        TLWindowController* window = document.windowController();
        window->window()->resize(900, 520);
        window->window()->show();
        TLSidebarViewController* sidebar = window->sidebarViewController();
        sidebar->switchToSidebarTab(TLSidebarTabStyles);
        settle();
        TLStylesViewController* tab = window->stylesViewController();
        return {window, tab, tab->stylePaletteController(), window->outlineView(),
                tab->stylePaletteController()->tableView()};
    }
    std::shared_ptr<VSNamedStyle> addNamed(TLDocument& document, const QString& name) {
        auto context = document.outline()->styleContext();
        auto style = VSNamedStyle::create(context, name);
        context->namedStyleList().appendStyle(style);
        return style;
    }
    // An in-place editor is a line edit found among the table's children. Visibility is checked
    // because a hidden one may remain after editing.
    static bool isRenaming(QTableView* table) {
        const QList<QLineEdit*> fields = table->findChildren<QLineEdit*>();
        return std::any_of(fields.cbegin(), fields.cend(), [](QLineEdit* field) { return field->isVisible(); });
    }
    static QPoint cellCenter(QTableView* table, int row, int column) {
        return table->visualRect(table->model()->index(row, column)).center();
    }
};

TEST_F(StylesTabTest, TheSidebarShowsTheStylesTabWithTheOutlinesNamedStyles) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto heading = addNamed(*document, QStringLiteral("Heading"));
    Window w = open(*document);
    ASSERT_TRUE(w.tab);
    EXPECT_EQ(w.window->sidebarViewController()->currentTab(), int(TLSidebarTabStyles));
    EXPECT_EQ(w.window->sidebarViewController()->tabLabel()->text(), QStringLiteral("Styles"));
    EXPECT_TRUE(w.table->isVisible());
    EXPECT_EQ(w.table->model()->rowCount(), 1);
    EXPECT_EQ(w.palette->listener(), w.window);
    EXPECT_EQ(w.table->window(), w.window->window());
}

TEST_F(StylesTabTest, ChoosingAStyleHighlightsItsRowsAndCommitsAnEditFirst) {
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto heading = addNamed(*document, QStringLiteral("Heading"));
    // Rows 0 and 2 inherit Heading and row 1 does not, so row 1 must stay unlit at first and light
    // up once it inherits the style too.
    row(*document, 0)->style()->addInheritedStyle(heading);
    row(*document, 2)->style()->addInheritedStyle(heading);
    Window w = open(*document);
    TLItemTreeController* tree = w.outline->treeController();
    const auto highlighted = [&](int index) {
        return w.outline->isNodeHighlightedForSelectedStyles(tree->nodeForObject(row(*document, index)));
    };

    // An edit in progress: the click commits it and the clicked style stays chosen.
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    ASSERT_TRUE(w.outline->editRow(1, w.outline->defaultRowLayout()->outlineColumn()));
    auto* editor = qobject_cast<QTextEdit*>(w.outline->fieldEditor());
    ASSERT_TRUE(editor);
    // This changes the editor's text only. The item gets it when the edit is committed, which the
    // read through valueForColumn further down checks on the item itself.
    editor->setPlainText(QStringLiteral("Two edited"));
    // The click both ends the edit and chooses a style. Committing changes the outline, and that
    // must not clear the choice just made.
    QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, cellCenter(w.table, 0, TLStylePaletteController::NameColumn));
    settle();
    EXPECT_FALSE(w.outline->isEditing());
    EXPECT_EQ(TLColumnType::plainString(
                  row(*document, 1)->valueForColumn(document->outline()->baseSchema()->outlineColumn())),
              QStringLiteral("Two edited"));
    EXPECT_EQ(w.palette->selectedStyles(), VSStyleList{heading});
    EXPECT_TRUE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
    EXPECT_TRUE(highlighted(2));

    // A row that takes the style later lights up too; an empty choice clears every highlight.
    row(*document, 1)->style()->addInheritedStyle(heading);
    EXPECT_TRUE(highlighted(1));
    w.palette->clearSelectedStyles();
    EXPECT_FALSE(highlighted(0));
}

TEST_F(StylesTabTest, ADoubleClickRenamesItsRowOnALaterTurn) {
    auto document = makeDocument({QStringLiteral("One")});
    addNamed(*document, QStringLiteral("Heading"));
    Window w = open(*document);
    // Below the last row: nothing.
    QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, QPoint(20, w.table->viewport()->height() - 2));
    settle();
    EXPECT_FALSE(isRenaming(w.table));

    QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, cellCenter(w.table, 0, TLStylePaletteController::NameColumn));
    EXPECT_FALSE(isRenaming(w.table)) << "not during the click";
    settle();
    EXPECT_TRUE(isRenaming(w.table));
    // The editor that opened has the focus, so the keys go where a user's typing would. Selecting
    // all first makes "Title" replace "Heading" instead of adding to it.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Title"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(document->outline()->styleContext()->namedStyleList().styleAtIndex(0)->name(), QStringLiteral("Title"));
}

// --- The attribute and preview inspectors

TEST(StyleAttributeInspector, TheListHeightFollowsTheRowCountOnceBeforeTheNextDisplay) {
    TLRegisterInspectorClasses();
    kit::UndoManager undo;
    TLOutline outline{&undo};
    auto style = VSStyle::create(outline.styleContext());
    auto controller = std::make_unique<VIInspectorController>();
    auto owned = std::make_unique<TLStyleAttributeInspector>(
        QVariantMap{{"identifier", "attributes"}, {"class", "TLStyleAttributeInspector"}}, nullptr);
    // The raw pointer is taken before ownership moves to the controller. It, and the list fetched
    // from it, are valid until controller.reset().
    TLStyleAttributeInspector* inspector = owned.get();
    controller->addInspector(std::move(owned));
    inspector->loadInterface();
    ASSERT_TRUE(inspector->tlOutlineView());
    TLStyleInspectorOutlineView* list = inspector->tlOutlineView();
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(inspector->cells().size(), 0u);

    // Each attribute set on the style itself gives one row: three here, five after baseline offset
    // and alignment are added.
    style->setValue(14.0, VSStyleAttribute::fontSize(), false);
    style->setValue(true, VSStyleAttribute::fontItalic(), false);
    style->setValue(QColor(Qt::red), VSStyleAttribute::fontFillColor(), false);
    inspector->inspectObjects({style.get()});
    EXPECT_EQ(list->numberOfRows(), 3);
    EXPECT_EQ(list->heightChangeCount(), 0) << "deferred";
    kit::endOfEvent();
    EXPECT_EQ(list->heightChangeCount(), 1);
    const int three = list->height();
    EXPECT_EQ(inspector->minimumHeight(), inspector->inspectorMinimumHeight());
    ASSERT_EQ(inspector->cells().front()->lineBreakMode, Qt::ElideMiddle);
    EXPECT_FALSE(inspector->cells().front()->toolTip.isEmpty());
    EXPECT_EQ(inspector->outlineViewToolTipForCell(*inspector->cells().front()), inspector->cells().front()->toolTip);

    style->setValue(2.0, VSStyleAttribute::baselineOffset(), false);
    style->setValue(QStringLiteral("left"), VSStyleAttribute::paragraphAlignment(), false);
    inspector->inspectObjects({style.get()});
    kit::endOfEvent();
    EXPECT_EQ(list->numberOfRows(), 5);
    EXPECT_EQ(list->heightChangeCount(), 2) << "once for the new count";
    EXPECT_GT(list->height(), three);
    const double minimum = inspector->minimumHeight();
    EXPECT_GT(minimum, 0);

    // The same number of rows with other values: the height stays.
    style->setValue(15.0, VSStyleAttribute::fontSize(), false);
    inspector->inspectObjects({style.get()});
    kit::endOfEvent();
    EXPECT_EQ(list->heightChangeCount(), 2);

    // Gone before the deferred resize: nothing runs on it.
    style->setValue(3.0, VSStyleAttribute::kerningAdjustment(), false);
    // Kerning is a sixth attribute, so the row count changes and a resize is waiting when the
    // controller, and with it the inspector, is destroyed. Ending the event must not reach them;
    // the pointers inspector and list dangle after the reset.
    inspector->inspectObjects({style.get()});
    controller.reset();
    kit::endOfEvent();
}

TEST(StylePreviewInspector, TheSampleSitsOnTheBackgroundOfTheStylesOutline) {
    kit::UndoManager undo;
    TLOutline outline{&undo};
    outline.setBackgroundColor(QColor(10, 20, 30));
    TLItem::Ptr item = TLItem::create(outline.baseSchema());
    outline.rootItem()->importerAppendChildItem(item);
    TLStylePreviewInspector inspector(QVariantMap{{"identifier", "preview"}}, nullptr);
    // The qualified name skips the override and asks the base class, which gives the colour
    // expected when a style leads to no outline.
    const QColor fallback = inspector.VSStylePreviewInspector::baseBackgroundColor();

    inspector.inspectObjects({item->style().get()});
    EXPECT_EQ(inspector.baseBackgroundColor(), QColor(10, 20, 30)) << "row style, through its chain";
    EXPECT_EQ(TLStylePreviewInspector::outlineOfStyles({item->style()}), &outline);
    // This style comes from a context of its own with no outline behind it, so the colour of the
    // outline inspected before must not linger.
    auto loose = VSStyle::create(VSStyleContext::create());
    inspector.inspectObjects({loose.get()});
    EXPECT_EQ(inspector.baseBackgroundColor(), fallback);
    // The predicate picks styles out of a mixed selection: the outline itself is refused, and a
    // style is accepted even when it has no outline.
    EXPECT_FALSE(inspector.shouldBeUsedForObjectPredicate()(std::any(&outline)));
    EXPECT_TRUE(inspector.shouldBeUsedForObjectPredicate()(std::any(loose.get())));
}

TEST(StyleAttributeInspector, TheWheelScrollsThePaneAndClicksLeaveTheFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    layout->addWidget(outside);
    auto* pane = new QScrollArea(&window);
    layout->addWidget(pane);
    auto* content = new QWidget;
    // Far higher than the 300-pixel window, so the pane has something to scroll; otherwise its
    // scroll bar would stay at 0 whatever the wheel did.
    content->setMinimumHeight(2000);
    auto* column = new QVBoxLayout(content);
    auto* list = new TLStyleInspectorOutlineView(content);
    auto* model = new QStandardItemModel(list);
    for (int i = 0; i < 4; ++i)
        model->appendRow(new QStandardItem(QStringLiteral("row %1").arg(i)));
    list->setModel(model);
    column->addWidget(list);
    column->addStretch();
    pane->setWidget(content);
    window.resize(300, 300);
    window.show();
    outside->setFocus();
    QApplication::processEvents();

    EXPECT_EQ(list->enclosingPaneScrollArea(), pane);
    const QPoint at = list->viewport()->rect().center();
    // An angle of -120 is one notch of a common wheel, turned towards the user. The event goes to
    // the list's viewport, yet it is the outer pane that must move.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_GT(pane->verticalScrollBar()->value(), 0);

    // The click selects row 1 while the line edit keeps the keyboard focus, so choosing an
    // attribute does not interrupt typing elsewhere.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 0)).center());
    EXPECT_EQ(QApplication::focusWidget(), outside);
    EXPECT_TRUE(list->selectionModel()->isSelected(model->index(1, 0)));
}

// --- A picture of the tab and both inspectors

TEST_F(StylesTabTest, ScreenshotOfTheStylesTabAndTheStyleInspectors) {
    TLController application;
    auto document = makeDocument({QStringLiteral("Chapter one"), QStringLiteral("A quote"), QStringLiteral("Chapter two")});
    auto heading = addNamed(*document, QStringLiteral("Heading"));
    heading->setValue(16.0, VSStyleAttribute::fontSize(), false);
    heading->setValue(9, VSStyleAttribute::fontWeight(), false);
    auto quote = addNamed(*document, QStringLiteral("Quote"));
    quote->setValue(true, VSStyleAttribute::fontItalic(), false);
    quote->setValue(QColor(40, 90, 160), VSStyleAttribute::fontFillColor(), false);
    row(*document, 0)->style()->addInheritedStyle(heading);
    row(*document, 2)->style()->addInheritedStyle(heading);
    row(*document, 1)->style()->addInheritedStyle(quote);
    Window w = open(*document);
    w.window->window()->resize(1100, 560);
    // The call toggles, so it is made only when the sidebar is hidden; otherwise it would close a
    // visible one.
    if (w.window->editorState() && !w.window->editorState()->isInspectorSidebarVisible())
        w.window->toggleInspectorPanel();
    TLItemTreeController* tree = w.outline->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0))});
    settle();
    VIInspectorRegistry::updateInspectorForWindow(w.window->window());
    settle();
    QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, cellCenter(w.table, 0, TLStylePaletteController::NameColumn));
    settle();
    QWidget* container = w.window->inspectorViewController()->embeddedContainerView();
    ASSERT_TRUE(container);
    QWidget* attributes = container->findChild<QWidget*>(QStringLiteral("com.veskgroup.tandrel.inspector.style-attributes"));
    QWidget* preview = container->findChild<QWidget*>(QStringLiteral("com.veskgroup.tandrel.inspector.style-preview"));
    ASSERT_TRUE(attributes);
    ASSERT_TRUE(preview);
    EXPECT_FALSE(attributes->isHidden());
    EXPECT_FALSE(preview->isHidden());
    // The pane scrolled down to the two style inspectors.
    if (auto* page = qobject_cast<QScrollArea*>(attributes->parentWidget()->parentWidget()->parentWidget())) {
        // Fits the page to its current contents first, so that the scrolling works with its real
        // height.
        page->widget()->adjustSize();
        page->ensureWidgetVisible(attributes);
    }
    settle();
    const QString path = QDir::temp().filePath(QStringLiteral("tandrel-styles-tab.png"));
    // Only the saving is checked; the picture is for a person to look at. The name is fixed, so
    // each run writes to the same file in the temporary directory.
    ASSERT_TRUE(w.window->window()->grab().save(path));
    std::cout << "styles tab screenshot: " << path.toStdString() << std::endl;
}
