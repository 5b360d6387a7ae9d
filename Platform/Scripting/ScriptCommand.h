#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QString>

#include <functional>
#include <memory>

namespace kit {

class ScriptCommandDescription;

// The platform's script error numbers; the program's own failures use 100.
namespace ScriptError {
inline constexpr int None = 0;
inline constexpr int ReceiverEvaluation = 1;
inline constexpr int KeySpecifierEvaluation = 2;
inline constexpr int ArgumentEvaluation = 3;
inline constexpr int ReceiversCantHandleCommand = 4;
inline constexpr int RequiredArgumentsMissing = 5;
inline constexpr int ArgumentsWrong = 6;
inline constexpr int UnknownKey = 7;
inline constexpr int Internal = 8;
inline constexpr int OperationNotSupportedForKey = 9;
inline constexpr int CannotCreateScriptCommand = 10;
} // namespace ScriptError

// A script command being run: its description, its direct parameter and arguments as the script gave them, the
// receivers specifier, and once executed its evaluated arguments and receivers, its result or its script error.
// Subclasses supply performDefaultImplementation (the standard commands) or replace executeCommand.
//
// executeCommand evaluates the receivers (the direct parameter's specifier, else the top-level object) and the
// arguments (specifiers evaluated unless the argument's type is a specifier type, then coerced to its type), then
// calls the receivers' handler for the command (handle<Name>ScriptCommand) on each receiver, or
// performDefaultImplementation when they have none. Exceptions pass through: the dispatcher (ScriptRunner)
// answers them.
class ScriptCommand {
public:
    explicit ScriptCommand(const ScriptCommandDescription* description = nullptr);
    // A command without a dictionary entry (tests, programmatic use): its name and its evaluated arguments.
    explicit ScriptCommand(QString name, ScriptValue::Record arguments = {});
    virtual ~ScriptCommand();
    ScriptCommand(const ScriptCommand&) = delete;
    ScriptCommand& operator=(const ScriptCommand&) = delete;

    const ScriptCommandDescription* commandDescription() const { return m_description; }
    // Unique per command made in the process: handlers that act once for all receivers tell commands apart by it.
    quint64 serialNumber() const { return m_serialNumber; }
    QString commandName() const;

    // --- What the script gave ---
    const ScriptValue& directParameter() const { return m_directParameter; }
    void setDirectParameter(const ScriptValue& value);
    const ScriptValue::Record& arguments() const { return m_arguments; }
    void setArguments(const ScriptValue::Record& arguments) { m_arguments = arguments; }
    const ScriptObjectSpecifier::Ptr& receiversSpecifier() const { return m_receiversSpecifier; }
    void setReceiversSpecifier(ScriptObjectSpecifier::Ptr specifier) { m_receiversSpecifier = std::move(specifier); }

    // --- Evaluated (valid during and after execution) ---
    // Arguments by key with specifiers evaluated and values coerced; a command without a description answers its
    // arguments as given.
    const ScriptValue::Record& evaluatedArguments() const;
    ScriptValue argument(const QString& key) const { return evaluatedArguments().value(key); }
    bool hasArgument(const QString& key) const { return evaluatedArguments().contains(key); }
    // The receivers: one object, a list, or missing when evaluation failed.
    ScriptValue evaluatedReceivers() const;

    // --- Execution ---
    virtual ScriptValue executeCommand();
    virtual ScriptValue performDefaultImplementation();
    // The innermost command executing on this thread (the platform's own stack), or null.
    static ScriptCommand* currentCommand();

    // --- Errors ---
    int scriptErrorNumber() const { return m_errorNumber; }
    const QString& scriptErrorString() const { return m_errorString; }
    void setScriptErrorNumber(int number) { m_errorNumber = number; }
    void setScriptErrorString(const QString& text) { m_errorString = text; }
    void setScriptError(int number, const QString& text) {
        m_errorNumber = number;
        m_errorString = text;
    }

    // --- Answering later ---
    // A handler that answers later suspends the command and resumes it with the result (or after setting an
    // error). Resuming before execution returns makes that result execution's own.
    void suspendExecution();
    void resumeExecutionWithResult(const ScriptValue& result);
    bool isSuspended() const { return m_suspended; }
    // Called once when a suspended command resumes (the runner answers the script from it).
    void setResumeHandler(std::function<void(const ScriptValue& result)> handler) { m_resume = std::move(handler); }

    QString debugDescription() const;

protected:
    // Evaluates receivers and arguments; false (with the error set) when that fails.
    bool evaluate();
    // Whether receivers that can't be evaluated end the command (exists answers false instead).
    virtual bool requiresReceivers() const { return true; }
    // The platform's execution without the current-command bookkeeping.
    ScriptValue executeWithoutFrame();

private:
    static quint64 nextSerialNumber();
    const quint64 m_serialNumber = nextSerialNumber();
    const ScriptCommandDescription* m_description = nullptr;
    QString m_name;
    ScriptValue m_directParameter;
    ScriptValue::Record m_arguments;
    ScriptObjectSpecifier::Ptr m_receiversSpecifier;
    mutable ScriptValue::Record m_evaluatedArguments;
    mutable bool m_argumentsEvaluated = false;
    ScriptValue m_evaluatedReceivers;
    bool m_receiversEvaluated = false;
    int m_errorNumber = 0;
    QString m_errorString;
    bool m_suspended = false;
    bool m_executing = false;
    bool m_resumedEarly = false;
    ScriptValue m_resumedResult;
    std::function<void(const ScriptValue&)> m_resume;
};

// The platform's standard commands; each finds its objects through key access.
class ScriptGetCommand : public ScriptCommand { // "get": the direct parameter's objects or value ("as": coerced)
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;
};
class ScriptSetCommand : public ScriptCommand { // "set" <property specifier> to "Value"
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;
};
class ScriptCountCommand : public ScriptCommand { // "count": how many objects the direct parameter names
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;
};
class ScriptExistsCommand : public ScriptCommand { // "exists": whether it names any
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;

protected:
    bool requiresReceivers() const override { return false; }
};
class ScriptCreateCommand : public ScriptCommand { // "make" new "ObjectClass" at "Location" with "KeyDictionary"
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;
};
class ScriptDeleteCommand : public ScriptCommand { // "delete": removes the objects from their containers
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;
};
class ScriptCloneCommand : public ScriptCommand { // "duplicate" to "ToLocation" with "WithProperties"
public:
    using ScriptCommand::ScriptCommand;
    ScriptValue performDefaultImplementation() override;
};

// Argument keys of the standard commands.
namespace ScriptArgumentKey {
inline const QString Value = QStringLiteral("Value");
inline const QString ObjectClass = QStringLiteral("ObjectClass");
inline const QString Location = QStringLiteral("Location");
inline const QString KeyDictionary = QStringLiteral("KeyDictionary");
inline const QString ObjectData = QStringLiteral("ObjectData");
inline const QString ToLocation = QStringLiteral("ToLocation");
inline const QString WithProperties = QStringLiteral("WithProperties");
inline const QString RequestedType = QStringLiteral("RequestedType"); // get ... as
} // namespace ScriptArgumentKey

} // namespace kit
