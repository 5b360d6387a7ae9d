#include "App/Inspectors/TLStylesViewController.h"

#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

TLStylesViewController::TLStylesViewController()
    : m_palette(std::make_unique<TLStylePaletteController>()) {}

TLStylesViewController::~TLStylesViewController() = default;

void TLStylesViewController::outlineDidChangeTo(TLOutline* outline) {
    const auto& context = outline ? outline->styleContext() : nullptr;
    m_palette->inspectNamedStyleList(context ? &context->namedStyleList() : nullptr);
}

void TLStylesViewController::invalidate() {
    m_palette->inspectNamedStyleList(nullptr);
}

void TLStylesViewController::effectiveStyleSelectionChanged(const VSStyleList& styles) {
    m_palette->setInspectedStyles(styles);
}

void TLStylesViewController::clearSelectedStyles() {
    m_palette->clearSelectedStyles();
}
