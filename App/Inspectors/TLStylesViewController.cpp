/*
 * Builds the tab that holds the style palette and passes the window's events on to it. loadView
 * creates the scroll view and the pop-up and gives both to the palette, which exists from
 * construction and so can be called before the view is loaded. After that the methods are thin: a
 * changed outline becomes a list to show, and a changed selection becomes the inspected styles.
 */
#include "App/Inspectors/TLStylesViewController.h"

#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/ScrollView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TLStylesViewController::TLStylesViewController(QObject* parent)
    : kit::ViewController(parent)
    , m_palette(std::make_unique<TLStylePaletteController>()) {
    setTitle(title());
}

// The palette is a member and is destroyed after this body has run, so it still exists while the
// table is being deleted.
TLStylesViewController::~TLStylesViewController() {
    // The table goes with the view, before the palette that fills it.
    if (isViewLoaded())
        delete view();
}

void TLStylesViewController::registerScene() {
    const QString name = kit::SceneRegistry::storyboardSceneName(QStringLiteral("TLDocument"), QStringLiteral("Styles"));
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    // A scene registered earlier under this name is kept.
    if (!registry.hasScene(name))
        registry.registerScene(name, [](const kit::SceneContext&) -> std::any {
            // std::any gives a value back only under the exact type stored, so the pointer is cast
            // to the base class before it goes in.
            return static_cast<kit::ViewController*>(new TLStylesViewController);
        });
}

QImage TLStylesViewController::tabImage() const {
    return sidebarTabImage(QStringLiteral("draw-brush"));
}

QString TLStylesViewController::title() const {
    return kit::localized(QStringLiteral("Styles"));
}

void TLStylesViewController::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("StylesTab"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // TODO(lead): the sidebar's own scroll view (SidebarScrollView) once it has scroller colours.
    auto* scrollView = new kit::ScrollView(view);
    scrollView->setObjectName(QStringLiteral("StylePaletteScrollView"));
    scrollView->setFrameShape(QFrame::NoFrame);
    // The stretch of 1 gives the spare height to the scroll view, and the bar below keeps its
    // natural height.
    layout->addWidget(scrollView, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 2, 6, 4);
    auto* actionPopUp = new kit::PopUpButton(true, view);
    actionPopUp->setObjectName(QStringLiteral("StyleActionPopUp"));
    actionPopUp->setToolTip(kit::localized(QStringLiteral("Style actions")));
    bar->addWidget(actionPopUp);
    // The stretch after the pop-up takes up the rest of the row and holds the button at the
    // leading edge.
    bar->addStretch(1);
    layout->addLayout(bar);
    setView(view);
    // The palette puts its table into this scroll view and fills the pop-up's menu within these
    // two calls.
    m_palette->setStylePaletteScrollView(scrollView);
    m_palette->setActionPopUp(actionPopUp);
}

void TLStylesViewController::viewDidLoad() {
    // The scroll view has been handed over by now, so the colour reaches its scroll bars as well
    // as the table.
    m_palette->setBackgroundColor(Qt::transparent);
}

void TLStylesViewController::outlineDidChangeTo(TLOutline* outline) {
    // No outline and an outline without a style context both end as a null list, which empties the
    // palette.
    const auto& context = outline ? outline->styleContext() : nullptr;
    m_palette->inspectNamedStyleList(context ? &context->namedStyleList() : nullptr);
}

void TLStylesViewController::invalidate() {
    // The list is withdrawn first, then the listener, which the palette does not own and must not
    // call after this.
    m_palette->inspectNamedStyleList(nullptr);
    m_palette->setListener(nullptr);
}

void TLStylesViewController::effectiveStyleSelectionChanged(const VSStyleList& styles) {
    m_palette->setInspectedStyles(styles);
}

void TLStylesViewController::clearSelectedStyles() {
    m_palette->clearSelectedStyles();
}
