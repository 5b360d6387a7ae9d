#pragma once

#include "Frameworks/VeskInspector/VIPredicate.h"

#include <QList>
#include <QString>

#include <any>

class QWidget;
class VIInspectorController;
namespace kit {
class Responder;
}

// One inspector of the frame: told the objects it may show on every update. Which objects those are comes from its
// two predicates: inspectedObjectsPredicate picks the objects it sees (none set: every object), and when
// shouldBeUsedForObjectPredicate is set the inspector gets nothing unless some object of the set satisfies it.
// An inspector that gets nothing is hidden by its tabbed view.
class VIInspector {
public:
    explicit VIInspector(QString identifier);
    virtual ~VIInspector();
    VIInspector(const VIInspector&) = delete;
    VIInspector& operator=(const VIInspector&) = delete;

    const QString& identifier() const { return m_identifier; }
    virtual VIObjectPredicate inspectedObjectsPredicate() const { return {}; }
    virtual VIObjectPredicate shouldBeUsedForObjectPredicate() const { return {}; }
    // Whether the inspector shows this object at all (by inspectedObjectsPredicate).
    virtual bool isInterestedInObject(const std::any& object) const;
    // The objects of the last update; empty means nothing to show.
    virtual void inspectObjects(const QList<std::any>& objects) { m_inspectedObjects = objects; }
    const QList<std::any>& inspectedObjects() const { return m_inspectedObjects; }

    // The interface: none by default.
    virtual void loadInterface() {}
    virtual QWidget* view() { return nullptr; }
    virtual QString title() const { return {}; }
    virtual double inspectorMinimumHeight() { return 0; }
    virtual void setControlsEnabled(bool enabled) { (void)enabled; }

    // The controller holding the inspector (set when it is added).
    VIInspectorController* inspectorController() const { return m_controller; }
    void setInspectorController(VIInspectorController* controller) { m_controller = controller; }

    // Whether a responder of the chain is an inspector (the window then gathers its inspection set itself).
    static bool isInspectorResponder(const kit::Responder* responder);

private:
    QString m_identifier;
    QList<std::any> m_inspectedObjects;
    VIInspectorController* m_controller = nullptr;
};
