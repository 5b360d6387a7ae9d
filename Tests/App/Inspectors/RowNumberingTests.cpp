/*
 * Checks row numbering from its parts up to the window. The first tests build a heading menu and
 * prefix and suffix pairs from bare styles. RowInspectorTest then places a TLRowInspector over a
 * three-row outline, changes controls inside step and reads styles, titles and undo names. The
 * window tests click and type in a real document, then save, reopen or undo. The standard pairs
 * are shared by the whole class RowHeadingPrefixSuffixPair, so the fixture sets them before
 * loading the interface and resets them afterwards.
 */
#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/RowHeadingPrefixSuffixPair.h"
#include "App/Inspectors/TLEffectiveStyleSelection.h"
#include "App/Inspectors/TLHeadingController.h"
#include "App/Inspectors/TLRowInspector.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskBase/VBLoadActions.h"
#include "Frameworks/VeskFoundation/VFController.h"
#include "Frameworks/VeskFoundation/VFNumberFormatter.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Frameworks/VeskUI/VUIPopUpButton.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/Stepper.h"
#include "Platform/Kit/TextField.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Leaves out hidden items, so the result is what a user would see, and writes a separator as "-"
// to let one list comparison cover titles and grouping.
QStringList visibleTitles(const kit::Menu& menu) {
    QStringList titles;
    for (kit::MenuItem* item : menu.items())
        if (!item->isHidden())
            titles.append(item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return titles;
}

// A responder that also offers selected styles through its second base. The menu test contrasts it
// with a plain kit::Responder, which lacks that base and so contributes nothing.
struct Selection : kit::Responder, TLEffectiveStyleSelection {
    VSStyleList styles;
    VSStyleList effectiveSelectedStyles() const override { return styles; }
};

// The controller with the pair command's target given by the test.
struct TestHeadingController : TLHeadingController {
    using TLHeadingController::TLHeadingController;
    kit::Responder* target = nullptr;
    kit::Responder* prefixAndSuffixTarget() const override { return target; }
};

// Writes both attributes into a fresh style, so each call gives a separate object even for equal
// pairs. The tests rely on this when they check that pairs compare by content.
std::shared_ptr<VSStyle> pairStyle(const std::shared_ptr<VSStyleContext>& context, const QString& prefix,
                                   const QString& suffix) {
    auto style = VSStyle::create(context);
    style->setValue(prefix, TLHeading::prefixStyleAttribute(), false);
    style->setValue(suffix, TLHeading::suffixStyleAttribute(), false);
    return style;
}

} // namespace

TEST(RowNumberingMenu, PairTitlesAndPairUse) {
    // An "x" stands where the heading goes: "(" and ")" give "(x)". A key missing from the map
    // adds nothing on its side, so a suffix "." alone gives "x.".
    const QList<std::pair<QVariantMap, QString>> titles{
        {{}, "No Prefix or Suffix"},
        {{{"prefix", ""}, {"suffix", ""}}, "No Prefix or Suffix"},
        {{{"suffix", "."}}, "x."},
        {{{"prefix", "("}, {"suffix", ")"}}, "(x)"},
    };
    for (const auto& [pair, title] : titles)
        EXPECT_EQ(TLHeadingController::titleForPrefixSuffixPair(pair), title);

    auto context = VSStyleContext::create();
    const VSStyleList mixed{pairStyle(context, "", ""), pairStyle(context, "", ".")};
    // Starts as true, so the false expected below must have been written by the call.
    bool only = true;
    EXPECT_TRUE(TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles({}, mixed, &only));
    EXPECT_FALSE(only);
    // The return value says whether some style uses the pair, and the flag whether they all do.
    // With "." on one of two styles the answers are true and false; with "." on both, true and
    // true.
    EXPECT_TRUE(TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles({{"suffix", "."}}, mixed, &only));
    EXPECT_FALSE(only);
    const VSStyleList dots{pairStyle(context, "", "."), pairStyle(context, "", ".")};
    EXPECT_TRUE(TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles({{"suffix", "."}}, dots, &only));
    EXPECT_TRUE(only);
    EXPECT_FALSE(TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles({}, dots, &only));
}

