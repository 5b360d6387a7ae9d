#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItemCopyPlaceholder.h"
#include "Frameworks/TLModel/TLItemLocation.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

namespace {

class Row : public ModelFixture {
public:
    void SetUp() override { build({{0, "a"}, {1, "a1"}, {1, "a2"}, {0, "b"}, {1, "b1"}, {0, "c"}}); }

    // Numbers rows of one level through the level style, as the row inspector does.
    void number(int depth, const QString& type, bool lowercase = false, const QString& suffix = {},
                bool continues = false) {
        auto style = outline.levelStyleForDepth(depth);
        style->setValue(type, TLHeading::typeStyleAttribute(), false);
        style->setValue(lowercase, TLHeading::lowerCaseStyleAttribute(), false);
        style->setValue(suffix, TLHeading::suffixStyleAttribute(), false);
        style->setValue(continues, TLHeading::continuesAcrossParentsStyleAttribute(), false);
    }
    QString headings() {
        QStringList list;
        for (TLItem* item : outline.allItems())
            list << item->heading();
        return list.join(u'|');
    }
};

TEST_F(Row, HeadingsNumberRowsByTheirLevelStyle) {
    EXPECT_EQ(headings(), "|||||");
    number(1, "roman", false, ".");
    number(2, "alphabetic", true, ")");
    EXPECT_EQ(headings(), "I.|a)|b)|II.|a)|III.");
    number(2, "alphabetic", true, ")", true);
    EXPECT_EQ(headings(), "I.|a)|b)|II.|c)|III.");
    number(1, "numeric");
    number(2, "legal");
    EXPECT_EQ(headings(), "1|1.1|1.2|2|2.1|3");
    // A row's own style wins over its level.
    find("b")->style()->setValue("none", TLHeading::typeStyleAttribute(), false);
    EXPECT_EQ(find("b")->heading(), "");
    // Moving a row to another level makes it take that level's numbering.
    step([&] { find("a")->moveExistingItem(find("c"), 0); });
    EXPECT_EQ(find("c")->heading(), "1.1");
}

TEST(TLHeading, TypesAndSamples) {
    QStringList samples;
    for (const auto& heading : TLHeading::availableHeadings())
        samples << heading->sampleString();
    EXPECT_EQ(samples, QStringList({"", "1, 2, 3", "A, B, C", "a, b, c", "I, II, III", "i, ii, iii", "1, 2, 3"}));
    EXPECT_TRUE(TLHeading::availableHeadingForIdentifier("roman", true)->isLowercase());
    EXPECT_FALSE(TLHeading::availableHeadingForIdentifier("numeric", true)->isLowercase());
    EXPECT_EQ(TLHeading::availableHeadingForIdentifier("bogus", false), nullptr);
    EXPECT_EQ(TLHeading::availableHeadingForIdentifier("alphabetic", false)->stringForNumber(28, {}), "BB");
    EXPECT_EQ(TLHeading::availableHeadingForIdentifier("roman", false)->stringForNumber(1994, {}), "MCMXCIV");
}

TEST_F(Row, CopiesAreDeepAndIndependent) {
    TLItem* a = find("a");
    step([&] { a->setValue(text("note"), schema()->noteColumn()); });
    a->style()->setValue(true, VSStyleAttribute::fontItalic(), false);
    TLItem::Ptr copy = a->copy();
    EXPECT_EQ(describe(copy.get()), "a1 a2");
    EXPECT_NE(copy->identifier(), a->identifier());
    EXPECT_FALSE(copy->isInOutline());
    EXPECT_EQ(copy->style()->valueForAttribute(VSStyleAttribute::fontItalic()).toBool(), true);
    // Editing the copy's rich text leaves the original's alone.
    copy->valueForNoteColumn().value<TLTextStoragePtr>()->replaceCharacters(kit::TextRange(0, 4), "changed");
    EXPECT_EQ(TLColumnType::plainString(a->valueForNoteColumn()), "note");
    step([&] { root()->appendChildItem(copy); });
    EXPECT_EQ(tree(), "a(a1 a2) b(b1) c a(a1 a2)");
    EXPECT_EQ(outline.itemCount(), 9);
}

TEST_F(Row, CopyPlaceholderCarriesExpansionToTheNewRows) {
    TLEditorState source, destination;
    source.setItemWithIDExpanded(find("a")->identifier(), true);
    TLItemCopyPlaceholder placeholder(find("a"), &source);
    step([&] { find("a")->deleteFromParent(); }); // the placeholder does not depend on the original
    auto first = placeholder.copyWithDestination(&destination);
    auto second = placeholder.copyWithDestination(&destination);
    EXPECT_NE(first->identifier(), second->identifier());
    EXPECT_TRUE(destination.itemWithIDExpanded(first->identifier()));
    EXPECT_FALSE(destination.itemWithIDExpanded(first->childAtIndex(0)->identifier()));
    EXPECT_EQ(describe(second.get()), "a1 a2");
}

TEST_F(Row, CleanupAfterImportDropsOnlyEmptyStylesNothingElseUses) {
    find("a1")->style();                      // empty and unused: dropped
    const auto held = find("b")->style();     // empty, but held (as an inspector or an undo step holds it)
    const auto cell = find("c")->newStyleForValueInColumn(schema()->outlineColumn()); // a cell cascades to it
    find("a")->style()->setValue(true, VSStyleAttribute::fontItalic(), false);         // holds a value
    // A row whose style was made at one depth, then placed deeper.
    auto moved = TLItem::create(schema());
    moved->style()->setValue(true, VSStyleAttribute::fontItalic(), false);
    find("a1")->importerAppendChildItem(moved);

    root()->recursivelyCleanupStylesAfterImport();
    EXPECT_FALSE(find("a1")->hasStyle());
    EXPECT_EQ(find("b")->style(), held);
    EXPECT_EQ(cell->cascadeStyles().first(), find("c")->style());
    EXPECT_TRUE(find("a")->hasStyle());
    EXPECT_EQ(moved->style()->cascadeStyles(), outline.cascadeStylesForItemAtDepth(3));
    EXPECT_EQ(outline.cascadeStylesForItemAtDepth(3).first(), outline.levelStyleForDepth(3));
}

TEST_F(Row, LocationsAndEmptiness) {
    TLItemLocation location(find("b")->shared_from_this(), 5);
    EXPECT_EQ(location.effectiveChildIndex(), 1);
    EXPECT_EQ(location.resolvedItem(), nullptr);
    EXPECT_EQ(TLItemLocation(find("b")->shared_from_this(), 0).resolvedItem(), find("b1"));
    TLColumn* topic = schema()->outlineColumn();
    TLItem* blank = nullptr;
    step([&] { blank = root()->makeChildAtIndex(0); });
    EXPECT_TRUE(blank->isEmptyEnoughToDeleteInColumn(topic));
    step([&] { blank->setValue(text("n"), schema()->noteColumn()); });
    EXPECT_FALSE(blank->isEmptyEnoughToDeleteInColumn(topic)); // a note keeps it
    EXPECT_FALSE(find("a")->recursiveIsEmptyEnoughToDeleteInColumn(topic));
    EXPECT_TRUE(root()->recursiveIsEmptyEnoughToDeleteInColumn(schema()->statusColumn()));
}

} // namespace

// A tree far deeper than the stack has room for levels (what a damaged file leaves when reading stops part-way) is
// taken apart without one destructor per level; a row held elsewhere (an undo step) keeps its children.
TEST_F(ModelFixture, DeepRowTreesAreReleasedWithoutRecursion) {
    // Built from the leaf up: each new row is a parent with no ancestors to check.
    TLItem::Ptr top = TLItem::create(schema());
    TLItem::Ptr held;
    for (int level = 0; level < 300000; ++level) {
        TLItem::Ptr parent = TLItem::create(schema());
        parent->importerAppendChildItem(top);
        top = parent;
        if (level == 10)
            held = top;
    }
    top.reset();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->parent(), nullptr);
    ASSERT_EQ(held->countOfChildren(), 1);
    EXPECT_EQ(held->childAtIndex(0)->parent(), held.get());
}
