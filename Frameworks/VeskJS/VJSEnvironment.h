#pragma once

#include "Frameworks/VeskJS/VJSContext.h"

#include <QJSEngine>
#include <QString>

#include <memory>

// What scripts run against: a context and the name the user knows it by (a document's, say). A temporary
// environment made for a script from outside remembers the one the script was started with.
// Owned by what it scripts; main thread only.
class VJSEnvironment {
public:
    // An environment over a context with no global object.
    explicit VJSEnvironment(const QString& displayName = {});
    // A null context is replaced by one with no global object.
    explicit VJSEnvironment(std::unique_ptr<VJSContext> context, const QString& displayName = {});
    virtual ~VJSEnvironment();
    VJSEnvironment(const VJSEnvironment&) = delete;
    VJSEnvironment& operator=(const VJSEnvironment&) = delete;

    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    VJSContext& context() { return *m_context; }
    QJSEngine& engine() { return m_context->engine(); }

    // Not owned: the environment this one stands in for, when it is a temporary one.
    VJSEnvironment* originalEnvironment() const { return m_originalEnvironment; }
    void setOriginalEnvironment(VJSEnvironment* environment) { m_originalEnvironment = environment; }

private:
    QString m_displayName;
    std::unique_ptr<VJSContext> m_context;
    VJSEnvironment* m_originalEnvironment = nullptr;
};
