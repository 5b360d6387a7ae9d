/*
 * Defines the two actions that change which rows an outline has, and registers them. In each, the
 * perform lambda hands the change to TLBracketAddOrRemoveOutlineItem as a callback, together with
 * the outline and the error to report into. Inside the callback the parameters are turned into
 * entities and TLAppIntentModel does the work. The add action then hands the new row on as its
 * result, while the delete action's lambda returns nothing.
 */
#include "App/Automation/TLRowChangeAppIntents.h"

#include "App/Automation/TLAppIntentFrame.h"

kit::ActionType AddChildToRowAppIntent::type() {
    kit::ActionType type = TLMakeAppIntentType("AddChildToRowAppIntent", "Add Child to Row");
    type.parameters = {
        TLAppIntentParameter("topic", kit::ActionValue::Type::RichText, "Topic", "The rich text topic for the added row.",
                             false),
        TLAppIntentEntityParameter("parent", TLRowAppEntity::kind,
                                   "The parent row for the child or, if not provided, the child will be added to the "
                                   "root of the outline.",
                                   true),
    };
    // Index 1 is the parent entry of the list just above, so this line has to follow any
    // reordering of that list. The paste-kind parameters are appended afterwards and leave the
    // index alone.
    type.parameters[1].title = TLAppIntentText("Parent");
    type.parameters += TLPasteKindParameters();
    type.parameterSummary = TLPasteKindSummary(TLAppIntentText("Add ${topic} to ${parent}"));
    using Added = std::optional<TLRowAppEntity>;
    TLSetAppIntentPerform<Added>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error* error) {
            // The callback returns nothing, so the new row leaves it through this captured
            // variable. It stays empty when addChild gives no row, and the action's result then
            // has no value.
            Added added;
            TLBracketAddOrRemoveOutlineItem(
                pair.outline,
                [&](kit::Error* changeError) {
                    const int pasteKind = TLPasteKindForParameters(parameters);
                    const auto parent = TLRowAppEntity::fromValue(parameters.value(QStringLiteral("parent")));
                    const std::optional<kit::ActionValue> topic = parameters.value(QStringLiteral("topic"));
                    added = TLAppIntentModel::current().addChild(
                        pair, parent, topic ? topic->toRichText() : kit::AttributedString(), pasteKind, changeError);
                },
                error);
            return added;
        },
        [](const Added& added) {
            return kit::ActionResult::value(added ? std::optional(added->actionValue()) : std::nullopt);
        });
    return type;
}

kit::ActionType DeleteRowAppIntent::type() {
    kit::ActionType type = TLMakeAppIntentType("DeleteRowAppIntent", "Delete Row");
    type.parameters = {TLAppIntentEntityParameter(
        "row", TLRowAppEntity::kind,
        "The row that should be deleted. Deleting the outline root produces an error.", false)};
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText("Delete ${row}"));
    TLSetAppIntentPerform(type, [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters,
                                   kit::Error* error) {
        TLBracketAddOrRemoveOutlineItem(
            pair.outline,
            [&](kit::Error* changeError) {
                // An absent row leads to no deletion, though the bracket around the callback is
                // still entered.
                const auto row = TLRowAppEntity::fromValue(parameters.value(QStringLiteral("row")));
                if (row)
                    TLAppIntentModel::current().deleteRowFromOutlineEditorPair(pair, *row, changeError);
            },
            error);
    });
    return type;
}

void TLRegisterRowChangeAppIntents(kit::ActionRegistry& registry) {
    registry.registerAction(AddChildToRowAppIntent::type());
    registry.registerAction(DeleteRowAppIntent::type());
}
