#pragma once

#include "App/AppleScript/TLScriptCommand.h"

#include <functional>
#include <memory>

class TLBook;
namespace kit {
class UndoManager;
}

// import <files> at <location>: reads each file into a book of its own, then copies the top rows of every book,
// in order, to the location (rows with their per-window settings). Nothing is inserted unless every file was read;
// every book is closed at the end, whatever happened.
class TLImportScriptCommand : public TLScriptCommand {
public:
    using TLScriptCommand::TLScriptCommand;

    static void registerCommandClass();

    kit::ScriptValue performDefaultImplementation() override;

    // Test support: makes the books files are read into (null: plain books). A book must not outlive its undo
    // manager: whoever keeps the book keeps the undo manager too.
    using BookMaker = std::function<std::shared_ptr<TLBook>(const std::shared_ptr<kit::UndoManager>& undoManager)>;
    static void setBookMakerForTesting(BookMaker maker);
};
