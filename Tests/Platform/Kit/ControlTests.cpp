/*
 * Tests the controls one by one by operating them as a user would, through clicks, typed keys or
 * chosen items, and then checking both the control's state and the actions it sent. The fixture's
 * responder serves as explicit target and lists the actions it performed, so tests that repeat a
 * scenario clear that list first. Where a control asks a data source or delegate, a small local
 * type plays that part, and its fields can be changed between steps to alter the answers.
 */
#include "KitFixture.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/ComboBox.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuDelegate.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/Popover.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/StackView.h"
#include "Platform/Kit/TextField.h"
#include "Platform/Kit/ViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kit {
namespace {

using test::KitTest;
using test::RecordingResponder;

// Sends the key event straight to the widget, so neither focus nor a visible window is needed.
void pressReturn(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &press);
}

// Controls send to an explicit target that records what arrives, with the sender's state at that moment.
class ControlTest : public KitTest {
protected:
    // The names listed are the actions used by the tests; performed collects them in the order
    // they arrive.
    RecordingResponder target{QStringLiteral("target"),
                              {QStringLiteral("changed:"), QStringLiteral("own:"), QStringLiteral("search:")}};
};

TEST_F(ControlTest, APopUpSelectsWhatIsChosenAndSendsTheRightAction) {
    PopUpButton popUp;
    popUp.setAction(QStringLiteral("changed:"));
    popUp.setTarget(&target);
    popUp.addItemsWithTitles({QStringLiteral("Small"), QStringLiteral("Large")});
    // This item has its own action and target, and those must be sent in place of the pop-up's.
    // The other two items have none and fall back to the pop-up's action.
    MenuItem* own = popUp.addItemWithTitle(QStringLiteral("Custom…"));
    own->setAction(QStringLiteral("own:"));
    own->setTarget(&target);
    EXPECT_EQ(popUp.titleOfSelectedItem(), QStringLiteral("Small"));

    popUp.chooseItem(popUp.itemAtIndex(1));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    EXPECT_EQ(popUp.text(), QStringLiteral("Large"));
    EXPECT_EQ(popUp.itemAtIndex(1)->state(), ControlState::On);
    // Choosing Large must also take the mark off Small, which was selected automatically as the
    // first item.
    EXPECT_EQ(popUp.itemAtIndex(0)->state(), ControlState::Off);
    popUp.chooseItem(own);
    EXPECT_EQ(target.performed, (QStringList{QStringLiteral("changed:"), QStringLiteral("own:")}));
    // No item carries this tag, so the selection must report failure.
    EXPECT_FALSE(popUp.selectItemWithTag(99));
}

TEST_F(ControlTest, AComboBoxSendsWhatTheUserTypedOrChoseOnce) {
    // Supplies the suggestions from a list that the test can extend later. indexOf gives -1 for
    // text that is not in the list.
    struct Sizes : ComboBoxDataSource {
        QStringList items{QStringLiteral("12"), QStringLiteral("16")};
        int numberOfItemsInComboBox(ComboBox&) override { return int(items.size()); }
        QVariant comboBoxObjectValueForItemAtIndex(ComboBox&, int index) override { return items.at(index); }
        int comboBoxIndexOfItemWithStringValue(ComboBox&, const QString& string) override {
            return int(items.indexOf(string));
        }
    } sizes;
    ComboBox box;
    box.setDataSource(&sizes);
    box.setUsesDataSource(true);
    box.setTarget(&target);
    box.setAction(QStringLiteral("changed:"));
    QStringList sent;
    target.addAction(QStringLiteral("changed:"), [&](QObject*) {
        // Records the value before changing it. Setting the text inside the action checks that a
        // change made by the program is not sent back as if the user had typed it.
        sent << box.stringValue();
        box.setStringValue(QStringLiteral("shown")); // the target shows its value again, as inspectors do
    });
    EXPECT_EQ(box.numberOfItems(), 2);
    EXPECT_EQ(box.indexOfItemWithStringValue(QStringLiteral("16")), 1);

    // Typed text that matches a suggestion is sent once, not again as an activation of that item.
    QTest::keyClicks(box.lineEdit(), QStringLiteral("16"));
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{QStringLiteral("16")});
    // Return on the value the target showed, and leaving the field, send nothing.
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    // Emitting the signal by hand stands for the field losing focus, without having to move the
    // focus.
    emit box.lineEdit()->editingFinished();
    EXPECT_EQ(sent.size(), 1);

    // Opening the list asks the data source again.
    sizes.items << QStringLiteral("24");
    // Showing the list is what makes the box read the source again. Without it index 2, the new
    // entry, would not be known to the box yet.
    box.showPopup();
    box.hidePopup();
    box.chooseItemAtIndex(2);
    EXPECT_EQ(sent.last(), QStringLiteral("24"));
    EXPECT_EQ(box.numberOfItems(), 3);
}

