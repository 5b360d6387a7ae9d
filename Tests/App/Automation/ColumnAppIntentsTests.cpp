#include "AppIntentsTestSupport.h"

#include "App/Automation/TLColumnAppIntents.h"
#include "App/Automation/TLCreateNewOutlineAppIntent.h"
#include "App/Content/ColumnMap.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Content/OutlineTypingSupport.h"

namespace {

// The parameter name that the column settings and AddColumnToOutline share for their column
// entity.
const QString column = QStringLiteral("column");

// Records every call with its arguments; fails with `failure` when one is set.
class RecordingColumnModel : public TLAppIntentModel {
public:
    // The answer is `found`, not what note() returns. With no error pointer to hand on, a set
    // `failure` has no way out of this call.
    std::optional<TLColumnAppEntity> columnByTitle(const TLOutlineEditorPair&, const QString& title) override {
        note("columnByTitle", nullptr);
        titleGiven = title;
        return found;
    }
    // Passing the error pointer on is what lets `failure` reach the action; the same holds for the
    // other calls that take one.
    std::optional<TLColumnAppEntity> noteColumn(const TLOutlineEditorPair&, kit::Error* error) override {
        return note("noteColumn", error);
    }
    std::optional<TLColumnAppEntity> statusColumn(const TLOutlineEditorPair&, kit::Error* error) override {
        return note("statusColumn", error);
    }
    std::optional<TLColumnAppEntity> outlineColumn(const TLOutlineEditorPair&, kit::Error* error) override {
        return note("outlineColumn", error);
    }
    QList<TLColumnAppEntity> columnsAppEntities(const TLOutlineEditorPair&) override {
        note("columns", nullptr);
        return list;
    }
    std::optional<TLColumnAppEntity> addColumn(const TLOutlineEditorPair&, const std::optional<QString>& title,
                                               ColumnType type, std::optional<PositionRelation> relativePosition,
                                               const std::optional<TLColumnAppEntity>& relativeColumn,
                                               kit::Error* error) override {
        // The arguments are stored before note() runs, so they can be read back even when the call
        // then fails. All four are overwritten each time, absent ones included.
        titleGiven = title;
        typeGiven = type;
        positionGiven = relativePosition;
        columnGiven = relativeColumn;
        return note("addColumn", error);
    }
    void setSummaryForColumn(const TLColumnAppEntity& entity, TLSummaryType summary, const TLOutlineEditorPair&,
                             kit::Error* error) override {
        columnGiven = entity;
        // The three setters keep their enum value as an int in one shared field, so a single test
        // loop can check them all.
        setting = int(summary);
        // The entity note() returns is dropped here; a failure travels through `error` alone.
        note("summary", error);
    }
    void setSortOrderingForColumn(const TLColumnAppEntity& entity, SortOrdering sortOrdering,
                                  const TLOutlineEditorPair&, kit::Error* error) override {
        columnGiven = entity;
        setting = int(sortOrdering);
        note("sort", error);
    }
    void setVisibilityOfColumn(const TLColumnAppEntity& entity, ToggleStateAppEnum visibility,
                               const TLOutlineEditorPair&, kit::Error* error) override {
        columnGiven = entity;
        setting = int(visibility);
        note("visibility", error);
    }

    // Only the identifier varies, so two calls with the same text give entities that compare
    // equal, which the settings test relies on.
    static TLColumnAppEntity entity(const char* identifier) {
        return TLColumnAppEntity({TLColumnAppEntity::kind, QStringLiteral("d"), QString::fromUtf8(identifier), {}});
    }

