#pragma once

#include "Platform/Actions/ActionType.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// The JSON forms of values that other programs send and receive (docs/automation.md): plain JSON for text, numbers,
// booleans, missing value, lists and records, and objects with a single "$" key for everything else.
namespace TLAutomationValues {

// nullopt with the fault when the JSON names no value (an unknown tag, a malformed specifier, a relative file).
std::optional<kit::ScriptValue> scriptValueFromJSON(const QJsonValue& json, QString* fault);
// Objects come back as their specifiers.
QJsonValue jsonFromScriptValue(const kit::ScriptValue& value);

// The parameters of an action by its descriptors: a parameter left out (or null) is absent; text goes into a
// styled-text parameter as plain text, {"$html": …} as styled text. Names and types are checked by the registry.
std::optional<kit::ActionParameters> actionParametersFromJSON(const kit::ActionType& type, const QJsonObject& json,
                                                              QString* fault);
// Styled text comes back as its plain text; entities with their display titles.
QJsonValue jsonFromActionValue(const kit::ActionValue& value);

} // namespace TLAutomationValues
