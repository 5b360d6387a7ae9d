/*
 * Runs the eight outline-changing actions through the action registry and checks what reaches the
 * model, what happens to the document and which texts each action declares. Tests on the recording
 * fixture swap in a model that only logs its calls, so they check defaults, argument passing and
 * errors. Tests on the plain fixture let the actions edit an open document, then read rows,
 * columns and undo results back. Both fixtures log the notifications posted around adding and
 * deleting into one list, which the recording model can share, so that order can be compared. The
 * last test needs neither document nor model and compares all declared texts with a fixed list.
 */
#include "AppIntentsTestSupport.h"

#include "App/Automation/AppIntentNotification.h"
#include "App/Automation/TLRowChangeAppIntents.h"
#include "App/Automation/TLValueAppIntents.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/VeskUI/VUIPasteSettingViewProvider.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Window.h"
#include "Platform/Text/TextAttributes.h"
#include "Tests/App/Window/BarsTestSupport.h"

namespace {

// The names are spelled out here instead of taken from the header, so a changed string in the
// application code makes the bracketing tests fail.
const QString willName = QStringLiteral("AutomationWillAddOrRemoveOutlineItem");
const QString didName = QStringLiteral("AutomationDidAddOrRemoveOutlineItem");

// Records every call with its arguments; fails with `failure` when one is set.
class RecordingModel : public TLAppIntentModel {
public:
    std::optional<TLRowAppEntity> addChild(const TLOutlineEditorPair&, const std::optional<TLRowAppEntity>& parent,
                                           const kit::AttributedString& topic, int pasteKind,
                                           kit::Error* error) override {
        note("addChild", error);
        parentGiven = parent;
        text = topic.string();
        kind = pasteKind;
        // A refusal needs both halves: note() has filled the error, and the empty result says that
        // no row was made. On success the same fixed row comes back whatever the input was.
        return failure ? std::nullopt : std::optional(row());
    }
    void deleteRowFromOutlineEditorPair(const TLOutlineEditorPair&, const TLRowAppEntity&,
                                        kit::Error* error) override {
        note("delete", error);
    }
    void mutateRichTextInOutlineEditorPair(const TLOutlineEditorPair&, const TLRowAppEntity&,
                                           const std::optional<TLColumnAppEntity>& column,
                                           const kit::AttributedString& value, MutableValueOperation::Enum operation,
                                           int pasteKind, kit::Error* error) override {
        note("mutate", error);
        columnGiven = column;
        text = value.string();
        // The parameter hides the member of the same name, so this-> is needed to store it.
        this->operation = operation;
        kind = pasteKind;
    }
    void setValueForColumnInOutlineEditorPair(const TLOutlineEditorPair&, const TLRowAppEntity&,
                                              const TLColumnAppEntity&, const std::optional<QString>& value,
                                              kit::Error* error) override {
        note("setValue", error);
        valueGiven = value;
    }
    std::optional<QString> getValueForColumnInOutlineEditorPair(const TLOutlineEditorPair&, const TLRowAppEntity&,
                                                                const TLColumnAppEntity&, kit::Error* error) override {
        note("getValue", error);
        // The answer is returned unchanged even when failure is set; the caller has to go by the
        // error that note() assigned.
        return valueToAnswer;
    }
    void addValueToEnumerationInOutlineEditorPair(const TLOutlineEditorPair&, const QString& value,
                                                  const TLEnumerationAppEntity&, PositionRelation relativePosition,
                                                  const std::optional<QString>& relativeToFirstValue,
                                                  kit::Error* error) override {
        note("addValue", error);
        text = value;
        position = relativePosition;
        // Stored as the optional it arrived as, so a test can tell an absent relative value from
        // an empty one.
        valueGiven = relativeToFirstValue;
    }

    // The ids need not belong to a row in the open document, because the overrides above never
    // look their entities up. Tests on the real model build theirs with forItem(), forColumn() and
    // forEnumeration() instead.
    static TLRowAppEntity row() { return TLRowAppEntity({TLRowAppEntity::kind, QStringLiteral("d"), QStringLiteral("r"), {}}); }
    static TLColumnAppEntity column() {
        return TLColumnAppEntity({TLColumnAppEntity::kind, QStringLiteral("d"), QStringLiteral("c"), {}});
    }
    // Carries the same two ids as column(); the kind alone keeps the two entities apart.
    static TLEnumerationAppEntity enumeration() {
        return TLEnumerationAppEntity({TLEnumerationAppEntity::kind, QStringLiteral("d"), QStringLiteral("c"), {}});
    }

