// The document window's toolbar: its identity and document-specific configuration, the customisation dialog, the
// zoom and custom-view items, button validation, script items, sharing rows, and the document-info bar's
// conversion.

#include "App/Application/TLController.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Window/DocumentInfoBarViewController.h"
#include "App/Window/InfoPopoverViewController.h"
#include "App/Window/TLToolbarItem.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/SharingService.h"
#include "Platform/Kit/SharingServicePicker.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarCustomizationPalette.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The defaults key holding the configuration that plain windows share. Its last words are the
// shared toolbar's identifier, so it covers that toolbar alone and not one belonging to a
// document.
const QString SharedAutosaveKey = QStringLiteral("NSToolbar Configuration Tandrel Toolbar");

// The ten items a plain window shows when nothing is stored, left to right. The tests compare the
// whole list, so a change in order counts as much as a missing item.
QStringList definitionDefaults() {
    return {QStringLiteral("ToggleSidebar"),
            QStringLiteral("ActionButton"),
            QStringLiteral("ScaleButton"),
            QStringLiteral("ShowHideColumnsButton"),
            QStringLiteral("Style"),
            kit::ToolbarFlexibleSpaceItemIdentifier,
            QStringLiteral("StartStopAudioRecording"),
            QStringLiteral("Share"),
            QStringLiteral("SearchField"),
            QStringLiteral("ShowInfo")};
}

// Gives each test an empty folder and a shared toolbar configuration that starts from the
// defaults. The helpers go through the document to its window controller each time, so they see
// the toolbar the window has at that moment, even after a switch between the shared one and the
// document's own.
class WindowToolbarTest : public DocumentWindowTest {
protected:
    // The stored configuration outlives a window, so it is removed here. Otherwise a test that
    // takes Share out of the shared toolbar would change what the next test opens with. A failed
    // ASSERT here keeps the test body from running with a null folder.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        kit::UserDefaults::standard().removeValue(SharedAutosaveKey);
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
    }
    // The palette runner is static and may hold references to a finished test's locals, such as
    // palettesRun, so it is cleared before anything else is taken down. With an empty runner,
    // turning on a document's toolbar opens the real palette.
    void TearDown() override {
        kit::Toolbar::setCustomizationPaletteRunner({});
        DocumentWindowTest::TearDown();
    }
    static TLWindowController* windowOf(const std::shared_ptr<TLDocument>& document) {
        return document->windowController();
    }
    static kit::Toolbar* toolbarOf(const std::shared_ptr<TLDocument>& document) {
        return document->windowController()->toolbar();
    }
    // Looks the item up afresh on each call. Don't keep the result over a size mode change, which
    // puts new objects in place of some items.
    static kit::ToolbarItem* item(const std::shared_ptr<TLDocument>& document, const QString& identifier) {
        return toolbarOf(document)->itemWithIdentifier(identifier);
    }
    // Only builds a name inside the test's folder; it creates nothing, and it leaves parts such as
    // "./" in the name as they are.
    QString path(const QString& name) const { return QDir(folder->path()).filePath(name); }

    // Made anew in SetUp() and held until the fixture itself goes, which is after TearDown() has
    // finished with the documents.
    std::unique_ptr<kit::TemporaryDirectory> folder;
};

// --- Identity and the document-specific toolbar ---

TEST_F(WindowToolbarTest, PlainWindowsShareOneAutosavedToolbarAndADocumentsOwnNeverWritesIt) {
    auto first = makeDocument({QStringLiteral("a")});
    auto second = makeDocument({QStringLiteral("b")});
    for (const auto& document : {first, second}) {
        kit::Toolbar* bar = toolbarOf(document);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->identifier(), QStringLiteral("Tandrel Toolbar"));
        EXPECT_TRUE(bar->autosavesConfiguration());
        EXPECT_EQ(bar->itemIdentifiers(), definitionDefaults());
        EXPECT_EQ(bar->displayMode(), kit::Toolbar::DisplayMode::IconOnly);
        EXPECT_FALSE(windowOf(document)->hasDocumentSpecificToolbar());
    }
    // A change in one plain window is the configuration every plain window opens with.
    toolbarOf(first)->removeItemAtIndex(toolbarOf(first)->indexOfItemWithIdentifier(QStringLiteral("Share")));
    // Opened after the removal, so it can lack Share only by reading the stored configuration.
    auto third = makeDocument({QStringLiteral("c")});
    EXPECT_FALSE(toolbarOf(third)->itemIdentifiers().contains(QStringLiteral("Share")));
    // A snapshot taken after Share was removed. It is compared again once the second document's
    // own toolbar has been edited.
    const QVariant shared = kit::UserDefaults::standard().value(SharedAutosaveKey);

    int palettesRun = 0;
    // Stands in for the dialog: it counts the openings and marks the palette as running, but never
    // ends it. The test needs that state to last, so that the later switch is refused, and it
    // clears the flag by hand.
    kit::Toolbar::setCustomizationPaletteRunner([&](kit::Toolbar& bar) {
        ++palettesRun;
        bar.setCustomizationPaletteIsRunning(true);
    });
    windowOf(second)->setHasDocumentSpecificToolbar(true);
    settle();
    // Fetched again because the switch gives the window a toolbar with another identifier.
    kit::Toolbar* own = toolbarOf(second);
    EXPECT_TRUE(windowOf(second)->hasDocumentSpecificToolbar());
    EXPECT_NE(own->identifier(), QStringLiteral("Tandrel Toolbar"));
    EXPECT_FALSE(own->autosavesConfiguration());
    // A document's own toolbar starts from three items, not from a copy of the shared
    // configuration.
    EXPECT_EQ(own->itemIdentifiers(),
              (QStringList{QStringLiteral("ToggleSidebar"), kit::ToolbarFlexibleSpaceItemIdentifier,
                           QStringLiteral("ShowInfo")}));
    EXPECT_EQ(palettesRun, 1);
    EXPECT_TRUE(own->customizationPaletteIsRunning()) << "the palette opened on the new toolbar";

    // Two kinds of change, one to the items and one to the display mode, so that both are seen to
    // stay out of the shared defaults and to reach the editor state.
    own->insertItemWithItemIdentifier(QStringLiteral("Share"), 1);
    own->setDisplayMode(kit::Toolbar::DisplayMode::LabelOnly);
    settle();
    EXPECT_EQ(kit::UserDefaults::standard().value(SharedAutosaveKey), shared);
    // The document's configuration is kept in its window's editor state, and it must equal what
    // the toolbar itself reports after the edits.
    EXPECT_EQ(windowOf(second)->editorState()->toolbarConfiguration(), own->configurationDictionary());

    // Switching while the palette runs only beeps.
    const int beeps = kit::Application::shared().beepCount();
    windowOf(second)->setHasDocumentSpecificToolbar(false);
    // The count belongs to the whole application, so only the difference of one is checked.
    EXPECT_EQ(kit::Application::shared().beepCount(), beeps + 1);
    EXPECT_TRUE(windowOf(second)->hasDocumentSpecificToolbar());

    // Stands for closing the dialog. While the flag is set, the switch back is refused.
    own->setCustomizationPaletteIsRunning(false);
    windowOf(second)->setHasDocumentSpecificToolbar(false);
    settle();
    EXPECT_EQ(toolbarOf(second)->identifier(), QStringLiteral("Tandrel Toolbar"));
    // Share was put into the document's own toolbar and had been removed from the shared one. Its
    // absence shows that the stored shared configuration is back, and not the defaults or a
    // leftover of the document's items.
    EXPECT_FALSE(toolbarOf(second)->itemIdentifiers().contains(QStringLiteral("Share")));
}