    // Names of the calls in the order they came. It grows until a test clears it.
    QStringList calls;
    // Null until a test sets it, so calls succeed by default.
    kit::Error failure;
    // Empty by default, which makes a title lookup answer that there is no such column.
    std::optional<TLColumnAppEntity> found;
    QList<TLColumnAppEntity> list;
    // The optional keeps two cases apart: nullopt means no title was passed, while an empty string
    // inside it means an empty title was.
    std::optional<QString> titleGiven;
    std::optional<ColumnType> typeGiven;
    std::optional<PositionRelation> positionGiven;
    std::optional<TLColumnAppEntity> columnGiven;
    // -1 marks that no setter has run since the last reset.
    int setting = -1;

private:
    // Logs the call first, then fails only if `failure` is set and the caller gave an error
    // pointer. In every other case it answers the entity "made", which tests recognise in an
    // action's output.
    std::optional<TLColumnAppEntity> note(const char* call, kit::Error* error) {
        calls.append(QString::fromUtf8(call));
        if (failure && error) {
            kit::Error::assign(error, failure);
            return std::nullopt;
        }
        return entity("made");
    }
};

// One row of the table that drives the checks common to all column actions.
struct ActionCase {
    QString name;
    kit::ActionParameters parameters; // enough to pass the registry's checks
    // True when the model method behind the action takes an error pointer, so that a model failure
    // must come out as the action's error.
    bool modelThrows;
};

// Lists each column action with the least input it accepts: the title lookup needs a title and the
// three settings need a column, while the others run with nothing. An action added to the package
// gets the common checks by being added here.
QList<ActionCase> columnActions() {
    const kit::ActionValue entity = RecordingColumnModel::entity("c").actionValue();
    return {
        {QStringLiteral("GetOutlineColumnByTitle"), {{QStringLiteral("title"), kit::ActionValue::text(QStringLiteral("x"))}}, false},
        {QStringLiteral("GetNoteColumn"), {}, true},
        {QStringLiteral("GetStatusColumn"), {}, true},
        {QStringLiteral("GetOutlineColumn"), {}, true},
        {QStringLiteral("GetOutlineColumns"), {}, false},
        {QStringLiteral("AddColumnToOutline"), {}, true},
        {QStringLiteral("SetColumnSummary"), {{column, entity}}, true},
        {QStringLiteral("SetColumnSortOrder"), {{column, entity}}, true},
        {QStringLiteral("SetColumnVisibility"), {{column, entity}}, true},
    };
}

class ColumnAppIntentsTest : public OutlineTyping {
protected:
    void SetUp() override {
        OutlineTyping::SetUp();
        // Runs before each test, so an action can be found by name whichever test runs first or
        // alone.
        kit::ActionRegistry::shared().registerPackage(TandrelMainExecutableAppIntentsPackage());
    }
    void TearDown() override {
        // A test's activator may capture that test's locals by reference. They are gone once the
        // body returns, so the activator is cleared before the base class tears down.
        kit::ActionRegistry::shared().setActivator(nullptr);
        OutlineTyping::TearDown();
    }
    // The usual way to run an action here. Tests that count undo steps depend on the turn of the
    // loop after it: without it, two runs in a row could fall into one step.
    static kit::ActionRegistry::Outcome run(const QString& action, const kit::ActionParameters& parameters = {}) {
        auto outcome = performOnWorker(action, parameters);
        settle(); // the action's undo group closes with its turn of the loop
        return outcome;
    }
    // Makes the entity from a live column. It carries enough to tell which document the column is
    // from, as the tests with a second document show.
    static kit::ActionValue entityOf(const TLColumn* made) { return TLColumnAppEntity::forColumn(*made).actionValue(); }
    // Summary, sort order and hidden are read from the window's state for the column, not from the
    // column itself.
    static TLColumnEditorState* stateOf(TLDocument& document, const TLColumn* made) {
        return document.windowController()->editorState()->editorStateForColumn(made);
    }
    // Turns an action's output back into the model column. An error is reported as a test failure
    // but does not stop the test. The result is null for an empty output or for an identifier this
    // document's schema lacks, so callers assert on it before use.
    static TLColumn* columnOf(TLDocument& document, const kit::ActionRegistry::Outcome& outcome) {
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.localizedDescription().toStdString();
        if (!outcome.result.value())
            return nullptr;
        return document.outline()->baseSchema()->columnForIdentifier(outcome.result.value()->toEntity().identifier);
    }
    // The outline view's column of a model column; none while it is hidden.
    static TLTableColumn* viewColumnOf(TLDocument& document, const TLColumn* modelColumn) {
        // Goes in two steps: the column map turns the model column into the view's identifier, and
        // the row layout is then asked for that identifier. A view that has not been loaded gives
        // null, just as a hidden column does.
        ContentTreeController* tree = document.windowController()->treeController();
        TLOutlineView* view = tree->outlineViewIfLoaded();
        return view ? view->defaultRowLayout()->tableColumnWithIdentifier(
                          tree->columnMap()->viewColumnIdentifierForModelColumn(modelColumn))
                    : nullptr;
    }
    // The titles of the columns the window's outline view shows, in the window's order.
    QStringList shownTitles(TLDocument& document) {
        // The schema supplies the order and the view decides what is shown. The outline column has
        // an empty title, so a plain window gives a list with one empty string rather than an
        // empty list.
        QStringList titles;
        for (TLColumn* shown : document.outline()->baseSchema()->columnsSortedByRankInEditorState(
                 document.windowController()->editorState(), false))
            if (viewColumnOf(document, shown))
                titles << shown->title();
        return titles;
    }
};

class RecordedColumnAppIntentsTest : public ColumnAppIntentsTest {
protected:
    // The order of these two members matters: `scope` holds the address of `model`, and members
    // are destroyed in reverse, so the scope ends while the model still exists.
    RecordingColumnModel model;
    ModelScope scope{&model};
};

} // namespace

