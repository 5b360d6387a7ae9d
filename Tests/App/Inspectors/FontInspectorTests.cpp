/*
 * Tests a font inspector at three levels: static helpers over lists of styles, the controls and
 * trait menus over rows of a small outline, and the inspector inside a real document window. Most
 * tests pass styles to inspectObjects(), work a control or menu item inside one undo group, then
 * read back the styles, the undo name and the control. Values that a test writes straight into a
 * style do not go through the controls, so redisplay() or menu->update() comes before the
 * displayed state is checked. Menu items are looked up again after an update.
 */
#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/TLColorPopupButton.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskAppKit/VAColorWell.h"
#include "Frameworks/VeskAppKit/VAFontManager.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Frameworks/VeskUI/VUIFontPopUpButton.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const VSStyleAttribute* weight() { return VSStyleAttribute::fontWeight(); }
const VSStyleAttribute* italic() { return VSStyleAttribute::fontItalic(); }

class FontInspectorTest : public ::testing::Test {
public:
    // The class is registered before an inspector is made, and loadInterface() runs before any
    // test reaches for outlets(). The local item handle ends with each pass of the loop; the
    // pointers in rows stay usable because the outline holds the items.
    void SetUp() override {
        TLFontInspector::registerClass();
        for (int i = 0; i < 3; ++i) {
            auto item = TLItem::create(outline.baseSchema());
            outline.rootItem()->importerAppendChildItem(item);
            rows.append(item.get());
        }
        inspector = std::make_unique<TLFontInspector>(QVariantMap{{"identifier", "font"}}, nullptr);
        inspector->loadInterface();
    }
    // The outline goes first, followed by the styles of the chosen rows. std::any gives a value
    // back only as the exact type stored, so these must stay plain pointers to the outline and the
    // styles. Calling it again replaces the earlier selection.
    void inspect(std::initializer_list<int> indexes) {
        QList<std::any> objects{&outline};
        for (int index : indexes)
            objects.append(rows.at(index)->style().get());
        inspector->inspectObjects(objects);
    }
    VSStyle& style(int index) { return *rows.at(index)->style(); }
    VSStyleList styles(std::initializer_list<int> indexes) {
        VSStyleList list;
        for (int index : indexes)
            list.append(rows.at(index)->style());
        return list;
    }
    // Plays the part of one user event: all that change() records lands in one group, so a single
    // undo() reverts it and undoActionName() reads its name.
    void step(const std::function<void()>& change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }

    // The order of these members matters. The outline is given the address of undo, so undo must
    // be built before it and outlive it, and the inspector comes last so that it is destroyed
    // before the styles it looks at.
    kit::UndoManager undo;
    TLOutline outline{&undo};
    QList<TLItem*> rows;
    std::unique_ptr<TLFontInspector> inspector;
};

} // namespace

