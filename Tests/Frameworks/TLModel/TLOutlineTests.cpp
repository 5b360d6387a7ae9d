/*
 * Checks the outline as a whole: the notifications its settings post, filters, find and replace,
 * lookups, supported features, batch observers and column order. Changes mostly run inside the
 * fixture's step(), and posted() wraps them where a test has to count notifications. Several tests
 * then undo and look again, because a change and its undo must both be announced, or because
 * nothing may have been recorded. The last test makes its own outline and undo manager, since it
 * is about which of them goes first.
 */
#include "Tests/Frameworks/TLModel/ModelFixture.h"

#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLUTI.h"

namespace {

class Outline : public ModelFixture {
public:
    // Runs the action while listening for one notification name from this outline only, and
    // returns one entry per notification. An entry is the operation named in the user info, or an
    // empty string if there is none, so the size of the list is the number of posts.
    QStringList posted(const QString& name, const std::function<void()>& action) {
        QStringList seen;
        auto token = center.addObserver(name, &outline, [&](const kit::Notification& n) {
            seen << n.userInfo().value(TLOutlineChangeOperationKey).toString();
        });
        action();
        return seen;
    }
};

TEST_F(Outline, ColoursPostTheirNotificationAndUndo) {
    // Each row holds a notification with its setter and getter, so that the colours all go through
    // the same check.
    const QList<std::tuple<QString, std::function<void(const QColor&)>, std::function<QColor()>>> colours = {
        {TLOutlineAlternateColorDidChangeNotification, [&](const QColor& c) { outline.setAlternateColor(c); },
         [&] { return outline.alternateColor(); }},
        {TLOutlineHorizontalGridColorDidChangeNotification, [&](const QColor& c) { outline.setHorizontalGridColor(c); },
         [&] { return outline.horizontalGridColor(); }},
        {TLOutlineVerticalGridColorDidChangeNotification, [&](const QColor& c) { outline.setVerticalGridColor(c); },
         [&] { return outline.verticalGridColor(); }},
        {TLOutlineMarginColorDidChangeNotification, [&](const QColor& c) { outline.setMarginColor(c); },
         [&] { return outline.marginColor(); }},
    };
    for (const auto& colour : colours) {
        // A named reference for the lambda below: clang 14 cannot capture a structured binding.
        const auto& [name, set, get] = colour;
        const auto& setColour = set;
        SCOPED_TRACE(name.toStdString());
        const QColor before = get();
        // step() runs inside posted(), so a notification sent as the step closes is counted as
        // well. The undo below must post exactly once too, or views would keep showing the old
        // colour.
        EXPECT_EQ(posted(name, [&] { step([&] { setColour(Qt::red); }); }).size(), 1);
        EXPECT_EQ(get(), QColor(Qt::red));
        EXPECT_EQ(posted(name, [&] { undo.undo(); }).size(), 1);
        EXPECT_EQ(get(), before);
    }
}

TEST_F(Outline, AFixedAppearanceIsPostedAndUndoneAsOneChange) {
    EXPECT_TRUE(outline.isAutothemingEnabled()) << "outlines follow the application unless told";
    EXPECT_EQ(posted(TLOutlineAutothemingDidChangeNotification, [&] {
                  // One call changes two values, whether the outline follows the application and
                  // whether it is dark. That must give one notification and one undo step, not one
                  // for each value.
                  step([&] { outline.setAutothemingEnabled(false, true); });
              }).size(),
              1);
    EXPECT_FALSE(outline.isAutothemingEnabled());
    EXPECT_TRUE(outline.autothemingInDarkMode());
    EXPECT_TRUE(posted(TLOutlineAutothemingDidChangeNotification, [&] {
                    // Runs outside step(). As nothing changes, nothing is recorded, and the undo
                    // below takes back the real change made before.
                    outline.setAutothemingEnabled(false, true);
                }).isEmpty()) << "setting what it holds is no change";
    undo.undo();
    EXPECT_TRUE(outline.isAutothemingEnabled());
    EXPECT_FALSE(outline.autothemingInDarkMode());
}

TEST_F(Outline, EditabilityIsObservableAndPosted) {
    int notices = 0;
    // Two channels are watched at once, key-value observation and the notification centre. The
    // single call below has to reach both.
    auto observation =
        kit::observe(&outline, TLOutlineIsEditableBinding, {}, [&](const kit::KeyValueChange&) { ++notices; });
    QVariantMap info;
    auto token = center.addObserver(TLOutlineDidChangeNotification, &outline,
                                    [&](const kit::Notification& n) { info = n.userInfo(); });
    outline.setIsEditable(false);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(info.value(TLOutlineChangeOperationKey).toString(), TLOutlineChangeIsEditable);
    EXPECT_EQ(info.value(TLOutlineIsEditableUserInfoKey).toBool(), false);
    // Rows can still be built in an outline that isn't editable; what changes is the answer a row
    // gives when asked whether its style may be edited.
    build({{0, "a"}});
    EXPECT_FALSE(find("a")->isStyleEditable(nullptr));
}

TEST_F(Outline, FiltersChangeWithoutUndoAndPost) {
    // The empty identifier asks for a new one: the filter must have made its own by the next line.
    auto filter = std::make_shared<TLOutlineFilter>(QString(), "Open", TLPredicate::parse("status == \"unchecked\""));
    EXPECT_FALSE(filter->identifier().isEmpty());
    EXPECT_EQ(posted(TLOutlineFiltersDidChangeNotification, [&] { step([&] { outline.addFilter(filter); }); }).size(),
              1);
    EXPECT_EQ(outline.filterForIdentifier(filter->identifier()), filter);
    // step() wraps the change, so this shows that the filter itself registers nothing, not merely
    // that no group was open.
    EXPECT_FALSE(undo.canUndo());
    step([&] { outline.removeFilter(filter); });
    EXPECT_TRUE(outline.filters().isEmpty());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(Outline, ReplaceAllChangesOnlyTextCellsAndUndoesInOneStep) {
    build({{0, "the cat"}, {1, "Cat and cat"}, {0, "dog"}});
    TLColumn* topic = schema()->outlineColumn();
    step([&] { find("dog")->setValue(text("a cat note"), schema()->noteColumn()); });
    TLFindPattern pattern;
    pattern.findString = "cat";
    pattern.replaceString = "lion";
    int count = 0;
    step([&] {
        // The last argument names a cell to leave alone, here the topic of "the cat". The count of
        // 3 is therefore "Cat" and "cat" in the child row and "cat" in the note; the match ignores
        // case.
        count = outline.replaceAllOfPattern(pattern, outline.allItems(), {topic, schema()->noteColumn()},
                                            {find("the cat"), topic});
    });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(tree(), "the cat(lion and lion) dog");
    EXPECT_EQ(TLColumnType::plainString(find("dog")->valueForNoteColumn()), "a lion note");
    undo.undo();
    EXPECT_EQ(tree(), "the cat(Cat and cat) dog");
    EXPECT_EQ(TLColumnType::plainString(find("dog")->valueForNoteColumn()), "a cat note");

    pattern.regularExpression = true;
    // The two groups catch "Cat" and "cat", and the replacement swaps them around "or", giving
    // "cat or Cat".
    pattern.findString = "(\\w+) and (\\w+)";
    pattern.replaceString = "\\2 or \\1";
    step([&] { outline.replaceAllOfPattern(pattern, outline.allItems(), {topic}); });
    EXPECT_EQ(tree(), "the cat(cat or Cat) dog");
    // A lone parenthesis is no valid regular expression.
    pattern.findString = "(";
    EXPECT_EQ(outline.replaceAllOfPattern(pattern, outline.allItems(), {topic}), 0); // a bad pattern changes nothing
}

TEST_F(Outline, LookupsByIdentifier) {
    build({{0, "a"}, {1, "b"}});
    // The result follows the order asked for, not that of the tree, and unknown identifiers are
    // left out without a gap: b, missing, a gives b, a.
    const QStringList ids{find("b")->identifier(), "missing", find("a")->identifier()};
    const QList<TLItem*> items = outline.itemsForIdentifiers(ids);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], find("b"));
    EXPECT_EQ(items[1], find("a"));
    // The root row isn't counted.
    EXPECT_EQ(outline.itemCount(), 2);
}

