#pragma once

#include "Platform/Kit/ViewController.h"

#include <QPointer>

class TLWindowController;

// The view controller of a document window's inspector pane: it embeds the first tabbed inspector of the window's
// registry and sends the actions that nothing in the pane handles on to the content pane.
// Ownership: a child of the main split view controller; the window controller is held weakly.
class TLInspectorContainerViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit TLInspectorContainerViewController(QObject* parent = nullptr);
    ~TLInspectorContainerViewController() override;

    TLWindowController* windowController() const { return m_windowController.data(); }
    // Keeps the window controller, puts its content pane behind this pane in the responder chain and embeds the
    // registry's tabbed inspector (once, however often it is called).
    void setWindowController(TLWindowController* windowController);
    // The embedded tabbed inspector container; null before.
    QWidget* embeddedContainerView() const { return m_embedded.data(); }

    QString responderName() const override { return QStringLiteral("TLInspectorContainerViewController"); }

protected:
    void loadView() override;

private:
    QPointer<TLWindowController> m_windowController;
    QPointer<QWidget> m_embedded;
};
