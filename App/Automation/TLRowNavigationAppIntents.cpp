/*
 * Defines the actions that look up rows of an outline, and registers them. Each type starts from
 * makeType, and its perform lambda receives the outline and editor pair, asks the current
 * TLAppIntentModel and returns row entities; a second function then turns those into the action's
 * result. Lists and the root go through valueResult, while the identifier lookup has its own
 * conversion because it may find nothing.
 */
#include "App/Automation/TLRowNavigationAppIntents.h"

#include "App/Automation/TLAppIntentFrame.h"

namespace {
using Rows = QList<TLRowAppEntity>;

// The summary may hold placeholders such as ${row}. Their names have to match the parameters the
// caller adds afterwards, since makeType sets none itself.
kit::ActionType makeType(const char* name, const char* title, const char* summary) {
    kit::ActionType type = TLMakeAppIntentType(name, title);
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText(summary));
    return type;
}

// The name "row" is fixed here, read back in rowOf and used in the summaries' placeholder, so the
// three change together.
kit::ActionParameterDescriptor rowParameter(const char* description) {
    return TLAppIntentEntityParameter("row", TLRowAppEntity::kind, description, true);
}

// Empty when no row was chosen. By the parameter descriptions below, that asks for the top-level
// rows in the children action and for all rows in the descendants action.
std::optional<TLRowAppEntity> rowOf(const kit::ActionParameterSource& parameters) {
    return TLRowAppEntity::fromValue(parameters.value(QStringLiteral("row")));
}

// Passed by address as the converter, so Value is spelled out at each use and has to equal the
// type the perform lambda returns.
template <typename Value>
kit::ActionResult valueResult(const Value& value) {
    return kit::ActionResult::value(TLAppIntentValue(value));
}
} // namespace

kit::ActionType GetSelectedRowsAppIntent::type() {
    kit::ActionType type = makeType("GetSelectedRowsAppIntent", "Get Selected Rows", "Get Selected Rows");
    TLSetAppIntentPerform<Rows>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource&, kit::Error*) {
            return TLAppIntentModel::current().selectedRows(pair);
        },
        &valueResult<Rows>);
    return type;
}

kit::ActionType GetOutlineRootAppIntent::type() {
    kit::ActionType type = makeType("GetOutlineRootAppIntent", "Get Outline Root", "Get Outline Root");
    TLSetAppIntentPerform<TLRowAppEntity>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource&, kit::Error*) {
            return TLAppIntentModel::current().rootRowAppEntity(pair);
        },
        &valueResult<TLRowAppEntity>);
    return type;
}

kit::ActionType GetChildrenForRowAppIntent::type() {
    kit::ActionType type = makeType("GetChildrenForRowAppIntent", "Get Children for Row", "Get the Children for ${row}");
    type.parameters = {rowParameter("The parent row whose children should be returned or, if not provided, the "
                                    "top-level children of the outline root.")};
    TLSetAppIntentPerform<Rows>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error* error) {
            return TLAppIntentModel::current().children(pair, rowOf(parameters), error);
        },
        &valueResult<Rows>);
    return type;
}

kit::ActionType GetAllDescendantsForRowAppIntent::type() {
    kit::ActionType type =
        makeType("GetAllDescendantsForRowAppIntent", "Get All Descendants for Row", "Get All Descendants for ${row}");
    type.parameters = {rowParameter("The parent row whose descendants should be returned or, if not provided, all "
                                    "rows in the outline will be returned.")};
    TLSetAppIntentPerform<Rows>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error* error) {
            return TLAppIntentModel::current().descendants(pair, rowOf(parameters), error);
        },
        &valueResult<Rows>);
    return type;
}

kit::ActionType GetOutlineRowWithIdentifierAppIntent::type() {
    kit::ActionType type = makeType("GetOutlineRowWithIdentifierAppIntent", "Get Outline Row with Identifier",
                                    "Get Outline Row with ${identifier}");
    type.parameters = {TLAppIntentParameter("identifier", kit::ActionValue::Type::Text, "Identifier",
                                            "The identifier of the row to retrieve.", false)};
    using Found = std::optional<TLRowAppEntity>;
    // No match is an ordinary outcome here: the lambda ignores its error argument and the
    // converter answers without a value. A missing identifier is looked up as an empty string.
    TLSetAppIntentPerform<Found>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error*) {
            const std::optional<kit::ActionValue> value = parameters.value(QStringLiteral("identifier"));
            return TLAppIntentModel::current().row(pair, value ? value->toText() : QString());
        },
        [](const Found& found) {
            return kit::ActionResult::value(found ? std::optional(found->actionValue()) : std::nullopt);
        });
    return type;
}

void TLRegisterRowNavigationAppIntents(kit::ActionRegistry& registry) {
    // The braces make a temporary list that lives until the loop ends, so the reference stays
    // valid. A new action has to be added to this list to be registered here.
    for (const kit::ActionType& type :
         {GetSelectedRowsAppIntent::type(), GetOutlineRootAppIntent::type(), GetChildrenForRowAppIntent::type(),
          GetAllDescendantsForRowAppIntent::type(), GetOutlineRowWithIdentifierAppIntent::type()})
        registry.registerAction(type);
}
