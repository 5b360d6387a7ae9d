#include "App/Window/TLInspectorContainerViewController.h"

#include "App/Content/TLContentViewController.h"
#include "App/Window/TLWindowController.h"

TLInspectorContainerViewController::TLInspectorContainerViewController(QObject* parent)
    : kit::ViewController(parent) {}

TLInspectorContainerViewController::~TLInspectorContainerViewController() = default;

void TLInspectorContainerViewController::setWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    if (!windowController)
        return;
    // Actions from inspector controls that the pane does not handle go on to the content pane.
    if (TLContentViewController* content = windowController->tlContentViewController())
        setNextResponder(content);
}
