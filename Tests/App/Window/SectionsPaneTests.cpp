/*
 * Exercises the sections pane of a document window with key presses, a context menu event and
 * direct controller calls, then reads the outcome from the outline, the editor state and the
 * pane's own view. The fixture follows one chain from the window to the pane's view controller,
 * its tree controller and its outline view. Pane and content view show the same outline, so
 * several tests change one side and watch the other. The sidebar's scenes have to be registered
 * before the document is made. The last tests need no document and check the pane's title
 * container with animations of zero length, so results can be read at once.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Window/SectionsPane.h"
#include "App/Window/SectionsTreeController.h"
#include "App/Window/SidebarRoundedButton.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskAppKit/VASearchField.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/DraggingInfo.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QContextMenuEvent>

#include <gtest/gtest.h>

namespace {

// A tab without content that answers just the title and an empty image. It fills the places of
// sidebar tabs whose scenes are not registered.
class StandInTab : public kit::ViewController, public TLSidebarTabController {
public:
    explicit StandInTab(QString title)
        : m_title(std::move(title)) {}
    QImage tabImage() const override { return {}; }
    QString title() const override { return m_title; }

private:
    QString m_title;
};

class SectionsPaneTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        TLSidebarViewController::registerTabScenes();
        for (const QString& tab : {QStringLiteral("Styles"), QStringLiteral("Filters"), QStringLiteral("BatchFind")}) {
            const QString name = kit::SceneRegistry::storyboardSceneName(QStringLiteral("TLDocument"), tab);
            // A scene that is already registered is kept. The names added here are recorded, so
            // that TearDown removes those and no others from the shared registry.
            if (kit::SceneRegistry::shared().hasScene(name))
                continue;
            // The tab name is captured by value because the factory runs after the loop variable
            // is gone.
            kit::SceneRegistry::shared().registerScene(name, [tab](const kit::SceneContext&) -> std::any {
                // std::any gives its content back under the exact stored type alone, so the
                // pointer is cast to the base class first. Stored as StandInTab*, it could not be
                // read as kit::ViewController*.
                return static_cast<kit::ViewController*>(new StandInTab(tab));
            });
            registeredScenes.append(name);
        }
        document = makeDocument({"one", "two", "three"});
        window = document->windowController();
        sections = window->sectionsViewController();
        // Fatal, because the next lines call through this pointer.
        ASSERT_NE(sections, nullptr);
        tree = sections->sectionsTreeController();
        view = sections->outlineView();
        ASSERT_TRUE(tree && view);
        // A private pasteboard keeps copy and cut away from the user's clipboard and from other
        // tests.
        view->setPasteboard(kit::Pasteboard::pasteboardWithUniqueName());
    }
    // The base class cleans up first, while the scenes are still registered; they are removed
    // afterwards.
    void TearDown() override {
        DocumentWindowTest::TearDown();
        for (const QString& name : registeredScenes)
            kit::SceneRegistry::shared().unregisterScene(name);
    }
    TLOutline* outline() const { return document->outline(); }
    // Top-level titles in the order of the model. The pane can show another order when sorted, so
    // this tells nothing about the view.
    QStringList topics() const {
        QStringList result;
        for (const auto& child : outline()->rootItem()->children())
            result << child->displayStringForOutlineColumn();
        return result;
    }
    // The index counts the document's rows, not the rows on screen; the tree supplies the matching
    // node.
    void selectSection(int index) { tree->setSelectedNodes({tree->nodeForObject(row(*document, index))}); }

    QStringList registeredScenes;
    std::shared_ptr<TLDocument> document;
    // Borrowed from the document's window, not owned. A test that makes the pane or its tree again
    // must ask for the new objects, since these pointers keep naming the old ones.
    TLWindowController* window = nullptr;
    TLSectionsViewController* sections = nullptr;
    SectionsTreeController* tree = nullptr;
    TLOutlineView* view = nullptr;
};

TEST_F(SectionsPaneTest, ReturnAddsARowSelectsItAloneAndAlwaysCountsAsHandled) {
    int notices = 0;
    // Listens to this tree alone, so a notice from another controller would not be counted. The
    // token is held until the test ends.
    kit::ObserverToken token = kit::NotificationCenter::defaultCenter().addObserver(
        SectionsTreeControllerDidAddNewlineNotification, tree, [&](const kit::Notification&) { ++notices; });
    // The user's path: Return in the pane, through the event loop, after the selected section.
    selectSection(0);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(outline()->rootItem()->countOfChildren(), 4);
    // The new row comes directly after the selected one: with index 0 selected it is at 1, and
    // "two" moves to 2.
    TLItem* made = row(*document, 1);
    EXPECT_EQ(made->displayStringForOutlineColumn(), QString());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{made});
    // Selecting a section also focuses the window on it, so the new row shows up in the editor
    // state as well.
    EXPECT_EQ(window->editorState()->focusedItemIDs(), QStringList{made->identifier()});

    // No row can be made in a locked outline: still handled, nothing posted, the selection kept.
    outline()->setIsEditable(false);
    // Called directly because the return value matters here and a key press would hide it. True
    // tells the view that the command is dealt with, even though no row was made.
    EXPECT_TRUE(tree->outlineViewDoCommandBySelector(view, QStringLiteral("insertNewline:")));
    EXPECT_EQ(outline()->rootItem()->countOfChildren(), 4);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{made});
    // Other commands are the view's.
    EXPECT_FALSE(tree->outlineViewDoCommandBySelector(view, QStringLiteral("moveUp:")));
}

// Checks the validators first with explicit nodes and then with the current selection, and last
// the section that a right click singles out.
TEST_F(SectionsPaneTest, OnlyTheStructureCommandsOnSectionsOtherThanTheRootAreValid) {
    TLItemTreeNode* first = tree->nodeForObject(row(*document, 0));
    struct Case {
        QString action;
        QList<TLItemTreeNode*> nodes;
        bool valid;
    };
    // The root node turns even copy and paste into a refusal, while paste with no node at all is
    // allowed. Indent and editing the title are refused for an ordinary section.
    const QList<Case> cases = {
        {"copy:", {first}, true},           {"cut:", {first}, true},    {"delete:", {first}, true},
        {"paste:", {}, true},               {"addItem:", {first}, true}, {"copy:", {tree->rootNode()}, false},
        {"paste:", {tree->rootNode()}, false}, {"indent:", {first}, false}, {"editTitle:", {first}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->actionValidatorValidateAction(view, c.action, c.nodes), c.valid) << c.action.toStdString();
    // The controller's own validation: the four commands, as the outline view allows them.
    selectSection(0);
    EXPECT_TRUE(tree->validateAction(QStringLiteral("copy:")));
    EXPECT_TRUE(tree->validateToolbarItem(QStringLiteral("cut:")));
    EXPECT_FALSE(tree->validateButton(QStringLiteral("indent:")));
    EXPECT_EQ(tree->actionSection(), row(*document, 0));
    // The action section is a single row or nothing: with two selected there is no one row to act
    // on.
    tree->setSelectedNodes({first, tree->nodeForObject(row(*document, 1))});
    EXPECT_EQ(tree->actionSection(), nullptr);

    // A right click decides over the selection, and selects nothing itself.
    view->resize(300, 200);
    // The layout has to be up to date before the third row's rectangle is used to aim the click.
    view->layoutCells();
    // The row's centre is turned from viewport into view coordinates. The event below needs it
    // turned back for its local position and into screen coordinates for its global one.
    const QPoint onThird = view->viewport()->mapTo(view, QPoint(40, int(view->rectOfRow(2).center().y())));
    QStringList targetWhileOpen;
    // The open menu holds up sendEvent in an event loop of its own. This timer is queued
    // beforehand and fires inside that loop, where it notes the target rows and closes the menu;
    // without it the test would wait for a user.
    QTimer::singleShot(0, [&] {
        for (TLItemTreeNode* node : view->topSelectedNodes())
            targetWhileOpen << node->transitivelyRepresentedObject()->displayStringForOutlineColumn();
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, view->viewport()->mapFrom(view, onThird),
                            view->mapToGlobal(onThird));
    QApplication::sendEvent(view->viewport(), &event);
    // The clicked row remains the action section after the menu has closed, although the selection
    // still consists of the two other rows.
    EXPECT_EQ(tree->actionSection(), row(*document, 2));
    EXPECT_EQ(tree->selectedNodeCount(), 2);
    // While the menu was open its commands acted on the row clicked, not on the selection.
    EXPECT_EQ(targetWhileOpen, QStringList{"three"});
    // With the menu gone, the view's commands are back to the two selected rows.
    EXPECT_EQ(view->topSelectedNodes().size(), 2);
}

TEST_F(SectionsPaneTest, PastingReadsOnlyRowFormatsAndNamesTheUndoStep) {
    // A second board, apart from the view's own, so that each pass can offer exactly the types it
    // wants to test.
    auto board = kit::Pasteboard::pasteboardWithUniqueName();
    struct Case {
        QStringList types;
        int pasted;
    };
    // Rows copied from the pane carry the native item type; plain text alone gives the outline no type.
    selectSection(2);
    tree->copy();
    // The row "three" is copied by the pane itself, which gives real data for the native type
    // without writing any by hand.
    const QByteArray rows = view->pasteboard().dataForType(TLUTI::tlXMLItemPboardType());
    ASSERT_FALSE(rows.isEmpty());
    // Spreadsheet text comes in through the text importer: one row per line.
    for (const Case& c : {Case{{TLUTI::tlXMLItemPboardType(), kit::TypeIdentifiers::UTF8PlainText}, 1},
                          Case{{kit::TypeIdentifiers::UTF8PlainText}, 0},
                          Case{{VSExcelTabbedText1PboardType, kit::TypeIdentifiers::UTF8PlainText}, 2}}) {
        // Types are declared anew in each pass, and each one then gets its data below.
        board->declareTypes(c.types, nullptr);
        if (c.types.contains(TLUTI::tlXMLItemPboardType()))
            board->setData(rows, TLUTI::tlXMLItemPboardType());
        // A spreadsheet offers its cells as plain text too.
        const bool sheet = c.types.contains(VSExcelTabbedText1PboardType);
        // Two lines make two rows, and the newline at the end adds no third. The first cell is
        // "three", the same title as the copied row, so one check of the first pasted row serves
        // both kinds.
        const QString text = sheet ? QStringLiteral("three\t1\nfour\t2\n") : QStringLiteral("plain");
        if (sheet)
            board->setString(text, VSExcelTabbedText1PboardType);
        board->setString(text, kit::TypeIdentifiers::UTF8PlainText);
        kit::Error error;
        const int before = outline()->rootItem()->countOfChildren();
        // The place is given outright, child 1 of the root, so the result does not depend on the
        // selection.
        const QList<TLItem*> pasted =
            tree->pasteItemsFromPasteboard(*board, nullptr, {tree->rootNode(), 1}, 0, &error);
        EXPECT_EQ(pasted.size(), c.pasted);
        EXPECT_EQ(outline()->rootItem()->countOfChildren(), before + c.pasted);
        // An error is reported exactly when nothing could be pasted. The error object is new in
        // each pass, so an earlier failure cannot be mistaken for this one.
        EXPECT_EQ(!error.isNull(), c.pasted == 0);
        // With nothing pasted the list is empty and has no first element to look at.
        if (c.pasted) {
            EXPECT_EQ(pasted.first()->parent(), outline()->rootItem());
            EXPECT_EQ(pasted.first()->indexInParent(), 1);
            EXPECT_EQ(pasted.first()->displayStringForOutlineColumn(), QStringLiteral("three"));
            // In the first pass the copied row has been pushed from index 2 to 3, so this shows
            // that the pasted row got an identifier of its own. In the spreadsheet pass index 3
            // holds the row pasted in that first pass.
            EXPECT_NE(pasted.first()->identifier(), row(*document, 3)->identifier());
        }
    }
    // The order is part of the check. Plain text is absent, which fits the pass above that pasted
    // nothing.
    EXPECT_EQ(tree->acceptedPasteboardTypesForTreeNodeInsertionLocation({}),
              (QStringList{TLUTI::tlXMLItemPboardType(), TLUTI::tl3XMLItemPboardType(), VSExcelTabbedText1PboardType}));
    EXPECT_EQ(tree->allowedDragOperationsForInfo(kit::DraggingInfo(nullptr, {}, Qt::CopyAction, nullptr),
                                                 Qt::CopyAction | Qt::MoveAction, {}),
              Qt::CopyAction | Qt::MoveAction);
}

TEST_F(SectionsPaneTest, CutAndPasteWithTheKeysReordersTheSectionsAndTheFileKeepsIt) {
    // The shortcuts are handled by the view, so it gets the focus before any key is sent.
    view->setFocus();
    selectSection(0);
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(topics(), (QStringList{"two", "three"}));
    // Index 1 is counted after the cut, so this is "three". Pasting after it puts "one" at the
    // end.
    selectSection(1);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(topics(), (QStringList{"two", "three", "one"}));
    EXPECT_EQ(outline()->undoManager()->undoActionName(), QStringLiteral("Paste Items"));
    // Pasted rows are not selected here.
    EXPECT_EQ(tree->selectedItems(), QList<TLItem*>{row(*document, 1)});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Sections.tloutline"));
    view->verticalScrollBar()->setValue(0);
    // A true value here means that saving failed.
    ASSERT_FALSE(bool(saveAsOutline(*document, file)));
    // The saved position is vertical alone: x is zero and y is the top of the visible part.
    EXPECT_EQ(window->editorState()->sectionsScrollPosition(), QPointF(0, view->visibleRect().top()));
    auto reopened = reopen(file);
    reopened->showWindows();
    settle();
    // Opening and showing the window must not count as an edit, so this is asked after the window
    // has settled.
    EXPECT_FALSE(reopened->isDocumentEdited());
    // Gathered by hand because topics() reads the fixture's document, not the reopened one.
    QStringList saved;
    for (const auto& child : reopened->outline()->rootItem()->children())
        saved << child->displayStringForOutlineColumn();
    EXPECT_EQ(saved, (QStringList{"two", "three", "one"}));
}

// While the content pane delays its sorting, a new row should appear in the sections pane at the
// same place, and move to its sorted place once the delay ends.
TEST_F(SectionsPaneTest, ANewRowTakesTheContentPanesPlaceWhileItsSortingWaits) {
    // Sorted by topic, the content pane of the key window holding its sorting while a row is edited.
    window->editorState()->editorStateForColumn(outline()->baseSchema()->outlineColumn())->setSortOrder(-1);
    ContentTreeController* content = window->treeController();
    TLOutlineView* contentView = window->outlineView();
    ASSERT_TRUE(content && contentView);
    QWidget* top = contentView->window();
    // The expected order depends on the content pane's window being key, so activation is
    // requested in several ways. Where the display grants none, the test is skipped, as its
    // results would mean nothing.
    top->show();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    if (!top->isActiveWindow())
        GTEST_SKIP() << "no key window on this display";
    // Reads the pane's tree, which is sorted, and not the model, whose order stays "one", "two",
    // "three".
    auto shown = [&] {
        QStringList names;
        for (TLItemTreeNode* node : tree->rootNode()->childNodes())
            names << node->transitivelyRepresentedObject()->displayStringForOutlineColumn();
        return names;
    };
    // With this sort order the titles run alphabetically, which differs from the model and makes a
    // sorted position recognisable.
    ASSERT_EQ(shown(), (QStringList{"one", "three", "two"}));
    struct Case {
        bool delay;
        int location; // in the content pane; -1 none
        QStringList expected;
    };
    // "a" is made at the model's end: sorted first, or held where the content pane put it (clamped here).
    for (const Case& c : {Case{false, 1, {"a", "one", "three", "two"}}, Case{true, 1, {"one", "a", "three", "two"}},
                          Case{true, 9, {"one", "three", "two", "a"}}, Case{true, -1, {"one", "three", "two", "a"}}}) {
        // Without the delay the insertion location has no effect and "a" is sorted to the front.
        // With it, location 1 puts "a" between "one" and "three", location 9 is cut back to the
        // end, and no location also gives the end.
        content->setDelaySorting(c.delay);
        if (c.location >= 0)
            content->setInsertionLocation({content->rootNode(), c.location});
        // Made at the same model index in every pass, so differences in the pane come from the
        // delay and the location.
        outline()->rootItem()->makeChildAtIndex(3, TLColumnType::richTextValue(QStringLiteral("a")));
        EXPECT_EQ(shown(), c.expected) << c.delay << " " << c.location;
        // Ending the delay sorts at once, and all four cases arrive at the same order.
        content->clearDelayedSorting();
        EXPECT_EQ(shown(), (QStringList{"a", "one", "three", "two"}));
        // Takes "a" out again, so that the next pass starts from three rows.
        row(*document, 3)->deleteFromParent();
    }
}

TEST_F(SectionsPaneTest, ASummaryOrTypeChangeOfTheOutlineColumnRemakesOnlyTheSectionsColumn) {
    TLColumn* outlineColumn = outline()->baseSchema()->outlineColumn();
    TLTableColumn* viewColumn = view->defaultRowLayout()->tableColumns().first().get();
    // The cell creator serves as a marker: the same one means the view column was left alone,
    // another one means it was made again.
    auto creator = viewColumn->cellCreator();
    // Another column's type: the sort descriptors only.
    TLColumn* other = outline()->baseSchema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier,
                                                                                   true, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // From number to date, on a column the pane does not show.
    other->setType(TLColumnType::columnTypeForIdentifier(TLDateColumnTypeIdentifier));
    EXPECT_EQ(viewColumn->cellCreator(), creator);
    // The outline column's summary: the column takes the model column again and its rows are measured anew.
    window->editorState()->editorStateForColumn(outlineColumn)->setSummary(TLSummary::make(TLSummary::Kind::State));
    // The view column is fetched from the layout again, as the earlier pointer may not outlive the
    // change.
    EXPECT_NE(view->defaultRowLayout()->tableColumns().first()->cellCreator(), creator);
    EXPECT_EQ(tree->columnMap()->modelColumnForViewColumn(view->defaultRowLayout()->tableColumns().first().get()),
              outlineColumn);
}

TEST_F(SectionsPaneTest, ColumnSummaryAndEditabilityChangesReachTheSectionsColumn) {
    TLColumn* outlineColumn = outline()->baseSchema()->outlineColumn();
    TLRowLayout* layout = view->defaultRowLayout();
    // The pane shows one column, and the map has to lead from it to the outline column.
    ASSERT_EQ(layout->tableColumns().size(), 1);
    EXPECT_EQ(tree->columnMap()->modelColumnForViewColumn(layout->tableColumns().first().get()), outlineColumn);

    // The outline's editability passes through to the structure commands in both directions.
    // Editing and selecting content in the pane stay off even while the outline can be edited.
    outline()->setIsEditable(false);
    EXPECT_FALSE(view->canChangeOutlineStructure());
    outline()->setIsEditable(true);
    EXPECT_TRUE(view->canChangeOutlineStructure());
    EXPECT_FALSE(view->canChangeOutlineContent());
    EXPECT_FALSE(view->canSelectOutlineContent());
    EXPECT_FALSE(view->selectsOnRightMouseDown());
    EXPECT_FALSE(view->selectsPastedRows());

    // An operation the pane does not know is reported and changes nothing.
    VBDiagnosticCapture capture;
    // The capture above has to exist before the notices are posted. One goes through the outline's
    // centre and one through the editor state's, and each is expected to leave one message.
    outline()->notificationCenter().post(TLOutlineDidChangeNotification, outline(),
                                         {{TLOutlineChangeOperationKey, QStringLiteral("Unheard")}});
    window->editorState()->notificationCenter().post(TLEditorDidChangeNotification, window->editorState(),
                                                     {{TLEditorChangeOperationKey, QStringLiteral("Unheard")}});
    EXPECT_EQ(capture.backtraceMessages(), (QStringList{VBNotReachedMessage, VBNotReachedMessage}));
    EXPECT_TRUE(view->canChangeOutlineStructure());
}

TEST_F(SectionsPaneTest, RowsPaintNoBackgroundAndRowsWithoutChildrenNeverExpand) {
    TLItemTreeNode* first = tree->nodeForObject(row(*document, 0));
    // This overload returns the row object, not its number, and gives nullptr if the node has no
    // row.
    TLOutlineRow* rowObject = view->rowForNode(first, true);
    ASSERT_NE(rowObject, nullptr);
    EXPECT_TRUE(rowObject->isBackgroundColorDisabled());
    EXPECT_TRUE(view->drawsTransparentBackgroundColor());
    EXPECT_FALSE(view->shouldAutomaticallyHideHorizontalScroller());
    // Rows without children never expand here.
    EXPECT_FALSE(tree->outlineViewCanNodeHaveExpansion(view, first, true));
    // The same childless row is answered with yes once the last argument is false, so that
    // argument decides here.
    EXPECT_TRUE(tree->outlineViewCanNodeHaveExpansion(view, first, false));
}

TEST_F(SectionsPaneTest, TheContentPanesNoticesMeasureAgainOnlyTheRowsTheyName) {
    view->resize(300, 400);
    view->show();
    view->layoutCells();
    // The first layout measures all rows. The counters are reset after it, so that they show just
    // what the notices cause.
    view->resetStatistics();
    // After an indent under "two", only its row is measured again.
    sections->contentTreeControllerDidUpdateChildItemsForParent(row(*document, 1));
    // The notice merely marks rows; measuring happens in the next layout, so the count is read
    // after it.
    view->layoutCells();
    EXPECT_EQ(view->statistics().rowsMeasured, 1);
    // After a drag, every row shown.
    view->resetStatistics();
    sections->contentTreeControllerDidPerformDrag();
    view->layoutCells();
    // All three sections, against one for the notice that named a parent.
    EXPECT_EQ(view->statistics().rowsMeasured, 3);
}

TEST_F(SectionsPaneTest, InvalidateLeavesNoViewColumnMapOrWindowBehind) {
    // Tree and view still exist after this; what has to go are the links between them, so that
    // neither calls into the other or into the window.
    sections->invalidate();
    EXPECT_EQ(tree->outlineView(), nullptr);
    EXPECT_EQ(tree->columnMap(), nullptr);
    EXPECT_EQ(tree->windowController(), nullptr);
    EXPECT_EQ(tree->outline(), nullptr);
    EXPECT_EQ(sections->outline(), nullptr);
    EXPECT_EQ(view->delegate(), nullptr);
    EXPECT_EQ(view->treeController(), nullptr);
    // The window's outline coming back gives the pane a fresh tree over the same view.
    sections->setParentWindowController(window);
    // The window controller is set first and the outline handed over second. The pane builds its
    // tree in response.
    sections->outlineDidChangeTo(outline());
    // Asked from the pane again, because the fixture's tree pointer still names the old,
    // disconnected controller.
    ASSERT_NE(sections->sectionsTreeController(), nullptr);
    EXPECT_EQ(sections->sectionsTreeController()->outline(), outline());
    EXPECT_EQ(view->numberOfRows(), 3);
}

TEST_F(SectionsPaneTest, TabsMadeAgainTakeTheShownPanesViewAwayWithTheOldTab) {
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
    // without touching freed memory.
    const QPointer<QWidget> shown = sections->view();
    ASSERT_NE(shown->parentWidget(), nullptr); // in the sidebar's container
    // Setting the same window again is enough to have the tabs rebuilt.
    window->sidebarViewController()->setParentWindowController(window);
    EXPECT_TRUE(shown.isNull());
    // From here on the fixture's own pane pointers belong to the old tab, so the new pane is taken
    // from the window.
    TLSectionsViewController* fresh = window->sectionsViewController();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->view()->parentWidget(), nullptr);
    EXPECT_EQ(fresh->outlineView()->numberOfRows(), 3);
}

// --- Title bar

struct ClickTarget : kit::Responder {
    // Answers the one action used below and records who sent it. The length of the list is then
    // the number of times the action arrived.
    ClickTarget() { addAction(QStringLiteral("titleClicked:"), [this](QObject* sender) { senders << sender; }); }
    QString responderName() const override { return QStringLiteral("ClickTarget"); }
    QList<QObject*> senders;
};

TEST(SectionsPaneTitleContainer, AClickInsideWhileNotSearchingSendsTheAction) {
    // The duration is set for the class, not for one container. At zero there is no transition to
    // wait for.
    SectionsPaneTitleContainer::setAnimationDuration(0);
    struct Case {
        bool searching;
        bool releaseInside;
        bool actionSet;
        bool sent;
    };
    // The action is sent in one case out of four. Each of the others changes a single condition:
    // searching, releasing outside, or having no action set.
    for (const Case& c : {Case{false, true, true, true}, Case{true, true, true, false}, Case{false, false, true, false},
                          Case{false, true, false, false}}) {
        SectionsPaneTitleContainer container;
        container.resize(200, 24);
        ClickTarget target;
        container.setTarget(&target);
        if (c.actionSet)
            container.setAction(QStringLiteral("titleClicked:"));
        container.setSearchVisible(c.searching);
        // The press is inside in every case. The container is 200 wide, so a release at x 30 is
        // inside and one at 300 is not.
        QTest::mousePress(&container, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(&container, Qt::LeftButton, {}, c.releaseInside ? QPoint(30, 10) : QPoint(300, 10));
        EXPECT_EQ(target.senders.size(), c.sent ? 1 : 0) << c.searching << c.releaseInside << c.actionSet;
        if (c.sent) {
            // The action names the container itself as its sender, not a label or button within
            // it.
            EXPECT_EQ(target.senders.first(), &container);
        }
    }
}

TEST(SectionsPaneTitleContainer, HidingTheFieldBeingEditedTakesTheFocusAndTheSameValueChangesNothing) {
    SectionsPaneTitleContainer::setAnimationDuration(0);
    QWidget window;
    // The window is the parent and deletes the container with itself.
    auto* container = new SectionsPaneTitleContainer(&window);
    container->resize(200, 24);
    // A child widget counts as visible only while its window is shown, so the visibility checks
    // below need this first.
    window.show();
    EXPECT_FALSE(container->searchVisible());
    // At rest the button has no title and is a small circle; both are expected back once the
    // search is hidden.
    EXPECT_EQ(container->toggleSearchButton()->title(), QString());
    EXPECT_EQ(container->toggleSearchButton()->bezelStyle(), SidebarRoundedButtonCell::Circular);
    EXPECT_EQ(container->toggleSearchButton()->sizeHint(), QSize(17, 17));
    container->setSearchVisible(true);
    EXPECT_TRUE(container->searchVisible());
    // Searching, the button reads "Done" in a capsule.
    EXPECT_EQ(container->toggleSearchButton()->title(), QStringLiteral("Done"));
    EXPECT_EQ(container->toggleSearchButton()->bezelStyle(), SidebarRoundedButtonCell::RoundRect);
    EXPECT_TRUE(container->toggleSearchButton()->image().isNull());
    EXPECT_FALSE(container->titleTextField()->isVisible());
    EXPECT_TRUE(container->searchField()->isVisible());
    // The same value again: no switch starts, the button keeps its title.
    container->setSearchVisible(true);
    // Nothing may be running after a repeated value, since the state it asks for is already
    // reached.
    EXPECT_EQ(container->runningAnimation(), nullptr);
    EXPECT_EQ(container->toggleSearchButton()->title(), QStringLiteral("Done"));

    container->searchField()->setFocus();
    // In a window that is not active, setFocus only remembers the wish. The field is therefore
    // asked again after the activation.
    window.activateWindow();
    container->searchField()->setFocus();
    // Without the focus in the field first, the check after hiding it would pass without proving
    // anything.
    ASSERT_TRUE(container->searchField()->isOrContainsFirstResponder());
    container->setSearchVisible(false);
    // The focus must not stay in a field that can no longer be seen, or typing would go to it.
    // Title, button and field are then back to how they began.
    EXPECT_FALSE(container->searchField()->isOrContainsFirstResponder());
    EXPECT_TRUE(container->titleTextField()->isVisible());
    EXPECT_FALSE(container->searchField()->isVisible());
    EXPECT_EQ(container->toggleSearchButton()->title(), QString());
    EXPECT_EQ(container->toggleSearchButton()->bezelStyle(), SidebarRoundedButtonCell::Circular);
}

} // namespace