    QStringList calls;
    // Stays null unless a test sets it, and then has to point to a list that outlives the calls.
    // With it null, the fixture's list holds notifications only.
    QStringList* events = nullptr; // shared with the notification observer
    // A default-constructed error counts as no failure. It stays in force for later calls until a
    // test assigns {} again.
    kit::Error failure;
    std::optional<TLRowAppEntity> parentGiven;
    std::optional<TLColumnAppEntity> columnGiven;
    std::optional<QString> valueGiven;
    std::optional<QString> valueToAnswer;
    QString text;
    // Starts at -1, a value none of the tests expects, so a call that never arrived cannot pass as
    // a paste kind of 0 or above.
    int kind = -1;
    std::optional<MutableValueOperation::Enum> operation;
    std::optional<PositionRelation> position;

private:
    // The shared entry point of the overrides. The call is logged before the error is assigned, so
    // a test can prove that the model was reached even when it refused.
    void note(const char* call, kit::Error* error) {
        calls.append(QString::fromUtf8(call));
        // Writes the plain word "model" whatever the method, because the bracketing test only
        // compares its place between the two notification names.
        if (events)
            events->append(QStringLiteral("model"));
        if (failure)
            kit::Error::assign(error, failure);
    }
};

kit::ActionValue richText(const QString& text, const kit::TextAttributes& attributes = {}) {
    return kit::ActionValue::richText(kit::AttributedString(text, attributes));
}

// Holds the type as a function pointer, so the description is built when a test calls it and one
// loop can run over unrelated action classes.
struct ActionCase {
    kit::ActionType (*type)();
    kit::ActionParameters parameters; // enough to pass the registry's checks
};

// The order is part of the contract. Tests pick entries by position: 0 and 1 are the two that post
// notifications, and 0, 2, 3 and 4 are the ones that take styled text. Add new actions at the end,
// or adjust those indices.
QList<ActionCase> changeActions() {
    // Both come from the recording model's fixed entities, so this list suits the tests that
    // install that model.
    const kit::ActionValue row = RecordingModel::row().actionValue();
    const kit::ActionValue column = RecordingModel::column().actionValue();
    const QString r = QStringLiteral("row"), c = QStringLiteral("column"), v = QStringLiteral("value");
    // The three rich text actions leave out the column, which is optional for them, while setting
    // and getting a value pass one. Setting passes no value, since a missing one means clearing
    // the cell.
    return {
        {&AddChildToRowAppIntent::type, {{QStringLiteral("topic"), richText(QStringLiteral("t"))}}},
        {&DeleteRowAppIntent::type, {{r, row}}},
        {&SetRichTextInOutlineRowColumnAppIntent::type, {{v, richText(QStringLiteral("t"))}, {r, row}}},
        {&PrependRichTextInOutlineRowColumnAppIntent::type, {{v, richText(QStringLiteral("t"))}, {r, row}}},
        {&AppendRichTextInOutlineRowColumnAppIntent::type, {{v, richText(QStringLiteral("t"))}, {r, row}}},
        {&SetOutlineRowValueInColumnAppIntent::type, {{r, row}, {c, column}}},
        {&GetOutlineRowValueInColumnAppIntent::type, {{r, row}, {c, column}}},
        {&AddValueToEnumeration::type,
         {{v, kit::ActionValue::text(QStringLiteral("v"))},
          {QStringLiteral("enumeration"), RecordingModel::enumeration().actionValue()}}},
    };
}

// Base for the tests that use the real model. events and objects grow in step, one entry per
// notification, unless a recording model shares events; then objects still holds only the
// notification senders.
class ChangeAppIntentsTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        // Actions are looked up by name in the shared registry, so the package has to be
        // registered before a test performs its first one.
        kit::ActionRegistry::shared().registerPackage(TandrelMainExecutableAppIntentsPackage());
        for (const QString& name : {willName, didName})
            tokens.push_back(kit::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const kit::Notification& notification) {
                    events.append(notification.name());
                    objects.append(notification.object());
                    EXPECT_TRUE(notification.userInfo().isEmpty());
                }));
    }
    void TearDown() override {
        // The handlers capture this and write to its lists, so their tokens are dropped before the
        // base class starts to take its own set-up apart.
        tokens.clear();
        DocumentWindowTest::TearDown();
    }
    // Used instead of performOnWorker with a name and a parameter list when a test supplies its
    // own parameter source, for example to see afterwards which parameters were read.
    kit::ActionRegistry::Outcome perform(const kit::ActionType& type,
                                         const std::shared_ptr<const kit::ActionParameterSource>& parameters) {
        auto shared = std::make_shared<const kit::ActionType>(type);
        // The lambda captures by reference, which works because the outcome is returned from this
        // very call, so the locals are still alive while it runs.
        return performOnWorker([&] { return kit::ActionRegistry::shared().perform(shared, parameters); });
    }
    static TLColumn* outlineColumn(const TLDocument& document) {
        return document.outline()->baseSchema()->outlineColumn();
    }
    static QString topic(const TLItem* item) { return item->displayStringForOutlineColumn(); }
    // Works through the window controller's editor state, so the document needs its window. Adding
    // a column is an edit of its own; tests that later undo an action call settle() in between to
    // keep the two apart.
    TLColumn* addColumn(TLDocument& document, const QString& type) {
        return document.outline()->baseSchema()->makeUntitledColumnWithTypeIdentifier(
            type, true, outlineColumn(document), document.windowController()->editorState());
    }

    std::vector<kit::ObserverToken> tokens;
    QStringList events;
    QList<const void*> objects;
};

// The model is declared before the scope that points to it. Members are destroyed in reverse
// order, so the scope ends while the model still exists; swapping the two lines would break that.
class RecordedChangeAppIntentsTest : public ChangeAppIntentsTest {
protected:
    RecordingModel model;
    ModelScope scope{&model};
};

} // namespace

