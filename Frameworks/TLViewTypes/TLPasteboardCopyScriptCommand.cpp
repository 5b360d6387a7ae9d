/*
 * Runs a script's copy of rows: it evaluates the command, gathers the objects, asks the subclass
 * for a tree controller and has that write the matching nodes to the general pasteboard. Each step
 * needs the one before, and a failure ends the command with an empty value.
 */
#include "Frameworks/TLViewTypes/TLPasteboardCopyScriptCommand.h"

#include "Frameworks/TLModel/TLContentItemTreeController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Pasteboard.h"

std::optional<QList<kit::ScriptObject>> TLPasteboardCopyScriptCommand::objectsToCopy() {
    return collectFlattenedParametersRequiringClass(*this, nullptr);
}

kit::ScriptValue TLPasteboardCopyScriptCommand::executeCommand() {
    if (!evaluate())
        return {};
    const std::optional<QList<kit::ScriptObject>> objects = objectsToCopy();
    if (!objects)
        return {};
    TLContentItemTreeController* controller = treeControllerForCopy(*objects);
    if (!controller)
        return {};
    QList<TLItemTreeNode*> nodes;
    // Objects that are not items, and items without a node in this controller, are skipped
    // silently. The others keep the order the script gave.
    for (const kit::ScriptObject& object : *objects)
        if (TLItem* item = object.as<TLItem>())
            if (TLItemTreeNode* node = controller->nodeForObject(item))
                nodes << node;
    const std::shared_ptr<kit::Pasteboard> pasteboard = kit::Pasteboard::generalPasteboard();
    if (!pasteboard || !controller->writeNodesToPasteboard(nodes, *pasteboard))
        setScriptError(kit::ScriptError::ReceiversCantHandleCommand, kit::localized(QStringLiteral("No rows to copy.")));
    return {};
}