// No runner is installed here, so the real palette opens and is worked with mouse clicks. The
// result is then followed through the toolbar, the saved file and a reopened window.
TEST_F(WindowToolbarTest, ADocumentsToolbarCustomisedInTheDialogIsSavedWithItAndReopensAsItWas) {
    auto document = makeDocument({QStringLiteral("a")});
    windowOf(document)->window()->show();
    windowOf(document)->setHasDocumentSpecificToolbar(true);
    settle();
    kit::Toolbar* own = toolbarOf(document);
    kit::ToolbarCustomizationPalette* palette = kit::ToolbarCustomizationPalette::paletteForToolbar(*own);
    ASSERT_TRUE(palette) << "turning it on opens the customisation dialog";
    EXPECT_TRUE(own->customizationPaletteIsRunning());

    // The user adds Share after the sidebar item, moves it first, removes the flexible space and shows labels.
    QListWidget* allowed = palette->allowedList();
    QListWidget* current = palette->currentList();
    // Item views take their mouse events on the viewport, so the click goes there, at the centre
    // of the row's rectangle in viewport coordinates.
    const auto clickRow = [](QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    // Finds a button by its visible title, or gives null when there is none. The cast makes both
    // returns the same pointer type, which a lambda without a declared return type needs.
    const auto button = [&](const QString& title) {
        for (QPushButton* each : palette->findChildren<QPushButton*>())
            if (each->text() == title)
                return each;
        return static_cast<QPushButton*>(nullptr);
    };
    // Starts at -1 so that the ASSERT below catches a list without Share before a bad row is
    // clicked.
    int shareRow = -1;
    for (int row = 0; row < allowed->count(); ++row)
        if (allowed->item(row)->text() == QLatin1String("Share"))
            shareRow = row;
    ASSERT_GE(shareRow, 0);
    // The current list is sidebar, space, info. With row 0 chosen, Add puts Share at row 1; Move
    // Up makes it Share, sidebar, space, info; row 2 is then the space, and Remove leaves Share,
    // sidebar, info.
    clickRow(current, 0);
    clickRow(allowed, shareRow);
    QTest::mouseClick(button(QStringLiteral("Add")), Qt::LeftButton);
    // Add must leave the new row as the current one, because Move Up acts on the current row and
    // nothing is clicked in between.
    EXPECT_EQ(current->currentRow(), 1);
    QTest::mouseClick(button(QStringLiteral("Move Up")), Qt::LeftButton);
    clickRow(current, 2);
    QTest::mouseClick(button(QStringLiteral("Remove")), Qt::LeftButton);
    // The entry is found by the display mode stored as its data, so the test does not depend on
    // its wording or position.
    palette->displayModeChooser()->setCurrentIndex(
        palette->displayModeChooser()->findData(int(kit::Toolbar::DisplayMode::LabelOnly)));
    // Closing the dialog is what ends the running state, as the check after settle() shows.
    palette->close();
    settle();
    EXPECT_FALSE(own->customizationPaletteIsRunning());
    const QStringList customised{QStringLiteral("Share"), QStringLiteral("ToggleSidebar"), QStringLiteral("ShowInfo")};
    EXPECT_EQ(own->itemIdentifiers(), customised);

    const QString file = path(QStringLiteral("own toolbar.tloutline"));
    // The save gives back something true when it fails, hence ASSERT_FALSE. Without a saved file
    // the reopening below would have nothing to read.
    ASSERT_FALSE(saveAsOutline(*document, file));
    auto reopened = reopen(file);
    settle();
    EXPECT_TRUE(windowOf(reopened)->hasDocumentSpecificToolbar());
    EXPECT_EQ(toolbarOf(reopened)->itemIdentifiers(), customised);
    EXPECT_EQ(toolbarOf(reopened)->displayMode(), kit::Toolbar::DisplayMode::LabelOnly);
}

TEST_F(WindowToolbarTest, ItemsOfEarlierToolbarsAreNotMadeAndTheRulerRecordsABacktrace) {
    auto document = makeDocument({QStringLiteral("a")});
    kit::Toolbar& bar = *toolbarOf(document);
    // Must exist before the first request, since it gathers the backtrace messages that the
    // requests below are judged by.
    VBDiagnosticCapture capture;
    for (const char* identifier : {"SelectSection", "RemoveItem", "ToggleSections"})
        EXPECT_EQ(windowOf(document)->itemForItemIdentifier(bar, QString::fromLatin1(identifier), true), nullptr);
    // Checked before the ruler is asked for, so the single message expected afterwards can come
    // only from the ruler. The first three identifiers are refused silently.
    EXPECT_TRUE(capture.backtraceMessages().isEmpty());
    EXPECT_EQ(windowOf(document)->itemForItemIdentifier(bar, QStringLiteral("ToggleRuler"), true), nullptr);
    // Compared as a whole list: exactly one message, with the not-reached text.
    EXPECT_EQ(capture.backtraceMessages(), QStringList{QString::fromLatin1(VBNotReachedMessage)});
    // A stored configuration naming them opens without them.
    bar.setConfigurationFromDictionary(
        {{QStringLiteral("TB Item Identifiers"),
          QStringList{QStringLiteral("SelectSection"), QStringLiteral("Share"), QStringLiteral("ToggleRuler")}}});
    EXPECT_EQ(bar.itemIdentifiers(), QStringList{QStringLiteral("Share")});
}

TEST_F(WindowToolbarTest, TheItemsTheWindowMakesCarryTheirControlsTargetsAndMenuForms) {
    auto document = makeDocument({QStringLiteral("a")});
    TLWindowController* window = windowOf(document);
    kit::ToolbarItem* action = item(document, QStringLiteral("ActionButton"));
    kit::ToolbarItem* share = item(document, QStringLiteral("Share"));
    kit::ToolbarItem* style = item(document, QStringLiteral("Style"));
    kit::ToolbarItem* columns = item(document, QStringLiteral("ShowHideColumnsButton"));
    // Stops here if an item is missing, as the lines below use all four pointers without another
    // check.
    ASSERT_TRUE(action && share && style && columns);
    EXPECT_EQ(action->label(), QStringLiteral("Action"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Context sensitive actions"));
    EXPECT_TRUE(qobject_cast<VAContextPopUpButton*>(action->view()));
    EXPECT_EQ(action->view()->height(), 32);
    EXPECT_EQ(action->view()->width(), 48) << "1.5 times 32";
    EXPECT_EQ(share->visibilityPriority(), 1999);
    auto* shareButton = qobject_cast<kit::Button*>(share->view());
    ASSERT_TRUE(shareButton);
    EXPECT_EQ(shareButton->size(), QSize(44, 32));
    EXPECT_TRUE(shareButton->sendsActionOnMouseDown());
    EXPECT_EQ(shareButton->action(), QStringLiteral("share:"));
    auto* columnsPopUp = qobject_cast<kit::PopUpButton*>(columns->view());
    ASSERT_TRUE(columnsPopUp);
    EXPECT_TRUE(columnsPopUp->pullsDown());
    // Only the first two titles are compared; whatever follows them in the menu is left open.
    EXPECT_EQ(columnsPopUp->itemTitles().mid(0, 2),
              (QStringList{QStringLiteral("Columns"), QStringLiteral("Show All Columns")}));
    // The target is the content controller and not the window controller. The same controller
    // holds the cached columns menu that a size mode change invalidates.
    EXPECT_EQ(columns->target(), window->tlContentViewController());

    // The Style control: four select-any segments tagged 1 to 4, and its menu form.
    kit::SegmentedControl* control = window->styleToolbarSegmentedControl();
    ASSERT_TRUE(control);
    // The window's accessor and the item's view are one object, so the later tests can work the
    // control through the window and still test what the toolbar shows.
    EXPECT_EQ(style->view(), control);
    EXPECT_EQ(control->segmentCount(), 4);
    EXPECT_EQ(control->trackingMode(), kit::SegmentedControl::TrackingMode::SelectAny);
    for (int segment = 0; segment < 4; ++segment) {
        // Tags start at one while segments start at zero, so segment 0 carries tag 1 and segment 3
        // carries tag 4.
        EXPECT_EQ(control->tagForSegment(segment), segment + 1);
        EXPECT_FALSE(control->imageForSegment(segment).isNull()) << "segment " << segment;
    }
    ASSERT_TRUE(style->menuFormRepresentation());
    EXPECT_EQ(style->menuFormRepresentation(), window->styleToolbarMenuItem());

    // The Action item is enabled exactly when there is a menu, and its menu form then holds that menu.
    action->validate();
    EXPECT_TRUE(action->isEnabled());
    ASSERT_TRUE(action->menuFormRepresentation());
    EXPECT_EQ(action->menuFormRepresentation()->title(), QStringLiteral("Action"));
    EXPECT_TRUE(action->menuFormRepresentation()->hasSubmenu());
}

TEST_F(WindowToolbarTest, TheStyleControlSetsTheTraitThatChangedOnTheSelectedRowsAsOneUndoStep) {
    auto document = makeDocument({QStringLiteral("plain"), QStringLiteral("slanted")});
    TLWindowController* window = windowOf(document);
    // Only the second row is italic, so the selection below is mixed for that trait. This is what
    // tells "set the changed trait" apart from "set all the traits shown".
    row(*document, 1)->style()->setValue(true, VSStyleAttribute::fontItalic(), true);
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0)), tree->nodeForObject(row(*document, 1))});
    settle();
    kit::SegmentedControl* control = window->styleToolbarSegmentedControl();
    ASSERT_TRUE(control);
    // Qt does not deliver clicks to a disabled widget, so the control is enabled by hand first.
    // The qualified call goes straight to QWidget's function.
    control->QWidget::setEnabled(true);
    QTest::mouseClick(control->buttonForSegment(0), Qt::LeftButton); // Bold
    settle();
    for (int index : {0, 1})
        EXPECT_TRUE(TLFontInspector::isBold(*row(*document, index)->style())) << index;
    // With one plain and one slanted row the italic segment is off. Had the action written all
    // four segments to the rows, it would have cleared the italic of row 1.
    EXPECT_TRUE(row(*document, 1)->style()->valueForAttribute(VSStyleAttribute::fontItalic()).toBool())
        << "a trait whose segment did not change is left alone";
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Change Bold Setting"));
    // Checked before the second click: a disabled control would swallow it, and the failure would
    // then look like a fault in the underline handling.
    ASSERT_TRUE(control->isEnabled());
    ASSERT_TRUE(control->buttonForSegment(2)->isEnabled());
    QTest::mouseClick(control->buttonForSegment(2), Qt::LeftButton); // Underline
    // Read before settle(), so the segment must be on as soon as the click has been handled.
    EXPECT_TRUE(control->isSelectedForSegment(2));
    settle();
    EXPECT_EQ(TLFontInspector::underlineStylesForStyles({row(*document, 0)->style()}), QVariantList{1});
    window->_styleSegmentedControlSelected(nullptr); // not the control: nothing
}