// Two passes over the same list. Without a document, each action has to stop before it reads a
// parameter, posts a notification or calls the model. With one, each has to call the model exactly
// once and hand its error back unchanged.
TEST_F(RecordedChangeAppIntentsTest, NoOutlineAndModelErrorsForEveryAction) {
    for (const ActionCase& action : changeActions()) {
        const kit::ActionType type = action.type();
        SCOPED_TRACE(type.name.toStdString());
        auto parameters = std::make_shared<RecordingParameters>(action.parameters, QStringList{}, true);
        const auto outcome = perform(type, parameters);
        EXPECT_EQ(outcome.error, makeError(TandrelAppIntentError::noOutlineError));
        EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("No outline document."));
        // An empty list of reads shows that the outline is looked for first, so a missing document
        // is reported before any trouble with a parameter could be.
        EXPECT_TRUE(parameters->reads.isEmpty());
    }
    EXPECT_TRUE(model.calls.isEmpty());
    // Covers the notifications too: adding and deleting must not announce a change when there is
    // no outline to change.
    EXPECT_TRUE(events.isEmpty());

    makeDocument({QStringLiteral("a")});
    // The domain, code and message belong to this test alone, so an equal error in the outcome can
    // only have come through the model.
    model.failure = kit::Error::make(QStringLiteral("Model"), 9, QStringLiteral("Refused."));
    for (const ActionCase& action : changeActions()) {
        SCOPED_TRACE(action.type().name.toStdString());
        // Cleared in each round, so that a size of 1 below counts this action's calls and not the
        // total so far.
        model.calls.clear();
        const auto outcome = performOnWorker(action.type().name, action.parameters);
        EXPECT_EQ(model.calls.size(), 1);
        EXPECT_EQ(outcome.error, model.failure);
        EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("Refused."));
    }
}

// Success gives will, model, did, in that order. A refusal gives will and model only: the second
// notification means that the change took place, so an observer cannot count on getting a pair.
TEST_F(RecordedChangeAppIntentsTest, AddAndDeleteAreBracketedByTheNotifications) {
    auto document = makeDocument({QStringLiteral("a")});
    // Lets the model write into the same list as the observers; two separate lists could not show
    // that its call falls between the notifications.
    model.events = &events;
    for (const ActionCase& action : changeActions().mid(0, 2)) {
        SCOPED_TRACE(action.type().name.toStdString());
        events.clear();
        objects.clear();
        // The previous round ended with a failure set, which would make this round's successful
        // half fail.
        model.failure = {};
        EXPECT_TRUE(performOnWorker(action.type().name, action.parameters).error.isNull());
        EXPECT_EQ(events, (QStringList{willName, QStringLiteral("model"), didName}));
        EXPECT_EQ(objects, (QList<const void*>{document->outline(), document->outline()}));

        events.clear();
        model.failure = kit::Error::make(QStringLiteral("Model"), 1, QStringLiteral("No."));
        EXPECT_FALSE(performOnWorker(action.type().name, action.parameters).error.isNull());
        EXPECT_EQ(events, (QStringList{willName, QStringLiteral("model")}));
    }
}

// Follows one document through adding, undoing and deleting. It starts with the single row "a",
// gains a second top row, then a child under "a" that undo takes away, and last loses "a" itself,
// which undo brings back.
TEST_F(ChangeAppIntentsTest, AddChildAndDeleteRowChangeTheFrontOutline) {
    auto document = makeDocument({QStringLiteral("a")});
    TLItem* a = row(*document, 0);
    settle(); // the set-up's own undo group ends here
    const auto added = performOnWorker(QStringLiteral("AddChildToRowAppIntent"),
                                       {{QStringLiteral("topic"), richText(QStringLiteral("new top row"))}});
    ASSERT_TRUE(added.error.isNull()) << added.error.localizedDescription().toStdString();
    // With no parent given, the row goes under the root and after the existing one: "a" stays at
    // index 0 and the new row is at index 1.
    ASSERT_EQ(document->outline()->rootItem()->countOfChildren(), 2);
    TLItem* top = row(*document, 1);
    EXPECT_EQ(topic(top), QStringLiteral("new top row"));
    ASSERT_TRUE(added.result.value());
    // The action answers with the row it made, so the result can be passed on as the row or parent
    // of a next action.
    EXPECT_EQ(added.result.value()->toEntity(), TLRowAppEntity::forItem(*top).entity());
    // The window shows it.
    EXPECT_TRUE(document->windowController()->treeController()->nodeForObject(top));

    const auto child = performOnWorker(QStringLiteral("AddChildToRowAppIntent"),
                                       {{QStringLiteral("topic"), richText(QStringLiteral("child"))},
                                        {QStringLiteral("parent"), TLRowAppEntity::forItem(*a).actionValue()}});
    ASSERT_TRUE(child.error.isNull());
    ASSERT_EQ(a->countOfChildren(), 1);
    EXPECT_EQ(topic(a->childAtIndex(0)), QStringLiteral("child"));

    // Each action is one step of Edit > Undo.
    kit::Window* window = document->windowController()->window();
    window->undo();
    // A single undo removes the child only. The top row added before it survives, as the check
    // after the deletion shows when it finds that row at index 0.
    EXPECT_EQ(a->countOfChildren(), 0);

    // The two additions have filled the list, and the comparison below wants just what the refused
    // deletion posts.
    events.clear();
    const auto root = performOnWorker(QStringLiteral("DeleteRowAppIntent"),
                                      {{QStringLiteral("row"), TLRowAppEntity::forItem(*document->rootItem()).actionValue()}});
    EXPECT_EQ(root.error, TLMakeAppIntentError(TLAppIntentErrorCode::cannotDeleteRoot));
    // The root is refused after the first notification has gone out, so that one stands alone, as
    // with any other error from the model.
    EXPECT_EQ(events, QStringList{willName});

    const auto deleted =
        performOnWorker(QStringLiteral("DeleteRowAppIntent"), {{QStringLiteral("row"), TLRowAppEntity::forItem(*a).actionValue()}});
    ASSERT_TRUE(deleted.error.isNull());
    // Deleting has no result at all, which differs from an action that has a result with nothing
    // in it.
    EXPECT_FALSE(deleted.result.hasValue());
    ASSERT_EQ(document->outline()->rootItem()->countOfChildren(), 1);
    EXPECT_EQ(topic(row(*document, 0)), QStringLiteral("new top row"));
    window->undo();
    // The row is fetched again by index instead of through the old pointer, since the deletion
    // took that item out of the outline.
    EXPECT_EQ(topic(row(*document, 0)), QStringLiteral("a"));
}

