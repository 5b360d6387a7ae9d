/*
 * Describes the column actions and registers them. Each type() builds a description from its
 * parameters and a summary sentence, then attaches a function to run later with the outline editor
 * pair and a source of parameter values. That function looks its parameters up by name, converts
 * them and calls the current TLAppIntentModel, which does the work and can report an error. The
 * parameter names tie the parts together: the descriptors, the look-ups and the ${…} places in the
 * summaries must spell them alike.
 */
#include "App/Automation/TLColumnAppIntents.h"

#include "App/Automation/TLAppIntentFrame.h"

namespace {
using Column = std::optional<TLColumnAppEntity>;
using Columns = QList<TLColumnAppEntity>;
using ColumnLookup = Column (TLAppIntentModel::*)(const TLOutlineEditorPair&, kit::Error*);

// Must match the "column" literals given to the entity parameters below. Being at namespace level,
// it can be used in the perform functions without a capture.
const QString columnName = QStringLiteral("column");

// Shared by the actions that answer one column. No column gives a result without a value; an error
// travels separately, through the kit::Error the model was handed.
kit::ActionResult columnResult(const Column& column) {
    return kit::ActionResult::value(column ? std::optional(TLAppIntentValue(*column)) : std::nullopt);
}

// The three look-ups of a column the outline always names, which the model may still fail.
kit::ActionType lookupType(const char* name, const char* title, ColumnLookup lookup) {
    kit::ActionType type = TLMakeAppIntentType(name, title);
    // These actions take no parameters, so the title can serve as the whole summary sentence.
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText(title));
    // The captured member pointer is all that differs between the three actions. The model is
    // asked for when the action runs and not when the type is built, so the one current at that
    // moment answers.
    TLSetAppIntentPerform<Column>(
        type,
        [lookup](const TLOutlineEditorPair& pair, const kit::ActionParameterSource&, kit::Error* error) {
            return (TLAppIntentModel::current().*lookup)(pair, error);
        },
        &columnResult);
    return type;
}

// An enumeration parameter offering every case, with a default.
kit::ActionParameterDescriptor choiceParameter(const char* name, const char* enumType, const char* title,
                                               const char* description, int caseCount,
                                               std::optional<int> defaultCase) {
    // The last argument makes the parameter optional. With a default there is always a value to
    // use, so it passes false; without one, as for "position", it passes true and the value may be
    // absent.
    kit::ActionParameterDescriptor parameter =
        TLAppIntentParameter(name, kit::ActionValue::Type::Integer, title, description, !defaultCase);
    parameter.enumType = QString::fromUtf8(enumType);
    // Offers the raw values 0 to caseCount - 1, so 3 offers 0, 1 and 2. The enumeration must
    // therefore count up from 0 without gaps, and a case added to it needs a higher count at the
    // call.
    for (int raw = 0; raw < caseCount; ++raw)
        parameter.choices.append(raw);
    if (defaultCase)
        parameter.defaultValue = kit::ActionValue::integer(*defaultCase);
    return parameter;
}

// The three setting actions: the column first, then the setting, handed to the model as the enumeration's case.
template <typename Setting>
using ColumnSetter = void (TLAppIntentModel::*)(const TLColumnAppEntity&, Setting, const TLOutlineEditorPair&,
                                                kit::Error*);

// Builds everything but the summary, which the callers set on the returned type because each words
// it differently. Setting links the enumeration to the model's method, so a setter for another
// enumeration does not compile.
template <typename Setting>
kit::ActionType settingType(const char* name, const char* title, const char* columnDescription,
                            const kit::ActionParameterDescriptor& setting, ColumnSetter<Setting> setter) {
    kit::ActionType type = TLMakeAppIntentType(name, title);
    type.parameters = {TLAppIntentEntityParameter("column", TLColumnAppEntity::kind, columnDescription, false), setting};
    // Copied because the perform function outlives this call, while setting refers to a temporary
    // that the callers create in the argument list.
    const QString settingName = setting.name;
    TLSetAppIntentPerform(type, [settingName, setter](const TLOutlineEditorPair& pair,
                                                      const kit::ActionParameterSource& parameters,
                                                      kit::Error* error) {
        const Column column = TLColumnAppEntity::fromValue(parameters.value(columnName));
        const std::optional<kit::ActionValue> value = parameters.value(settingName);
        // The model is called only when the column was resolved and the setting has a value. The
        // integer is cast straight to the enumeration, which relies on the choices being its raw
        // values.
        if (column && value)
            (TLAppIntentModel::current().*setter)(*column, Setting(value->toInt()), pair, error);
    });
    return type;
}