// The segments follow the selection: on only when every selected row has the trait; all off when read-only.
TEST_F(WindowToolbarTest, TheStyleControlShowsTheSelectedRowsTraits) {
    auto document = makeDocument({QStringLiteral("plain"), QStringLiteral("bold italic")});
    TLWindowController* window = windowOf(document);
    const auto& styled = row(*document, 1)->style();
    styled->setValue(true, VSStyleAttribute::fontItalic(), true);
    // The set-up passes no undo manager, unlike the test after this one, which has to undo its
    // change.
    TLFontInspector::setBoldedCellStateForStyles(1, {styled}, nullptr);
    kit::SegmentedControl* control = window->styleToolbarSegmentedControl();
    ASSERT_TRUE(control);
    ContentTreeController* tree = window->treeController();
    // Selects the given rows, calls inspectorUpdated() directly so that no waiting is needed, and
    // returns the four segments' states from left to right: bold, italic, underline and the last
    // one.
    const auto shown = [&](std::initializer_list<TLItem*> rows) {
        QList<TLItemTreeNode*> nodes;
        for (TLItem* item : rows)
            nodes.append(tree->nodeForObject(item));
        tree->setSelectedNodes(nodes);
        window->inspectorUpdated();
        QList<bool> selected;
        for (int segment = 0; segment < 4; ++segment)
            selected.append(control->isSelectedForSegment(segment));
        return selected;
    };
    // The second row alone is bold and italic, so the first two segments are on. Together with the
    // plain row neither trait is common to both, and all four go off.
    EXPECT_EQ(shown({row(*document, 1)}), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(shown({row(*document, 0), row(*document, 1)}), (QList<bool>{false, false, false, false}))
        << "mixed traits show off";
    // Choosing the styled row again brings its two segments back, which shows that the mixed
    // display changed only the control and not the rows' styles.
    EXPECT_EQ(shown({row(*document, 1)}), (QList<bool>{true, true, false, false}));
    document->outline()->setIsEditable(false);
    // The row is still bold and italic; being read-only is enough to turn the segments off.
    EXPECT_EQ(shown({row(*document, 1)}), (QList<bool>{false, false, false, false}));
    EXPECT_FALSE(control->isEnabled());
    document->outline()->setIsEditable(true);
}

// A trait changed elsewhere (the Font menu, a script, undo) shows in the control too, without a selection change.
TEST_F(WindowToolbarTest, TheStyleControlFollowsTraitsChangedElsewhere) {
    auto document = makeDocument({QStringLiteral("row")});
    TLWindowController* window = windowOf(document);
    kit::SegmentedControl* control = window->styleToolbarSegmentedControl();
    ASSERT_TRUE(control);
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0))});
    settle();
    EXPECT_FALSE(control->isSelectedForSegment(0));
    // Goes past the control and straight to the style, with the document's undo manager so that
    // the undo below has a step to take back.
    TLFontInspector::setBoldedCellStateForStyles(1, {row(*document, 0)->style()}, document->undoManager());
    settle();
    // The selection has not changed since the segment was seen to be off, so the change of style
    // alone must have refreshed the control.
    EXPECT_TRUE(control->isSelectedForSegment(0));
    document->undoManager()->undo();
    settle();
    EXPECT_FALSE(control->isSelectedForSegment(0));
}