TEST(RowNumberingMenu, TheMenuOffersHeadingsAndPairsAndTheCustomPairsInUseWhileOpen) {
    auto* menu = new kit::Menu(QStringLiteral("Row Numbering"));
    // Takes ownership at once, so the menu is freed even if a check ends the test early. The raw
    // pointer stays for convenience.
    std::unique_ptr<kit::Menu> owner(menu);
    auto* controller = new TestHeadingController(menu);
    // The first titles are computed from the headings themselves, in their order. A heading
    // without a sample string is listed under its name.
    QStringList expected;
    for (const auto& heading : TLHeadingController::headings())
        expected.append(heading->sampleString().isEmpty() ? heading->localizedName() : heading->sampleString());
    expected << "-"
             << "No Prefix or Suffix"
             << "x."
             << "x)"
             << "(x)";
    EXPECT_EQ(visibleTitles(*menu), expected);
    EXPECT_NE(menu->itemWithTitle(QStringLiteral("Count continues across parents")), nullptr);
    EXPECT_TRUE(controller->customPrefixSuffixMenuItemsPlaceholder()->isHidden());
    EXPECT_EQ(menu->delegate(), controller);
    // Index 1 matches headings().at(1), as the headings open the menu. The item carries the
    // heading object itself, so the action needs no lookup by title.
    kit::MenuItem* numbers = menu->itemAtIndex(1);
    EXPECT_EQ(numbers->action(), QStringLiteral("takeHeadingFrom:"));
    EXPECT_EQ(numbers->toolTip(), TLHeadingController::headings().at(1)->sampleString());
    EXPECT_EQ(numbers->representedObject().value<TLHeadingController::HeadingPtr>(),
              TLHeadingController::headings().at(1));

    // A selection using ":" and "." adds one "x:" after the placeholder; opening again adds no second one.
    auto context = VSStyleContext::create();
    Selection selection;
    // The ":" occurs twice but must give one item, and "." gives none because "x." is already a
    // standard entry.
    selection.styles = {pairStyle(context, "", ":"), pairStyle(context, "", "."), pairStyle(context, "", ":")};
    controller->target = &selection;
    menu->update();
    menu->update();
    // Cutting off as many titles as the standard menu shows leaves just what was added at the end.
    EXPECT_EQ(visibleTitles(*menu).mid(expected.size()), QStringList{"x:"});
    EXPECT_EQ(menu->items().last()->representedObject().toMap().value("suffix"), QStringLiteral(":"));
    // Any window closing removes it.
    kit::NotificationCenter::defaultCenter().post(TLWindowControllerWillCloseNotification, nullptr);
    EXPECT_EQ(visibleTitles(*menu), expected);
    // A target that knows no selected styles adds nothing.
    kit::Responder plain;
    // Clears nothing by itself: the menu is already back to its standard entries, so this update
    // shows that none are added.
    controller->target = &plain;
    menu->update();
    EXPECT_EQ(visibleTitles(*menu), expected);
}

TEST(RowHeadingPairs, StandardPairsComeFromTheDefaultSkippingWhatIsNoDictionaryOfStrings) {
    // The notes about skipped entries go to standard output. The capture ends before the first
    // check, or a failure message would be swallowed with them.
    testing::internal::CaptureStdout();
    const QList<RowHeadingPrefixSuffixPair> pairs = RowHeadingPrefixSuffixPair::pairsFromDefaultValue(
        QVariantList{QVariantMap{{"suffix", "."}}, QStringLiteral("text"), QVariantMap{{"prefix", "["}},
                     QVariantMap{{"prefix", 3}}});
    const std::string printed = testing::internal::GetCapturedStdout();
    // Of the four entries, "." and "[" remain, each with its other side empty. The plain string is
    // no dictionary, and the prefix 3 is no string, so both are dropped and the order of the rest
    // is kept.
    EXPECT_EQ(pairs, (QList<RowHeadingPrefixSuffixPair>{{"", "."}, {"[", ""}}));
    EXPECT_NE(printed.find("Ignoring non-dictionary item in TLDefaultRowHeadingPrefixSuffixPairs: "),
              std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2); // the string and the number prefix
    EXPECT_TRUE(RowHeadingPrefixSuffixPair::pairsFromDefaultValue(QVariant()).isEmpty());

    auto context = VSStyleContext::create();
    // Two style objects with equal strings must collapse into one entry, which needs equality and
    // hash to agree.
    QSet<RowHeadingPrefixSuffixPair> set{RowHeadingPrefixSuffixPair(*pairStyle(context, "(", ")")),
                                         RowHeadingPrefixSuffixPair(*pairStyle(context, "(", ")"))};
    EXPECT_EQ(set.size(), 1);
    // Exclusive or gives the same result in either order, so ("a", "b") and ("b", "a") share a
    // hash and are left to equality to tell apart.
    EXPECT_EQ(qHash(RowHeadingPrefixSuffixPair("a", "b")), qHash(QStringLiteral("a")) ^ qHash(QStringLiteral("b")));
}