// Keeps an absent value apart from an empty text, so that the model can tell "no name given" from
// "an empty name".
std::optional<QString> textOf(const std::optional<kit::ActionValue>& value) {
    return value ? std::optional(value->toText()) : std::nullopt;
}
} // namespace

// --- Look-ups

kit::ActionType GetOutlineColumnByTitle::type() {
    kit::ActionType type = TLMakeAppIntentType("GetOutlineColumnByTitle", "Get Column with Name");
    type.parameters = {TLAppIntentParameter("title", kit::ActionValue::Type::Text, "Name",
                                            "Specifies the name of the column to retrieve.", false)};
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText("Get Column with ${title}"));
    // The error is left unused: a name that matches nothing is an empty answer, which columnResult
    // turns into a result without a value.
    TLSetAppIntentPerform<Column>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error*) -> Column {
            // The name as given: whether " Name " or "name" match is the model's rule.
            const std::optional<QString> title = textOf(parameters.value(QStringLiteral("title")));
            return title ? TLAppIntentModel::current().columnByTitle(pair, *title) : std::nullopt;
        },
        &columnResult);
    return type;
}

// This and the next two differ only in texts and model method. Another look-up of this kind needs
// a TLAppIntentModel method that fits ColumnLookup.
kit::ActionType GetNoteColumn::type() {
    return lookupType("GetNoteColumn", "Get Note Column", &TLAppIntentModel::noteColumn);
}

kit::ActionType GetStatusColumn::type() {
    return lookupType("GetStatusColumn", "Get Status Column", &TLAppIntentModel::statusColumn);
}

kit::ActionType GetOutlineColumn::type() {
    return lookupType("GetOutlineColumn", "Get Outline Column", &TLAppIntentModel::outlineColumn);
}

kit::ActionType GetOutlineColumns::type() {
    kit::ActionType type = TLMakeAppIntentType("GetOutlineColumns", "Get All Columns");
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText("Get All Columns"));
    // Has its own result function because columnResult takes a single column. The list is always
    // wrapped as a value, so an outline without columns answers an empty list and not a missing
    // value.
    TLSetAppIntentPerform<Columns>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource&, kit::Error*) {
            return TLAppIntentModel::current().columnsAppEntities(pair);
        },
        [](const Columns& columns) { return kit::ActionResult::value(TLAppIntentValue(columns)); });
    return type;
}

// --- Adding

kit::ActionType AddColumnToOutline::type() {
    kit::ActionType type = TLMakeAppIntentType("AddColumnToOutline", "Add Column to Outline");
    kit::ActionParameterDescriptor column = TLAppIntentEntityParameter(
        "column", TLColumnAppEntity::kind,
        "Optionally specifies the existing column next to which the new column will be ordered. Any choice works in "
        "conjunction with the optionally provided \u201CPosition.\u201C",
        true);
    // Set afterwards because the entity helper takes a description but no title.
    column.title = TLAppIntentText("Column");
    type.parameters = {
        TLAppIntentParameter("columnTitle", kit::ActionValue::Type::Text, "Name",
                             "If specified, the string will be used as the name for the added column.", true),
        choiceParameter("type", "ColumnType", "Column Type",
                        "The type of the newly added column. A Rich Text column will be created when no value is "
                        "specified.",
                        6, int(ColumnType::richText)),
        choiceParameter("position", "PositionRelation", "Position",
                        "Optionally used to control the position of the new column. Choices are \u201CBefore\u201C or "
                        "\u201CAfter\u201C and your selection is relative to an optional \u201CColumn\u201C. If not "
                        "set, \u201CAfter\u201C will be used.",
                        2, std::nullopt),
        column,
    };
    // Used for the summaries only. The perform function captures nothing and spells these names
    // again, so a renamed parameter has to be changed in both places and in the descriptors.
    const QString columnTitle = QStringLiteral("columnTitle"), position = QStringLiteral("position");
    using Summary = kit::ActionParameterSummary;
    // The sentence depends on which parameters have values: type and position give the full one,
    // type alone the shorter one, and no type the last. The list after each sentence names the
    // parameters the sentence leaves out, so each of the four appears in one or the other; a new
    // parameter has to be added to all three.
    type.parameterSummary = Summary::whenHasAnyValue(
        QStringLiteral("type"),
        Summary::whenHasAnyValue(
            position, Summary::sentence(TLAppIntentText("Add ${type} column ${position} ${column}"), {columnTitle}),
            Summary::sentence(TLAppIntentText("Add ${type} column"), {columnTitle, position, columnName})),
        Summary::sentence(TLAppIntentText("Add ${type}"), {columnTitle, position, columnName}));
    TLSetAppIntentPerform<Column>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error* error) {
            // Absent stays absent: the model places the column when no position or column is given.
            const std::optional<QString> title = textOf(parameters.value(QStringLiteral("columnTitle")));
            // This is the chosen column type and hides the action type of the same name outside
            // the function.
            const std::optional<kit::ActionValue> type = parameters.value(QStringLiteral("type"));
            const std::optional<kit::ActionValue> position = parameters.value(QStringLiteral("position"));
            const Column relativeColumn = TLColumnAppEntity::fromValue(parameters.value(columnName));
            // The fallback to rich text repeats the descriptor's default, so the two should be
            // changed together. A missing position is passed on as nullopt instead of being filled
            // in. With type 3 and no position, the model receives ColumnType(3) and nullopt.
            return TLAppIntentModel::current().addColumn(
                pair, title, type ? ColumnType(type->toInt()) : ColumnType::richText,
                position ? std::optional(PositionRelation(position->toInt())) : std::nullopt, relativeColumn, error);
        },
        &columnResult);
    return type;
}

