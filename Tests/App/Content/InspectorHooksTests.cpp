/*
 * Exercises inspector controllers directly on model objects, without opening a document window.
 * One group builds a tree from a pop-up column's member list and adds members through it; the
 * tests call arrangeTree after changing the list directly. Another asks whether a heading, or a
 * prefix and suffix pair, is used by some or by all of a set of styles. The last follows style
 * selections from the styles tab into its palette and back out through a listener. The heading and
 * palette tests share a fixture whose style context is passed to each style they make.
 */
#include "App/Inspectors/TLEnumerationTreeController.h"
#include "App/Inspectors/TLHeadingController.h"
#include "App/Inspectors/TLStylesViewController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// --- Pop-up list tree controller

class EnumerationTreeControllerTest : public ::testing::Test {
public:
    EnumerationTreeControllerTest()
        : outline(nullptr) { // set-up edits, nothing to undo
        column = TLColumn::create(TLEnumerationColumnType::shared(), outline.baseSchema(), "pick");
        outline.baseSchema()->addColumn(column);
        // A plain pointer to the list inside the column; the column member keeps it valid for the
        // whole test.
        list = column->enumeration();
        for (const char* name : {"Red", "Green", "Blue"})
            list->addMemberWithName(name);
    }
    static QStringList names(const TLEnumerationTreeController& controller) {
        QStringList result;
        for (const auto& member : controller.arrangedMembers())
            result << member->name();
        return result;
    }

    // Declared before the column and so destroyed after it, since the column was created with this
    // outline's schema.
    TLOutline outline;
    TLColumn::Ptr column;
    TLEnumeration* list = nullptr;
};

TEST_F(EnumerationTreeControllerTest, RootChildrenAreTheMembersByRank) {
    TLEnumerationTreeController controller(list);
    EXPECT_EQ(controller.enumeration(), list);
    EXPECT_EQ(names(controller), (QStringList{"Red", "Green", "Blue"}));

    // Moving Blue to index 0 turns Red, Green, Blue into Blue, Red, Green. The controller is told
    // to arrange again before its tree is read.
    list->moveMembers({list->memberForString("Blue")}, 0);
    controller.arrangeTree();
    EXPECT_EQ(names(controller), (QStringList{"Blue", "Red", "Green"}));
    EXPECT_EQ(controller.rootNode()->childAtIndex(0)->countOfChildren(), 0); // a flat list
}

TEST_F(EnumerationTreeControllerTest, AddingALeafUnderTheRootAddsAnUntitledMemberAtTheIndex) {
    TLEnumerationTreeController controller(list);
    // Asked for before the add: once the new member has taken this name, the list may propose a
    // different one.
    const QString expectedName = list->copyUntitledNameForNewMember();
    // The location is a parent node and an index. Index 1 puts the member between Red and Green,
    // which an append would not.
    const QVariant added = controller.addLeafObjectAtLocation({controller.rootNode(), 1});
    const auto member = added.value<TLEnumerationMemberPtr>();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->name(), expectedName);
    EXPECT_EQ(names(controller), (QStringList{"Red", expectedName, "Green", "Blue"}));

    // Below a member there is no place for one.
    TLTreeNode* red = controller.rootNode()->childAtIndex(0);
    // A refusal is an invalid variant and leaves the list alone: it still has four members, the
    // first three and the one added above.
    EXPECT_FALSE(controller.addLeafObjectAtLocation({red, 0}).isValid());
    EXPECT_EQ(list->countOfMembers(), 4);
}

TEST_F(EnumerationTreeControllerTest, NoContentGivesAnEmptyTree) {
    // Without a list there is still a root node, so callers can count its children and get 0.
    TLEnumerationTreeController controller;
    controller.arrangeTree();
    EXPECT_EQ(controller.rootNode()->countOfChildren(), 0);
    EXPECT_FALSE(controller.addLeafObjectAtLocation({controller.rootNode(), 0}).isValid());
    // Setting the content arranges the tree by itself; the three members appear without a call to
    // arrangeTree.
    controller.setContent(QVariant::fromValue(list));
    EXPECT_EQ(controller.rootNode()->countOfChildren(), 3);
}

TEST_F(EnumerationTreeControllerTest, KeepsAListWhoseColumnLeftTheModel) {
    // Never added to the schema, so this pointer is the test's only hold on the column. After the
    // reset the list survives only if the controller shares ownership of it.
    auto loose = TLColumn::create(TLEnumerationColumnType::shared(), outline.baseSchema(), "loose");
    loose->enumeration()->addMemberWithName("Only");
    TLEnumerationTreeController controller(loose->enumeration());
    loose.reset(); // the controller (a pop-up cell's completion source) outlives every other holder
    controller.arrangeTree();
    EXPECT_EQ(names(controller), QStringList{"Only"});
}

// --- Heading and prefix/suffix checks

class HeadingControllerTest : public ::testing::Test {
public:
    std::shared_ptr<VSStyle> style(const QString& type, bool lowercase, const QVariant& prefix = {},
                                   const QVariant& suffix = {}) {
        auto made = VSStyle::create(context);
        made->setValue(type, TLHeading::typeStyleAttribute(), false);
        made->setValue(lowercase, TLHeading::lowerCaseStyleAttribute(), false);
        // An invalid variant means that the attribute is not set at all, which gives a style
        // without a prefix or suffix of its own.
        if (prefix.isValid())
            made->setValue(prefix, TLHeading::prefixStyleAttribute(), false);
        if (suffix.isValid())
            made->setValue(suffix, TLHeading::suffixStyleAttribute(), false);
        return made;
    }
    TLHeadingController::HeadingPtr lettersOf(bool lowercase) {
        // Searches the registered headings, so the tests need no fixed identifier. Headings
        // without a lowercase form are passed over, and null comes back if none fits.
        for (const auto& heading : TLHeadingController::headings())
            if (heading->supportsLowercase() && heading->isLowercase() == lowercase)
                return heading;
        return nullptr;
    }

