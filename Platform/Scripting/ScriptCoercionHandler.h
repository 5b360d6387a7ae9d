#pragma once

#include "Platform/Scripting/ScriptValue.h"

#include <QString>

#include <optional>

namespace kit {

// Converts script values between the dictionary's types: "text", "integer", "real", "number", "boolean",
// "date", "color", "file", "type" (a four-character code), "list", "record", "any", "specifier",
// "location specifier", "list of <type>", an enumeration name (its codes) or a class name (its objects).
// Missing value stays missing value whatever the class. nullopt when the value can't be coerced.
class ScriptCoercionHandler {
public:
    static ScriptCoercionHandler& sharedCoercionHandler();
    std::optional<ScriptValue> coerceValue(const ScriptValue& value, const QString& toClass) const;

private:
    ScriptCoercionHandler() = default;
};

// The shared handler's coerceValue.
inline std::optional<ScriptValue> coerceValue(const ScriptValue& value, const QString& toClass) {
    return ScriptCoercionHandler::sharedCoercionHandler().coerceValue(value, toClass);
}

} // namespace kit
