#pragma once

#include "App/Inspectors/TLStylePaletteController.h"
#include "App/Window/TLSidebarTabController.h"
#include "Platform/Kit/ViewController.h"

#include <memory>

class TLOutline;

// The Styles tab of a window's sidebar (the scene "TLDocument/Styles"): hosts the named-style palette in a scroll
// view with the action pop-up below it, and is the window's handle on the palette.
class TLStylesViewController : public kit::ViewController, public TLSidebarTabController {
    Q_OBJECT
public:
    explicit TLStylesViewController(QObject* parent = nullptr);
    ~TLStylesViewController() override;

    // Registers the scene "TLDocument/Styles" unless something registered it already.
    static void registerScene();

    TLStylePaletteController* stylePaletteController() const { return m_palette.get(); }

    QImage tabImage() const override;
    QString title() const override;

    // The palette shows the outline's named styles.
    void outlineDidChangeTo(TLOutline* outline);
    // The palette shows no list.
    void invalidate();
    // The styles of the outline's selection became the inspected styles (null list: none).
    void effectiveStyleSelectionChanged(const VSStyleList& styles);
    // The row selection changed or editing began: the palette's selection no longer applies.
    void clearSelectedStyles();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::unique_ptr<TLStylePaletteController> m_palette;
};
