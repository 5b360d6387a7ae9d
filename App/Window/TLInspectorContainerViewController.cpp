#include "App/Window/TLInspectorContainerViewController.h"

#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Kit/View.h"

#include <QVBoxLayout>

namespace {
// The pane's view: its next responder is the content pane, wherever the split view puts it.
class InspectorPaneView : public kit::View {
public:
    void setContentResponder(kit::Responder* content) { m_content = content; }
    kit::Responder* nextResponder() const override {
        if (kit::Responder* content = m_content.get())
            return content;
        return kit::View::nextResponder();
    }
    QString responderName() const override { return QStringLiteral("TLInspectorContainerView"); }

private:
    kit::ResponderRef m_content;
};
} // namespace

TLInspectorContainerViewController::TLInspectorContainerViewController(QObject* parent)
    : kit::ViewController(parent) {}

TLInspectorContainerViewController::~TLInspectorContainerViewController() = default;

void TLInspectorContainerViewController::loadView() {
    // A responder of its own, so that the pane's next responder can be the content pane.
    auto* pane = new InspectorPaneView;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setView(pane);
}

void TLInspectorContainerViewController::setWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    if (!windowController)
        return;
    auto* pane = dynamic_cast<InspectorPaneView*>(view());
    // Actions from inspector controls that the pane does not handle go on to the content pane.
    if (TLContentViewController* content = windowController->tlContentViewController()) {
        setNextResponder(content);
        if (pane)
            pane->setContentResponder(content);
    }
    if (m_embedded)
        return; // the window controller looks the pane up again after its weak reference lapsed
    TLInspectorRegistry* registry = windowController->inspectorRegistry();
    if (!registry)
        return;
    const double width = registry->inspectorWidth();
    const std::vector<VIInspectorController*> controllers = registry->controllers();
    if (controllers.empty())
        return;
    VIInspectorController* controller = controllers.front();
    controller->loadInterface();
    if (controller->inspector())
        controller->inspector()->setInspectorWidth(width);
    QWidget* container = controller->containerView();
    if (!container)
        return;
    // The left edges stay pinned; the right edge gives way, so the pane may be narrower than the inspectors.
    container->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    container->setMinimumWidth(0);
    if (auto* layout = qobject_cast<QVBoxLayout*>(view()->layout()))
        layout->addWidget(container, 1);
    m_embedded = container;
}
