#pragma once

#include <QJSEngine>
#include <QString>

#include <any>

// Where a script runs: one JavaScript engine and the object the script works on (an outline, say), kept as its
// global object; a context with none has no global object of its own. Owned by whoever made it; main thread only.
class VJSContext {
public:
    explicit VJSContext(std::any globalObject = {}, const QString& name = {});
    virtual ~VJSContext();
    VJSContext(const VJSContext&) = delete;
    VJSContext& operator=(const VJSContext&) = delete;

    const std::any& globalObject() const { return m_globalObject; }
    bool hasGlobalObject() const { return m_globalObject.has_value(); }
    QString name() const { return m_name; }
    QJSEngine& engine() { return m_engine; }

private:
    std::any m_globalObject;
    QString m_name;
    QJSEngine m_engine;
};