// --- Zoom ---

TEST_F(WindowToolbarTest, ZoomTitlesAndTheCheckedAndSelectedLevelAgreeWithinHalfAPercent) {
    QStringList titles;
    for (const float level : TLWindowController::zoomLevels())
        titles << TLWindowController::zoomLevelTitle(level);
    EXPECT_EQ(titles, (QStringList{"50%", "75%", "90%", "100%", "110%", "125%", "150%", "200%", "250%", "300%", "350%",
                                   "400%"}));

    auto document = makeDocument({QStringLiteral("a")});
    TLWindowController* window = windowOf(document);
    kit::PopUpButton* popUp = window->scalePopUpButton();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("100%"));
    // The menu form has one entry for each of the twelve zoom levels titled above.
    EXPECT_EQ(item(document, QStringLiteral("ScaleButton"))->menuFormRepresentation()->submenu()->numberOfItems(), 12);
    // The third level in the list above, 90%. Its check mark is followed through the cases below.
    kit::MenuItem* ninety = popUp->itemAtIndex(2);
    // A scale belongs to a level when it is less than 0.005 away. 0.9049 is 0.0049 from 0.9 and
    // still counts as 90%, while 0.906 is 0.006 away, so no title is selected and no item is
    // checked. 1.25 selects 125% and leaves the 90% item unchecked.
    const struct {
        double scale;
        const char* selected;
        bool checked;
    } cases[] = {{0.9, "90%", true}, {0.9049, "90%", true}, {0.906, "", false}, {1.25, "125%", false}};
    for (const auto& c : cases) {
        // The scale is set on the editor state and not through the pop-up, so the pop-up has to
        // follow a zoom that it did not start.
        window->editorState()->setScaleForMac(c.scale);
        EXPECT_EQ(popUp->titleOfSelectedItem(), QString::fromLatin1(c.selected)) << c.scale;
        // Validation does two things: it returns true in all these cases and it also sets the
        // check mark, so it must be called before the state is read.
        EXPECT_TRUE(window->validateItem(*ninety));
        EXPECT_EQ(ninety->state() == kit::ControlState::On, c.checked) << c.scale;
    }
    // Choosing a level zooms the outline.
    popUp->chooseItem(popUp->itemAtIndex(6));
    // The entry at index 6 is the seventh level, 150%, which is a scale of 1.5.
    EXPECT_DOUBLE_EQ(window->editorState()->scaleForMac(), 1.5);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("150%"));
}

TEST_F(WindowToolbarTest, ASizeModeChangeRebuildsThePopUpItemsInPlaceAndInvalidatesTheColumnsMenu) {
    auto document = makeDocument({QStringLiteral("a")});
    kit::Toolbar* bar = toolbarOf(document);
    TLContentViewController* content = windowOf(document)->tlContentViewController();
    const QStringList rebuilt{QStringLiteral("ActionButton"), QStringLiteral("ScaleButton"),
                              QStringLiteral("ShowHideColumnsButton")};
    // The rebuild may delete the old items. A QPointer turns null in that case, so the comparison
    // below never meets a dangling pointer, nor a new item that happens to reuse an old address.
    QList<QPointer<kit::ToolbarItem>> before;
    for (const QString& identifier : rebuilt)
        before << item(document, identifier);
    const QStringList order = bar->itemIdentifiers();
    // Validation brings the columns menu up to date, as the ASSERT confirms. The flag found set
    // after the size change must then come from that change.
    bar->validateVisibleItems();
    ASSERT_FALSE(content->cachedShowHideColumnsMenuArrayHasChanged());

    bar->setSizeMode(kit::Toolbar::SizeMode::Small);
    // The new items take the places of the old ones, so the order of identifiers has to stay the
    // same.
    EXPECT_EQ(bar->itemIdentifiers(), order);
    for (int index = 0; index < rebuilt.size(); ++index) {
        kit::ToolbarItem* now = item(document, rebuilt.at(index));
        ASSERT_TRUE(now);
        EXPECT_NE(now, before.at(index).data()) << rebuilt.at(index).toStdString();
        EXPECT_TRUE(now->view());
    }
    EXPECT_TRUE(content->cachedShowHideColumnsMenuArrayHasChanged());
    // The window hands out its zoom pop-up by pointer. After the rebuild that must be the new
    // item's view, or the window would go on updating a control that is no longer in the toolbar.
    EXPECT_EQ(windowOf(document)->scalePopUpButton(), item(document, QStringLiteral("ScaleButton"))->view());
}

