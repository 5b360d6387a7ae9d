/*
 * Drives the paragraph and font inspectors and the colour pop-up button the way a user would, then
 * reads back what the row styles hold. The paragraph fixture needs no window: a test passes row
 * styles in through inspect, changes a control inside step, and compares styles, controls and undo
 * name. The button tests work on a lone TLColorPopupButton with no outline behind it. The last
 * test joins the pieces in a document window, where mouse and key events change one selected row
 * and the result must survive saving and reopening.
 */
#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/TLColorPopupButton.h"
#include "Frameworks/TLView/TLBackgroundColor.h"
#include "Platform/Foundation/Clock.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Inspectors/TLParagraphInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskAppKit/VAColorWell.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/Inspectors/VSSettingIndicatorButton.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskUI/VUIColorWell.h"
#include "Frameworks/VeskUI/VUIPopUpButton.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/ComboBox.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using A = VSStyleAttribute;

class ParagraphInspectorTest : public ::testing::Test {
public:
    void SetUp() override {
        TLParagraphInspector::registerClass();
        // The shared pointer from create ends with each pass. The raw pointers kept in rows stay
        // usable because the outline's root item now holds the child.
        for (int i = 0; i < 3; ++i) {
            auto item = TLItem::create(outline.baseSchema());
            outline.rootItem()->importerAppendChildItem(item);
            rows.append(item.get());
        }
        inspector = std::make_unique<TLParagraphInspector>(QVariantMap{{"identifier", "paragraph"}}, nullptr);
        inspector->loadInterface();
    }
    // Hands over the outline first and then the raw style pointers, in the order of the indexes.
    // Calling it again replaces what is inspected, which tests use to refresh the controls after
    // writing to a style directly.
    void inspect(std::initializer_list<int> indexes) {
        QList<std::any> objects{&outline};
        for (int index : indexes)
            objects.append(rows.at(index)->style().get());
        inspector->inspectObjects(objects);
    }
    VSStyle& style(int index) { return *rows.at(index)->style(); }
    // The fixture dispatches no real event, so the undo group is opened and closed by hand. Tests
    // read undoActionName after step returns, when the group is closed and its name belongs to a
    // finished step.
    void step(const std::function<void()>& change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }
    // Emits the two signals of an opening and closing menu without putting one on screen, so the
    // items are brought up to date and the test never blocks in a pop-up.
    void openLineHeightMenu() {
        kit::Menu* menu = inspector->outlets().lineHeightMultiplePopUpButton->menu();
        emit menu->aboutToShow();
        emit menu->aboutToHide();
    }
    QStringList lineHeightTitles() { return inspector->outlets().lineHeightMultiplePopUpButton->itemTitles(); }
    // Reads the value in effect, inherited or local, and turns the stored form into its enum
    // number, so it can be compared with the segment tags.
    int alignment(int index) {
        return A::paragraphAlignment()->enumForValue(style(index).valueForAttribute(A::paragraphAlignment()));
    }

    // Destruction runs from the bottom up: the inspector goes before the outline it was given, and
    // the outline before the undo manager whose address it received. Keep this order when adding
    // fields.
    kit::UndoManager undo;
    TLOutline outline{&undo};
    QList<TLItem*> rows;
    std::unique_ptr<TLParagraphInspector> inspector;
};

} // namespace

