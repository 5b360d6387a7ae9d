#pragma once

#include "Platform/Text/AttributedString.h"

#include <QMap>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace kit {

// An object of the program handed out to another program and back: what kind it is, the document it came from,
// its identifier there and a title to show. The receiver never looks inside; the program resolves it again.
struct ActionEntity {
    QString kind;
    QString document;
    QString identifier;
    QString displayTitle;
    bool operator==(const ActionEntity&) const = default;
};

// One value of an action's parameter or result. An absent value is no ActionValue at all (std::optional), so an
// empty text is always a present one.
class ActionValue {
public:
    enum class Type { Boolean, Integer, Text, RichText, Entity, List };

    // For containers only: a false Boolean. Absence is never a value (std::optional, or a name not in the map).
    ActionValue() = default;

    static ActionValue boolean(bool value) { return ActionValue(Storage(std::in_place_index<0>, value)); }
    // Integers and the cases of enumerations (their raw values).
    static ActionValue integer(int value) { return ActionValue(Storage(std::in_place_index<1>, value)); }
    static ActionValue text(const QString& value) { return ActionValue(Storage(std::in_place_index<2>, value)); }
    static ActionValue richText(const AttributedString& value) {
        return ActionValue(Storage(std::in_place_index<3>, value));
    }
    static ActionValue entity(const ActionEntity& value) { return ActionValue(Storage(std::in_place_index<4>, value)); }
    static ActionValue list(std::vector<ActionValue> values) {
        return ActionValue(Storage(std::in_place_index<5>, std::move(values)));
    }

    Type type() const { return Type(m_value.index()); }
    // Each answers the value of its own type and a null one of any other.
    bool toBool() const;
    int toInt() const;
    QString toText() const;
    AttributedString toRichText() const;
    ActionEntity toEntity() const;
    std::vector<ActionValue> toList() const;

    bool operator==(const ActionValue& other) const;

private:
    using Storage = std::variant<bool, int, QString, AttributedString, ActionEntity, std::vector<ActionValue>>;
    explicit ActionValue(Storage value)
        : m_value(std::move(value)) {}
    Storage m_value = false;
};

// The values a caller gives an action, by parameter name; a parameter not in the map is absent.
using ActionParameters = QMap<QString, ActionValue>;

// What an action answers: nothing at all, or a value that may itself be absent (a search that found nothing).
class ActionResult {
public:
    static ActionResult empty() { return ActionResult(false, std::nullopt); }
    static ActionResult value(std::optional<ActionValue> value) { return ActionResult(true, std::move(value)); }

    bool hasValue() const { return m_hasValue; }
    const std::optional<ActionValue>& value() const { return m_value; }

private:
    ActionResult(bool hasValue, std::optional<ActionValue> value)
        : m_hasValue(hasValue)
        , m_value(std::move(value)) {}
    bool m_hasValue;
    std::optional<ActionValue> m_value;
};

} // namespace kit
