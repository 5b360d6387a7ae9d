/*
 * Builds the actions that write and read single cells and extend a pop-up list, and registers
 * them. Every perform lambda follows the same path: it looks parameters up by name, turns them
 * into entities, text or rich text, and calls one method of the current TLAppIntentModel with the
 * outline and editor pair. That call is made only when the entities it cannot do without are
 * there. The three rich-text actions share richTextType, while the other three spell out their own
 * parameters and lambda.
 */
#include "App/Automation/TLValueAppIntents.h"

#include "App/Automation/TLAppIntentFrame.h"
#include "Platform/Text/AttributedString.h"

namespace {

// Keeps an absent value apart from an empty text: no value stays an empty optional, while a
// present value gives its text, even one of no characters.
std::optional<QString> textOf(const std::optional<kit::ActionValue>& value) {
    return value ? std::optional(value->toText()) : std::nullopt;
}

// The three rich-text actions differ in their texts and the operation they hand on.
kit::ActionType richTextType(const char* name, const char* title, const char* summary, const char* description,
                             MutableValueOperation::Enum operation) {
    kit::ActionType type = TLMakeAppIntentType(name, title);
    // The names value, row and column are read back in the perform lambda and appear in the
    // callers' summaries, so a rename has to reach all three places.
    type.parameters = {
        TLAppIntentParameter("value", kit::ActionValue::Type::RichText, "Rich Text", description, false),
        TLAppIntentEntityParameter("row", TLRowAppEntity::kind, "The row in which to set the value.", false),
        TLAppIntentEntityParameter(
            "column", TLColumnAppEntity::kind,
            "A chosen column for the provided rich text or, if not provided, the outline column.", true),
    };
    type.parameters[2].description.comment =
        QStringLiteral("explano defaults to the outline column if no value is provided");
    // Appended last, so the fixed index 2 used above keeps pointing at the column parameter.
    // TLPasteKindForParameters reads the choice back when the action runs.
    type.parameters += TLPasteKindParameters();
    type.parameterSummary = TLPasteKindSummary(TLAppIntentText(summary));
    // The operation is captured by value because the lambda outlives this call: it is kept in the
    // type and runs when the action does.
    TLSetAppIntentPerform(type, [operation](const TLOutlineEditorPair& pair,
                                            const kit::ActionParameterSource& parameters, kit::Error* error) {
        const int pasteKind = TLPasteKindForParameters(parameters);
        const auto row = TLRowAppEntity::fromValue(parameters.value(QStringLiteral("row")));
        const auto column = TLColumnAppEntity::fromValue(parameters.value(QStringLiteral("column")));
        const std::optional<kit::ActionValue> value = parameters.value(QStringLiteral("value"));
        // A missing row means there is no cell to write, so the model is not called. A missing
        // column is passed on as empty, which by the parameter's description stands for the
        // outline column. Missing rich text is handed on as an empty attributed string.
        if (row)
            TLAppIntentModel::current().mutateRichTextInOutlineEditorPair(
                pair, *row, column, value ? value->toRichText() : kit::AttributedString(), operation, pasteKind,
                error);
    });
    return type;
}

} // namespace

kit::ActionType SetRichTextInOutlineRowColumnAppIntent::type() {
    return richTextType("SetRichTextInOutlineRowColumnAppIntent", "Set Rich Text", "Set ${value} for ${row} in ${column}",
                        "The rich text value to set in the provided row's column.", MutableValueOperation::Enum::set);
}

kit::ActionType PrependRichTextInOutlineRowColumnAppIntent::type() {
    return richTextType("PrependRichTextInOutlineRowColumnAppIntent", "Prepend Rich Text",
                        "Prepend ${value} for ${row} in ${column}",
                        "The rich text value to prepend to the existing value in the provided row's column.",
                        MutableValueOperation::Enum::prepend);
}

kit::ActionType AppendRichTextInOutlineRowColumnAppIntent::type() {
    return richTextType("AppendRichTextInOutlineRowColumnAppIntent", "Append Rich Text",
                        "Append ${value} for ${row} in ${column}",
                        "The rich text value to append to the existing value in the provided row's column.",
                        MutableValueOperation::Enum::append);
}

kit::ActionType SetOutlineRowValueInColumnAppIntent::type() {
    kit::ActionType type = TLMakeAppIntentType("SetOutlineRowValueInColumnAppIntent", "Set Row Value in Column");
    type.parameters = {
        TLAppIntentParameter("value", kit::ActionValue::Type::Text, "Value",
                             "The value to set in the provided row's column, if not provided, clears the existing "
                             "value.",
                             true),
        TLAppIntentEntityParameter("row", TLRowAppEntity::kind, "The row in which to set the value.", false),
        TLAppIntentEntityParameter("column", TLColumnAppEntity::kind, "The column in which to set the value.", false),
    };
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText("Set ${value} for ${row} in ${column}"));
    TLSetAppIntentPerform(type, [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters,
                                   kit::Error* error) {
        const auto row = TLRowAppEntity::fromValue(parameters.value(QStringLiteral("row")));
        const auto column = TLColumnAppEntity::fromValue(parameters.value(QStringLiteral("column")));
        // An absent value travels to the model as an empty optional and not as an empty text; by
        // the parameter's description, leaving the value out clears the cell.
        const std::optional<QString> value = textOf(parameters.value(QStringLiteral("value")));
        // Both entities are dereferenced in the call, so this test has to come first.
        if (row && column)
            TLAppIntentModel::current().setValueForColumnInOutlineEditorPair(pair, *row, *column, value, error);
    });
    return type;
}