TEST_F(ParagraphInspectorTest, TheLineHeightMenuListsTheCurrentHeightsAmongTheUsualOnes) {
    // At least one decimal is kept and at most four are shown, the last one rounded: 1.0 keeps its
    // zero, 1.25 gets no padding, and 1.23456 becomes 1.2346.
    EXPECT_EQ(TLParagraphInspector::lineHeightTitle(1.0), QStringLiteral("1.0 \u00D7"));
    EXPECT_EQ(TLParagraphInspector::lineHeightTitle(1.25), QStringLiteral("1.25 \u00D7"));
    EXPECT_EQ(TLParagraphInspector::lineHeightTitle(1.23456), QStringLiteral("1.2346 \u00D7"));

    const A* multiple = A::paragraphLineHeightMultiple();
    style(0).setValue(1.0, multiple, false);
    style(1).setValue(1.3, multiple, false);
    inspect({0, 1});
    openLineHeightMenu();
    // The rows hold 1.0 and 1.3, and both stand in ascending place in the list. Because the values
    // differ, "Multiple" takes index 0 and is the selected item.
    EXPECT_EQ(lineHeightTitles(), (QStringList{"Multiple", "1.0 \u00D7", "1.1 \u00D7", "1.2 \u00D7", "1.3 \u00D7",
                                               "1.5 \u00D7", "2.0 \u00D7"}));
    kit::PopUpButton* popUp = inspector->outlets().lineHeightMultiplePopUpButton;
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    // With "Multiple" at 0, the heights start at index 1, so index 5 is 1.5. Choosing it must
    // write to both rows, whatever each held before.
    step([&] { popUp->chooseItem(popUp->itemAtIndex(5)); });
    for (int i : {0, 1})
        EXPECT_DOUBLE_EQ(style(i).localValueForAttribute(multiple).toDouble(), 1.5);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Line Spacing"));
    kit::RunLoop::main().endOfEvent(); // the menu follows the rows' one value without being opened
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("1.5 \u00D7"));
    EXPECT_FALSE(lineHeightTitles().contains(QStringLiteral("Multiple")));

    // No multiple set: an item of its own, titled like single spacing, that writes 0.
    inspect({2});
    // Row 2 was never given a multiple. The first two titles are now equal, so the unset item is
    // told apart by its index and its represented 0, not by its title.
    openLineHeightMenu();
    EXPECT_EQ(lineHeightTitles().mid(0, 2), (QStringList{"1.0 \u00D7", "1.0 \u00D7"}));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_DOUBLE_EQ(popUp->itemAtIndex(0)->representedObject().toDouble(), 0.0);
    step([&] { popUp->chooseItem(popUp->itemAtIndex(0)); });
    EXPECT_TRUE(style(2).hasLocalValueForAttribute(multiple));
    EXPECT_DOUBLE_EQ(style(2).localValueForAttribute(multiple).toDouble(), 0.0);
}

TEST_F(ParagraphInspectorTest, AlignmentClicksAndTheirRedisplay) {
    kit::SegmentedControl* control = inspector->outlets().textAlignmentSegmentedControl;
    // Turns a tag into a segment index, since clickSegment takes an index while the table below
    // speaks in alignments. Gives -1 if no segment carries the tag.
    const auto segmentFor = [&](int tag) {
        for (int i = 0; i < control->segmentCount(); ++i)
            if (control->tagForSegment(i) == tag)
                return i;
        return -1;
    };
    struct Case {
        const char* before[2];
        int clicked; // tag
        int after;   // stored alignment
        int shown;   // selected tag afterwards, -1 for none
    };
    // The second case is the toggle: both rows are centred, Center is clicked, and they fall back
    // to natural with no segment selected. In the third the rows differ, so clicking Right aligns
    // both to the right instead of toggling, although one row had that value already.
    const Case cases[] = {
        {{"left", "left"}, A::AlignCenter, A::AlignCenter, A::AlignCenter},
        {{"center", "center"}, A::AlignCenter, A::AlignNatural, -1}, // the selected one again: back to natural
        {{"left", "right"}, A::AlignRight, A::AlignRight, A::AlignRight},
        {{"natural", "natural"}, A::AlignJustified, A::AlignJustified, A::AlignJustified},
    };
    for (const Case& c : cases) {
        for (int i : {0, 1})
            style(i).setValue(QString::fromLatin1(c.before[i]), A::paragraphAlignment(), false);
        // The values above were written straight to the styles, so the rows are inspected again
        // before the click. Whether a click sets or toggles depends on the alignment the rows
        // share at that moment.
        inspect({0, 1});
        step([&] { control->clickSegment(segmentFor(c.clicked)); });
        for (int i : {0, 1})
            EXPECT_EQ(alignment(i), c.after) << c.before[0] << " clicked " << c.clicked;
        EXPECT_EQ(control->selectedTag(), c.shown) << c.before[0] << " clicked " << c.clicked;
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Text Alignment"));
    }
    // Redisplay: rows aligned apart, or natural, select no segment.
    style(0).setValue(QStringLiteral("left"), A::paragraphAlignment(), false);
    style(1).setValue(QStringLiteral("right"), A::paragraphAlignment(), false);
    inspect({0, 1});
    EXPECT_EQ(control->selectedTag(), -1);
    // Row 0 alone has one alignment to show, so its segment comes back. Row 2 was never aligned
    // and counts as natural, which has no segment selected.
    inspect({0});
    EXPECT_EQ(control->selectedTag(), int(A::AlignLeft));
    inspect({2});
    EXPECT_EQ(control->selectedTag(), -1);
}