// Runs the whole table twice: first with no document open, then with a document and a failing
// model.
TEST_F(RecordedColumnAppIntentsTest, NoOutlineAndModelErrorsForEveryAction) {
    for (const ActionCase& action : columnActions()) {
        SCOPED_TRACE(action.name.toStdString());
        auto type = kit::ActionRegistry::shared().action(action.name);
        ASSERT_TRUE(type);
        EXPECT_FALSE(type->openAppWhenRun);
        // Records which parameters are read, so the test can show that the missing outline is
        // noticed before any input is looked at.
        auto parameters = std::make_shared<RecordingParameters>(action.parameters, QStringList{}, true);
        // Calls the registry directly because run() takes plain parameters and could not hand over
        // the recording object.
        const auto outcome = performOnWorker([&] { return kit::ActionRegistry::shared().perform(type, parameters); });
        EXPECT_EQ(outcome.error, makeError(TandrelAppIntentError::noOutlineError));
        EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("No outline document."));
        EXPECT_TRUE(parameters->reads.isEmpty());
    }
    // Covers the whole first pass: without an outline, no action got as far as the model.
    EXPECT_TRUE(model.calls.isEmpty());

    // Must come after the first pass, which depends on there being no document.
    makeDocument({QStringLiteral("a")});
    // The domain, code and text are made up for this test, so finding them in the outcome shows
    // the model's error came through unchanged.
    model.failure = kit::Error::make(QStringLiteral("Model"), 9, QStringLiteral("Refused."));
    for (const ActionCase& action : columnActions()) {
        SCOPED_TRACE(action.name.toStdString());
        // Cleared for each action, so the count below means exactly one model call per action.
        model.calls.clear();
        const auto outcome = run(action.name, action.parameters);
        EXPECT_EQ(model.calls.size(), 1);
        if (action.modelThrows) {
            EXPECT_EQ(outcome.error, model.failure);
            EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("Refused."));
        } else {
            // `failure` is still set here, but these model methods have no error pointer, so the
            // action succeeds.
            EXPECT_TRUE(outcome.error.isNull());
        }
    }
}

TEST_F(RecordedColumnAppIntentsTest, LookupsPassTheNameAndTheModelsAnswersUnchanged) {
    makeDocument({QStringLiteral("a")});
    // Outer spaces, lower case and an empty name: each must reach the model as typed, with no
    // trimming, case folding or turning empty into absent.
    for (const QString& name : {QStringLiteral(" Name "), QStringLiteral("name"), QString()}) {
        const auto outcome = run(QStringLiteral("GetOutlineColumnByTitle"), {{QStringLiteral("title"), kit::ActionValue::text(name)}});
        EXPECT_EQ(model.titleGiven, name);
        // No column of that name: success with an empty output.
        EXPECT_TRUE(outcome.error.isNull());
        // The output has two levels. hasValue() says the action has an output at all, and value()
        // says whether there is anything in it, so "not found" is true and then false.
        EXPECT_TRUE(outcome.result.hasValue());
        EXPECT_FALSE(outcome.result.value());
    }
    // Given out of alphabetical order, so an action that sorted the list would be caught.
    model.list = {RecordingColumnModel::entity("b"), RecordingColumnModel::entity("a")};
    const auto all = run(QStringLiteral("GetOutlineColumns"));
    ASSERT_TRUE(all.result.value());
    const std::vector<kit::ActionValue> values = all.result.value()->toList();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].toEntity().identifier, QStringLiteral("b"));
    EXPECT_EQ(values[1].toEntity().identifier, QStringLiteral("a"));
}

TEST_F(RecordedColumnAppIntentsTest, AddColumnPassesAbsentValuesThrough) {
    makeDocument({QStringLiteral("a")});
    const kit::ActionValue other = RecordingColumnModel::entity("other").actionValue();
    const QString title = QStringLiteral("columnTitle"), position = QStringLiteral("position");
    // Expected fields are what the model should receive; an empty optional means the action must
    // pass nothing rather than a default of its own.
    struct Case {
        const char* what;
        kit::ActionParameters given;
        std::optional<QString> title;
        std::optional<PositionRelation> position;
        bool column;
    };
    // Position and column are given separately to show that neither is filled in or dropped
    // because the other is missing. The integer 0 arrives as PositionRelation::before.
    const QList<Case> cases = {
        {"nothing given", {}, std::nullopt, std::nullopt, false},
        {"an empty name", {{title, kit::ActionValue::text(QString())}}, QString(), std::nullopt, false},
        {"a position without a column", {{position, kit::ActionValue::integer(0)}}, std::nullopt,
         PositionRelation::before, false},
        {"a column without a position", {{column, other}}, std::nullopt, std::nullopt, true},
    };
    // The model needs no reset between cases, since addColumn overwrites every recorded argument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = run(QStringLiteral("AddColumnToOutline"), c.given);
        EXPECT_EQ(model.titleGiven, c.title);
        // No case gives a type, so rich text here is the action's own default.
        EXPECT_EQ(model.typeGiven, ColumnType::richText);
        EXPECT_EQ(model.positionGiven, c.position);
        EXPECT_EQ(bool(model.columnGiven), c.column);
        ASSERT_TRUE(outcome.result.value());
        EXPECT_EQ(outcome.result.value()->toEntity().identifier, QStringLiteral("made"));
    }
    run(QStringLiteral("AddColumnToOutline"), {{QStringLiteral("type"), kit::ActionValue::integer(int(ColumnType::popUpList))}});
    EXPECT_EQ(model.typeGiven, ColumnType::popUpList);
    // Seven is no column type.
    EXPECT_EQ(run(QStringLiteral("AddColumnToOutline"), {{QStringLiteral("type"), kit::ActionValue::integer(7)}}).error.code(),
              int(kit::ActionErrorCode::NotAChoice));
}