// With the toggle on, which is the default, the paste kind comes from the user's setting; with it
// off, it comes from the custom parameter. The setting is put at one value and the parameter at
// another, so the number that reaches the model tells which of them was used.
TEST_F(RecordedChangeAppIntentsTest, PasteKindRuleForTheStyledTextActions) {
    makeDocument({QStringLiteral("a")});
    VUIPasteSettingViewProvider::setCurrentPasteBehavior(VUIPasteKind::KeepFormattingStripStructure);
    const QString toggle = QStringLiteral("usePasteKindSetting");
    const QString custom = QStringLiteral("customPasteKind");
    // Index 1 is left out because deleting a row takes no text.
    for (const ActionCase& action : {changeActions()[0], changeActions()[2], changeActions()[3], changeActions()[4]}) {
        const kit::ActionType type = action.type();
        SCOPED_TRACE(type.name.toStdString());
        // A new action: the toggle on, the custom kind at raw value 0, both last.
        ASSERT_GE(type.parameters.size(), 2);
        EXPECT_EQ(type.parameters[type.parameters.size() - 2].name, toggle);
        EXPECT_EQ(type.parameters.last().defaultValue, kit::ActionValue::integer(0));

        kit::ActionParameters on = action.parameters;
        // A custom kind of 2 is supplied although the toggle is on by default. The model still has
        // to get 3, the number for the setting made above, which shows that the custom value was
        // ignored.
        on.insert(custom, kit::ActionValue::integer(2));
        auto onSource = std::make_shared<RecordingParameters>(on, QStringList{custom});
        ASSERT_TRUE(perform(type, onSource).error.isNull());
        EXPECT_EQ(model.kind, 3);

        // Starts from the same parameters and changes only the toggle, so the move from 3 to 2 has
        // no other cause.
        kit::ActionParameters off = on;
        off.insert(toggle, kit::ActionValue::boolean(false));
        ASSERT_TRUE(performOnWorker(type.name, off).error.isNull());
        EXPECT_EQ(model.kind, 2);
    }
}

// Checks what the kinds do to real text, where the recording tests only follow the number. The
// same bold topic is added twice: kind 1 drops the bold and kind 3 keeps it.
TEST_F(ChangeAppIntentsTest, PasteKindsAgainstBoldText) {
    auto document = makeDocument({QStringLiteral("a")});
    const kit::TextAttributes bold{{kit::TextAttribute::FontWeight, int(QFont::Bold)}};
    const auto addWithKind = [&](int kind) {
        const auto outcome = performOnWorker(QStringLiteral("AddChildToRowAppIntent"),
                                             {{QStringLiteral("topic"), richText(QStringLiteral("Bold"), bold)},
                                              {QStringLiteral("usePasteKindSetting"), kit::ActionValue::boolean(false)},
                                              {QStringLiteral("customPasteKind"), kit::ActionValue::integer(kind)}});
        EXPECT_TRUE(outcome.error.isNull());
        // A row without a parent is added last, so the newest one is at the back of the root's
        // children.
        TLItem* added = document->outline()->rootItem()->children().back().get();
        const auto storage = added->valueForColumn(outlineColumn(*document)).value<TLTextStoragePtr>();
        // A row without text storage also reads as not bold. The check for kind 3 needs true, so
        // it would reveal that case.
        return storage ? storage->attributedString().font(0).bold() : false;
    };
    EXPECT_FALSE(addWithKind(1)); // the outline's style
    EXPECT_TRUE(addWithKind(3));  // its own formatting
}

