/*
 * Tests how a set of inspected styles becomes inspector state and edits, and how suggested colours
 * are read and offered in a pop-up button. The fixture builds a small outline whose row, level,
 * column and base styles are handed to itemStylesFrom or, through inspectObjects, to a minimal
 * inspector. Edits are wrapped in undo groups by hand, and the event is ended by hand where work
 * is deferred. The resource tests point the loader at a temporary property list before asking for
 * a purpose.
 */
#include "App/Inspectors/ColorTLExtensions.h"
#include "App/Inspectors/TLStyleInspector.h"
#include "App/Inspectors/VSStyleTLExtensions.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Frameworks/VeskStyle/VSTextSelectionStyle.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <QColorDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An outline with two top rows, a user column and a level style; styles come with their owners.
struct StyleFixture {
    // The outline is built with a pointer to this manager, so the manager is declared first.
    // Members are destroyed in reverse order, which lets the outline go before it.
    kit::UndoManager undo;
    TLOutline outline{&undo};
    TLItem::Ptr first;
    TLItem::Ptr second;
    StyleFixture() {
        first = TLItem::create(outline.baseSchema());
        second = TLItem::create(outline.baseSchema());
        outline.rootItem()->importerAppendChildItem(first);
        outline.rootItem()->importerAppendChildItem(second);
        TLColumn* outlineColumn = outline.baseSchema()->outlineColumn();
        outlineColumn->setStyle(VSStyle::create(outline.styleContext(), outlineColumn));
    }
    VSStyle* base() { return outline.baseStyle().get(); }
    VSStyle* level() { return outline.levelStyleForDepth(1).get(); }
    VSStyle* column() { return outline.baseSchema()->outlineColumn()->style().get(); }
};

// Strips the shared pointers so that EXPECT_EQ compares identity, order and repeats against plain
// pointers. The result owns nothing and is good only while the styles live elsewhere.
QList<VSStyle*> raw(const VSStyleList& styles) {
    QList<VSStyle*> result;
    for (const auto& style : styles)
        result.append(style.get());
    return result;
}

// The smallest inspector on the pattern.
struct TestStyleInspector : TLStyleInspector {
    TestStyleInspector()
        : TLStyleInspector(QVariantMap{{"identifier", "test"}}, nullptr) {}
    int redisplays = 0;
    void redisplay() override { ++redisplays; }
};

} // namespace

// Row and named styles keep their given order and repeats, so row1, base, row2 gives row1, row2.
// Outline styles count only when no such style is present, and then column or level beats base.
// The column title style, a style without an owner and objects that are not styles give nothing.
TEST(ItemStylesFrom, RowAndNamedStylesWinOverOutlineStylesAndTheMostSpecificOutlineKindWins) {
    StyleFixture f;
    VSStyle* row1 = f.first->style().get();
    VSStyle* row2 = f.second->style().get();
    auto named = VSNamedStyle::create(f.outline.styleContext(), QStringLiteral("Heading"));
    TLSchema orphanSchema(nullptr);
    TLItem::Ptr orphan = TLItem::create(&orphanSchema);
    auto orphanStyle = VSStyle::create(f.outline.styleContext(), orphan.get());
    auto foreign = VSStyle::create(f.outline.styleContext(), nullptr);
    struct Case {
        const char* name;
        QList<std::any> objects;
        QList<VSStyle*> expected;
    };
    const QList<Case> cases{
        {"two rows and the base style", {row1, f.base(), row2}, {row1, row2}},
        {"a named style and a row style", {named.get(), row1}, {named.get(), row1}},
        {"base and column", {f.base(), f.column()}, {f.column()}},
        {"base alone", {f.base()}, {f.base()}},
        {"column title style alone", {f.outline.columnTitleStyle().get()}, {}},
        {"a row twice", {row1, row1}, {row1, row1}},
        {"a row without an outline drops outline styles", {f.base(), orphanStyle.get()}, {orphanStyle.get()}},
        {"level over base", {f.base(), f.level()}, {f.level()}},
        {"no owner and non-styles", {foreign.get(), &f.outline}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raw(itemStylesFrom(c.objects)), c.expected);
    }
}

