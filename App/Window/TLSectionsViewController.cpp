/*
 * Keeps one outline view and one tree controller in step with a window and its outline. loadView
 * builds the view and gives it to the tree controller, viewDidLoad passes on the window controller
 * and outline kept so far, and later changes arrive through setParentWindowController and
 * outlineDidChangeTo. invalidate drops both, and a window controller set afterwards on the loaded
 * view brings a fresh tree controller. Notices from the content pane are answered by finding the
 * matching rows here and laying them out again.
 */
#include "App/Window/TLSectionsViewController.h"

#include "App/Window/SectionsTreeController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBExpectedDeallocation.h"
#include "Platform/Foundation/Bundle.h"

#include <QVBoxLayout>

TLSectionsViewController::TLSectionsViewController(QObject* parent)
    : kit::ViewController(parent)
    , m_treeController(std::make_unique<SectionsTreeController>()) {}

// Invalidated here as well, for a pane that is destroyed without a call to invalidate.
TLSectionsViewController::~TLSectionsViewController() {
    if (m_treeController)
        m_treeController->invalidateSections();
}

// Before the view is loaded the pointer is merely kept, and viewDidLoad passes it on. On a loaded
// view it reaches the tree controller at once, null included.
void TLSectionsViewController::setParentWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    if (!isViewLoaded())
        return;
    // After invalidate (the window's outline was replaced) the pane starts over with a fresh tree controller.
    if (windowController && (!m_treeController || m_treeController->isInvalidated())) {
        // The new tree controller gets the view and, below, the window controller, but no outline.
        // That comes with the next setOutline, which does not take it for unchanged because
        // invalidate cleared m_outline.
        m_treeController = std::make_unique<SectionsTreeController>();
        m_treeController->setOutlineView(m_outlineView);
        m_isClosing = false;
        if (m_outlineView)
            m_outlineView->setIsClosing(false);
    }
    if (m_treeController)
        m_treeController->setWindowController(windowController);
}

void TLSectionsViewController::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("Sections"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outlineView = new TLOutlineView(view);
    m_outlineView->setObjectName(QStringLiteral("SectionsOutlineView"));
    layout->addWidget(m_outlineView);
    setView(view);
    m_treeController->setOutlineView(m_outlineView);
}

void TLSectionsViewController::viewDidLoad() {
    m_outlineView->sizeOutlineColumnToSpanWidth();
    m_treeController->setWindowController(m_windowController);
    m_outlineView->setDrawTransparentBackgroundColor(true);
    m_outlineView->setShouldAutomaticallyHideHorizontalScroller(false);
    // Selected sections draw in white: on the desktop's selection colour, not the content pane's pale one.
    m_outlineView->setHighlightColor(m_outlineView->palette().color(QPalette::Active, QPalette::Highlight));
    // The tree controller already has the window controller when the outline is attached here.
    // Without a window the outline is null, and setOutline returns at once if none was set before.
    setOutline(m_windowController ? m_windowController->outline() : nullptr);
    updateBackgroundColor();
}

void TLSectionsViewController::viewWillAppear() {
    if (m_outlineView)
        m_outlineView->updateVisibleCellsBasedOnVisibleRect();
}

// The same pointer is skipped, so a repeated call does not attach the outline again.
void TLSectionsViewController::setOutline(TLOutline* outline) {
    if (outline == m_outline)
        return;
    m_outline = outline;
    if (m_treeController)
        m_treeController->attachOutline(outline);
}

void TLSectionsViewController::outlineDidChangeTo(TLOutline* outline) {
    setOutline(outline);
    updateBackgroundColor();
}

void TLSectionsViewController::updateBackgroundColor() {
    // The sidebar's own background shows through.
    if (m_outlineView) {
        m_outlineView->setBackgroundColor(Qt::transparent);
        m_outlineView->viewport()->setAutoFillBackground(false);
    }
    if (m_treeController)
        m_treeController->setBackgroundColor(Qt::transparent);
}

void TLSectionsViewController::setIsClosing(bool closing) {
    m_isClosing = closing;
    if (m_outlineView)
        m_outlineView->setIsClosing(closing);
}

void TLSectionsViewController::invalidate() {
    if (VBExpectedDeallocationCheckEnabled())
        VBExpectDeallocation(this);
    // The outline view learns of the closing before the tree controller drops its sections.
    setIsClosing(true);
    if (m_treeController)
        m_treeController->invalidateSections();
    m_outline = nullptr;
    m_windowController = nullptr;
}

void TLSectionsViewController::_tearDownSectionsTreeController() {
    if (m_treeController)
        m_treeController->attachOutline(nullptr);
}

void TLSectionsViewController::contentTreeControllerDidUpdateChildItemsForParent(TLItem* parent) {
    if (!m_treeController || !m_outlineView || !parent)
        return;
    // An item with no node in this tree, or a node with no row, is passed over.
    if (TLItemTreeNode* node = m_treeController->nodeForObject(parent))
        if (TLOutlineRow* row = m_outlineView->rowForNode(node, true))
            row->layoutChanged();
}

void TLSectionsViewController::contentTreeControllerDidPerformDrag() {
    if (!m_treeController || !m_outlineView)
        return;
    // With a root holding an open A (child A1) and a closed B (child B1), the rows laid out are
    // the root, A, A1 and B; B1 is left alone.
    TLItemTreeNode* root = m_treeController->rootNode();
    if (!root)
        return;
    if (TLOutlineRow* rootRow = m_outlineView->rowForNode(root, true))
        rootRow->layoutChanged();
    // The root row is always open: its children are shown.
    for (TLItemTreeNode* child : root->childNodes())
        if (TLOutlineRow* row = m_outlineView->rowForNode(child, true))
            layoutRowAndDescendantsIfExpanded(row);
}

void TLSectionsViewController::layoutRowAndDescendantsIfExpanded(TLOutlineRow* row) {
    row->layoutChanged();
    for (TLOutlineRow* child : row->childrenIfExpanded())
        if (child)
            layoutRowAndDescendantsIfExpanded(child);
}

void TLSectionsViewController::contentTreeDidClearDelayedSorting() {
    if (m_treeController)
        m_treeController->clearDelayedSorting();
}

QImage TLSectionsViewController::tabImage() const {
    return sidebarTabImage(QStringLiteral("list.bullet.rectangle.portrait"));
}

QString TLSectionsViewController::title() const {
    return kit::localized(QStringLiteral("Sections"));
}

TLWindowController* TLSectionsViewController::parentWindowController() const {
    return m_windowController;
}
