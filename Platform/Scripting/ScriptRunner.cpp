#include "Platform/Scripting/ScriptRunner.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>

namespace kit {

Q_LOGGING_CATEGORY(lcScriptRunner, "kit.scripting")

ScriptRunner& ScriptRunner::shared() {
    static ScriptRunner runner;
    return runner;
}

std::unique_ptr<ScriptCommand> ScriptRunner::makeCommand(const ScriptRequest& request, ScriptReply* failure) const {
    ScriptSuiteRegistry& registry = ScriptSuiteRegistry::shared();
    registry.loadMainBundleDictionary();
    auto refuse = [failure](int number, const QString& text) {
        if (failure) {
            failure->errorNumber = number;
            failure->errorString = text;
        }
        return nullptr;
    };
    const ScriptCommandDescription* description = registry.commandDescriptionWithName(request.command);
    if (!description)
        return refuse(ScriptError::CannotCreateScriptCommand,
                      localizedFormat(QStringLiteral("Unknown command \"%@\"."), {request.command}));
    std::unique_ptr<ScriptCommand> command = registry.makeCommand(*description);
    if (!command)
        return refuse(ScriptError::CannotCreateScriptCommand,
                      localizedFormat(QStringLiteral("The \"%@\" command is not available."), {request.command}));
    if (request.directParameter) {
        if (!description->hasDirectParameter())
            return refuse(ScriptError::ArgumentsWrong,
                          localizedFormat(QStringLiteral("The \"%@\" command takes no direct parameter."),
                                          {request.command}));
        command->setDirectParameter(*request.directParameter);
    }
    ScriptValue::Record arguments;
    for (auto it = request.arguments.begin(); it != request.arguments.end(); ++it) {
        const ScriptArgumentDescription* argument = description->argumentForTerm(it.key());
        if (!argument)
            argument = description->argumentForKey(it.key());
        if (!argument)
            return refuse(ScriptError::ArgumentsWrong,
                          localizedFormat(QStringLiteral("The \"%@\" command has no \"%@\" argument."),
                                          {request.command, it.key()}));
        arguments.insert(argument->key, it.value());
    }
    command->setArguments(arguments);
    return command;
}

void ScriptRunner::dispatch(const std::shared_ptr<ScriptCommand>& command, Completion completion) {
    auto answer = [command, completion](const ScriptValue& result) {
        ScriptReply reply;
        reply.errorNumber = command->scriptErrorNumber();
        reply.errorString = command->scriptErrorString();
        if (reply.succeeded())
            reply.result = result;
        if (completion)
            completion(reply);
    };
    ScriptValue result;
    try {
        result = command->executeCommand();
    } catch (const Exception& exception) {
        // The platform's machinery: an exception ends the command as an internal error, unless it says its own.
        qCWarning(lcScriptRunner).noquote()
            << QStringLiteral("Exception while executing script command %1: %2")
                   .arg(command->commandName(), exception.description());
        if (exception.appleScriptErrorNumber() != 0)
            command->setScriptError(exception.appleScriptErrorNumber(), exception.appleScriptErrorMessage().isEmpty()
                                                                             ? exception.reason()
                                                                             : exception.appleScriptErrorMessage());
        else
            command->setScriptError(ScriptError::Internal, exception.reason());
        answer({});
        return;
    } catch (const std::exception& exception) {
        qCWarning(lcScriptRunner).noquote() << QStringLiteral("Error while executing script command %1: %2")
                                                   .arg(command->commandName(), QString::fromUtf8(exception.what()));
        command->setScriptError(ScriptError::Internal, QString::fromUtf8(exception.what()));
        answer({});
        return;
    } catch (...) {
        qCWarning(lcScriptRunner).noquote()
            << QStringLiteral("Unknown object thrown while executing script command %1").arg(command->commandName());
        command->setScriptError(ScriptError::Internal, localized(QStringLiteral("An internal error occurred.")));
        answer({});
        return;
    }
    if (command->isSuspended()) {
        // Answered when it resumes; the reply keeps the command alive until then.
        command->setResumeHandler([answer](const ScriptValue& resumed) { answer(resumed); });
        return;
    }
    answer(result);
}

void ScriptRunner::run(const ScriptRequest& request, Completion completion) {
    m_queue.push_back({request, std::move(completion)});
    scheduleNext();
}

void ScriptRunner::scheduleNext() {
    if (m_queue.empty())
        return;
    // One pending turn at a time, made anew so that a dropped perform can't stall the queue.
    const QString key = QStringLiteral("ScriptRunner.runNext");
    RunLoop::main().cancelPerforms(this, key, {});
    // Script commands are events of their own, also while a modal panel runs (not while a menu is tracked).
    RunLoop::main().performAfterDelay(WeakTarget::unowned(this), key, {},
                                      Interval(0), [this](const QVariant&) { runNext(); },
                                      RunLoopMode::Default | RunLoopMode::Modal);
}

void ScriptRunner::runNext() {
    if (m_queue.empty())
        return;
    Pending pending = std::move(m_queue.front());
    m_queue.pop_front();
    ScriptReply failure;
    std::unique_ptr<ScriptCommand> made = makeCommand(pending.request, &failure);
    if (!made) {
        if (pending.completion)
            pending.completion(failure);
    } else {
        dispatch(std::shared_ptr<ScriptCommand>(std::move(made)), std::move(pending.completion));
    }
    scheduleNext();
}

ScriptReply ScriptRunner::runAndWait(const ScriptRequest& request, int timeoutMs) {
    auto reply = std::make_shared<std::optional<ScriptReply>>();
    QEventLoop loop;
    run(request, [reply, &loop](const ScriptReply& answered) {
        *reply = answered;
        loop.quit();
    });
    QDeadlineTimer deadline(timeoutMs);
    while (!reply->has_value() && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    if (reply->has_value())
        return **reply;
    ScriptReply timedOut;
    timedOut.errorNumber = ScriptError::Internal;
    timedOut.errorString = localized(QStringLiteral("The command timed out."));
    return timedOut;
}

} // namespace kit
