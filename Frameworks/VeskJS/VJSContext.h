#pragma once

#include "Frameworks/VeskJS/VJSProxy.h"
#include "Frameworks/VeskJS/VJSRuntime.h"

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

// Where a script runs: one JavaScript engine of its own, its runtime over a copy of the configuration, and the
// native the script works on (an outline, say) as its global object, whose members the engine's global object then
// carries; a context with none has no such members. Owned by whoever made it. The engine lives on the main thread:
// a context made on another thread has its engine made there by the main thread, and is used on the main thread.
class VJSContext {
public:
    // An empty configuration and no global object.
    VJSContext();
    VJSContext(VeskJS::Runtime::Configuration configuration, const VeskJS::Proxy& globalObject,
               const QString& name = {});
    virtual ~VJSContext();
    VJSContext(const VJSContext&) = delete;
    VJSContext& operator=(const VJSContext&) = delete;

    const VeskJS::Proxy& globalObject() const { return m_globalObject; }
    bool hasGlobalObject() const { return !m_globalObject.isNull(); }
    QString name() const { return m_name; }
    QJSEngine& engine() { return *m_engine; }
    VeskJS::Runtime& runtime() { return *m_runtime; }
    const VeskJS::Runtime::Configuration& configuration() const { return m_runtime->configuration(); }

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
    VeskJS::Proxy m_globalObject;
    QString m_name;
    std::unique_ptr<QJSEngine> m_engine;
    std::unique_ptr<VeskJS::Runtime> m_runtime;
};

namespace VeskJS {
using Context = VJSContext;
}
