// The window's own commands (panes, toolbar, zoom, the search field), its debugging commands, and what the window
// gives inspectors and plug-in actions.
#include "App/Window/TLWindowController.h"

#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Inspectors/TLStylePaletteController.h"
#include "App/Inspectors/TLStylesViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/TLModel/TLActionSelection.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Frameworks/VeskInspector/VIPredicate.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/Window.h"

#include <cmath>

namespace {

// A zoom level this close to the scale is the scale: the levels are single-precision, a stored scale may not be.
constexpr double kZoomTolerance = 0.005;

// A menu item answers with its own tag, another sender with its "tag" property. A null sender or a
// missing property gives 0, so showSidebarTab then asks for tab 0.
int senderTag(QObject* sender) {
    if (auto* item = qobject_cast<kit::MenuItem*>(sender))
        return item->tag();
    return sender ? sender->property("tag").toInt() : 0;
}

} // namespace

// --- Panes ---

void TLWindowController::showSidebarTab(QObject* sender) {
    if (!sidebarVisible())
        toggleSidebarVisibility(sender);
    if (TLSidebarViewController* sidebar = sidebarViewController())
        sidebar->switchToSidebarTab(senderTag(sender));
}

void TLWindowController::showSidebar() {
    if (!sidebarVisible())
        toggleSidebarVisibility(nullptr);
}

void TLWindowController::hideSidebar() {
    if (sidebarVisible())
        toggleSidebarVisibility(nullptr);
}

void TLWindowController::hideInspectors() {
    // The state is checked first because the call below toggles: on a collapsed inspector it would
    // open the panel instead.
    if (kit::SplitViewItem* item = inspectorSplitViewItem(); item && !item->isCollapsed())
        toggleInspectorPanel(nullptr);
}

void TLWindowController::inspectorRegistryDidRevealEmbeddedInspectorFromMenuItem(QObject* /*sender*/) {
    if (kit::SplitViewItem* item = inspectorSplitViewItem())
        item->setCollapsedAnimated(false);
}

void TLWindowController::_splitViewDidResizeSubviews() {
    if (!m_shouldIgnoreWindowResize)
        _saveSplitViewStateWhenIdle();
    // Runs even when saving is skipped, because the narrowest width allowed includes the sidebar's
    // width and so changes as the sidebar is dragged, shown or hidden.
    updateLiveResizeMinimumWidth();
    if (sidebarVisible() || !isWindowLoaded())
        return;
    TLOutlineView* view = outlineView();
    if (!view || holdsFirstResponder(view))
        return;
    // Only a focus that went away with the sidebar moves; the search field or an inspector keeps its own.
    QWidget* first = window()->firstResponder();
    TLSidebarViewController* sidebar = sidebarViewController();
    // A hidden sidebar can still hold the focus, and typing would then go to something the user
    // can't see. The outline view takes over in that case, or when nothing visible has the focus.
    const bool inSidebar = sidebar && sidebar->isViewLoaded() && holdsFirstResponder(sidebar->view());
    if (!first || !first->isVisible() || inSidebar)
        window()->makeFirstResponder(view);
}

// --- Toolbar ---

void TLWindowController::toggleDocumentToolbarShown(QObject* /*sender*/) {
    if (kit::Toolbar* bar = toolbar())
        bar->setVisible(!bar->isVisible());
}

void TLWindowController::toggleDocumentSpecificToolbar(QObject* /*sender*/) {
    setHasDocumentSpecificToolbar(!hasDocumentSpecificToolbar());
}

// --- Zoom ---

void TLWindowController::zoomIn(QObject* /*sender*/) {
    if (!m_editorState)
        return;
    // Takes the first level above the scale by at least the tolerance, which relies on ascending
    // levels. With levels 1.0, 1.25 and 1.5, a scale of 1.3 goes to 1.5. A stored 1.1 against a
    // float level of 1.1 differs by about 0.00000002, so that level is skipped and zooming does
    // not stick there.
    const double scale = m_editorState->scaleForMac();
    for (float level : zoomLevels()) {
        if (double(level) - scale >= kZoomTolerance) {
            _setViewScale(double(level));
            return;
        }
    }
}

void TLWindowController::zoomOut(QObject* /*sender*/) {
    if (!m_editorState)
        return;
    const double scale = m_editorState->scaleForMac();
    const QList<float>& levels = zoomLevels();
    // Walks the same levels from the top down, so the first one far enough below is the nearest:
    // 1.3 goes to 1.25. At or below the lowest level nothing matches and the scale stays.
    for (auto level = levels.crbegin(); level != levels.crend(); ++level) {
        if (scale - double(*level) >= kZoomTolerance) {
            _setViewScale(double(*level));
            return;
        }
    }
}

void TLWindowController::zoomToActualSize(QObject* /*sender*/) {
    _setViewScale(1.0);
}

// --- The search field ---

bool TLWindowController::_canFocusOnSearchField() const {
    return searchField() != nullptr;
}

void TLWindowController::focusOnSearch(QObject* sender) {
    LiveSearchViewController* liveSearch =
        m_contentViewController ? m_contentViewController->liveSearchViewController() : nullptr;
    // Both the toolbar's field and the live search controller are needed; with either missing the
    // user hears a beep.
    if (!_canFocusOnSearchField() || !liveSearch) {
        kit::Application::shared().beep();
        return;
    }
    liveSearch->startLiveSearch(sender);
}

