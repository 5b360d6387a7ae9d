/*
 * Reads and compares the variant behind an action's value. The getters share one helper that
 * answers a default-constructed value when another type is held: toInt() of a text gives 0, so
 * check type() to tell that from a real 0.
 */
#include "Platform/Actions/ActionValue.h"

namespace kit {

namespace {
template <typename T, typename Storage>
T valueOr(const Storage& storage) {
    if (const T* value = std::get_if<T>(&storage))
        return *value;
    return T();
}
} // namespace

bool ActionValue::toBool() const {
    return valueOr<bool>(m_value);
}

int ActionValue::toInt() const {
    return valueOr<int>(m_value);
}

QString ActionValue::toText() const {
    return valueOr<QString>(m_value);
}

AttributedString ActionValue::toRichText() const {
    return valueOr<AttributedString>(m_value);
}

ActionEntity ActionValue::toEntity() const {
    return valueOr<ActionEntity>(m_value);
}

std::vector<ActionValue> ActionValue::toList() const {
    return valueOr<std::vector<ActionValue>>(m_value);
}

// The held type counts too: boolean(false) and integer(0) are not equal.
bool ActionValue::operator==(const ActionValue& other) const {
    return m_value == other.m_value;
}

} // namespace kit
