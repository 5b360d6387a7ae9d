#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/View.h"

#include <QColor>
#include <QPointer>

class TLContentViewController;

// The view that holds the outline area of a content pane (the note split view, or the outline scroll view alone
// while notes are inline). It puts its controller between itself and its superview in the responder chain, so
// that actions sent up from the outline reach the controller first, and paints itself in the outline's margin
// colour. Every subview fills it.
//
// Ownership: the controller is held weakly.
class TLContentView : public kit::View {
    Q_OBJECT
public:
    explicit TLContentView(QWidget* parent = nullptr);
    ~TLContentView() override;

    TLContentViewController* viewController() const;
    void setViewController(TLContentViewController* controller);

    void setNextResponder(kit::Responder* next) override;

    // Takes the margin colour of the controller's outline view (light grey without one) as its background.
    void updateLayer();
    QColor layerBackgroundColor() const { return m_layerColor; }

    QString responderName() const override { return QStringLiteral("TLContentView"); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void patchControllerIntoResponderChain();
    void resizeSubviewsToBounds();
    void outlineViewMarginColorDidChange(const void* sender);

    QPointer<TLContentViewController> m_viewController;
    QColor m_layerColor;
    kit::ObserverToken m_marginColorObservation;
    bool m_patching = false;
};
