#include "Frameworks/VeskJS/VJSEnvironment.h"

VJSEnvironment::VJSEnvironment(const QString& displayName)
    : m_displayName(displayName) {
    m_engine.installExtensions(QJSEngine::ConsoleExtension);
}

VJSEnvironment::~VJSEnvironment() = default;
