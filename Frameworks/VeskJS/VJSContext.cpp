#include "Frameworks/VeskJS/VJSContext.h"

VJSContext::VJSContext(std::any globalObject, const QString& name)
    : m_globalObject(std::move(globalObject))
    , m_name(name) {
    m_engine.installExtensions(QJSEngine::ConsoleExtension);
}

VJSContext::~VJSContext() = default;