// --- Script items ---

TEST_F(WindowToolbarTest, AScriptItemEndsItsUndoGroupAsScriptAndTurnsUndoBackOnOnceLogged) {
    auto document = makeDocument({QStringLiteral("a")});
    TLWindowController* window = windowOf(document);
    kit::UndoManager* undo = window->undoManager();
    ASSERT_TRUE(undo);
    ASSERT_EQ(undo, document->undoManager());
    // Leaves a group open, as it is while a script item runs. Closing it is the work of
    // scriptToolbarItemFinishedExecuting(), checked below by the grouping level.
    undo->beginUndoGrouping();
    int value = 0;
    // Registered before registration is turned off, since a disabled undo manager drops new steps.
    // It gives the group a step for the script's name to belong to.
    undo->registerUndo(&value, [&value] { value = 0; });
    // The script turned registration off twice.
    undo->disableUndoRegistration();
    // Disabling nests, so the count is now two and a single enabling would leave undo off.
    undo->disableUndoRegistration();
    ASSERT_FALSE(document->scriptIsUndoEnabled());

    // A Qt message handler is a plain function pointer, so the lambda can capture nothing and
    // needs a static list. It is cleared because a static keeps its contents when the test is
    // repeated in one process.
    static QStringList logged;
    logged.clear();
    // While it is installed this handler keeps only the message about turning registration back on
    // and drops the others. The previous one is put back before the checks, so their output is not
    // lost.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.contains(QLatin1String("Re-enabling undo registration")))
                logged << m;
        });
    TLToolbarItem scriptItem(QStringLiteral("script"));
    scriptItem.setLabel(QStringLiteral("Tidy"));
    window->scriptToolbarItemFinishedExecuting(scriptItem);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(document->scriptIsUndoEnabled());
    EXPECT_EQ(undo->disableCount(), 0) << "enabled twice";
    // Registration was enabled twice to bring the count from two to zero, but only one message is
    // logged for both.
    EXPECT_EQ(logged.size(), 1);
    EXPECT_EQ(undo->groupingLevel(), 0);
    // The name is "Script" followed by the item's label, here "Tidy".
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Script Tidy"));

    // Switched off by a script, undo forgets its steps; switching it on again changes nothing more.
    document->setScriptIsUndoEnabled(false);
    // The step from the script's group was still there to undo until this point.
    EXPECT_FALSE(undo->canUndo());
    document->setScriptIsUndoEnabled(true);
    document->setScriptIsUndoEnabled(true);
    // The second call finds undo already on and must not enable it again, as enabling and
    // disabling have to balance.
    EXPECT_EQ(undo->disableCount(), 0);
}

// --- Button validation ---

// A responder that handles the test action and answers a fixed validation.
struct Validating : kit::Responder {
    // The validator's name is derived from the action and the kind of item, so it answers for this
    // action when a toolbar item asks. The action itself does nothing; it only makes the responder
    // one that handles it.
    explicit Validating(bool answer) {
        addAction(QStringLiteral("testButtonAction:"), [](QObject*) {});
        addValidator(
            derivedValidatorName(QStringLiteral("testButtonAction:"), kit::UserInterfaceItem::Kind::ToolbarItem),
            [answer](kit::UserInterfaceItem&) { return answer; });
    }
};

TEST_F(WindowToolbarTest, AButtonItemAsksItsTargetElseTheWindowChainDocumentApplicationAndDelegate) {
    auto document = makeDocument({QStringLiteral("a")});
    kit::Window* host = windowOf(document)->window();
    // An application delegate that is also a responder and always says no, so a disabled item
    // shows that the delegate was reached.
    struct Delegate : kit::ApplicationDelegate, Validating {
        Delegate()
            : Validating(false) {}
    };
    // Who handles the action in each case. Nobody means that the button has no target and that no
    // handler is added elsewhere.
    enum class Where { Target, Window, Document, Application, Delegate, Nobody, TargetWithoutTheAction };
    // Each validator attached below answers no, so a disabled item means that the handler was
    // found and asked. In the last two cases the action exists but nobody handles it, and the item
    // stays enabled. The answer column goes to the target object, which only the Target case
    // attaches.
    const struct {
        Where where;
        bool answer;
        bool enabledAfter;
    } cases[] = {
        {Where::Target, false, false},
        {Where::Window, false, false},
        {Where::Document, false, false},
        {Where::Application, false, false},
        {Where::Delegate, false, false},
        {Where::Nobody, false, true},
        {Where::TargetWithoutTheAction, false, true},
    };
    for (const auto& c : cases) {
        // A local with a parent: it is destroyed at the end of the pass, and QObject then takes it
        // off its parent's list, so the toolbar keeps no pointer to it.
        TLToolbarItem buttonItem(QStringLiteral("test"));
        // In the window's toolbar, as the toolbar's items are.
        buttonItem.setParent(toolbarOf(document));
        auto* button = new kit::Button(QStringLiteral("T"), kit::Button::ButtonType::MomentaryPushIn, host);
        button->setAction(QStringLiteral("testButtonAction:"));
        buttonItem.setView(button);
        // Starts enabled, so a disabled item afterwards is the work of validate().
        buttonItem.setEnabled(true);
        Validating target(c.answer);
        kit::Responder emptyTarget;
        Delegate delegate;
        // Kept so that it can be put back below: the pass's own delegate is a local and must not
        // stay installed once it is gone.
        kit::ApplicationDelegate* previousDelegate = kit::Application::shared().delegate();
        switch (c.where) {
        case Where::Target:
            button->setTarget(&target);
            break;
        case Where::TargetWithoutTheAction:
            // An explicit target that does not handle the action is no reason to disable the item,
            // so this case ends like Nobody.
            button->setTarget(&emptyTarget);
            break;
        case Where::Window:
            // Qualified because QWidget has addAction() functions of its own, which would
            // otherwise compete with the responder's.
            host->kit::Responder::addAction(QStringLiteral("testButtonAction:"), [](QObject*) {});
            host->addValidator(kit::Responder::derivedValidatorName(QStringLiteral("testButtonAction:"),
                                                                    kit::UserInterfaceItem::Kind::ToolbarItem),
                               [](kit::UserInterfaceItem&) { return false; });
            break;
        case Where::Document:
            document->addAction(QStringLiteral("testButtonAction:"), [](QObject*) {});
            break;
        case Where::Application:
            kit::Application::shared().addAction(QStringLiteral("testButtonAction:"), [](QObject*) {});
            break;
        case Where::Delegate:
            kit::Application::shared().setDelegate(&delegate);
            break;
        case Where::Nobody:
            break;
        }
        // The document and the application answer through the general validation: a validator of their own.
        if (c.where == Where::Document)
            document->addValidator(kit::Responder::derivedValidatorName(QStringLiteral("testButtonAction:"),
                                                                        kit::UserInterfaceItem::Kind::ToolbarItem),
                                   [](kit::UserInterfaceItem&) { return false; });
        if (c.where == Where::Application)
            kit::Application::shared().addValidator(
                kit::Responder::derivedValidatorName(QStringLiteral("testButtonAction:"),
                                                     kit::UserInterfaceItem::Kind::ToolbarItem),
                [](kit::UserInterfaceItem&) { return false; });
        buttonItem.validate();
        EXPECT_EQ(buttonItem.isEnabled(), c.enabledAfter) << int(c.where);
        // The item and its button must agree, since the button is what the user sees and clicks.
        EXPECT_EQ(button->isEnabled(), c.enabledAfter) << int(c.where);
        // Removed in each pass, whichever case it was, so that the next case does not find a
        // handler left over from this one. The application in particular outlives the test.
        host->kit::Responder::removeAction(QStringLiteral("testButtonAction:"));
        document->removeAction(QStringLiteral("testButtonAction:"));
        kit::Application::shared().removeAction(QStringLiteral("testButtonAction:"));
        kit::Application::shared().setDelegate(previousDelegate);
    }
    // Without any action the item and its view are disabled.
    TLToolbarItem bare(QStringLiteral("bare"));
    auto* button = new kit::Button(QStringLiteral("B"), kit::Button::ButtonType::MomentaryPushIn, host);
    bare.setView(button);
    // This differs from the Nobody case above: there the button had an action that nobody handled
    // and stayed enabled, while here there is no action at all.
    bare.validate();
    EXPECT_FALSE(bare.isEnabled());
    EXPECT_FALSE(button->isEnabled());
}

