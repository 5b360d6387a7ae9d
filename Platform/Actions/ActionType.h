#pragma once

#include "Platform/Actions/ActionValue.h"
#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

// A text looked up when shown: its key (the English text), its string table and a note for translators.
struct LocalizedStringResource {
    QString key;
    QString table;
    QString comment;

    // The table's text for the key in the current language; the key itself when no table has it.
    QString localized() const;
    bool operator==(const LocalizedStringResource&) const = default;
};

// An enumeration offered as choices: its cases in order (a case's raw value is its position) and their names.
struct ActionEnumType {
    QString name;
    QList<LocalizedStringResource> caseDisplayNames;

    int caseCount() const { return int(caseDisplayNames.size()); }
};

// One parameter of an action. Integer parameters with an enumType take that enumeration's cases.
struct ActionParameterDescriptor {
    QString name;
    ActionValue::Type type = ActionValue::Type::Text;
    QString entityKind; // for entity parameters
    QString enumType;   // for enumeration parameters
    std::optional<LocalizedStringResource> title; // entity parameters often have a description only
    LocalizedStringResource description;
    std::optional<ActionValue> defaultValue;
    bool optional = false;
    QList<int> choices; // the cases offered; empty offers none in particular
};

// The sentence that describes an action with its parameters ("Add ${topic} to ${parent}"), or a choice between
// sentences by a parameter's value or by whether it has one. Further parameters are shown under the sentence.
class ActionParameterSummary {
public:
    struct Piece {
        bool isParameter = false;
        QString text; // literal text, or the parameter's name
        bool operator==(const Piece&) const = default;
    };
    enum class Kind { Sentence, Switch, WhenHasValue };

    static ActionParameterSummary sentence(const LocalizedStringResource& text, const QStringList& further = {});
    // The first case whose value equals the parameter's (its default when absent) chooses; else defaultCase.
    static ActionParameterSummary switchOn(const QString& parameter,
                                           const QList<std::pair<ActionValue, ActionParameterSummary>>& cases,
                                           const ActionParameterSummary& defaultCase);
    static ActionParameterSummary whenHasAnyValue(const QString& parameter, const ActionParameterSummary& then,
                                                  const ActionParameterSummary& otherwise);

    Kind kind() const { return m_kind; }
    const QString& parameter() const { return m_parameter; }
    // The sentence in force for these values (descending through switches and conditions).
    const ActionParameterSummary& resolved(const std::function<std::optional<ActionValue>(const QString&)>& value) const;

    // Of a sentence:
    const LocalizedStringResource& text() const { return m_text; }
    const QStringList& furtherParameters() const { return m_further; }
    // The sentence's text split into literal pieces and "${name}" references.
    QList<Piece> pieces() const;
    QStringList parameterReferences() const;

private:
    Kind m_kind = Kind::Sentence;
    LocalizedStringResource m_text;
    QStringList m_further;
    QString m_parameter;
    QList<std::pair<ActionValue, std::shared_ptr<const ActionParameterSummary>>> m_cases;
    std::shared_ptr<const ActionParameterSummary> m_then;
    std::shared_ptr<const ActionParameterSummary> m_otherwise;
};

// Where a running action reads its parameters. Reading is lazy: an action reads only what it needs.
class ActionParameterSource {
public:
    virtual ~ActionParameterSource() = default;
    // The value given, else the parameter's default; nothing for an absent optional parameter.
    virtual std::optional<ActionValue> value(const QString& name) const = 0;
};

// An action: what it shows (title, parameters, summary) and what it does. perform runs on the main thread and
// answers what makeResult turns into the action's result once the work has left the main thread; a failure fills
// the error and answers nothing.
struct ActionType {
    QString name;
    LocalizedStringResource title;
    QList<ActionParameterDescriptor> parameters;
    std::optional<ActionParameterSummary> parameterSummary;
    bool openAppWhenRun = false;
    std::function<std::any(const ActionParameterSource& parameters, Error* error)> perform;
    std::function<ActionResult(const std::any& performed)> makeResult;

    const ActionParameterDescriptor* parameter(const QString& name) const;
};

} // namespace kit