TEST_F(ControlTest, APullDownKeepsItsTitleAndHidesItsTitleItem) {
    // The argument true makes this a pull-down. Its first item supplies the title, and choosing
    // another item sends the action but leaves no selection.
    PopUpButton pullDown(true);
    pullDown.setAction(QStringLiteral("changed:"));
    pullDown.setTarget(&target);
    pullDown.addItemsWithTitles({QStringLiteral("Actions"), QStringLiteral("Duplicate"), QStringLiteral("Delete")});
    EXPECT_EQ(pullDown.text(), QStringLiteral("Actions"));
    pullDown.chooseItem(pullDown.itemAtIndex(2));
    EXPECT_EQ(pullDown.text(), QStringLiteral("Actions"));
    EXPECT_EQ(pullDown.indexOfSelectedItem(), -1);
    EXPECT_EQ(target.performed, QStringList{QStringLiteral("changed:")});

    // Opening the menu brings the items' visibility up to date: the title item is hidden and the
    // real choices remain.
    pullDown.menu()->popUpContextMenu(QPoint(0, 0));
    EXPECT_FALSE(pullDown.itemAtIndex(0)->isVisible());
    EXPECT_TRUE(pullDown.itemAtIndex(1)->isVisible());
    pullDown.menu()->hide();
}

TEST_F(ControlTest, TheWillPopUpNoticeComesBeforeTheMenuIsUpdated) {
    QStringList order;
    PopUpButton popUp;
    struct Updater : MenuDelegate {
        QStringList* order;
        void menuNeedsUpdate(Menu&) override { order->append(QStringLiteral("update")); }
    } updater;
    // The delegate and the observer append to the same list, which is what makes their relative
    // order visible.
    updater.order = &order;
    popUp.menu()->setDelegate(&updater);
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        PopUpButtonWillPopUpNotification, &popUp, [&](const Notification&) {
            order.append(QStringLiteral("notice"));
            // Adding the item from within the notice shows that an observer can fill an empty menu
            // just before it opens.
            popUp.addItemWithTitle(QStringLiteral("Filled by the observer"));
        });
    popUp.menu()->popUpContextMenu(QPoint(0, 0));
    popUp.menu()->hide();
    EXPECT_EQ(order, (QStringList{QStringLiteral("notice"), QStringLiteral("update")}));
    EXPECT_EQ(popUp.numberOfItems(), 1);
}

TEST_F(ControlTest, SegmentsFollowTheirTrackingMode) {
    // The clicks are applied in order to a new control with three segments; selected gives the
    // expected state of each segment afterwards.
    struct Case {
        SegmentedControl::TrackingMode mode;
        std::vector<int> clicks;
        std::vector<bool> selected;
        int selectedSegment;
    };
    using Mode = SegmentedControl::TrackingMode;
    // SelectOne moves the selection from 0 to 2. SelectAny toggles: after 0 and 2 both are on, and
    // the second click on 0 turns it off, leaving only 2. Momentary keeps nothing selected, so its
    // index is -1.
    const Case cases[] = {
        {Mode::SelectOne, {0, 2}, {false, false, true}, 2},
        {Mode::SelectAny, {0, 2, 0}, {false, false, true}, 2},
        {Mode::Momentary, {1}, {false, false, false}, -1},
    };
    for (const Case& c : cases) {
        SegmentedControl control;
        control.setSegmentCount(3);
        control.setTrackingMode(c.mode);
        control.setAction(QStringLiteral("changed:"));
        control.setTarget(&target);
        for (int i = 0; i < 3; ++i)
            control.setTagForSegment(10 + i, i);
        // The target is shared by the cases, so earlier actions would spoil the count below.
        target.performed.clear();
        for (int click : c.clicks)
            control.clickSegment(click);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(control.isSelectedForSegment(i), c.selected[i]) << int(c.mode) << " segment " << i;
        EXPECT_EQ(control.selectedSegment(), c.selectedSegment) << int(c.mode);
        // Each click sends the action, including the one that switches a segment off and the
        // momentary one that leaves no state.
        EXPECT_EQ(target.performed.size(), qsizetype(c.clicks.size()));
    }
    SegmentedControl control;
    control.setSegmentCount(2);
    // Tag and index differ on purpose, so looking up 7 cannot succeed by treating the tag as a
    // position.
    control.setTagForSegment(7, 1);
    EXPECT_TRUE(control.selectSegmentWithTag(7));
    EXPECT_EQ(control.selectedTag(), 7);
    // Disables segment 0 alone; the control as a whole stays enabled, so the silence below comes
    // from the segment.
    control.setEnabled(false, 0);
    control.setAction(QStringLiteral("changed:"));
    control.setTarget(&target);
    target.performed.clear();
    control.clickSegment(0);
    EXPECT_TRUE(target.performed.isEmpty()) << "a disabled segment sends nothing";
}

