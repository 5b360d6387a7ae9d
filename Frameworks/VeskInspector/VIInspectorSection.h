#pragma once

#include "Frameworks/VeskInspector/VIInspector.h"
#include "Platform/Kit/Responder.h"

#include <QPointer>
#include <QVariantMap>

class QWidget;
class VIInspectorRegistry;

// An inspector with an interface of its own, made from its entry of the inspector list ("identifier", "class",
// "nibName", "title"). The interface is the scene registered under nibName (built with this section as the owner
// whose outlets it fills); without such a scene makeView() answers it. awakeFromNib runs once the view exists.
// The section is a responder: its view's controller, between the view and the rest of the chain.
// Ownership: owned by its inspector controller; the view belongs to the tabbed view once laid out.
class VIInspectorSection : public VIInspector, public kit::Responder {
public:
    VIInspectorSection(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~VIInspectorSection() override;

    const QVariantMap& dictionary() const { return m_dictionary; }
    VIInspectorRegistry* inspectorRegistry() const { return m_registry; }
    virtual QString nibName() const;
    QString title() const override;

    void loadInterface() override;
    bool isInterfaceLoaded() const { return m_view != nullptr; }
    QWidget* view() override;
    // The fitting height of the view.
    double inspectorMinimumHeight() override;
    // Enables or disables every control of the view.
    void setControlsEnabled(bool enabled) override;

    QString responderName() const override { return identifier(); }

protected:
    virtual QWidget* makeView();
    virtual void awakeFromNib() {}

private:
    QVariantMap m_dictionary;
    VIInspectorRegistry* m_registry;
    QPointer<QWidget> m_view;
    bool m_loading = false;
};
