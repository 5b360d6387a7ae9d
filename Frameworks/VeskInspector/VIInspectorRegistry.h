#pragma once

#include "Frameworks/VeskInspector/VIInspectionSet.h"

#include <QList>
#include <QString>

#include <any>
#include <memory>
#include <vector>

class VIInspector;
class VIInspectorController;
class VIInspectorRegistry;
namespace kit {
class Responder;
class Window;
} // namespace kit

// How the frame reaches each window's own registry (the application delegate answers it).
class VIInspectorRegistryDelegate {
public:
    virtual ~VIInspectorRegistryDelegate() = default;
    virtual VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window) = 0;
    virtual kit::Window* windowForInspectorRegistry(const VIInspectorRegistry* registry) = 0;
    virtual bool shouldLoadInspectorWithIdentifier(const QString& identifier, const VIInspectorRegistry* registry) {
        (void)identifier;
        (void)registry;
        return true;
    }
};

// The inspectors of one window: its inspector controllers and the inspection set last gathered from the window's
// responders. Updates go through the class operation updateInspectorForWindow(window), which finds the window's
// registry through the delegate and has it update (the instance operation, which subclasses extend).
// Ownership: owns its controllers; the delegate is not owned. Main thread only.
class VIInspectorRegistry {
public:
    // One controller of the default class, with no inspectors yet.
    VIInspectorRegistry();
    virtual ~VIInspectorRegistry();
    VIInspectorRegistry(const VIInspectorRegistry&) = delete;
    VIInspectorRegistry& operator=(const VIInspectorRegistry&) = delete;

    static VIInspectorRegistryDelegate* delegate();
    static void setDelegate(VIInspectorRegistryDelegate* delegate);
    // The window's registry, as the delegate answers; null without a delegate.
    static VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window);
    // Updates the inspectors of the window's registry; nothing when the delegate gives none.
    static void updateInspectorForWindow(kit::Window* window);

    std::vector<VIInspectorController*> controllers() const;
    VIInspectorController* addController(std::unique_ptr<VIInspectorController> controller);
    double inspectorWidth() const { return m_inspectorWidth; }
    void setInspectorWidth(double width) { m_inspectorWidth = width; }

    // Gathers the window's inspection set and hands each inspector the objects interesting to it.
    virtual void updateInspectorForWindow(kit::Window& window);
    // The objects of the inspection set the inspector is interested in.
    virtual QList<std::any> copyObjectsInterestingToInspector(const VIInspector* inspector) const;

    const VIInspectionSet& inspectionSet() const { return m_inspectionSet; }
    int updateCount() const { return m_updateCount; }

    // Empties the inspection set and hands every inspector nothing (the window's document goes away).
    void clearInspectionSet();
    // The window closes: the set is cleared and no update runs afterwards.
    void invalidate();
    bool isInvalidated() const { return m_invalidated; }

    // The inspection set seen from a responder: what it and the responders after it in the chain add, once each.
    static VIInspectionSet newInspectionSetForResponder(kit::Responder* responder);

private:
    std::vector<std::unique_ptr<VIInspectorController>> m_controllers;
    VIInspectionSet m_inspectionSet;
    double m_inspectorWidth = 257;
    int m_updateCount = 0;
    bool m_invalidated = false;
};
