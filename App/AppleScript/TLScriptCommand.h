#pragma once

#include "Platform/Scripting/ScriptCommand.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The base of the program's own script commands. Around the platform's execution it keeps a per-thread stack of
// the commands executing, turns an exception (kit::Exception) raised during the command into script error 100 with
// its reason, and re-arms one shared timer that closes open undo groups 0.2 seconds after the last command.
// Commands that supply the whole execution override executeCommand without calling this one: they run outside
// the frame.
class TLScriptCommand : public kit::ScriptCommand {
public:
    using kit::ScriptCommand::ScriptCommand;

    // The program's own failures.
    static constexpr int ErrorNumber = 100;

    // The innermost TLScriptCommand executing on this thread; null when none is. Model code that reports a script
    // error asks the platform's kit::ScriptCommand::currentCommand() instead.
    static TLScriptCommand* currentCommand();

    kit::ScriptValue executeCommand() override;

    // The objects by key, each key's objects in input order. A key function that answers a null string for an
    // object ends the command: a log line and kit::InvalidArgumentException.
    using KeyForObject = std::function<QString(const kit::ScriptObject& object)>;
    QHash<QString, QList<kit::ScriptObject>> groupObjects(const QList<kit::ScriptObject>& objects,
                                                          const KeyForObject& key);

    // Test support: the number of times the shared timer has closed the undo groups.
    static int endOfUndoGroupTimerFireCountForTesting();
};