// The three actions end in the same model method and differ in the operation they pass. Each runs
// twice, without and with a column, to show that a missing column stays missing on its way to the
// model instead of being replaced early.
TEST_F(RecordedChangeAppIntentsTest, RichTextActionsHandOnTheirOperation) {
    makeDocument({QStringLiteral("a")});
    const QList<std::pair<kit::ActionType (*)(), MutableValueOperation::Enum>> cases = {
        {&SetRichTextInOutlineRowColumnAppIntent::type, MutableValueOperation::Enum::set},
        {&PrependRichTextInOutlineRowColumnAppIntent::type, MutableValueOperation::Enum::prepend},
        {&AppendRichTextInOutlineRowColumnAppIntent::type, MutableValueOperation::Enum::append},
    };
    for (const auto& [type, operation] : cases) {
        const QString name = type().name;
        const kit::ActionValue value = richText(QStringLiteral("v"));
        performOnWorker(name, {{QStringLiteral("value"), value}, {QStringLiteral("row"), RecordingModel::row().actionValue()}});
        EXPECT_EQ(model.operation, operation) << name.toStdString();
        // From the second round on, the field still holds the column of the round before, so this
        // also shows that the new call overwrote it with nothing.
        EXPECT_FALSE(model.columnGiven);
        EXPECT_EQ(model.text, QStringLiteral("v"));
        performOnWorker(name, {{QStringLiteral("value"), value},
                               {QStringLiteral("row"), RecordingModel::row().actionValue()},
                               {QStringLiteral("column"), RecordingModel::column().actionValue()}});
        EXPECT_EQ(model.columnGiven, RecordingModel::column());
    }
}

// Runs the three operations one after another on the same cell, each building on the last: "B" is
// set to "X", prepending "A" gives "AX" and appending "Z" gives "AXZ".
TEST_F(ChangeAppIntentsTest, RichTextSetPrependAppendOnTheRealModel) {
    auto document = makeDocument({QStringLiteral("B")});
    TLItem* item = row(*document, 0);
    TLColumn* notes = addColumn(*document, TLRichTextColumnTypeIdentifier);
    // The cell starts with the same text as the topic, so the test can tell a change in the notes
    // column from one that landed in the outline column by mistake.
    item->setValueFromDisplayString(QStringLiteral("B"), notes);
    // Closes the undo group that holds the new column and its first value, so the undo further
    // down cannot take them along.
    settle();
    const kit::ActionValue rowValue = TLRowAppEntity::forItem(*item).actionValue();
    const kit::ActionValue columnValue = TLColumnAppEntity::forColumn(*notes).actionValue();
    const QList<std::pair<const char*, const char*>> steps = {{"SetRichTextInOutlineRowColumnAppIntent", "X"},
                                                              {"PrependRichTextInOutlineRowColumnAppIntent", "A"},
                                                              {"AppendRichTextInOutlineRowColumnAppIntent", "Z"}};
    QStringList seen;
    for (const auto& [action, text] : steps) {
        const auto outcome = performOnWorker(QString::fromUtf8(action), {{QStringLiteral("value"), richText(QString::fromUtf8(text))},
                                                                         {QStringLiteral("row"), rowValue},
                                                                         {QStringLiteral("column"), columnValue}});
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.localizedDescription().toStdString();
        EXPECT_FALSE(outcome.result.hasValue());
        // Read after every step, not just at the end, so a wrong operation shows up at the step
        // where it happened.
        seen.append(item->displayStringForColumn(notes));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("X"), QStringLiteral("AX"), QStringLiteral("AXZ")}));
    EXPECT_EQ(topic(item), QStringLiteral("B"));

    // No column: the outline column. A column of another type refuses.
    performOnWorker(QStringLiteral("AppendRichTextInOutlineRowColumnAppIntent"),
                    {{QStringLiteral("value"), richText(QStringLiteral("!"))}, {QStringLiteral("row"), rowValue}});
    EXPECT_EQ(topic(item), QStringLiteral("B!"));
    document->windowController()->window()->undo();
    // One undo takes back the "!" alone, so the topic returns to "B".
    EXPECT_EQ(topic(item), QStringLiteral("B"));
    // The text "1" would be a valid number, so the refusal below is about the type of the column
    // and not about the content.
    TLColumn* number = addColumn(*document, TLNumberColumnTypeIdentifier);
    settle();
    const auto refused = performOnWorker(QStringLiteral("SetRichTextInOutlineRowColumnAppIntent"),
                                         {{QStringLiteral("value"), richText(QStringLiteral("1"))},
                                          {QStringLiteral("row"), rowValue},
                                          {QStringLiteral("column"), TLColumnAppEntity::forColumn(*number).actionValue()}});
    EXPECT_EQ(refused.error, TLMakeAppIntentError(TLAppIntentErrorCode::notRichTextColumn));
}