TEST_F(ControlTest, ButtonsChangeStateByTypeAndRadiosFormAGroup) {
    Button box(QStringLiteral("Wrap"), Button::ButtonType::Switch);
    // Mixed must be allowed before it is set. The clicks then run from mixed to on and from on to
    // off, without returning to mixed.
    box.setAllowsMixedState(true);
    box.setState(ControlState::Mixed);
    box.performClick();
    EXPECT_EQ(box.state(), ControlState::On) << "a click turns mixed on";
    box.performClick();
    EXPECT_EQ(box.state(), ControlState::Off);

    // The shared parent is what joins the two radio buttons into a group. It also owns them and
    // deletes them at the end of the test.
    QWidget group;
    auto* first = new Button(QStringLiteral("A"), Button::ButtonType::Radio, &group);
    auto* second = new Button(QStringLiteral("B"), Button::ButtonType::Radio, &group);
    for (Button* b : {first, second}) {
        b->setAction(QStringLiteral("changed:"));
        b->setTarget(&target);
    }
    first->performClick();
    second->performClick();
    // Clicking B has to switch A off. The change in A is a side effect and sends no action, so the
    // count stays at one for each click.
    EXPECT_EQ(first->state(), ControlState::Off);
    EXPECT_EQ(second->state(), ControlState::On);
    EXPECT_EQ(target.performed.size(), 2);
}

TEST_F(ControlTest, ATextFieldValidatesTheEditingActionsByWhatItCanDo) {
    TextField field(QStringLiteral("hello"));
    MenuItem copy(QStringLiteral("Copy"), QStringLiteral("copy:"));
    MenuItem paste(QStringLiteral("Paste"), QStringLiteral("paste:"));
    // Copy depends on the selection: with nothing selected it is refused, and with the text
    // selected it is allowed.
    field.deselect();
    EXPECT_FALSE(field.validateItem(copy));
    field.selectAll();
    EXPECT_TRUE(field.validateItem(copy));
    // Paste needs text on the clipboard, so the test puts some there. With that unchanged, making
    // the field read-only is enough to refuse it.
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_TRUE(field.validateItem(paste));
    field.setEditable(false);
    EXPECT_FALSE(field.validateItem(paste));

    // Undo is the field's only while it has typing to take back; before that the chain goes on to the document.
    TextField typed;
    EXPECT_FALSE(typed.respondsToAction(QStringLiteral("undo:")));
    // insert counts as an edit the field can take back, unlike text given to the constructor. Undo
    // becomes available first, and redo only once something has been undone.
    typed.insert(QStringLiteral("ab"));
    EXPECT_TRUE(typed.respondsToAction(QStringLiteral("undo:")));
    EXPECT_FALSE(typed.respondsToAction(QStringLiteral("redo:")));
    typed.undo();
    EXPECT_TRUE(typed.respondsToAction(QStringLiteral("redo:")));

        TextField secret(QStringLiteral("passphrase"));
    secret.setEchoMode(QLineEdit::Password);
    // Everything is selected, just as when copying was allowed above, so the refusal can only come
    // from the echo mode.
    secret.selectAll();
    EXPECT_FALSE(secret.validateItem(copy)) << "a secret is never copied";

    field.setAction(QStringLiteral("changed:"));
    field.setTarget(&target);
    // The field was made read-only earlier and has to be editable again before Return is tried.
    field.setEditable(true);
    pressReturn(&field);
    EXPECT_EQ(target.performed, QStringList{QStringLiteral("changed:")});
}

TEST_F(ControlTest, ASearchFieldTellsWhenSearchingStartsAndEnds) {
    SearchField field;
    field.setAction(QStringLiteral("search:"));
    field.setTarget(&target);
    int starts = 0, ends = 0;
    QObject::connect(&field, &SearchField::didStartSearching, [&] { ++starts; });
    QObject::connect(&field, &SearchField::didEndSearching, [&] { ++ends; });
    // Going from empty to a starts the search, ab continues it, and clearing ends it. That makes
    // one start and one end, but three actions, because each change of text is sent.
    field.setText(QStringLiteral("a"));
    field.setText(QStringLiteral("ab"));
    field.setText(QString());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(target.performed.size(), 3) << "sent as the user types, and when cleared";

    target.performed.clear();
    // From here on typing alone sends nothing. Return sends the finished text once and also adds
    // it to the recent searches.
    field.setSendsWholeSearchString(true);
    field.setText(QStringLiteral("word"));
    EXPECT_TRUE(target.performed.isEmpty());
    pressReturn(&field);
    EXPECT_EQ(target.performed.size(), 1);
    EXPECT_EQ(field.recentSearches(), QStringList{QStringLiteral("word")});
}

