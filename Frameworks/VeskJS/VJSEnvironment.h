#pragma once

#include <QJSEngine>
#include <QString>

// What scripts run against: one JavaScript engine and the name the user knows it by (a document's, say).
// Owned by what it scripts; main thread only.
class VJSEnvironment {
public:
    explicit VJSEnvironment(const QString& displayName = {});
    virtual ~VJSEnvironment();
    VJSEnvironment(const VJSEnvironment&) = delete;
    VJSEnvironment& operator=(const VJSEnvironment&) = delete;

    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    QJSEngine& engine() { return m_engine; }
    // The context scripts of this environment run in.
    QJSEngine* context() { return &m_engine; }
    // An environment made for a script from outside keeps the one it stands in for (not owned).
    VJSEnvironment* originalEnvironment() const { return m_originalEnvironment; }
    void setOriginalEnvironment(VJSEnvironment* environment) { m_originalEnvironment = environment; }

private:
    QString m_displayName;
    QJSEngine m_engine;
    VJSEnvironment* m_originalEnvironment = nullptr;
};
