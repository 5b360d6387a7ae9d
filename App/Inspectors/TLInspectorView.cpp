#include "App/Inspectors/TLInspectorView.h"

TLInspectorView::TLInspectorView(QWidget* parent)
    : kit::View(parent) {}

TLInspectorView::~TLInspectorView() = default;

void TLInspectorView::setController(kit::Responder* controller) {
    if (controller == this)
        return;
    m_controller = controller;
    if (!controller)
        return;
    kit::Responder* ancestor = nearestResponder(parentWidget());
    if (ancestor && ancestor != controller)
        controller->setNextResponder(ancestor);
    kit::View::setNextResponder(controller);
}

kit::Responder* TLInspectorView::nextResponder() const {
    if (m_controller.isExpired())
        return nearestResponder(parentWidget());
    return kit::View::nextResponder();
}

void TLInspectorView::setNextResponder(kit::Responder* next) {
    kit::Responder* controller = m_controller.get();
    if (!controller) {
        kit::View::setNextResponder(next);
        return;
    }
    // Never make the controller its own next responder.
    if (next != controller)
        controller->setNextResponder(next);
}