namespace {

// The row inspector with its interface over an outline of three rows.
class RowInspectorTest : public ::testing::Test {
public:
    void SetUp() override {
        TLRowInspector::registerClass();
        // Set before loadInterface, so the numbering menu offers exactly these pairs. The test of
        // "Other..." counts on them.
        RowHeadingPrefixSuffixPair::setStandardPairs({{"", ""}, {"", "."}, {"(", ")"}});
        for (int i = 0; i < 3; ++i) {
            auto item = TLItem::create(outline.baseSchema());
            outline.rootItem()->importerAppendChildItem(item);
            rows.append(item.get());
        }
        inspector = std::make_unique<TLRowInspector>(QVariantMap{{"identifier", "row"}}, nullptr);
        inspector->loadInterface();
    }
    // The pairs outlive the fixture, so without this reset the next test would inherit them.
    void TearDown() override { RowHeadingPrefixSuffixPair::resetStandardPairsForTesting(); }

    // The outline always leads the list, so an empty index list means an outline with no rows
    // selected, which is not the same as inspecting nothing.
    void inspect(std::initializer_list<int> indexes) {
        QList<std::any> objects{&outline};
        for (int index : indexes)
            objects.append(rows.at(index)->style().get());
        inspector->inspectObjects(objects);
    }
    VSStyle& style(int index) { return *rows.at(index)->style(); }
    // Runs a change as one event: one undo step.
    void step(const std::function<void()>& change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }
    TLRowInspector::Outlets& o() { return inspector->outlets(); }

    // The outline keeps the address of the undo manager and the inspector is given the outline, so
    // they must be destroyed in the opposite order of this list.
    kit::UndoManager undo;
    TLOutline outline{&undo};
    QList<TLItem*> rows;
    std::unique_ptr<TLRowInspector> inspector;
};

// A type alone does not settle the heading, since alphabetic numbering exists in both cases. The
// flag picks the lowercase one.
TLHeadingController::HeadingPtr headingOfType(const QString& identifier, bool lowercase = false) {
    return TLHeadingController::headingForType(identifier, lowercase);
}

} // namespace

