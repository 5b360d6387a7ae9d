#pragma once

#include <QJSEngine>
#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class VJSEnvironment;
namespace kit {
class Error;
}

// What the engine's own actions run a script with: a context and the arguments handed to the script.
struct VJSContextArguments {
    QJSEngine* context = nullptr;
    QList<std::any> arguments;
};
// An environment made for a script from outside (kept alive by this), and the selection it acts on.
struct VJSEnvironmentSelection {
    std::shared_ptr<VJSEnvironment> environment;
    std::any selection;
};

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

    // The static hooks through which the application gives the engine's actions their context. Unset hooks mean
    // there is no environment. Set and read on the main thread.
    using ContextArgumentsProvider = std::function<std::optional<VJSContextArguments>(kit::Error* error)>;
    using TemporaryEnvironmentSelectionProvider =
        std::function<std::optional<VJSEnvironmentSelection>(kit::Error* error)>;
    static const ContextArgumentsProvider& makeContextArgumentsProvider();
    static void setMakeContextArgumentsProvider(ContextArgumentsProvider provider);
    static const TemporaryEnvironmentSelectionProvider& makeTemporaryEnvironmentSelectionProvider();
    static void setMakeTemporaryEnvironmentSelectionProvider(TemporaryEnvironmentSelectionProvider provider);

private:
    std::any m_globalObject;
    QString m_name;
    QJSEngine m_engine;
};
