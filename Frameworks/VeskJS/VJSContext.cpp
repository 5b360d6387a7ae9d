/*
 * Builds and tears down a script engine with its runtime, both on the main thread whichever thread
 * asks.
 */
#include "Frameworks/VeskJS/VJSContext.h"

#include "Platform/Foundation/RunLoop.h"

VJSContext::VJSContext()
    : VJSContext(VeskJS::Runtime::Configuration(), VeskJS::Proxy()) {}

VJSContext::VJSContext(VeskJS::Runtime::Configuration configuration, const VeskJS::Proxy& globalObject,
                       const QString& name)
    : m_globalObject(globalObject)
    , m_name(name) {
    // Engines keep the thread they were made on.
    kit::RunLoop::runOnMainSync([&] {
        // The runtime takes a reference to the engine, so the engine must exist first.
        m_engine = std::make_unique<QJSEngine>();
        m_engine->installExtensions(QJSEngine::ConsoleExtension);
        m_runtime = std::make_unique<VeskJS::Runtime>(std::move(configuration), *m_engine);
        if (!m_globalObject.isNull())
            m_runtime->setGlobalObject(m_globalObject);
    });
}

VJSContext::~VJSContext() {
    kit::RunLoop::runOnMainSync([this] {
        // The reverse of construction: the runtime goes while the engine it refers to still lives.
        m_runtime.reset();
        m_engine.reset();
    });
}
