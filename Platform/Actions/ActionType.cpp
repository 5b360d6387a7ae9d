/*
 * Builds an action's summary as a tree of sentences and choices, then picks and splits the
 * sentence to show. The static builders copy their branches into shared constant nodes, so copies
 * of a summary share them. A caller first asks resolved(), giving it a way to look up values, and
 * then reads pieces() or parameterReferences() of the sentence that comes back.
 */
#include "Platform/Actions/ActionType.h"

#include "Platform/Foundation/Bundle.h"

namespace kit {

QString LocalizedStringResource::localized() const {
    return kit::localized(key, table);
}

ActionParameterSummary ActionParameterSummary::sentence(const LocalizedStringResource& text,
                                                        const QStringList& further) {
    ActionParameterSummary summary;
    summary.m_text = text;
    summary.m_further = further;
    return summary;
}

ActionParameterSummary ActionParameterSummary::switchOn(
    const QString& parameter, const QList<std::pair<ActionValue, ActionParameterSummary>>& cases,
    const ActionParameterSummary& defaultCase) {
    ActionParameterSummary summary;
    summary.m_kind = Kind::Switch;
    summary.m_parameter = parameter;
    for (const auto& [value, branch] : cases)
        summary.m_cases.append({value, std::make_shared<const ActionParameterSummary>(branch)});
    summary.m_otherwise = std::make_shared<const ActionParameterSummary>(defaultCase);
    return summary;
}

ActionParameterSummary ActionParameterSummary::whenHasAnyValue(const QString& parameter,
                                                               const ActionParameterSummary& then,
                                                               const ActionParameterSummary& otherwise) {
    ActionParameterSummary summary;
    summary.m_kind = Kind::WhenHasValue;
    summary.m_parameter = parameter;
    summary.m_then = std::make_shared<const ActionParameterSummary>(then);
    summary.m_otherwise = std::make_shared<const ActionParameterSummary>(otherwise);
    return summary;
}

// The reference answered points to this summary or into a branch it holds, so the summary must
// stay alive while it is used.
const ActionParameterSummary& ActionParameterSummary::resolved(
    const std::function<std::optional<ActionValue>(const QString&)>& value) const {
    switch (m_kind) {
    case Kind::Sentence:
        return *this;
    case Kind::WhenHasValue:
        // Presence alone decides: an empty text, a zero or a false still chooses m_then.
        return (value(m_parameter) ? m_then : m_otherwise)->resolved(value);
    case Kind::Switch: {
        // Asked once, before the loop. An absent value equals no case and falls through to
        // m_otherwise.
        const std::optional<ActionValue> current = value(m_parameter);
        for (const auto& [caseValue, branch] : m_cases)
            if (current && *current == caseValue)
                return branch->resolved(value);
        return m_otherwise->resolved(value);
    }
    }
    return *this;
}

// Splits the key from left to right: "Add ${topic} to ${parent}" gives the literal "Add ", the
// parameter "topic", the literal " to " and the parameter "parent".
QList<ActionParameterSummary::Piece> ActionParameterSummary::pieces() const {
    QList<Piece> result;
    const QString& text = m_text.key;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("${"), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open + 2);
        // A "${" without its "}" is no reference: the rest, from the end of the last reference on,
        // stays one literal piece.
        if (open < 0 || close < 0) {
            result.append({false, text.mid(at)});
            break;
        }
        // Keeps empty literals out when a reference opens the text or directly follows another.
        if (open > at)
            result.append({false, text.mid(at, open - at)});
        result.append({true, text.mid(open + 2, close - open - 2)});
        at = close + 1;
    }
    return result;
}

// Names come in the order of the text, repeated when the text repeats them. A switch or condition
// has no text of its own, so resolve it first.
QStringList ActionParameterSummary::parameterReferences() const {
    QStringList names;
    for (const Piece& piece : pieces())
        if (piece.isParameter)
            names.append(piece.text);
    return names;
}

// The pointer leads into the parameters list and holds only until that list changes or the action
// goes away.
const ActionParameterDescriptor* ActionType::parameter(const QString& name) const {
    for (const ActionParameterDescriptor& descriptor : parameters)
        if (descriptor.name == name)
            return &descriptor;
    return nullptr;
}

} // namespace kit