TEST_F(FontInspectorTest, TraitStatesAndTheirSettersOverStyles) {
    // Weights of rows 0, 1, 2 (none: the attribute's default), the bold cell state of those rows.
    struct Case {
        QVariant weights[3];
        int state;
    };
    // Bold is on only if no style is lighter than 9. So 9, 12, 9 gives 1, while 9, 5, 9 gives 0
    // because of the one regular row. Rows without a weight count with the attribute's default.
    const Case cases[] = {
        {{9, 12, 9}, 1},
        {{9, 5, 9}, 0},
        {{5, 3, 5}, 0},
        {{QVariant(), QVariant(), QVariant()}, weight()->defaultValue().toInt() >= 9 ? 1 : 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            style(i).setValue(c.weights[i], weight(), false);
        EXPECT_EQ(TLFontInspector::boldedCellStateForStyles(styles({0, 1, 2})), c.state) << c.weights[1].toInt();
    }
    // With no styles the state is off, although "every style is bold" would hold trivially for an
    // empty list.
    EXPECT_EQ(TLFontInspector::boldedCellStateForStyles({}), 0);

    // Bold on: weight 9 on the regular styles only; off: 5 on every bold one, heavy ones too.
    style(0).setValue(12, weight(), false);
    style(1).setValue(5, weight(), false);
    style(2).setValue(3, weight(), false);
    // From 12, 5 and 3 the result is 12, 9 and 9: a row that is already bold keeps its heavier
    // weight instead of being pulled down to 9.
    step([&] { TLFontInspector::setBoldedCellStateForStyles(1, styles({0, 1, 2}), &undo); });
    EXPECT_EQ(style(0).valueForAttribute(weight()).toInt(), 12);
    EXPECT_EQ(style(1).valueForAttribute(weight()).toInt(), 9);
    EXPECT_EQ(style(2).valueForAttribute(weight()).toInt(), 9);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Bold Setting"));
    step([&] { TLFontInspector::setBoldedCellStateForStyles(0, styles({0, 1}), &undo); });
    EXPECT_EQ(style(0).valueForAttribute(weight()).toInt(), 5);
    EXPECT_EQ(style(1).valueForAttribute(weight()).toInt(), 5);
    // Undo gives each style its own earlier weight, so row 0 returns to 12 and not to the 9 that
    // switching bold on would write.
    undo.undo();
    EXPECT_EQ(style(0).valueForAttribute(weight()).toInt(), 12);

    // Italic is on only for exactly one value, YES.
    style(0).setValue(true, italic(), false);
    EXPECT_EQ(TLFontInspector::italicCellStateForStyles(styles({0})), 1);
    style(1).setValue(false, italic(), false);
    EXPECT_EQ(TLFontInspector::italicCellStateForStyles(styles({0, 1})), 0);
    EXPECT_EQ(TLFontInspector::italicSettingsForStyles(styles({0, 1})).size(), 2);

    // A line is on only when the styles share one line style other than none.
    const VSStyleAttribute* underline = VSStyleAttribute::underlineStyle();
    style(0).setValue(QStringLiteral("single"), underline, false);
    style(1).setValue(QStringLiteral("thick"), underline, false);
    // Rows 0 and 1 both have a line, but "single" and "thick" differ, so together they read as
    // off. Row 1 alone reads as on, and row 2, which has no line, as off.
    EXPECT_EQ(TLFontInspector::underlineCellStateForStyles(styles({0, 1})), 0);
    EXPECT_EQ(TLFontInspector::underlineCellStateForStyles(styles({1})), 1);
    EXPECT_EQ(TLFontInspector::underlineCellStateForStyles(styles({2})), 0);
    // Switching on writes one line style to every row, replacing "thick" as well, so the list of
    // styles in use shrinks to the single value 1.
    step([&] { TLFontInspector::setUnderlineCellStateForStyles(1, styles({0, 1, 2}), &undo); });
    EXPECT_EQ(TLFontInspector::underlineStylesForStyles(styles({0, 1, 2})), QVariantList{1});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Underline Setting"));
    step([&] { TLFontInspector::setStrikethroughCellStateForStyles(1, styles({2}), &undo); });
    EXPECT_EQ(TLFontInspector::strikethroughCellStateForStyles(styles({2})), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Strikethrough Setting"));
}

TEST_F(FontInspectorTest, BoldOverMixedItalicsKeepsEveryRowsItalics) {
    style(0).setValue(true, italic(), false);
    style(1).setValue(false, italic(), false);
    inspect({0, 1});
    kit::SegmentedControl* traits = inspector->outlets().fontTraitsSegmentedControl;
    ASSERT_FALSE(traits->isSelectedForSegment(1)); // mixed italics show as off
    // The italic segment is off for both rows although row 0 is italic. A click must therefore
    // apply only the segment that was clicked; writing back the state of all segments would remove
    // row 0's italics.
    step([&] { traits->clickSegment(0); });
    for (int i : {0, 1})
        EXPECT_GE(style(i).valueForAttribute(weight()).toInt(), 9);
    EXPECT_TRUE(style(0).valueForAttribute(italic()).toBool());
    EXPECT_FALSE(style(1).valueForAttribute(italic()).toBool());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Bold Setting"));
    EXPECT_TRUE(traits->isSelectedForSegment(0));

    // Since mixed italics show as off, one click turns italics on for both rows.
    step([&] { traits->clickSegment(1); });
    EXPECT_TRUE(style(1).valueForAttribute(italic()).toBool());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Italic Setting"));
    // Bold and italic were separate steps, so this undo clears row 1's italics and leaves its
    // weight as it was.
    undo.undo();
    EXPECT_FALSE(style(1).valueForAttribute(italic()).toBool());
    EXPECT_GE(style(1).valueForAttribute(weight()).toInt(), 9);

    // The line segments likewise: underlining keeps a strike-through that only one row has.
    const VSStyleAttribute* strike = VSStyleAttribute::strikethroughStyle();
    // Only row 0 gets a strike-through, so segment 3 reads as off. Underlining through segment 2
    // must leave "double" on row 0 and must not give row 1 a strike-through.
    style(0).setValue(QStringLiteral("double"), strike, false);
    inspector->redisplay();
    step([&] { traits->clickSegment(2); });
    EXPECT_EQ(TLFontInspector::underlineStylesForStyles(styles({0, 1})), QVariantList{1});
    EXPECT_EQ(style(0).valueForAttribute(strike).toString(), QStringLiteral("double"));
    EXPECT_EQ(style(1).valueForAttribute(strike).toString(), QStringLiteral("none"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Underline Setting"));
    EXPECT_TRUE(traits->isSelectedForSegment(2));
    EXPECT_FALSE(traits->isSelectedForSegment(3));
}

TEST_F(FontInspectorTest, SizeTextSetsClearsOrIsIgnored) {
    const VSStyleAttribute* size = VSStyleAttribute::fontSize();
    inspect({0, 1});
    kit::ComboBox* box = inspector->outlets().fontSizeComboBox;
    step([&] { inspector->takeFontSize(QStringLiteral("12")); });
    // Checks the local value, the one stored on the style itself, since the effective value could
    // also come from inheritance. Row 2 is not inspected and must stay without one.
    for (int i : {0, 1})
        EXPECT_DOUBLE_EQ(style(i).localValueForAttribute(size).toDouble(), 12.0);
    EXPECT_FALSE(style(2).hasLocalValueForAttribute(size));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Font Size"));
    EXPECT_EQ(box->currentText(), QStringLiteral("12"));

    // Text that is no number changes no style, so both rows keep 12.
    step([&] { inspector->takeFontSize(QStringLiteral("abc")); });
    EXPECT_DOUBLE_EQ(style(0).localValueForAttribute(size).toDouble(), 12.0);
    EXPECT_EQ(box->currentText(), QStringLiteral("12")); // the box returns to the current value

    // Typed into the box as a user would: Return commits.
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    step([&] {
        QTest::keyClicks(box->lineEdit(), QStringLiteral("18"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    });
    EXPECT_DOUBLE_EQ(style(1).localValueForAttribute(size).toDouble(), 18.0);

    // A suggestion picked from the list.
    step([&] { box->chooseItemAtIndex(int(TLFontInspector::fontSizeSuggestions().indexOf(QStringLiteral("24")))); });
    EXPECT_DOUBLE_EQ(style(0).localValueForAttribute(size).toDouble(), 24.0);
    EXPECT_EQ(box->count(), TLFontInspector::fontSizeSuggestions().size());

    // Empty text, unlike "abc", is a command: it removes the local size so that the rows inherit
    // theirs again.
    step([&] { inspector->takeFontSize(QString()); });
    for (int i : {0, 1})
        EXPECT_FALSE(style(i).hasLocalValueForAttribute(size));

    // Row 0 now has its own 14 while row 1 still inherits, and the box shows its text for multiple
    // values instead of picking one of them.
    style(0).setValue(14.0, size, false);
    inspector->redisplay();
    EXPECT_EQ(box->currentText(), TLStyleInspector::multipleText());
}

TEST_F(FontInspectorTest, FamilyAndTextColourAreWrittenToTheTargetStyles) {
    inspect({0, 2});
    VUIFontPopUpButton* families = inspector->outlets().fontFamilyPopUpButton;
    ASSERT_GT(families->numberOfItems(), 1);
    // Item 0 is "Default", so item 1 is the first real family, and its title is what gets stored
    // as the family name.
    kit::MenuItem* family = families->itemAtIndex(1);
    step([&] { families->chooseItem(family); });
    EXPECT_EQ(style(0).localValueForAttribute(VSStyleAttribute::fontFamilyName()).toString(), family->title());
    EXPECT_FALSE(style(1).hasLocalValueForAttribute(VSStyleAttribute::fontFamilyName()));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Font Family"));
    EXPECT_EQ(families->titleOfSelectedItem(), family->title());
    step([&] { families->chooseItem(families->itemAtIndex(0)); }); // "Default" removes the own family
    EXPECT_FALSE(style(0).hasLocalValueForAttribute(VSStyleAttribute::fontFamilyName()));
    style(0).setValue(QStringLiteral("No Such Family Here"), VSStyleAttribute::fontFamilyName(), false);
    inspector->redisplay();
    EXPECT_EQ(families->titleOfSelectedItem(), TLStyleInspector::multipleText()); // row 2 inherits another
    // With row 0 alone there is one value to show, and the button displays its name even though no
    // such family is installed.
    inspect({0});
    EXPECT_EQ(families->titleOfSelectedItem(), QStringLiteral("No Such Family Here"));
    inspect({0, 2});
    EXPECT_FALSE(style(2).hasLocalValueForAttribute(VSStyleAttribute::fontFamilyName()));

    TLColorPopupButton* colors = inspector->outlets().textColorPopUpButton;
    kit::MenuItem* swatch = nullptr;
    // Takes the first item that carries a colour. Items without one are passed over, as choosing
    // them would not write a known colour to compare with.
    for (int i = 0; i < colors->numberOfItems() && !swatch; ++i)
        if (colors->itemAtIndex(i)->representedObject().canConvert<QColor>())
            swatch = colors->itemAtIndex(i);
    ASSERT_NE(swatch, nullptr);
    step([&] { colors->chooseItem(swatch); });
    EXPECT_EQ(style(2).localValueForAttribute(VSStyleAttribute::fontFillColor()).value<QColor>(),
              swatch->representedObject().value<QColor>());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Text Color"));
}

namespace {
// Finds the first item with this action and represented object, or null. Left out, the object is
// an invalid QVariant, which matches the "Default" items because they carry no value. In the
// weight menu a weight may be listed twice, and then the upper one is returned.
kit::MenuItem* itemFor(kit::Menu& menu, const QString& action, const QVariant& represented = {}) {
    for (kit::MenuItem* item : menu.items())
        if (item->action() == action && item->representedObject() == represented)
            return item;
    return nullptr;
}
QList<kit::MenuItem*> itemsFor(kit::Menu& menu, const QString& action) {
    QList<kit::MenuItem*> items;
    for (kit::MenuItem* item : menu.items())
        if (item->action() == action)
            items.append(item);
    return items;
}
} // namespace

TEST_F(FontInspectorTest, TheBoldMenuOffersTheWeightsTheSelectedFamiliesShare) {
    const VSStyleAttribute* family = VSStyleAttribute::fontFamilyName();
    const QStringList installed = QFontDatabase::families();
    // fonts-dejavu-core comes with the project script.
    ASSERT_TRUE(installed.contains(QStringLiteral("DejaVu Sans")) && installed.contains(QStringLiteral("DejaVu Serif")));
    style(0).setValue(QStringLiteral("DejaVu Sans"), family, false);
    style(1).setValue(QStringLiteral("DejaVu Serif"), family, false);
    inspect({0, 1});
    kit::Menu* menu = inspector->menuForTraitTag(TLFontInspector::BoldTag);
    ASSERT_NE(menu, nullptr);
    // Brings the menu up to date with the inspected styles; its items are read only after this.
    menu->update();
    const QList<kit::MenuItem*> weights = itemsFor(*menu, QStringLiteral("takeFontWeightFrom:"));
    ASSERT_GT(weights.size(), 15);
    EXPECT_EQ(menu->itemAtIndex(2)->title(), QStringLiteral("Weights supported by selection"));
    QList<int> supported;
    // The heading is at index 2, so the shared weights start at 3 and run to the next separator,
    // each indented one level below the heading.
    for (int i = 3; !menu->itemAtIndex(i)->isSeparatorItem(); ++i) {
        supported << menu->itemAtIndex(i)->representedObject().toInt();
        EXPECT_EQ(menu->itemAtIndex(i)->indentationLevel(), 1);
    }
    EXPECT_EQ(supported, inspector->commonFontWeights());
    EXPECT_TRUE(supported.contains(5) && supported.contains(9));
    // Checks the offer against the font database without using the inspector: each installed face
    // is converted to the style's weight scale, and a weight passes only if both families have a
    // face for it.
    for (int weight : supported)
        for (const QString& name : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")}) {
            QList<int> members;
            for (const QString& member : QFontDatabase::styles(name))
                members << VSStyleWeightForTextWeight(QFontDatabase::weight(name, member));
            EXPECT_TRUE(members.contains(weight)) << name.toStdString() << " lacks " << weight;
        }

    // Choosing a weight writes it; the menu then shows it on.
    step([&] { itemFor(*menu, QStringLiteral("takeFontWeightFrom:"), 12)->trigger(); });
    EXPECT_EQ(style(1).localValueForAttribute(weight()).toInt(), 12);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Font Weight"));
    menu->update();
    EXPECT_EQ(itemFor(*menu, QStringLiteral("takeFontWeightFrom:"), 12)->state(), kit::ControlState::On);
    // Both rows now have a weight of their own, so "Default" is off.
    EXPECT_EQ(itemFor(*menu, QStringLiteral("takeFontWeightFrom:"))->state(), kit::ControlState::Off);

    // Families that share no weight (one is missing here): only the full list, unindented.
    style(1).setValue(QStringLiteral("No Such Family Here"), family, false);
    menu->update();
    EXPECT_EQ(menu->itemWithTitle(QStringLiteral("All weights")), nullptr);
    const QList<kit::MenuItem*> all = itemsFor(*menu, QStringLiteral("takeFontWeightFrom:"));
    const VSStyleAttribute::Extent extent = weight()->valueExtent();
    // One "Default" item comes first, then extent.length + 1 weights, because both ends of the
    // range are offered.
    EXPECT_EQ(all.size(), 1 + extent.length + 1);
    EXPECT_EQ(all.last()->indentationLevel(), 0);
}

TEST_F(FontInspectorTest, DefaultItemsShowWhetherTheRowsHaveTheirOwnValue) {
    inspect({0, 1});
    kit::Menu* menu = inspector->menuForTraitTag(TLFontInspector::ItalicTag);
    // Updates and looks the item up at every call, as the styles are changed directly between
    // calls and the menu would otherwise show the earlier state.
    const auto defaultState = [&] {
        menu->update();
        return itemFor(*menu, QStringLiteral("takeItalicSettingFrom:"))->state();
    };
    // "Default" is on when neither row has its own setting, mixed when one of the two has, and off
    // when both have, even if their settings differ.
    EXPECT_EQ(defaultState(), kit::ControlState::On);
    style(0).setValue(true, italic(), false);
    EXPECT_EQ(defaultState(), kit::ControlState::Mixed);
    // Row 0 is italic by its own setting while row 1 inherits, so the item for italics on covers
    // only part of the selection.
    EXPECT_EQ(itemFor(*menu, QStringLiteral("takeItalicSettingFrom:"), true)->state(), kit::ControlState::Mixed);
    style(1).setValue(false, italic(), false);
    EXPECT_EQ(defaultState(), kit::ControlState::Off);
    // "Default" removes the rows' own setting.
    step([&] { itemFor(*menu, QStringLiteral("takeItalicSettingFrom:"))->trigger(); });
    EXPECT_FALSE(style(0).hasLocalValueForAttribute(italic()));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Italic Setting"));
}

TEST_F(FontInspectorTest, TheLineMenusSetStylePatternColourAndRange) {
    using A = VSStyleAttribute;
    inspect({0, 1});
    kit::Menu* menu = inspector->menuForTraitTag(TLFontInspector::UnderlineTag);
    menu->update();
    EXPECT_EQ(itemFor(*menu, QStringLiteral("takeUnderlineStyleFrom:"), 0)->title(),
              VSStyle::noneUnderlineStyleString());
    EXPECT_FALSE(itemFor(*menu, QStringLiteral("takeUnderlineStyleFrom:"), int(A::UnderlineDouble))->image().isNull());

    // The menu item carries the enum number, but the style gives back a name, so the check
    // converts the number through the attribute's enum table.
    struct Case {
        QString action;
        QVariant represented;
        const VSStyleAttribute* attribute;
        QString undoName;
    };
    const Case cases[] = {
        {"takeUnderlineStyleFrom:", int(A::UnderlineDouble), A::underlineStyle(), "Change Underline Style"},
        {"takeUnderlinePatternFrom:", int(A::PatternDash), A::underlinePattern(), "Change Underline Pattern"},
        {"takeUnderlineAffinityFrom:", int(A::AffinityByWord), A::underlineAffinity(), "Change Underline Affinity"},
    };
    // The cases build on one another: the double line set first stays in place while pattern and
    // affinity are added, and the undo at the end of the test looks for it again.
    for (const Case& c : cases) {
        kit::MenuItem* item = itemFor(*menu, c.action, c.represented);
        ASSERT_NE(item, nullptr) << c.action.toStdString();
        step([&] { item->trigger(); });
        for (int i : {0, 1})
            EXPECT_EQ(style(i).valueForAttribute(c.attribute).toString(),
                      c.attribute->enumTable().nameForEnum(c.represented.toInt()))
                << c.action.toStdString();
        EXPECT_EQ(undo.undoActionName(), c.undoName);
        menu->update();
        EXPECT_EQ(itemFor(*menu, c.action, c.represented)->state(), kit::ControlState::On);
    }
    step([&] { itemFor(*menu, QStringLiteral("takeUnderlineColorFrom:"), QColor(Qt::red))->trigger(); });
    EXPECT_EQ(style(1).valueForAttribute(A::underlineColor()).value<QColor>(), QColor(Qt::red));

    // The strike-through menu lists the underline colours, never the strike-through ones.
    const QColor custom(1, 2, 3);
    style(0).setValue(custom, A::strikethroughColor(), false);
    style(0).setValue(QColor(4, 5, 6), A::underlineColor(), false);
    kit::Menu* strike = inspector->menuForTraitTag(TLFontInspector::StrikethroughTag);
    strike->update();
    const QList<kit::MenuItem*> colors = itemsFor(*strike, QStringLiteral("takeStrikethroughColorFrom:"));
    QList<QColor> listed;
    for (kit::MenuItem* item : colors) {
        listed << item->representedObject().value<QColor>();
        // The list comes from the underline colours, but the state follows the strike-through
        // colour. Row 0's is not listed and row 1 has none, so no item is on.
        EXPECT_EQ(item->state(), kit::ControlState::Off);
    }
    // Black, red and white are offered in any case, followed by row 0's underline colour. Row 1's
    // underline is red, which is already listed and is not repeated.
    EXPECT_EQ(listed, (QList<QColor>{Qt::black, Qt::red, Qt::white, QColor(4, 5, 6)}));

    // "Default" takes the line back to none, colour included, as one step.
    step([&] { itemFor(*menu, QStringLiteral("resetToDefaultUnderlineStyle:"))->trigger(); });
    for (int i : {0, 1}) {
        EXPECT_EQ(TLFontInspector::underlineStylesForStyles(styles({i})), QVariantList{0});
        EXPECT_FALSE(style(i).hasLocalValueForAttribute(A::underlineColor()));
        EXPECT_EQ(style(i).valueForAttribute(A::underlineAffinity()).toString(), QStringLiteral("none"));
    }
    // A single undo brings back the line style and the colour together, which shows that the reset
    // did not record them as separate steps.
    undo.undo();
    EXPECT_EQ(style(1).valueForAttribute(A::underlineColor()).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(style(1).valueForAttribute(A::underlineStyle()).toString(), QStringLiteral("double"));
}

TEST_F(FontInspectorTest, OtherLineColoursFollowTheColourPanelUntilItCloses) {
    inspect({0});
    kit::Menu* menu = inspector->menuForTraitTag(TLFontInspector::UnderlineTag);
    menu->update();
    // Opening the panel changes no style, so it needs no undo group. The panel is not modal, and
    // the inspector has to listen to it for as long as it is open.
    itemFor(*menu, QStringLiteral("chooseOtherUnderlineColor:"))->trigger();
    QColorDialog* panel = VAColorPanel::shared().dialog();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(inspector->isListeningToColorPanel());
    const VSStyleAttribute* color = VSStyleAttribute::underlineColor();
    // Setting the colour in code makes the dialog emit the same change signal as a pick by the
    // user.
    step([&] { panel->setCurrentColor(QColor(10, 20, 30)); });
    EXPECT_EQ(style(0).valueForAttribute(color).value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Underline Color"));
    // Dragging on in the panel keeps applying: the inspector's own redisplay does not end it.
    step([&] { panel->setCurrentColor(QColor(40, 50, 60)); });
    EXPECT_EQ(style(0).valueForAttribute(color).value<QColor>(), QColor(40, 50, 60));
    // Closing the panel ends the listening. The panel object is shared and can still change
    // colour, but the next change must no longer reach the row, which keeps 40, 50, 60.
    panel->reject();
    EXPECT_FALSE(inspector->isListeningToColorPanel());
    step([&] { panel->setCurrentColor(QColor(70, 80, 90)); });
    EXPECT_EQ(style(0).valueForAttribute(color).value<QColor>(), QColor(40, 50, 60));
    EXPECT_FALSE(style(0).hasLocalValueForAttribute(VSStyleAttribute::strikethroughColor()));
}

namespace {
class FontInspectorWindowTest : public DocumentWindowTest {};
} // namespace

TEST_F(FontInspectorWindowTest, TheSelectedRowTurnsBoldFromTheWindowsInspectorAsOneUndoStep) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLWindowController* window = document->windowController();
    window->window()->show();
    settle();
    TLFontInspector* inspector = nullptr;
    // The window makes its own inspectors, so the font inspector is found by type among those of
    // the first controller.
    for (VIInspector* candidate : window->inspectorRegistry()->controllers().front()->inspectors())
        if (auto* font = dynamic_cast<TLFontInspector*>(candidate))
            inspector = font;
    ASSERT_NE(inspector, nullptr);
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    {
        // Each scope stands for one application event. It closes at the brace, before the test
        // goes on to read the styles or the undo manager, so the edits made inside belong to one
        // undo step.
        kit::EventDispatchScope event;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(view->rectOfRow(1).left()) + 40, int(view->rectOfRow(1).center().y())));
    }
    // The selection reaches the inspector only once pending work has run. Without this wait the
    // click on the bold segment could act on the earlier selection.
    settle();
    ASSERT_EQ(inspector->itemStyles().size(), 1);
    {
        kit::EventDispatchScope event;
        inspector->outlets().fontTraitsSegmentedControl->clickSegment(0);
    }
    EXPECT_TRUE(TLFontInspector::isBold(*row(*document, 1)->style()));
    EXPECT_FALSE(TLFontInspector::isBold(*row(*document, 0)->style()));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Bold Setting"));
    document->undoManager()->undo();
    EXPECT_FALSE(TLFontInspector::isBold(*row(*document, 1)->style()));

    // The font panel shows the row's font and changes it.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")))
        return;
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(inspector->outlets().fontPanelButton->findChild<QAbstractButton*>(), Qt::LeftButton);
    }
    QFontDialog* panel = VAFontManager::shared().fontPanel();
    EXPECT_TRUE(panel->isVisible());
    // The panel opens with the selected row's size, taken from its effective value since the row
    // need not have a size of its own.
    EXPECT_DOUBLE_EQ(panel->currentFont().pointSizeF(),
                     row(*document, 1)->style()->valueForAttribute(VSStyleAttribute::fontSize()).toDouble());
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSizeF(20);
    serif.setItalic(true);
    {
        kit::EventDispatchScope event;
        // One change of font carries family, size and italics. All three must reach the row under
        // the single name "Change Font", and row 0, which is not selected, must get no size.
        panel->setCurrentFont(serif);
    }
    const VSStyle& changed = *row(*document, 1)->style();
    EXPECT_EQ(changed.valueForAttribute(VSStyleAttribute::fontFamilyName()).toString(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(changed.valueForAttribute(VSStyleAttribute::fontSize()).toDouble(), 20.0);
    EXPECT_TRUE(changed.valueForAttribute(VSStyleAttribute::fontItalic()).toBool());
    EXPECT_FALSE(row(*document, 0)->style()->hasLocalValueForAttribute(VSStyleAttribute::fontSize()));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Font"));
    // The panel is shared and would otherwise stay open after this test's window is gone.
    panel->hide();
}