TEST_F(Outline, SupportedFeaturesFollowTheFileType) {
    EXPECT_EQ(outline.supportedFeatures()->supportedFeaturesType(), TLOutlineSupportedFeatures::NativeType);
    EXPECT_TRUE(outline.supportedFeatures()->supportsStyling());
    EXPECT_FALSE(outline.supportedFeatures()->supportsOnlyLimitedStyling());
    // Going over to OPML takes away extra columns and styling, but filters stay.
    outline.updateSupportedFeaturesWithNewFileType(TLUTI::opml());
    const auto& features = *outline.supportedFeatures();
    EXPECT_EQ(features.supportedFeaturesType(), TLOutlineSupportedFeatures::OPMLType);
    EXPECT_FALSE(features.supportsMultipleColumns());
    EXPECT_FALSE(features.supportsStyling());
    EXPECT_TRUE(features.supportsFilters());
}

TEST_F(Outline, BatchObserversHearEachOperationOnce) {
    build({{0, "a"}, {0, "b"}, {0, "c"}});
    QList<int> batches;
    const int token =
        outline.addBatchObserver([&](const QList<TLOutlineChange>& changes) { batches << int(changes.size()); });
    step([&] { root()->moveExistingItems({find("c"), find("b")}, 0); });
    EXPECT_EQ(batches, QList<int>({4})); // two removals and two insertions, one batch
    // The token is a plain number, so the observer stays until it is removed by hand. The deletion
    // that follows must no longer reach it.
    outline.removeBatchObserver(token);
    step([&] { find("a")->deleteFromParent(); });
    EXPECT_EQ(batches.size(), 1);
}