// An absent value and an empty text are different requests: the first clears a cell, the second
// stores an empty string. The test checks that the difference survives in both directions, from
// parameters to model and from the model's answer to the result.
TEST_F(RecordedChangeAppIntentsTest, ValuesKeepAbsentApartFromEmpty) {
    makeDocument({QStringLiteral("a")});
    const kit::ActionParameters cell{{QStringLiteral("row"), RecordingModel::row().actionValue()},
                                     {QStringLiteral("column"), RecordingModel::column().actionValue()}};
    performOnWorker(QStringLiteral("SetOutlineRowValueInColumnAppIntent"), cell);
    EXPECT_EQ(model.valueGiven, std::nullopt);
    kit::ActionParameters empty = cell;
    empty.insert(QStringLiteral("value"), kit::ActionValue::text(QString()));
    performOnWorker(QStringLiteral("SetOutlineRowValueInColumnAppIntent"), empty);
    EXPECT_EQ(model.valueGiven, std::optional(QString()));

    model.valueToAnswer = std::nullopt;
    const auto none = performOnWorker(QStringLiteral("GetOutlineRowValueInColumnAppIntent"), cell);
    // Two levels have to be told apart: the action does have a result, and that result holds
    // nothing. An empty string in the cell gives a result that holds an empty text.
    EXPECT_TRUE(none.result.hasValue());
    EXPECT_FALSE(none.result.value());
    model.valueToAnswer = QString();
    const auto blank = performOnWorker(QStringLiteral("GetOutlineRowValueInColumnAppIntent"), cell);
    ASSERT_TRUE(blank.result.value());
    EXPECT_EQ(*blank.result.value(), kit::ActionValue::text(QString()));
}

// Goes through set and get on two kinds of column. The number column goes from empty to "12",
// keeps "12" when "twelve" is refused, and becomes empty again when no value is passed. The
// outline column reports an empty string as a string, not as absent.
TEST_F(ChangeAppIntentsTest, ValuesThroughTheColumnsKinds) {
    auto document = makeDocument({QStringLiteral("a")});
    TLItem* item = row(*document, 0);
    TLColumn* number = addColumn(*document, TLNumberColumnTypeIdentifier);
    const kit::ActionValue rowValue = TLRowAppEntity::forItem(*item).actionValue();
    const auto cell = [&](const TLColumn* column) {
        return kit::ActionParameters{{QStringLiteral("row"), rowValue},
                                     {QStringLiteral("column"), TLColumnAppEntity::forColumn(*column).actionValue()}};
    };
    const auto set = [&](const TLColumn* column, std::optional<QString> text) {
        kit::ActionParameters parameters = cell(column);
        // An absent value is expressed by leaving the parameter out, so nullopt clears the cell
        // and QString() sends an empty text.
        if (text)
            parameters.insert(QStringLiteral("value"), kit::ActionValue::text(*text));
        return performOnWorker(QStringLiteral("SetOutlineRowValueInColumnAppIntent"), parameters);
    };
    const auto get = [&](const TLColumn* column) -> std::optional<QString> {
        const auto outcome = performOnWorker(QStringLiteral("GetOutlineRowValueInColumnAppIntent"), cell(column));
        EXPECT_TRUE(outcome.error.isNull());
        // The first value() reaches the optional inside the result; only if that holds something
        // is there a text to read.
        return outcome.result.value() ? std::optional(outcome.result.value()->toText()) : std::nullopt;
    };

    EXPECT_EQ(get(number), std::nullopt);
    ASSERT_TRUE(set(number, QStringLiteral("12")).error.isNull());
    EXPECT_EQ(get(number), QStringLiteral("12"));
    // Letters are no number: an error, and the value stays.
    EXPECT_EQ(set(number, QStringLiteral("twelve")).error, TLMakeAppIntentError(TLAppIntentErrorCode::invalidValue));
    EXPECT_EQ(get(number), QStringLiteral("12"));
    ASSERT_TRUE(set(number, std::nullopt).error.isNull());
    EXPECT_EQ(get(number), std::nullopt);

    ASSERT_TRUE(set(outlineColumn(*document), QString()).error.isNull());
    EXPECT_EQ(get(outlineColumn(*document)), QString());
    ASSERT_TRUE(set(outlineColumn(*document), QStringLiteral("topic")).error.isNull());
    EXPECT_EQ(topic(item), QStringLiteral("topic"));
    document->windowController()->window()->undo();
    // The topic goes back to the empty string and not to "a", so the two settings of the outline
    // column are separate undo steps.
    EXPECT_EQ(topic(item), QString());
}