// Each pass writes 14 and then the case's list, in separate undo groups. With 10 and 20 both rows
// end at 20; with an empty list the 14 is removed, which is why a value has to be there
// beforehand.
TEST(StyleInspectorPattern, SettersWriteTheLastValueToEveryTargetAsOneNamedStep) {
    StyleFixture f;
    TestStyleInspector inspector;
    const VSStyleAttribute* size = VSStyleAttribute::fontSize();
    inspector.inspectObjects({&f.outline, f.first->style().get(), f.second->style().get()});
    ASSERT_EQ(inspector.itemStyles().size(), 2);

    struct Case {
        const char* name;
        QVariantList values;
        QVariant expected; // null: the styles' own value is gone
    };
    const QList<Case> cases{{"last value", {10.0, 20.0}, 20.0}, {"empty list", {}, QVariant()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.undo.beginUndoGrouping();
        inspector.setValuesForAttribute(size, {14.0}, QStringLiteral("Change Font Size"));
        f.undo.endUndoGrouping();
        f.undo.beginUndoGrouping();
        inspector.setValuesForAttribute(size, c.values, QStringLiteral("Change Font Size"));
        f.undo.endUndoGrouping();
        for (TLItem* row : {f.first.get(), f.second.get()})
            EXPECT_EQ(row->style()->localValueForAttribute(size), c.expected);
        EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Change Font Size"));
    }
    // One step undoes both rows.
    f.undo.beginUndoGrouping();
    inspector.setValuesForAttribute(size, {30.0}, QStringLiteral("Change Font Size"));
    f.undo.endUndoGrouping();
    f.undo.undo();
    // The last case removed the local size before 30 was written, so undoing goes back to no local
    // value rather than to 14 or 20.
    EXPECT_FALSE(f.first->style()->hasLocalValueForAttribute(size));
    EXPECT_FALSE(f.second->style()->hasLocalValueForAttribute(size));

    // Nothing to write: no step is named.
    TestStyleInspector empty;
    f.undo.beginUndoGrouping();
    empty.setValuesForAttribute(size, {12.0}, QStringLiteral("Change Something"));
    f.undo.endUndoGrouping();
    EXPECT_NE(f.undo.undoActionName(), QStringLiteral("Change Something"));
}

TEST(StyleInspectorPattern, CellStatesMultipleAndEditability) {
    // cellState compares one cell's value with the values of the selection: 1 against {1} is on, 1
    // against {1, 2} is mixed, 3 against {1, 2} is off. With no values at all the display text is
    // empty.
    EXPECT_EQ(TLStyleInspector::cellState(1, {1}), kit::ControlState::On);
    EXPECT_EQ(TLStyleInspector::cellState(1, {1, 2}), kit::ControlState::Mixed);
    EXPECT_EQ(TLStyleInspector::cellState(3, {1, 2}), kit::ControlState::Off);
    EXPECT_EQ(TLStyleInspector::displayText({1, 2}, {}), QStringLiteral("Multiple"));
    EXPECT_EQ(TLStyleInspector::displayText({}, {}), QString());

    struct Case {
        const char* name;
        std::function<void(StyleFixture&)> change;
        bool withStyles;
        bool expected;
    };
    const QList<Case> cases{
        {"editable", [](StyleFixture&) {}, true, true},
        {"outline not editable", [](StyleFixture& f) { f.outline.setIsEditable(false); }, true, false},
        {"no styling",
         [](StyleFixture& f) {
             // Works on a copy of the feature set and hands that to the outline, so only the
             // styling flag differs from the first case.
             auto features = std::make_shared<TLOutlineSupportedFeatures>(*f.outline.supportedFeatures());
             features->setSupportsStyling(false);
             f.outline.setSupportedFeatures(features);
         },
         true, false},
        {"no styles", [](StyleFixture&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StyleFixture f;
        c.change(f);
        TestStyleInspector inspector;
        QList<std::any> objects{&f.outline};
        if (c.withStyles)
            objects.append(f.first->style().get());
        inspector.inspectObjects(objects);
        EXPECT_EQ(inspector.canEdit(), c.expected);
    }
    // A style that is not editable: a locked row's.
    struct LockedOwner : VSStyleOwner {
        // Refuses editing for every style it owns, while the outline here stays editable, so
        // canEdit() has to ask the style too. The owner is passed as a plain pointer and is
        // declared before the style to outlive it.
        bool isStyleEditable(const VSStyle*) const override { return false; }
    } locked;
    StyleFixture f;
    auto lockedStyle = VSStyle::create(f.outline.styleContext(), &locked);
    TestStyleInspector inspector;
    inspector.inspectObjects({&f.outline, lockedStyle.get()});
    EXPECT_FALSE(inspector.canEdit());
}

TEST(StyleInspectorPattern, TextSelectionStylesTakePrecedenceWhileACellIsEdited) {
    StyleFixture f;
    auto text = std::make_shared<VSStyledTextStorage>(QStringLiteral("Some text"), f.outline.baseStyle());
    auto selection =
        std::make_shared<VSTextSelectionStyle>(text, kit::TextRange(0, 4), QStringLiteral("Selected text"));
    TestStyleInspector inspector;
    // The selection style beats the row style although both are given. The later calls drop first
    // the selection and then the row, and each call replaces the earlier objects, so the answer
    // falls back to the row style and then to nothing.
    inspector.inspectObjects({&f.outline, f.first->style().get(), selection.get()});
    ASSERT_TRUE(inspector.hasTextSelectionStyles());
    EXPECT_EQ(raw(inspector.mostSpecificStyles()), QList<VSStyle*>{selection.get()});
    inspector.inspectObjects({&f.outline, f.first->style().get()});
    EXPECT_EQ(raw(inspector.mostSpecificStyles()), QList<VSStyle*>{f.first->style().get()});
    inspector.inspectObjects({&f.outline});
    EXPECT_TRUE(inspector.mostSpecificStyles().isEmpty());
}

TEST(StyleInspectorPattern, ChangesMadeElsewhereRedisplayOnceAtTheEndOfTheEvent) {
    StyleFixture f;
    TestStyleInspector inspector;
    inspector.inspectObjects({&f.outline, f.first->style().get(), f.second->style().get()});
    const int before = inspector.redisplays;
    f.first->style()->setValue(15.0, VSStyleAttribute::fontSize(), false);
    f.second->style()->setValue(15.0, VSStyleAttribute::fontSize(), false);
    EXPECT_EQ(inspector.redisplays, before);
    // Ends the event by hand. Two styles were changed, yet the count rises by exactly one, so the
    // changes are gathered until this point.
    kit::RunLoop::main().endOfEvent();
    EXPECT_EQ(inspector.redisplays, before + 1);
}

namespace {
struct ResourceCase {
    const char* name;
    const char* text; // null: no file
    const char* purpose;
    // Half the size of the returned list, because names are asked for and each colour is followed
    // by its name. With -1 the result must have no value and firstName is not read.
    int colours; // -1: none
    const char* firstName;
    // Part of an expected message. Null skips the check; it does not claim that nothing is logged.
    const char* log;
};

// The local QFile is flushed and closed on return, before the caller can use the path. A failed
// open is reported with EXPECT because ASSERT needs a function that returns void.
QString writeResource(const QTemporaryDir& dir, const char* text) {
    const QString path = dir.filePath(QStringLiteral("TLSuggestedColors.plist"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Background holds the only real list: one colour by hex with a name, one by r, g and b without.
// Margin reaches it through Grid, Lost points to a key that is not there, and A and B point to
// each other, so following them unchecked would not end.
const char* const kGood = R"(<plist version="1.0"><dict>
<key>Background</key><array>
  <dict><key>name</key><string>Yellow</string><key>hex</key><string>#FFF6B0</string></dict>
  <dict><key>r</key><real>1</real><key>g</key><real>0</real><key>b</key><real>0</real></dict>
</array>
<key>Gutter</key><string>Background</string>
<key>Grid</key><string>Background</string>
<key>Margin</key><string>Grid</string>
<key>Lost</key><string>Nowhere</string>
<key>A</key><string>B</string>
<key>B</key><string>A</string>
</dict></plist>)";
} // namespace

TEST(SuggestedColors, TheResourceIsReadWithItsAliasesAndEveryFailureIsLogged) {
    const QList<ResourceCase> cases{
        {"direct list", kGood, "Background", 2, "Yellow", nullptr},
        {"alias of one step", kGood, "Gutter", 2, "Yellow", nullptr},
        {"alias of two steps", kGood, "Margin", 2, "Yellow", nullptr},
        {"alias leading nowhere", kGood, "Lost", -1, nullptr, nullptr},
        {"a cycle", kGood, "A", -1, nullptr, "Ignoring the cyclic alias"},
        {"undecodable descriptor",
         "<plist><dict><key>Text</key><array><dict><key>name</key><string>x</string></dict></array></dict></plist>",
         "Text", -1, nullptr, "Unabled to decode color descriptor: "},
        {"neither list nor string", "<plist><dict><key>Text</key><integer>3</integer></dict></plist>", "Text", -1,
         nullptr, "Unable to read entry for Text"},
        {"top level not a dictionary", "<plist><array/></plist>", "Text", -1, nullptr,
         "Unable to read a dictionary from "},
        {"not UTF-8", "<plist>\xff\xfe</plist>", "Text", -1, nullptr, "Unable to read "},
        {"missing file", nullptr, "Text", -1, nullptr, "Unable to find TLSuggestedColors.plist"},
    };
    for (const ResourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = c.text ? writeResource(dir, c.text) : dir.filePath(QStringLiteral("none.plist"));
        setSuggestedColorsResourcePathForTesting(path);
        MessageCapture messages;
        const std::optional<QVariantList> colors = suggestedColorsForPurpose(QString::fromLatin1(c.purpose), true);
        if (c.colours < 0) {
            EXPECT_FALSE(colors.has_value());
        } else {
            ASSERT_TRUE(colors.has_value());
            // Colours and names alternate. For kGood the list is yellow, "Yellow", red, "Red": two
            // colours, four entries, names at the odd positions.
            EXPECT_EQ(colors->size(), 2 * c.colours);
            EXPECT_EQ(colors->value(1).toString(), QString::fromLatin1(c.firstName));
            EXPECT_EQ(colors->value(2).value<QColor>(), QColor(Qt::red));
            EXPECT_EQ(colors->value(3).toString(), QStringLiteral("Red")); // no "name": the nearest list name
        }
        if (c.log)
            EXPECT_TRUE(messages.contains(QString::fromLatin1(c.log))) << c.log;
    }

    // Without names: colours only, in order. A failure is not kept: the next call reads again.
    QTemporaryDir dir;
    setSuggestedColorsResourcePathForTesting(dir.filePath(QStringLiteral("TLSuggestedColors.plist")));
    EXPECT_FALSE(suggestedColorsForPurpose(QStringLiteral("Background"), false).has_value());
    writeResource(dir, kGood);
    // Only the file has appeared since the failed call; the path was not set again, so this can
    // succeed only by reading anew.
    const std::optional<QVariantList> colors = suggestedColorsForPurpose(QStringLiteral("Background"), false);
    ASSERT_TRUE(colors.has_value());
    EXPECT_EQ(*colors, (QVariantList{QColor(0xFF, 0xF6, 0xB0), QColor(Qt::red)}));
    // Ends the override before the loop below. The temporary file has no Text or AlternateRows
    // entry, so those purposes would fail against it.
    setSuggestedColorsResourcePathForTesting({});

    // The program's own resource gives every purpose a list.
    for (const char* purpose : {"Background", "Text", "Gutter", "AlternateRows", "Margin", "Grid"})
        EXPECT_TRUE(suggestedColorsForPurpose(QString::fromLatin1(purpose), true).has_value()) << purpose;
}

// The white base takes value 0.7 from the tint, while saturation is held to at most 0.25 despite
// the tint's 0.9. The second colour has a tint of alpha 0, so it keeps value 1.0 and its
// saturation drops from 1.0 to 0.25. The tolerances absorb rounding.
TEST(SuggestedColors, SidebarColourTakesTheTintsBrightnessAndLimitsSaturation) {
    const QColor tint = QColor::fromHsvF(0.6f, 0.9f, 0.7f, 1.0f);
    const QColor result = colorForSidebarBackground(Qt::white, tint);
    EXPECT_NEAR(result.valueF(), 0.7, 0.01);
    EXPECT_LE(result.hsvSaturationF(), 0.25f);
    EXPECT_EQ(result.alphaF(), 1.0f);
    const QColor saturated = colorForSidebarBackground(QColor::fromHsvF(0.3f, 1.0f, 1.0f), QColor(0, 0, 0, 0));
    EXPECT_NEAR(saturated.hsvSaturationF(), 0.25, 0.01);
    EXPECT_NEAR(saturated.valueF(), 1.0, 0.01); // a clear tint leaves the brightness
}

TEST(ColorWellPopUpButton, ShowsOneColourMultipleOrNoneAndChoosingTellsTheHandler) {
    VUIColorWellPopUpButton button;
    const QVariantList available{QColor(Qt::yellow), QStringLiteral("Yellow"), QColor(Qt::blue),
                                 QStringLiteral("Blue")};
    button.setAvailableColorsAndNames(available);
    QStringList titles = button.itemTitles();
    // The two blank entries take up positions, so Yellow is item 1, Blue item 2 and "Other..."
    // item 4. The choices further down rely on these numbers.
    EXPECT_EQ(titles, (QStringList{"", "Yellow", "Blue", "", "Other..."}));

    button.setSelectedColors({QColor(Qt::blue)});
    EXPECT_EQ(button.displayedTitle(), QStringLiteral("Blue"));
    button.setSelectedColors({QColor(Qt::blue), QColor(Qt::yellow)});
    EXPECT_EQ(button.displayedTitle(), QStringLiteral("Multiple"));
    EXPECT_FALSE(button.selectedColor().isValid());
    button.setSelectedColors({});
    EXPECT_EQ(button.displayedTitle(), QString());

    QList<QColor> chosen;
    button.setColorsChosenHandler([&](const QList<QColor>& colors) { chosen = colors; });
    button.chooseItem(button.itemAtIndex(1));
    EXPECT_EQ(chosen, QList<QColor>{QColor(Qt::yellow)});
    EXPECT_EQ(button.displayedTitle(), QStringLiteral("Yellow"));

    // "Other..." opens the one shared dialog; a colour picked there is chosen.
    button.chooseItem(button.itemAtIndex(4));
    QColorDialog* dialog = VUIColorWellPopUpButton::sharedColorDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->currentColor(), QColor(Qt::yellow));
    // Setting the dialog's colour acts as a pick by the user. The handler hears it at once, while
    // the dialog is still open.
    dialog->setCurrentColor(QColor(10, 20, 30));
    EXPECT_EQ(chosen, QList<QColor>{QColor(10, 20, 30)});
    EXPECT_EQ(dialog, VUIColorWellPopUpButton::sharedColorDialog());
    // The dialog is shared and not tied to this button, so it is hidden here to keep it from
    // staying open during later tests.
    dialog->hide();
}