// --- Sharing ---

class SharingTest : public WindowToolbarTest {
protected:
    // The rows' text comes from the text format's pasteboard exporter.
    static void SetUpTestSuite() { TLPlugInRegistry::shared().loadAllPlugIns(); }
    // The list of sharing services is shared by the whole process, so it is emptied and then given
    // exactly two, Email and Notes, in the order in which the menu should list them. The
    // controller comes before the test body because its main menu holds the Share submenu.
    void SetUp() override {
        WindowToolbarTest::SetUp();
        application = std::make_unique<TLController>();
        kit::SharingService::unregisterAllServices();
        kit::SharingService::registerService(kit::SharingService::makeMailService());
        // Both callbacks answer true whatever the items are, so Notes is on offer and its
        // performing succeeds. The fixture keeps its own pointer to read the count and the last
        // items.
        recorder = std::make_shared<kit::SharingService>(
            QStringLiteral("test"), QStringLiteral("Notes"), [](const QVariantList&) { return true; },
            [](const QVariantList&) { return true; });
        kit::SharingService::registerService(recorder);
        // Lets share() run without opening a real menu in the test; the items it would have
        // offered are read from the window instead.
        kit::SharingServicePicker::setPopsUpMenus(false);
    }
    // Puts the process-wide sharing state back first. The controller goes last, after the base
    // class has finished with the documents, the reverse of the order in SetUp().
    void TearDown() override {
        kit::SharingService::unregisterAllServices();
        kit::SharingServicePicker::setPopsUpMenus(true);
        WindowToolbarTest::TearDown();
        application.reset();
    }
    // Reads the Share submenu as it stands. It does not refresh it, so updateShareMenuItem() has
    // to be called first.
    QStringList shareMenuTitles() const {
        QStringList titles;
        for (kit::MenuItem* entry : application->mainMenu().shareMenuItem->submenu()->items())
            titles << entry->title();
        return titles;
    }

    std::unique_ptr<TLController> application;
    std::shared_ptr<kit::SharingService> recorder;
};

TEST_F(SharingTest, TheSelectedRowsAreSharedAsTextInOutlineOrder) {
    auto document = makeDocument({QStringLiteral("first row"), QString(), QStringLiteral("third row")});
    TLWindowController* window = windowOf(document);
    ContentTreeController* tree = window->treeController();
    kit::ToolbarItem* share = item(document, QStringLiteral("Share"));
    // Hands the nodes over in the order given, which lets a case select the rows backwards.
    const auto select = [&](const QList<int>& rows) {
        QList<TLItemTreeNode*> nodes;
        for (int index : rows)
            nodes << tree->nodeForObject(row(*document, index));
        tree->setSelectedNodes(nodes);
    };
    // With no row selected there is nothing to share and the button is off. The empty row 1 also
    // gives no items and no menu, yet the button stays on, since a row is selected. Rows 2 and 0,
    // chosen in reverse, give one string with row 0 first and the rows joined by a line break.
    const struct {
        QList<int> selected;
        QVariantList items;
        QStringList menu;
        bool enabled;
    } cases[] = {
        {{}, {}, {}, false},
        {{1}, {}, {}, true},
        {{2, 0}, {QStringLiteral("first row\nthird row")}, {QStringLiteral("Email"), QStringLiteral("Notes")}, true},
    };
    for (const auto& c : cases) {
        select(c.selected);
        QVariantList items = window->_sharableItems();
        // White space around the exported text is left out of the comparison. The list is a local
        // copy, so trimming it does not touch what the window shares.
        if (!items.isEmpty())
            items[0] = items[0].toString().trimmed();
        EXPECT_EQ(items, c.items) << c.selected.size();
        // Rebuilds the submenu for the current selection; without it the titles read next would be
        // those of the case before.
        window->updateShareMenuItem();
        EXPECT_EQ(shareMenuTitles(), c.menu);
        EXPECT_EQ(window->validateShareToolbarItem(*share), c.enabled);
        // The validator was called directly above; this goes through the item, to show that the
        // toolbar really uses that validator.
        share->validate();
        EXPECT_EQ(share->isEnabled(), c.enabled) << "the button follows its validator";
    }
    // File > Share hands the text to the chosen service; the button opens the picker under itself.
    kit::MenuItem* notes = application->mainMenu().shareMenuItem->submenu()->itemWithTitle(QStringLiteral("Notes"));
    // The submenu still holds the services of the last case, with rows 0 and 2 selected, so Notes
    // is there to be found.
    ASSERT_TRUE(notes);
    window->shareFromMenu(notes);
    ASSERT_EQ(recorder->performCount(), 1);
    EXPECT_EQ(recorder->lastItems().value(0).toString().trimmed(), QStringLiteral("first row\nthird row"));
    QObject notAView;
    window->share(&notAView);
    EXPECT_TRUE(window->lastSharingPickerItems().isEmpty()) << "a sender that is not a view opens nothing";
    window->share(share->view());
    // The button offers the same items that the window reports for the selection.
    EXPECT_EQ(window->lastSharingPickerItems(), window->_sharableItems());
    select({});
    window->share(share->view());
    // The earlier call had left items behind, so the list must be emptied here and not merely stay
    // unset.
    EXPECT_TRUE(window->lastSharingPickerItems().isEmpty()) << "no rows, no picker";
}