// A new value is placed next to an existing one only if the relative value is given and found.
// Otherwise it goes to the end, even when the position says before.
TEST_F(ChangeAppIntentsTest, PopUpValuesArePlacedByPositionAndRelativeValue) {
    auto document = makeDocument({QStringLiteral("a")});
    TLColumn* list = addColumn(*document, TLEnumerationColumnTypeIdentifier);
    TLEnumeration* enumeration = list->enumeration();
    ASSERT_TRUE(enumeration);
    // Puts the list back to a known state before each case, since the value added by the previous
    // case is still in it.
    const auto reset = [&](const QStringList& values) {
        enumeration->removeMembers(enumeration->orderedMembers());
        for (const QString& value : values)
            enumeration->addMemberWithName(value);
    };
    const auto names = [&] {
        QStringList result;
        for (const auto& member : enumeration->orderedMembers())
            result.append(member->name());
        return result;
    };
    struct Case {
        const char* name;
        std::optional<int> position;
        std::optional<QString> relative;
        QStringList expected;
    };
    const QString one = QStringLiteral("One"), two = QStringLiteral("Two"), n = QStringLiteral("New");
    // Two rows expect the same order by different routes: after "One" and before "Two" both give
    // One, New, Two. Before without a value and before "Three", which is not in the list, both end
    // as One, Two, New.
    const QList<Case> cases = {
        {"no position, no value", std::nullopt, std::nullopt, {one, two, n}},
        {"a value alone", std::nullopt, one, {one, n, two}},
        {"before alone", 0, std::nullopt, {one, two, n}},
        {"before with a value", 0, two, {one, n, two}},
        {"a value that matches nothing", 0, QStringLiteral("Three"), {one, two, n}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset({one, two});
        // Ends the undo group of the reset, so that the undo after the loop removes only the added
        // value and leaves "One" and "Two" in place.
        settle();
        kit::ActionParameters parameters{
            {QStringLiteral("value"), kit::ActionValue::text(n)},
            {QStringLiteral("enumeration"), TLEnumerationAppEntity::forEnumeration(*enumeration).actionValue()}};
        if (c.position)
            parameters.insert(QStringLiteral("relativePosition"), kit::ActionValue::integer(*c.position));
        if (c.relative)
            parameters.insert(QStringLiteral("relativeValue"), kit::ActionValue::text(*c.relative));
        const auto outcome = performOnWorker(QStringLiteral("AddValueToEnumeration"), parameters);
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.localizedDescription().toStdString();
        EXPECT_EQ(names(), c.expected);
    }
    document->windowController()->window()->undo();
    // Only the last case is undone: its list was One, Two, New, and taking back one step leaves
    // the two values from the reset.
    EXPECT_EQ(names(), (QStringList{one, two}));
    reset({});
}

// Checks the default where the model receives it: no position arrives as after, 0 as before and 1
// as after. Because the default is filled in before the call, the model never has to deal with a
// missing position.
TEST_F(RecordedChangeAppIntentsTest, PopUpPositionReachesTheModelAsAfterWhenAbsent) {
    makeDocument({QStringLiteral("a")});
    const kit::ActionParameters base{{QStringLiteral("value"), kit::ActionValue::text(QStringLiteral("v"))},
                                     {QStringLiteral("enumeration"), RecordingModel::enumeration().actionValue()}};
    struct Case {
        std::optional<int> position;
        std::optional<QString> relative;
        PositionRelation expected;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt, PositionRelation::after},
                          Case{std::nullopt, QStringLiteral("x"), PositionRelation::after},
                          Case{0, std::nullopt, PositionRelation::before}, Case{0, QStringLiteral("x"), PositionRelation::before},
                          Case{1, std::nullopt, PositionRelation::after}}) {
        // A fresh copy for each case, so a position or relative value from an earlier case cannot
        // leak into one that leaves it out.
        kit::ActionParameters parameters = base;
        if (c.position)
            parameters.insert(QStringLiteral("relativePosition"), kit::ActionValue::integer(*c.position));
        if (c.relative)
            parameters.insert(QStringLiteral("relativeValue"), kit::ActionValue::text(*c.relative));
        performOnWorker(QStringLiteral("AddValueToEnumeration"), parameters);
        EXPECT_EQ(model.position, c.expected);
        // Unlike the position, a missing relative value gets no default and reaches the model as
        // absent.
        EXPECT_EQ(model.valueGiven, c.relative);
    }

    const kit::ActionType type = AddValueToEnumeration::type();
    // Resolves the summary with a lookup that knows at most the position and answers nothing for
    // any other name, so the position alone decides which sentence is chosen.
    const auto summaryWith = [&](std::optional<kit::ActionValue> position) {
        return type.parameterSummary->resolved([&](const QString& name) {
            return name == QLatin1String("relativePosition") ? position : std::nullopt;
        });
    };
    EXPECT_EQ(summaryWith(kit::ActionValue::integer(0)).text().key,
              QStringLiteral("Add ${value} to ${enumeration} ${relativePosition} ${relativeValue}"));
    // With a position, the sentence names all four parameters and nothing is left over. Without
    // one it names two, and the other two are listed as further parameters instead.
    EXPECT_TRUE(summaryWith(kit::ActionValue::integer(0)).furtherParameters().isEmpty());
    EXPECT_EQ(summaryWith(std::nullopt).text().key, QStringLiteral("Add ${value} to ${enumeration}"));
    EXPECT_EQ(summaryWith(std::nullopt).furtherParameters(),
              (QStringList{QStringLiteral("relativePosition"), QStringLiteral("relativeValue")}));
}

