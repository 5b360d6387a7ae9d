#pragma once

#include "App/AppleScript/TLScriptCommand.h"

#include <functional>

class TLItem;

// "move": rows within their outline, and columns, pop-up values and named styles within their container, to the
// place "ToLocation" names. Supplies the whole execution, outside the base's frame.
class TLMoveScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue executeCommand() override;
    kit::ScriptValue performDefaultImplementation() override;

private:
    // The destination's object specifier, kept from execution for the movers.
    kit::ScriptObjectSpecifier::Ptr m_destination;

    void _executeMoveItemCommand(const QList<kit::ScriptObject>& objects);
    void _executeMoveColumnCommand(const QList<kit::ScriptObject>& objects);
    void _executeMoveEnumerationMemberCommand(const QList<kit::ScriptObject>& objects);
    void _executeMoveNamedStyleCommand(const QList<kit::ScriptObject>& objects);
    // Every object must already be in the insertion container (its value for containerKey); then the move is
    // performed with the container and the index.
    using Mover = std::function<void(const kit::ScriptObject& container, int index)>;
    void _moveObjects(const QList<kit::ScriptObject>& objects, const QString& containerKey, const Mover& with);
};

// The objects relative to which the positional specifier inserts: its object specifier evaluated on its own, or,
// when it has no container, against the command's receivers.
std::optional<kit::ScriptValue> objectToInsertRelativeToWithCommand(const kit::ScriptPositionalSpecifier& specifier,
                                                                    kit::ScriptCommand& command);

void TLRegisterMoveScriptCommand();