    std::shared_ptr<VSStyleContext> context = VSStyleContext::create();
};

TEST_F(HeadingControllerTest, HeadingForTypeMatchesTheCase) {
    const auto lower = lettersOf(true);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(TLHeadingController::headingForType(lower->identifier(), true), lower);
    // The identifier alone does not pick a heading: asking for the same type in the other case
    // must not return the lowercase one.
    EXPECT_NE(TLHeadingController::headingForType(lower->identifier(), false), lower);
    EXPECT_EQ(TLHeadingController::headingForType("no-such-type", false), nullptr);
    EXPECT_EQ(TLHeadingController::headingForType(QString(), false), nullptr);
}

TEST_F(HeadingControllerTest, HeadingUseAcrossStyles) {
    const auto lower = lettersOf(true);
    const QString type = lower->identifier();
    struct Case {
        const char* name;
        VSStyleList styles;
        bool utilized;
        bool only;
    };
    // The first flag is true if at least one style matches, the second if all do. Type and case
    // both count, so a lowercase and an uppercase style give true and false. An empty list gives
    // false for both.
    const Case cases[] = {
        {"none", {}, false, false},
        {"all", {style(type, true), style(type, true)}, true, true},
        {"some", {style(type, true), style(type, false)}, true, false},
        {"other case", {style(type, false)}, false, false},
        {"unknown type", {style("no-such-type", true)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unwritten.
        bool only = !c.only;
        EXPECT_EQ(TLHeadingController::headingIsUtilizedByStyles(lower.get(), c.styles, &only), c.utilized);
        EXPECT_EQ(only, c.only);
    }
}

TEST_F(HeadingControllerTest, PrefixSuffixPairUseAcrossStyles) {
    // A pair lists only the parts it has. The empty map therefore stands for neither prefix nor
    // suffix and matches the plain styles below, but not the dotted ones.
    const QVariantMap dot{{"suffix", "."}};
    const QVariantMap empty;
    const auto plain = [&] { return style("none", false); };
    const auto dotted = [&] { return style("none", false, {}, "."); };
    struct Case {
        const char* name;
        QVariantMap pair;
        VSStyleList styles;
        bool utilized;
        bool only;
    };
    // Both parts have to agree. In the parenthesised case the first style has "(" and ")" and
    // matches, while the dotted one does not, so the pair is used but not by all.
    const Case cases[] = {
        {"dot, all dotted", dot, {dotted(), dotted()}, true, true},
        {"dot, mixed", dot, {plain(), dotted()}, true, false},
        {"empty, mixed", empty, {plain(), dotted()}, true, false},
        {"empty, all plain", empty, {plain()}, true, true},
        {"parenthesised", {{"prefix", "("}, {"suffix", ")"}}, {style("none", false, "(", ")"), dotted()}, true, false},
        {"no style", dot, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool only = !c.only;
        EXPECT_EQ(TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles(c.pair, c.styles, &only), c.utilized);
        EXPECT_EQ(only, c.only);
    }
}

// --- Styles tab

class Listener : public TLStylePaletteListener {
public:
    // Keeps each reported selection as its own entry, empty ones included, so a test can count the
    // reports and look at the last.
    void stylePaletteSelectionDidChange(const VSStyleList& styles) override { changes << styles; }
    QList<VSStyleList> changes;
};

TEST_F(HeadingControllerTest, StylesTabPassesSelectionChangesToItsPalette) {
    TLStylesViewController tab;
    TLStylePaletteController* palette = tab.stylePaletteController();
    Listener listener;
    palette->setListener(&listener);
    auto named = VSNamedStyle::create(context, "Heading");
    auto plain = VSStyle::create(context);

    tab.effectiveStyleSelectionChanged({plain});
    EXPECT_EQ(palette->inspectedStyles(), VSStyleList{plain});

    palette->setSelectedStyles({named});
    tab.clearSelectedStyles();
    EXPECT_TRUE(palette->selectedStyles().isEmpty());
    // One report for selecting the named style and one for clearing it. The earlier change of
    // inspected styles left the palette's selection empty and reported nothing.
    ASSERT_EQ(listener.changes.size(), 2);
    EXPECT_TRUE(listener.changes.last().isEmpty());

    // While the palette commits an outline edit, the change that edit causes keeps a named-style selection.
    palette->setSelectedStyles({named});
    // The flag covers a single change: the next one keeps the selection and resets the flag.
    palette->setIsCommittingEditing(true);
    tab.effectiveStyleSelectionChanged({named});
    EXPECT_EQ(palette->selectedStyles(), VSStyleList{named});
    EXPECT_FALSE(palette->isCommittingEditing());
    // With the flag used up, an ordinary change of the outline's selection drops the named style
    // again.
    tab.effectiveStyleSelectionChanged({plain});
    EXPECT_TRUE(palette->selectedStyles().isEmpty());
}

} // namespace
