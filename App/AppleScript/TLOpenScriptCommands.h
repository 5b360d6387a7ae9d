#pragma once

#include "App/AppleScript/TLScriptCommand.h"
#include "Frameworks/TLViewTypes/TLPasteboardCopyScriptCommand.h"

// open <files> [skipping errors] [with properties {visible: ...}]: opens the files as the Open command does and
// answers the documents, in the order their opens completed (asynchronous opens are waited for).
class TLOpenWithResultsScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;
};

// open location <text>: hands a URL to the application's URL handling. A script vouches for nothing, so the URL
// goes on with no sender, and a link that changes settings asks the user first.
class OpenURLCommand : public kit::ScriptCommand {
public:
    using kit::ScriptCommand::ScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;

    // The URL as the debug log shows it: without its query, fragment and password, which may hold secrets.
    static QString redactedURLText(const QString& text);
};

// copy <rows>: through the front window of the rows' document.
class PasteboardCopyScriptCommand : public TLPasteboardCopyScriptCommand {
public:
    using TLPasteboardCopyScriptCommand::TLPasteboardCopyScriptCommand;

protected:
    TLContentItemTreeController* treeControllerForCopy(const QList<kit::ScriptObject>& objects) override;
};

// Registers the three command classes with the scripting core.
void TLRegisterOpenScriptCommands();