TEST_F(ParagraphInspectorTest, DirectionBackgroundAndTheSettingMarks) {
    inspect({0, 1});
    VUIPopUpButton* direction = inspector->outlets().writingDirectionPopUpButton;
    // The item is looked up by tag, so the test does not depend on titles or their order. The
    // style stores the enum's name, which is why the check compares strings from the enum table.
    step([&] { direction->chooseItem(direction->menu()->itemWithTag(A::DirectionRightToLeft)); });
    for (int i : {0, 1})
        EXPECT_EQ(style(i).valueForAttribute(A::paragraphBaseWritingDirection()).toString(),
                  A::paragraphBaseWritingDirection()->enumTable().nameForEnum(A::DirectionRightToLeft));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Writing Direction"));
    // Row 0 now runs right to left and row 2 keeps the default, so the pop-up has no single
    // direction to name. Rows 0 and 2 stay inspected for the background pick that follows.
    inspect({0, 2});
    EXPECT_EQ(direction->title(), TLStyleInspector::multipleText());

    TLColorPopupButton* background = inspector->outlets().backgroundColorPopUpButton;
    kit::MenuItem* swatch = nullptr;
    // Stops at the first item that carries a colour, skipping entries such as commands or
    // separators. The test then compares with whatever colour that item holds, so the palette can
    // change freely.
    for (int i = 0; i < background->numberOfItems() && !swatch; ++i)
        if (background->itemAtIndex(i)->representedObject().canConvert<QColor>())
            swatch = background->itemAtIndex(i);
    ASSERT_NE(swatch, nullptr);
    step([&] { background->chooseItem(swatch); });
    EXPECT_EQ(style(2).localValueForAttribute(A::backgroundColor()).value<QColor>(),
              swatch->representedObject().value<QColor>());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Background Color"));

    // The marks: set by the rows themselves, or inherited.
    inspect({2});
    // Keyed by the first setting identifier of each indicator. Row 2 got its own background colour
    // in the step above, so that mark reads 1; its alignment was never set, so that one reads 0.
    QMap<QString, int> marks;
    for (const auto& indicator : inspector->outlets().settingIndicators)
        marks.insert(indicator->settingIdentifier().first(), indicator->state());
    EXPECT_EQ(marks.value(A::backgroundColor()->key()), 1);
    EXPECT_EQ(marks.value(A::paragraphAlignment()->key()), 0);
    EXPECT_EQ(inspector->objectValueForSettingIndicatorButton(*inspector->outlets().settingIndicators.first()),
              QVariant());
}

// Picking a background colour leaves the selection's highlight off for a moment; other colours do not.
TEST(ColorPopupButton, ABackgroundPickLiftsTheSelectionHighlight) {
    // Time stands still until the test advances it, so the end of the interval can be reached at
    // once instead of waited for.
    kit::ManualClockScope clock;
    TLColorPopupButton background;
    background.setIsBackgroundColor(true);
    background.chooseColor(Qt::yellow);
    EXPECT_TRUE(TLBackgroundColor::isHighlightColorDisabled());
    clock.advance(kit::Interval(TLBackgroundColor::DisabledInterval));
    EXPECT_FALSE(TLBackgroundColor::isHighlightColorDisabled());
    // The flag belongs to the class, not to one button. It has already dropped back to false here,
    // so a true value after this pick could come only from the text colour button.
    TLColorPopupButton text;
    text.chooseColor(Qt::red);
    EXPECT_FALSE(TLBackgroundColor::isHighlightColorDisabled());
}

