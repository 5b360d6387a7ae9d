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

class QGridLayout;
class QVBoxLayout;
class VALabelField;

// The form most sections lay out: their root view (the inspector as its controller) with a column in the pane's
// margins, and in it a grid of right-aligned labels and their controls, row by row. With `gridWidget` the grid sits
// in a widget of its own (to be hidden or disabled as one), else directly in the column.
struct TLInspectorForm {
    TLInspectorForm(kit::Responder* controller, bool gridWidget = false);

    // A label for the current row, in the first column of the grid; the caller places the row's control.
    VALabelField* addLabel(const char* text);

    TLInspectorView* view = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* gridParent = nullptr; // the grid's own widget, or the view
    QGridLayout* grid = nullptr;
    int row = 0;
};
