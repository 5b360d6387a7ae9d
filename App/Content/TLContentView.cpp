/*
 * Paints the pane in the outline view's margin color, stretches its child widgets to its own size
 * and keeps its view controller in the responder chain. A color notification leads to updateLayer,
 * which stores the color that paintEvent fills with. Setting the controller or changing the next
 * responder rebuilds the chain.
 */
#include "App/Content/TLContentView.h"

#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QChildEvent>
#include <QPainter>

TLContentView::TLContentView(QWidget* parent)
    : kit::View(parent)
    , m_layerColor(QColor::fromRgbF(0.9, 0.9, 0.9, 1.0)) {
    // Registered with a null object because no outline view is known yet; the handler compares the
    // sender instead.
    m_marginColorObservation = kit::NotificationCenter::defaultCenter().addObserver(
        TLOutlineViewMarginColorDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { outlineViewMarginColorDidChange(notification.object()); },
        this);
}

TLContentView::~TLContentView() = default;

TLContentViewController* TLContentView::viewController() const {
    return m_viewController.data();
}

void TLContentView::setViewController(TLContentViewController* controller) {
    m_viewController = controller;
    patchControllerIntoResponderChain();
}

void TLContentView::setNextResponder(kit::Responder* next) {
    // Re-parenting asks for the new ancestor's responder: keep the controller in between.
    if (m_viewController && !m_patching) {
        // The responder passed in is dropped: patching looks up the parent's responder afresh.
        patchControllerIntoResponderChain();
        return;
    }
    kit::View::setNextResponder(next);
}

void TLContentView::patchControllerIntoResponderChain() {
    // While this is set, a setNextResponder call that comes back to this view goes straight to
    // kit::View instead of patching again.
    m_patching = true;
    kit::Responder* superviewResponder = kit::Responder::nearestResponder(parentWidget());
    if (TLContentViewController* controller = m_viewController.data()) {
        // The resulting order is view, controller, then the parent's responder.
        controller->setNextResponder(superviewResponder);
        kit::View::setNextResponder(controller);
    } else {
        kit::View::setNextResponder(superviewResponder);
    }
    m_patching = false;
}

void TLContentView::updateLayer() {
    QColor color;
    if (TLContentViewController* controller = m_viewController.data()) {
        if (TLOutlineView* outlineView = controller->outlineView())
            color = outlineView->marginColor();
    }
    // A default QColor is invalid, so a missing controller or outline view ends in the same gray
    // as an invalid margin color.
    if (!color.isValid())
        color = QColor::fromRgbF(0.9, 0.9, 0.9, 1.0);
    m_layerColor = color;
    update();
}

void TLContentView::outlineViewMarginColorDidChange(const void* sender) {
    // Only an outline view inside this pane repaints it; other windows' outlines post the same name.
    for (TLOutlineView* outlineView : findChildren<TLOutlineView*>()) {
        // Only the addresses are compared; the sender is never dereferenced.
        if (static_cast<const void*>(outlineView) == sender) {
            updateLayer();
            return;
        }
    }
}

void TLContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_layerColor);
}

void TLContentView::resizeEvent(QResizeEvent* event) {
    kit::View::resizeEvent(event);
    resizeSubviewsToBounds();
}

void TLContentView::childEvent(QChildEvent* event) {
    kit::View::childEvent(event);
    if (event->added())
        resizeSubviewsToBounds();
}

void TLContentView::resizeSubviewsToBounds() {
    for (QObject* child : children()) {
        auto* subview = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs keep their own geometry, and children that already fit are
        // left alone.
        if (subview && !subview->isWindow() && subview->geometry() != rect())
            subview->setGeometry(rect());
    }
}
