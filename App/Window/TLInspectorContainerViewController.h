#pragma once

#include "Platform/Kit/ViewController.h"

#include <QPointer>

class TLWindowController;

// The view controller of a document window's inspector pane: it holds the window's inspectors and sends the actions
// that nothing in the pane handles on to the content pane.
// Ownership: a child of the main split view controller; the window controller is held weakly.
class TLInspectorContainerViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit TLInspectorContainerViewController(QObject* parent = nullptr);
    ~TLInspectorContainerViewController() override;

    TLWindowController* windowController() const { return m_windowController.data(); }
    // Keeps the window controller and puts its content pane behind this one in the responder chain.
    void setWindowController(TLWindowController* windowController);

    QString responderName() const override { return QStringLiteral("TLInspectorContainerViewController"); }

private:
    QPointer<TLWindowController> m_windowController;
};