TEST_F(RecordedColumnAppIntentsTest, SettingsDefaultToNoneNoneAndToggle) {
    makeDocument({QStringLiteral("a")});
    const kit::ActionValue entity = RecordingColumnModel::entity("c").actionValue();
    // Each setting is run with a column alone, so the value the model receives is the parameter's
    // default.
    const QList<std::pair<QString, int>> defaults = {{QStringLiteral("SetColumnSummary"), int(TLSummaryType::none)},
                                                     {QStringLiteral("SetColumnSortOrder"), int(SortOrdering::none)},
                                                     {QStringLiteral("SetColumnVisibility"), int(ToggleStateAppEnum::toggle)}};
    for (const auto& [action, expected] : defaults) {
        SCOPED_TRACE(action.toStdString());
        // Keeps a value left by the previous action from passing for this one's.
        model.setting = -1;
        const auto outcome = run(action, {{column, entity}});
        EXPECT_TRUE(outcome.error.isNull());
        // Settings have no output at all, unlike a lookup that finds nothing, where hasValue() is
        // true.
        EXPECT_FALSE(outcome.result.hasValue());
        EXPECT_EQ(model.setting, expected);
        EXPECT_EQ(model.columnGiven, RecordingColumnModel::entity("c"));
        // The column is required.
        EXPECT_EQ(run(action).error.code(), int(kit::ActionErrorCode::MissingValue));
    }
}

TEST(ColumnAppIntentSummaries, AddColumnAndVisibilitySentences) {
    using Values = QMap<QString, kit::ActionValue>;
    // As a shortcut editor shows it: the values given, and the defaults too unless the case asks otherwise.
    const auto resolve = [](const kit::ActionType& type, const Values& values, bool defaults = false) {
        // Answers in order: the value the case gives, then the parameter's default if asked for,
        // then nothing. Nothing is a real answer here, since a missing value can select another
        // sentence.
        return type.parameterSummary->resolved([&](const QString& name) -> std::optional<kit::ActionValue> {
            const auto found = values.constFind(name);
            if (found != values.constEnd())
                return *found;
            return defaults ? type.parameter(name)->defaultValue : std::nullopt;
        });
    };
    // The type is built directly, so this test needs neither the registry nor a fixture.
    const kit::ActionType add = AddColumnToOutline::type();
    const kit::ActionValue zero = kit::ActionValue::integer(0);
    const QString title = QStringLiteral("columnTitle"), position = QStringLiteral("position");
    struct Case {
        Values values;
        QString sentence;
        QStringList further;
    };
    // The sentence grows with what is known, and the parameters it leaves out are listed as
    // further ones. With type and position both given it names three parameters and only the title
    // is left over; with the type alone, position and column join the title.
    for (const Case& c : QList<Case>{
             {{{QStringLiteral("type"), zero}, {position, zero}},
              QStringLiteral("Add ${type} column ${position} ${column}"),
              {title}},
             {{{QStringLiteral("type"), zero}}, QStringLiteral("Add ${type} column"), {title, position, column}},
             {{}, QStringLiteral("Add ${type}"), {title, position, column}},
         }) {
        // The lambda returns by value; binding the copy to a const reference keeps it alive to the
        // end of this loop pass.
        const kit::ActionParameterSummary& sentence = resolve(add, c.values);
        EXPECT_EQ(sentence.text().key, c.sentence);
        EXPECT_EQ(sentence.furtherParameters(), c.further);
    }

    const kit::ActionType visibility = SetColumnVisibility::type();
    // Keyed by the raw integers a stored shortcut would hold. 0 and 2 share one wording, while 1
    // and 3 each have their own.
    const QList<std::pair<int, QString>> sentences = {{0, QStringLiteral("${visibility} ${column} Visibility")},
                                                      {1, QStringLiteral("${visibility} ${column}")},
                                                      {2, QStringLiteral("${visibility} ${column} Visibility")},
                                                      {3, QStringLiteral("Set ${visibility} for ${column}")}};
    for (const auto& [value, sentence] : sentences) {
        // The column is left unset on purpose: the wording must follow from the visibility value
        // alone.
        const auto& resolved = resolve(visibility, {{QStringLiteral("visibility"), kit::ActionValue::integer(value)}});
        EXPECT_EQ(resolved.text().key, sentence) << value;
        EXPECT_TRUE(resolved.furtherParameters().isEmpty());
    }
    // Left at its default, the sentence is the toggle's.
    EXPECT_EQ(resolve(visibility, {}, true).text().key, QStringLiteral("${visibility} ${column} Visibility"));
    // Without defaults the same empty input gave "Add ${type}". The longer sentence shows that the
    // type has a default, and the missing ${position} that the position has none.
    EXPECT_EQ(resolve(add, {}, true).text().key, QStringLiteral("Add ${type} column"));
}

