#pragma once

#include "App/AppleScript/TLScriptCommand.h"

// Script commands of the program's own work on lists of rows (the direct parameter): picking the top or bottom
// rows per document, indenting and outdenting them in their window, organizing them under a row by column
// values; and building a text from strings and date-format tokens.

class TLTopRowsScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;
};

// Runs outside the base's frame: an exception (a row whose document is gone) reaches the dispatcher.
class TLBottomRowsScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue executeCommand() override;
    kit::ScriptValue performDefaultImplementation() override;
};

class TLIndentScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;
};

class TLOutdentScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;
};

// "Columns": the columns to organize by; "Under": a row or document; "Prune": remove rows left empty.
class TLOrganizeRowsScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;
};

// Strings as they are, and records whose "dateFormat" names a date or time style ("long-date-format") or holds a
// date pattern, each giving the current date and time so formatted in the current locale.
class TLFormatTokensScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;
    kit::ScriptValue performDefaultImplementation() override;
};

// Registers the command classes above with the scripting core.
void TLRegisterRowScriptCommands();
