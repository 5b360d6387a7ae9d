#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"

class VSNamedStyleList;

// The palette of a named-style list: which styles it shows as inspected (those of the current selection in the
// text or outline) and which of its styles the user selected. A change of the inspected styles clears the
// selection unless the subclass asks to keep it.
class VSStylePaletteController {
public:
    VSStylePaletteController();
    virtual ~VSStylePaletteController();
    VSStylePaletteController(const VSStylePaletteController&) = delete;
    VSStylePaletteController& operator=(const VSStylePaletteController&) = delete;

    VSNamedStyleList* namedStyleList() const { return m_namedStyleList; }
    // Shows the list (null: none); the selection is cleared.
    void inspectNamedStyleList(VSNamedStyleList* list);

    const VSStyleList& inspectedStyles() const { return m_inspectedStyles; }
    virtual void setInspectedStyles(const VSStyleList& styles);

    const VSStyleList& selectedStyles() const { return m_selectedStyles; }
    void setSelectedStyles(const VSStyleList& styles);
    void clearSelectedStyles();

protected:
    // Asked when the inspected styles change: YES keeps the selection.
    virtual bool shouldNotDeselectTableViewForInspectedStylesChange() const { return false; }
    // Told after the selection changed.
    virtual void selectedStylesDidChange() {}

private:
    VSNamedStyleList* m_namedStyleList = nullptr; // not owned: the outline's style context keeps it
    VSStyleList m_inspectedStyles;
    VSStyleList m_selectedStyles;
};