TEST_F(ColumnAppIntentsTest, LookupsAnswerTheWindowsColumns) {
    auto document = makeDocument({QStringLiteral("a")});
    TLSchema* schema = document->outline()->baseSchema();
    TLEditorState* state = document->windowController()->editorState();
    // Created in the order first, second. The move further down reverses that in the window, so
    // the test can tell window order from creation order.
    TLColumn* first = schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, state);
    TLColumn* second = schema->makeUntitledColumnWithTypeIdentifier(TLDateColumnTypeIdentifier, true, nullptr, state);
    // Both get the same title, so nothing but their order can decide which one the lookup answers.
    first->setTitle(QStringLiteral("Due"));
    second->setTitle(QStringLiteral("Due"));
    // The second comes first in the window: it wins.
    schema->moveColumns({second}, false, first, state);
    // Lets the direct schema edits finish their turn of the loop before the first action runs.
    settle();

    const auto byName = [&](const QString& name) {
        return run(QStringLiteral("GetOutlineColumnByTitle"), {{QStringLiteral("title"), kit::ActionValue::text(name)}});
    };
    EXPECT_EQ(columnOf(*document, byName(QStringLiteral("Due"))), second);
    // Another case or a leading space is enough to miss: the real model matches titles exactly.
    for (const QString& other : {QStringLiteral("due"), QStringLiteral(" Due"), QStringLiteral("Nothing")})
        EXPECT_FALSE(byName(other).result.value()) << other.toStdString();

    // Compared by pointer with the schema's own columns, so a mere look-alike would not pass.
    EXPECT_EQ(columnOf(*document, run(QStringLiteral("GetNoteColumn"))), schema->noteColumn());
    EXPECT_EQ(columnOf(*document, run(QStringLiteral("GetStatusColumn"))), schema->statusColumn());
    EXPECT_EQ(columnOf(*document, run(QStringLiteral("GetOutlineColumn"))), schema->outlineColumn());

    const auto all = run(QStringLiteral("GetOutlineColumns"));
    ASSERT_TRUE(all.result.value());
    QList<TLColumn*> listed;
    // Each entity is resolved in the schema again, so the checks below compare real columns and
    // not identifiers.
    for (const kit::ActionValue& value : all.result.value()->toList())
        listed << schema->columnForIdentifier(value.toEntity().identifier);
    // Every column once, the window's order of the cell columns kept.
    EXPECT_EQ(listed.size(), schema->columnCount());
    // Together these give the order outline column, second, first, which is the window's order and
    // not the order of creation.
    EXPECT_LT(listed.indexOf(schema->outlineColumn()), listed.indexOf(second));
    EXPECT_LT(listed.indexOf(second), listed.indexOf(first));
    EXPECT_TRUE(listed.contains(schema->noteColumn()));
    EXPECT_TRUE(listed.contains(schema->statusColumn()));
}

TEST_F(ColumnAppIntentsTest, AddColumnPlacesNamesAndUndoes) {
    auto document = makeDocument({QStringLiteral("a")});
    const QString add = QStringLiteral("AddColumnToOutline");
    // With no parameters at all, type, title and place come from the defaults.
    TLColumn* plain = columnOf(*document, run(add));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->type(), TLColumnType::defaultColumnType());
    EXPECT_EQ(plain->title(), QStringLiteral("Column")); // the model's name
    // The action leaves the same undo name as the outline's own column insertion.
    EXPECT_EQ(document->undoManager()->undoActionName(), TLOutline::insertColumnUndoActionName());

    // Takes the parameters by value, so the title can be added without changing the caller's map.
    const auto titled = [&](const char* name, kit::ActionParameters parameters) {
        parameters.insert(QStringLiteral("columnTitle"), kit::ActionValue::text(QString::fromUtf8(name)));
        return columnOf(*document, run(add, parameters));
    };
    // No position: after the column; before it when asked; no column: at the end.
    TLColumn* after = titled("After", {{column, entityOf(document->outline()->baseSchema()->outlineColumn())}});
    // Placed directly before `plain`, so the titles now run: empty, After, Before, Column.
    TLColumn* before = titled("Before", {{column, entityOf(plain)}, {QStringLiteral("position"), kit::ActionValue::integer(0)}});
    // The position "before" has nothing to refer to without a column, so it is ignored and the
    // column goes to the end.
    TLColumn* last = titled("Last", {{QStringLiteral("position"), kit::ActionValue::integer(0)},
                                     {QStringLiteral("type"), kit::ActionValue::integer(int(ColumnType::number))}});
    ASSERT_TRUE(after && before && last);
    EXPECT_EQ(last->type()->identifier(), TLNumberColumnTypeIdentifier);
    // An empty title given on purpose is kept. Compare the first run, where a title left out
    // became "Column".
    EXPECT_EQ(columnOf(*document, run(add, {{QStringLiteral("columnTitle"), kit::ActionValue::text(QString())}}))->title(),
              QString());
    // The first empty title is the outline column's, and the last is that of the column just added
    // without a name.
    EXPECT_EQ(shownTitles(*document), (QStringList{QString(), QStringLiteral("After"), QStringLiteral("Before"),
                                                   QStringLiteral("Column"), QStringLiteral("Last"), QString()}));

    // One step each, the name with it.
    document->windowController()->window()->undo();
    // The first undo took back the untitled column and this one takes back "Last". If naming were
    // a step of its own, two undos would not remove both.
    document->windowController()->window()->undo();
    EXPECT_EQ(shownTitles(*document),
              (QStringList{QString(), QStringLiteral("After"), QStringLiteral("Before"), QStringLiteral("Column")}));

    // A column of another document places nothing.
    auto other = makeDocument({QStringLiteral("b")});
    // Makes the second document the one the actions work on, while `plain` still belongs to the
    // first.
    activate(*other);
    const auto refused = run(add, {{column, entityOf(plain)}});
    EXPECT_EQ(refused.error, TLMakeAppIntentError(TLAppIntentErrorCode::entityOfAnotherDocument));
    EXPECT_EQ(refused.error.localizedDescription(), QStringLiteral("The column belongs to another document."));
    // Three is the count of a document to which nothing was added, so the refused action left no
    // column behind.
    EXPECT_EQ(other->outline()->baseSchema()->columnCount(), 3);
}

