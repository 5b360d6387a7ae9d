/*
 * Keeps an inspector's controller in the responder chain of its root view, and lays out the
 * label-and-control form used inside such a view. The chain runs from the view to the controller
 * and on to the nearest responder above the view.
 */
#include "App/Inspectors/TLInspectorView.h"

#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Platform/Foundation/Bundle.h"

#include <QGridLayout>
#include <QVBoxLayout>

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
    // A controller that is itself the nearest ancestor must not be linked to itself, or the chain
    // would loop.
    if (ancestor && ancestor != controller)
        controller->setNextResponder(ancestor);
    // Calls the base version because the override would pass the link on to the controller.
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

TLInspectorForm::TLInspectorForm(kit::Responder* controller, bool gridWidget) {
    view = new TLInspectorView;
    view->setController(controller);
    column = new QVBoxLayout(view);
    column->setContentsMargins(10, 4, 10, 8);
    if (gridWidget) {
        gridParent = new QWidget(view);
        column->addWidget(gridParent);
        grid = new QGridLayout(gridParent);
        grid->setContentsMargins(0, 0, 0, 0);
    } else {
        // Labels need a widget as parent, so the view stands in when the grid is a bare layout.
        gridParent = view;
        grid = new QGridLayout;
        column->addLayout(grid);
    }
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
}

VALabelField* TLInspectorForm::addLabel(const char* text) {
    auto* label = new VALabelField(kit::localized(QString::fromUtf8(text)), gridParent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The row is not advanced here; the caller raises it after placing the control.
    grid->addWidget(label, row, 0);
    return label;
}
