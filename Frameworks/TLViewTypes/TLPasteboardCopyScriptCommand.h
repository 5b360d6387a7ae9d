#pragma once

#include "Platform/Scripting/ScriptCommand.h"

#include <QList>

#include <optional>

class TLContentItemTreeController;

// copy <rows>: puts rows on the general pasteboard as Edit > Copy does, through the tree controller a subclass
// chooses. It supplies the whole execution: the rows are what is copied, never receivers that handle the command.
class TLPasteboardCopyScriptCommand : public kit::ScriptCommand {
public:
    using kit::ScriptCommand::ScriptCommand;

    kit::ScriptValue executeCommand() override;

    // The direct parameter's objects, flattened; nullopt (with the error set) when they can't be gathered.
    std::optional<QList<kit::ScriptObject>> objectsToCopy();

protected:
    // The tree controller that copies the objects; null after setting the script error.
    virtual TLContentItemTreeController* treeControllerForCopy(const QList<kit::ScriptObject>& objects) = 0;
};