// Gathers titles, summaries, parameter titles and descriptions from all actions and compares them
// with the full list below. A text that is missing, added or reworded on either side makes it
// fail.
TEST(ChangeAppIntentsCatalogTest, EveryTextAsTheCatalogHoldsIt) {
    QStringList keys;
    for (kit::ActionType (*type)() :
         {&AddChildToRowAppIntent::type, &DeleteRowAppIntent::type, &SetRichTextInOutlineRowColumnAppIntent::type,
          &PrependRichTextInOutlineRowColumnAppIntent::type, &AppendRichTextInOutlineRowColumnAppIntent::type,
          &SetOutlineRowValueInColumnAppIntent::type, &GetOutlineRowValueInColumnAppIntent::type,
          &AddValueToEnumeration::type}) {
        const kit::ActionType action = type();
        EXPECT_EQ(action.title.comment, QStringLiteral("intent title"));
        // Titles are added without a check for duplicates, unlike the texts below, so two actions
        // that share a title would make the final comparison fail.
        keys.append(action.title.key);
        // A summary may depend on the paste toggle or on the position, so each action is resolved
        // with all four combinations. Adding a pop-up value yields two sentences this way; repeats
        // are dropped before they reach the list.
        for (const kit::ActionValue& toggle : {kit::ActionValue::boolean(true), kit::ActionValue::boolean(false)})
            for (const std::optional<kit::ActionValue>& position :
                 {std::optional<kit::ActionValue>(), std::optional(kit::ActionValue::integer(0))}) {
                const QString key = action.parameterSummary
                                        ->resolved([&](const QString& name) -> std::optional<kit::ActionValue> {
                                            if (name == QLatin1String("usePasteKindSetting"))
                                                return toggle;
                                            // Any other name is answered with nothing, as if the
                                            // user had not filled it in yet.
                                            return name == QLatin1String("relativePosition") ? position : std::nullopt;
                                        })
                                        .text()
                                        .key;
                if (!keys.contains(key))
                    keys.append(key);
            }
        for (const kit::ActionParameterDescriptor& parameter : action.parameters) {
            EXPECT_EQ(parameter.description.table, QStringLiteral("AppIntentsStringCatalog"));
            // A parameter may come without a title, so it is tested before its key is read; the
            // description is read in every case.
            if (parameter.title && !keys.contains(parameter.title->key))
                keys.append(parameter.title->key);
            if (!keys.contains(parameter.description.key))
                keys.append(parameter.description.key);
            // Holds only for actions that can do without a column. Where the column is required,
            // there is no default for the comment to explain.
            if (parameter.name == QLatin1String("column") && parameter.optional)
                EXPECT_EQ(parameter.description.comment,
                          QStringLiteral("explano defaults to the outline column if no value is provided"));
        }
    }
    // Follows the order of the actions for easy reading, with a text that several actions share
    // listed once, at its first use. Adjacent literals join into one string, and the keys have to
    // match exactly, curly quotes included, so a reworded text has to be changed here as well.
    const QStringList expected = {
        QStringLiteral("Add Child to Row"),
        QStringLiteral("Add ${topic} to ${parent}"),
        QStringLiteral("Topic"),
        QStringLiteral("The rich text topic for the added row."),
        QStringLiteral("Parent"),
        QStringLiteral("The parent row for the child or, if not provided, the child will be added to the root of the outline."),
        QStringLiteral("Use Tandrel setting for Pasting From Other Apps"),
        QStringLiteral("When turned on, this uses your setting for how styled text is used from other apps for this child's "
        "\u201Ctopic\u201D. Turning off this setting allows you to customize how styled text is used for this action."),
        QStringLiteral("Styled Text"),
        QStringLiteral("Customize how styled text is used when setting the \u201Ctopic\u201D for this child."),
        QStringLiteral("Delete Row"),
        QStringLiteral("Delete ${row}"),
        QStringLiteral("The row that should be deleted. Deleting the outline root produces an error."),
        QStringLiteral("Set Rich Text"),
        QStringLiteral("Set ${value} for ${row} in ${column}"),
        QStringLiteral("Rich Text"),
        QStringLiteral("The rich text value to set in the provided row's column."),
        QStringLiteral("The row in which to set the value."),
        QStringLiteral("A chosen column for the provided rich text or, if not provided, the outline column."),
        QStringLiteral("Prepend Rich Text"),
        QStringLiteral("Prepend ${value} for ${row} in ${column}"),
        QStringLiteral("The rich text value to prepend to the existing value in the provided row's column."),
        QStringLiteral("Append Rich Text"),
        QStringLiteral("Append ${value} for ${row} in ${column}"),
        QStringLiteral("The rich text value to append to the existing value in the provided row's column."),
        QStringLiteral("Set Row Value in Column"),
        QStringLiteral("Value"),
        QStringLiteral("The value to set in the provided row's column, if not provided, clears the existing value."),
        QStringLiteral("The column in which to set the value."),
        QStringLiteral("Get Row Value in Column"),
        QStringLiteral("Get value for ${row} in ${column}"),
        QStringLiteral("The row from which to retrieve the value."),
        QStringLiteral("The column from which to retrieve the value."),
        QStringLiteral("Add Value to Pop-up List"),
        QStringLiteral("Add ${value} to ${enumeration}"),
        QStringLiteral("Add ${value} to ${enumeration} ${relativePosition} ${relativeValue}"),
        QStringLiteral("The value to add to the Pop-up List."),
        QStringLiteral("A Pop-up List retrieved from a column of type Pop-up List."),
        QStringLiteral("Position"),
        QStringLiteral("Optionally used to control the position of the new value. Choices are \u201CBefore\u201C or \u201CAfter\u201C and "
        "your selection is relative to an optional \u201CRelative Value\u201C. If not set, \u201CAfter\u201C will be used."),
        QStringLiteral("Relative Value"),
        QStringLiteral("Optionally specifies the existing relative value next to which the new value will be ordered. Any choice works "
        "in conjunction with the optionally provided \u201CPosition.\u201C"),
    };
    // Sorting copies of both lists makes the order of actions and parameters irrelevant, while the
    // number of times each text occurs still counts.
    QStringList sortedKeys = keys, sortedExpected = expected;
    sortedKeys.sort();
    sortedExpected.sort();
    EXPECT_EQ(sortedKeys, sortedExpected);
}