TEST_F(Outline, SchemaMakesRanksAndMovesColumnsInAnEditorState) {
    TLEditorState state;
    // Column order is kept in the editor state, so the state needs its default order before
    // columns can be placed relative to others.
    schema()->assignDefaultColumnOrderingWithEditorState(&state);
    TLColumn* a = nullptr;
    TLColumn* b = nullptr;
    step([&] {
        a = schema()->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true,
                                                           schema()->outlineColumn(), &state);
        // The flag chooses the side: true put a after the outline column, false puts b before a.
        // The order is thus Topic, b, a, with b labelled "Column 2" because "Column" was taken.
        b = schema()->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, false, a, &state);
    });
    auto labels = [&] {
        QStringList list;
        for (TLColumn* c : schema()->columnsSortedByRankInEditorState(&state, false))
            list << c->label();
        return list;
    };
    EXPECT_EQ(labels(), QStringList({"Topic", "Column 2", "Column"}));
    // Moves the outline column behind a. The undo must bring the order back even though it lives
    // in the editor state and not in the schema.
    step([&] { schema()->moveColumns({schema()->outlineColumn()}, true, a, &state); });
    EXPECT_EQ(labels(), QStringList({"Column 2", "Column", "Topic"}));
    undo.undo();
    EXPECT_EQ(labels(), QStringList({"Topic", "Column 2", "Column"}));
    // The outline and note columns are fixed parts of a schema; only added ones can go.
    EXPECT_FALSE(schema()->canRemoveColumn(schema()->outlineColumn()));
    EXPECT_FALSE(schema()->canRemoveColumn(schema()->noteColumn()));
    EXPECT_TRUE(schema()->canRemoveColumn(b));
}

TEST(TLOutlineLifetime, UndoStepsGoWithTheOutline) {
    // Declared outside the inner block so that it outlives the outline. Both its recorded steps
    // and the kept row could otherwise point at an outline that no longer exists.
    kit::UndoManager undo;
    undo.setGroupsByEvent(false);
    TLItem::Ptr kept;
    {
        TLOutline outline(&undo);
        undo.beginUndoGrouping();
        TLItem* row = outline.rootItem()->makeChildAtIndex(0);
        // Takes shared ownership before the deletion, so the row can still be asked after the
        // outline has gone.
        kept = row->shared_from_this();
        row->deleteFromParent();
        undo.endUndoGrouping();
        EXPECT_TRUE(undo.canUndo());
    }
    EXPECT_FALSE(undo.canUndo()); // nothing left that would reach into the gone outline
    EXPECT_FALSE(kept->isInOutline());
}

} // namespace