TEST_F(RowInspectorTest, TheNumberingTitleFollowsTheRowsHeadings) {
    const auto numbers = headingOfType(QStringLiteral("numeric"));
    ASSERT_NE(numbers, nullptr);
    struct Case {
        const char* name;
        std::function<void(RowInspectorTest&)> set;
        QString title;
    };
    // Rows agreeing on a known heading show its sample, and differing headings show "Multiple".
    // "Custom" covers a type that no heading has and a suffix without any type. With neither type
    // nor pair, the title is the name of the "none" heading.
    const QList<Case> cases{
        {"one type",
         [](RowInspectorTest& t) {
             for (int i : {0, 1})
                 t.style(i).setValue(QStringLiteral("numeric"), TLHeading::typeStyleAttribute(), false);
         },
         numbers->sampleString()},
        {"same type, cases differ",
         [](RowInspectorTest& t) {
             for (int i : {0, 1})
                 t.style(i).setValue(QStringLiteral("alphabetic"), TLHeading::typeStyleAttribute(), false);
             // Just the second row turns lowercase. Both are alphabetic still, but they now stand
             // for two different headings.
             t.style(1).setValue(true, TLHeading::lowerCaseStyleAttribute(), false);
         },
         "Multiple"},
        {"unknown type",
         [](RowInspectorTest& t) {
             for (int i : {0, 1})
                 t.style(i).setValue(QStringLiteral("no-such"), TLHeading::typeStyleAttribute(), false);
         },
         "Custom"},
        {"no type with a suffix",
         [](RowInspectorTest& t) {
             for (int i : {0, 1})
                 t.style(i).setValue(QStringLiteral("."), TLHeading::suffixStyleAttribute(), false);
         },
         "Custom"},
        {"no type and no pair", [](RowInspectorTest&) {}, headingOfType("none")->localizedName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from bare rows. Otherwise the type set by one case would still count in
        // the next and hide what it checks.
        for (int i : {0, 1})
            style(i).removeLocallyDefinedAttributesAndInheritedNamedStyles();
        c.set(*this);
        inspect({0, 1});
        EXPECT_EQ(inspector->rowNumberingTitle(), c.title);
        // The inspector's answer and the text on the pop-up are compared separately, as the
        // control could lag behind.
        EXPECT_EQ(o().rowHeadingPopUpButton->title(), c.title);
    }
    inspect({});
    // First the outline without rows, then no object at all. In the second case there is nothing
    // to describe and the title is empty.
    inspector->inspectObjects({});
    EXPECT_EQ(inspector->rowNumberingTitle(), QString());
}

TEST_F(RowInspectorTest, ControlsWriteEveryInspectedRowAsOneNamedStep) {
    inspect({0, 1});
    // Handles: the tags are the stored modes.
    kit::PopUpButton* handles = o().handleDrawingModePopUpButton;
    EXPECT_EQ(handles->itemTitles(), (QStringList{"Always", "On Hover", "Never"}));
    step([&] { handles->chooseItem(handles->menu()->itemWithTitle(QStringLiteral("Never"))); });
    // Title order and stored numbers differ: "Never" is the third title but stores 1, while "On
    // Hover" is the second and stores 2. Code that wrote the item's index would fail here.
    EXPECT_EQ(VSStyle::enumValuesForAttribute(TLLayoutStyles::itemHandleDrawingModeAttribute(), {rows.at(0)->style()}),
              QList<int>{1});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Handle Drawing Mode"));
    step([&] { handles->chooseItem(handles->menu()->itemWithTitle(QStringLiteral("On Hover"))); });
    // Two rows are inspected, yet the list has one entry, because equal values are reported once.
    EXPECT_EQ(inspector->handleDrawingModes(), QList<int>{2});

    // Gutter colour from the suggested colours.
    VUIColorWellPopUpButton* gutter = o().gutterColorPopUpButton;
    // Index 2 is read next, so a shorter menu has to stop the test here.
    ASSERT_GT(gutter->numberOfItems(), 2);
    step([&] { gutter->chooseItem(gutter->itemAtIndex(2)); });
    const QColor chosen = gutter->itemAtIndex(2)->representedObject().value<QColor>();
    EXPECT_EQ(style(0).localValueForAttribute(TLLayoutStyles::itemGutterColor()).value<QColor>(), chosen);
    EXPECT_EQ(style(1).localValueForAttribute(TLLayoutStyles::itemGutterColor()).value<QColor>(), chosen);
    EXPECT_FALSE(style(2).hasLocalValueForAttribute(TLLayoutStyles::itemGutterColor()));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Gutter Color"));
    // One undo must clear the colour from both rows, which shows that the two writes fell into one
    // step.
    undo.undo();
    EXPECT_FALSE(style(0).hasLocalValueForAttribute(TLLayoutStyles::itemGutterColor()));
    EXPECT_FALSE(style(1).hasLocalValueForAttribute(TLLayoutStyles::itemGutterColor()));

    // Page breaks and child indent by segment tag.
    step([&] { o().pageBreakSegmentedControl->clickSegment(0); });
    EXPECT_EQ(inspector->pageBreakSettings(), QVariantList{true});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Page Break Setting"));
    step([&] { o().childIndentSegmentedControl->clickSegment(1); });
    EXPECT_EQ(inspector->childIndentSettings(), QVariantList{false});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Child Indent Setting"));
}

TEST_F(RowInspectorTest, NumericFieldsShowMultipleClampAndAnEmptyFieldRemovesTheValue) {
    style(0).setValue(2.0, TLLayoutStyles::rowPadding(), false);
    style(1).setValue(4.0, TLLayoutStyles::rowPadding(), false);
    inspect({0, 1});
    kit::TextField* field = o().rowPaddingField;
    // A number field cannot show 2 and 4 at once, so its text stays empty and the placeholder says
    // "Multiple". The stepper needs some number to start from and takes 4.0.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Multiple"));
    EXPECT_EQ(o().rowPaddingStepper->doubleValue(), 4.0);
    EXPECT_EQ(inspector->rowPaddingStepperValue(), 4.0f);

    // Typed in: clamped to the attribute's extent.
    field->setFocus();
    // Selecting all first makes the typed digits replace the text. On Return, 500 is cut to 100,
    // written to both rows and shown again in the field as the value really stored.
    step([&] {
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("500"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(style(0).localValueForAttribute(TLLayoutStyles::rowPadding()).toDouble(), 100.0);
    EXPECT_EQ(style(1).localValueForAttribute(TLLayoutStyles::rowPadding()).toDouble(), 100.0);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Row Padding"));
    EXPECT_EQ(field->text(), QStringLiteral("100"));

    // Emptied: the rows' own value goes.
    step([&] {
        // Return commits the empty text. The local value is then gone rather than 0, so the row
        // follows its inherited padding again.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_FALSE(style(0).hasLocalValueForAttribute(TLLayoutStyles::rowPadding()));

    // The stepper writes one single-precision value.
    step([&] { o().noteSpacingStepper->stepUp(); });
    EXPECT_EQ(inspector->noteSpacings(), QVariantList{3.0});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Note Spacing"));
    // 2.3 has no exact binary form, and its single-precision neighbour widened to double is about
    // 2.29999995. Comparing with plain 2.3 would fail, hence double(2.3f).
    inspector->setChildPreAdjustmentStepperValue(2.3);
    EXPECT_EQ(inspector->childPreAdjustments(), QVariantList{double(2.3f)});
    EXPECT_EQ(o().childPreAdjustmentStepper->minValue(), -50);
    EXPECT_EQ(o().childPreAdjustmentStepper->maxValue(), 100);

    // Nothing inspected: empty fields and steppers at 0.
    inspector->inspectObjects({&outline});
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), QString());
    EXPECT_EQ(inspector->rowPaddingStepperValue(), 0.0f);
    EXPECT_EQ(o().rowHeadingPopUpButton->title(), QStringLiteral("<row numbering>"));

    // Rounding comes with clamping: 0.6 becomes 1, 0.4 becomes 0 and 7 is held at 1. Empty or
    // unreadable text gives no number at all, which callers can tell from a real 0.
    auto integral = TLRowInspector::numberFormatterForAttribute(VSStyleAttribute::baselineSuperscript());
    EXPECT_EQ(integral->numberForString(QStringLiteral("0.6")), 1.0); // half up, no fractions
    EXPECT_EQ(integral->numberForString(QStringLiteral("0.4")), 0.0);
    EXPECT_EQ(integral->numberForString(QStringLiteral("7")), 1.0); // the extent ends at 1
    EXPECT_FALSE(integral->numberForString(QStringLiteral("")).has_value());
    EXPECT_FALSE(integral->numberForString(QStringLiteral("abc")).has_value());
}

TEST_F(RowInspectorTest, OtherShowsTheCustomFieldsAndAStandardPairHidesThem) {
    inspect({0, 1});
    EXPECT_FALSE(inspector->isShowingCustomNumberingControls());
    kit::Menu* menu = o().rowHeadingPopUpButton->menu();
    QStringList titles;
    for (kit::MenuItem* item : menu->items())
        titles.append(item->title());
    // The sample "a" is combined with the three pairs from SetUp, in their order, and "Other..."
    // closes the menu.
    EXPECT_EQ(titles.mid(titles.size() - 4), (QStringList{"a", "a.", "(a)", "Other..."}));

    step([&] { menu->itemWithTitle(QStringLiteral("Other..."))->performAction(); });
    EXPECT_TRUE(inspector->isShowingCustomNumberingControls());
    // The rows still use no custom pair, so working out the state afresh would hide the fields
    // just opened. Inspecting the same styles must therefore not touch them.
    inspect({0, 1}); // the same styles again: left as they are
    EXPECT_TRUE(inspector->isShowingCustomNumberingControls());

    // Choosing a standard pair writes both halves in one step: "(" and ")" go to each inspected
    // row, and the custom fields close.
    step([&] { menu->itemWithTitle(QStringLiteral("(a)"))->performAction(); });
    EXPECT_FALSE(inspector->isShowingCustomNumberingControls());
    EXPECT_EQ(style(0).valueForAttribute(TLHeading::prefixStyleAttribute()).toString(), QStringLiteral("("));
    EXPECT_EQ(style(1).valueForAttribute(TLHeading::suffixStyleAttribute()).toString(), QStringLiteral(")"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Row Prefix and Suffix"));
    // Item states are refreshed on update, so this call comes before they are read.
    menu->update();
    EXPECT_EQ(menu->itemWithTitle(QStringLiteral("(a)"))->state(), kit::ControlState::On);
    EXPECT_EQ(menu->itemWithTitle(QStringLiteral("a."))->state(), kit::ControlState::Off);

    // A custom pair in use shows the fields when other rows are inspected; their text is the shared value.
    style(2).setValue(QStringLiteral("<"), TLHeading::prefixStyleAttribute(), false);
    // A "<" with no suffix matches none of the three standard pairs, so the fields open without
    // "Other..." being chosen.
    inspect({2});
    EXPECT_TRUE(inspector->isShowingCustomNumberingControls());
    EXPECT_EQ(o().rowHeadingPrefixTextField->text(), QStringLiteral("<"));
    // Row 0 has "(" and row 2 has "<". With no shared prefix the inspector returns a marker
    // instead of a string, and the field must not show that marker as text.
    inspect({0, 2});
    EXPECT_TRUE(kit::isBindingMarker(inspector->rowHeadingPrefix()));
    EXPECT_EQ(o().rowHeadingPrefixTextField->text(), QString());

    // A heading type from the pop-up writes type and case.
    const auto lower = headingOfType(QStringLiteral("alphabetic"), true);
    // Compared by heading object, not by title. Items that carry a pair or nothing give an empty
    // pointer from value and do not match.
    kit::MenuItem* letters = nullptr;
    for (kit::MenuItem* item : menu->items())
        if (item->representedObject().value<TLHeadingController::HeadingPtr>() == lower)
            letters = item;
    ASSERT_NE(letters, nullptr);
    step([&] { letters->performAction(); });
    // Rows 0 and 2 are inspected at this point. The type is checked on one and the case on the
    // other, so both attributes and both rows are covered.
    EXPECT_EQ(style(0).valueForAttribute(TLHeading::typeStyleAttribute()).toString(), QStringLiteral("alphabetic"));
    EXPECT_TRUE(style(2).valueForAttribute(TLHeading::lowerCaseStyleAttribute()).toBool());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Row Numbering"));
}

TEST_F(RowInspectorTest, DocumentFontsAreTheFontsOfTheRichTextColumns) {
    TLSchema* schema = outline.baseSchema();
    TLColumn* notes =
        schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, nullptr, nullptr);
    // A column of another type stands beside the two with text, so the search has to pass over it.
    schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
    // Builds text whose first two characters alone have the given family. The fonts can thus be
    // found only by looking at the styled runs, not at the base style of the text.
    auto styled = [&](const QString& text, const QString& family) {
        auto storage = std::make_shared<TLTextStorage>(text, outline.baseStyle());
        auto run = VSStyle::create(outline.styleContext());
        run->setValue(family, VSStyleAttribute::fontFamilyName(), false);
        storage->setStyle(run, kit::TextRange(0, 2));
        return storage;
    };
    rows.at(0)->importerLoadValue(QVariant::fromValue<TLTextStoragePtr>(styled("Alpha", "Serif Test")),
                                  schema->outlineColumn());
    rows.at(1)->importerLoadValue(QVariant::fromValue<TLTextStoragePtr>(styled("Beta", "Mono Test")), notes);
    // Only row 0 is inspected, yet "Mono Test" from row 1 must be found: the fonts come from the
    // whole document, not from the selection.
    inspect({0});
    QStringList families;
    for (const QFont& font : inspector->documentFontDescriptors())
        families.append(font.family());
    EXPECT_TRUE(families.contains(QStringLiteral("Serif Test")));
    EXPECT_TRUE(families.contains(QStringLiteral("Mono Test")));
    // A family is listed once, so the font menu gets no repeated entries.
    EXPECT_EQ(families.count(QStringLiteral("Serif Test")), 1);

    // The class observes the program's status once the load actions ran.
    VBInvokeRegisteredLoadActions();
    EXPECT_TRUE(VFController::sharedController().statusObservers().contains(QStringLiteral("TLRowInspector")));
}

namespace {
class RowInspectorWindowTest : public DocumentWindowTest {};

// Returns the first row inspector of the first controller, or null if there is none. That
// controller must exist, since front is called without a check.
TLRowInspector* rowInspectorOf(TLWindowController& window) {
    for (VIInspector* inspector : window.inspectorRegistry()->controllers().front()->inspectors())
        if (auto* row = dynamic_cast<TLRowInspector*>(inspector))
            return row;
    return nullptr;
}
} // namespace

TEST_F(RowInspectorWindowTest, SelectedRowsInTheWindowGetTheGutterColourAsOneStepThatIsSaved) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    TLWindowController* window = document->windowController();
    window->window()->show();
    settle();
    TLRowInspector* inspector = rowInspectorOf(*window);
    ASSERT_NE(inspector, nullptr);
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    ASSERT_NE(view, nullptr);

    // A click on the first row, then Shift-click on the second: the inspector edits those two rows.
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        kit::EventDispatchScope event;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          QPoint(int(view->rectOfRow(row).left()) + 40, int(view->rectOfRow(row).center().y())));
    };
    click(0, Qt::NoModifier);
    click(1, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(view->sortedSelectedNodes().size(), 2);
    ASSERT_EQ(inspector->itemStyles().size(), 2);
    // The styles come in row order, which the check on the first entry pins down.
    EXPECT_EQ(inspector->itemStyles().at(0), row(*document, 0)->style());

    VUIColorWellPopUpButton* gutter = inspector->outlets().gutterColorPopUpButton;
    // The colour is read before the item is chosen, so the later checks compare with the menu's
    // own value and not with something the change produced.
    const QColor chosen = gutter->itemAtIndex(3)->representedObject().value<QColor>();
    {
        kit::EventDispatchScope event;
        gutter->chooseItem(gutter->itemAtIndex(3));
    }
    for (int i : {0, 1})
        EXPECT_EQ(row(*document, i)->style()->localValueForAttribute(TLLayoutStyles::itemGutterColor()).value<QColor>(),
                  chosen);
    EXPECT_FALSE(row(*document, 2)->style()->hasLocalValueForAttribute(TLLayoutStyles::itemGutterColor()));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Change Gutter Color"));
    EXPECT_EQ(gutter->displayedTitle(), gutter->itemAtIndex(3)->title());

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Rows.tloutline"));
    // A null result means the file was written. It is then read into a new document, so the colour
    // checked below comes from disk.
    ASSERT_TRUE(saveAsOutline(*document, file).isNull());
    auto reopened = std::make_shared<TLDocument>();
    ASSERT_TRUE(reopened->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline()));
    // Index 1 is the row added by the Shift-click, which shows that the second row of the
    // selection was saved too.
    EXPECT_EQ(reopened->outline()
                  ->rootItem()
                  ->children()
                  .at(1)
                  ->style()
                  ->valueForAttribute(TLLayoutStyles::itemGutterColor())
                  .value<QColor>(),
              chosen);

    document->undoManager()->undo();
    EXPECT_FALSE(row(*document, 0)->style()->hasLocalValueForAttribute(TLLayoutStyles::itemGutterColor()));
    EXPECT_FALSE(row(*document, 1)->style()->hasLocalValueForAttribute(TLLayoutStyles::itemGutterColor()));
    // The undo changes the styles at once, but the pop-up redraws at the end of the event, so that
    // end has to be brought about before its title is read.
    kit::RunLoop::main().endOfEvent();
    EXPECT_EQ(gutter->displayedTitle(), QString()); // the inspector follows the undo

    // And the selection, after the change.
    click(2, Qt::NoModifier);
    settle();
    EXPECT_EQ(inspector->itemStyles(), VSStyleList{row(*document, 2)->style()});
}

// Typed into the row inspector, the space between rows and the gutter colour show on the selected row in the
// window's outline.
TEST_F(RowInspectorWindowTest, RowSpacingTypedInTheInspectorMovesTheRowInTheWindow) {
    TLController application;
    auto document = makeDocument({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    TLWindowController* window = document->windowController();
    window->window()->show();
    settle();
    TLRowInspector* inspector = rowInspectorOf(*window);
    ASSERT_NE(inspector, nullptr);
    TLOutlineView* view = window->tlContentViewController()->outlineView();
    TLTableColumn* outlineColumn = view->defaultRowLayout()->outlineColumn();
    // Measures from the top of the row to the top of its cell, which is the space kept above the
    // content. Taking the difference makes it independent of where the row lies in the view.
    const auto cellsOffset = [&](int row) {
        return view->frameOfCellAtColumn(outlineColumn, row).top() - view->rectOfRow(row).top();
    };
    // Taken before any change, as the later checks speak of growth and not of fixed heights, which
    // depend on the font.
    const QList<double> heights{view->rectOfRow(0).height(), view->rectOfRow(1).height(),
                                view->rectOfRow(2).height()};
    EXPECT_EQ(cellsOffset(1), 2);
    {
        kit::EventDispatchScope event;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(view->rectOfRow(1).left()) + 40, int(view->rectOfRow(1).center().y())));
    }
    settle();
    ASSERT_EQ(inspector->itemStyles(), VSStyleList{row(*document, 1)->style()});

    kit::TextField* field = inspector->outlets().rowPaddingField;
    field->setFocus();
    {
        kit::EventDispatchScope event;
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Return);
    }
    settle();
    // The typed 12 is first checked in the style, then in the layout. If the style is right and
    // the next checks fail, the fault lies in the view.
    EXPECT_EQ(row(*document, 1)->style()->localValueForAttribute(TLLayoutStyles::rowPadding()).toDouble(), 12.0);
    EXPECT_EQ(cellsOffset(1), 12);
    // The space grows from 2 to 12 both above and below the content, so the row gains 2 x 10 = 20.
    EXPECT_EQ(view->rectOfRow(1).height(), heights.at(1) + 20);
    EXPECT_EQ(view->rectOfRow(0).height(), heights.at(0));
    EXPECT_EQ(view->rectOfRow(2).height(), heights.at(2));
    // The third row keeps its height but moves down, so that it still begins where the second
    // ends, with no gap or overlap.
    EXPECT_EQ(view->rectOfRow(2).top(), view->rectOfRow(1).bottom());

    VUIColorWellPopUpButton* gutter = inspector->outlets().gutterColorPopUpButton;
    const QColor chosen = gutter->itemAtIndex(3)->representedObject().value<QColor>();
    {
        kit::EventDispatchScope event;
        gutter->chooseItem(gutter->itemAtIndex(3));
    }
    settle();
    // The view is asked, not the style, so this shows that the colour reached the drawing side. An
    // invalid colour stands for a row without one.
    EXPECT_EQ(view->gutterColorForRow(1), chosen);
    EXPECT_FALSE(view->gutterColorForRow(0).isValid());

    // Undone, the row takes the view's own spacing again.
    document->undoManager()->undo();
    // Two steps were made, so two undos are needed: the first takes back the gutter colour, the
    // second the spacing. After settle the row must have its starting height again.
    document->undoManager()->undo();
    settle();
    EXPECT_FALSE(view->gutterColorForRow(1).isValid());
    EXPECT_EQ(view->rectOfRow(1).height(), heights.at(1));
}