// --- Settings

kit::ActionType SetColumnSummary::type() {
    // The count of 6 offers the raw values 0 to 5 and has to follow TLSummaryType. The parameter's
    // name, "summary", is also what settingType looks up when the action runs and what the
    // sentence below refers to.
    kit::ActionType type = settingType<TLSummaryType>(
        "SetColumnSummary", "Set Column Summary", "The column on which to set the summary.",
        choiceParameter("summary", "TLSummaryType", "",
                        "The summary to set for the column. If no summary is selected, the default is \u201CNone\u201C "
                        "and clears an existing summary.",
                        6, int(TLSummaryType::none)),
        &TLAppIntentModel::setSummaryForColumn);
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText("Set ${summary} for ${column}"));
    return type;
}

kit::ActionType SetColumnSortOrder::type() {
    kit::ActionType type = settingType<SortOrdering>(
        "SetColumnSortOrder", "Keep Sorted by Column", "The column on which to set the persistent sort order.",
        choiceParameter("sortOrdering", "SortOrdering", "",
                        "The sort ordering to set for the column. If no sort ordering is selected, the default is "
                        "\u201CNone\u201C and clears an existing sort.",
                        3, int(SortOrdering::none)),
        &TLAppIntentModel::setSortOrderingForColumn);
    // Replaces nothing: settingType leaves the summary unset, and "sortOrdering" here has to match
    // the name given to choiceParameter above.
    type.parameterSummary =
        kit::ActionParameterSummary::sentence(TLAppIntentText("Set ${sortOrdering} for ${column}"));
    return type;
}

kit::ActionType SetColumnVisibility::type() {
    kit::ActionType type = settingType<ToggleStateAppEnum>(
        "SetColumnVisibility", "Set Column Visibility", "The column on which to set the desired visibility.",
        choiceParameter("visibility", "ToggleStateAppEnum", "Visibility",
                        "The desired visibility for the column. The default is to toggle the visibility of the "
                        "column.",
                        3, int(ToggleStateAppEnum::toggle)),
        &TLAppIntentModel::setVisibilityOfColumn);
    using Summary = kit::ActionParameterSummary;
    // The cases are compared with the parameter's value, which is an integer action value, so each
    // enumeration case is wrapped in the same form.
    const auto state = [](ToggleStateAppEnum value) { return kit::ActionValue::integer(int(value)); };
    const Summary named = Summary::sentence(TLAppIntentText("${visibility} ${column} Visibility"));
    // Showing and toggling share the sentence that ends in "Visibility", while hiding has a
    // shorter one. The last sentence covers a value that matches none of the three cases.
    type.parameterSummary = Summary::switchOn(
        QStringLiteral("visibility"),
        {{state(ToggleStateAppEnum::show), named},
         {state(ToggleStateAppEnum::hide), Summary::sentence(TLAppIntentText("${visibility} ${column}"))},
         {state(ToggleStateAppEnum::toggle), named}},
        Summary::sentence(TLAppIntentText("Set ${visibility} for ${column}")));
    return type;
}

// An action becomes available through this list, so a new type() has to be added here as well. The
// types are temporaries that last only until the loop ends, so the registry cannot rely on
// references to them.
void TLRegisterColumnAppIntents(kit::ActionRegistry& registry) {
    for (const kit::ActionType& type :
         {GetOutlineColumnByTitle::type(), GetNoteColumn::type(), GetStatusColumn::type(), GetOutlineColumn::type(),
          GetOutlineColumns::type(), AddColumnToOutline::type(), SetColumnSummary::type(), SetColumnSortOrder::type(),
          SetColumnVisibility::type()})
        registry.registerAction(type);
}
