#pragma once

#include <memory>

class VFPreference;

// How the outline editor treats Tab and Return, as the user set it (user defaults).
class TLTreeEditorPreferences {
public:
    enum ReturnKeyAction { ReturnCreatesNewRow = 0, ReturnInsertsNewLine = 1, ReturnSplitsRow = 2 };

    // Tab moves to the next cell instead of indenting the row (off by default).
    static bool tabShouldNavigateCells();
    static void setTabShouldNavigateCells(bool value);
    // Return in an empty last child may outdent it instead of making a new row (on by default).
    static bool returnShouldPossiblyIndent();
    static void setReturnShouldPossiblyIndent(bool value);
    // What Return does while editing a row; the stored number as it is (callers check the range).
    static int returnKeyAction();
    static void setReturnKeyAction(int action);

    // The preferences themselves, to observe.
    static std::shared_ptr<VFPreference> tabShouldNavigateCellsPreference();
    static std::shared_ptr<VFPreference> returnShouldPossiblyIndentPreference();
    static std::shared_ptr<VFPreference> returnKeyActionPreference();
};
