/*
 * Tests styles that look up values through one another, mostly with a fixture in which a row style
 * inherits from a named style and then falls back to level, column and base styles. These share a
 * context that supplies the undo manager. A typical test changes one style, reads the resolved
 * value from the row, then undoes the change and reads again. Undoable edits go through step(),
 * because the fixture switches off automatic grouping. Listeners, owners, the list of named styles
 * and loading are tested on the same base.
 */
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskStyle/VSStyleOwner.h"
#include "Platform/Foundation/UndoManager.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

using A = VSStyleAttribute;

// One undoable user action.
template <typename F>
void step(kit::UndoManager& undo, F&& f) {
    // Whatever f changes becomes one group, so a single undo() reverts it even when several styles
    // are touched. A group in which nothing changed is expected to leave no step.
    undo.beginUndoGrouping();
    f();
    undo.endUndoGrouping();
}

// The styles of one row in an outline: row style -> named style, then level, column and base styles.
struct Outline {
    // Declared first, so it is destroyed last: the context is given its address. The context in
    // turn comes before the styles because their initialisers use it.
    kit::UndoManager undo;
    std::shared_ptr<VSStyleContext> context = VSStyleContext::create();
    std::shared_ptr<VSStyle> base = VSStyle::create(context);
    std::shared_ptr<VSStyle> column = VSStyle::create(context);
    std::shared_ptr<VSStyle> level = VSStyle::create(context);
    std::shared_ptr<VSNamedStyle> named = VSNamedStyle::create(context, QStringLiteral("Highlight"));
    std::shared_ptr<VSStyle> row = VSStyle::create(context);

    Outline() {
        // No event loop runs here to close a group, so step() opens and closes them itself.
        undo.setGroupsByEvent(false);
        // The order is from most to least specific: level is asked before column, and column
        // before base.
        row->setCascadeStyles({level, column, base});
        row->addInheritedStyle(named);
        // Attached last, so the arrangement made above is not recorded and a test starts with
        // nothing to undo.
        context->setUndoManager(&undo);
    }
};

// Writes notifications as "will key" or "did key", with "*" when the change names no attribute.
struct Recorder : VSStyleListener {
    QStringList events;
    void styleWillChange(VSStyle*, const VSStyleChange& c) override {
        events << QStringLiteral("will %1").arg(c.attribute ? c.attribute->key() : QStringLiteral("*"));
    }
    void styleDidChange(VSStyle*, const VSStyleChange& c) override {
        events << QStringLiteral("did %1").arg(c.attribute ? c.attribute->key() : QStringLiteral("*"));
    }
};

} // namespace

TEST(VSStyleCascade, ResolvesFromEachLevelAndUndoRestores) {
    Outline o;
    EXPECT_EQ(o.row->valueForAttribute(A::fontSize()).toDouble(), A::fontSize()->defaultValue().toDouble());

    // From the least to the most specific level: each one set wins over those before it.
    struct Level {
        const char* name;
        VSStyle* style;
        double size;
    };
    // The order matters: going from weak to strong, every new value shows at once on the row,
    // while the reverse order would hide the later ones. The sizes differ so that the value tells
    // which level it came from.
    const Level levels[] = {{"base", o.base.get(), 10},
                            {"column", o.column.get(), 11},
                            {"level", o.level.get(), 12},
                            {"named", o.named.get(), 13},
                            {"local", o.row.get(), 14}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        step(o.undo, [&] { EXPECT_TRUE(level.style->setValue(level.size, A::fontSize(), true)); });
        EXPECT_EQ(o.row->valueForAttribute(A::fontSize()).toDouble(), level.size);
        EXPECT_EQ(o.row->styleDefiningAttribute(A::fontSize()), level.style);
    }
    // Leaves out the row's own 14 and gives the 13 of the named style, the next in line.
    EXPECT_EQ(o.row->inheritedValueForAttribute(A::fontSize()).toDouble(), 13);

    // Undo peels the levels off again, most specific first; redo puts them back.
    for (int i = int(std::size(levels)) - 1; i >= 0; --i) {
        o.undo.undo();
        // Undoing the row's 14 leaves 13, and so on down; once base is undone as well, only the
        // attribute's default remains.
        const double expected = i > 0 ? levels[i - 1].size : A::fontSize()->defaultValue().toDouble();
        EXPECT_EQ(o.row->valueForAttribute(A::fontSize()).toDouble(), expected) << levels[i].name;
        EXPECT_FALSE(levels[i].style->hasLocalValueForAttribute(A::fontSize()));
    }
    o.undo.redo();
    o.undo.redo();
    // The two redo steps bring back base (10) and then column (11), and column is the more
    // specific.
    EXPECT_EQ(o.row->valueForAttribute(A::fontSize()).toDouble(), 11);
}