TEST_F(ColumnAppIntentsTest, SettingsChangeTheWindowAndUndo) {
    auto document = makeDocument({QStringLiteral("a")});
    TLColumn* effort = columnOf(*document, run(QStringLiteral("AddColumnToOutline"),
                                               {{QStringLiteral("columnTitle"), kit::ActionValue::text(QStringLiteral("Effort"))},
                                                {QStringLiteral("type"), kit::ActionValue::integer(int(ColumnType::number))}}));
    ASSERT_TRUE(effort);
    // Fetched once and read throughout, so each check sees what the latest action or undo left in
    // this window's state.
    TLColumnEditorState* state = stateOf(*document, effort);
    kit::UndoManager* undo = document->undoManager();
    // Without a value the parameter is left out entirely, so the action falls back on its default:
    // no summary, no sorting, or toggle.
    const auto set = [&](const char* action, const char* parameter, std::optional<int> value, const TLColumn* target) {
        kit::ActionParameters parameters{{column, entityOf(target)}};
        if (value)
            parameters.insert(QString::fromUtf8(parameter), kit::ActionValue::integer(*value));
        return run(QString::fromUtf8(action), parameters);
    };

    // Summary: set, None removes it, undo brings it back; one that does not suit the type is refused.
    EXPECT_TRUE(set("SetColumnSummary", "summary", int(TLSummaryType::total), effort).error.isNull());
    ASSERT_TRUE(state->summary());
    EXPECT_EQ(state->summary()->kind(), TLSummary::Kind::Total);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Column Summary Change"));
    // Leaving the summary out means None, which clears the one just set.
    EXPECT_TRUE(set("SetColumnSummary", "summary", std::nullopt, effort).error.isNull());
    EXPECT_FALSE(state->summary());
    undo->undo();
    ASSERT_TRUE(state->summary());
    // Ends the undo and redo round trip with no summary, the state that "None" had left.
    undo->redo();
    EXPECT_FALSE(state->summary());
    // A summary of child states does not fit a number column. The action answers with an error and
    // does not pick another summary.
    EXPECT_EQ(set("SetColumnSummary", "summary", int(TLSummaryType::stateOfChildren), effort).error,
              TLMakeAppIntentError(TLAppIntentErrorCode::summaryNotForColumn));

    // Sorting: descending, then None stops it.
    set("SetColumnSortOrder", "sortOrdering", int(SortOrdering::descending), effort);
    // The state holds the direction as a number: 1 for descending, -1 for ascending, 0 for
    // unsorted.
    EXPECT_EQ(state->sortOrder(), 1);
    set("SetColumnSortOrder", "sortOrdering", int(SortOrdering::ascending), effort);
    EXPECT_EQ(state->sortOrder(), -1);
    set("SetColumnSortOrder", "sortOrdering", std::nullopt, effort);
    EXPECT_EQ(state->sortOrder(), 0);
    // Takes back only the "None" step, so the order returns to ascending (-1) and not to the
    // earlier descending.
    undo->undo();
    EXPECT_EQ(state->sortOrder(), -1);

    // Visibility: toggling twice restores; hide and show are fixed; the outline column is never hidden.
    EXPECT_EQ(shownTitles(*document), (QStringList{QString(), QStringLiteral("Effort")}));
    set("SetColumnVisibility", "visibility", std::nullopt, effort);
    EXPECT_TRUE(state->hidden());
    // The outline column alone remains, as its empty title.
    EXPECT_EQ(shownTitles(*document), QStringList{QString()});
    set("SetColumnVisibility", "visibility", std::nullopt, effort);
    // The same call as before, with no value, now shows the column again, because toggle works
    // from the current state.
    EXPECT_FALSE(state->hidden());
    set("SetColumnVisibility", "visibility", int(ToggleStateAppEnum::hide), effort);
    set("SetColumnVisibility", "visibility", int(ToggleStateAppEnum::hide), effort);
    EXPECT_TRUE(state->hidden());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Hide Column"));
    // Hide was asked for twice, yet one undo makes the column visible. Hiding a hidden column must
    // therefore leave no undo step.
    undo->undo();
    EXPECT_FALSE(state->hidden());
    TLSchema* schema = document->outline()->baseSchema();
    EXPECT_EQ(set("SetColumnVisibility", "visibility", int(ToggleStateAppEnum::hide), schema->outlineColumn()).error,
              TLMakeAppIntentError(TLAppIntentErrorCode::cannotHideColumn));
    // Showing a column that cannot be hidden changes nothing and is accepted, so only the hide
    // request is an error.
    EXPECT_TRUE(set("SetColumnVisibility", "visibility", int(ToggleStateAppEnum::show), schema->outlineColumn()).error.isNull());
    // The status column shows and hides through the window's own switch.
    const bool statusShown = document->windowController()->editorState()->isStatusColumnVisibleInSchema(schema);
    set("SetColumnVisibility", "visibility", std::nullopt, schema->statusColumn());
    // Read from the editor state as a whole, since the status column's visibility is not taken
    // from a per-column state. Only the change is checked, so the test does not depend on the
    // initial setting.
    EXPECT_NE(document->windowController()->editorState()->isStatusColumnVisibleInSchema(schema), statusShown);

    // A column of another document changes nothing there.
    auto other = makeDocument({QStringLiteral("b")});
    // From here the actions see the second document, while `effort` and `state` still belong to
    // the first.
    activate(*other);
    EXPECT_EQ(set("SetColumnVisibility", "visibility", std::nullopt, effort).error,
              TLMakeAppIntentError(TLAppIntentErrorCode::entityOfAnotherDocument));
    // The column was left visible by the undo above, so a toggle that had slipped through would
    // show up here as hidden.
    EXPECT_FALSE(state->hidden());
}

