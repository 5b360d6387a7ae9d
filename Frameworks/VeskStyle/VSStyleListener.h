#pragma once

class VSStyle;
class VSStyleAttribute;

// What changed in a style. attribute is null when several values changed at once.
struct VSStyleChange {
    enum class Kind { Value, InheritedStyles, CascadeStyles, Reset };
    Kind kind = Kind::Value;
    const VSStyleAttribute* attribute = nullptr;
    bool isExplicitUserAction = false;
};

// Told before and after a style changes, undo and redo included. Listeners are not owned: a listener
// removes itself before it goes away.
class VSStyleListener {
public:
    virtual ~VSStyleListener() = default;
    virtual void styleWillChange(VSStyle* style, const VSStyleChange& change);
    virtual void styleDidChange(VSStyle* style, const VSStyleChange& change);
};