TEST(VSStyleCascade, NullRemovesOwnValueAndNonExplicitChangesAreNotUndoable) {
    Outline o;
    // The last argument says whether this is an explicit edit. With false the value is set but no
    // undo step is recorded.
    o.level->setValue(QColor(Qt::red), A::fontFillColor(), false);
    EXPECT_FALSE(o.undo.canUndo());
    step(o.undo, [&] { o.row->setValue(QColor(Qt::blue), A::fontFillColor(), true); });
    EXPECT_EQ(o.row->valueForAttribute(A::fontFillColor()).value<QColor>(), QColor(Qt::blue));

    // An invalid QVariant removes the row's own blue, so the lookup falls through to the red set
    // on level. Undo brings the blue back as the row's own value.
    step(o.undo, [&] { o.row->setValue(QVariant(), A::fontFillColor(), true); });
    EXPECT_FALSE(o.row->hasLocallyDefinedAttributes());
    EXPECT_EQ(o.row->valueForAttribute(A::fontFillColor()).value<QColor>(), QColor(Qt::red));
    o.undo.undo();
    EXPECT_EQ(o.row->localValueForAttribute(A::fontFillColor()).value<QColor>(), QColor(Qt::blue));

    // The same value again is no change and leaves no undo step.
    const int steps = o.undo.undoStepCount();
    step(o.undo, [&] { o.row->setValue(QColor(Qt::blue), A::fontFillColor(), true); });
    EXPECT_EQ(o.undo.undoStepCount(), steps);
}

