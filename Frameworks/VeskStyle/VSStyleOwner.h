#pragma once

namespace kit {
class UndoManager;
}
class VSStyle;

// What owns a style or a style context: a row, a column, an outline. The style framework knows owners only
// through this interface; callers find out the kind with dynamic_cast. Owners are not owned by their styles:
// an owner that goes away first clears itself from its styles (VSStyle::setOwner(nullptr)).
class VSStyleOwner {
public:
    virtual ~VSStyleOwner() = default;

    // The undo manager for changes to the style; null: its changes are not undoable.
    virtual kit::UndoManager* undoManagerForStyle(const VSStyle* style) const;
    // Whether the style may be changed by the user (a locked document answers no).
    virtual bool isStyleEditable(const VSStyle* style) const;
};