// The text holds the characters that have a meaning in a URL. Each is encoded, & as %26, = as %3D,
// @ as %40, ? as %3F and the line break as %0A, so "?cc=z" stays part of the body and does not
// become a field of its own.
TEST(SharingService, TheMailURLCarriesTheTextAsOneEncodedBody) {
    const QUrl url = kit::SharingService::mailURLForItems({QStringLiteral("a b & c\nto=x@y?cc=z")});
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("mailto:?body=a%20b%20%26%20c%0Ato%3Dx%40y%3Fcc%3Dz"));
    EXPECT_TRUE(url.path().isEmpty()) << "no recipient from the text";
}

// --- The document-info bar ---

class InfoBarConversionTest : public WindowToolbarTest {
protected:
    // The legacy types and the setting that hides the OPML bar last beyond one test, so both are
    // cleared even if the test stopped halfway.
    void TearDown() override {
        TLDocumentController::setLegacyFileTypesForTesting({});
        kit::UserDefaults::standard().removeValue(QStringLiteral("TLStopShowingOPMLInfoBar"));
        WindowToolbarTest::TearDown();
    }
    // Builds a document step by step instead of through makeDocument(), because the type has to be
    // known before the window is made. The topics go in before the window too, so it opens with
    // its rows. The checks are EXPECT and not ASSERT, as ASSERT returns nothing and cannot be used
    // in a function with a result.
    std::shared_ptr<TLDocument> makeDocumentOfType(const QString& type, const QStringList& topics = {}) {
        auto document = std::make_shared<TLDocument>();
        EXPECT_TRUE(document->initWithType(type));
        TLOutline* outline = document->outline();
        for (const QString& topic : topics)
            outline->rootItem()->importerAppendChildItem(TLItem::create(outline->baseSchema(), topic));
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        settle();
        return document;
    }
    static DocumentInfoBarViewController* bar(const std::shared_ptr<TLDocument>& document) {
        return document->windowController()->tlContentViewController()->documentInfoBarViewController();
    }
    static bool shown(const std::shared_ptr<TLDocument>& document) {
        return document->windowController()->tlContentViewController()->showingDocumentInfoBar();
    }
    // A file of the old copy, written for the conversion to trash.
    QString writeOld(const QString& name) {
        // The file is closed by its destructor on return, so the content is on disk before the
        // caller goes on to move or link it.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        return file.fileName();
    }
};

TEST_F(InfoBarConversionTest, TheBarsKindTextsAndButtonsFollowTheFileTypeAndTheOPMLSetting) {
    // The order matters: the type below is chosen with c.setup >= OPMLShown, which takes in both
    // OPML cases. A new value has to go before them unless it is OPML as well.
    enum Setup { Native, Older, Legacy, OPMLShown, OPMLOff };
    // Older and Legacy use the same file type and differ only in whether that type is listed as
    // legacy. That alone changes the text, takes the dismiss button away and makes the outline
    // read-only.
    const struct {
        Setup setup;
        bool shown;
        DocumentInfoBarType kind;
        const char* explanation;
        const char* action;
        bool dismissVisible;
    } cases[] = {
        {Native, false, DocumentInfoBarType::None, "", "", false},
        {Older, true, DocumentInfoBarType::OlderNativeFormat, "Old file format: some features are disabled",
         "Convert...", true},
        {Legacy, true, DocumentInfoBarType::LegacyReadOnlyFormat, "Read Only: this old file format can not be edited",
         "Convert...", false},
        {OPMLShown, true, DocumentInfoBarType::OPML, "OPML: some Tandrel features are disabled", "Don't Show Again",
         true},
        {OPMLOff, false, DocumentInfoBarType::None, "", "", false},
    };
    for (const auto& c : cases) {
        // This and the setting below are written in each pass and before the document is made, so
        // no case inherits the values of the one before.
        TLDocumentController::setLegacyFileTypesForTesting(c.setup == Legacy ? QStringList{TLUTI::tl3()}
                                                                             : QStringList());
        kit::UserDefaults::standard().setValue(QStringLiteral("TLStopShowingOPMLInfoBar"), c.setup == OPMLOff);
        const QString type = c.setup == Native      ? TLUTI::tloutline()
                             : c.setup >= OPMLShown ? TLUTI::opml()
                                                    : TLUTI::tl3();
        auto document = makeDocumentOfType(type);
        DocumentInfoBarViewController* infoBar = bar(document);
        ASSERT_TRUE(infoBar);
        EXPECT_EQ(shown(document), c.shown) << int(c.setup);
        EXPECT_EQ(infoBar->documentInfoBarType(), c.kind) << int(c.setup);
        if (!c.shown)
            continue;
        EXPECT_EQ(infoBar->explanation(), QString::fromUtf8(c.explanation));
        EXPECT_EQ(infoBar->actionButton()->title(), QString::fromUtf8(c.action));
        EXPECT_EQ(!infoBar->dismissButton()->isHidden(), c.dismissVisible) << int(c.setup);
        EXPECT_FALSE(infoBar->infoButton()->isHidden());
        EXPECT_FALSE(infoBar->view()->toolTip().isEmpty());
        // An older format that is not listed as legacy stays editable, even though its bar is
        // shown.
        EXPECT_EQ(document->outline()->isEditable(), c.setup != Legacy);
    }
}

