#pragma once

class VSStyle;
class VSStyleAttribute;

// Style attributes of a row's layout around its text: handle, gutter, spacing, page breaks and the
// indentation of children (built into the style attribute registry).
class TLLayoutStyles {
public:
    enum HandleDrawingMode { HandleAlways = 0, HandleNever = 1, HandleOnHover = 2 };

    static const VSStyleAttribute* itemGutterColor();                       // colour; default transparent
    static const VSStyleAttribute* itemHandleDrawingModeAttribute();        // enumeration "always", "never", "on-hover"
    static const VSStyleAttribute* rowPadding();                            // points between a row and its siblings
    static const VSStyleAttribute* itemToNoteSpace();                       // points between a row and its note
    static const VSStyleAttribute* itemPreChildSpaceAdjustmentAttribute();  // points before the first child
    static const VSStyleAttribute* itemPostChildSpaceAdjustmentAttribute(); // points after the last child
    static const VSStyleAttribute* itemForcePageBreak();                    // boolean: a new page before the row
    static const VSStyleAttribute* itemChildIndentationAllowed();           // boolean: children are indented
    static const VSStyleAttribute* itemChildIndentation();                  // points per level

    // The indentation the style gives its children: itemChildIndentation, or 0 when indenting is off.
    static double effectiveChildIndentation(const VSStyle& style);
};
