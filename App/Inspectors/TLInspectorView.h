#pragma once

#include "Platform/Kit/View.h"

// The root view of an inspector's interface. While it has a controller, a change of its next responder goes to the
// controller instead, so the controller stays between the view and the rest of the chain; once the controller is
// gone the view falls back to its nearest ancestor's responder.
class TLInspectorView : public kit::View {
    Q_OBJECT
public:
    explicit TLInspectorView(QWidget* parent = nullptr);
    ~TLInspectorView() override;

    kit::Responder* controller() const { return m_controller.get(); }
    void setController(kit::Responder* controller);

    kit::Responder* nextResponder() const override;
    void setNextResponder(kit::Responder* next) override;

    QString responderName() const override { return QStringLiteral("TLInspectorView"); }

private:
    kit::ResponderRef m_controller;
};