// --- Debugging ---

void TLWindowController::forceAutosave(QObject* /*sender*/) {
    // The completion handler ignores its error, so the outcome is not shown from here.
    if (TLDocument* owner = document())
        owner->autosaveWithImplicitCancellability(false, [](const kit::Error&) {});
}

void TLWindowController::logGeometry(QObject* /*sender*/) {
    TLOutlineView* view = outlineView();
    TLItemTreeController* tree = view ? view->treeController() : nullptr;
    if (TLOutlineRow* root = tree ? view->rowForNode(tree->rootNode(), true) : nullptr)
        root->logGeometry();
}

void TLWindowController::logXMLRepresentation(QObject* /*sender*/) {}

// --- Inspection set and plug-in actions ---

void TLWindowController::addInspectedObjects(VIInspectionSet& set) {
    // What is added depends on what the set already holds. A filled set keeps its objects and may
    // update the palette; an empty one gets the palette's selected styles or, failing those, the
    // outline's base style. With a document, the book, outline, editor state and this controller
    // follow. An invalid outline adds nothing.
    if (m_outlineInvalid)
        return;
    TLStylesViewController* styles = stylesViewController();
    VSStylePaletteController* palette = styles ? styles->stylePaletteController() : nullptr;
    // Taken by value before setInspectedStyles can touch the palette, so the test at the end still
    // sees the selection as it was at the start.
    const VSStyleList selected = palette ? palette->selectedStyles() : VSStyleList();
    TLOutline* current = outline();
    if (!set.isEmpty()) {
        // The palette shows the styles of what the outline has selected; a plug-in's gathering leaves it alone.
        const bool contentFocused = m_contentViewController && m_contentViewController->isViewLoaded() &&
                                    holdsFirstResponder(m_contentViewController->view());
        if (palette && contentFocused && !m_calculatingScriptInspectionSet) {
            // The palette takes shared pointers, so a style that no shared pointer owns is left
            // out.
            VSStyleList inspected;
            for (const std::any& object : set.objects())
                if (VSStyle* style = VIObjectAs<VSStyle>(object))
                    if (std::shared_ptr<VSStyle> shared = style->weak_from_this().lock())
                        inspected.append(shared);
            palette->setInspectedStyles(inspected);
        }
    } else if (selected.isEmpty()) {
        if (current && current->baseStyle())
            set.addObject(current->baseStyle().get());
    } else {
        for (const std::shared_ptr<VSStyle>& style : selected)
            set.addObjectPointer(style.get());
    }
    if (document()) {
        set.addObjectPointer(m_book);
        set.addObjectPointer(current);
        set.addObjectPointer(m_editorState.get());
        set.addObjectPointer(this);
    }
    // Styles selected in the palette take the place of the content's own objects. With two
    // selected and an empty set, both styles and the window's objects go in, but nothing from the
    // content controller.
    if (selected.isEmpty())
        set.addObjectsFromProvider(m_contentViewController.data());
}

kit::Responder* TLWindowController::responderForInspectionSet() {
    return isWindowLoaded() ? VIInspectorRegistry::responderForInspectionSet(*window()) : nullptr;
}

VJSEnvironment* TLWindowController::scriptingEnvironment() const {
    TLDocument* owner = document();
    return owner ? owner->scriptingEnvironment() : nullptr;
}

VJSEnvironment* TLWindowController::toolbarScriptingEnvironment(kit::Toolbar* /*toolbar*/) const {
    return document() ? scriptingEnvironment() : nullptr;
}

QList<std::any> TLWindowController::toolbarArgumentsForPlugInAction(QObject* /*plugInAction*/) {
    if (!isWindowLoaded() || !scriptingEnvironment())
        return {};
    kit::Window* host = window();
    // Gathering starts at the responder nearest to the focus, or at the window itself when there
    // is none, so a plug-in action still gets the window's objects.
    kit::Responder* responder = kit::Responder::nearestResponder(host->firstResponder());
    if (!responder)
        responder = host;
    // Stays set through both gathering steps, because addInspectedObjects reads it to leave the
    // palette alone. Cleared too early, running a toolbar action could change which styles the
    // palette shows.
    m_calculatingScriptInspectionSet = true;
    VIInspectionSet set = VIInspectorRegistry::newInspectionSetForResponder(responder);
    // As the registry gathers: the window's objects belong to the set even when the chain does not reach here.
    set.addObjectsFromProvider(this);
    auto selection = std::make_shared<TLActionSelection>(set.objects());
    m_calculatingScriptInspectionSet = false;
    // One argument, holding a shared pointer to the selection. std::any matches types exactly, so
    // the receiver must ask for that same shared pointer type.
    return {std::any(selection)};
}

void TLWindowController::toolbarDidPerformAction(QObject* /*plugInAction*/, const kit::Error* error) {
    // A null pointer and a null error both mean success. The window must be loaded because the
    // error is presented on it.
    if (!error || error->isNull() || !isWindowLoaded())
        return;
    kit::Application::shared().presentError(*error, window(), {});
}
