#include "App/Inspectors/TLStylePaletteController.h"

#include <algorithm>

void TLStylePaletteController::setInspectedStyles(const VSStyleList& styles) {
    VSStylePaletteController::setInspectedStyles(styles);
    m_isCommittingEditing = false;
}

bool TLStylePaletteController::shouldNotDeselectTableViewForInspectedStylesChange() const {
    if (!m_isCommittingEditing)
        return false;
    const VSStyleList& selected = selectedStyles();
    return std::all_of(selected.begin(), selected.end(),
                       [](const std::shared_ptr<VSStyle>& style) { return style && style->isNamedStyle(); });
}

void TLStylePaletteController::selectedStylesDidChange() {
    if (m_listener)
        m_listener->stylePaletteSelectionDidChange(selectedStyles());
}