// The user's path: a chain of actions against a document window, each change seen in the window and taken back
// with Ctrl+Z.
TEST_F(ColumnAppIntentsTest, ChainOfActionsShowsInTheWindowAndUndoesWithTheKeyboard) {
    auto document = newDocument();
    ASSERT_TRUE(document);
    press(Qt::Key_Escape); // leave the first row's editor
    TLOutlineView* view = viewOf(*document);
    // Reads the titles from the view's own table columns and not from the schema, so the test sees
    // what the window displays.
    const auto headerTitles = [&] {
        QStringList titles;
        for (const TLTableColumn::Ptr& shown : view->defaultRowLayout()->tableColumns())
            titles << shown->title();
        return titles;
    };
    // Kept as a number for the last check: after all the undos the view must be back at exactly
    // this many columns.
    const int columnsBefore = int(view->defaultRowLayout()->tableColumns().size());

    ASSERT_TRUE(run(QStringLiteral("AddColumnToOutline"),
                    {{QStringLiteral("columnTitle"), kit::ActionValue::text(QStringLiteral("Effort"))},
                     {QStringLiteral("type"), kit::ActionValue::integer(int(ColumnType::number))}})
                    .error.isNull());
    EXPECT_TRUE(headerTitles().contains(QStringLiteral("Effort")));

    // Finds the column by name and feeds the resulting entity to the later actions, as a shortcut
    // passes one step's output to the next.
    const auto found = run(QStringLiteral("GetOutlineColumnByTitle"), {{QStringLiteral("title"), kit::ActionValue::text(QStringLiteral("Effort"))}});
    ASSERT_TRUE(found.result.value());
    const kit::ActionValue effort = *found.result.value();
    TLColumn* made = columnOf(*document, found);
    ASSERT_TRUE(made);
    ContentTreeController* tree = document->windowController()->treeController();

    run(QStringLiteral("SetColumnSummary"), {{column, effort}, {QStringLiteral("summary"), kit::ActionValue::integer(int(TLSummaryType::total))}});
    // The view must still have the column after the summary was set; it disappears only with the
    // visibility step.
    ASSERT_TRUE(viewColumnOf(*document, made));
    EXPECT_TRUE(stateOf(*document, made)->summary());
    run(QStringLiteral("SetColumnSortOrder"), {{column, effort}, {QStringLiteral("sortOrdering"), kit::ActionValue::integer(int(SortOrdering::ascending))}});
    // Asks the tree controller, which answers for the view, so the sort order is checked beyond
    // the stored state. Ascending is -1.
    EXPECT_EQ(tree->outlineViewSortOrderForColumnIdentifier(view, made->identifier()), -1);
    // No visibility is given, so the action toggles, and the shown column becomes hidden.
    run(QStringLiteral("SetColumnVisibility"), {{column, effort}});
    EXPECT_FALSE(headerTitles().contains(QStringLiteral("Effort")));

    // Edit > Undo, step by step: shown, unsorted, no summary, no column.
    activate(*document);
    // Four actions changed the document and four presses follow, in reverse order: visibility,
    // sorting, summary, column. The lookup in between changed nothing and takes no press.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(headerTitles().contains(QStringLiteral("Effort")));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stateOf(*document, made)->sortOrder(), 0);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(stateOf(*document, made)->summary());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(int(view->defaultRowLayout()->tableColumns().size()), columnsBefore);
    // The column has left the schema too, not just the view.
    EXPECT_FALSE(document->outline()->baseSchema()->columnForIdentifier(made->identifier()));
}

