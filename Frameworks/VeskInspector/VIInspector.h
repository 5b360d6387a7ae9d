#pragma once

#include <QList>
#include <QString>

#include <any>

// One inspector of the frame: told the objects it may show on every update.
class VIInspector {
public:
    explicit VIInspector(QString identifier);
    virtual ~VIInspector();
    VIInspector(const VIInspector&) = delete;
    VIInspector& operator=(const VIInspector&) = delete;

    const QString& identifier() const { return m_identifier; }
    // Whether the inspector shows this object at all (default: every object).
    virtual bool isInterestedInObject(const std::any& object) const;
    // The objects of the last update; empty means nothing to show.
    virtual void inspectObjects(const QList<std::any>& objects) { m_inspectedObjects = objects; }
    const QList<std::any>& inspectedObjects() const { return m_inspectedObjects; }

private:
    QString m_identifier;
    QList<std::any> m_inspectedObjects;
};