TEST_F(ControlTest, AStackViewArrangesAndRemovesViews) {
    StackView stack(Qt::Vertical);
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* c = new QWidget;
    stack.addArrangedSubview(a);
    stack.addArrangedSubview(c);
    // Position 1 lies between the two views already there, so the order becomes a, b, c.
    stack.insertArrangedSubview(b, 1);
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget*>{a, b, c}));
    stack.removeArrangedSubview(b);
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget*>{a, c}));
    // Being taken out of the arrangement does not change the parent, so the stack still deletes b
    // with its other children.
    EXPECT_EQ(b->parentWidget(), &stack) << "still a subview";
    // Deleting a view directly must also drop it from the arranged list, or the list would hold a
    // dangling pointer.
    delete c;
    EXPECT_EQ(stack.arrangedSubviews(), QList<QWidget*>{a});
}

TEST_F(ControlTest, APopoverShowsBesideItsAnchorAndTellsItsDelegate) {
    // allow starts as false, so the first attempt to close is refused. The test switches it on
    // later to let the second one through.
    struct Delegate : PopoverDelegate {
        QStringList calls;
        bool allow = false;
        bool popoverShouldClose(Popover&) override { return allow; }
        void popoverDidShow(Popover&) override { calls.append(QStringLiteral("shown")); }
        void popoverDidClose(Popover&) override { calls.append(QStringLiteral("closed")); }
    } delegate;
    QWidget anchor;
    anchor.setGeometry(100, 100, 200, 100);
    anchor.show();
    ViewController content;
    Popover popover;
    popover.setDelegate(&delegate);
    popover.setContentViewController(&content);
    popover.setContentSize(QSize(80, 40));
    popover.showRelativeToRect(QRect(10, 10, 20, 20), &anchor, Qt::BottomEdge);
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(content.view()->parentWidget(), &popover);
    // The rectangle starts at 10 and is 20 high, so its lower edge lies at 30 in the anchor. The
    // popover is to show at the bottom edge and must not begin above that line.
    EXPECT_GE(popover.y(), anchor.mapToGlobal(QPoint(0, 30)).y());

    popover.performClose();
    EXPECT_TRUE(popover.isShown());
    delegate.allow = true;
    popover.performClose();
    EXPECT_FALSE(popover.isShown());
    // The refused attempt must not have been reported as closed, so that entry appears only once.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("shown"), QStringLiteral("closed")}));
    // Taking the content out must also release its view from the popover. Otherwise the view would
    // still be a child of the popover and be deleted along with it.
    popover.setContentViewController(nullptr);
    EXPECT_EQ(content.view()->parentWidget(), nullptr);
}

} // namespace
} // namespace kit

namespace kit {
namespace {

// Renders a label-like text field over a red parent and reads single pixels from the pictures,
// since only the painted result shows whether the field left its background out.
TEST_F(ControlTest, AFieldWithoutBackgroundShowsWhatIsBehindIt) {
    QWidget behind;
    // An enclosing view's style sheet, as the window's boxes have.
    behind.setStyleSheet(QStringLiteral("QGroupBox { border: 0; }"));
    // The parent must really paint its window colour, otherwise there would be no red for the
    // field to let through.
    behind.setAutoFillBackground(true);
    QPalette red = behind.palette();
    red.setColor(QPalette::Window, Qt::red);
    behind.setPalette(red);
    behind.resize(120, 40);
    auto* field = new TextField(QStringLiteral("15 rows"));
    field->setBezeled(false);
    field->setEditable(false);
    field->setDrawsBackground(false);
    // Ownership passes to the parent here, so the field is deleted along with it.
    field->setParent(&behind);
    field->setGeometry(0, 0, 120, 40);
    behind.show();
    const QImage picture = behind.grab().toImage();
    // The sample lies 3 pixels in from the lower right corner. The field covers the whole parent,
    // so red here means the parent shows through the field.
    EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() - 3), QColor(Qt::red));
    // Its context menu paints its own background.
    QMenu* menu = field->createStandardContextMenu();
    menu->popup(QPoint());
    const QImage shown = menu->grab().toImage();
    // An alpha of 255 means fully opaque, so the menu has not inherited the field's missing
    // background.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() - 4).alpha(), 255);
    // QLineEdit hands ownership of its standard context menu to the caller.
    delete menu;
}

} // namespace
} // namespace kit