TEST_F(InfoBarConversionTest, ALegacyDocumentCommitsTheEditInProgressBeforeItBecomesReadOnly) {
    auto document = makeDocumentOfType(TLUTI::tloutline(), {QStringLiteral("draft")});
    TLWindowController* window = document->windowController();
    window->window()->show();
    TLOutlineView* view = window->outlineView();
    ContentTreeController* tree = window->treeController();
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 0))});
    ASSERT_TRUE(view->editSelectedRow());
    ASSERT_TRUE(view->fieldEditor());
    // Selects "draft" first, so that the typing replaces it and the row should end up as "final"
    // and not as the two words joined.
    view->fieldEditor()->selectAll();
    QTest::keyClicks(view->fieldEditor(), QStringLiteral("final"));

    // Makes the open document's type a legacy one in the middle of the edit. The window learns of
    // it through updateExplanationBar().
    TLDocumentController::setLegacyFileTypesForTesting({TLUTI::tloutline()});
    window->updateExplanationBar();
    EXPECT_FALSE(view->isEditing());
    // The typed text has reached the row, so the edit was committed and not cancelled, although
    // the outline no longer takes edits by the time this is read.
    EXPECT_EQ(row(*document, 0)->displayStringForColumn(document->outline()->baseSchema()->outlineColumn()),
              QStringLiteral("final"));
    EXPECT_FALSE(document->outline()->isEditable());
    EXPECT_EQ(bar(document)->documentInfoBarType(), DocumentInfoBarType::LegacyReadOnlyFormat);
}

TEST_F(InfoBarConversionTest, AfterAConversionTheOldFileGoesToTheTrashOnlyWhenItIsAnotherFile) {
    auto document = makeDocumentOfType(TLUTI::tl3());
    TLWindowController* window = document->windowController();
    // The freedesktop.org trash lies in the Trash folder under XDG_DATA_HOME, with the trashed
    // files in its "files" folder.
    const QString trash = QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))).filePath(QStringLiteral("Trash"));
    // With an empty variable the path above would be relative to the working directory, and the
    // checks below would look in the wrong place.
    ASSERT_FALSE(qgetenv("XDG_DATA_HOME").isEmpty());
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    // Where the converted document was saved. Only Elsewhere is really another file. The next
    // three reach the old file by a different path, so trashing it would remove the converted
    // document itself. In the last one the saved file does not exist, so nothing shows that it is
    // another file, and the old one is kept.
    enum Target { Elsewhere, ThroughDot, LinkToFile, LinkToFolder, Unreadable };
    const struct {
        Target target;
        bool trashed;
    } cases[] = {
        {Elsewhere, true}, {ThroughDot, false}, {LinkToFile, false}, {LinkToFolder, false}, {Unreadable, false}};
    int index = 0;
    for (const auto& c : cases) {
        // The counter gives each pass its own names, so links and leftovers do not collide. It is
        // raised here, before the folder link uses it: the fourth pass has the file
        // old-3.tloutline and the folder sublink-4.
        const QString name = QStringLiteral("old-%1.tloutline").arg(index++);
        const QString old = writeOld(QStringLiteral("sub/") + name);
        QString saved;
        switch (c.target) {
        case Elsewhere:
            saved = writeOld(name + QStringLiteral(".new"));
            break;
        case ThroughDot:
            // The same file under a path that differs as text, so comparing the two strings would
            // wrongly call them different.
            saved = path(QStringLiteral("sub/./") + name);
            break;
        case LinkToFile:
            saved = path(name + QStringLiteral(".link"));
            ASSERT_TRUE(QFile::link(old, saved));
            break;
        case LinkToFolder:
            saved = path(QStringLiteral("sublink-%1/").arg(index)) + name;
            // The link is to the folder and not to the file, so the last part of the path is the
            // same and only resolving the folders shows that both are one file.
            ASSERT_TRUE(QFile::link(path(QStringLiteral("sub")), path(QStringLiteral("sublink-%1").arg(index))));
            break;
        case Unreadable:
            // The folder "missing" is never created, so there is no file at this path.
            saved = path(QStringLiteral("missing/") + name);
            break;
        }
        // The method below is given only the old file's address; the new one it has to take from
        // the document, so this must be set first.
        document->setFileURL(QUrl::fromLocalFile(saved));
        window->_didUpgradeFileRequiringTrashingOriginalFileForDocument(true, QUrl::fromLocalFile(old));
        // Gone from its folder and present in the trash are checked separately, so a file that was
        // deleted outright would not pass for a trashed one.
        EXPECT_EQ(!QFile::exists(old), c.trashed) << int(c.target);
        EXPECT_EQ(QFile::exists(QDir(trash).filePath(QStringLiteral("files/") + name)), c.trashed) << int(c.target);
    }
    // The upgrade counts as complete even though most of the passes, the last one included, kept
    // the old file.
    EXPECT_TRUE(window->completedUpgrade());

    // A Trash that cannot take the file: the error is shown and the converted document stays where it was saved.
    kit::FileSystem::setTrashForTesting([](const QString&) { return false; });
    const QString old = writeOld(QStringLiteral("sub/kept.tloutline"));
    const QString saved = writeOld(QStringLiteral("converted.tloutline"));
    document->setFileURL(QUrl::fromLocalFile(saved));
    // The presentations add up over the test, so the error is recognised by one more than before.
    const int shownBefore = int(responder.presentations().size());
    window->_didUpgradeFileRequiringTrashingOriginalFileForDocument(true, QUrl::fromLocalFile(old));
    // The hook applies to the whole process, so it is taken out as soon as the call returns,
    // before any check can fail.
    kit::FileSystem::setTrashForTesting({});
    responder.settle();
    EXPECT_EQ(int(responder.presentations().size()), shownBefore + 1);
    // Both files are still there and the document keeps its new address, so failing to trash the
    // old file does not undo the conversion.
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(saved));
}

TEST_F(InfoBarConversionTest, TheInfoButtonShowsTheDetailTextInAPopover) {
    auto document = makeDocumentOfType(TLUTI::tl3());
    DocumentInfoBarViewController* infoBar = bar(document);
    document->windowController()->window()->show();
    // The click goes to the Qt button inside the kit button, so it takes the same way as a user's
    // click.
    QTest::mouseClick(infoBar->infoButton()->qButton(), Qt::LeftButton);
    settle();
    const QList<InfoPopoverViewController*> popovers = infoBar->view()->findChildren<InfoPopoverViewController*>();
    ASSERT_EQ(popovers.size(), 1);
    ASSERT_TRUE(popovers.first()->infoStringLabel());
    // The popover and the bar's tool tip show one and the same detail text.
    EXPECT_EQ(popovers.first()->infoStringLabel()->text(), infoBar->view()->toolTip());
    EXPECT_TRUE(popovers.first()->infoStringLabel()->text().startsWith(QLatin1String("This older format")));
}

} // namespace
