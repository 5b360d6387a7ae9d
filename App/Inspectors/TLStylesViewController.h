#pragma once

#include "App/Inspectors/TLStylePaletteController.h"

#include <memory>

class TLOutline;

// The Styles tab of a window's sidebar: hosts the named-style palette and is the window's handle on it.
class TLStylesViewController {
public:
    TLStylesViewController();
    ~TLStylesViewController();
    TLStylesViewController(const TLStylesViewController&) = delete;
    TLStylesViewController& operator=(const TLStylesViewController&) = delete;

    TLStylePaletteController* stylePaletteController() const { return m_palette.get(); }

    // The palette shows the outline's named styles.
    void outlineDidChangeTo(TLOutline* outline);
    // The palette shows no list.
    void invalidate();
    // The styles of the outline's selection became the inspected styles (null list: none).
    void effectiveStyleSelectionChanged(const VSStyleList& styles);
    // The row selection changed or editing began: the palette's selection no longer applies.
    void clearSelectedStyles();

private:
    std::unique_ptr<TLStylePaletteController> m_palette;
};
