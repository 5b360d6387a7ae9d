#pragma once

#include "Frameworks/VeskStyle/VSStylePaletteController.h"

// Told when the user selects named styles in the palette (the window controller highlights their rows).
class TLStylePaletteListener {
public:
    virtual ~TLStylePaletteListener() = default;
    virtual void stylePaletteSelectionDidChange(const VSStyleList& selectedStyles) = 0;
};

// The Styles tab's palette: hands editing over with the outline and tells its listener of selection changes.
class TLStylePaletteController : public VSStylePaletteController {
public:
    // Passes the styles on, then ends the commit hand-over.
    void setInspectedStyles(const VSStyleList& styles) override;

    TLStylePaletteListener* listener() const { return m_listener; }
    void setListener(TLStylePaletteListener* listener) { m_listener = listener; }

    // YES from the moment the palette makes the outline view commit an edit until the inspected styles next
    // change, so that the change the commit causes keeps the palette's selection.
    bool isCommittingEditing() const { return m_isCommittingEditing; }
    void setIsCommittingEditing(bool committing) { m_isCommittingEditing = committing; }

protected:
    bool shouldNotDeselectTableViewForInspectedStylesChange() const override;
    void selectedStylesDidChange() override;

private:
    TLStylePaletteListener* m_listener = nullptr; // weak: the window controller
    bool m_isCommittingEditing = false;
};