TEST(VSStyleCascade, WrongValuesAreRefusedAndChangeNothing) {
    Outline o;
    struct Case {
        const VSStyleAttribute* attribute;
        QVariant value;
    };
    // Wrong types, an invalid colour inside a variant of the right type, an enumeration name and a
    // number that are not in the table, and a null attribute.
    const Case cases[] = {
        {A::fontSize(), QStringLiteral("big")},        {A::fontFillColor(), 12}, {A::fontFillColor(), QColor()},
        {A::underlineStyle(), QStringLiteral("wavy")}, {A::underlineStyle(), 7}, {nullptr, 1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(o.row->setValue(c.value, c.attribute, true)) << c.value.toString().toStdString();
    }
    EXPECT_FALSE(o.row->setValueForAttributeKey(1, QStringLiteral("no/such-key"), true));
    EXPECT_FALSE(o.row->hasLocallyDefinedAttributes());
    EXPECT_FALSE(o.undo.canUndo());
    // Enumerations accept a name or a number and store the name.
    EXPECT_TRUE(o.row->setValue(A::UnderlineDouble, A::underlineStyle(), false));
    // The number passed in is stored as its name, so code that reads the own value directly must
    // expect a string.
    EXPECT_EQ(o.row->localValueForAttribute(A::underlineStyle()).toString(), QStringLiteral("double"));
}

TEST(VSStyleInheritance, AddRemoveWithUndoAndCyclesRefused) {
    Outline o;
    auto other = VSNamedStyle::create(o.context, QStringLiteral("Quote"));
    o.named->setValue(true, A::fontItalic(), false);
    other->setValue(false, A::fontItalic(), false);

    step(o.undo, [&] { EXPECT_TRUE(o.row->addInheritedStyle(other)); });
    // A newly added style goes to the front, so its false hides the true of the older named style.
    EXPECT_EQ(o.row->inheritedStyles(), (VSStyleList{other, o.named})); // the newest wins
    EXPECT_FALSE(o.row->valueForAttribute(A::fontItalic()).toBool());
    // Influence counts inherited styles and cascade styles alike, and runs one way: base affects
    // the row, not the reverse.
    EXPECT_TRUE(o.row->isInfluencedByStyle(other.get()));
    EXPECT_TRUE(o.row->isInfluencedByStyle(o.base.get()));
    EXPECT_FALSE(o.base->isInfluencedByStyle(o.row.get()));

    o.undo.undo();
    EXPECT_FALSE(o.row->isInfluencedByStyle(other.get()));
    EXPECT_TRUE(o.row->valueForAttribute(A::fontItalic()).toBool());

    step(o.undo, [&] { EXPECT_TRUE(o.row->removeInheritedStyle(o.named)); });
    // The other style was undone and the named one removed, so nothing sets italic and the default
    // applies.
    EXPECT_FALSE(o.row->valueForAttribute(A::fontItalic()).toBool());
    o.undo.undo();
    EXPECT_TRUE(o.row->isInfluencedByStyle(o.named.get()));

    // Nothing may inherit from a style that depends on it, nor twice from one style.
    EXPECT_FALSE(o.named->addInheritedStyle(o.row));
    EXPECT_FALSE(o.row->addInheritedStyle(o.named));
    EXPECT_FALSE(o.row->addInheritedStyle(o.row));
    // A cascade could close the same circle, since the row falls back to base. The call reports
    // nothing here, so the refusal shows in the list staying empty.
    o.base->setCascadeStyles({o.row});
    EXPECT_TRUE(o.base->cascadeStyles().isEmpty());
}

TEST(VSStyleInheritance, SetStyleAndResetAreUndoable) {
    Outline o;
    o.row->setValue(20.0, A::fontSize(), false);
    auto source = VSStyle::create(o.context);
    source->setValue(QStringLiteral("center"), A::paragraphAlignment(), false);

    // Replaces the row's own values and its inherited styles together: the size 20 and the named
    // style go, and only the source's alignment remains. One undo must bring back both.
    step(o.undo, [&] { o.row->setStyle(*source); });
    EXPECT_EQ(o.row->copyLocallyDefinedAttributes(),
              (VSAttributeValues{{A::paragraphAlignment()->key(), QStringLiteral("center")}}));
    EXPECT_TRUE(o.row->inheritedStyles().isEmpty());
    o.undo.undo();
    EXPECT_EQ(o.row->localValueForAttribute(A::fontSize()).toDouble(), 20);
    EXPECT_EQ(o.row->inheritedStyles(), VSStyleList{o.named});

    step(o.undo, [&] { o.row->removeLocallyDefinedAttributesAndInheritedNamedStyles(); });
    EXPECT_FALSE(o.row->hasLocallyDefinedAttributes());
    EXPECT_TRUE(o.row->inheritedStyles().isEmpty());
    EXPECT_EQ(o.row->cascadeStyles().size(), 3); // the owner's arrangement stays
    o.undo.undo();
    EXPECT_EQ(o.row->localValueForAttribute(A::fontSize()).toDouble(), 20);

    // A copy (initWithStyle:) resolves like the original but changes apart from it.
    auto copy = VSStyle::createWithStyle(*o.row);
    copy->setValue(QColor(Qt::white), A::fontFillColor(), false);
    EXPECT_EQ(copy->valueForAttribute(A::fontSize()).toDouble(), 20);
    EXPECT_FALSE(o.row->hasLocalValueForAttribute(A::fontFillColor()));
}

TEST(VSStyleListeners, ToldBeforeAndAfterIncludingUndo) {
    Outline o;
    Recorder onRow, onContext;
    o.row->addListener(&onRow);
    o.context->addListener(&onContext);
    // Undo changes the value too, so it sends its own pair of notifications: two for the edit and
    // two for the undo, to the style's listener and the context's alike.
    step(o.undo, [&] { o.row->setValue(9, A::fontWeight(), true); });
    o.undo.undo();
    const QStringList expected{"will font/weight", "did font/weight", "will font/weight", "did font/weight"};
    EXPECT_EQ(onRow.events, expected);
    EXPECT_EQ(onContext.events, expected);
    // The recorders are declared after the fixture and so are destroyed before it. Removing them
    // keeps the style and the context from holding pointers to objects that are gone.
    o.row->removeListener(&onRow);
    o.context->removeListener(&onContext);
    o.row->setValue(5, A::fontWeight(), false);
    EXPECT_EQ(onRow.events.size(), 4);
}

TEST(VSStyleClassOperations, ValuesAcrossStylesAndEnumWrites) {
    Outline o;
    auto second = VSStyle::create(o.context);
    second->setCascadeStyles({o.base});
    o.row->setValue(QStringLiteral("right"), A::paragraphAlignment(), false);
    // The row is listed twice to show that results hold distinct values in the order first met:
    // right from the row, then natural from the second style, which has no alignment set.
    const VSStyleList styles{o.row, second, o.row};

    EXPECT_EQ(VSStyle::enumValuesForAttribute(A::paragraphAlignment(), styles),
              (QList<int>{A::AlignRight, A::AlignNatural}));
    // No style here sets a size, so they resolve to the same default and give one value.
    EXPECT_EQ(VSStyle::valuesForAttribute(A::fontSize(), styles).size(), 1);
    EXPECT_TRUE(VSStyle::valuesForAttribute(A::fontSize(), {}).isEmpty());

    step(o.undo, [&] { VSStyle::changeAlignment({o.row, second}, A::AlignCenter); });
    EXPECT_EQ(VSStyle::enumValuesForAttribute(A::paragraphAlignment(), styles), QList<int>{A::AlignCenter});
    o.undo.undo(); // one step undoes both styles
    EXPECT_EQ(VSStyle::enumValuesForAttribute(A::paragraphAlignment(), styles),
              (QList<int>{A::AlignRight, A::AlignNatural}));

    // A number outside the table removes the own values.
    step(o.undo, [&] { VSStyle::setEnumValue(77, A::paragraphAlignment(), {o.row}, true); });
    EXPECT_FALSE(o.row->hasLocalValueForAttribute(A::paragraphAlignment()));
}

TEST(VSStyleOwnership, OwnerDecidesEditabilityAndUndoManager) {
    struct Owner : VSStyleOwner {
        kit::UndoManager* manager = nullptr;
        bool editable = true;
        kit::UndoManager* undoManagerForStyle(const VSStyle*) const override { return manager; }
        bool isStyleEditable(const VSStyle*) const override { return editable; }
    };
    Outline o;
    // Separate from the fixture's manager, so comparing pointers shows whether the owner or the
    // context supplied it.
    kit::UndoManager own;
    own.setGroupsByEvent(false);
    Owner owner;
    owner.manager = &own;
    auto style = VSStyle::create(o.context, &owner);
    EXPECT_EQ(style->undoManagerIfUndoIsEnabled(), &own);
    owner.manager = nullptr; // a display-only style: not undoable
    EXPECT_EQ(style->undoManagerIfUndoIsEnabled(), nullptr);
    // Without an owner the style uses the context's manager. An owner that returns null, as just
    // above, does not fall back to it.
    EXPECT_EQ(VSStyle::create(o.context)->undoManagerIfUndoIsEnabled(), &o.undo);
    owner.manager = &own;
    // Switching undo off in the context overrides the owner, even though it offers a manager
    // again.
    o.context->setUndoEnabled(false);
    EXPECT_EQ(style->undoManagerIfUndoIsEnabled(), nullptr);
    owner.editable = false;
    EXPECT_FALSE(style->isEditable());
    EXPECT_EQ(dynamic_cast<Owner*>(style->owner()), &owner);
}

TEST(VSNamedStyles, ListEditsUndoAndIdentifiers) {
    Outline o;
    VSNamedStyleList& list = o.context->namedStyleList();
    auto heading = VSNamedStyle::create(o.context, QStringLiteral("Heading"), QStringLiteral("h1"));
    auto twin = VSNamedStyle::create(o.context, QStringLiteral("Heading 2"), QStringLiteral("h1"));
    EXPECT_EQ(heading->identifier(), QStringLiteral("h1"));
    EXPECT_NE(twin->identifier(), QStringLiteral("h1")); // a taken identifier is replaced
    // The first holder keeps the identifier: the registry still leads to heading after twin asked
    // for the same one.
    EXPECT_EQ(o.context->identifierRegistry().objectForIdentifier(QStringLiteral("h1")), heading.get());

    step(o.undo, [&] {
        list.appendStyle(o.named);
        list.appendStyle(heading);
        list.appendStyle(twin);
    });
    // Refused because the style is already listed. The next insertion is refused because position
    // 9 lies past the end of a list of three.
    EXPECT_FALSE(list.appendStyle(heading));
    EXPECT_FALSE(list.insertStyle(VSNamedStyle::create(o.context, QStringLiteral("x")), 9));
    EXPECT_EQ(list.styleWithName(QStringLiteral("Heading")), heading);
    EXPECT_EQ(list.styleWithIdentifier(twin->identifier()), twin);

    // Moves the last style to the front: named, heading, twin becomes twin, named, heading.
    // Removing position 1 then takes out named and leaves two.
    step(o.undo, [&] { list.moveStyle(2, 0); });
    EXPECT_EQ(list.styleAtIndex(0), twin);
    step(o.undo, [&] { list.removeStyleAtIndex(1); });
    EXPECT_EQ(list.count(), 2);
    o.undo.undo();
    o.undo.undo();
    EXPECT_EQ(list.styles(), (QList<std::shared_ptr<VSNamedStyle>>{o.named, heading, twin}));
    // The three appends were made in one step, so this single undo empties the list.
    o.undo.undo();
    EXPECT_EQ(list.count(), 0);

    step(o.undo, [&] { heading->setName(QStringLiteral("Title"), &o.undo); });
    o.undo.undo();
    EXPECT_EQ(heading->name(), QStringLiteral("Heading"));

    const QString id = twin->identifier();
    // The list is empty by now, but recorded undo actions may still refer to the style, so they
    // are cleared as well. The lookup then gives null, which shows that the registry does not keep
    // a style alive.
    twin.reset();
    o.undo.removeAllActions();
    EXPECT_EQ(o.context->identifierRegistry().objectForIdentifier(id), nullptr);
}

TEST(VSStyleLoading, BadValuesFromFilesAreNamedAndSkipped) {
    Outline o;
    QStringList rejected;
    // One good entry, one whose text is no colour and one with an unknown key. The good one must
    // be stored although the others fail, and the keys of the refused ones come back through the
    // last argument.
    o.row->setLocallyDefinedAttributes({{A::fontSize()->key(), 15.0},
                                        {A::fontFillColor()->key(), QStringLiteral("not a colour")},
                                        {QStringLiteral("from/a-newer-version"), 1}},
                                       &rejected);
    EXPECT_EQ(rejected, (QStringList{A::fontFillColor()->key(), QStringLiteral("from/a-newer-version")}));
    EXPECT_EQ(o.row->copyLocallyDefinedAttributes(), (VSAttributeValues{{A::fontSize()->key(), 15.0}}));
    EXPECT_FALSE(o.undo.canUndo()); // loading is not an edit
}

TEST(VSNamedStyles, UndoAfterTheContextWentDoesNothing) {
    // Lives outside the inner block, so it outlasts the context and the style created there.
    kit::UndoManager undo;
    undo.setGroupsByEvent(false);
    {
        auto context = VSStyleContext::create();
        context->setUndoManager(&undo);
        step(undo, [&] { context->namedStyleList().appendStyle(VSNamedStyle::create(context, QStringLiteral("A"))); });
    }
    // The recorded step stays when the context goes away. The undo below uses it up without
    // needing the context.
    ASSERT_TRUE(undo.canUndo());
    undo.undo(); // the document's styles are gone; nothing to do, nothing to crash on
    EXPECT_FALSE(undo.canUndo());
}
