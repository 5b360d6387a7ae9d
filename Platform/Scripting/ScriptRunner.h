#pragma once

#include "Platform/Scripting/ScriptValue.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class ScriptCommand;

// A command by the dictionary's words: the command's name, its direct parameter and its arguments by term.
struct ScriptRequest {
    QString command;
    std::optional<ScriptValue> directParameter;
    ScriptValue::Record arguments; // by term ("to", "with properties") or by key
};

// A command's answer: its result, or its error number and text.
struct ScriptReply {
    ScriptValue result;
    int errorNumber = 0;
    QString errorString;
    bool succeeded() const { return errorNumber == 0; }
};

// Runs script commands in the program: builds each from the dictionary, runs it on the main thread, one command
// per main-loop turn in the default and modal modes, and answers its result or its error. A suspended command is
// answered when it resumes. An exception leaving a command is answered as error 8 with its reason, or with the
// number and message it carries; a command that can't be built is answered 10 (unknown command or class) or 5,
// 6 (its arguments). Main thread only.
class ScriptRunner {
public:
    using Completion = std::function<void(const ScriptReply& reply)>;

    static ScriptRunner& shared();

    // Queues the request; completion runs on the main thread once it is answered.
    void run(const ScriptRequest& request, Completion completion);
    // Runs the request through the queue and spins the main loop until it is answered (tests and the
    // entry point for other programs' synchronous requests). Times out with error 8 ("The command timed out.").
    ScriptReply runAndWait(const ScriptRequest& request, int timeoutMs = 60000);

    // Builds the command for a request, or answers why it can't (the reply's error).
    std::unique_ptr<ScriptCommand> makeCommand(const ScriptRequest& request, ScriptReply* failure) const;
    // Runs one built command at once, as the dispatcher does (catching what leaves it).
    static void dispatch(const std::shared_ptr<ScriptCommand>& command, Completion completion);

    int pendingCount() const { return int(m_queue.size()); }

private:
    ScriptRunner() = default;
    void scheduleNext();
    void runNext();

    struct Pending {
        ScriptRequest request;
        Completion completion;
    };
    std::deque<Pending> m_queue;
};

} // namespace kit
