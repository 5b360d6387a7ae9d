#pragma once

#include "Frameworks/VeskInspector/VIInspectionSet.h"

#include <QList>
#include <QString>

#include <QVariant>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class VIInspector;
class VIInspectorController;
class VIInspectorRegistry;
namespace kit {
class Bundle;
class Responder;
class Window;
} // namespace kit

// Posted on the default centre (object: the registry, no user info) whenever a registry gathered its window's
// inspection set anew or emptied it.
inline const QString VIInspectionSetChangedNotification = QStringLiteral("VIInspectionSetChangedNotification");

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
    using ControllerFactory = std::function<std::unique_ptr<VIInspectorController>()>;

    // One controller of the default class, with no inspectors yet.
    VIInspectorRegistry();
    // One controller made by the factory, holding the inspectors of the default inspector list.
    explicit VIInspectorRegistry(const ControllerFactory& defaultControllerFactory);
    // The same with the given list (the parsed form of an inspector list).
    VIInspectorRegistry(const ControllerFactory& defaultControllerFactory, const QVariant& inspectorList);
    virtual ~VIInspectorRegistry();
    VIInspectorRegistry(const VIInspectorRegistry&) = delete;
    VIInspectorRegistry& operator=(const VIInspectorRegistry&) = delete;

    static VIInspectorRegistryDelegate* delegate();
    static void setDelegate(VIInspectorRegistryDelegate* delegate);
    // The window's registry, as the delegate answers; null without a delegate.
    static VIInspectorRegistry* inspectorRegistryForWindow(kit::Window* window);
    // The registry of the application's main window; null without one.
    static VIInspectorRegistry* inspectorRegistryForMainWindow();
    // The frame's own resources: the string table "VeskInspector" holds the inspector menu titles.
    static std::shared_ptr<kit::Bundle> bundle();
    // Updates the inspectors of the window's registry; nothing when the delegate gives none.
    static void updateInspectorForWindow(kit::Window* window);
    // What the window's controller calls an inspected object among the objects an inspector shows; empty when
    // it names none.
    static QString selectionRelativeNameForObject(kit::Window* window, const std::any& object,
                                                  const QList<std::any>& objects);

    // The inspector list: a dictionary whose "tabs" are, in order, dictionaries with "identifier", "title",
    // "image" and "inspectors", each inspector a dictionary with "identifier", "class" (a name registered with
    // VIInspectorClassRegistry), "nibName" and "title". The main bundle's "VIInspectors.plist" is read once.
    static const QVariant& mainBundleInspectorList();
    // The list a registry made with only a factory loads: the main bundle's, unless another is set (an invalid
    // value goes back to the main bundle's).
    static QVariant defaultInspectorList();
    static void setDefaultInspectorList(const QVariant& inspectorList);
    // The list in a property list's bytes; an empty value (and a log line) when it is damaged.
    static QVariant inspectorListFromData(const QByteArray& data, const QString& source);
    // Adds the list's inspectors to the first controller: unknown classes (with a log line) and identifiers the
    // delegate declines are skipped.
    void loadInspectorList(const QVariant& inspectorList);

    std::vector<VIInspectorController*> controllers() const;
    // Exactly one inspector in all the controllers (menus then speak of "the Inspector").
    bool hasSingleInspector() const;
    VIInspectorController* addController(std::unique_ptr<VIInspectorController> controller);
    double inspectorWidth() const { return m_inspectorWidth; }
    void setInspectorWidth(double width) { m_inspectorWidth = width; }

    // Gathers the window's inspection set and hands each inspector the objects interesting to it.
    virtual void updateInspectorForWindow(kit::Window& window);
    // The objects of the inspection set the inspector is interested in: none when it should not be used for any.
    virtual QList<std::any> copyObjectsInterestingToInspector(const VIInspector* inspector) const;

    // An inspector's height changed: its controller lays its pages out again.
    void inspectorDidResize(VIInspector* inspector);

    const VIInspectionSet& inspectionSet() const { return m_inspectionSet; }
    int updateCount() const { return m_updateCount; }

    // Empties the inspection set and hands every inspector nothing (the window's document goes away).
    void clearInspectionSet();
    // The window closes: the set is cleared and no update runs afterwards.
    void invalidate();
    bool isInvalidated() const { return m_invalidated; }

    // Where the window's inspection set is gathered from: its first responder, or the window itself while the
    // first responder is inside an inspector (or there is none).
    static kit::Responder* responderForInspectionSet(kit::Window& window);
    // The inspection set seen from a responder: what it and the responders after it in the chain add, once each.
    static VIInspectionSet newInspectionSetForResponder(kit::Responder* responder);

private:
    std::vector<std::unique_ptr<VIInspectorController>> m_controllers;
    VIInspectionSet m_inspectionSet;
    double m_inspectorWidth = 257;
    int m_updateCount = 0;
    bool m_invalidated = false;
};
