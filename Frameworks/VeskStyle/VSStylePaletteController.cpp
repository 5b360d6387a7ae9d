/*
 * Keeps the inspected and the selected styles of a palette. Selection changes, clearing included,
 * go through setSelectedStyles, which stores the new list before it calls the subclass hook.
 */
#include "Frameworks/VeskStyle/VSStylePaletteController.h"

VSStylePaletteController::VSStylePaletteController() = default;
VSStylePaletteController::~VSStylePaletteController() = default;

void VSStylePaletteController::inspectNamedStyleList(VSNamedStyleList* list) {
    m_namedStyleList = list;
    clearSelectedStyles();
}

void VSStylePaletteController::setInspectedStyles(const VSStyleList& styles) {
    m_inspectedStyles = styles;
    if (!shouldNotDeselectTableViewForInspectedStylesChange())
        clearSelectedStyles();
}

void VSStylePaletteController::setSelectedStyles(const VSStyleList& styles) {
    // Clearing an already empty selection ends here, without calling the hook.
    if (styles == m_selectedStyles)
        return;
    m_selectedStyles = styles;
    selectedStylesDidChange();
}

void VSStylePaletteController::clearSelectedStyles() {
    setSelectedStyles({});
}