kit::ActionType GetOutlineRowValueInColumnAppIntent::type() {
    kit::ActionType type = TLMakeAppIntentType("GetOutlineRowValueInColumnAppIntent", "Get Row Value in Column");
    type.parameters = {
        TLAppIntentEntityParameter("row", TLRowAppEntity::kind, "The row from which to retrieve the value.", false),
        TLAppIntentEntityParameter("column", TLColumnAppEntity::kind, "The column from which to retrieve the value.",
                                   false),
    };
    type.parameterSummary = kit::ActionParameterSummary::sentence(TLAppIntentText("Get value for ${row} in ${column}"));
    using Text = std::optional<QString>;
    // The lambda names its return type because one path returns std::nullopt and the other the
    // model's result, from which no single type could be deduced.
    TLSetAppIntentPerform<Text>(
        type,
        [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters, kit::Error* error) -> Text {
            const auto row = TLRowAppEntity::fromValue(parameters.value(QStringLiteral("row")));
            const auto column = TLColumnAppEntity::fromValue(parameters.value(QStringLiteral("column")));
            if (!row || !column)
                return std::nullopt;
            return TLAppIntentModel::current().getValueForColumnInOutlineEditorPair(pair, *row, *column, error);
        },
        [](const Text& text) {
            // Text that was found becomes a text value, even when it is empty; an empty optional
            // becomes a result without a value.
            return kit::ActionResult::value(text ? std::optional(kit::ActionValue::text(*text)) : std::nullopt);
        });
    return type;
}

kit::ActionType AddValueToEnumeration::type() {
    kit::ActionType type = TLMakeAppIntentType("AddValueToEnumeration", "Add Value to Pop-up List");
    type.parameters = {
        TLAppIntentParameter("value", kit::ActionValue::Type::Text, "Value", "The value to add to the Pop-up List.",
                             false),
        TLAppIntentEntityParameter("enumeration", TLEnumerationAppEntity::kind,
                                   "A Pop-up List retrieved from a column of type Pop-up List.", false),
        TLAppIntentParameter("relativePosition", kit::ActionValue::Type::Integer, "Position",
                             "Optionally used to control the position of the new value. Choices are \u201CBefore\u201C "
                             "or \u201CAfter\u201C and your selection is relative to an optional \u201CRelative "
                             "Value\u201C. If not set, \u201CAfter\u201C will be used.",
                             true),
        TLAppIntentParameter("relativeValue", kit::ActionValue::Type::Text, "Relative Value",
                             "Optionally specifies the existing relative value next to which the new value will be "
                             "ordered. Any choice works in conjunction with the optionally provided "
                             "\u201CPosition.\u201C",
                             true),
    };
    // Index 2 is relativePosition in the list above, so a reordering has to be followed here. Each
    // choice is the integer of a PositionRelation, which the perform lambda casts back.
    type.parameters[2].enumType = QStringLiteral("PositionRelation");
    type.parameters[2].choices = {int(PositionRelation::before), int(PositionRelation::after)};
    // A chosen position gives the long sentence with four placeholders. Without one the short
    // sentence has two, and the names of the other two parameters are passed beside it.
    type.parameterSummary = kit::ActionParameterSummary::whenHasAnyValue(
        QStringLiteral("relativePosition"),
        kit::ActionParameterSummary::sentence(
            TLAppIntentText("Add ${value} to ${enumeration} ${relativePosition} ${relativeValue}")),
        kit::ActionParameterSummary::sentence(TLAppIntentText("Add ${value} to ${enumeration}"),
                                              {QStringLiteral("relativePosition"), QStringLiteral("relativeValue")}));
    TLSetAppIntentPerform(type, [](const TLOutlineEditorPair& pair, const kit::ActionParameterSource& parameters,
                                   kit::Error* error) {
        const std::optional<kit::ActionValue> position = parameters.value(QStringLiteral("relativePosition"));
        // No position means after, as the parameter's description promises. When the choice is
        // int(PositionRelation::before), the cast gives before again; when the parameter is unset,
        // the relation is after whether or not a relative value was given.
        const PositionRelation relation = position ? PositionRelation(position->toInt()) : PositionRelation::after;
        // The new value falls back to an empty text, whereas the relative value below stays
        // optional, so the model can tell that no neighbour was named.
        const QString value = textOf(parameters.value(QStringLiteral("value"))).value_or(QString());
        const auto enumeration = TLEnumerationAppEntity::fromValue(parameters.value(QStringLiteral("enumeration")));
        const std::optional<QString> relativeValue = textOf(parameters.value(QStringLiteral("relativeValue")));
        if (enumeration)
            TLAppIntentModel::current().addValueToEnumerationInOutlineEditorPair(pair, value, *enumeration, relation,
                                                                                 relativeValue, error);
    });
    return type;
}

void TLRegisterValueAppIntents(kit::ActionRegistry& registry) {
    // Each type() call builds a fresh ActionType into a temporary list that lasts for the whole
    // loop. An action left out of the list is not registered here.
    for (const kit::ActionType& type :
         {SetRichTextInOutlineRowColumnAppIntent::type(), PrependRichTextInOutlineRowColumnAppIntent::type(),
          AppendRichTextInOutlineRowColumnAppIntent::type(), SetOutlineRowValueInColumnAppIntent::type(),
          GetOutlineRowValueInColumnAppIntent::type(), AddValueToEnumeration::type()})
        registry.registerAction(type);
}
