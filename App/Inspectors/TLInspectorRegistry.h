#pragma once

#include "Frameworks/VeskInspector/VIInspectorRegistry.h"

class TLOutline;

// Inspector tests of an outline's supported features; an inspector answers one or neither.
class TLOutlineInspectorTest {
public:
    virtual ~TLOutlineInspectorTest() = default;
    virtual bool canInspectOutline(const TLOutline* outline) const = 0;
};
class TLOutlineObjectsInspectorTest {
public:
    virtual ~TLOutlineObjectsInspectorTest() = default;
    virtual bool canInspectOutline(const TLOutline* outline, const QList<std::any>& interestingObjects) const = 0;
};

// A document window's inspector registry: each inspector gets nothing for an outline it declines, and every update
// first tells the window controller that the inspectors are being brought up to date.
// Ownership: owned by its window controller, one per window.
class TLInspectorRegistry : public VIInspectorRegistry {
public:
    TLInspectorRegistry();
    explicit TLInspectorRegistry(const ControllerFactory& defaultControllerFactory);
    TLInspectorRegistry(const ControllerFactory& defaultControllerFactory, const QVariant& inspectorList);
    ~TLInspectorRegistry() override;

    using VIInspectorRegistry::updateInspectorForWindow;
    void updateInspectorForWindow(kit::Window& window) override;
    QList<std::any> copyObjectsInterestingToInspector(const VIInspector* inspector) const override;
};