TEST(ColorPopupButton, TheWellAndTheArrowStripAreSeparateHitAreas) {
    TLColorPopupButton button;
    struct Case {
        double width; // W
        double scale;
        QRectF bounds;
        QRectF well;
    };
    // In these cases the well starts at x = 2 and is 200 - W + 2 wide: 180 for 22 and 172 for 30.
    // Its height is W - 4, so 18 or 26. At scale 2 with bounds as high as W, half a point is taken
    // off the top and the bottom, which gives y = 0.5 and height 25.
    const Case cases[] = {
        {22, 1, {0, 0, 200, 22}, {2, 0, 180, 18}},
        {30, 1, {0, 0, 200, 30}, {2, 0, 172, 26}},
        {30, 2, {0, 0, 200, 30}, {2, 0.5, 172, 25}},
        {30, 2, {0, 0, 200, 26}, {2, 0, 172, 26}}, // lower than W: no half-point inset
    };
    for (const Case& c : cases) {
        // The width is set on the class and the scale on the button, so both must be in place
        // before the rectangle is asked for.
        TLColorPopupButton::setPopUpWidthForTesting(c.width);
        button.setBackingScaleFactorForTesting(c.scale);
        EXPECT_EQ(button.colorWellRectForBounds(c.bounds), c.well) << c.width << " x" << c.scale;
    }
    button.awakeFromNib();
    EXPECT_DOUBLE_EQ(TLColorPopupButton::popUpWidth(), 30);
    button.setBackingScaleFactorForTesting(1);
    button.resize(200, 30);
    // At 200 points wide and W = 30, the strip begins exactly at x = 168. The two points on either
    // side of that edge pin it down.
    EXPECT_FALSE(button.isInPopUpStrip(QPointF(167, 10)));
    EXPECT_TRUE(button.isInPopUpStrip(QPointF(168, 10)));

    // A click on the well opens the colour panel, not the menu; one in the strip opens the menu.
    button.setAvailableColorsAndNames({QColor(Qt::blue), QStringLiteral("Blue")});
    button.setSelectedColor(QColor(Qt::blue));
    button.show();
    bool menuOpened = false;
    // Must be called before the click. An open menu runs its own event loop and the click does not
    // return until it closes, so the zero timer fires inside that loop, notes whether the menu is
    // visible and closes it.
    const auto watchMenu = [&] {
        QTimer::singleShot(0, &button, [&] {
            menuOpened = button.menu()->isVisible();
            button.menu()->close();
        });
    };
    watchMenu();
    // This click goes to the well widget, in its own coordinates. No menu loop runs, so
    // processEvents is needed to let the timer fire.
    QTest::mouseClick(button.colorWell(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_FALSE(menuOpened);
    QColorDialog* panel = VAColorPanel::shared().dialog();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentColor(), QColor(Qt::blue));
    // The panel is shared by the whole program, so it is closed before the next click.
    panel->reject();
    watchMenu();
    // Here the click goes to the button itself, at x = 190, inside the strip. The timer has fired
    // by the time it returns, so no processEvents follows.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(190, 15));
    EXPECT_TRUE(menuOpened);
}

TEST(ColorPopupButton, TakesTheColourOfEachKindOfSender) {
    TLColorPopupButton button;
    QList<QColor> chosen;
    button.setColorsChosenHandler([&](const QList<QColor>& colors) { chosen = colors; });
    kit::PopUpButton popUp;
    popUp.addItemWithTitle(QStringLiteral("Green"))->setRepresentedObject(QColor(Qt::green));
    VAColorWell well;
    well.setColor(QColor(1, 2, 3));
    kit::MenuItem item(QStringLiteral("Red"));
    item.setRepresentedObject(QColor(Qt::red));
    struct Case {
        QVariant sender;
        QColor taken;
    };
    // The first three senders travel as plain QObject pointers, so the button has to find out
    // their real type to get at the colour. The last is a bare colour in the variant.
    const Case cases[] = {
        {QVariant::fromValue<QObject*>(&popUp), QColor(Qt::green)},
        {QVariant::fromValue<QObject*>(&well), QColor(1, 2, 3)},
        {QVariant::fromValue<QObject*>(&item), QColor(Qt::red)},
        {QColor(Qt::yellow), QColor(Qt::yellow)},
    };
    for (const Case& c : cases) {
        // Emptied before each call, so a colour left from the previous sender cannot pass for the
        // new one.
        chosen.clear();
        button.takeColorFrom(c.sender);
        EXPECT_EQ(chosen, QList<QColor>{c.taken}) << c.taken.name().toStdString();
    }
    chosen.clear();
    button.takeColorFrom(QStringLiteral("not a colour"));
    EXPECT_TRUE(chosen.isEmpty());
}

namespace {
class StyleInspectorsWindowTest : public DocumentWindowTest {};

// Looks through the first inspector controller and returns the first inspector whose real type is
// T, or null. The registry must hold at least one controller, because front is called on the list.
template <class T>
T* inspectorOf(TLWindowController* window) {
    for (VIInspector* candidate : window->inspectorRegistry()->controllers().front()->inspectors())
        if (auto* found = dynamic_cast<T*>(candidate))
            return found;
    return nullptr;
}
} // namespace

TEST_F(StyleInspectorsWindowTest, TheFontAndParagraphSectionsChangeTheSelectedRowAndItIsSaved) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLWindowController* window = document->windowController();
    window->window()->resize(1000, 700);
    window->window()->show();
    settle();
    auto* font = inspectorOf<TLFontInspector>(window);
    auto* paragraph = inspectorOf<TLParagraphInspector>(window);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(paragraph, nullptr);
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    {
        // The scope makes the click one event of its own, and settle then lets the inspectors take
        // up the new selection. The point lies 40 to the right of the row's left edge, at half its
        // height.
        kit::EventDispatchScope event;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(view->rectOfRow(1).left()) + 40, int(view->rectOfRow(1).center().y())));
    }
    settle();
    ASSERT_EQ(paragraph->itemStyles().size(), 1);

    // Centre the row with a click on the segment, type a size, pick a double underline from the segment's menu.
    kit::SegmentedControl* alignment = paragraph->outlets().textAlignmentSegmentedControl;
    // Found by tag, because buttonForSegment wants the index.
    int centre = -1;
    for (int i = 0; i < alignment->segmentCount(); ++i)
        if (alignment->tagForSegment(i) == A::AlignCenter)
            centre = i;
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(alignment->buttonForSegment(centre), Qt::LeftButton);
    }
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Text Alignment"));
    kit::ComboBox* size = font->outlets().fontSizeComboBox;
    // Selecting the whole text makes the typed 20 replace the old size instead of joining it.
    // Return commits the entry.
    size->lineEdit()->setFocus();
    size->lineEdit()->selectAll();
    {
        kit::EventDispatchScope event;
        QTest::keyClicks(size->lineEdit(), QStringLiteral("20"));
        QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    }
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Font Size"));
    kit::Menu* underline = font->menuForTraitTag(TLFontInspector::UnderlineTag);
    // The menu is never opened here, so it is updated by hand before its items are read. The
    // wanted item is matched by action and value, not by title.
    underline->update();
    kit::MenuItem* doubleLine = nullptr;
    for (kit::MenuItem* item : underline->items())
        if (item->action() == QLatin1String("takeUnderlineStyleFrom:") &&
            item->representedObject() == QVariant(int(A::UnderlineDouble)))
            doubleLine = item;
    ASSERT_NE(doubleLine, nullptr);
    {
        kit::EventDispatchScope event;
        doubleLine->trigger();
    }
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Underline Style"));
    settle();
    EXPECT_TRUE(font->outlets().fontTraitsSegmentedControl->isSelectedForSegment(2));

    QTemporaryDir folder;
    // A picture of both sections, to look at.
    for (VIInspector* section : {static_cast<VIInspector*>(font), static_cast<VIInspector*>(paragraph)}) {
        QWidget* pane = section->view();
        const QString name =
            section == font ? QStringLiteral("FontInspector.png") : QStringLiteral("ParagraphInspector.png");
        EXPECT_TRUE(pane->grab().save(folder.filePath(name)));
        // The temporary folder vanishes with the test. When the variable names a folder, a second
        // copy goes there and stays; unset and empty both mean no copy.
        if (const QByteArray keep = qgetenv("TANDREL_KEEP_SCREENSHOTS"); !keep.isEmpty())
            pane->grab().save(QString::fromLocal8Bit(keep) + QLatin1Char('/') + name);
    }

    const QString file = folder.filePath(QStringLiteral("Styled.tloutline"));
    // A null result means the save succeeded. The checks that follow read a document loaded from
    // the file, so they cover writing and reading, not the styles still in memory.
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = reopen(file);
    const VSStyle& saved = *row(*reopened, 1)->style();
    EXPECT_EQ(A::paragraphAlignment()->enumForValue(saved.valueForAttribute(A::paragraphAlignment())),
              int(A::AlignCenter));
    EXPECT_DOUBLE_EQ(saved.valueForAttribute(A::fontSize()).toDouble(), 20.0);
    EXPECT_EQ(A::underlineStyle()->enumForValue(saved.valueForAttribute(A::underlineStyle())), int(A::UnderlineDouble));
    // The first row was not selected, so it must come back without a font size of its own.
    EXPECT_FALSE(row(*reopened, 0)->style()->hasLocalValueForAttribute(A::fontSize()));
}
