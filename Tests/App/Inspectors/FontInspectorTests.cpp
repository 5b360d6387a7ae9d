#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const VSStyleAttribute* weight() { return VSStyleAttribute::fontWeight(); }
const VSStyleAttribute* italic() { return VSStyleAttribute::fontItalic(); }

class FontInspectorTest : public ::testing::Test {
public:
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
    void step(const std::function<void()>& change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }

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
    EXPECT_EQ(TLFontInspector::boldedCellStateForStyles({}), 0);

    // Bold on: weight 9 on the regular styles only; off: 5 on every bold one, heavy ones too.
    style(0).setValue(12, weight(), false);
    style(1).setValue(5, weight(), false);
    style(2).setValue(3, weight(), false);
    step([&] { TLFontInspector::setBoldedCellStateForStyles(1, styles({0, 1, 2}), &undo); });
    EXPECT_EQ(style(0).valueForAttribute(weight()).toInt(), 12);
    EXPECT_EQ(style(1).valueForAttribute(weight()).toInt(), 9);
    EXPECT_EQ(style(2).valueForAttribute(weight()).toInt(), 9);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Bold Setting"));
    step([&] { TLFontInspector::setBoldedCellStateForStyles(0, styles({0, 1}), &undo); });
    EXPECT_EQ(style(0).valueForAttribute(weight()).toInt(), 5);
    EXPECT_EQ(style(1).valueForAttribute(weight()).toInt(), 5);
    undo.undo();
    EXPECT_EQ(style(0).valueForAttribute(weight()).toInt(), 12);

    // Italic is on only for exactly one value, YES.
    style(0).setValue(true, italic(), false);
    EXPECT_EQ(TLFontInspector::italicCellStateForStyles(styles({0})), 1);
    style(1).setValue(false, italic(), false);
    EXPECT_EQ(TLFontInspector::italicCellStateForStyles(styles({0, 1})), 0);
    EXPECT_EQ(TLFontInspector::italicSettingsForStyles(styles({0, 1})).size(), 2);
}

TEST_F(FontInspectorTest, BoldOverMixedItalicsKeepsEveryRowsItalics) {
    style(0).setValue(true, italic(), false);
    style(1).setValue(false, italic(), false);
    inspect({0, 1});
    kit::SegmentedControl* traits = inspector->outlets().fontTraitsSegmentedControl;
    ASSERT_FALSE(traits->isSelectedForSegment(1)); // mixed italics show as off
    step([&] { traits->clickSegment(0); });
    for (int i : {0, 1})
        EXPECT_GE(style(i).valueForAttribute(weight()).toInt(), 9);
    EXPECT_TRUE(style(0).valueForAttribute(italic()).toBool());
    EXPECT_FALSE(style(1).valueForAttribute(italic()).toBool());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Bold Setting"));
    EXPECT_TRUE(traits->isSelectedForSegment(0));

    step([&] { traits->clickSegment(1); });
    EXPECT_TRUE(style(1).valueForAttribute(italic()).toBool());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Italic Setting"));
    undo.undo();
    EXPECT_FALSE(style(1).valueForAttribute(italic()).toBool());
    EXPECT_GE(style(1).valueForAttribute(weight()).toInt(), 9);
}

TEST_F(FontInspectorTest, SizeTextSetsClearsOrIsIgnored) {
    const VSStyleAttribute* size = VSStyleAttribute::fontSize();
    inspect({0, 1});
    QComboBox* box = inspector->outlets().fontSizeComboBox;
    step([&] { inspector->takeFontSize(QStringLiteral("12")); });
    for (int i : {0, 1})
        EXPECT_DOUBLE_EQ(style(i).localValueForAttribute(size).toDouble(), 12.0);
    EXPECT_FALSE(style(2).hasLocalValueForAttribute(size));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Font Size"));
    EXPECT_EQ(box->currentText(), QStringLiteral("12"));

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

    step([&] { inspector->takeFontSize(QString()); });
    for (int i : {0, 1})
        EXPECT_FALSE(style(i).hasLocalValueForAttribute(size));

    style(0).setValue(14.0, size, false);
    inspector->redisplay();
    EXPECT_EQ(box->currentText(), TLStyleInspector::multipleText());
}

TEST_F(FontInspectorTest, FamilyAndTextColourAreWrittenToTheTargetStyles) {
    inspect({0, 2});
    kit::PopUpButton* families = inspector->outlets().fontFamilyPopUpButton;
    ASSERT_GT(families->numberOfItems(), 1);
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
    inspect({0});
    EXPECT_EQ(families->titleOfSelectedItem(), QStringLiteral("No Such Family Here"));
    inspect({0, 2});
    EXPECT_FALSE(style(2).hasLocalValueForAttribute(VSStyleAttribute::fontFamilyName()));

    VUIColorWellPopUpButton* colors = inspector->outlets().textColorPopUpButton;
    kit::MenuItem* swatch = nullptr;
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
class FontInspectorWindowTest : public DocumentWindowTest {};
} // namespace

TEST_F(FontInspectorWindowTest, TheSelectedRowTurnsBoldFromTheWindowsInspectorAsOneUndoStep) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    TLWindowController* window = document->windowController();
    window->window()->show();
    settle();
    TLFontInspector* inspector = nullptr;
    for (VIInspector* candidate : window->inspectorRegistry()->controllers().front()->inspectors())
        if (auto* font = dynamic_cast<TLFontInspector*>(candidate))
            inspector = font;
    ASSERT_NE(inspector, nullptr);
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(view->rectOfRow(1).left()) + 40, int(view->rectOfRow(1).center().y())));
    }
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
}
