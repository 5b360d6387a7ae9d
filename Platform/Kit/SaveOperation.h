#pragma once

namespace kit {

// The kinds of save, numbered as stored and passed between documents and their callers.
enum class SaveOperation : int {
    Save = 0,              // over the document's own file
    SaveAs = 1,            // to a new place; the document moves there
    SaveTo = 2,            // a copy; the document stays where it is
    AutosaveElsewhere = 3, // into the autosave folder
    AutosaveInPlace = 4,   // over the document's own file, without the user asking
    AutosaveAs = 5,        // like AutosaveElsewhere, at a given place
};

inline bool isAutosaveOperation(SaveOperation operation) {
    return operation == SaveOperation::AutosaveElsewhere || operation == SaveOperation::AutosaveInPlace ||
           operation == SaveOperation::AutosaveAs;
}

// Change types of Document::updateChangeCount; Discardable is a flag or-ed onto a kind.
namespace ChangeType {
inline constexpr int Done = 0;
inline constexpr int Undone = 1;
inline constexpr int Cleared = 2;
inline constexpr int ReadOtherContents = 3;
inline constexpr int Autosaved = 4;
inline constexpr int Redone = 5;
inline constexpr int Discardable = 256;
} // namespace ChangeType

} // namespace kit