// --- Create New Outline

TEST_F(ColumnAppIntentsTest, CreateNewOutlineRequestsANewDocumentAndAnswersAtOnce) {
    auto type = kit::ActionRegistry::shared().action(QStringLiteral("CreateNewOutlineAppIntent"));
    ASSERT_TRUE(type);
    // The column actions run in the background; this one has to bring the app forward, because its
    // result is something the user sees.
    EXPECT_TRUE(type->openAppWhenRun);
    EXPECT_FALSE(type->parameterSummary);
    EXPECT_TRUE(type->parameters.isEmpty());

    QStringList events;
    QList<QObject*> senders;
    // Takes over the controller's action, so the request is only recorded and no document or
    // picker opens.
    controller->addAction(QStringLiteral("newDocument:"), [&](QObject* sender) {
        events << QStringLiteral("newDocument");
        senders << sender;
    });
    // Logs into the same list as the request, so the order of the two can be checked.
    kit::ActionRegistry::shared().setActivator([&](const QString& token) { events << QStringLiteral("front ") + token; });

    // None open: no outline is looked for; the request goes out, the document is the controller's affair.
    const auto outcome = performOnWorker(
        [] { return kit::ActionRegistry::shared().perform(QStringLiteral("CreateNewOutlineAppIntent"), {}, QStringLiteral("t1")); });
    EXPECT_TRUE(outcome.error.isNull()) << outcome.error.localizedDescription().toStdString();
    EXPECT_FALSE(outcome.result.hasValue());
    // The app is brought forward with the caller's token before the new document is requested.
    EXPECT_EQ(events, (QStringList{QStringLiteral("front t1"), QStringLiteral("newDocument")}));
    // One request, sent without a sender.
    EXPECT_EQ(senders, QList<QObject*>{nullptr});
    // Success is reported although no document exists: the action answers for the request and not
    // for its result.
    EXPECT_TRUE(controller->documents().isEmpty());

    // A second run is a second request; other actions are not brought to the front.
    auto document = makeDocument({QStringLiteral("a")});
    settle();
    // Noted before the second run, so a step added to the open document would show as a different
    // name.
    const QString lastStep = document->undoManager()->undoActionName();
    run(QStringLiteral("CreateNewOutlineAppIntent"));
    EXPECT_EQ(events.count(QStringLiteral("newDocument")), 2);
    EXPECT_EQ(events.last(), QStringLiteral("newDocument"));
    // The open outline is left as it was.
    EXPECT_EQ(document->outline()->itemCount(), 1);
    EXPECT_EQ(document->undoManager()->undoActionName(), lastStep);
    // Emptied so that the check below speaks for the column action alone; an activation would have
    // left an entry.
    events.clear();
    run(QStringLiteral("GetOutlineColumns"));
    EXPECT_TRUE(events.isEmpty());
}

// The controller's own action is left in place here, so the request goes all the way to a visible
// window.
TEST_F(ColumnAppIntentsTest, CreateNewOutlineOpensTheTemplatePicker) {
    const auto outcome = run(QStringLiteral("CreateNewOutlineAppIntent"));
    EXPECT_TRUE(outcome.error.isNull());
    settle();
    kit::Window* picker = controller->templatePickerWindow();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    // Puts the picker away so that it does not stay open for later tests.
    controller->resetTemplatePickerForTesting();
}

TEST_F(ColumnAppIntentsTest, CreateNewOutlineNeedsTheApplicationsDocumentController) {
    // Removes the fixture's controller and then the shared one, so the plain controller made next
    // is the only one left.
    controller.reset();
    kit::DocumentController::resetSharedForTesting();
    kit::DocumentController other;
    int requests = 0;
    // This controller does have an action of that name. The test shows that this is not enough:
    // the request is refused unless the controller is the application's own kind.
    other.addAction(QStringLiteral("newDocument:"), [&](QObject*) { ++requests; });
    const auto outcome = run(QStringLiteral("CreateNewOutlineAppIntent"));
    EXPECT_EQ(outcome.error, makeError(TandrelAppIntentError::resourceBrowserError));
    EXPECT_EQ(outcome.error.code(), 4);
    EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("Not ready to open template picker."));
    // The refusal comes before anything is sent, so the handler did not run.
    EXPECT_EQ(requests, 0);
    // `other` is a local object, so the shared reference is dropped before it goes out of scope.
    kit::DocumentController::resetSharedForTesting();
}
